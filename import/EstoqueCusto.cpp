/*
 * Carries figures between the datasets and the cost formulas, and keeps each product's daily
 * balances in step with its movements. The stock movement has to run before CalculaCM, which reads
 * SALDO_ATU as a balance that already holds the entry. Movement and tax rows are read as those of
 * the current product, so Produtos must stand on the right row first. CalculaCustoEntrada leaves
 * the product in edit mode, while the other two post what they change.
 */
#include "import/EstoqueCusto.h"

#include <map>
#include <string>

#include "import/Custos.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

double F(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsFloat(); }

// PERC_ICM of the current product's tax row (0 when it has none).
double PercIcmDoProduto(app::TDm& dm) {
  if (dm.Trib.IsEmpty()) return 0;
  return F(dm.Trib, "PERC_ICM");
}

}  // namespace

void Mvto_Produto(app::TDm& dm, std::string_view sinal, std::string_view digitoCFOP, nfe::DataHora data,
                  std::string_view codigo, double quantidade) {
  auto& prod = dm.Produtos;
  auto& mvto = dm.MvtoProduto;
  const std::string cod(codigo);
  // A stale code must not book the quantity onto whatever product is current.
  const bool atual = prod.Active() && !prod.IsEmpty() && prod.FieldByName("CODIGO").AsString() == cod;
  if (!atual && !prod.Locate("CODIGO", app::Valor(cod))) throw nfe::Erro("Produto não cadastrado: " + cod);

  const bool saida = digitoCFOP == "5" || digitoCFOP == "6";
  const bool menos = sinal == "-";
  prod.Edit();
  const double saldo = F(prod, "SALDO_ATU");
  // Two reversals cancel out: undoing an issue puts goods back. From a balance of 10 and a
  // quantity of 3, "+" with digit 1 gives 13, "-" with 1 gives 7, "+" with 5 gives 7 and "-" with
  // 5 gives 13.
  prod.FieldByName("SALDO_ATU").SetAsFloat(menos == saida ? saldo + quantidade : saldo - quantidade);
  prod.Post();

  // The day's row, and the balance of the row before it in date order (0
  // before the product's first row): the day's balance is written once,
  // already carried forward.
  const nfe::DataHora dia = data.SoData();
  double entrada = 0;
  double saidas = 0;
  double inicial = 0;
  if (mvto.Locate("DATA", app::Valor(dia))) {
    // On the first row Prior only sets Bof and the cursor stays put, so Next is called only after
    // a real move; otherwise it would step past the day's row.
    mvto.Prior();
    if (!mvto.Bof()) {
      inicial = F(mvto, "SALDO");
      mvto.Next();
    }
    entrada = F(mvto, "ENTRADA");
    saidas = F(mvto, "SAIDA");
    mvto.Edit();
  } else {
    if (!mvto.IsEmpty()) {
      // Walks back from the latest row to the first one dated before the day, so a backdated
      // movement starts from the balance of its own time. Reaching Bof leaves the opening balance
      // at 0.
      for (mvto.Last();;) {
        if (mvto.FieldByName("DATA").AsDateTime() < dia) {
          inicial = F(mvto, "SALDO");
          break;
        }
        mvto.Prior();
        if (mvto.Bof()) break;
      }
    }
    mvto.Append();
    mvto.FieldByName("DATA").SetAsDateTime(dia);
    mvto.FieldByName("PRODUTO").SetAsString(cod);
  }
  // The CFOP digit picks the column and the sign adds to it or takes from it, so a reversal lowers
  // the column it was booked in: undoing 3 of an ENTRADA of 5 leaves 2.
  if (saida) saidas = menos ? saidas - quantidade : saidas + quantidade;
  else entrada = menos ? entrada - quantidade : entrada + quantidade;
  // With 10 carried in, 5 entered and 3 issued, the day closes at 12.
  double corrente = inicial + entrada - saidas;
  mvto.FieldByName("ENTRADA").SetAsFloat(entrada);
  mvto.FieldByName("SAIDA").SetAsFloat(saidas);
  mvto.FieldByName("SALDO").SetAsFloat(corrente);
  mvto.FieldByName("AUXILIAR").SetAsString("S");
  mvto.Post();

  // Every later row of the product carries the new balance on.
  for (mvto.Next(); !mvto.Eof(); mvto.Next()) {
    // Rebuilt from the row's own movements instead of shifted by the quantity: after a balance of
    // 12, a row with 4 in and 1 out must hold 15, whatever it held before.
    corrente += F(mvto, "ENTRADA") - F(mvto, "SAIDA");
    // A row that already agrees is not posted again, but the walk goes on because a later one may
    // still differ.
    if (F(mvto, "SALDO") == corrente) continue;
    mvto.Edit();
    mvto.FieldByName("SALDO").SetAsFloat(corrente);
    mvto.Post();
  }
}

std::string PerguntaDiferencaAliquota(std::string_view nome) {
  return "Aplicar Difença de Aliquota ao Preço de Custo? \r" + std::string(nome);
}

