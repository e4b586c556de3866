#include <cstdio>

#include "cli/Comandos.h"

namespace cli {

int ComandoLer(const Argumentos&) {
  std::fputs("nfe ler: ainda não disponível\n", stderr);
  return 2;
}

}  // namespace cli
