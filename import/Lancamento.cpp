#include "import/Lancamento.h"

#include <deque>
#include <map>
#include <string>

#include "app/ConversaoValor.h"
#include "app/Lote.h"

#include "app/Conexao.h"
#include "import/CamposConjunto.h"
#include "import/CodigoSequencial.h"
#include "import/Dialogos.h"
#include "import/Custos.h"
#include "import/EstoqueCusto.h"
#include "import/Formatos.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

// The booking lock's number among the database-wide locks the tool takes.
constexpr std::int32_t kBloqueioLancamento = 1;

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;
using campos::Descartar;
using campos::F;
using campos::Pendente;
using campos::S;

nfe::Moeda M(ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsMoeda(); }

// Puts a row read by a Lote into the dataset's pending row, field by field.
void Preencher(ConjuntoDados& d, const app::Lote& lote, const app::Registro& r) {
  for (int i = 0; i < d.FieldCount(); ++i) {
    auto c = d.Fields(i);
    if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
    c.SetValor(lote.Ler(r, c.FieldName()));
  }
}

// A staged value passes through its text into the target field, which
// converts it with the locale as the staging fill wrote it.
void Copiar(ConjuntoDados& destino, std::string_view campoDestino, ConjuntoDados& origem,
            std::string_view campoOrigem) {
  destino.FieldByName(campoDestino).SetAsString(origem.FieldByName(campoOrigem).AsString());
}

}  // namespace

LancamentoNota::LancamentoNota(app::TDm& dm, Operador& operador, Entrada entrada, std::string& fornecedorInformado)
    : dm_(dm), operador_(operador), entrada_(std::move(entrada)), fornecedorInformado_(fornecedorInformado) {}

void LancamentoNota::GeraLog(std::string_view usuario, std::string_view acao, std::string_view registro) {
  auto& log = dm_.Log;
  log.SetIndexFieldNames("SEQUENCIA");
  log.Refresh();
  log.Last();
  const double sequencia = log.IsEmpty() ? 1 : F(log, "SEQUENCIA") + 1;
  const nfe::DataHora agora = entrada_.relogio();
  log.Append();
  log.FieldByName("SEQUENCIA").SetAsFloat(sequencia);
  log.FieldByName("DATA").SetAsDateTime(agora.SoData());
  log.FieldByName("HORA").SetAsString(nfe::HoraLonga(agora, dm_.conexao().Localidade()));
  log.FieldByName("USUARIO").SetAsString(usuario);
  log.FieldByName("ACAO").SetAsString(acao);
  log.FieldByName("REGISTRO").SetAsString(registro);
  log.Post();
}

namespace {

// Every stored field of the pending row, in field order.
std::vector<std::pair<std::string, Valor>> Retrato(ConjuntoDados& d) {
  std::vector<std::pair<std::string, Valor>> r;
  if (!Pendente(d)) return r;
  for (int i = 0; i < d.FieldCount(); ++i) {
    auto c = d.Fields(i);
    if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
    r.emplace_back(c.FieldName(), c.AsValor());
  }
  return r;
}

}  // namespace

Valor LancamentoNota::Aplicado(const std::string& campo, const Valor& valor) const {
  // The supplier shown before it was registered is the one registered now.
  if (campo == "FORNECEDOR" && !fornecedorPrevisto_.empty() && valor == Valor(fornecedorPrevisto_))
    return Valor(fornecedorCodigo_);
  return valor;
}

void LancamentoNota::Aplicar(ConjuntoDados& d, const Alteracoes& a) {
  for (const auto& [campo, valor] : a) d.FieldByName(campo).SetValor(Aplicado(campo, valor));
}

// What the booking reads of the shop's tables and writes back, held in
// memory between CadastrarProdutos and the end of Lancar: every table is read
// in one query for all the items and written in a few statements at the end.
struct LancamentoNota::Memoria {
  // One staged row, as the booking reads it.
  struct LinhaNota {
    std::string destino, novo, cfop;
    std::map<std::string, std::string, std::less<>> texto;  // staged fields copied into the tables
    double fator = 0, qCom = 0, vUnCom = 0, vProd = 0, vIPI = 0, vFCPST = 0;
    nfe::Moeda ipiVBC;
  };

  Memoria(app::Conexao& c, const nfe::Localidade& l)
      : loc(l), produtos(c, "Acadprod"), trib(c, "Aprdtrib", "COD_PROD"), itens(c, "Compitem"),
        mvto(c, "Mvtoprod", "PRODUTO;DATA") {}

  const nfe::Localidade& loc;
  app::Lote produtos, trib, itens, mvto;
  std::vector<LinhaNota> linhas;
  // deques: the rows keep their addresses as more are added.
  std::deque<app::Registro> prod, tribNovos, itensNovos, movimentos;
  std::map<std::string, app::Registro*> porCodigo;
  std::map<std::string, double> percIcm;  // PERC_ICM of each product's first tax row
  std::map<std::string, std::vector<app::Registro*>> mvtoPorProduto;  // in PRODUTO;DATA order

  static std::string S(const app::Lote& l, const app::Registro& r, std::string_view campo, const nfe::Localidade& loc) {
    return app::ValorParaTexto(l.Ler(r, campo), loc);
  }
  std::string S(const app::Lote& l, const app::Registro& r, std::string_view campo) const { return S(l, r, campo, loc); }
  double F(const app::Lote& l, const app::Registro& r, std::string_view campo) const {
    return app::ValorParaFloat(l.Ler(r, campo), loc);
  }
  nfe::Moeda M(const app::Lote& l, const app::Registro& r, std::string_view campo) const {
    return app::ValorParaMoeda(l.Ler(r, campo), loc);
  }

