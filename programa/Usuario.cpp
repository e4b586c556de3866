/*
 * Finds the operator's name for the program, falling back from the name given to the system
 * account, then to the environment, and puts it in window titles.
 */
#include "programa/Usuario.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "nfe/Texto.h"

namespace programa {

std::string LoginDoSistema() {
  std::vector<char> area(16384);
  passwd conta{};
  passwd* achada = nullptr;
  // A zero return with achada null means no such account, so both are tested. pw_name points into
  // area, hence the copy returned.
  if (::getpwuid_r(::getuid(), &conta, area.data(), area.size(), &achada) == 0 && achada && achada->pw_name &&
      *achada->pw_name)
    return achada->pw_name;
  // A container's user without an entry in /etc/passwd.
  for (const char* variavel : {"USER", "LOGNAME"}) {
    const char* v = std::getenv(variavel);
    if (!v) continue;
    // A blank value counts as unset: USER "  " with LOGNAME "caixa1" gives "caixa1".
    if (const std::string_view nome = nfe::texto::Aparar(v); !nome.empty()) return std::string(nome);
  }
  return {};
}

std::string NomeOperador(std::string_view informado) {
  const std::string_view nome = nfe::texto::Aparar(informado);
  return nome.empty() ? LoginDoSistema() : std::string(nome);
}

std::string TituloComOperador(std::string_view titulo, std::string_view operador) {
  if (operador.empty()) return std::string(titulo);
  return std::string(titulo) + " — " + std::string(operador);
}

}  // namespace programa
