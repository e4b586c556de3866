/*
 * Each way out of the dialog sets the caller's flag before marking it closed, and the close box
 * takes the path of Cancelar.
 */
#include "import/DialogosSimples.h"

namespace importacao {

void DialogoConfirmaImportacao::Continuar() {
  confirmada_ = true;
  fechado_ = true;
}

void DialogoConfirmaImportacao::Cancelar() {
  confirmada_ = false;
  fechado_ = true;
}

void DialogoConfirmaImportacao::FecharPelaCaixa() { Cancelar(); }

bool DialogoConfirmaImportacao::Tecla(int codigo) {
  if (codigo != tecla::F5) return false;
  Continuar();
  return true;
}

}  // namespace importacao
