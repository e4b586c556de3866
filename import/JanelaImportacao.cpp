#include "import/JanelaImportacao.h"

#include "app/FalhaBanco.h"
#include "import/NotasImportadas.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "app/ConversaoValor.h"
#include "app/Lote.h"

#include "import/CodigoSequencial.h"
#include "import/Embalagens.h"
#include "import/Formatos.h"
#include "import/LinhaStaging.h"
#include "import/Staging.h"
#include "nfe/Consistencia.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"

namespace importacao {

// The item mapping's view of the shop's tables, for one processing.
class JanelaImportacao::Fonte : public FonteMapeamento {
 public:
  // `previstos` collects the codes foreseen for new products.
  Fonte(app::TDm& dm, std::set<std::string>& previstos) : dm_(dm), previstos_(previstos) {}

  std::optional<std::string> FornecedorPorCGC(const std::string& cgc) override {
    // Every item of a document asks for the same supplier.
    auto i = fornecedores_.find(cgc);
    if (i == fornecedores_.end()) {
      const app::Valor v = dm_.Fornecedores.Lookup("CGC", {app::Valor(cgc)}, "CODIGO");
      std::optional<std::string> codigo;
      if (!v.Nulo()) codigo = std::get<std::string>(v.dado());
      i = fornecedores_.emplace(cgc, codigo).first;
    }
    return i->second;
  }
  std::optional<ProdutoEncontrado> ProdutoPorCodForn(const std::string& f, const std::string& c) override {
    return Produto("FORNECEDOR;COD_FORN", "COD_FORN", porCodForn_, f, c);
  }
  std::optional<ProdutoEncontrado> ProdutoPorReferencia(const std::string& f, const std::string& c) override {
    return Produto("FORNECEDOR;REFERENCIA", "REFERENCIA", porReferencia_, f, c);
  }
  // The supplier codes the items will be searched by: each supplier's
  // products among them are then read in one query.
  void Antecipar(std::vector<std::string> codigos) {
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    codigos_ = std::move(codigos);
  }
  std::vector<ProdutoEncontrado> ProdutosPorEAN(const std::string& ean) override {
    app::Consulta q(dm_.conexao());
    q.SetSQL("SELECT CODIGO, FC, UNIDADE FROM Acadprod WHERE EAN = :E ORDER BY CODIGO");
    q.ParamByName("E").SetAsString(ean);
    std::vector<ProdutoEncontrado> r;
    q.Open();
    for (; !q.Eof() && r.size() < 2; q.Next()) {
      ProdutoEncontrado e;
      e.codigo = q.FieldByName("CODIGO").AsString();
      if (!q.FieldByName("FC").IsNull()) e.fc = q.FieldByName("FC").AsFloat();
      e.unidade = q.FieldByName("UNIDADE").AsString();
      r.push_back(std::move(e));
    }
    return r;
  }
  std::optional<double> EmbalagemLembrada(const std::string& fornecedor, const std::string& codigo,
                                          const std::string& unidade) override {
    const auto e = importacao::EmbalagemLembrada(dm_.conexao(), fornecedor, codigo, unidade);
    if (!e) return std::nullopt;
    return e->fator;
  }
  bool CodigosSequenciais() override {
    return dm_.Parametros.FieldByName("CODF_PROD").AsString() == "Sequenc";
  }
  std::string ProximoCodigoProduto() override {
    // Looking at an invoice takes no code: its new products show the codes
    // the counter would give them, and the booking takes them.
    if (!sequencia_) sequencia_.emplace("PRD", dm_.TabelaMestre, dm_.Produtos, 6, /*prever=*/true);
    std::string codigo = sequencia_->Proximo();
    previstos_.insert(codigo);
    return codigo;
  }
  // The codes foreseen are forgotten: the next look foresees them again.
  void Concluir() { sequencia_.reset(); }

 private:
  // Per supplier: the first product (in code order) of each searched code.
  using Encontrados = std::map<std::string, std::map<std::string, ProdutoEncontrado>>;

