#pragma once
// A dialog of a booking that always has a way out: Escape, the close box and
// its "&Cancelar" button all mean Cancelar (the dialog ends Rejected), and
// Enter presses no button by itself.
//
// Qt makes the first button of a dialog its default, so Enter in any field
// presses it ("Continuar", "OK"); here no button is ever a default: Enter on
// a focused button presses that button (the operator went to it), Enter
// elsewhere does what the dialog's own key handling says (moving to the next
// field) or nothing. Escape closes the dialog only when the control holding
// the focus did not use it (an open grid cell or drop-down closes first).
//
// reject() is final: a derived dialog cannot give Escape or the close box
// another meaning (storing, checking a price). What Cancelar means for the
// work in progress is the caller's business: exec() returns Rejected and
// Cancelado() is true; nothing the dialog was given should be stored then.

#include <QDialog>

class QPushButton;

namespace ui {

class DialogoCancelavel : public QDialog {
  Q_OBJECT
 public:
  explicit DialogoCancelavel(QWidget* pai = nullptr, Qt::WindowFlags flags = {});

  // The "&Cancelar" button (object name "cancelar"), made on first use, a
  // child of the dialog for the caller to lay out. It holds Alt+C: another
  // button of the dialog takes another letter ("C&ontinuar (F5)").
  QPushButton* BotaoCancelar();
  // True when the dialog ended by Cancelar (button, Escape or close box).
  bool Cancelado() const { return cancelado_; }

  void reject() final;
  void setVisible(bool visivel) override;

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  // The dialog's own end other than Cancelar (its "Continuar").
  void Continuar() { QDialog::accept(); }
  // Told once the dialog is cancelled, before it closes: a derived dialog
  // tells its logic here (it may not refuse or store anything).
  virtual void AoCancelar() {}

 private:
  QPushButton* cancelar_ = nullptr;
  bool cancelado_ = false;
};

// Makes none of the push buttons `janela` has now a default button, nor one
// when it gets the focus (Qt's autoDefault): Enter then presses no button
// the operator did not go to. DialogoCancelavel does it each time it shows.
void SemBotaoPadrao(QWidget& janela);

}  // namespace ui
