#include "programa/Portal.h"

#include "portal/ui/RecuperarXML.h"

namespace programa {

importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao) {
  portal::ui::EntregaPortal entrega = portal::ui::AbrirPortal(dono, configuracao);
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  r.gerou = entrega.gerou;
  r.caminho = std::move(entrega.caminho);
  r.gerado = std::move(entrega.gerado);
  return r;
}

}  // namespace programa
