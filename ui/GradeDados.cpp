#include "ui/GradeDados.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "ui/Aparencia.h"
#include "ui/EditLookup.h"
#include "ui/ModeloConjunto.h"

namespace ui {

bool DelegadoGrade::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(evento);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && aoEnter) {
      aoEnter();  // the move stores the cell and closes the editor
      return true;
    }
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && aoTab &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      aoTab(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(objeto, evento);
}

DelegadoLookup::DelegadoLookup(std::function<std::optional<QString>(const QString&)> abrirLista, QObject* pai)
    : DelegadoGrade(pai), abrirLista_(std::move(abrirLista)) {}

QWidget* DelegadoLookup::createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* editor = new EditLookup(pai);
  editor->setObjectName(QStringLiteral("editorLookup"));
  editor->abrirLista = abrirLista_;
  // The view answers commitData by calling setModelData, so a chosen code reaches the model while
  // the editor is still open. createEditor is const and the signal is not, hence the cast.
  connect(editor, &EditLookup::escolhido, this, [this, editor] {
    emit const_cast<DelegadoLookup*>(this)->commitData(editor);
  });
  return editor;
}

void DelegadoLookup::setEditorData(QWidget* editor, const QModelIndex& indice) const {
  auto* campo = static_cast<EditLookup*>(editor);
  // A key that opened the editor has already put its character in; keep it.
  if (!campo->edit()->isModified()) campo->setText(indice.data(Qt::EditRole).toString());
}

// EditLookup declares no user property for the standard delegate to read, so its text is handed
// over here.
void DelegadoLookup::setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const {
  modelo->setData(indice, static_cast<EditLookup*>(editor)->text(), Qt::EditRole);
}

GradeDados::GradeDados(ModeloConjunto& modelo, QWidget* pai) : QTableView(pai), modelo_(modelo) {
  setModel(&modelo_);
  setFont(FonteJanela());
  horizontalHeader()->setFont(FonteJanela());
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(FonteJanela()).height() + 6);
  verticalHeader()->setFixedWidth(14);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(false);  // Tab leaves the grid; the arrows move in it
  setWordWrap(false);
  auto* delegado = new DelegadoGrade(this);
  delegado->aoEnter = [this] { ProximaColuna(); };
  delegado->aoTab = [this](bool frente) { SairPorTab(frente); };
  setItemDelegate(delegado);
  AjustarColunas();
  connect(&modelo_, &ModeloConjunto::LinhaAtualMudou, this, &GradeDados::SeguirConjunto);
  connect(&modelo_, &QAbstractItemModel::modelReset, this, [this] {
    AjustarColunas();
    SeguirConjunto(modelo_.LinhaAtual());
  });
}

namespace {
// A column grows with its content up to half again its width in characters,
// so one long description does not push the others out of sight.
int LarguraMaxima(const QFont& fonte, int caracteres) { return LarguraCaracteres(fonte, caracteres * 3 / 2); }
}  // namespace

void GradeDados::AjustarColunas() {
  const auto& colunas = modelo_.Colunas();
  // The width in characters is the least; a title or a value wider than it
  // widens its column (up to LarguraMaxima), so nothing short is cut.
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    const int coluna = static_cast<int>(i);
    const int titulo = horizontalHeader()->sectionSizeHint(coluna);
    // With largura 10 the cap is 15 characters: a value needing 12 gets 12, one needing 40 gets
    // 15. A title wider than that still wins in the next line.
    const int conteudo = std::min(sizeHintForColumn(coluna), LarguraMaxima(font(), colunas[i].largura));
    setColumnWidth(coluna, std::max({LarguraCaracteres(font(), colunas[i].largura), titulo, conteudo}));
  }
}

// Adds up the columns' caps (or wider titles) instead of their present widths, so the result does
// not depend on which rows are loaded. Both scroll bars and the frame are allowed for.
QSize GradeDados::TamanhoPara(int linhas) const {
  int largura = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
  const auto& colunas = modelo_.Colunas();
  for (std::size_t i = 0; i < colunas.size(); ++i)
    largura += std::max(LarguraMaxima(font(), colunas[i].largura),
                        horizontalHeader()->sectionSizeHint(static_cast<int>(i)));
  const int rolagem = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int altura = horizontalHeader()->sizeHint().height() + linhas * verticalHeader()->defaultSectionSize();
  return {largura + 2 * frameWidth() + rolagem + 2, altura + 2 * frameWidth() + rolagem + 2};
}