  app::Registro* Produto(const std::string& codigo) {
    const auto p = porCodigo.find(codigo);
    return p == porCodigo.end() ? nullptr : p->second;
  }
  // Reads the products of `codigos` not read yet.
  void Carregar(const std::vector<std::string>& codigos) {
    std::vector<Valor> faltam;
    for (const auto& c : codigos)
      if (!porCodigo.count(c)) faltam.emplace_back(c);
    if (faltam.empty()) return;
    for (auto& r : produtos.LerPorChaves("CODIGO", faltam)) {
      prod.push_back(std::move(r));
      porCodigo.emplace(S(produtos, prod.back(), "CODIGO"), &prod.back());
    }
  }
  // Reads the products of `codigos`, then the ones they carry their stock
  // on, then the tax rows of all of them.
  void CarregarComLigadosETrib(const std::vector<std::string>& codigos) {
    Carregar(codigos);
    std::vector<std::string> ligados;
    for (const auto& p : prod) {
      if (auto ligado = S(produtos, p, "PRODUTO"); !ligado.empty()) ligados.push_back(std::move(ligado));
    }
    Carregar(ligados);
    CarregarTrib();
  }
  void CarregarTrib() {
    std::vector<Valor> codigos;
    for (const auto& [c, r] : porCodigo) codigos.emplace_back(c);
    for (const auto& r : trib.LerPorChaves("COD_PROD", codigos))
      percIcm.emplace(S(trib, r, "COD_PROD"), F(trib, r, "PERC_ICM"));
  }
  void CarregarMovimento(const nfe::DataHora& dia) {
    std::vector<Valor> codigos;
    for (const auto& [c, r] : porCodigo) codigos.emplace_back(c);
    for (auto& r : mvto.LerDesde("PRODUTO", codigos, "DATA", Valor(dia))) {
      movimentos.push_back(std::move(r));
      mvtoPorProduto[S(mvto, movimentos.back(), "PRODUTO")].push_back(&movimentos.back());
    }
  }
  double PercIcm(const std::string& codigo) const {
    const auto p = percIcm.find(codigo);
    return p == percIcm.end() ? 0 : p->second;
  }

  // The stock entry of Mvto_Produto ("+" sign) on product `p` of code `cod`:
  // SALDO_ATU, the day's movement row and the running balance after it.
  void Movimentar(app::Registro& p, const std::string& cod, std::string_view digitoCFOP, const nfe::DataHora& dia,
                  double quantidade) {
    const bool saida = digitoCFOP == "5" || digitoCFOP == "6";
    const double saldo = F(produtos, p, "SALDO_ATU");
    produtos.Definir(p, "SALDO_ATU", Valor(saida ? saldo - quantidade : saldo + quantidade));

    auto& linhas = mvtoPorProduto[cod];
    const auto Data = [&](const app::Registro* r) { return app::ValorParaDataHora(mvto.Ler(*r, "DATA"), loc); };
    const auto DoDia = [&](const app::Registro* r) { return !mvto.Ler(*r, "DATA").Nulo() && Data(r) == dia; };
    double entrada = 0, saidas = 0, inicial = 0;
    std::size_t i = 0;
    while (i < linhas.size() && !DoDia(linhas[i])) ++i;
    if (i < linhas.size()) {
      if (i > 0) inicial = F(mvto, *linhas[i - 1], "SALDO");
      entrada = F(mvto, *linhas[i], "ENTRADA");
      saidas = F(mvto, *linhas[i], "SAIDA");
    } else {
      for (std::size_t k = linhas.size(); k-- > 0;) {
        if (Data(linhas[k]) < dia) {
          inicial = F(mvto, *linhas[k], "SALDO");
          break;
        }
      }
      // A new row comes after every earlier date, before every later one.
      i = 0;
      while (i < linhas.size() && (mvto.Ler(*linhas[i], "DATA").Nulo() || !(dia < Data(linhas[i])))) ++i;
      app::Registro& novo = movimentos.emplace_back(mvto.Novo());
      mvto.Definir(novo, "DATA", Valor(dia));
      mvto.Definir(novo, "PRODUTO", Valor(cod));
      linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i), &novo);
    }
    app::Registro& dia_ = *linhas[i];
    if (saida) saidas += quantidade;
    else entrada += quantidade;
    double corrente = inicial + entrada - saidas;
    mvto.Definir(dia_, "ENTRADA", Valor(entrada));
    mvto.Definir(dia_, "SAIDA", Valor(saidas));
    mvto.Definir(dia_, "SALDO", Valor(corrente));
    mvto.Definir(dia_, "AUXILIAR", Valor(std::string("S")));
    for (++i; i < linhas.size(); ++i) {
      corrente += F(mvto, *linhas[i], "ENTRADA") - F(mvto, *linhas[i], "SAIDA");
      if (F(mvto, *linhas[i], "SALDO") == corrente) continue;
      mvto.Definir(*linhas[i], "SALDO", Valor(corrente));
    }
  }
};

bool LancamentoNota::PrepararProduto(Memoria& previa, const Alteracoes* anterior) {
  auto& r = dm_.ResultadoXML;
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  const std::string destino = S(r, "ProdDestino");
  const app::Registro* armazenado = previa.Produto(destino);
  const bool existe = armazenado || anterior;
  if (ProdutoNovo(S(r, "ProdutoNovo")) && !existe) {
    prod.Append();
    prod.FieldByName("CODIGO").SetAsString(destino);
    Copiar(prod, "NOME", r, "varxProd");
    prod.FieldByName("ATIVO").SetAsString("Ativo");
    Copiar(prod, "COD_FORN", r, "varCProd");
    trib.Append();
    trib.FieldByName("UF").SetAsString(S(dm_.Parametros, "UF"));
    trib.FieldByName("COD_PROD").SetAsString(destino);
    trib.FieldByName("PERC_ICM").SetAsFloat(0);
    trib.FieldByName("PERC_ICM1").SetAsFloat(0);
    trib.FieldByName("TRIBUTO").SetAsString("Subst. Tributária");
    trib.FieldByName("COD_STRIB").SetAsString("060");
  } else if (existe) {
    // The pending row holds the product as read for all the items at once
    // (nothing is stored from it: the dialogs only show and change it).
    prod.Append();
    if (armazenado) Preencher(prod, previa.produtos, *armazenado);
    if (anterior) Aplicar(prod, *anterior);
  } else {
    return false;
  }
  Copiar(prod, "REFERENCIA", r, "varCProd");
  Copiar(prod, "UNIDADE", r, "varUCom");
  Copiar(prod, "NCM", r, "varNCM");
  Copiar(prod, "FC", r, "FatorConversao");
  Copiar(prod, "EAN", r, "varCEAN");
  prod.FieldByName("FORNECEDOR").SetAsString(fornecedorCodigo_);
  return true;
}

