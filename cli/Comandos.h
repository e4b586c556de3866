#pragma once
// One function per subcommand of `nfe`; each takes the arguments after the
// subcommand's name and returns the process status.

#include <string>
#include <vector>

namespace cli {

using Argumentos = std::vector<std::string>;

int ComandoLer(const Argumentos& args);      // nfe ler [--regenerar] ARQUIVO...
int ComandoGerar(const Argumentos& args);    // nfe gerar ARQUIVO...
int ComandoValidar(const Argumentos& args);  // nfe validar [--esquemas PASTA] ARQUIVO...
int ComandoPortal(const Argumentos& args);   // nfe portal [--pasta PASTA] PAGINA.txt
int ComandoDanfe(const Argumentos& args);    // nfe danfe [--conferencia] ARQUIVO -o SAIDA.pdf (Qt builds)

}  // namespace cli
