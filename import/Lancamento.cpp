/*
 * Turns the staged invoice into purchase records within the transaction the caller holds open.
 * Control runs from the booking lock and the duplicate check, through supplier, access keys and
 * products, to the purchase header, which is posted early and edited again at the end. Items,
 * product changes and stock movements gather in memoria_ over two loops, first items with stock
 * and cost, then average costs, and are written together afterwards. The second loop depends on
 * what the first left in the pending product rows. Payables and the summary come last, taking
 * values from the rows already filled.
 */
#include "import/Lancamento.h"

#include <map>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/ConversaoValor.h"
#include "app/Lote.h"
#include "import/CamposConjunto.h"
#include "import/CodigoSequencial.h"
#include "import/Custos.h"
#include "import/Dialogos.h"
#include "import/Formatos.h"
#include "import/MemoriaLancamento.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

// The booking lock's number among the database-wide locks the tool takes.
constexpr std::int32_t kBloqueioLancamento = 1;

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;
using campos::Copiar;
using campos::Descartar;
using campos::F;
using campos::M;
using campos::Pendente;
using campos::Preencher;
using campos::S;

}  // namespace

LancamentoNota::LancamentoNota(app::TDm& dm, Operador& operador, Entrada entrada)
    : dm_(dm), operador_(operador), entrada_(std::move(entrada)) {}

