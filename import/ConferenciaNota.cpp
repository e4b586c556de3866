/*
 * Fills the review table of one staged invoice and answers the booking's questions from its rows.
 * An entry changes the selected rows and runs a rehearsal, which clears the last results and lets
 * the questions reach RespostasConferencia. ItemEmAndamento must come before an item's questions,
 * because it picks the row that they read and write. Each dialog then gets that row's entries, and
 * what its rules computed is copied back to the row. ConferenciaNota and RespostasConferencia
 * share the same vector of rows.
 */
#include "import/ConferenciaNota.h"

#include "app/Conexao.h"
#include "import/Custos.h"
#include "import/Dialogos.h"
#include "import/Lancamento.h"
#include "import/RegrasDialogos.h"

namespace importacao {
namespace {

using Campos = std::vector<std::pair<std::string, app::Valor>>;

bool Editando(const app::ConjuntoDados& d) {
  return d.State() == app::EstadoConjunto::Editando || d.State() == app::EstadoConjunto::Inserindo;
}

// Empty when no row is pending. Lookup and autoincrement fields are left out, so Aplicar never
// writes to them.
Campos Retrato(app::ConjuntoDados& d) {
  Campos r;
  if (!Editando(d)) return r;
  for (int i = 0; i < d.FieldCount(); ++i) {
    auto c = d.Fields(i);
    if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
    r.emplace_back(c.FieldName(), c.AsValor());
  }
  return r;
}

// What a dialog shown for real changed in the pending row.
Campos Mudancas(const Campos& antes, const Campos& depois) {
  Campos r;
  // Compares by position, which holds because both snapshots walk the same dataset's fields in
  // order. With an empty `antes`, every field counts as changed.
  for (std::size_t i = 0; i < depois.size(); ++i)
    if (i >= antes.size() || !(antes[i] == depois[i])) r.push_back(depois[i]);
  return r;
}

void Aplicar(app::ConjuntoDados& d, const Campos& campos) {
  for (const auto& [campo, valor] : campos) d.FieldByName(campo).SetValor(valor);
}

}  // namespace

void RespostasConferencia::ItemEmAndamento(int item, int total) {
  // Items are announced from 1 and rows are indexed from 0: item 3 is row 2.
  atual_ = item - 1;
  real_.ItemEmAndamento(item, total);
}

LinhaConferencia* RespostasConferencia::Atual() {
  return atual_ >= 0 && atual_ < static_cast<int>(linhas_.size()) ? &linhas_[atual_] : nullptr;
}

void RespostasConferencia::Mensagem(std::string_view texto) {
  // The dialogs' lookups tell a group that names none; the table shows it
  // on its row instead of a box per rehearsal.
  if (emCadastro_) {
    if (LinhaConferencia* l = Atual()) {
      l->recusaGrupo = std::string(texto);
      return;
    }
  }
  real_.Mensagem(texto);
}

bool RespostasConferencia::PerguntaSimNao(std::string_view texto) {
  // Asked once per item; every later rehearsal and the booking reuse it.
  LinhaConferencia* l = Atual();
  if (!l) return real_.PerguntaSimNao(texto);
  // A stored false is an answer too, so a "no" is not asked again. Ensaiar leaves this field
  // alone. Without a current row the question goes straight through and nothing is kept.
  if (!l->diferencaAliquota) l->diferencaAliquota = real_.PerguntaSimNao(texto);
  return *l->diferencaAliquota;
}

void RespostasConferencia::CadastraProduto(DialogoCadastraProduto& dialogo) {
  LinhaConferencia* l = Atual();
  if (!l) return dialogo.Continuar();
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  // Must precede the entries: showing the dialog can replace FORNECEDOR, and a supplier kept in
  // extrasProduto has to win over that.
  dialogo.AoMostrar();
  // What the item's own dialog changed, then the table's later entries.
  Aplicar(prod, l->extrasProduto);
  if (Editando(trib)) Aplicar(trib, l->extrasTrib);
  l->recusaGrupo.reset();
  // While the flag is on, Mensagem puts the text on the row. It goes off before the real dialog
  // opens, so that messages there reach the operator.
  emCadastro_ = true;
  if (l->grupoDigitado) dialogo.SairGrupo(*l->grupoDigitado);
  emCadastro_ = false;
  if (l->situacaoEscolhida) dialogo.MudarSituacaoICMS(*l->situacaoEscolhida);
  if (abrir_ == atual_) {
    // Taken after the table's entries went in, so only what the operator changes in the window is
    // recorded.
    const Campos antesProduto = Retrato(prod), antesTrib = Retrato(trib);
    real_.CadastraProduto(dialogo);
    if (dialogo.Cancelado()) return;
    // Appended behind older changes. Aplicar runs in order, so the latest value of a field changed
    // twice wins.
    for (auto& c : Mudancas(antesProduto, Retrato(prod))) l->extrasProduto.push_back(std::move(c));
    for (auto& c : Mudancas(antesTrib, Retrato(trib))) l->extrasTrib.push_back(std::move(c));
    // SairGrupo runs after extrasProduto on the next rehearsal, so the row's group must follow the
    // window or the old one would overwrite it. An empty GRUPO leaves the earlier entry in place.
    if (const std::string g = prod.FieldByName("GRUPO").AsString(); !g.empty()) l->grupoDigitado = g;
    l->situacaoEscolhida.reset();
  } else {
    dialogo.Continuar();
  }
  l->cadastro = true;
  l->nomeProduto = prod.FieldByName("NOME").AsString();
  l->unidadeProduto = prod.FieldByName("UNIDADE").AsString();
  l->grupo = prod.FieldByName("GRUPO").AsString();
  l->situacao = Editando(trib) ? trib.FieldByName("TRIBUTO").AsString() : std::string();
  l->margem = prod.FieldByName("MARGEM_LUCRO").AsFloat();
}

void RespostasConferencia::ConfirmaPreco(DialogoConfirmaPreco& dialogo) {
  LinhaConferencia* l = Atual();
  if (!l) return dialogo.Continuar();
  auto& prod = dm_.Produtos;
  // Read before the price entries go in, because MudaPreco compares this value with the final
  // price.
  l->precoAtual = prod.FieldByName("PRECO_VEND").AsMoeda();
  l->custoEntrada = prod.FieldByName("PRECO_CUST").AsFloat();
  l->custoMedioAtual = prod.FieldByName("CUSTO_MEDIO").AsFloat();
  Aplicar(prod, l->extrasPreco);
  dialogo.AoMostrar();
  // SairMargem recomputes the suggestion from the margin just set, so the F5 below copies the new
  // figure and not the one from AoMostrar.
  if (l->margemDigitada) {
    prod.FieldByName("MARGEM_LUCRO").SetAsFloat(*l->margemDigitada);
    dialogo.SairMargem();
  }
  // The dialog's F5: its suggestion as it stands after the margin.
  if (l->precoSugerido) dialogo.Tecla(tecla::F5);
  // Comes last, so a typed price wins over the suggestion.
  if (l->precoDigitado) prod.FieldByName("PRECO_VEND").SetAsMoeda(*l->precoDigitado);
  if (abrir_ == atual_) {
    const Campos antes = Retrato(prod);
    real_.ConfirmaPreco(dialogo);
    if (dialogo.Cancelado()) return;
    for (auto& c : Mudancas(antes, Retrato(prod))) l->extrasPreco.push_back(std::move(c));
  } else {
    dialogo.Continuar();
  }
  l->preco = true;
  l->margem = prod.FieldByName("MARGEM_LUCRO").AsFloat();
  l->sugerido = dialogo.Sugerido();
  l->precoVenda = prod.FieldByName("PRECO_VEND").AsMoeda();
  l->recusaPreco = dialogo.RecusaPreco();
  // A refused price is not asked about as well: a price of 0 gives only the refusal, even though
  // it may also be below cost.
  l->perguntaPreco = l->recusaPreco ? std::nullopt : dialogo.PerguntaPreco();
  // The average cost after the entry, as information: the stock the shop has
  // plus what comes in, at the cost just computed.
  DadosCustoMedio d;
  // Converts to the shop's unit. 10 boxes at 24.00 with factor 12 become 120 units at 2.00, and
  // the total stays 240.00.
  d.quantidade = l->quantidade * l->fator;
  d.saldoAtu = prod.FieldByName("SALDO_ATU").AsFloat() + d.quantidade;
  d.custoMini = prod.FieldByName("CUSTO_MINI").AsFloat();
  d.custoMedio = l->custoMedioAtual;
  d.precoCust = l->custoEntrada;
  d.custoReal = prod.FieldByName("CUSTO_REAL").AsFloat();
  d.vlUnitario = l->fator > 0 ? l->custoNota / l->fator : l->custoNota;
  d.vlTotal = l->custoNota * l->quantidade;
  d.totNota = 1;  // only the ratio of the header's figures matters here
  // A stock of 0 or less, or a formula that raises, only empties this figure; the rehearsal goes
  // on.
  try {
    if (const auto c = CalcularCustoMedio(d)) l->custoMedioNovo = c->custoMedio;
    else l->custoMedioNovo.reset();
  } catch (const std::exception&) {
    l->custoMedioNovo.reset();
  }
}

// Fills only the invoice's side of the rows; the dialogs' figures stay at their defaults until the
// first Ensaiar.
ConferenciaNota::ConferenciaNota(app::TDm& dm, Operador& real, const NotaEncenada& nota, Operador::Ensaio ensaiar)
    : dm_(dm), respostas_(dm, real, linhas_), ensaiar_(std::move(ensaiar)) {
  for (const auto& item : nota.Itens()) {
    LinhaConferencia& l = linhas_.emplace_back();
    l.codFornecedor = item.S("varCProd");
    l.descricao = item.S("varxProd");
    l.unidadeFornecedor = item.S("varUCom");
    l.quantidade = item.F("varQCom");
    l.fator = item.F("FatorConversao");
    // Written as a negation so that NaN also becomes 1, along with zero and negative factors.
    if (!(l.fator > 0)) l.fator = 1;
    l.custoNota = item.F("varVunCom");
    l.produto = item.S("ProdDestino");
    l.novo = LancamentoNota::ProdutoNovo(item.S("ProdutoNovo"));
    l.unidadeProduto = l.unidadeFornecedor;
    totais_.fcpSt += item.M("varICMS_vFCPST");
  }
  if (!nota.Vazia()) {
    // The header's totals are read from the first item alone, not summed; only FCP-ST is added up
    // item by item.
    const auto& c = nota.Itens().front();
    totais_.produtos = c.M("varTotal_vProd");
    totais_.desconto = c.M("varTotal_vDesc");
    totais_.frete = c.M("varTotal_vFrete");
    totais_.ipi = c.M("varTotal_vIPI");
    totais_.icmsSt = c.M("varTotal_vST");
    totais_.nota = c.M("varTotal_vNF");
  }
}

void ConferenciaNota::Ensaiar(int abrirItem) {
  respostas_.AbrirItem(abrirItem);
  // The destructor also runs when ensaiar_ raises, so a cancelled dialog does not leave its item
  // marked to open in the next run or in the booking.
  struct Fechar {
    RespostasConferencia& r;
    ~Fechar() { r.AbrirItem(-1); }
  } fechar{respostas_};
  // An item whose dialog is not asked this time must not keep an old flag or refusal. The
  // operator's entries stay, since the run is answered from them.
  for (auto& l : linhas_) {
    l.cadastro = l.preco = false;
    l.recusaPreco.reset();
    l.perguntaPreco.reset();
    l.recusaGrupo.reset();
  }
  ensaiar_(respostas_);
}

void ConferenciaNota::AplicarGrupo(const std::vector<int>& selecionadas, const std::string& grupo) {
  // Relies on the last rehearsal's flags: rows that are not new products, or were not asked about,
  // are skipped silently. The indexes are not checked.
  for (int i : selecionadas)
    if (linhas_[i].cadastro && linhas_[i].novo) linhas_[i].grupoDigitado = grupo;
  Ensaiar();
}

void ConferenciaNota::AplicarMargem(const std::vector<int>& selecionadas, double margem) {
  for (int i : selecionadas) {
    if (!linhas_[i].preco) continue;
    // The margin takes over the price: a typed one is dropped, or it would override the
    // suggestion.
    linhas_[i].margemDigitada = margem;
    linhas_[i].precoSugerido = true;
    linhas_[i].precoDigitado.reset();
  }
  Ensaiar();
}

void ConferenciaNota::AplicarSituacao(const std::vector<int>& selecionadas, const std::string& situacao) {
  for (int i : selecionadas)
    if (linhas_[i].cadastro && linhas_[i].novo) linhas_[i].situacaoEscolhida = situacao;
  Ensaiar();
}

void ConferenciaNota::DefinirPreco(int linha, nfe::Moeda preco) {
  linhas_[linha].precoDigitado = preco;
  // The reverse of AplicarMargem: the price stops following the suggestion, while an applied
  // margin stays on the row.
  linhas_[linha].precoSugerido = false;
  Ensaiar();
}

std::optional<std::pair<int, std::string>> ConferenciaNota::Recusa() const {
  for (std::size_t i = 0; i < linhas_.size(); ++i) {
    const auto& l = linhas_[i];
    const std::string item = "Item " + std::to_string(i + 1) + " (" + l.descricao + "): ";
    // Reports what the last rehearsal left. Within a row, a group that names none comes before a
    // refused price.
    if (l.recusaGrupo) return std::make_pair(static_cast<int>(i), item + *l.recusaGrupo);
    if (l.recusaPreco) return std::make_pair(static_cast<int>(i), item + *l.recusaPreco);
  }
  return std::nullopt;
}

std::vector<std::pair<int, std::string>> ConferenciaNota::Perguntas() const {
  std::vector<std::pair<int, std::string>> r;
  for (std::size_t i = 0; i < linhas_.size(); ++i)
    if (linhas_[i].perguntaPreco)
      r.emplace_back(static_cast<int>(i),
                     "Item " + std::to_string(i + 1) + " (" + linhas_[i].descricao + "): " + *linhas_[i].perguntaPreco);
  return r;
}

}  // namespace importacao
