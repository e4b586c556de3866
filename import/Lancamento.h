#pragma once
// LancamentoNota: books the staged invoice (its rows read once, NotaEncenada,
// and the instalments of PARCELA_XML) into the shop's tables. One object
// serves one "Importar", after the window has checked the staged rows and
// the operator has confirmed them.
//
// The booking comes in two calls. Perguntar(nota) shows every window the
// booking needs and keeps the answers, writing nothing; Lancar() then books
// everything inside the transaction the caller opened, with no window open,
// so no other workstation waits on an operator who is thinking.
//
// Perguntar(nota) (outside any transaction; stores nothing):
//   - finds the invoice's supplier by its formatted CNPJ; a missing one is
//     shown with the code the counter would give it now;
//   - shows "Cadastro Produto Novo" for every row that goes to a product
//     (a new one as the booking will append it, with its tax row; an
//     existing one as the booking will edit it, with what earlier rows of
//     this invoice did to it), and keeps what the operator changed;
//   - when AjusteSist.Calcula_Custo is set, computes each item's cost in
//     memory exactly as the stored rows would give it, asks the ICMS rate
//     difference, shows "Confirmação Preço Venda" and keeps what was changed.
//   It raises what a dialog or the store raises, and LancamentoCancelado when
//   the operator cancels a dialog; nothing is written either way.
//
// Lancar(), after Perguntar, stores inside the transaction the caller opened
// (all or nothing; raises nfe::Erro when there is none). It first takes the
// database's booking lock, so bookings from several workstations run one at
// a time, and then, seeing what the bookings before it committed, checks
// again that the invoice is not booked and that no product the operator
// registers as new was registered meanwhile. Unless the invoice is booked,
// it stores:
//   - each staged invoice's access key (NFE_IMPORTADA, with the purchase's
//     number, series and supplier, the clock's time and the operator);
//   - the log row "Importação NFe" (Log: next SEQUENCIA, today's date and
//     time from the clock, the operator, "<nNF> <xNome> <vNF>");
//   - the supplier (Fornecedores, found by its formatted CNPJ in CGC;
//     registered with the next "FOR" code of the counter table when missing);
//   - every product the items go to (Produtos): a row marked new whose code
//     does not exist is registered with its tax row (Trib: the shop's UF,
//     "Subst. Tributária", 060); an existing one is updated (reference,
//     unit, NCM, factor, EAN, supplier); a row neither new nor existing is
//     left alone. What the operator changed in its dialog goes with it. A
//     tax row the store refuses is dropped and the booking goes on; a
//     product it refuses ends the booking with the store's error (its item
//     could not be booked without it anyway);
//   - the purchase header (Compras, the number as 6 characters, series
//     "NFE", the supplier) with the invoice's totals and the freight typed;
//   - one item per staged row (ComprasItem), quantity and unit price in the
//     shop's units (times and divided by the conversion factor);
//   - the stock of the product that carries it (Produtos.SALDO_ATU and the
//     entry day's MvtoProduto row), when the quantity is above zero and the
//     header's CFOP is not marked FORA_ESTB;
//   - when AjusteSist.Calcula_Custo is set, each product's cost price and
//     real cost, with the answers given to Perguntar;
//   - the header's computed totals (D_IPIV, D_ICMV, D_TOTNT, CUSTO "S");
//   - one payable per staged instalment (ContasPagar, "<number>/<k>"), or,
//     with Entrada::contaUnica, one of that value due on the first date;
//   - the average costs of the purchase's products (CalculaCM).
//   The products, tax rows and stock rows of all the items are read in one
//   query per table, everything is computed in memory, and each table is
//   written at the end in a few statements (each product once, with all its
//   changes; one changed by another workstation since it was read raises
//   app::ErroRegistroAlterado).
//   It returns Resultado::JaImportada, having written nothing the caller may
//   keep, when NFE_IMPORTADA holds one of the keys (also when another
//   workstation stored it at the same moment) or Compras already holds this
//   number, series and supplier. A product to register as new whose code the
//   staging foresaw and another workstation took meanwhile gets the
//   counter's next free code. It raises ProdutoTomado when a product to
//   register as new under a code the operator gave exists by now, and the store's
//   errors and nfe::Erro "Produto não cadastrado: <code>" when an item goes
//   to a product that does not exist; the caller then rolls the transaction
//   back, so none of the above stays, and calls RecomporAposFalha.
//   Committing is the caller's: Lancar never commits nor rolls back.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "app/Dm.h"
#include "import/NotaEncenada.h"
#include "import/Operador.h"
#include "import/ResumoLancamento.h"
#include "nfe/DataHora.h"
#include "nfe/Erro.h"
#include "nfe/Moeda.h"

namespace app {
class Lote;
struct Registro;
}  // namespace app

