// The desktop program: start-up opens the import window over the data
// module; "Recuperar XML" opens the portal window.
#include <memory>

#include "app/Dm.h"
#include "app/Inicio.h"
#include "import/ui/TFrmImportaXML.h"
#include "portal/ui/RecuperarXML.h"

namespace {

// The portal window of "Recuperar XML": the invoice it converted goes into
// the file field and the timer processes it once the window has closed.
importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono) {
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  portal::ui::DestinoPorFuncoes destino;
  destino.aoEntregar = [&r](const std::string& copia, const std::string&) { r.caminho = copia; };
  destino.aoLigarTemporizador = [&r] { r.gerou = true; };
  portal::ui::RecuperarXML(dono, &destino);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  return app::Executar(argc, argv, [](app::TDm& dm, const app::Argumentos& argumentos) -> std::unique_ptr<QWidget> {
    auto janela = std::make_unique<importacao::ui::TFrmImportaXML>(dm, argumentos.operador);
    janela->DefinirPortal(&AbrirPortal);
    return janela;
  });
}
