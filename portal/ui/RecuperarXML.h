#pragma once
// "Recuperar XML" of the import window: the portal window, shown modally.

#include <functional>
#include <string>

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

}  // namespace portal::ui
