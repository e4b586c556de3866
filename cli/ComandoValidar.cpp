#include <cstdio>

#include "cli/Comandos.h"

namespace cli {

int ComandoValidar(const Argumentos&) {
  std::fputs("nfe validar: ainda não disponível\n", stderr);
  return 2;
}

}  // namespace cli
