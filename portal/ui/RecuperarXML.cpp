/*
 * Opens the portal window modally and, in AbrirPortal, turns what it delivers into a plain value.
 * AbrirPortal supplies a destination that records the hand-off, the two-argument RecuperarXML
 * gathers the settings, and the three-argument one builds the window and blocks until it closes.
 */
#include "portal/ui/RecuperarXML.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <vector>

#include "portal/ConversaoPortal.h"
#include "portal/ui/TfrmSalvaXML.h"
#include "ui/Caixas.h"

namespace portal::ui {

void RecuperarXML(QWidget* dono, DestinoXMLPortal* destino) {
  std::vector<std::string> argumentos;
  for (const QString& a : QCoreApplication::arguments().mid(1)) argumentos.push_back(a.toStdString());
  ConfiguracaoPortal configuracao;
  try {
    configuracao = LerConfiguracaoPortal(argumentos, [](const char* nome) { return std::getenv(nome); });
  } catch (const std::exception& e) {
    ::ui::CaixaErro(dono, e.what());
    return;
  }
  RecuperarXML(dono, destino, configuracao);
}

void RecuperarXML(QWidget* dono, DestinoXMLPortal* destino, const ConfiguracaoPortal& configuracao) {
  // On the stack, so the window is destroyed on return and not left as a child of `dono`.
  TfrmSalvaXML janela(configuracao, destino, &GerarXMLDaPagina, dono);
  janela.exec();
}

EntregaPortal AbrirPortal(QWidget* dono, const ConfiguracaoPortal* configuracao) {
  // The hand-off is kept until the window has closed: the import window's
  // timer must count its second from then, not from inside the modal loop.
  EntregaPortal r;
  DestinoPorFuncoes destino;
  destino.aoEntregar = [&r](const std::string& copia, const std::string& gerado) {
    r.caminho = copia;
    r.gerado = gerado;
  };
  destino.aoLigarTemporizador = [&r] { r.gerou = true; };
  if (configuracao)
    RecuperarXML(dono, &destino, *configuracao);
  else
    RecuperarXML(dono, &destino);
  // After a bad setting neither callback ran, so `r` keeps its defaults: gerou false and no
  // caminho.
  return r;
}

}  // namespace portal::ui