LancamentoNota::Resultado LancamentoNota::Lancar() {
  // Checked before anything else, because the booking lock taken below lasts until the transaction
  // ends and the writes rely on the caller being able to roll them all back.
  if (!dm_.conexao().EmTransacao())
    throw nfe::Erro("O lançamento da nota precisa de uma transação aberta (erro do programa).");
  auto& r = dm_.ResultadoXML;
  auto& cab = dm_.Compras;
  auto& pagar = dm_.ContasPagar;

  // One booking at a time per database: from here on this transaction sees
  // what every earlier booking committed, and none runs beside it.
  dm_.conexao().BloquearAteOFimDaTransacao(kBloqueioLancamento);
  // Runs before the duplicate check, which looks for the access keys in that table, and after the
  // lock, so two bookings do not get here together.
  GarantirNotasImportadas(dm_.conexao());
  if (JaLancada(dm_, entrada_.chaves)) return Resultado::JaImportada;
  // The header values, from here to the log row and the summary, are read from the first staging
  // row.
  r.First();
  const std::string numero = NumeroNotaCompra(S(r, "varnNF"));

  // Nothing of the invoice is stored outside this transaction: the log row
  // of an import that did not happen would be a lie.
  GeraLog(entrada_.usuario, "Importação NFe",
          S(r, "varnNF") + " " + S(r, "varXnome") + " " + S(r, "varTotal_vNF"));
  // Starts from an empty summary, since products, keys and the instalment total are added to it
  // below and would otherwise pile up over repeated calls.
  resumo_ = {};
  resumo_.nNF = S(r, "varnNF");
  resumo_.emitente = S(r, "varXnome");
  // Has to be asked before CadastrarFornecedor, which registers a missing supplier; afterwards the
  // search would find it and the summary would not report it as new.
  resumo_.fornecedorNovo = !dm_.Fornecedores.Locate("CGC", Valor(FormatarCNPJ(S(r, "varCNPJCPF"))));
  CadastrarFornecedor();
  // Comes after the supplier because the keys are stored with its code. The log row and possibly a
  // supplier are already written when this returns JaImportada, so the caller must roll back on
  // that result too.
  if (!RegistrarChaves(numero)) return Resultado::JaImportada;
  // Fills memoria_, which the rest of the booking works on; nothing above this call may use it.
  CadastrarProdutos();

  nfe::Moeda basesIPI;
  for (const auto& l : memoria_->linhas) basesIPI += l.ipiVBC;
  // The header copies below read the current staging row, so the cursor is put back on the first
  // one whatever the steps before did with it.
  r.First();

  cab.Append();
  cab.FieldByName("NRO_NOTA").SetAsString(numero);
  cab.FieldByName("SER_NOTA").SetAsString("NFE");
  cab.FieldByName("COD_FORNEC").SetAsString(fornecedorCodigo_);
  Copiar(cab, "DT_EMISS", r, "vardEmi");
  cab.FieldByName("DT_ENTRA").SetAsDateTime(entrada_.dataEntrada);
  cab.FieldByName("CFOP").SetAsString(entrada_.cfop);
  Copiar(cab, "VL_IPI", r, "varTotal_vIPI");
  Copiar(cab, "VL_ICM", r, "varTotal_vICMS");
  Copiar(cab, "TOT_NOTA", r, "varTotal_vNF");
  Copiar(cab, "ICM_BCALC", r, "varTotal_vBC");
  Copiar(cab, "BASE_SUBST", r, "varTotal_vBCST");
  Copiar(cab, "VL_SUBST", r, "varTotal_vST");
  cab.FieldByName("IPI_BCALC").SetAsMoeda(basesIPI);
  Copiar(cab, "ICM_OUTRA", r, "varTotal_vOutro");
  cab.FieldByName("VLR_FRETE").SetAsMoeda(entrada_.frete);
  // Money in fixed point: in doubles 117.87 - 112.77 - 5.10 is not 0.
  const nfe::Moeda isento =
      M(cab, "TOT_NOTA") - M(cab, "ICM_BCALC") - M(cab, "VL_IPI") - M(r, "varTotal_vFrete") - M(cab, "VL_SUBST");
  // A negative remainder is stored as zero: a total of 100.00 with an ICMS base of 120.00 and
  // nothing else gives -20.00, hence 0.00.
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
  // The day's stock rows are loaded just when this invoice moves stock; the same flag guards
  // Movimentar in the loop.
  if (!foraDoEstabelecimento) m.CarregarMovimento(dia);
  // The header's values the costs use, read once.
  DadosCustoEntrada doCabecalho;
  doCabecalho.totNota = F(cab, "TOT_NOTA");
  doCabecalho.vlrFrete = F(cab, "VLR_FRETE");
  doCabecalho.ipiIsent = F(cab, "IPI_ISENT");
  doCabecalho.ipiOutra = F(cab, "IPI_OUTRA");
  nfe::Moeda somaIPI, somaICMS, somaTotal;
  // FCP-ST has no field in the item row filled below, so it is kept here under the item's sequence
  // number for the average cost loop to find again.
  std::map<int, double> fcpStPorSequencia;
  int sequencia = 0;
  for (std::size_t linha = 0; linha < m.linhas.size(); ++linha) {
    const auto& l = m.linhas[linha];
    // Converts to the shop's units: 2 boxes with factor 12 become 24 units, and a box price of
    // 60.00 becomes 5.00 in VL_UNITARIO. The factor must not be zero, which the window's item
    // check sees to before the booking starts.
    const double quantidade = l.qCom.ParaDouble() * l.fator;
    app::Registro& item = m.itensNovos.emplace_back(m.itens.Novo());
    const auto Definir = [&](std::string_view campo, const Valor& v) { m.itens.Definir(item, campo, v); };
    // Inside the loop this hides campos::Copiar. `origem` must be a column present in the row's
    // texts, as the search result is used without a test.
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
    // The item total includes IPI: products of 100.00 with 5.00 of IPI give 105.00.
    Definir("VL_TOTAL", Valor((l.vProd + l.vIPI).ParaDouble()));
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
    // A product may name another one in PRODUTO that carries its stock; an empty link means it
    // carries its own. CAIXAO belongs to the item's product and is read before `produto` may be
    // pointed at the linked one: 3 units with CAIXAO 12 move 36.
    const std::string ligado = m.S(m.produtos, *produto, "PRODUTO");
    const std::string produtoEstoque = ligado.empty() ? l.destino : ligado;
    const double caixao = m.F(m.produtos, *produto, "CAIXAO");
    const double qtdItem = m.F(m.itens, item, "QUANTIDADE");
    const nfe::Moeda qtdEstoque(caixao > 0 ? qtdItem * caixao : qtdItem);
    // `custeado` and `produto` must change together: the cost goes to the stock-carrying product
    // when stock moves, and stays with the item's own product when the quantity is zero or the
    // CFOP is marked FORA_ESTB.
    std::string custeado = l.destino;
    if (qtdEstoque > nfe::Moeda() && !foraDoEstabelecimento) {
      produto = m.Produto(produtoEstoque);
      if (!produto) throw nfe::Erro("Produto não cadastrado: " + produtoEstoque);
      custeado = produtoEstoque;
      m.Movimentar(*produto, produtoEstoque, cfopCab.substr(0, 1), dia, qtdEstoque.ParaDouble());
    }

    const double fcpSt = l.vFCPST.ParaDouble();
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
      // Changes the pending product in memory. When two lines reach the same product the later one
      // overwrites these costs, and the operator's price answers are applied last so that they
      // prevail over the computed values.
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
  // A separate pass, because SALDO_ATU must already include the stock of all the lines. It works
  // on the item's own COD_PRODUTO, not on a linked stock product, and a product on several lines
  // starts each time from the averages its previous line left.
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
    // Without a result the product keeps the costs it had; with one, CUSTO_REAL replaces the value
    // the first loop set.
    if (!c) continue;
    m.produtos.Definir(*p, "CUSTO_MINI", Valor(c->custoMini));
    m.produtos.Definir(*p, "CUSTO_MEDIO", Valor(c->custoMedio));
    m.produtos.Definir(*p, "CUSTO_REAL", Valor(c->custoReal));
  }

  // Everything computed: each table written in a few statements, each
  // product once with all its changes.
  std::vector<const app::Registro*> novos, lidos;
  // Rows created here are inserted and rows read from the store are updated. The lists hold
  // pointers into memoria_, so its collections must not grow until the writes are done. Products
  // go before the items and movements that refer to them.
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

  // Reopens the header posted earlier, as these sums were not known until all the lines were
  // processed.
  cab.Edit();
  cab.FieldByName("D_IPIV").SetAsMoeda(somaIPI);
  cab.FieldByName("D_ICMV").SetAsMoeda(somaICMS + M(cab, "ICM_FRETE"));
  // For example, items of 105.00 with freight 10.00, ICM_OUTRA 2.00, IPI_ISENT 0 and VL_SUBST 4.00
  // give 117.00.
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
  // Without staged instalments no payable is written, even when a single payable was chosen, since
  // its due date comes from the first instalment.
  for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
    pagar.Append();
    pagar.FieldByName("NRO_NOTA").SetAsString(numero);
    pagar.FieldByName("SER_NOTA").SetAsString("NFE");
    pagar.FieldByName("COD_FORNEC").SetAsString(fornecedorCodigo_);
    pagar.FieldByName("DOCUMENTO").SetAsString(numero + "/" + std::to_string(++k));
    pagar.FieldByName("DAT_NOTA").SetAsDateTime(cab.FieldByName("DT_EMISS").AsDateTime());
    pagar.FieldByName("NOM_FORNEC").SetAsString(fornecedorNome_);
    Copiar(pagar, "VENCTO", parcelas, "varDVenc");
    // With instalments of 50.00 and 49.00 and a chosen value of 100.00, one payable "/1" of 100.00
    // is stored on the first due date and the loop ends, leaving k at 1.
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

  // Completes the summary from the stored header and the counters; Resumo() is meaningful once
  // this point is passed.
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

}  // namespace importacao
