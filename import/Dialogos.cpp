/*
 * Turns the operator's actions in the two dialogs into writes on the datasets' pending edits, and
 * posts nothing. Leaving a lookup field stores the padded code before checking it, so a refused
 * code stays in the field while the focus name tells the window where to return. The product
 * dialog passes its supplier on through a shared string, which the next showing reads back in
 * AoMostrar. The price dialog keeps its suggestion as text, and F5 writes that same text into the
 * sales price.
 */
#include "import/Dialogos.h"

#include "app/Conexao.h"
#include "nfe/FormatoNumero.h"

namespace importacao {
namespace {

// Field writes need one of these two states; elsewhere the callers skip the write and carry on
// with their checks.
bool Editando(const app::ConjuntoDados& d) {
  return d.State() == app::EstadoConjunto::Editando || d.State() == app::EstadoConjunto::Inserindo;
}

// Whether `tabela` has a row with CODIGO = `codigo`. A lookup, so the
// invoice's supplier stays the current row of Fornecedores.
bool Existe(app::Tabela& tabela, const std::string& codigo) {
  return !tabela.Lookup("CODIGO", {app::Valor(codigo)}, "CODIGO").Nulo();
}

}  // namespace

void DialogoCadastraProduto::AoMostrar() {
  // An empty string means no supplier has been handed on yet, so the product keeps its own
  // FORNECEDOR.
  if (!fornecedorInformado_.empty() && Editando(dm_.Produtos))
    dm_.Produtos.FieldByName("FORNECEDOR").SetAsString(fornecedorInformado_);
  foco_ = "Grupo";
}

bool DialogoCadastraProduto::SairGrupo(std::string_view texto) {
  // An empty group is accepted without a lookup, so a product can go without one.
  if (texto.empty()) {
    if (Editando(dm_.Produtos)) dm_.Produtos.FieldByName("GRUPO").SetAsString("");
    return true;
  }
  const std::string codigo = PadronizarGrupo(texto);
  if (Editando(dm_.Produtos)) dm_.Produtos.FieldByName("GRUPO").SetAsString(codigo);
  if (Existe(dm_.Grupos, codigo)) return true;
  operador_.Mensagem("Grupo Não Cadastrado!");
  foco_ = "Grupo";
  return false;
}

bool DialogoCadastraProduto::SairFornecedor(std::string_view texto) {
  // There is no early return for empty text here: a blank field is looked up as 000000 and passes
  // only if a supplier has that code.
  const std::string codigo = PadronizarFornecedor(texto);
  if (Editando(dm_.Produtos)) dm_.Produtos.FieldByName("FORNECEDOR").SetAsString(codigo);
  if (Existe(dm_.Fornecedores, codigo)) return true;
  operador_.Mensagem("Fornecedor Não Cadastrado!");
  foco_ = "Fornecedor";
  return false;
}

void DialogoCadastraProduto::MudarSituacaoICMS(std::string_view item) {
  auto& trib = dm_.Trib;
  if (!Editando(trib)) return;
  // An item without a rule leaves the tax row alone. A rule sets TRIBUTO every time, but the other
  // fields only when it carries a value for them, so the rest keep their current contents.
  const auto regra = RegraSituacaoICMS(item);
  if (!regra) return;
  trib.FieldByName("TRIBUTO").SetAsString(regra->tributo);
  if (regra->codStrib) trib.FieldByName("COD_STRIB").SetAsString(*regra->codStrib);
  if (regra->percIcm) trib.FieldByName("PERC_ICM").SetAsFloat(*regra->percIcm);
  if (regra->percIcm1) trib.FieldByName("PERC_ICM1").SetAsFloat(*regra->percIcm1);
}

void DialogoCadastraProduto::TeclaF2(CampoLookup campo) {
  (campo == CampoLookup::Fornecedor ? listaAutoFornecedor_ : listaAutoGrupo_) = true;
}

// The order outlives the list: ListaFechada clears only the flag, so the table stays sorted this
// way.
void DialogoCadastraProduto::ListaAberta(CampoLookup campo) {
  if (campo == CampoLookup::Grupo) dm_.Grupos.SetIndexFieldNames("DESCRICAO");
  else dm_.Fornecedores.SetIndexFieldNames("NOME");
}

void DialogoCadastraProduto::ListaFechada(CampoLookup campo) {
  (campo == CampoLookup::Fornecedor ? listaAutoFornecedor_ : listaAutoGrupo_) = false;
}

bool DialogoCadastraProduto::AbreListaAoDigitar(CampoLookup campo) const {
  return campo == CampoLookup::Fornecedor ? listaAutoFornecedor_ : listaAutoGrupo_;
}

std::string DialogoCadastraProduto::TextoFornecedor() const {
  return dm_.Produtos.FieldByName("FORNECEDOR").AsString();
}

std::string DialogoCadastraProduto::TextoGrupo() const { return dm_.Produtos.FieldByName("GRUPO").AsString(); }

void DialogoCadastraProduto::Continuar() {
  // Read from the dataset field, so what is handed on is the padded code SairFornecedor stored
  // there.
  fornecedorInformado_ = TextoFornecedor();
  fechado_ = true;
}

bool DialogoCadastraProduto::Tecla(int codigo) {
  if (codigo != tecla::F5) return false;
  Continuar();
  return true;
}

void DialogoConfirmaPreco::AoMostrar() {
  Recalcular();
  foco_ = "MARGEM_LUCRO";
}

std::optional<std::string> DialogoConfirmaPreco::RecusaPreco() const {
  if (dm_.Produtos.FieldByName("PRECO_VEND").AsMoeda() > nfe::Moeda()) return std::nullopt;
  return "O preço de venda precisa ser maior que zero. Informe o preço de venda (F5 copia o preço sugerido).";
}

std::optional<std::string> DialogoConfirmaPreco::PerguntaPreco() const {
  auto& p = dm_.Produtos;
  const nfe::Moeda venda = p.FieldByName("PRECO_VEND").AsMoeda();
  const nfe::Moeda custo = p.FieldByName("PRECO_CUST").AsMoeda();
  // A price equal to the cost passes without a question.
  if (venda >= custo) return std::nullopt;
  const auto& loc = p.conexao().Localidade();
  return "O preço de venda (" + nfe::FormatarNumero(venda, "#,##0.00", loc) + ") está abaixo do preço de custo (" +
         nfe::FormatarNumero(custo, "#,##0.00", loc) + "). Confirma este preço?";
}

void DialogoConfirmaPreco::Recalcular() {
  auto& p = dm_.Produtos;
  const auto s = PrecoSugerido(p.FieldByName("PRECO_CUST").AsFloat(), p.FieldByName("MARGEM_LUCRO").AsFloat(),
                               p.conexao().Localidade());
  // Without a new suggestion the previous text stays, and F5 still copies whatever is shown.
  if (s) sugerido_ = *s;
}

bool DialogoConfirmaPreco::Tecla(int codigo) {
  if (codigo != tecla::F5) return false;
  // Copies the displayed text, so the price stored is the rounded one the operator saw, not cost
  // plus margin at full precision.
  dm_.Produtos.FieldByName("PRECO_VEND").SetAsString(sugerido_);
  return true;
}

char DialogoConfirmaPreco::TeclaPrecoVenda(char c) const {
  return c == '.' ? dm_.Produtos.conexao().Localidade().separadorDecimal : c;
}

}  // namespace importacao
