#pragma once
// "Recuperar XML" of the import window: the portal window, with what it
// handed over put in the form the import window takes. The two windows do
// not know each other; the program joins them here.

#include <QString>

#include <optional>
#include <string>
#include <variant>

#include "import/ui/TFrmImportaXML.h"
#include "portal/ui/ModuloPortal.h"

class QWidget;

namespace programa {

// Why the embedded browser cannot start, if it cannot: as root (`root`)
// Chromium needs its sandbox off (QTWEBENGINE_DISABLE_SANDBOX not empty,
// or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS), else it ends the
// process. Nothing when it can.
std::optional<std::string> NavegadorImpedido(bool root, const char* semSandbox, const char* opcoesChromium);

// The portal window's entry point from the library file `arquivo`, loaded
// for the rest of the process; or, when the file is missing, does not load
// (damaged, or a library it needs is missing) or lacks the entry point, the
// Portuguese reason, naming the file, with the loader's own text in
// parentheses.
std::variant<portal::ui::FuncaoAbrirPortal, std::string> CarregarPortal(const QString& arquivo);
// The portal window's library: in the folder KORVANE_BIBLIOTECAS names when
// set, else in the project's libraries' folder beside the program's bin/
// (where the package and the build folder both put it).
QString ArquivoDoPortal();

// Opens the portal window over `dono` and returns, once it has closed, what
// it handed over. When the browser cannot start (NavegadorImpedido) or its
// library cannot be loaded (CarregarPortal) it says so in an error box and
// returns nothing handed over. Without `configuracao` the settings come
// from the program's arguments and environment.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao = nullptr);

}  // namespace programa