  std::optional<ProdutoEncontrado> Produto(std::string_view campos, const char* campo, Encontrados& lidos,
                                           const std::string& f, const std::string& c) {
    // The read in advance gives the row a search would find first only in
    // code order, and a blank code also matches a null one: those search.
    const std::string& ordem = dm_.Produtos.IndexFieldNames();
    if (!c.empty() && (ordem.empty() || ordem == "CODIGO")) {
      auto i = lidos.find(f);
      if (i == lidos.end()) {
        i = lidos.emplace(f, std::map<std::string, ProdutoEncontrado>()).first;
        std::vector<app::Valor> codigos;
        for (const auto& k : codigos_) codigos.emplace_back(k);
        app::Lote produtos(dm_.conexao(), "Acadprod", "CODIGO");
        for (const auto& r : produtos.LerPorChaves("FORNECEDOR", app::Valor(f), campo, codigos)) {
          ProdutoEncontrado e;
          e.codigo = std::get<std::string>(produtos.Ler(r, "CODIGO").dado());
          const app::Valor fc = produtos.Ler(r, "FC");
          if (!fc.Nulo()) e.fc = app::ValorParaFloat(fc, dm_.conexao().Localidade());
          const app::Valor unidade = produtos.Ler(r, "UNIDADE");
          if (const auto* t = std::get_if<std::string>(&unidade.dado())) e.unidade = *t;
          const app::Valor chave = produtos.Ler(r, campo);
          if (const auto* t = std::get_if<std::string>(&chave.dado())) i->second.emplace(*t, std::move(e));
        }
      }
      const auto e = i->second.find(c);
      if (e != i->second.end()) return e->second;
      if (std::binary_search(codigos_.begin(), codigos_.end(), c)) return std::nullopt;
    }
    auto& p = dm_.Produtos;
    if (!p.Locate(campos, {app::Valor(f), app::Valor(c)})) return std::nullopt;
    ProdutoEncontrado r;
    r.codigo = p.FieldByName("CODIGO").AsString();
    const auto fc = p.FieldByName("FC");
    if (!fc.IsNull()) r.fc = fc.AsFloat();
    r.unidade = p.FieldByName("UNIDADE").AsString();
    return r;
  }

