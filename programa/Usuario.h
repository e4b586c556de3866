#pragma once
// Who is working at the desk: the name given on the command line, or the
// system login when none was given, so that the log of each booking
// (Log.USUARIO) and the window's title always say who did it.

#include <string>
#include <string_view>

namespace programa {

// The login of the account running the program: its name in the system's
// user database (the real user id), else the environment's USER, else
// LOGNAME; "" when none says.
std::string LoginDoSistema();

// `informado` (the command line's name) without surrounding blanks, or the
// system login when it is empty.
std::string NomeOperador(std::string_view informado);

// The main window's title naming who is working ("Importação de NFe —
// MARIA"); the bare title when `operador` is empty.
std::string TituloComOperador(std::string_view titulo, std::string_view operador);

}  // namespace programa
