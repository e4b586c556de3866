#pragma once
// The cost formulas of a purchase entry, apart from the tables they read and
// write: the cost price of one unit of an item (CalculaCustoEntrada) and the
// weighted average costs after the invoice (CalculaCM).
//
// Arithmetic: every value named "fixed" is an nfe::Moeda, assigned from the
// floating value of its expression (rounded half to even to 0.0001); sums and
// differences of fixed values are exact; other intermediates are doubles. A
// cost written with "########0.000" is rounded to three decimals (half away
// from zero) and stored as the number that text reads back as.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nfe/Moeda.h"

namespace importacao {

// Inputs of CalculaCustoEntrada: the current purchase item, its header and
// the product's tax row.
struct DadosCustoEntrada {
  double vlUnitario = 0;  // item VL_UNITARIO (U)
  double quantidade = 0;  // item QUANTIDADE (Q)
  double totNota = 0;     // header TOT_NOTA (T)
  double vlrFrete = 0;    // header VLR_FRETE
  double percDesc = 0;    // item PERC_DESC
  double percAcre = 0;    // item PERC_ACRE
  double vlIpi = 0;       // item VL_IPI
  double ipiIsent = 0;    // header IPI_ISENT
  double ipiOutra = 0;    // header IPI_OUTRA
  double percIcms = 0;    // item PERC_ICMS
  double percIcmTrib = 0; // tax row PERC_ICM
  double valorSt = 0;     // item VALOR_ST
  // FCP-ST the supplier charged on the item (staged from the invoice: the
  // purchase item row has no field for it). Charged on top of the price
  // exactly like the ICMS-ST, so it enters the cost the same way.
  double valorFcpSt = 0;
};

struct CustoEntrada {
  double precoCust = 0;  // PRECO_CUST
  double custoReal = 0;  // CUSTO_REAL
};

// Cost price and real cost of one unit. `aplicarDiferenca` is asked only
// when the item carries the 12 %/17 % ICMS rate difference; false drops it.
// Raises nfe::Erro when Q or T is 0 (the caller checks both before booking).
CustoEntrada CalcularCustoEntrada(const DadosCustoEntrada& d, const std::function<bool()>& aplicarDiferenca);

// Inputs of CalculaCM for one item.
struct DadosCustoMedio {
  double saldoAtu = 0;     // product SALDO_ATU after the entry (S)
  double quantidade = 0;   // item QUANTIDADE
  double custoMini = 0;    // product CUSTO_MINI
  double custoMedio = 0;   // product CUSTO_MEDIO
  double precoCust = 0;    // product PRECO_CUST
  double custoReal = 0;    // product CUSTO_REAL
  bool fornecedorEncontrado = true;  // the item's COD_FORNEC names a supplier
  double vlUnitario = 0;   // item VL_UNITARIO
  double vlTotal = 0;      // item VL_TOTAL
  double percDesc = 0;     // item PERC_DESC
  double percAcre = 0;     // item PERC_ACRE
  double percIcms = 0;     // item PERC_ICMS
  double valorSt = 0;      // item VALOR_ST
  double valorFcpSt = 0;   // the item's FCP-ST, as in DadosCustoEntrada
  double totNota = 0;      // header TOT_NOTA
  double vlrFrete = 0;     // header VLR_FRETE
  double ipiIsent = 0;     // header IPI_ISENT
  double ipiOutra = 0;     // header IPI_OUTRA
  double percIcmTrib = 0;  // tax row PERC_ICM
  bool inscMunicipalTrue = false;  // Parametros.INSC_MUNICIPAL holds "True"
};

struct CustoMedio {
  double custoMini = 0;   // CUSTO_MINI
  double custoMedio = 0;  // CUSTO_MEDIO
  double custoReal = 0;   // CUSTO_REAL (changed only with INSC_MUNICIPAL "True")
};

// The product's new average costs; empty when its stock S is 0 or less (the
// product keeps its costs). Raises nfe::Erro when TOT_NOTA is 0.
std::optional<CustoMedio> CalcularCustoMedio(const DadosCustoMedio& d);

// The question asked before the ICMS rate difference goes into the cost of
// the product named `nome`.
std::string PerguntaDiferencaAliquota(std::string_view nome);

// "########0.000" of a value, read back as a number.
double TresCasas(double valor);

}  // namespace importacao
