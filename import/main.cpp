// The desktop program: start-up with an empty main window until the import
// window takes its place.
#include <QMainWindow>

#include "app/Inicio.h"

int main(int argc, char** argv) {
  return app::Executar(argc, argv, [](app::TDm&, const app::Argumentos&) -> std::unique_ptr<QWidget> {
    auto janela = std::make_unique<QMainWindow>();
    janela->setWindowTitle(QString::fromUtf8(app::kTituloAplicacao));
    janela->resize(657, 505);
    return janela;
  });
}
