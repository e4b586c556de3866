#include "import/Lancamento.h"

#include <map>
#include <string>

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

// A staged value passes through its text into the target field, which
// converts it with the locale as the staging fill wrote it.
void Copiar(ConjuntoDados& destino, std::string_view campoDestino, ConjuntoDados& origem,
            std::string_view campoOrigem) {
  destino.FieldByName(campoDestino).SetAsString(origem.FieldByName(campoOrigem).AsString());
}

// Stores a dataset's pending row; a failure is ignored and the row dropped,
// so it does not come back at the next move.
void GravarIgnorandoFalha(ConjuntoDados& d) {
  try {
    if (Pendente(d)) d.Post();
  } catch (const std::exception&) {
    Descartar(d);
  }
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

void LancamentoNota::Aplicar(ConjuntoDados& d, const Alteracoes& a) {
  for (const auto& [campo, valor] : a) {
    // The supplier shown before it was registered is the one registered now.
    if (campo == "FORNECEDOR" && !fornecedorPrevisto_.empty() && valor == Valor(fornecedorPrevisto_))
      d.FieldByName(campo).SetAsString(fornecedorCodigo_);
    else
      d.FieldByName(campo).SetValor(valor);
  }
}

bool LancamentoNota::PrepararProduto(bool existe, const Alteracoes* anterior) {
  auto& r = dm_.ResultadoXML;
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  const std::string destino = S(r, "ProdDestino");
  const bool armazenado = prod.Locate("CODIGO", Valor(destino));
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
    if (armazenado) prod.Edit();
    else prod.Append();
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

  // Taken before the first dialog: a code registered by another workstation
  // while the dialogs are open is then still told apart from this invoice's.
  for (r.First(); !r.Eof(); r.Next()) {
    const std::string destino = S(r, "ProdDestino");
    if (ProdutoNovo(S(r, "ProdutoNovo")) && prod.Lookup("CODIGO", {Valor(destino)}, "CODIGO").Nulo())
      novosAusentes_.insert(destino);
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
      const bool armazenado = !prod.Lookup("CODIGO", {Valor(destino)}, "CODIGO").Nulo();
      if (!PrepararProduto(armazenado || anterior != produtos.end(),
                           anterior == produtos.end() ? nullptr : &anterior->second))
        continue;
      const auto antesProduto = Retrato(prod);
      const auto antesTrib = Retrato(trib);
      DialogoCadastraProduto dialogo(dm_, operador_, fornecedorInformado_);
      operador_.CadastraProduto(dialogo);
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
    if (dm_.AjusteSist.FieldByName("Calcula_Custo").AsBoolean()) PerguntarPrecos(produtos, percIcm);
  } catch (const std::exception&) {
    Descartar(trib);
    Descartar(prod);
    throw;
  }
  r.First();
}

void LancamentoNota::PerguntarPrecos(std::map<std::string, Alteracoes>& produtos,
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
    return prod.Locate("CODIGO", Valor(codigo)) ? F(prod, campo) : 0;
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
    } else if (prod.Locate("CODIGO", Valor(destino))) {
      ligado = S(prod, "PRODUTO");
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
    const bool armazenado = prod.Locate("CODIGO", Valor(custeado));
    if (const auto p = percIcm.find(custeado); p != percIcm.end()) d.percIcmTrib = p->second;
    else if (armazenado && !dm_.Trib.IsEmpty()) d.percIcmTrib = F(dm_.Trib, "PERC_ICM");
    if (!armazenado && anterior == produtos.end()) throw nfe::Erro("Produto não cadastrado: " + custeado);
    if (armazenado) prod.Edit();
    else prod.Append();
    try {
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

void LancamentoNota::CadastrarProdutos() {
  auto& r = dm_.ResultadoXML;
  std::size_t linha = 0;
  for (r.First(); !r.Eof(); r.Next(), ++linha) {
    const bool existe = dm_.Produtos.Locate("CODIGO", Valor(S(r, "ProdDestino")));
    if (!PrepararProduto(existe, nullptr)) continue;
    if (linha < respostas_.size()) {
      Aplicar(dm_.Produtos, respostas_[linha].produto);
      if (Pendente(dm_.Trib)) Aplicar(dm_.Trib, respostas_[linha].trib);
    }
    GravarIgnorandoFalha(dm_.Trib);
    GravarIgnorandoFalha(dm_.Produtos);
  }
}

bool LancamentoNota::ConferirSobBloqueio() {
  auto& r = dm_.ResultadoXML;
  auto& conexao = dm_.conexao();
  GarantirNotasImportadas(conexao);
  for (const std::string& chave : entrada_.chaves) {
    if (NotaImportada(conexao, chave)) return false;
  }
  r.First();
  const Valor fornecedor = dm_.Fornecedores.Lookup("CGC", {Valor(FormatarCNPJ(S(r, "varCNPJCPF")))}, "CODIGO");
  if (!fornecedor.Nulo() && dm_.Compras.Locate("NRO_NOTA;SER_NOTA;COD_FORNEC",
                                               {Valor(NumeroNotaCompra(S(r, "varnNF"))), Valor("NFE"), fornecedor}))
    return false;
  // Registering a product that another workstation registered meanwhile
  // would overwrite it with this invoice's item.
  for (const std::string& codigo : novosAusentes_) {
    if (!conexao.ValorUnico("SELECT CODIGO FROM " + dm_.Produtos.TableName() + " WHERE CODIGO = ?", {Valor(codigo)})
             .Nulo())
      throw ProdutoTomado("O produto " + codigo +
                          " foi cadastrado por outra estação enquanto esta nota era conferida. Nada foi lançado: "
                          "escolha outro código de destino para o item (ou processe o arquivo de novo) e pressione "
                          "Importar.");
  }
  return true;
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
  auto& item = dm_.ComprasItem;
  auto& prod = dm_.Produtos;
  auto& pagar = dm_.ContasPagar;
  const nfe::Localidade& loc = dm_.conexao().Localidade();

  // One booking at a time per database: from here on this transaction sees
  // what every earlier booking committed, and none runs beside it.
  dm_.conexao().BloquearAteOFimDaTransacao(kBloqueioLancamento);
  if (!ConferirSobBloqueio()) return Resultado::JaImportada;
  r.First();
  const std::string numero = NumeroNotaCompra(S(r, "varnNF"));

  // Nothing of the invoice is stored outside this transaction: the log row
  // of an import that did not happen would be a lie.
  GeraLog(entrada_.usuario, "Importação NFe",
          S(r, "varnNF") + " " + S(r, "varXnome") + " " + S(r, "varTotal_vNF"));
  CadastrarFornecedor();
  if (!RegistrarChaves(numero)) return Resultado::JaImportada;
  CadastrarProdutos();

  nfe::Moeda basesIPI;
  for (r.First(); !r.Eof(); r.Next()) basesIPI += M(r, "varIPI_VBC");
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
  const bool calculaCusto = dm_.AjusteSist.FieldByName("Calcula_Custo").AsBoolean();
  nfe::Moeda somaIPI, somaICMS, somaTotal;
  std::map<int, double> fcpStPorSequencia;
  int sequencia = 0;
  std::size_t linha = 0;
  for (r.First(); !r.Eof(); r.Next(), ++linha) {
    const std::string destino = S(r, "ProdDestino");
    const double fator = F(r, "FatorConversao");
    const double quantidade = F(r, "varQCom") * fator;
    item.Append();
    item.FieldByName("NRO_NOTA").SetAsString(numero);
    item.FieldByName("SER_NOTA").SetAsString("NFE");
    item.FieldByName("COD_FORNEC").SetAsString(fornecedorCodigo_);
    item.FieldByName("DT_NOTA").SetAsDateTime(cab.FieldByName("DT_EMISS").AsDateTime());
    item.FieldByName("SEQ_PRODUTO").SetAsFloat(++sequencia);
    item.FieldByName("CFOP").SetAsString(CFOPItemCompra(S(r, "varCFOP")));
    item.FieldByName("COD_PRODUTO").SetAsString(destino);
    item.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
    item.FieldByName("VL_UNITARIO").SetAsFloat(F(r, "varVunCom") / fator);
    item.FieldByName("VL_TOTAL").SetAsFloat(F(r, "varVProd") + F(r, "varIPI_vIPI"));
    item.FieldByName("ETIQUETAS").SetAsFloat(quantidade);
    Copiar(item, "PERC_ICMS", r, "varICMS_pICMS");
    Copiar(item, "VL_ICMS", r, "varICMS_vICMS");
    Copiar(item, "PERC_IPI", r, "varIPI_pIPI");
    Copiar(item, "VL_IPI", r, "varIPI_vIPI");
    Copiar(item, "BASE_ST", r, "varICMS_vBCST");
    Copiar(item, "VALOR_ST", r, "varICMS_vICMSST");
    Copiar(item, "BASE_PIS", r, "varPIS_vBC");
    Copiar(item, "VALOR_PIS", r, "varPIS_vPIS");
    Copiar(item, "BASE_COFINS", r, "varCofins_vBC");
    Copiar(item, "VALOR_COFINS", r, "varCofins_vCofins");
    item.FieldByName("ESTOQUE").SetAsString("Sim");
    item.Post();

    // The stock goes to the product that carries it, in its units.
    if (!prod.Locate("CODIGO", Valor(destino))) throw nfe::Erro("Produto não cadastrado: " + destino);
    const std::string ligado = S(prod, "PRODUTO");
    const std::string produtoEstoque = ligado.empty() ? destino : ligado;
    const double caixao = F(prod, "CAIXAO");
    const nfe::Moeda qtdEstoque(caixao > 0 ? F(item, "QUANTIDADE") * caixao : F(item, "QUANTIDADE"));
    if (qtdEstoque > nfe::Moeda() && !foraDoEstabelecimento)
      Mvto_Produto(dm_, "+", cfopCab.substr(0, 1), entrada, produtoEstoque, qtdEstoque.ParaDouble());

    const double fcpSt = F(r, "varICMS_vFCPST");
    if (fcpSt != 0) fcpStPorSequencia[sequencia] = fcpSt;
    if (calculaCusto) {
      // The operator answered before the transaction opened.
      const bool diferenca = linha < respostas_.size() && respostas_[linha].diferencaAliquota;
      CalculaCustoEntrada(dm_, [&](const std::string&) { return diferenca; }, fcpSt);
      if (linha < respostas_.size()) Aplicar(prod, respostas_[linha].preco);
      if (Pendente(prod)) prod.Post();
    }
    somaIPI += M(item, "VL_IPI");
    somaICMS += M(item, "VL_ICMS");
    somaTotal += M(item, "VL_TOTAL");
  }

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
    Copiar(pagar, "VALOR", parcelas, "varVDupl");
    Copiar(pagar, "VL_SALDO", parcelas, "varVDupl");
    pagar.Post();
  }
  parcelas.Close();

  CalculaCM(dm_, fcpStPorSequencia);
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
