// nfe gerar: the regenerated XML of every document, one per line; the
// writer's alerts on standard error.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Comandos.h"
#include "cli/Saida.h"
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
    nfe::TNotasFiscais& notas = componente.NotasFiscais;
    int lidas = 0;
    try {
      notas.CarregarDeArquivo(arquivo, true);
      lidas = notas.Count();
      if (lidas == 0) {
        std::fprintf(stderr, "%s\n", SemNFe(arquivo).c_str());
        status = 2;
      }
    } catch (const std::exception& e) {
      // The documents before the failing one are still written.
      status = 2;
      lidas = notas.Count() > 0 ? notas.Count() - 1 : 0;
      std::fprintf(stderr, "%s\n", ComErro(arquivo, notas, e).c_str());
    }
    for (int i = 0; i < lidas; ++i) {
      const auto& nota = notas[i];
      if (const std::string d = Divergencia(nota); !d.empty()) {
        std::fprintf(stderr, "%s: aviso: %s\n", NomeDoDocumento(arquivo, i, nota).c_str(), d.c_str());
      }
      Imprimir(nota.XML);
      Imprimir("\n");
      std::fwrite(nota.Alertas.data(), 1, nota.Alertas.size(), stderr);
    }
  }
  return status;
}

}  // namespace cli