namespace importacao {

struct MemoriaLancamento;

// A product code the operator registers as new was registered by another
// workstation while this invoice was being checked. Its text says so and
// what to do.
class ProdutoTomado : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// The operator pressed "Cancelar" (or Escape, or the close box) in a dialog
// of the booking: nothing was stored and the staged invoice stays as it was.
class LancamentoCancelado : public nfe::Erro {
 public:
  LancamentoCancelado() : nfe::Erro("Importação cancelada pelo operador. Nada foi lançado.") {}
};

class LancamentoNota {
 public:
  // What the operator typed in the import window, and the clock of the log.
  struct Entrada {
    std::string usuario;      // the operator, for the log row
    std::string cfop;         // the header's CFOP (checked by the window)
    nfe::Moeda frete;          // "Frete/Despesas" (typed text that is not a number counts 0)
    nfe::DataHora dataEntrada;  // "Data Entrada" (checked by the window)
    std::function<nfe::DataHora()> relogio;
    std::vector<std::string> chaves;  // the access keys of the staged invoices
    // Set when the operator chose one payable of this value, due on the
    // first instalment's date, instead of the instalments as they are.
    std::optional<nfe::Moeda> contaUnica;
    // The new products' codes the staging foresaw from the counter: one that
    // another workstation took meanwhile is replaced by the counter's next.
    std::set<std::string> codigosPrevistos;
  };
  enum class Resultado { Lancada, JaImportada };

  // `dm` and `operador` must outlive the object.
  LancamentoNota(app::TDm& dm, Operador& operador, Entrada entrada);
  ~LancamentoNota();

  // The operator's answer to instalments that do not add up (Entrada::contaUnica).
  void DefinirContaUnica(nfe::Moeda valor) { entrada_.contaUnica = valor; }

  // See the header comment for what each does.
  // `nota` is the staged invoice as read when "Importar" was pressed; the
  // booking books it.
  void Perguntar(NotaEncenada nota);
  [[nodiscard]] Resultado Lancar();
  // What the last Lancar that returned Lancada stored (the origin, file and
  // XML are the caller's to add).
  const ResumoLancamento& Resumo() const { return resumo_; }
  // After the caller rolled back a Lancar (it raised, or was not to be
  // kept): drops the rows left half-written in the datasets and re-reads the
  // tables the booking writes, which a rollback may have left on rows that
  // are gone. Never raises.
  void RecomporAposFalha();

  // Appends a row to the suite's log: the next SEQUENCIA, the clock's date
  // and time. Raises the store's error.
  void GeraLog(std::string_view usuario, std::string_view acao, std::string_view registro);

  // Whether the staged invoice is booked: one of its access keys `chaves` in
  // NFE_IMPORTADA, or its number, series and supplier (when the supplier is
  // known) in Compras. Reads only.
  static bool JaLancada(app::TDm& dm, const std::vector<std::string>& chaves);

  // The staging's ProdutoNovo mark that makes the booking register a product.
  static bool ProdutoNovo(std::string_view marca) { return marca == "S" || marca == "s"; }

 private:
  // A field a dialog changed in the pending row, and its new value.
  struct Alteracao {
    std::string campo;
    app::Valor valor;
  };
  using Alteracoes = std::vector<Alteracao>;
  // The answers of one staging row, in the order of the staging table.
  struct RespostasItem {
    Alteracoes produto, trib;  // "Cadastro Produto Novo"
    Alteracoes preco;          // "Confirmação Preço Venda"
    bool diferencaAliquota = false;
  };

  using Memoria = MemoriaLancamento;
  // Puts Produtos (and Trib, for a new product) into the pending row the
  // current staging row gives its product, as the booking writes it; false
  // when the row leaves products alone. The product is there when `previa`
  // read it or an earlier row prepared it (`anterior`, its whole row then).
  bool PrepararProduto(const NotaEncenada::Item& item, Memoria& previa, const Alteracoes* anterior);
  void PerguntarPrecos(Memoria& previa, std::map<std::string, Alteracoes>& produtos,
                       std::map<std::string, double>& percIcm);
  void CadastrarFornecedor();
  void CadastrarProdutos();
  // Stores the access keys; false when one is there already.
  bool RegistrarChaves(const std::string& numero);
  // A value a dialog set, as the booking stores it.
  app::Valor Aplicado(const std::string& campo, const app::Valor& valor) const;
  void Aplicar(app::ConjuntoDados& d, const Alteracoes& a);
  void Aplicar(app::Lote& l, app::Registro& r, const Alteracoes& a);

  app::TDm& dm_;
  Operador& operador_;
  Entrada entrada_;
  // The supplier confirmed in the last "Cadastro Produto Novo", which the
  // next one puts into its product.
  std::string fornecedorInformado_;
  // Set by Cadastrar: the invoice's supplier, found or registered.
  std::string fornecedorCodigo_;
  std::string fornecedorNome_;
  // Set by Perguntar: the code shown for a supplier not registered yet, and
  // the operator's answers.
  std::string fornecedorPrevisto_;
  std::vector<RespostasItem> respostas_;
  NotaEncenada nota_;
  // The products to register as new that did not exist when asked about.
  std::set<std::string> novosAusentes_;
  // Read by CadastrarProdutos inside the transaction, completed item by item
  // and written in a few statements at the end of Lancar.
  std::unique_ptr<Memoria> memoria_;
  ResumoLancamento resumo_;
};

}  // namespace importacao
