#pragma once
// Stock movement and costs of a booked purchase, on the data module's
// datasets: Mvto_Produto (stock and the daily movement row with its running
// balance), CalculaCustoEntrada (cost price of the current item's product)
// and CalculaCM (average costs of every product of the current purchase).
// The formulas themselves are in Custos.h.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/Dm.h"
#include "import/Operador.h"
#include "nfe/DataHora.h"

namespace importacao {

// Books `quantidade` into (sign other than "-") or out of (sign "-") the
// stock of product `codigo`; a first CFOP digit "5" or "6" (an issue) turns
// the direction round and books SAIDA instead of ENTRADA. Updates SALDO_ATU,
// the product's movement row of `data` (created when missing) and the
// running SALDO of that row and every later one (starting from 0 before the
// product's first row). Leaves Produtos on the product. Raises nfe::Erro
// "Produto não cadastrado: <codigo>" and books nothing when no product has
// that code; raises the store's errors.
void Mvto_Produto(app::TDm& dm, std::string_view sinal, std::string_view digitoCFOP, nfe::DataHora data,
                  std::string_view codigo, double quantidade);

// Cost price and real cost of one unit of the current ComprasItem row, under
// the current Compras row, written into the current product (put in edit
// mode; the caller stores it). Asks the operator whether to add the ICMS rate
// difference when the item carries it. `fcpSt` is the item's FCP-ST (total
// of the item, not per unit).
void CalculaCustoEntrada(app::TDm& dm, Operador& operador, double fcpSt = 0);
// The same with the rate-difference question answered by `perguntar`
// (given the question's text), so a booking asks no one.
void CalculaCustoEntrada(app::TDm& dm, const std::function<bool(const std::string&)>& perguntar, double fcpSt);
// The question CalculaCustoEntrada asks about a product named `nome`.
std::string PerguntaDiferencaAliquota(std::string_view nome);

// Average costs of the products of every item of the current purchase; each
// changed product is stored. An item whose product no longer exists is
// skipped, as is one whose product's stock is 0 or less. `fcpStPorSequencia`
// gives the FCP-ST of the item with that SEQ_PRODUTO (missing: none).
void CalculaCM(app::TDm& dm, const std::map<int, double>& fcpStPorSequencia = {});

}  // namespace importacao
