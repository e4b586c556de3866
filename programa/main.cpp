// The desktop program: start-up opens the import window over the data
// module; "Recuperar XML" opens the portal window, "Notas Recebidas" the
// invoices fetched from the DF-e distribution, "Notas Lançadas" every invoice
// booked.
#include <memory>

#include "app/Dm.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/Inicio.h"
#include "programa/NotasLancadas.h"
#include "programa/NotasRecebidas.h"
#include "programa/Portal.h"
#include "programa/Usuario.h"
#include "programa/Tabelas.h"

int main(int argc, char** argv) {
  auto janelaPrincipal = [](app::TDm& dm, const programa::Argumentos& argumentos) -> std::unique_ptr<QWidget> {
    // With no name on the command line the system login signs the log.
    const std::string operador = programa::NomeOperador(argumentos.operador);
    auto janela = std::make_unique<importacao::ui::TFrmImportaXML>(dm, operador);
    janela->setWindowTitle(
        QString::fromStdString(programa::TituloComOperador(janela->windowTitle().toStdString(), operador)));
    janela->DefinirPortal([](QWidget* dono) { return programa::AbrirPortal(dono); });
    programa::LigarNotasRecebidas(*janela, dm.conexao());
    programa::LigarNotasLancadas(*janela, dm.conexao());
    return janela;
  };
  return programa::Executar(argc, argv, janelaPrincipal, {}, &programa::PrepararTabelasDaFerramenta);
}