void LancamentoNota::Perguntar() {
  auto& r = dm_.ResultadoXML;
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  respostas_.clear();
  novosAusentes_.clear();
  fornecedorPrevisto_.clear();
  r.First();
  const Valor codigo = dm_.Fornecedores.Lookup("CGC", {Valor(FormatarCNPJ(S(r, "varCNPJCPF")))}, "CODIGO");
  if (const auto* c = std::get_if<std::string>(&codigo.dado())) {
    fornecedorCodigo_ = *c;
  } else {
    fornecedorPrevisto_ = Previsao_codigo("FOR", dm_.TabelaMestre, dm_.Fornecedores, 6);
    fornecedorCodigo_ = fornecedorPrevisto_;
  }

  // The stored products of the items (and of their stock), read at once.
  Memoria previa(dm_.conexao(), dm_.conexao().Localidade());
  std::vector<std::string> codigos, novos;
  for (r.First(); !r.Eof(); r.Next()) {
    codigos.push_back(S(r, "ProdDestino"));
    if (ProdutoNovo(S(r, "ProdutoNovo"))) novos.push_back(codigos.back());
  }
  previa.CarregarComLigadosETrib(codigos);
  // Taken before the first dialog: a code registered by another workstation
  // while the dialogs are open is then still told apart from this invoice's.
  for (const std::string& destino : novos) {
    if (!previa.Produto(destino)) novosAusentes_.insert(destino);
  }
  // Each product as the rows before have left it: its whole pending row, and
  // the ICMS rate of a new product's tax row.
  std::map<std::string, Alteracoes> produtos;
  std::map<std::string, double> percIcm;
  const int total = static_cast<int>(r.RecordCount());
  try {
    for (r.First(); !r.Eof(); r.Next()) {
      RespostasItem& resposta = respostas_.emplace_back();
      operador_.ItemEmAndamento(static_cast<int>(respostas_.size()), total);
      const std::string destino = S(r, "ProdDestino");
      const auto anterior = produtos.find(destino);
      if (!PrepararProduto(previa, anterior == produtos.end() ? nullptr : &anterior->second)) continue;
      const auto antesProduto = Retrato(prod);
      const auto antesTrib = Retrato(trib);
      DialogoCadastraProduto dialogo(dm_, operador_, fornecedorInformado_);
      operador_.CadastraProduto(dialogo);
      if (dialogo.Cancelado()) throw LancamentoCancelado();
      const auto depoisProduto = Retrato(prod);
      const auto depoisTrib = Retrato(trib);
      for (std::size_t i = 0; i < depoisProduto.size(); ++i) {
        if (i >= antesProduto.size() || !(antesProduto[i] == depoisProduto[i]))
          resposta.produto.push_back({depoisProduto[i].first, depoisProduto[i].second});
      }
      for (std::size_t i = 0; i < depoisTrib.size(); ++i) {
        if (i >= antesTrib.size() || !(antesTrib[i] == depoisTrib[i]))
          resposta.trib.push_back({depoisTrib[i].first, depoisTrib[i].second});
        if (depoisTrib[i].first == "PERC_ICM") percIcm[destino] = trib.FieldByName("PERC_ICM").AsFloat();
      }
      Alteracoes estado;
      for (auto& [campo, valor] : depoisProduto) estado.push_back({campo, valor});
      produtos[destino] = std::move(estado);
      Descartar(trib);
      Descartar(prod);
    }
    if (dm_.AjusteSist.FieldByName("Calcula_Custo").AsBoolean()) PerguntarPrecos(previa, produtos, percIcm);
  } catch (const std::exception&) {
    Descartar(trib);
    Descartar(prod);
    throw;
  }
  r.First();
}

