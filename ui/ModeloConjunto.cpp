/*
 * Presents a dataset to Qt views as rows of cached text, read in batches through a second cursor
 * so that scrolling leaves the dataset's current row alone. Dataset events drive the cache:
 * opening reloads it, closing empties it, and a changed write counter schedules a reload. Edits
 * run the other way: setData brings the dataset to the row with IrPara and sets the field, and
 * Gravar posts it later. The key field ties cached rows to the dataset's current row; without one,
 * no current row is reported.
 */
#include "ui/ModeloConjunto.h"

#include <QTimer>

#include "app/Campo.h"
#include "app/Conexao.h"
#include "app/ConjuntoDados.h"
#include "app/Consulta.h"
#include "app/Tabela.h"
#include "ui/Aparencia.h"
#include "nfe/Erro.h"

namespace ui {

namespace {
constexpr int kLote = 200;  // rows read per step as the view scrolls
}

// Holds the dataset by reference, so the dataset has to outlive the model.
ModeloConjunto::ModeloConjunto(app::ConjuntoDados& conjunto, std::vector<ColunaGrade> colunas, std::string campoChave,
                               QObject* pai)
    : QAbstractTableModel(pai), conjunto_(conjunto), colunas_(std::move(colunas)), campoChave_(std::move(campoChave)) {
  observador_ = conjunto_.Observar([this](app::EventoConjunto e) { Evento(static_cast<int>(e)); });
  // A dataset that is already open will not announce its opening, so its rows are loaded here.
  if (conjunto_.Active()) Recarregar();
}

// The observer captured `this`; left registered, it would be called on a destroyed model.
ModeloConjunto::~ModeloConjunto() { conjunto_.DeixarDeObservar(observador_); }

// Gives -1 for a field that is not among the columns; callers test for it before indexing.
int ModeloConjunto::ColunaDoCampo(std::string_view campo) const {
  for (std::size_t i = 0; i < colunas_.size(); ++i)
    if (QString::compare(Qs(colunas_[i].campo), Qs(campo), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// Counts the rows read so far, not those in the dataset; the number grows with each batch. A valid
// parent has no children, as a table is flat.
int ModeloConjunto::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloConjunto::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant ModeloConjunto::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
  const auto& coluna = colunas_[static_cast<std::size_t>(indice.column())];
  switch (papel) {
    case Qt::DisplayRole:
      // The format applies to display only and skips blank cells. Editing gets the raw text, which
      // setData also compares with to detect a change.
      if (coluna.formato) {
        const QString& t = linhas_[static_cast<std::size_t>(indice.row())].textos[static_cast<std::size_t>(indice.column())];
        return t.isEmpty() ? t : coluna.formato(t);
      }
      [[fallthrough]];
    case Qt::EditRole:
      return linhas_[static_cast<std::size_t>(indice.row())].textos[static_cast<std::size_t>(indice.column())];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(coluna.alinhamento);
    default:
      return {};
  }
}

QVariant ModeloConjunto::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= columnCount()) return {};
  return colunas_[static_cast<std::size_t>(secao)].titulo;
}

// Unknown names are ignored. An empty list makes every column read-only, which differs from
// leaving editaveis_ unset, where every column may be edited.
void ModeloConjunto::DefinirEditaveis(const std::vector<std::string>& campos) {
  std::vector<bool> editaveis(colunas_.size(), false);
  for (const auto& campo : campos)
    if (const int c = ColunaDoCampo(campo); c >= 0) editaveis[static_cast<std::size_t>(c)] = true;
  editaveis_ = std::move(editaveis);
  if (columnCount() > 0 && rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool ModeloConjunto::Editavel(int coluna) const {
  if (somenteLeitura_ || coluna < 0 || coluna >= columnCount()) return false;
  return !editaveis_ || (*editaveis_)[static_cast<std::size_t>(coluna)];
}

Qt::ItemFlags ModeloConjunto::flags(const QModelIndex& indice) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(indice);
  if (indice.isValid() && Editavel(indice.column())) f |= Qt::ItemIsEditable;
  else f &= ~Qt::ItemIsEditable;
  return f;
}

// The order matters: the text is compared before the dataset is touched, and the dataset is moved
// to the row before Edit, so that the value lands in the row shown in the view.
bool ModeloConjunto::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  if (papel != Qt::EditRole || !indice.isValid() || !Editavel(indice.column())) return false;
  const auto& coluna = colunas_[static_cast<std::size_t>(indice.column())];
  const QString texto = valor.toString();
  if (texto == data(indice, Qt::EditRole).toString()) return true;  // nothing changed: no edit mode
  if (!IrPara(indice.row())) return false;
  try {
    // A dataset already editing or inserting keeps that state, so several cells can be changed
    // before one Post.
    if (conjunto_.State() == app::EstadoConjunto::Navegando) conjunto_.Edit();
    conjunto_.FieldByName(coluna.campo).SetAsString(Us(texto));
  } catch (const nfe::Erro& e) {
    Falhou(e.what());
    return false;
  }
  // Before the row is read back: a listener may set other fields of it.
  emit campoEditado(indice.row(), QString::fromStdString(coluna.campo));
  // Show what the field holds now (a number reads back in its own form).
  auto& linha = linhas_[static_cast<std::size_t>(indice.row())];
  for (std::size_t c = 0; c < colunas_.size(); ++c) {
    // A field that cannot be read keeps its earlier text, and the remaining columns are still
    // refreshed.
    try {
      linha.textos[c] = Qs(conjunto_.FieldByName(colunas_[c].campo).AsString());
    } catch (const nfe::Erro&) {
    }
  }
  emit dataChanged(index(indice.row(), 0), index(indice.row(), columnCount() - 1));
  return true;
}

bool ModeloConjunto::canFetchMore(const QModelIndex& pai) const { return !pai.isValid() && !fim_; }

void ModeloConjunto::fetchMore(const QModelIndex& pai) {
  if (!pai.isValid()) LerMais(kLote);
}

void ModeloConjunto::Evento(int evento) {
  switch (static_cast<app::EventoConjunto>(evento)) {
    case app::EventoConjunto::Aberto:
      Recarregar();
      AtualizarLinhaAtualDoConjunto();
      break;
    case app::EventoConjunto::Fechado:
      beginResetModel();
      linhas_.clear();
      leitor_.reset();
      // With no reader left, this keeps views from asking for more rows.
      fim_ = true;
      endResetModel();
      break;
    // A reload also waits until the dataset is browsing, so a row still being edited is not
    // re-read under the operator. With geracaoLida_ at 5, a counter still at 5 does nothing and
    // one at 6 schedules a reload.
    case app::EventoConjunto::EstadoMudou:
    case app::EventoConjunto::LinhaMudou:
      // Rows come and go only by writes; a plain move re-reads nothing.
      if (conjunto_.State() == app::EstadoConjunto::Navegando && conjunto_.conexao().Geracao() != geracaoLida_)
        AgendarRecarga();
      if (static_cast<app::EventoConjunto>(evento) == app::EventoConjunto::LinhaMudou) AtualizarLinhaAtualDoConjunto();
      break;
    // Nothing to do for edits made through the view: setData reads the row back itself.
    case app::EventoConjunto::CampoMudou:
      break;
  }
}

// Gathers the events of one burst into a single reload, run from the event loop after the dataset
// has finished notifying.
void ModeloConjunto::AgendarRecarga() {
  if (recargaAgendada_) return;
  recargaAgendada_ = true;
  QTimer::singleShot(0, this, [this] {
    // A direct call to Recarregar in the meantime clears the flag, and this pending reload is then
    // dropped.
    if (!recargaAgendada_) return;
    recargaAgendada_ = false;
    if (!conjunto_.Active()) return;
    const int antes = rowCount();
    Recarregar();
    if (antes != rowCount()) AtualizarLinhaAtualDoConjunto();
  });
}

// Starts from the state of no reader and nothing to read, so a dataset of another kind or a failed
// Open leaves the model without rows instead of half set up.
void ModeloConjunto::AbrirLeitor() {
  leitor_.reset();
  fim_ = true;
  // The reader walks its own copy of the cursor, in the dataset's order.
  if (auto* tabela = dynamic_cast<app::Tabela*>(&conjunto_)) {
    auto t = std::make_unique<app::Tabela>(tabela->conexao(), tabela->TableName());
    // The order has to match the dataset's: without a key field, IrPara finds a row by its
    // position alone.
    t->SetIndexFieldNames(tabela->IndexFieldNames());
    leitor_ = std::move(t);
  } else if (auto* consulta = dynamic_cast<app::Consulta*>(&conjunto_)) {
    auto q = std::make_unique<app::Consulta>(consulta->conexao());
    q->SetSQL(consulta->Texto());
    // Without the query's values a query with parameters would read no row.
    q->CopiarParametrosDe(*consulta);
    leitor_ = std::move(q);
  } else {
    return;
  }
  try {
    leitor_->Open();
    fim_ = leitor_->IsEmpty();
  } catch (const nfe::Erro& e) {
    leitor_.reset();
    fim_ = true;
    Falhou(e.what());
  }
}

// Rows are collected first because beginInsertRows needs the exact range: with 200 rows cached and
// 57 read, it announces 200 to 256. Rows read before a failure are still added, and fim_ then
// stops further attempts. False means that no row was added, which is what ends the search loops
// below.
bool ModeloConjunto::LerMais(int quantas) {
  if (fim_ || !leitor_) return false;
  std::vector<Linha> novas;
  try {
    for (int i = 0; i < quantas && !leitor_->Eof(); ++i) {
      Linha l;
      if (!campoChave_.empty()) l.chave = leitor_->FieldByName(campoChave_).AsValor();
      l.textos.reserve(colunas_.size());
      for (const auto& c : colunas_) l.textos.push_back(Qs(leitor_->FieldByName(c.campo).AsString()));
      novas.push_back(std::move(l));
      leitor_->Next();
    }
    fim_ = leitor_->Eof();
  } catch (const nfe::Erro& e) {
    fim_ = true;
    Falhou(e.what());
  }
  if (novas.empty()) return false;
  const int primeira = rowCount();
  beginInsertRows({}, primeira, primeira + static_cast<int>(novas.size()) - 1);
  for (auto& l : novas) linhas_.push_back(std::move(l));
  endInsertRows();
  return true;
}

void ModeloConjunto::Recarregar() {
  recargaAgendada_ = false;
  // With 600 rows cached, 600 are asked for; with 50, a full batch of 200.
  const int lidas = std::max(rowCount(), kLote);
  beginResetModel();
  linhas_.clear();
  endResetModel();
  if (!conjunto_.Active()) {
    leitor_.reset();
    fim_ = true;
    return;
  }
  // Noted before reading, so a write that comes during the load still counts as new.
  geracaoLida_ = conjunto_.conexao().Geracao();
  AbrirLeitor();
  // Read again at least as far as the view had scrolled.
  LerMais(lidas);
}

// Reads further batches until the key turns up, so a key that is absent costs a read of the whole
// dataset. This may insert rows, and views are notified as it runs.
int ModeloConjunto::LinhaDaChave(const app::Valor& chave) {
  for (std::size_t i = 0;; ++i) {
    if (i >= linhas_.size() && !LerMais(kLote)) return -1;
    if (linhas_[i].chave == chave) return static_cast<int>(i);
  }
}

// A row being inserted has no place in the cache yet, hence -1. Errors also give -1 without a
// message, since this is called on plain moves too.
int ModeloConjunto::LinhaAtual() {
  if (campoChave_.empty() || !conjunto_.Active() || conjunto_.State() == app::EstadoConjunto::Inserindo) return -1;
  try {
    if (conjunto_.IsEmpty()) return -1;
    return LinhaDaChave(conjunto_.FieldByName(campoChave_).AsValor());
  } catch (const nfe::Erro&) {
    return -1;
  }
}

// Listeners also receive -1, when there is no current row or its key is not found.
void ModeloConjunto::AtualizarLinhaAtualDoConjunto() {
  if (campoChave_.empty()) return;
  emit LinhaAtualMudou(LinhaAtual());
}

bool ModeloConjunto::IrPara(int linha) {
  if (linha < 0 || linha >= rowCount() || !conjunto_.Active()) return false;
  try {
    if (!campoChave_.empty()) {
      // No Locate for the row the dataset is already on, so a second cell edited in the same row
      // does not move the cursor.
      if (LinhaAtual() == linha) return true;
      if (!conjunto_.Locate(campoChave_, linhas_[static_cast<std::size_t>(linha)].chave)) return false;
    } else {
      // Without a key the row is reached by counting: row 3 is First and three calls to Next.
      conjunto_.First();
      for (int i = 0; i < linha && !conjunto_.Eof(); ++i) conjunto_.Next();
    }
    return true;
  } catch (const nfe::Erro& e) {
    Falhou(e.what());
    return false;
  }
}

// Having nothing to store counts as success, so false means only that Post failed, already
// reported through Falhou.
bool ModeloConjunto::Gravar() {
  if (!conjunto_.Active()) return true;
  const auto estado = conjunto_.State();
  if (estado != app::EstadoConjunto::Editando && estado != app::EstadoConjunto::Inserindo) return true;
  try {
    conjunto_.Post();
    return true;
  } catch (const nfe::Erro& e) {
    Falhou(e.what());
    return false;
  }
}

// Reads ahead as needed: asking for row 450 with 200 cached takes two batches, up to 600 rows.
// Gives nothing for an unknown column or a row past the end.
std::optional<std::string> ModeloConjunto::Texto(int linha, std::string_view campo) {
  const int coluna = ColunaDoCampo(campo);
  if (coluna < 0 || linha < 0) return std::nullopt;
  while (linha >= rowCount())
    if (!LerMais(kLote)) return std::nullopt;
  return Us(linhas_[static_cast<std::size_t>(linha)].textos[static_cast<std::size_t>(coluna)]);
}

// Compares the raw cached text, not the formatted one, ignoring case. The first match in the
// dataset's order wins.
int ModeloConjunto::ProcurarPrefixo(std::string_view campo, const QString& prefixo) {
  const int coluna = ColunaDoCampo(campo);
  if (coluna < 0) return -1;
  for (std::size_t i = 0;; ++i) {
    if (i >= linhas_.size() && !LerMais(kLote)) return -1;
    if (linhas_[i].textos[static_cast<std::size_t>(coluna)].startsWith(prefixo, Qt::CaseInsensitive))
      return static_cast<int>(i);
  }
}

// Without a handler the message is dropped, and callers have only the return value to go by.
void ModeloConjunto::Falhou(const std::string& mensagem) {
  if (aoFalhar_) aoFalhar_(mensagem);
}

}  // namespace ui
