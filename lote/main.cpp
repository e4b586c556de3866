// korvane-importar: books the invoices that need nobody (for cron or by hand).
#include <QCoreApplication>

#include <cstdlib>

#include "lote/ComandoImportar.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return lote::ComandoImportar(args, [](const char* nome) { return std::getenv(nome); });
}