void LancamentoNota::PerguntarPrecos(Memoria& previa, std::map<std::string, Alteracoes>& produtos,
                                     std::map<std::string, double>& percIcm) {
  auto& r = dm_.ResultadoXML;
  auto& prod = dm_.Produtos;
  const nfe::Localidade& loc = dm_.conexao().Localidade();
  const std::string cfop = entrada_.cfop;
  const bool foraDoEstabelecimento =
      !dm_.CFOP.Lookup("CODIGO", {Valor(cfop)}, "CODIGO").Nulo() &&
      dm_.CFOP.Lookup("CODIGO", {Valor(cfop)}, "FORA_ESTB") == Valor(std::string("Sim"));
  // A product's value as the booking would read it at this row.
  const auto Campo = [&](const std::string& codigo, std::string_view campo) -> double {
    if (const auto p = produtos.find(codigo); p != produtos.end()) {
      for (const auto& [nome, valor] : p->second) {
        if (nome != campo) continue;
        if (const auto* d = std::get_if<double>(&valor.dado())) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&valor.dado())) return static_cast<double>(*i);
        if (const auto* m = std::get_if<nfe::Moeda>(&valor.dado())) return m->ParaDouble();
        return 0;
      }
    }
    const app::Registro* p = previa.Produto(codigo);
    return p ? previa.F(previa.produtos, *p, campo) : 0;
  };
  const int total = static_cast<int>(r.RecordCount());
  std::size_t linha = 0;
  for (r.First(); !r.Eof(); r.Next(), ++linha) {
    RespostasItem& resposta = respostas_[linha];
    operador_.ItemEmAndamento(static_cast<int>(linha) + 1, total);
    const std::string destino = S(r, "ProdDestino");
    const double fator = F(r, "FatorConversao");
    const double quantidade = F(r, "varQCom") * fator;
    // The cost goes to the product that carries the stock when the item
    // moves it, as the booking leaves that product current.
    std::string custeado = destino;
    std::string ligado;
    if (const auto p = produtos.find(destino); p != produtos.end()) {
      for (const auto& [nome, valor] : p->second) {
        if (nome == "PRODUTO") {
          if (const auto* t = std::get_if<std::string>(&valor.dado())) ligado = *t;
        }
      }
    } else if (const app::Registro* p = previa.Produto(destino)) {
      ligado = previa.S(previa.produtos, *p, "PRODUTO");
    }
    const double caixao = Campo(destino, "CAIXAO");
    const double qtdEstoque = nfe::Moeda(caixao > 0 ? quantidade * caixao : quantidade).ParaDouble();
    if (qtdEstoque > 0 && !foraDoEstabelecimento && !ligado.empty()) custeado = ligado;

    DadosCustoEntrada d;
    d.vlUnitario = F(r, "varVunCom") / fator;
    d.quantidade = quantidade;
    d.totNota = F(r, "varTotal_vNF");
    d.vlrFrete = LerDecimal(entrada_.frete, loc).value_or(0);
    d.vlIpi = F(r, "varIPI_vIPI");
    d.percIcms = F(r, "varICMS_pICMS");
    d.valorSt = F(r, "varICMS_vICMSST");
    d.valorFcpSt = F(r, "varICMS_vFCPST");
    const auto anterior = produtos.find(custeado);
    const app::Registro* armazenado = previa.Produto(custeado);
    if (const auto p = percIcm.find(custeado); p != percIcm.end()) d.percIcmTrib = p->second;
    else if (armazenado) d.percIcmTrib = previa.PercIcm(custeado);
    if (!armazenado && anterior == produtos.end()) throw nfe::Erro("Produto não cadastrado: " + custeado);
    prod.Append();
    try {
      if (armazenado) Preencher(prod, previa.produtos, *armazenado);
      if (anterior != produtos.end()) Aplicar(prod, anterior->second);
      const std::string nome = S(prod, "NOME");
      const CustoEntrada c = CalcularCustoEntrada(d, [&] {
        resposta.diferencaAliquota = operador_.PerguntaSimNao(PerguntaDiferencaAliquota(nome));
        return resposta.diferencaAliquota;
      });
      prod.FieldByName("PRECO_CUST").SetAsFloat(c.precoCust);
      prod.FieldByName("CUSTO_REAL").SetAsFloat(c.custoReal);
      const auto antes = Retrato(prod);
      DialogoConfirmaPreco dialogo(dm_);
      operador_.ConfirmaPreco(dialogo);
      if (dialogo.Cancelado()) throw LancamentoCancelado();
      const auto depois = Retrato(prod);
      Alteracoes estado;
      for (std::size_t i = 0; i < depois.size(); ++i) {
        if (i >= antes.size() || !(antes[i] == depois[i])) resposta.preco.push_back({depois[i].first, depois[i].second});
        estado.push_back({depois[i].first, depois[i].second});
      }
      produtos[custeado] = std::move(estado);
    } catch (const std::exception&) {
      Descartar(prod);
      throw;
    }
    Descartar(prod);
  }
}

void LancamentoNota::CadastrarFornecedor() {
  auto& r = dm_.ResultadoXML;
  auto& forn = dm_.Fornecedores;
  r.First();
  const std::string cnpj = FormatarCNPJ(S(r, "varCNPJCPF"));
  if (!forn.Locate("CGC", Valor(cnpj))) {
    const std::string codigo = Procura_codigo("FOR", dm_.TabelaMestre, forn, 6);
    forn.Append();
    forn.FieldByName("CODIGO").SetAsString(codigo);
    Copiar(forn, "NOME", r, "varXnome");
    Copiar(forn, "RAZAO_SOCIAL", r, "varxFantasia");
    forn.FieldByName("ENDERECO").SetAsString(S(r, "varxLgr") + " " + S(r, "varNro"));
    Copiar(forn, "BAIRRO", r, "varBairro");
    Copiar(forn, "CIDADE", r, "varxMun");
    Copiar(forn, "UF", r, "varUF");
    forn.FieldByName("CEP").SetAsString(FormatarCEP(S(r, "varCEP")));
    Copiar(forn, "FONE", r, "varFone");
    forn.FieldByName("CGC").SetAsString(cnpj);
    Copiar(forn, "INSCRICAO", r, "varIE");
    forn.Post();
  }
  fornecedorCodigo_ = S(forn, "CODIGO");
  fornecedorNome_ = S(forn, "NOME");
}

LancamentoNota::~LancamentoNota() = default;

void LancamentoNota::Aplicar(app::Lote& l, app::Registro& r, const Alteracoes& a) {
  for (const auto& [campo, valor] : a) l.Definir(r, campo, Aplicado(campo, valor));
}

