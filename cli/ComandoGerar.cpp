#include <cstdio>

#include "cli/Comandos.h"

namespace cli {

int ComandoGerar(const Argumentos&) {
  std::fputs("nfe gerar: ainda não disponível\n", stderr);
  return 2;
}

}  // namespace cli
