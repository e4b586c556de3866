#pragma once
// LancamentoNota: books the invoice held in the staging table (ResultadoXML
// and PARCELA_XML) into the shop's tables, on the data module's datasets.
// One object serves one "Importar", after the window has checked the staged
// rows and the operator has confirmed them: the staging table holds the
// invoice, its current row any of the invoice's rows.
//
// The booking comes in two calls: the supplier and the products are
// registered first, row by row with a dialog per product; the purchase is
// then booked all or nothing, so a failure never leaves half an invoice.
//
// Cadastrar() stores, each row on its own as it goes (call it outside any
// transaction):
//   - the log row "Importação NFe" (Log: next SEQUENCIA, today's date and
//     time from the clock, the operator, "<nNF> <xNome> <vNF>");
//   - the supplier (Fornecedores, found by its formatted CNPJ in CGC;
//     registered with the next "FOR" code of the counter table when missing);
//   - every product the items go to (Produtos): a row marked new whose code
//     does not exist is registered with its tax row (Trib: the shop's UF,
//     "Subst. Tributária", 060); an existing one is updated (reference,
//     unit, NCM, factor, EAN, supplier); a row neither new nor existing is
//     left alone. "Cadastro Produto Novo" is shown for each, and what the
//     operator typed there is stored with it.
//   A product or tax row the store refuses is dropped and the booking goes
//   on. Any other failure (the store's, or the dialog's) is raised after
//   the rows being written are dropped; what was stored before it stays
//   (the log row, the supplier and its code counter, the products already
//   shown).
//
// Lancar(), called after Cadastrar (it books to the supplier found there),
// stores inside the transaction the caller opened (all or nothing; raises
// nfe::Erro when there is none), unless the purchase exists:
//   - the purchase header (Compras, the number as 6 characters, series
//     "NFE", the supplier) with the invoice's totals and the freight typed;
//   - one item per staged row (ComprasItem), quantity and unit price in the
//     shop's units (times and divided by the conversion factor);
//   - the stock of the product that carries it (Produtos.SALDO_ATU and the
//     entry day's MvtoProduto row), when the quantity is above zero and the
//     header's CFOP is not marked FORA_ESTB;
//   - when AjusteSist.Calcula_Custo is set, each product's cost price and
//     real cost, with "Confirmação Preço Venda" shown (and the ICMS rate
//     difference asked) inside the transaction;
//   - the header's computed totals (D_IPIV, D_ICMV, D_TOTNT, CUSTO "S");
//   - one payable per staged instalment (ContasPagar, "<number>/<k>");
//   - the average costs of the purchase's products (CalculaCM).
//   It returns Resultado::JaImportada, having written nothing, when Compras
//   already holds this number, series and supplier. It raises the store's
//   errors and nfe::Erro "Produto não cadastrado: <code>" when an item goes
//   to a product that does not exist; the caller then rolls the transaction
//   back, so none of the above stays, and calls RecomporAposFalha.
//   Committing is the caller's: Lancar never commits nor rolls back.

#include <functional>
#include <string>
#include <string_view>

#include "app/Dm.h"
#include "import/Operador.h"
#include "nfe/DataHora.h"

namespace importacao {

class LancamentoNota {
 public:
  // What the operator typed in the import window, and the clock of the log.
  struct Entrada {
    std::string usuario;      // the operator, for the log row
    std::string cfop;         // the header's CFOP (checked by the window)
    std::string frete;        // "Frete/Despesas" as typed; not a number counts 0
    std::string dataEntrada;  // the entry date as typed (the locale's short date)
    std::function<nfe::DataHora()> relogio;
  };
  enum class Resultado { Lancada, JaImportada };

  // `fornecedorInformado` is the window's FornecedorInformado: the supplier
  // confirmed in the last "Cadastro Produto Novo", which the next one puts
  // into its product. All three must outlive the object.
  LancamentoNota(app::TDm& dm, Operador& operador, Entrada entrada, std::string& fornecedorInformado);

  // See the header comment for what each stores.
  void Cadastrar();
  [[nodiscard]] Resultado Lancar();
  // After the caller rolled back a Lancar (it raised, or was not to be
  // kept): drops the rows left half-written in the datasets and re-reads the
  // tables the booking writes, which a rollback may have left on rows that
  // are gone. Never raises.
  void RecomporAposFalha();

  // Appends a row to the suite's log: the next SEQUENCIA, the clock's date
  // and time. Raises the store's error.
  void GeraLog(std::string_view usuario, std::string_view acao, std::string_view registro);

  // The staging's ProdutoNovo mark that makes Cadastrar register a product.
  static bool ProdutoNovo(std::string_view marca) { return marca == "S" || marca == "s"; }

 private:
  void CadastrarFornecedor();
  void CadastrarProdutos();

  app::TDm& dm_;
  Operador& operador_;
  Entrada entrada_;
  std::string& fornecedorInformado_;
  // Set by Cadastrar: the invoice's supplier, found or registered.
  std::string fornecedorCodigo_;
  std::string fornecedorNome_;
};

}  // namespace importacao
