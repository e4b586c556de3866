#include "portal/DialogoMensagemErro.h"

#include "ui/Teclas.h"

namespace portal {

AreaJanela Centralizar(const AreaJanela& area, int largura, int altura) {
  // Integer division truncates toward zero, as the window's arithmetic does.
  return {area.esquerda + (area.largura - largura) / 2, area.topo + (area.altura - altura) / 2, largura, altura};
}

bool DialogoMensagemErro::Tecla(int codigo) {
  if (codigo != ::ui::tecla::Enter && codigo != ::ui::tecla::Esc) return false;
  Fechar();
  return true;
}

void DialogoMensagemErro::Fechar() {
  if (fechado_) return;
  fechado_ = true;
  if (aoFechar_) aoFechar_();
}

}  // namespace portal
