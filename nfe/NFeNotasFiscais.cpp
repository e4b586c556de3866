#include "nfe/NFeNotasFiscais.h"

#include "nfe/Erro.h"
#include "nfe/NFeR.h"
#include "nfe/Texto.h"
#include "nfe/TextoXML.h"

namespace nfe {
namespace {

constexpr std::string_view kFimNFe = "</NFe>";
constexpr std::string_view kFimProc = "</nfeProc>";

// versao="3.10" gives 3.10.
std::string SemAtributo(std::string versao) {
  for (std::size_t p; (p = versao.find("versao=")) != std::string::npos;) versao.erase(p, 7);
  std::erase(versao, '"');
  return versao;
}

// Where the document's element starts within its cut text: at the envelope
// when there is one, else at the last "<NFe" (a wrapper such as "enviNFe" or
// the XML declaration may stand in front of it); 0 when neither is found.
std::size_t InicioDoElemento(std::string_view documento) {
  const auto delimitado = [&](std::size_t p, std::size_t n) {
    return p + n < documento.size() && (documento[p + n] == '>' || texto::Branco(documento[p + n]));
  };
  constexpr std::string_view kProc = "<nfeProc", kNFe = "<NFe";
  for (std::size_t p = documento.find(kProc); p != std::string_view::npos; p = documento.find(kProc, p + 1))
    if (delimitado(p, kProc.size())) return p;
  for (std::size_t p = documento.rfind(kNFe); p != std::string_view::npos; p = documento.rfind(kNFe, p - 1)) {
    if (delimitado(p, kNFe.size())) return p;
    if (p == 0) break;
  }
  return 0;
}

}  // namespace

int TConfiguracoesGeral::ModeloDFCodigo() const { return ModeloDF == TModeloDF::moNFCe ? 65 : 55; }

std::string TConfiguracoesGeral::FormatoAlerta() const {
  for (std::string_view marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"}) {
    if (formatoAlerta_.find(marca) != std::string::npos) return formatoAlerta_;
  }
  return std::string(kFormatoAlertaPadrao);
}

const std::string& NotaFiscal::XMLArquivo() const {
  static const std::string vazio;
  return xmlArquivo_ ? *xmlArquivo_ : vazio;
}

TNotasFiscais::TNotasFiscais(TComponenteNFe* owner)
    : dono_(owner != nullptr ? *owner : throw Erro("AOwner deve ser do tipo TComponenteNFe")) {}

NotaFiscal& TNotasFiscais::Add() {
  auto nota = std::make_unique<NotaFiscal>();
  const TConfiguracoes& cfg = dono_.Configuracoes;
  TNFe& nfe = nota->NFe;
  nfe.Ide.modelo = cfg.Geral.ModeloDFCodigo();
  switch (cfg.Geral.VersaoDF) {
    case TVersaoDF::ve200: nfe.infNFe.Versao(2.0); break;
    case TVersaoDF::ve300: nfe.infNFe.Versao(3.0); break;
    case TVersaoDF::ve310: nfe.infNFe.Versao(3.1); break;
    case TVersaoDF::ve400: nfe.infNFe.Versao(4.0); break;
  }
  nfe.Ide.tpNF = TTipoNFe::tnSaida;
  nfe.Ide.indPag = TIndicadorPagamento::ipVista;
  nfe.Ide.verProc = "ImportaNFe2";
  nfe.Ide.tpAmb = cfg.WebServices.Ambiente;
  nfe.Ide.tpEmis = cfg.Geral.FormaEmissao;
  if (dono_.DANFE) nfe.Ide.tpImp = dono_.DANFE->TipoDANFE;
  nfe.Emit.EnderEmit.xPais = "BRASIL";
  nfe.Emit.EnderEmit.cPais = 1058;
  nfe.Emit.EnderEmit.nro = "SEM NUMERO";
  if (nfe.Ide.modelo == 55) {
    nfe.Dest.EnderDest.xPais = "BRASIL";
    nfe.Dest.EnderDest.cPais = 1058;
    nfe.Dest.EnderDest.nro = "SEM NUMERO";
  }
  itens_.push_back(std::move(nota));
  return *itens_.back();
}

NotaFiscal& TNotasFiscais::Items(int i) {
  return const_cast<NotaFiscal&>(static_cast<const TNotasFiscais&>(*this).Items(i));
}

const NotaFiscal& TNotasFiscais::Items(int i) const {
  if (i < 0 || i >= Count()) {
    throw Erro("Índice " + std::to_string(i) + " fora da lista (" + std::to_string(Count()) + " notas)");
  }
  return *itens_[static_cast<std::size_t>(i)];
}

bool TNotasFiscais::CarregarDeArquivo(const std::string& caminho, bool regenerar) {
  return CarregarDeTexto(LerBytes(caminho, dono_.Configuracoes.Geral.TamanhoMaximoArquivo), caminho, regenerar);
}

bool TNotasFiscais::CarregarDeTexto(std::string_view bytes, const std::string& nomeArquivo, bool regenerar) {
  return Carregar(bytes, nomeArquivo, regenerar, nullptr);
}

bool TNotasFiscais::PercorrerArquivo(const std::string& caminho, const AoLer& aCada) {
  return PercorrerTexto(LerBytes(caminho, dono_.Configuracoes.Geral.TamanhoMaximoArquivo), caminho, aCada);
}

bool TNotasFiscais::PercorrerTexto(std::string_view bytes, const std::string& nomeArquivo, const AoLer& aCada) {
  return Carregar(bytes, nomeArquivo, false, &aCada);
}

namespace {

// An envelope that lost its end tag (a file cut inside the protocol) keeps
// what follows its "</NFe>" as its own text, so that whoever validates it
// sees the cut. `proprio` is the element of the file's last document.
void EstenderEnvelopeCortado(std::string_view texto, std::string_view& proprio) {
  if (proprio.starts_with("<nfeProc") && !proprio.ends_with(kFimProc)) {
    proprio = texto.substr(static_cast<std::size_t>(proprio.data() - texto.data()));
  }
}

}  // namespace

bool TNotasFiscais::Carregar(std::string_view bytes, const std::string& nomeArquivo, bool regenerar,
                             const AoLer* aCada) {
  const auto arquivo = std::make_shared<const std::string>(TextoDoArquivo(bytes, nomeArquivo));
  const std::string_view texto = *arquivo;
  TConfiguracoesGeral& cfg = dono_.Configuracoes.Geral;

  // The current text is texto[inicio, fim); the next "</nfeProc>" is found
  // once and kept while the current text has not passed it.
  std::size_t inicio = 0;
  std::size_t fim = texto.size();
  std::size_t proximoProc = Buscar(texto, kFimProc);
  // Regeneration waits for the last document: every document is written with
  // the configuration the last one leaves, so regenerating all of them after
  // each new one (quadratic in a file of thousands) gives the same result.
  // When a document fails, the ones before it are regenerated with the
  // configuration they left, and the failing one is left as read.
  const std::size_t antes = itens_.size();
  std::size_t fimNFe = Buscar(texto, kFimNFe);
  for (int posicao = 0;; ++posicao) {
    const std::string_view atual = texto.substr(inicio, fim - inicio);
    if (fimNFe == std::string_view::npos) break;
    if (proximoProc != std::string_view::npos && proximoProc < inicio) proximoProc = Buscar(texto, kFimProc, inicio);
    const std::size_t corte = proximoProc != std::string_view::npos && proximoProc + kFimProc.size() <= fim
                                  ? proximoProc + kFimProc.size() - inicio
                                  : fimNFe + kFimNFe.size();
    const std::string_view documento = atual.substr(0, corte);
    const std::string_view resto = texto::Aparar(atual.substr(corte));
    inicio = static_cast<std::size_t>(resto.data() - texto.data());
    fim = inicio + resto.size();

    NotaFiscal& nota = Add();
    nota.xmlArquivo_ = arquivo;
    nota.xmlOriginal_ = documento.substr(InicioDoElemento(documento));
    nota.NomeArquivo = nomeArquivo;
    {
      // The reader (its copies and indexes) is gone before the document is
      // handed over.
      TNFeR leitor(nota.NFe, dono_.localidade);
      leitor.Leitor.DefinirArquivo(
          TLeitor::Compartilhar(arquivo, static_cast<std::size_t>(documento.data() - texto.data()), documento.size()),
          0, documento.size());
      try {
        leitor.LerDocumento();
        cfg.ModeloDF = CodigoParaEnumerado<TModeloDF>(std::to_string(nota.NFe.Ide.modelo));
        cfg.VersaoDF = CodigoParaEnumerado<TVersaoDF>(SemAtributo(nota.NFe.infNFe.VersaoStr()));
      } catch (...) {
        if (regenerar && itens_.size() - 1 > antes) RegenerarAte(itens_.size() - 1);
        throw;
      }
      nota.XML = std::string(leitor.Leitor.Arquivo());
    }

    // The next document's end, searched once: it also tells whether this one
    // is the file's last.
    fimNFe = Buscar(texto.substr(inicio, fim - inicio), kFimNFe);
    if (fimNFe == std::string_view::npos) EstenderEnvelopeCortado(texto, nota.xmlOriginal_);
    if (aCada != nullptr) {
      (*aCada)(nota, posicao);
      itens_.pop_back();
    }
  }
  if (regenerar && itens_.size() > antes) RegenerarTodas();
  return true;
}

void TNotasFiscais::RegenerarTodas() { RegenerarAte(itens_.size()); }

void TNotasFiscais::RegenerarAte(std::size_t fim) {
  for (std::size_t i = 0; i < fim; ++i) {
    ResultadoGeracao r = GerarXMLDaNota(*itens_[i], false);
    itens_[i]->XML = std::move(r.xml);
    itens_[i]->Alertas = std::move(r.alertas);
  }
}

TComponenteNFe::TComponenteNFe(const Localidade& loc) : localidade(loc), NotasFiscais(this) {}

}  // namespace nfe