void CalculaCustoEntrada(app::TDm& dm, Operador& operador, double fcpSt) {
  // Wraps the operator's yes/no question as a callback, so both overloads share one calculation.
  CalculaCustoEntrada(dm, [&](const std::string& texto) { return operador.PerguntaSimNao(texto); }, fcpSt);
}

void CalculaCustoEntrada(app::TDm& dm, const std::function<bool(const std::string&)>& perguntar, double fcpSt) {
  auto& item = dm.ComprasItem;
  auto& cab = dm.Compras;
  auto& prod = dm.Produtos;
  DadosCustoEntrada d;
  d.vlUnitario = F(item, "VL_UNITARIO");
  d.quantidade = F(item, "QUANTIDADE");
  d.totNota = F(cab, "TOT_NOTA");
  d.vlrFrete = F(cab, "VLR_FRETE");
  d.percDesc = F(item, "PERC_DESC");
  d.percAcre = F(item, "PERC_ACRE");
  d.vlIpi = F(item, "VL_IPI");
  d.ipiIsent = F(cab, "IPI_ISENT");
  d.ipiOutra = F(cab, "IPI_OUTRA");
  d.percIcms = F(item, "PERC_ICMS");
  d.percIcmTrib = PercIcmDoProduto(dm);
  d.valorSt = F(item, "VALOR_ST");
  d.valorFcpSt = fcpSt;
  const std::string nome = prod.FieldByName("NOME").AsString();
  const CustoEntrada c = CalcularCustoEntrada(d, [&] {
    return perguntar(PerguntaDiferencaAliquota(nome));
  });
  // Edit mode starts only after the calculation, so an error raised there leaves the product as it
  // was.
  prod.Edit();
  prod.FieldByName("PRECO_CUST").SetAsFloat(c.precoCust);
  prod.FieldByName("CUSTO_REAL").SetAsFloat(c.custoReal);
}

void CalculaCM(app::TDm& dm, const std::map<int, double>& fcpStPorSequencia) {
  auto& item = dm.ComprasItem;
  auto& cab = dm.Compras;
  auto& prod = dm.Produtos;
  // The comparison is exact, so any other spelling, such as "true", counts as false.
  const bool insc = dm.Parametros.FieldByName("INSC_MUNICIPAL").AsString() == "True";
  // The items of one purchase share their supplier: one search each.
  std::map<std::string, bool> fornecedores;
  for (item.First(); !item.Eof(); item.Next()) {
    const std::string codigo = item.FieldByName("COD_PRODUTO").AsString();
    if (!prod.Locate("CODIGO", app::Valor(codigo))) continue;
    DadosCustoMedio d;
    d.saldoAtu = F(prod, "SALDO_ATU");
    d.quantidade = F(item, "QUANTIDADE");
    d.custoMini = F(prod, "CUSTO_MINI");
    d.custoMedio = F(prod, "CUSTO_MEDIO");
    d.precoCust = F(prod, "PRECO_CUST");
    d.custoReal = F(prod, "CUSTO_REAL");
    const std::string fornecedor = item.FieldByName("COD_FORNEC").AsString();
    auto f = fornecedores.find(fornecedor);
    if (f == fornecedores.end())
      f = fornecedores.emplace(fornecedor, !dm.Fornecedores.Lookup("CODIGO", {app::Valor(fornecedor)}, "CODIGO").Nulo())
              .first;
    d.fornecedorEncontrado = f->second;
    d.vlUnitario = F(item, "VL_UNITARIO");
    d.vlTotal = F(item, "VL_TOTAL");
    d.percDesc = F(item, "PERC_DESC");
    d.percAcre = F(item, "PERC_ACRE");
    d.percIcms = F(item, "PERC_ICMS");
    d.valorSt = F(item, "VALOR_ST");
    // The sequence is cut to an int to match the map's key. When the map has no entry, valorFcpSt
    // keeps its default of 0, because the struct is built anew for each item.
    if (const auto fcp = fcpStPorSequencia.find(static_cast<int>(F(item, "SEQ_PRODUTO")));
        fcp != fcpStPorSequencia.end())
      d.valorFcpSt = fcp->second;
    d.totNota = F(cab, "TOT_NOTA");
    d.vlrFrete = F(cab, "VLR_FRETE");
    d.ipiIsent = F(cab, "IPI_ISENT");
    d.ipiOutra = F(cab, "IPI_OUTRA");
    d.percIcmTrib = PercIcmDoProduto(dm);
    d.inscMunicipalTrue = insc;
    const auto r = CalcularCustoMedio(d);
    if (!r) continue;
    prod.Edit();
    prod.FieldByName("CUSTO_MINI").SetAsFloat(r->custoMini);
    prod.FieldByName("CUSTO_MEDIO").SetAsFloat(r->custoMedio);
    prod.FieldByName("CUSTO_REAL").SetAsFloat(r->custoReal);
    // Stored before the next item is read, so a product on two lines enters the second calculation
    // with the averages the first one produced.
    prod.Post();
  }
}

}  // namespace importacao