void LancamentoNota::CadastrarProdutos() {
  auto& r = dm_.ResultadoXML;
  memoria_ = std::make_unique<Memoria>(dm_.conexao(), dm_.conexao().Localidade());
  auto& m = *memoria_;
  static const char* const kCopiados[] = {"varxProd",       "varCProd",        "varUCom",      "varNCM",
                                          "FatorConversao", "varCEAN",         "varICMS_pICMS", "varICMS_vICMS",
                                          "varIPI_pIPI",    "varIPI_vIPI",     "varICMS_vBCST", "varICMS_vICMSST",
                                          "varPIS_vBC",     "varPIS_vPIS",     "varCofins_vBC", "varCofins_vCofins"};
  std::vector<std::string> codigos;
  for (r.First(); !r.Eof(); r.Next()) {
    Memoria::LinhaNota& l = m.linhas.emplace_back();
    l.destino = S(r, "ProdDestino");
    l.novo = S(r, "ProdutoNovo");
    l.cfop = S(r, "varCFOP");
    for (const char* c : kCopiados) l.texto.emplace(c, S(r, c));
    l.fator = F(r, "FatorConversao");
    l.qCom = F(r, "varQCom");
    l.vUnCom = F(r, "varVunCom");
    l.vProd = F(r, "varVProd");
    l.vIPI = F(r, "varIPI_vIPI");
    l.vFCPST = F(r, "varICMS_vFCPST");
    l.ipiVBC = M(r, "varIPI_VBC");
    codigos.push_back(l.destino);
  }
  r.First();
  m.CarregarComLigadosETrib(codigos);
  // A foreseen code another workstation took meanwhile: the counter's next
  // free one, skipping the codes this invoice uses.
  std::set<std::string> emUso;
  for (const auto& l : m.linhas) emUso.insert(l.destino);
  std::optional<SequenciaDeCodigos> sequencia;
  for (const std::string& codigo : novosAusentes_) {
    if (!m.Produto(codigo) || !entrada_.codigosPrevistos.count(codigo)) continue;
    if (!sequencia) sequencia.emplace("PRD", dm_.TabelaMestre, dm_.Produtos, 6);
    std::string outro = sequencia->Proximo();
    while (emUso.count(outro)) outro = sequencia->Proximo();
    sequencia->Gravar();
    emUso.insert(outro);
    for (auto& l : m.linhas)
      if (l.destino == codigo) l.destino = outro;
  }
  // Registering a product that another workstation registered meanwhile
  // would overwrite it with this invoice's item.
  for (const std::string& codigo : novosAusentes_) {
    if (m.Produto(codigo) && !entrada_.codigosPrevistos.count(codigo))
      throw ProdutoTomado("O produto " + codigo +
                          " foi cadastrado por outra estação enquanto esta nota era conferida. Nada foi lançado: "
                          "escolha outro código de destino para o item (ou processe o arquivo de novo) e pressione "
                          "Importar.");
  }

  const std::string uf = S(dm_.Parametros, "UF");
  std::vector<std::string> codigosNovos;
  for (std::size_t linha = 0; linha < m.linhas.size(); ++linha) {
    const auto& l = m.linhas[linha];
    const auto Copiar = [&](app::Lote& lote, app::Registro& reg, std::string_view campo, const char* origem) {
      lote.Definir(reg, campo, Valor(l.texto.find(origem)->second));
    };
    app::Registro* p = m.Produto(l.destino);
    app::Registro* t = nullptr;
    if (ProdutoNovo(l.novo) && !p) {
      p = &m.prod.emplace_back(m.produtos.Novo());
      m.porCodigo[l.destino] = p;
      codigosNovos.push_back(l.destino);
      m.produtos.Definir(*p, "CODIGO", Valor(l.destino));
      Copiar(m.produtos, *p, "NOME", "varxProd");
      m.produtos.Definir(*p, "ATIVO", Valor(std::string("Ativo")));
      Copiar(m.produtos, *p, "COD_FORN", "varCProd");
      t = &m.tribNovos.emplace_back(m.trib.Novo());
      m.trib.Definir(*t, "UF", Valor(uf));
      m.trib.Definir(*t, "COD_PROD", Valor(l.destino));
      m.trib.Definir(*t, "PERC_ICM", Valor(0.0));
      m.trib.Definir(*t, "PERC_ICM1", Valor(0.0));
      m.trib.Definir(*t, "TRIBUTO", Valor(std::string("Subst. Tributária")));
      m.trib.Definir(*t, "COD_STRIB", Valor(std::string("060")));
    } else if (!p) {
      continue;
    }
    Copiar(m.produtos, *p, "REFERENCIA", "varCProd");
    Copiar(m.produtos, *p, "UNIDADE", "varUCom");
    Copiar(m.produtos, *p, "NCM", "varNCM");
    Copiar(m.produtos, *p, "FC", "FatorConversao");
    Copiar(m.produtos, *p, "EAN", "varCEAN");
    m.produtos.Definir(*p, "FORNECEDOR", Valor(fornecedorCodigo_));
    if (linha < respostas_.size()) {
      Aplicar(m.produtos, *p, respostas_[linha].produto);
      if (t) Aplicar(m.trib, *t, respostas_[linha].trib);
    }
  }

  // The staging showed the new products' codes as the counter would give
  // them; they are taken here, under the booking lock.
  if (S(dm_.Parametros, "CODF_PROD") == "Sequenc") AvancarContador("PRD", dm_.TabelaMestre, codigosNovos, 6);

  // The new tax rows go in now: the costs below read them. One the store
  // refuses is dropped and the booking goes on.
  std::vector<const app::Registro*> gravados;
  std::vector<const app::Registro*> todos;
  for (const auto& t : m.tribNovos) todos.push_back(&t);
  try {
    m.trib.Incluir(todos);
    gravados = todos;
  } catch (const std::exception&) {
    for (const auto* t : todos) {
      try {
        m.trib.Incluir({t});
        gravados.push_back(t);
      } catch (const std::exception&) {
      }
    }
  }
  for (const auto* t : gravados) m.percIcm.emplace(m.S(m.trib, *t, "COD_PROD"), m.F(m.trib, *t, "PERC_ICM"));
}

bool LancamentoNota::JaLancada(app::TDm& dm, const std::vector<std::string>& chaves) {
  for (const std::string& chave : chaves) {
    if (NotaImportada(dm.conexao(), chave)) return true;
  }
  auto& r = dm.ResultadoXML;
  r.First();
  const Valor fornecedor = dm.Fornecedores.Lookup("CGC", {Valor(FormatarCNPJ(S(r, "varCNPJCPF")))}, "CODIGO");
  return !fornecedor.Nulo() &&
         !dm.Compras
              .Lookup("NRO_NOTA;SER_NOTA;COD_FORNEC",
                      {Valor(NumeroNotaCompra(S(r, "varnNF"))), Valor("NFE"), fornecedor}, "NRO_NOTA")
              .Nulo();
}

