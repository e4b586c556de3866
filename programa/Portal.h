#pragma once
// "Recuperar XML" of the import window: the portal window, with what it
// handed over put in the form the import window takes. The two windows do
// not know each other; the program joins them here.

#include "import/ui/TFrmImportaXML.h"

class QWidget;

namespace portal {
struct ConfiguracaoPortal;
}

namespace programa {

// Opens the portal window over `dono` and returns, once it has closed, what
// it handed over. Without `configuracao` the settings come from the
// program's arguments and environment.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao = nullptr);

}  // namespace programa
