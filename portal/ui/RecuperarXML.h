#pragma once
// "Recuperar XML" of the import window: the portal window, shown modally.

#include <functional>
#include <string>

#include "import/ui/TFrmImportaXML.h"
#include "portal/ConfiguracaoPortal.h"
#include "portal/LogicaSalvaXML.h"

class QWidget;

namespace portal::ui {

// A DestinoXMLPortal over two functions (either may be empty).
class DestinoPorFuncoes : public DestinoXMLPortal {
 public:
  std::function<void(const std::string& copia, const std::string& gerado)> aoEntregar;
  std::function<void()> aoLigarTemporizador;

  void EntregarXML(const std::string& copia, const std::string& gerado) override {
    if (aoEntregar) aoEntregar(copia, gerado);
  }
  void LigarTemporizador() override {
    if (aoLigarTemporizador) aoLigarTemporizador();
  }
};

// Opens TfrmSalvaXML over `dono` and returns when it closes (the window is
// destroyed then). The portal settings come from the program's arguments
// and environment (LerConfiguracaoPortal); a bad setting is shown in an
// error box and the window does not open. The converted invoice goes to
// `destino` (may be null).
void RecuperarXML(QWidget* dono, DestinoXMLPortal* destino);
// The same with the given settings.
void RecuperarXML(QWidget* dono, DestinoXMLPortal* destino, const ConfiguracaoPortal& configuracao);

// "Recuperar XML" as the import window runs it (TFrmImportaXML::DefinirPortal):
// the portal window over `dono`, and what it handed over once it has closed.
// Without `configuracao` the settings come from the program's arguments and
// environment.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const ConfiguracaoPortal* configuracao = nullptr);

}  // namespace portal::ui