// Text in an open editor is not yet in the dataset, so it must be committed through setData before
// Gravar posts the row; the other order would store the row without it.
bool GradeDados::GravarLinha() {
  if (state() == QAbstractItemView::EditingState) {
    if (QWidget* editor = indexWidget(currentIndex()); editor) commitData(editor);
    if (QWidget* editor = focusWidget(); editor && editor != this && isAncestorOf(editor)) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  return modelo_.Gravar();
}

void GradeDados::SairPorTab(bool frente) {
  if (state() == QAbstractItemView::EditingState) {
    if (QWidget* editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  setFocus(Qt::OtherFocusReason);
  focusNextPrevChild(frente);
}

void GradeDados::DefinirEditor(const std::string& campo, DelegadoGrade* delegado) {
  const int coluna = modelo_.ColunaDoCampo(campo);
  if (coluna < 0) return;
  delegado->setParent(this);
  delegado->aoEnter = [this] { ProximaColuna(); };
  delegado->aoTab = [this](bool frente) { SairPorTab(frente); };
  setItemDelegateForColumn(coluna, delegado);
}

bool GradeDados::edit(const QModelIndex& indice, EditTrigger gatilho, QEvent* evento) {
  if (gatilho == QAbstractItemView::DoubleClicked) return false;  // a double click is the window's
  // A Space typed on a cell would replace its value with a blank.
  if (gatilho == QAbstractItemView::AnyKeyPressed && evento && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->text().trimmed().isEmpty())
    return false;
  return QTableView::edit(indice, gatilho, evento);
}

void GradeDados::mouseDoubleClickEvent(QMouseEvent* evento) {
  // A double click never edits here: the window gives it a meaning of its own.
  const QModelIndex indice = indexAt(evento->position().toPoint());
  // Making the clicked cell current first runs currentChanged, so the dataset has been positioned
  // before duploClique is emitted.
  if (indice.isValid() && indice != currentIndex()) setCurrentIndex(indice);
  evento->accept();
  emit duploClique();
}

void GradeDados::keyPressEvent(QKeyEvent* evento) {
  if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && evento->modifiers() == Qt::NoModifier) {
    ProximaColuna();
    return;
  }
  QTableView::keyPressEvent(evento);
}

void GradeDados::ProximaColuna() {
  const QModelIndex atual = currentIndex();
  if (!atual.isValid()) return;
  const int colunas = model()->columnCount();
  const auto editavel = [&](int linha, int coluna) {
    return model()->flags(model()->index(linha, coluna)).testFlag(Qt::ItemIsEditable);
  };
  // Enter goes to the next cell the operator can change, on to the next row
  // after the last one; a grid with nothing to change walks every cell.
  int primeira = -1;
  for (int c = 0; c < colunas && primeira < 0; ++c)
    if (editavel(atual.row(), c)) primeira = c;
  if (primeira >= 0) {
    for (int c = atual.column() + 1; c < colunas; ++c) {
      if (editavel(atual.row(), c)) {
        setCurrentIndex(model()->index(atual.row(), c));
        return;
      }
    }
    if (atual.row() + 1 < model()->rowCount()) setCurrentIndex(model()->index(atual.row() + 1, primeira));
    return;
  }
  int linha = atual.row();
  int coluna = atual.column() + 1;
  if (coluna >= colunas) {
    coluna = 0;
    if (linha + 1 < model()->rowCount()) ++linha;
    else coluna = atual.column();
  }
  setCurrentIndex(model()->index(linha, coluna));
}

void GradeDados::currentChanged(const QModelIndex& atual, const QModelIndex& anterior) {
  QTableView::currentChanged(atual, anterior);
  if (seguindo_ || !atual.isValid()) return;
  if (anterior.isValid() && anterior.row() != atual.row()) modelo_.Gravar();  // the row is left: store it
  // This must follow Gravar: the pending edit belongs to the dataset's current row, which IrPara
  // changes.
  modelo_.IrPara(atual.row());
}

void GradeDados::SeguirConjunto(int linha) {
  // LinhaAtual gives -1 when no row can be told; the grid then keeps its place.
  if (linha < 0 || linha >= model()->rowCount()) return;
  if (currentIndex().row() == linha) return;
  // setCurrentIndex calls currentChanged before it returns, and the flag stops that call from
  // storing or moving the dataset, which is already on this row.
  seguindo_ = true;
  const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model()->index(linha, coluna));
  seguindo_ = false;
}

}  // namespace ui