  app::TDm& dm_;
  std::set<std::string>& previstos_;
  std::map<std::string, std::optional<std::string>> fornecedores_;
  std::vector<std::string> codigos_;
  Encontrados porCodForn_, porReferencia_;
  std::optional<SequenciaDeCodigos> sequencia_;
};

JanelaImportacao::JanelaImportacao(app::TDm& dm, Operador& operador, std::string usuario)
    : dm_(dm),
      operador_(operador),
      usuario_(std::move(usuario)),
      componente_(std::make_unique<nfe::TComponenteNFe>(dm.conexao().Localidade())) {
  componente_->Configuracoes.Geral.FormaEmissao = nfe::TTipoEmissao::teContingencia;
  // What the operator confirmed for each item's packaging is proposed on
  // the supplier's next invoice.
  ganchos_.push_back(GanchoEmbalagens());
}

JanelaImportacao::~JanelaImportacao() = default;

std::string JanelaImportacao::TextoCabecalho(std::string_view coluna) {
  auto& r = dm_.ResultadoXML;
  if (!r.Active() || r.IsEmpty()) return {};
  return r.FieldByName(coluna).AsString();
}

void JanelaImportacao::AoMostrar() {
  TabelasStaging(dm_, operador_).Criar();
  dataEntrada = nfe::DataCurta(relogio(), dm_.conexao().Localidade());
}

void JanelaImportacao::Escolher(const std::optional<std::string>& caminho) {
  frete.clear();
  dm_.ResultadoXML.Close();
  arquivo.clear();
  if (!caminho) return;
  dm_.qryAbreXML.Close();
  arquivo = *caminho;
  Processar();
  frete = TextoCabecalho("varTotal_vFrete");
}

void JanelaImportacao::AntesDoPortal() {
  dm_.ResultadoXML.Close();
  dm_.qryAbreXML.Close();
}

void JanelaImportacao::ReceberNota(std::string bytes, std::string nome, std::string origem,
                                   const std::string& gerado) {
  if (processando_) return;
  arquivo = nome;
  arquivoXMLPortal_ = gerado;
  Carregar({std::move(nome), std::move(origem), std::move(bytes)});
}

void JanelaImportacao::Processar() {
  if (processando_) return;
  if (arquivo.empty()) {
    processando_ = true;
    Concluir();
    return;
  }
  ArquivoNFe lido;
  try {
    lido = LerArquivoNFe(arquivo, componente_->Configuracoes.Geral.TamanhoMaximoArquivo);
    ++contagem_.arquivos;
  } catch (const std::exception& e) {
    processando_ = true;
    Iniciar();
    notas_.clear();
    Falhou(e);
    Concluir();
    return;
  }
  Carregar(std::move(lido));
}

void JanelaImportacao::Carregar(ArquivoNFe lido) {
  processando_ = true;
  Iniciar();
  notas_.clear();
  atual_ = 0;
  origem_ = lido.origem;
  try {
    notas_ = LerNotas(lido, *componente_, contagem_);
    EncenarAtual();
  } catch (const Recusa& e) {
    componente_->NotasFiscais.Clear();
    notas_.clear();
    TabelasStaging(dm_, operador_).Esvaziar();
    cfop.clear();
    fatos_.clear();
    operador_.EsconderProgresso();
    operador_.Aviso(e.what());
  } catch (const std::exception& e) {
    Falhou(e);
  }
  Concluir();
}

void JanelaImportacao::EncenarAtual() {
  // Refused when picked, before anything is staged: a booked, cancelled or
  // denied invoice (or a credit or debit note) is told at once, not after the
  // operator has mapped its items.
  const FatosNota& fatos = notas_[atual_].fatos;
  if (auto registro = LerNotaImportada(dm_.conexao(), fatos.chave))
    throw Recusa(TextoNotaJaImportada(*registro, dm_.conexao().Localidade()));
  if (const auto recusas = Avaliar(fatos, {}).recusas; !recusas.empty()) throw Recusa(recusas.front());
  auto& nota = componente_->NotasFiscais[notas_[atual_].indice];
  if (conferirAssinatura) notas_[atual_].fatos.assinatura = conferirAssinatura(nota.XMLOriginal(), origem_);
  Preencher({&nota.NFe});
  // The checks before booking know what the reading found out.
  fatos_ = {notas_[atual_].fatos};
}

void JanelaImportacao::Pular() {
  if (!PularHabilitado()) return;
  processando_ = true;
  ++atual_;
  Iniciar();
  try {
    EncenarAtual();
  } catch (const Recusa& e) {
    // This invoice only: "Pular" still goes on to the file's next one.
    TabelasStaging(dm_, operador_).Esvaziar();
    cfop.clear();
    fatos_.clear();
    operador_.EsconderProgresso();
    operador_.Aviso(e.what());
  } catch (const std::exception& e) {
    Falhou(e);
  }
  Concluir();
  frete = TextoCabecalho("varTotal_vFrete");
}

const nfe::TNFe* JanelaImportacao::DocumentoEncenado() const {
  if (processando_ || atual_ >= notas_.size()) return nullptr;
  return &componente_->NotasFiscais[notas_[atual_].indice].NFe;
}

std::string JanelaImportacao::NotaDoArquivo() const {
  if (notas_.size() < 2) return {};
  const auto& nfe = componente_->NotasFiscais[notas_[atual_].indice].NFe;
  return "Nota " + std::to_string(atual_ + 1) + " de " + std::to_string(notas_.size()) + " — nº " +
         std::to_string(nfe.Ide.nNF) + ", " + nfe.Emit.xNome;
}

void JanelaImportacao::ProcessarDocumentos(const std::vector<nfe::TNFe*>& documentos) {
  if (processando_) return;
  processando_ = true;
  notas_.clear();
  Iniciar();
  try {
    Preencher(documentos);
  } catch (const std::exception& e) {
    Falhou(e);
  }
  Concluir();
}

void JanelaImportacao::Iniciar() {
  TabelasStaging(dm_, operador_).Esvaziar();
  codigosPrevistos_.clear();
  fatos_.clear();
  importar_ = false;
  operador_.PosicaoProgresso(0);
  operador_.MostrarProgresso();
  operador_.Repintar();
}

void JanelaImportacao::Preencher(const std::vector<nfe::TNFe*>& documentos) {
  // The supplier is found by the laid-out CNPJ: one with a lower-case letter
  // or a separator would never match and booking would register a second
  // supplier. Checked before anything is staged.
  for (const nfe::TNFe* doc : documentos) {
    const std::string caractere = nfe::CaractereInvalidoNoCNPJ(doc->Emit.CNPJCPF, "CNPJ do emitente");
    if (!caractere.empty()) throw nfe::ErroConversao(caractere);
  }
  for (const nfe::TNFe* doc : documentos) fatos_.push_back(FatosNota::De(*doc));
  TabelasStaging staging(dm_, operador_);
  const nfe::Localidade& loc = dm_.conexao().Localidade();
  // Every instalment row goes in before the first item row.
  std::vector<LinhaStaging> parcelas;
  for (nfe::TNFe* doc : documentos) {
    for (auto& linha : CalcularLinhasParcelas(*doc, loc)) parcelas.push_back(std::move(linha));
  }
  staging.InserirParcelas(parcelas);
  operador_.MaximoProgresso(documentos.empty() ? 0 : documentos.front()->Det.Count());
  Fonte fonte(dm_, codigosPrevistos_);
  {
    std::vector<std::string> codigos;
    for (const nfe::TNFe* doc : documentos)
      for (int i = 0; i < doc->Det.Count(); ++i) {
        // As the item mapping searches them: cut for COD_FORN, and cut
        // further for REFERENCIA.
        codigos.push_back(CortarCProd(doc->Det[i].Prod.cProd));
        codigos.push_back(CortarCProdReferencia(codigos.back()));
      }
    fonte.Antecipar(std::move(codigos));
  }
  const nfe::DataHora hoje = relogio();
  int posicao = 0;
  // The rows are computed first and stored together, a few statements for
  // the whole invoice.
  std::vector<LinhaStaging> itens;
  for (nfe::TNFe* doc : documentos) {
    for (int i = 0; i < doc->Det.Count(); ++i) {
      operador_.Repintar();
      itens.push_back(CalcularLinhaItem(*doc, i, fonte, loc, hoje, cfop));
      operador_.PosicaoProgresso(++posicao);
      operador_.Repintar();
    }
  }
  fonte.Concluir();
  staging.InserirItens(itens);
  if (!documentos.empty()) {
    importar_ = true;
    cfop = CFOPSugerido(*documentos.front());
  }
}

std::vector<std::string> JanelaImportacao::CFOPsValidos(bool foraDoEstado) {
  auto& t = dm_.CFOP;
  std::vector<std::string> r;
  const char digito = foraDoEstado ? '2' : '1';
  for (t.First(); !t.Eof(); t.Next()) {
    const std::string codigo = t.FieldByName("CODIGO").AsString();
    if (!codigo.empty() && codigo.front() == digito) r.push_back(codigo);
  }
  std::sort(r.begin(), r.end());
  return r;
}

std::optional<bool> JanelaImportacao::FornecedorForaDoEstado() {
  if (!dm_.ResultadoXML.Active() || dm_.ResultadoXML.IsEmpty()) return std::nullopt;
  return TextoCabecalho("varUF") != dm_.Parametros.FieldByName("UF").AsString();
}

std::string JanelaImportacao::CFOPSugerido(const nfe::TNFe& nfe) {
  // The items' own codes turned into incoming ones, with the first digit the
  // supplier's state asks for: the first one the shop's table holds.
  const bool fora = nfe.Emit.EnderEmit.UF != dm_.Parametros.FieldByName("UF").AsString();
  const auto validos = CFOPsValidos(fora);
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const CFOPConvertido c = ConverterCFOP(nfe.Det[i].Prod.CFOP);
    for (std::string candidato : {c.campo, c.staged}) {
      if (candidato.empty()) continue;
      candidato.front() = fora ? '2' : '1';
      std::string semPonto = candidato;
      semPonto.erase(std::remove(semPonto.begin(), semPonto.end(), '.'), semPonto.end());
      for (const std::string& v : validos)
        if (v == candidato || v == semPonto) return v;
    }
  }
  return {};
}

