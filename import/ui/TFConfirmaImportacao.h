#pragma once
// "Importação Nota Fiscal": the list of supplier items with their destination
// products and quantities (the in-memory `Resultado`), the question
// "Confirma Importação da Nota Fiscal ?" and the buttons "Continuar (F5)" and
// "Cancelar". The answer goes to the logic object (the shared flag); the
// list may be edited, which touches only the in-memory rows.

#include <memory>

#include "ui/DialogoCancelavel.h"

class QPushButton;

namespace app {
class ConjuntoDados;
}
namespace importacao {
class DialogoConfirmaImportacao;
}

namespace ui {
class GradeDados;
class ModeloConjunto;
}  // namespace ui

namespace importacao::ui {

class TFConfirmaImportacao : public ::ui::DialogoCancelavel {
  Q_OBJECT
 public:
  // `resultado` is the data module's confirmation list; both must outlive the window.
  TFConfirmaImportacao(DialogoConfirmaImportacao& dialogo, app::ConjuntoDados& resultado, QWidget* pai = nullptr);
  ~TFConfirmaImportacao() override;

  ::ui::GradeDados* grade() const { return grade_; }
  QPushButton* continuar() const { return continuar_; }
  QPushButton* cancelar() const { return cancelar_; }

 protected:
  void AoCancelar() override;  // "Cancelar", Escape, the close box
  void showEvent(QShowEvent* evento) override;

 private:
  DialogoConfirmaImportacao& dialogo_;
  std::unique_ptr<::ui::ModeloConjunto> modelo_;
  ::ui::GradeDados* grade_;
  QPushButton* continuar_;
  QPushButton* cancelar_;
};

}  // namespace importacao::ui
