// nfe portal: converts a saved result page of the national portal into an
// NF-e XML file and prints the file's path.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Comandos.h"
#include "cli/Saida.h"
#include "nfe/TextoXML.h"
#include "nfe/Utf8.h"
#include "portal/ConversaoPortal.h"

namespace cli {

namespace {

// Returns the status, so that the argument loop can report a mistake and leave in one statement.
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
      // Checked before the index advances, since the folder is the next argument. Whatever follows
      // is taken as the folder, even text starting with dashes, and a repeated option replaces the
      // earlier one.
      if (i + 1 >= args.size()) return Uso("--pasta precisa de uma pasta");
      // When the option is absent the folder stays empty and goes to GerarXMLDaPagina as such.
      pasta = args[++i];
    } else if (args[i].starts_with("--")) {
      return Uso("opção desconhecida: " + nfe::utf8::Resumo(args[i]));
    } else if (!pagina.empty()) {
      // A second page is refused before any file is read.
      return Uso("informe um único arquivo de página");
    } else {
      pagina = args[i];
    }
  }
  if (pagina.empty()) return Uso("informe o arquivo com o texto da página");

  try {
    const std::string texto = nfe::LerBytes(pagina);
    if (texto.empty()) {
      std::fprintf(stderr, "nfe portal: O arquivo da página está vazio: %s; salve de novo o texto da página de resultado\n",
                   pagina.c_str());
      return 2;
    }
    const std::string caminho = portal::GerarXMLDaPagina(texto, pasta);
    Imprimir(caminho + "\n");
    return 0;
  } catch (const std::exception& e) {
    // Failures of both the reading and the conversion arrive here, so the page's path goes in
    // front to tell the user which input failed.
    std::fprintf(stderr, "nfe portal: %s: %s\n", pagina.c_str(), e.what());
    return 2;
  }
}

}  // namespace cli
