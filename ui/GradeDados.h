#pragma once
// A grid over a ModeloConjunto, as the windows use it: columns sized in
// characters, the cells the model lets edit editable (typing, F2 or a click
// on the current cell start the editor; a double click does not, nor does a
// Space, which would blank the cell), Enter moving to the next column, the
// row written back when the operator leaves it, and the current row kept in
// step with the dataset's current row in both directions.
//
// Tab and Shift+Tab leave the grid for the next or previous control of the
// window (also from an open cell editor, which stores the cell first); the
// arrows move between cells.

#include <functional>
#include <optional>

#include <QStyledItemDelegate>
#include <QTableView>

namespace ui {

class ModeloConjunto;

// The grid's cell editor: Enter stores the cell and moves to the next column
// (the default editor would only close).
class DelegadoGrade : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  std::function<void()> aoEnter;
  // Tab (true) or Shift+Tab (false) in the editor: the grid leaves.
  std::function<void(bool)> aoTab;

 protected:
  bool eventFilter(QObject* editor, QEvent* evento) override;
};

// Editor of a column whose values come from a list (an EditLookup): the
// list opens by its button, and the chosen code goes into the cell.
class DelegadoLookup : public DelegadoGrade {
  Q_OBJECT
 public:
  // `abrirLista` gets the text typed so far and returns the chosen code.
  explicit DelegadoLookup(std::function<std::optional<QString>(const QString&)> abrirLista, QObject* pai = nullptr);
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
  void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override;

 private:
  std::function<std::optional<QString>(const QString&)> abrirLista_;
};

class GradeDados : public QTableView {
  Q_OBJECT
 public:
  GradeDados(ModeloConjunto& modelo, QWidget* pai = nullptr);

  ModeloConjunto& Modelo() const { return modelo_; }
  // Sizes the columns from their widths in characters for the current font,
  // wider where their title or the rows shown need more (a value up to half
  // again the width in characters).
  void AjustarColunas();
  // The size that shows every column at its widest and `linhas` rows
  // without scrolling.
  QSize TamanhoPara(int linhas) const;
  // True while a cell editor is open.
  bool Editando() const { return state() == QAbstractItemView::EditingState; }
  // Stores a pending edit of the current row (closing an open editor first).
  // False when storing failed.
  bool GravarLinha();
  // Moves to the next column (the first of the next row after the last one).
  void ProximaColuna();
  // Stores an open cell editor, then moves the focus to the next (or the
  // previous) control of the window.
  void SairPorTab(bool frente);
  // Uses `delegado` (owned by the grid) as the editor of the field's column.
  void DefinirEditor(const std::string& campo, DelegadoGrade* delegado);

 signals:
  // A double click anywhere on the rows (the current row is the one clicked).
  void duploClique();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
  bool edit(const QModelIndex& indice, EditTrigger gatilho, QEvent* evento) override;

 private:
  void SeguirConjunto(int linha);

  ModeloConjunto& modelo_;
  bool seguindo_ = false;  // moving the view to follow the dataset
};

}  // namespace ui
