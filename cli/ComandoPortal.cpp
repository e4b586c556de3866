#include <cstdio>

#include "cli/Comandos.h"

namespace cli {

int ComandoPortal(const Argumentos&) {
  std::fputs("nfe portal: ainda não disponível\n", stderr);
  return 2;
}

}  // namespace cli
