#pragma once
// "Recuperar XML" of the import window: the portal window, with what it
// handed over put in the form the import window takes. The two windows do
// not know each other; the program joins them here.

#include <optional>
#include <string>

#include "import/ui/TFrmImportaXML.h"

class QWidget;

namespace portal {
struct ConfiguracaoPortal;
}

namespace programa {

// Why the embedded browser cannot start, if it cannot: as root (`root`)
// Chromium needs its sandbox off (QTWEBENGINE_DISABLE_SANDBOX not empty,
// or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS), else it ends the
// process. Nothing when it can.
std::optional<std::string> NavegadorImpedido(bool root, const char* semSandbox, const char* opcoesChromium);

// Opens the portal window over `dono` and returns, once it has closed, what
// it handed over. When the browser cannot start (NavegadorImpedido) it
// says so in an error box and returns nothing handed over. Without
// `configuracao` the settings come from the program's arguments and
// environment.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao = nullptr);

}  // namespace programa
