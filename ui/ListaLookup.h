#pragma once
// The list of a lookup field: a modal window over a dataset (products,
// suppliers, groups, fiscal codes) with its columns, rows selected whole,
// "&OK" and "&Cancelar". Enter or a double click choose the row. Rows are
// read as the list scrolls, so a table of any size opens at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "ui/ModeloConjunto.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace ui {

class ListaLookup : public QDialog {
  Q_OBJECT
 public:
  // `campoResultado` is the field whose text the list returns (CODIGO).
  ListaLookup(const QString& titulo, app::ConjuntoDados& conjunto, std::vector<ColunaGrade> colunas,
              std::string campoResultado, QWidget* pai = nullptr);
  ~ListaLookup() override;

  // Puts the selection on the first row whose `campo` begins with `texto`.
  void Procurar(const std::string& campo, const QString& texto);
  // Adds the field "Procurar" (object name "procura") above the list, with
  // the focus: each text typed calls `filtrar`, which re-opens the dataset
  // on the rows that match, and the list shows them from the first. Down
  // goes to the list; Enter chooses the current row.
  void DefinirFiltro(std::function<void(const QString&)> filtrar);
  QLineEdit* procura() const { return procura_; }
  // At most this many pixels high (the window keeps its width).
  void LimitarAltura(int pixels);
  // The chosen row's text of `campoResultado`; empty when cancelled.
  std::optional<std::string> Escolhido() const { return escolhido_; }

  QTableView* tabela() const { return tabela_; }
  QPushButton* ok() const { return ok_; }
  QPushButton* cancelar() const { return cancelar_; }

 protected:
  void accept() override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  std::unique_ptr<ModeloConjunto> modelo_;
  std::string campoResultado_;
  std::optional<std::string> escolhido_;
  QTableView* tabela_;
  QPushButton* ok_;
  QPushButton* cancelar_;
  QLineEdit* procura_ = nullptr;
  std::function<void(const QString&)> filtrar_;
};

}  // namespace ui
