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

bool DialogoMensagemErro::Tecla(int codigo) {
  if (codigo != tecla::Enter && codigo != tecla::Esc) return false;
  Fechar();
  return true;
}

void DialogoMensagemErro::Fechar() {
  if (fechado_) return;
  fechado_ = true;
  if (aoFechar_) aoFechar_();
}

}  // namespace importacao
