#pragma once
// "Recuperar XML": the portal window, shown modally over the window that asks.

#include <functional>
#include <optional>
#include <string>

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

// What the portal window handed over by the time it closed.
struct EntregaPortal {
  bool gerou = false;                  // it converted an invoice (LigarTemporizador)
  std::optional<std::string> caminho;  // the copy in "XML Compras"
  std::string gerado;                  // the conversion's own file
};

// The portal window over `dono`, and what it handed over once it has closed.
// Without `configuracao` the settings come from the program's arguments and
// environment.
EntregaPortal AbrirPortal(QWidget* dono, const ConfiguracaoPortal* configuracao = nullptr);

}  // namespace portal::ui