void JanelaImportacao::Falhou(const std::exception& e) {
  cfop.clear();
  // The engine's failures in the operator's words, its own text after ours.
  if (auto m = app::MensagemFalhaBanco(e, "escolha o arquivo de novo", "Nada foi importado."))
    operador_.Aviso("Erro durante a Conversão do XML!\r" + *m);
  else
    operador_.Aviso(std::string("Erro durante a Conversão do XML!\r") + e.what());
  operador_.EsconderProgresso();
}

void JanelaImportacao::Concluir() {
  // The staging table is read once here to know whether anything was staged.
  TabelasStaging(dm_, operador_).ReabrirConsulta();
  try {
    if (dm_.qryAbreXML.Active() && !dm_.qryAbreXML.IsEmpty()) importar_ = true;
  } catch (const std::exception&) {
  }
  operador_.EsconderProgresso();
  dm_.qryAbreXML.Close();
  try {
    dm_.ResultadoXML.Close();
    dm_.ResultadoXML.Open();
  } catch (const std::exception& e) {
    operador_.Mensagem(e.what());
  }
  processando_ = false;
}

void JanelaImportacao::ExigirStagingAberto() {
  if (!dm_.ResultadoXML.Active() || dm_.ResultadoXML.IsEmpty())
    throw nfe::Erro("Nenhuma nota fiscal carregada.");
}

