#pragma once
// Start-up of the desktop program: the command line, the application
// object, the data module and the main window.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
class TDm;
}

namespace programa {

inline constexpr const char* kTituloAplicacao = "Importação de NFe";

struct Argumentos {
  std::string banco;       // --db, else KORVANE_DB, else "korvane.db"
  std::string operador;    // the last argument that is not an option ("" when none)
  std::string criarBanco;  // --criar-banco vazio|demo: build the database and leave
  bool ajuda = false;      // --help / -h
};

// Reads the arguments after the program's name. Options: "--db X" or
// "--db=X", "--criar-banco X" or "--criar-banco=X", "--help". Raises
// nfe::Erro for an option it does not know or one missing its value.
Argumentos LerArgumentos(const std::vector<std::string>& argumentos, const char* korvaneDb);

// Makes the main window once the data module is open; the program ends when
// the window closes.
using FabricaJanela = std::function<std::unique_ptr<QWidget>(app::TDm& dm, const Argumentos& argumentos)>;

// Runs the program: sets the application title "Importação de NFe", opens
// the database, creates the data module (a table that cannot be opened
// shows the store's message in a message box and ends with 1), creates the
// main window and runs the event loop until it closes. With --criar-banco it
// builds the empty or demo database instead, without a window, and reports
// on stderr. Returns the exit code.
// `mostrarErro` shows a start-up failure (tests replace the message box).
int Executar(int& argc, char** argv, const FabricaJanela& fabrica,
             const std::function<void(const std::string&)>& mostrarErro = {});

}  // namespace programa
