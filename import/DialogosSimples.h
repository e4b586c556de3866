#pragma once
// The dialog that touches no table: the import confirmation ("Importação
// Nota Fiscal"). The object is created anew for one showing; the window that
// shows it calls these operations.

#include "import/RegrasDialogos.h"

namespace importacao {

// "Importação Nota Fiscal": Confirmada() is the answer, true only after
// "Continuar".
class DialogoConfirmaImportacao {
 public:

  // "Continuar (F5)": confirms and closes.
  void Continuar();
  // "Cancelar": refuses and closes.
  void Cancelar();
  // The close box refuses too: leaving the dialog without answering must not
  // book the invoice.
  void FecharPelaCaixa();
  // F5 anywhere is "Continuar"; returns true when the key was used.
  bool Tecla(int codigo);

  bool Fechado() const { return fechado_; }
  bool Confirmada() const { return confirmada_; }

 private:
  bool confirmada_ = false;
  bool fechado_ = false;
};

}  // namespace importacao
