#pragma once
// The portal window's entry point as the desktop program finds it in the
// loaded library: one function with C linkage, so that it is looked up by
// a fixed name.

#include "portal/ui/RecuperarXML.h"

class QWidget;

namespace portal::ui {

// The function's name in the library (libkorvane_portal_ui.so).
inline constexpr const char* kFuncaoAbrirPortal = "korvane_abrir_portal";

// AbrirPortal(dono, configuracao), its result written to `*saida`.
using FuncaoAbrirPortal = void (*)(QWidget* dono, const ConfiguracaoPortal* configuracao, EntregaPortal* saida);

}  // namespace portal::ui
