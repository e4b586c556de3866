#include "portal/ui/ModuloPortal.h"

extern "C" __attribute__((visibility("default"))) void korvane_abrir_portal(
    QWidget* dono, const portal::ConfiguracaoPortal* configuracao, portal::ui::EntregaPortal* saida) {
  *saida = portal::ui::AbrirPortal(dono, configuracao);
}

// The declared type and the definition must agree.
static_assert(std::is_same_v<decltype(&korvane_abrir_portal), portal::ui::FuncaoAbrirPortal>);