void JanelaImportacao::F4() {
  try {
    ExigirStagingAberto();
    auto& r = dm_.ResultadoXML;
    r.Edit();
    r.FieldByName("ProdDestino").SetAsString(r.FieldByName("varCProd").AsString());
    r.Post();
    AjustarNovo("ProdDestino");
  } catch (const std::exception& e) {
    if (dm_.ResultadoXML.Active() && dm_.ResultadoXML.State() != app::EstadoConjunto::Navegando)
      dm_.ResultadoXML.Cancel();
    operador_.Erro(e.what());
  }
}

void JanelaImportacao::AjustarNovo(std::string_view campo) {
  auto& r = dm_.ResultadoXML;
  if (!r.Active() || r.IsEmpty()) return;
  const std::string destino = r.FieldByName("ProdDestino").AsString();
  if (destino.empty()) return;
  const bool existe = !dm_.Produtos.Lookup("CODIGO", {app::Valor(destino)}, "CODIGO").Nulo();
  const std::string atual = r.FieldByName("ProdutoNovo").AsString();
  std::string novo = atual;
  // An existing code is never registered again (the booking would refuse it
  // only at the end); a free one is a new product unless the operator says so.
  if (existe) novo = "N";
  else if (campo == "ProdDestino") novo = "S";
  if (novo == atual) return;
  const bool editando = r.State() != app::EstadoConjunto::Navegando;
  if (!editando) r.Edit();
  r.FieldByName("ProdutoNovo").SetAsString(novo);
  if (!editando) r.Post();
}

void JanelaImportacao::DuploClique() {
  if (!dm_.ResultadoXML.Active() || dm_.ResultadoXML.IsEmpty()) return;
  operador_.Mensagem(TextoCabecalho("varCProd") + " " + TextoCabecalho("varQCom"));
}

void JanelaImportacao::SepararQuantidades() {
  auto& r = dm_.ResultadoXML;
  try {
    ExigirStagingAberto();
    if (r.State() != app::EstadoConjunto::Navegando) r.Post();
    const nfe::Localidade& loc = dm_.conexao().Localidade();
    // Asked first: the rows cannot be joined again but by loading the file anew.
    if (!operador_.PerguntaSimNao("Separar a quantidade " + r.FieldByName("varQCom").AsString() + " do item " +
                                  r.FieldByName("varCProd").AsString() +
                                  " em linhas de quantidade 1? Cada linha mantém o destino do item.\r"
                                  "Separar Quantidades?"))
      return;
    const int n = r.FieldCount();
    std::vector<std::pair<std::string, app::Valor>> colunas;
    for (int i = 0; i < n; ++i) {
      auto c = r.Fields(i);
      if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
      colunas.emplace_back(c.FieldName(), c.AsValor());
    }
    const std::string textoUnitario = r.FieldByName("varVunCom").AsString();
    const std::string textoQuantidade = r.FieldByName("varQCom").AsString();
    const auto u = LerDecimal(textoUnitario, loc);
    if (!u) throw nfe::ErroConversao("'" + textoUnitario + "' não é um valor numérico válido");
    const auto q = LerInteiro(textoQuantidade);
    if (!q) throw nfe::ErroConversao("'" + textoQuantidade + "' não é um valor inteiro válido");
    const nfe::Moeda unitario(*u);
    r.Delete();
    for (long long k = 0; k < *q; ++k) {
      r.Append();
      for (const auto& [nome, valor] : colunas) r.FieldByName(nome).SetValor(valor);
      r.FieldByName("varQCom").SetAsString("1");
      r.FieldByName("varVunCom").SetAsString(TextoDecimal(unitario, loc));
      r.FieldByName("varVProd").SetAsFloat(unitario.ParaDouble());
      r.Post();
    }
  } catch (const std::exception& e) {
    if (r.Active() && r.State() != app::EstadoConjunto::Navegando) r.Cancel();
    operador_.Erro(e.what());
  }
}

void JanelaImportacao::AbrirListaProdutos() {
  dm_.Produtos.First();
  dm_.Produtos.SetIndexFieldNames("NOME");
}

std::string JanelaImportacao::F5ListaProdutos(std::string_view texto) {
  return nfe::texto::CompletarComZeros(texto, 6);
}

}  // namespace importacao
