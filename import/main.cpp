// The desktop program: start-up opens the import window over the data
// module; "Recuperar XML" opens the portal window.
#include <memory>

#include "app/Dm.h"
#include "app/Inicio.h"
#include "import/ui/TFrmImportaXML.h"
#include "portal/ui/RecuperarXML.h"

int main(int argc, char** argv) {
  return app::Executar(argc, argv, [](app::TDm& dm, const app::Argumentos& argumentos) -> std::unique_ptr<QWidget> {
    auto janela = std::make_unique<importacao::ui::TFrmImportaXML>(dm, argumentos.operador);
    janela->DefinirPortal([](QWidget* dono) { return portal::ui::AbrirPortal(dono); });
    return janela;
  });
}
