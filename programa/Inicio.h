#pragma once
// Start-up of the desktop program: the command line, the application
// object, the data module and the main window.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
class Conexao;
class TDm;
}

namespace programa {

inline constexpr const char* kTituloAplicacao = "Importação de NFe";
inline constexpr const char* kPropriedadeResumo = "resumoLancamento";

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
// the window closes, unless the window, closing, left a text in its property
// kPropriedadeResumo (what it booked): then a fresh window is made and shows
// that text in a box over it.
using FabricaJanela = std::function<std::unique_ptr<QWidget>(app::TDm& dm, const Argumentos& argumentos)>;

// Runs the program: sets the application title "Importação de NFe", the
// Brazilian formats and Qt's Portuguese texts (nfe/Localidade.h), checks
// and opens the database, creates the data module, then the main window,
// and runs the event loop until it closes (again for a fresh window after
// each booking, see FabricaJanela). A database that is missing (never
// created here), foreign, damaged, locked, without the system's tables or
// unreachable ends the program with 1 after its Portuguese message went to
// stderr and to an error box (none on an invisible screen, where nobody
// could close it). With --criar-banco it builds the empty or demo database
// instead, without a window, and reports on stderr. A wrong command line
// ends with 2 before anything is opened. Returns the exit code.
// `mostrarErro` shows a start-up failure instead of the box (tests).
// `prepararBanco` runs once the data module is open, before any window (the
// tool's own tables, see programa/Tabelas.h); what it raises ends the
// program with 1 and its message, as a database that cannot be used does.
int Executar(int& argc, char** argv, const FabricaJanela& fabrica,
             const std::function<void(const std::string&)>& mostrarErro = {},
             const std::function<void(app::Conexao&)>& prepararBanco = {});

}  // namespace programa
