#include "import/LeituraNotas.h"

#include "nfe/Consistencia.h"
#include "nfe/Conversao.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/TextoXML.h"

namespace importacao {
namespace {

constexpr std::string_view kFimNFe = "</NFe>";
constexpr std::string_view kFimProc = "</nfeProc>";

// Where the document's element starts within its cut text: at the envelope
// when there is one, else at the last "<NFe" (an "enviNFe" wrapper or the XML
// declaration may stand in front of it); 0 when neither is found.
std::size_t InicioDoElemento(std::string_view documento) {
  const auto delimitado = [&](std::size_t p, std::size_t n) {
    return p + n < documento.size() && (documento[p + n] == '>' || nfe::texto::Branco(documento[p + n]));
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

bool ApartirDe(const nfe::TNFe& nfe, double versao) { return nfe.infNFe.Versao() >= versao - 1e-9; }

void CompletarChave(nfe::TNFe& nfe) {
  auto& ide = nfe.Ide;
  int tipoEmissao = 0;
  try {
    tipoEmissao = static_cast<int>(nfe::TextoParaNumero(nfe::EnumeradoParaCodigo(ide.tpEmis)));
  } catch (const nfe::ErroConversao&) {
    // An emission type without a numeric code builds no key (0 below).
  }
  std::string& id = nfe.infNFe.ID;
  // A valid key is kept; only one that is not is rebuilt from the fields.
  if (nfe::ChaveValida(id)) {
    id = "NFe" + nfe::ChaveLimpa(id);
  } else {
    const auto montada = nfe::MontarChaveNFe(ide.cUF, ide.cNF, ide.modelo, ide.serie, ide.nNF, tipoEmissao, ide.dEmi,
                                             nfe.Emit.CNPJCPF);
    const bool vazio = nfe::texto::Aparar(id).empty();
    const std::string chave = montada.value_or(std::string());
    std::string tentativa = vazio ? chave : id;
    if (tentativa.compare(0, 3, "NFe") != 0) tentativa = "NFe" + tentativa;
    id = !tentativa.empty() && nfe::ChaveValida(tentativa) ? "NFe" + nfe::ChaveLimpa(tentativa) : chave;
  }
  try {
    ide.cDV = nfe::DigitoDaChave(id);
  } catch (const nfe::ErroConversao&) {
    ide.cDV = 0;  // no key: nothing to take the digit from
  }
  try {
    ide.cNF = nfe::CodigoNumericoDaChave(id, nfe.infNFe.Versao());
  } catch (const nfe::ErroConversao&) {
    ide.cNF = 0;
  }
}

// The IPI group is written unless it was left untouched (a non-taxed one is
// written too, as IPINT); written, an empty cEnq reads "999".
void CompletarIPI(nfe::TIPI& ipi) {
  const bool intocado = ipi.cEnq.empty() && ipi.CST == nfe::TCstIpi::ipi00 && ipi.vBC.Zero() && ipi.qUnid.Zero() &&
                        ipi.vUnid.Zero() && ipi.pIPI.Zero() && ipi.vIPI.Zero();
  if (intocado) return;
  if (ipi.cEnq.empty()) ipi.cEnq = "999";
}

void CompletarICMS(const nfe::TNFe& nfe, nfe::TICMS& icms) {
  using enum nfe::TCSTIcms;
  if (nfe.Emit.CRT == nfe::TCRT::crtSimplesNacional) return;
  if (icms.CST == cst41 && (!icms.vBCSTRet.Zero() || !icms.vICMSSTRet.Zero() || !icms.vBCSTDest.Zero() ||
                            !icms.vICMSSTDest.Zero()))
    icms.CST = cstRep41;
  if ((icms.CST == cst10 || icms.CST == cst90) && (!icms.UFST.empty() || !icms.pBCOp.Zero()))
    icms.CST = icms.CST == cst10 ? cstPart10 : cstPart90;
}

}  // namespace

ArquivoNFe LerArquivoNFe(const std::string& caminho, std::uintmax_t limite) {
  return {caminho, std::string(kOrigemArquivo), nfe::LerBytes(caminho, limite)};
}

void CompletarNota(nfe::TNFe& nfe) {
  CompletarChave(nfe);
  for (auto& det : nfe.Det) {
    auto& imp = det.Imposto;
    const bool servico = imp.ISSQN.cSitTrib != nfe::TISSQNcSitTrib::ISSQNcSitTribVazio ||
                         (nfe.infNFe.Versao() > 3.00 + 1e-9 && !imp.ISSQN.cListServ.empty());
    if (servico) {
      if (ApartirDe(nfe, 3.00)) CompletarIPI(imp.IPI);
      continue;
    }
    const bool semICMS = ApartirDe(nfe, 4.00) && imp.ICMS.CST == nfe::TCSTIcms::cstVazio &&
                         imp.ICMS.CSOSN == nfe::TCSOSNIcms::csosnVazio;
    if (!semICMS) CompletarICMS(nfe, imp.ICMS);
    CompletarIPI(imp.IPI);
  }
}

std::vector<std::string_view> FatiasDosDocumentos(std::string_view bytes) {
  std::vector<std::string_view> fatias;
  std::size_t inicio = 0;
  std::size_t proximoProc = bytes.find(kFimProc);
  for (;;) {
    const std::string_view atual = bytes.substr(inicio);
    const std::size_t fimNFe = atual.find(kFimNFe);
    if (fimNFe == std::string_view::npos) break;
    if (proximoProc != std::string_view::npos && proximoProc < inicio) proximoProc = bytes.find(kFimProc, inicio);
    const std::size_t corte = proximoProc != std::string_view::npos ? proximoProc + kFimProc.size() - inicio
                                                                     : fimNFe + kFimNFe.size();
    const std::string_view documento = atual.substr(0, corte);
    fatias.push_back(documento.substr(InicioDoElemento(documento)));
    std::size_t depois = inicio + corte;
    while (depois < bytes.size() && nfe::texto::Branco(bytes[depois])) ++depois;
    inicio = depois;
  }
  return fatias;
}

std::vector<NotaLida> LerNotas(const ArquivoNFe& arquivo, nfe::TComponenteNFe& componente,
                                    ContagemLeitura& contagem) {
  auto& notas = componente.NotasFiscais;
  notas.Clear();
  try {
    notas.CarregarDeTexto(arquivo.bytes, arquivo.nome, false);
    contagem.documentos += notas.Count();
    // The reader is tolerant: a file cut short reads nothing, one that lost
    // a "</det>" reads an item fewer. Each document's own text is checked
    // before anything is staged.
    if (notas.Count() == 0) throw Recusa("O arquivo não contém uma NF-e: " + arquivo.nome);
    const std::vector<std::string_view> fatias = FatiasDosDocumentos(arquivo.bytes);
    std::vector<NotaLida> lidas;
    for (int i = 0; i < notas.Count(); ++i) {
      nfe::NotaFiscal& nota = notas[i];
      // The document's own element: a wrapper's open tag (enviNFe) in front
      // of it is not part of it.
      ++contagem.conferencias;
      if (const auto erro = ErroDeFormacao(nota.XMLOriginal())) throw Recusa(*erro + "\rArquivo: " + arquivo.nome);
      if (const auto d = nfe::VerificarTotais(nota.NFe, nota.XMLOriginal()))
        throw Recusa(d->Mensagem() + ": o arquivo está incompleto ou foi alterado. Nada foi importado.\rArquivo: " +
                     arquivo.nome);
      const bool cancelada = TemCancelamentoRegistrado(nota.XMLOriginal());
      CompletarNota(nota.NFe);
      NotaLida& lida = lidas.emplace_back();
      lida.indice = i;
      lida.fatos = FatosNota::De(nota.NFe);
      if (const auto denegada = RecusaDeUsoDenegado(lida.fatos)) throw Recusa(*denegada + "\rArquivo: " + arquivo.nome);
      // A cancellation may also follow the documents, naming its key.
      lida.fatos.cancelada = cancelada || TemCancelamentoRegistrado(nota.XMLArquivo(), lida.fatos.chave);
      if (notas.Count() == 1) lida.original = arquivo.bytes;
      else if (static_cast<std::size_t>(i) < fatias.size()) lida.original = std::string(fatias[static_cast<std::size_t>(i)]);
    }
    return lidas;
  } catch (...) {
    notas.Clear();
    throw;
  }
}

}  // namespace importacao
