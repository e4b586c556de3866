#include "portal/ui/RecuperarXML.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <vector>

#include "import/ui/Caixas.h"
#include "portal/ConversaoPortal.h"
#include "portal/ui/TfrmSalvaXML.h"

namespace portal::ui {

void RecuperarXML(QWidget* dono, DestinoXMLPortal* destino) {
  std::vector<std::string> argumentos;
  for (const QString& a : QCoreApplication::arguments().mid(1)) argumentos.push_back(a.toStdString());
  ConfiguracaoPortal configuracao;
  try {
    configuracao = LerConfiguracaoPortal(argumentos, [](const char* nome) { return std::getenv(nome); });
  } catch (const std::exception& e) {
    importacao::ui::CaixaErro(dono, e.what());
    return;
  }
  TfrmSalvaXML janela(configuracao, destino, &GerarXMLDaPagina, dono);
  janela.exec();
}

}  // namespace portal::ui
