// nfe gerar: the regenerated XML of every document, one per line.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Comandos.h"
#include "nfe/NFeNotasFiscais.h"

namespace cli {

int ComandoGerar(const Argumentos& args) {
  if (args.empty()) {
    std::fputs("Uso: nfe gerar ARQUIVO...\n", stderr);
    return 2;
  }
  int status = 0;
  for (const auto& arquivo : args) {
    nfe::TComponenteNFe componente;
    try {
      componente.NotasFiscais.CarregarDeArquivo(arquivo, true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", arquivo.c_str(), e.what());
      status = 2;
      continue;
    }
    for (int i = 0; i < componente.NotasFiscais.Count(); ++i) {
      const auto& nota = componente.NotasFiscais[i];
      std::fwrite(nota.XML.data(), 1, nota.XML.size(), stdout);
      std::fputc('\n', stdout);
      std::fwrite(nota.Alertas.data(), 1, nota.Alertas.size(), stderr);
    }
  }
  return status;
}

}  // namespace cli
