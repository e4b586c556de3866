// korvane-dfe: one query cycle of the DF-e distribution (for cron).
#include <QCoreApplication>

#include <cstdlib>

#include "dfe/comando/ComandoDFe.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dfe::ComandoDFe(args, [](const char* nome) { return std::getenv(nome); });
}
