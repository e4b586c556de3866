#pragma once
// A lookup field: an edit with a button that opens a list (ListaLookup) and
// puts the chosen code into the edit. The list opens by the button, by
// Alt+Down, or, while `AbrirAoDigitar` says so, as soon as the operator
// types (the list then starts on the first row matching what was typed).
// What the list is and what choosing does is the owner's business, through
// the callback; this widget only holds the text and the key handling.

#include <functional>
#include <optional>

#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace ui {

class EditLookup : public QWidget {
  Q_OBJECT
 public:
  explicit EditLookup(QWidget* pai = nullptr);

  QLineEdit* edit() const { return edit_; }
  QToolButton* botao() const { return botao_; }
  QString text() const { return edit_->text(); }
  void setText(const QString& texto) { edit_->setText(texto); }

  // Opens the list with the text typed so far; returns the chosen code, or
  // nothing when the operator cancelled.
  std::function<std::optional<QString>(const QString& digitado)> abrirLista;
  // Whether typing opens the list (F2 in the dialog switches it on).
  std::function<bool()> abrirAoDigitar;

  // Opens the list now; true when a code was chosen (and is in the edit).
  bool AbrirLista();

 signals:
  void escolhido(const QString& codigo);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QLineEdit* edit_;
  QToolButton* botao_;
};

}  // namespace ui
