#pragma once
// "Recuperar XML" of the import window: the portal window, with what it
// handed over put in the form the import window takes. The two windows do
// not know each other; the program joins them here.

#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "import/ui/TFrmImportaXML.h"
#include "portal/ui/ModuloPortal.h"

class QWidget;



namespace programa {

// Why the embedded browser cannot start, if it cannot: as root (`root`)
// Chromium needs its sandbox off (QTWEBENGINE_DISABLE_SANDBOX not empty,
// or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS), else it ends the
// process. Nothing when it can.
std::optional<std::string> NavegadorImpedido(bool root, const char* semSandbox, const char* opcoesChromium);

// The portal window's entry point from the first of `candidatos` (library
// files) that loads and has it, or the Portuguese reason none did.
std::variant<portal::ui::FuncaoAbrirPortal, std::string> CarregarPortal(const std::vector<QString>& candidatos);
// Where the program looks for the portal window's library, in order.
std::vector<QString> LocaisDoPortal();

// Opens the portal window over `dono` and returns, once it has closed, what
// it handed over. When the browser cannot start (NavegadorImpedido) it
// says so in an error box and returns nothing handed over. Without
// `configuracao` the settings come from the program's arguments and
// environment.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao = nullptr);

}  // namespace programa