bool LancamentoNota::RegistrarChaves(const std::string& numero) {
  const nfe::DataHora agora = entrada_.relogio();
  for (const std::string& chave : entrada_.chaves) {
    if (chave.empty()) continue;
    try {
      RegistrarNotaImportada(dm_.conexao(), {chave, numero, "NFE", fornecedorCodigo_, agora, entrada_.usuario});
    } catch (const app::ErroChaveDuplicada&) {
      // Another workstation that books without the lock got there first.
      return false;
    }
  }
  return true;
}

LancamentoNota::Resultado LancamentoNota::Lancar() {
  if (!dm_.conexao().EmTransacao())
    throw nfe::Erro("O lançamento da nota precisa de uma transação aberta (erro do programa).");
  auto& r = dm_.ResultadoXML;
  auto& cab = dm_.Compras;
  auto& pagar = dm_.ContasPagar;
  const nfe::Localidade& loc = dm_.conexao().Localidade();

  // One booking at a time per database: from here on this transaction sees
  // what every earlier booking committed, and none runs beside it.
  dm_.conexao().BloquearAteOFimDaTransacao(kBloqueioLancamento);
  GarantirNotasImportadas(dm_.conexao());
  if (JaLancada(dm_, entrada_.chaves)) return Resultado::JaImportada;
  r.First();
  const std::string numero = NumeroNotaCompra(S(r, "varnNF"));

  // Nothing of the invoice is stored outside this transaction: the log row
  // of an import that did not happen would be a lie.
  GeraLog(entrada_.usuario, "Importação NFe",
          S(r, "varnNF") + " " + S(r, "varXnome") + " " + S(r, "varTotal_vNF"));
  resumo_ = {};
  resumo_.nNF = S(r, "varnNF");
  resumo_.emitente = S(r, "varXnome");
  resumo_.fornecedorNovo = !dm_.Fornecedores.Locate("CGC", Valor(FormatarCNPJ(S(r, "varCNPJCPF"))));
  CadastrarFornecedor();
  if (!RegistrarChaves(numero)) return Resultado::JaImportada;
  CadastrarProdutos();

  nfe::Moeda basesIPI;
  for (const auto& l : memoria_->linhas) basesIPI += l.ipiVBC;
  r.First();

  cab.Append();
  cab.FieldByName("NRO_NOTA").SetAsString(numero);
  cab.FieldByName("SER_NOTA").SetAsString("NFE");
  cab.FieldByName("COD_FORNEC").SetAsString(fornecedorCodigo_);
  Copiar(cab, "DT_EMISS", r, "vardEmi");
  cab.FieldByName("DT_ENTRA").SetAsString(entrada_.dataEntrada);
  cab.FieldByName("CFOP").SetAsString(entrada_.cfop);
  Copiar(cab, "VL_IPI", r, "varTotal_vIPI");
  Copiar(cab, "VL_ICM", r, "varTotal_vICMS");
  Copiar(cab, "TOT_NOTA", r, "varTotal_vNF");
  Copiar(cab, "ICM_BCALC", r, "varTotal_vBC");
  Copiar(cab, "BASE_SUBST", r, "varTotal_vBCST");
  Copiar(cab, "VL_SUBST", r, "varTotal_vST");
  cab.FieldByName("IPI_BCALC").SetAsMoeda(basesIPI);
  Copiar(cab, "ICM_OUTRA", r, "varTotal_vOutro");
  cab.FieldByName("VLR_FRETE").SetAsFloat(LerDecimal(entrada_.frete, loc).value_or(0));
  // Money in fixed point: in doubles 117.87 - 112.77 - 5.10 is not 0.
  const nfe::Moeda isento =
      M(cab, "TOT_NOTA") - M(cab, "ICM_BCALC") - M(cab, "VL_IPI") - M(r, "varTotal_vFrete") - M(cab, "VL_SUBST");
  cab.FieldByName("ICM_ISENT").SetAsMoeda(isento < nfe::Moeda() ? nfe::Moeda() : isento);
  // The header is stored at once (and completed below): its items hang on
  // its key, and the whole booking is one transaction anyway.
  cab.Post();

  const std::string cfopCab = S(cab, "CFOP");
  // One operation code for the whole invoice: whether it moves stock is the
  // same for every item.
  const bool foraDoEstabelecimento =
      dm_.CFOP.Locate("CODIGO", Valor(cfopCab)) && S(dm_.CFOP, "FORA_ESTB") == "Sim";
  const nfe::DataHora entrada = cab.FieldByName("DT_ENTRA").AsDateTime();
  const nfe::DataHora dia = entrada.SoData();
  const nfe::DataHora emissao = cab.FieldByName("DT_EMISS").AsDateTime();
  const bool calculaCusto = dm_.AjusteSist.FieldByName("Calcula_Custo").AsBoolean();
  auto& m = *memoria_;
  if (!foraDoEstabelecimento) m.CarregarMovimento(dia);
  // The header's values the costs use, read once.
  DadosCustoEntrada doCabecalho;
  doCabecalho.totNota = F(cab, "TOT_NOTA");
  doCabecalho.vlrFrete = F(cab, "VLR_FRETE");
  doCabecalho.ipiIsent = F(cab, "IPI_ISENT");
  doCabecalho.ipiOutra = F(cab, "IPI_OUTRA");
  nfe::Moeda somaIPI, somaICMS, somaTotal;
  std::map<int, double> fcpStPorSequencia;
  int sequencia = 0;
  for (std::size_t linha = 0; linha < m.linhas.size(); ++linha) {
    const auto& l = m.linhas[linha];
    const double quantidade = l.qCom * l.fator;
    app::Registro& item = m.itensNovos.emplace_back(m.itens.Novo());
    const auto Definir = [&](std::string_view campo, const Valor& v) { m.itens.Definir(item, campo, v); };
    const auto Copiar = [&](std::string_view campo, const char* origem) {
      Definir(campo, Valor(l.texto.find(origem)->second));
    };
    Definir("NRO_NOTA", Valor(numero));
    Definir("SER_NOTA", Valor(std::string("NFE")));
    Definir("COD_FORNEC", Valor(fornecedorCodigo_));
    Definir("DT_NOTA", Valor(emissao));
    Definir("SEQ_PRODUTO", Valor(static_cast<double>(++sequencia)));
    Definir("CFOP", Valor(CFOPItemCompra(l.cfop)));
    Definir("COD_PRODUTO", Valor(l.destino));
    Definir("QUANTIDADE", Valor(quantidade));
    Definir("VL_UNITARIO", Valor(l.vUnCom / l.fator));
    Definir("VL_TOTAL", Valor(l.vProd + l.vIPI));
    Definir("ETIQUETAS", Valor(quantidade));
    Copiar("PERC_ICMS", "varICMS_pICMS");
    Copiar("VL_ICMS", "varICMS_vICMS");
    Copiar("PERC_IPI", "varIPI_pIPI");
    Copiar("VL_IPI", "varIPI_vIPI");
    Copiar("BASE_ST", "varICMS_vBCST");
    Copiar("VALOR_ST", "varICMS_vICMSST");
    Copiar("BASE_PIS", "varPIS_vBC");
    Copiar("VALOR_PIS", "varPIS_vPIS");
    Copiar("BASE_COFINS", "varCofins_vBC");
    Copiar("VALOR_COFINS", "varCofins_vCofins");
    Definir("ESTOQUE", Valor(std::string("Sim")));

    // The stock goes to the product that carries it, in its units.
    app::Registro* produto = m.Produto(l.destino);
    if (!produto) throw nfe::Erro("Produto não cadastrado: " + l.destino);
    const std::string ligado = m.S(m.produtos, *produto, "PRODUTO");
    const std::string produtoEstoque = ligado.empty() ? l.destino : ligado;
    const double caixao = m.F(m.produtos, *produto, "CAIXAO");
    const double qtdItem = m.F(m.itens, item, "QUANTIDADE");
    const nfe::Moeda qtdEstoque(caixao > 0 ? qtdItem * caixao : qtdItem);
    std::string custeado = l.destino;
    if (qtdEstoque > nfe::Moeda() && !foraDoEstabelecimento) {
      produto = m.Produto(produtoEstoque);
      if (!produto) throw nfe::Erro("Produto não cadastrado: " + produtoEstoque);
      custeado = produtoEstoque;
      m.Movimentar(*produto, produtoEstoque, cfopCab.substr(0, 1), dia, qtdEstoque.ParaDouble());
    }

    const double fcpSt = l.vFCPST;
    if (fcpSt != 0) fcpStPorSequencia[sequencia] = fcpSt;
    if (calculaCusto) {
      // The operator answered before the transaction opened.
      const bool diferenca = linha < respostas_.size() && respostas_[linha].diferencaAliquota;
      DadosCustoEntrada d = doCabecalho;
      d.vlUnitario = m.F(m.itens, item, "VL_UNITARIO");
      d.quantidade = qtdItem;
      d.percDesc = m.F(m.itens, item, "PERC_DESC");
      d.percAcre = m.F(m.itens, item, "PERC_ACRE");
      d.vlIpi = m.F(m.itens, item, "VL_IPI");
      d.percIcms = m.F(m.itens, item, "PERC_ICMS");
      d.percIcmTrib = m.PercIcm(custeado);
      d.valorSt = m.F(m.itens, item, "VALOR_ST");
      d.valorFcpSt = fcpSt;
      const CustoEntrada c = CalcularCustoEntrada(d, [&] { return diferenca; });
      m.produtos.Definir(*produto, "PRECO_CUST", Valor(c.precoCust));
      m.produtos.Definir(*produto, "CUSTO_REAL", Valor(c.custoReal));
      if (linha < respostas_.size()) Aplicar(m.produtos, *produto, respostas_[linha].preco);
    }
    somaIPI += m.M(m.itens, item, "VL_IPI");
    somaICMS += m.M(m.itens, item, "VL_ICMS");
    somaTotal += m.M(m.itens, item, "VL_TOTAL");
  }

  // The average costs of the purchase's products, item by item.
  const bool insc = dm_.Parametros.FieldByName("INSC_MUNICIPAL").AsString() == "True";
  const bool fornecedorEncontrado =
      !dm_.Fornecedores.Lookup("CODIGO", {Valor(fornecedorCodigo_)}, "CODIGO").Nulo();
  for (const auto& item : m.itensNovos) {
    const std::string codigo = m.S(m.itens, item, "COD_PRODUTO");
    app::Registro* p = m.Produto(codigo);
    if (!p) continue;
    DadosCustoMedio d;
    d.saldoAtu = m.F(m.produtos, *p, "SALDO_ATU");
    d.quantidade = m.F(m.itens, item, "QUANTIDADE");
    d.custoMini = m.F(m.produtos, *p, "CUSTO_MINI");
    d.custoMedio = m.F(m.produtos, *p, "CUSTO_MEDIO");
    d.precoCust = m.F(m.produtos, *p, "PRECO_CUST");
    d.custoReal = m.F(m.produtos, *p, "CUSTO_REAL");
    d.fornecedorEncontrado = fornecedorEncontrado;
    d.vlUnitario = m.F(m.itens, item, "VL_UNITARIO");
    d.vlTotal = m.F(m.itens, item, "VL_TOTAL");
    d.percDesc = m.F(m.itens, item, "PERC_DESC");
    d.percAcre = m.F(m.itens, item, "PERC_ACRE");
    d.percIcms = m.F(m.itens, item, "PERC_ICMS");
    d.valorSt = m.F(m.itens, item, "VALOR_ST");
    if (const auto fcp = fcpStPorSequencia.find(static_cast<int>(m.F(m.itens, item, "SEQ_PRODUTO")));
        fcp != fcpStPorSequencia.end())
      d.valorFcpSt = fcp->second;
    d.totNota = doCabecalho.totNota;
    d.vlrFrete = doCabecalho.vlrFrete;
    d.ipiIsent = doCabecalho.ipiIsent;
    d.ipiOutra = doCabecalho.ipiOutra;
    d.percIcmTrib = m.PercIcm(codigo);
    d.inscMunicipalTrue = insc;
    const auto c = CalcularCustoMedio(d);
    if (!c) continue;
    m.produtos.Definir(*p, "CUSTO_MINI", Valor(c->custoMini));
    m.produtos.Definir(*p, "CUSTO_MEDIO", Valor(c->custoMedio));
    m.produtos.Definir(*p, "CUSTO_REAL", Valor(c->custoReal));
  }

  // Everything computed: each table written in a few statements, each
  // product once with all its changes.
  std::vector<const app::Registro*> novos, lidos;
  for (const auto& p : m.prod) {
    (p.Novo() ? novos : lidos).push_back(&p);
    if (p.Novo()) resumo_.produtosNovos.push_back(m.S(m.produtos, p, "CODIGO"));
  }
  m.produtos.Incluir(novos);
  m.produtos.Alterar(lidos);
  std::vector<const app::Registro*> itens;
  for (const auto& i : m.itensNovos) itens.push_back(&i);
  m.itens.Incluir(itens);
  novos.clear();
  lidos.clear();
  for (const auto& v : m.movimentos) (v.Novo() ? novos : lidos).push_back(&v);
  m.mvto.Incluir(novos);
  m.mvto.Alterar(lidos);

  cab.Edit();
  cab.FieldByName("D_IPIV").SetAsMoeda(somaIPI);
  cab.FieldByName("D_ICMV").SetAsMoeda(somaICMS + M(cab, "ICM_FRETE"));
  cab.FieldByName("D_TOTNT").SetAsMoeda(somaTotal + M(cab, "VLR_FRETE") - M(cab, "ICM_OUTRA") + M(cab, "IPI_ISENT") +
                                        M(cab, "VL_SUBST"));
  cab.FieldByName("CUSTO").SetAsString("S");
  cab.Post();

  auto& parcelas = dm_.qryDuplicata;
  try {
    parcelas.Close();
    parcelas.SetSQL("select * from PARCELA_XML");
    parcelas.Open();
  } catch (const std::exception&) {
    // Reading the closed query below raises the error the operator sees.
  }
  int k = 0;
  for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
    pagar.Append();
    pagar.FieldByName("NRO_NOTA").SetAsString(numero);
    pagar.FieldByName("SER_NOTA").SetAsString("NFE");
    pagar.FieldByName("COD_FORNEC").SetAsString(fornecedorCodigo_);
    pagar.FieldByName("DOCUMENTO").SetAsString(numero + "/" + std::to_string(++k));
    pagar.FieldByName("DAT_NOTA").SetAsDateTime(cab.FieldByName("DT_EMISS").AsDateTime());
    pagar.FieldByName("NOM_FORNEC").SetAsString(fornecedorNome_);
    Copiar(pagar, "VENCTO", parcelas, "varDVenc");
    if (entrada_.contaUnica) {
      pagar.FieldByName("VALOR").SetAsMoeda(*entrada_.contaUnica);
      pagar.FieldByName("VL_SALDO").SetAsMoeda(*entrada_.contaUnica);
    } else {
      Copiar(pagar, "VALOR", parcelas, "varVDupl");
      Copiar(pagar, "VL_SALDO", parcelas, "varVDupl");
    }
    pagar.Post();
    resumo_.totalParcelas += M(pagar, "VALOR");
    if (entrada_.contaUnica) break;  // the first date only
  }
  parcelas.Close();

  resumo_.numero = numero;
  resumo_.serie = "NFE";
  resumo_.fornecedorCodigo = fornecedorCodigo_;
  resumo_.fornecedorNome = fornecedorNome_;
  resumo_.itens = static_cast<int>(m.itensNovos.size());
  resumo_.totalNota = M(cab, "TOT_NOTA");
  resumo_.totalItens = M(cab, "D_TOTNT");
  resumo_.parcelas = k;
  for (const std::string& chave : entrada_.chaves)
    if (!chave.empty()) resumo_.chaves.push_back(chave);
  resumo_.usuario = entrada_.usuario;
  resumo_.quando = entrada_.relogio();

  return Resultado::Lancada;
}

void LancamentoNota::RecomporAposFalha() {
  for (ConjuntoDados* d :
       {static_cast<ConjuntoDados*>(&dm_.Log), static_cast<ConjuntoDados*>(&dm_.Fornecedores),
        static_cast<ConjuntoDados*>(&dm_.Compras), static_cast<ConjuntoDados*>(&dm_.ComprasItem),
        static_cast<ConjuntoDados*>(&dm_.Trib), static_cast<ConjuntoDados*>(&dm_.MvtoProduto),
        static_cast<ConjuntoDados*>(&dm_.Produtos), static_cast<ConjuntoDados*>(&dm_.ContasPagar)})
    Descartar(*d);
  for (app::Tabela* t : {&dm_.Log, &dm_.Fornecedores, &dm_.TabelaMestre, &dm_.Trib, &dm_.Compras, &dm_.ComprasItem,
                         &dm_.Produtos, &dm_.MvtoProduto, &dm_.ContasPagar}) {
    try {
      if (t->Active()) t->Refresh();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace importacao
