#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/Comandos.h"
#include "portal/ConversaoPortal.h"

namespace cli {

namespace {

int Uso(const std::string& motivo) {
  std::fprintf(stderr, "nfe portal: %s\nUso: nfe portal [--pasta PASTA] PAGINA.txt\n", motivo.c_str());
  return 2;
}

}  // namespace

int ComandoPortal(const Argumentos& args) {
  std::string pasta;
  std::string pagina;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--pasta") {
      if (i + 1 >= args.size()) return Uso("--pasta precisa de uma pasta");
      pasta = args[++i];
    } else if (args[i].starts_with("--")) {
      return Uso("opção desconhecida: " + args[i]);
    } else if (!pagina.empty()) {
      return Uso("informe um único arquivo de página");
    } else {
      pagina = args[i];
    }
  }
  if (pagina.empty()) return Uso("informe o arquivo com o texto da página");

  std::ifstream entrada(pagina, std::ios::binary);
  std::ostringstream texto;
  if (!entrada || !(texto << entrada.rdbuf())) {
    std::fprintf(stderr, "nfe portal: não foi possível ler %s\n", pagina.c_str());
    return 2;
  }
  try {
    const std::string caminho = portal::GerarXMLDaPagina(texto.str(), pasta);
    std::printf("%s\n", caminho.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nfe portal: %s: %s\n", pagina.c_str(), e.what());
    return 2;
  }
}

}  // namespace cli
