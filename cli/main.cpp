// nfe: command-line tool over the NF-e library.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Comandos.h"

namespace {

const char* kAjuda =
    "nfe - ferramenta de linha de comando de NF-e\n"
    "\n"
    "Uso:\n"
    "  nfe ler [--regenerar] ARQUIVO...\n"
    "      Lê cada arquivo XML e imprime um vetor JSON com um elemento por documento:\n"
    "      {\"arquivo\": caminho, \"nfe\": {...}}. Com --regenerar, cada documento é\n"
    "      regravado em XML e o elemento ganha \"alertas\" e \"xml\".\n"
    "  nfe gerar ARQUIVO...\n"
    "      Regrava cada documento em XML, um por linha na saída padrão; os alertas\n"
    "      vão para a saída de erros, um por linha.\n"
    "  nfe validar [--esquemas PASTA] ARQUIVO...\n"
    "      Regrava cada documento e valida o XML contra o esquema oficial do seu\n"
    "      leiaute (pasta padrão: variável NFE_ESQUEMAS).\n"
    "  nfe portal [--pasta PASTA] PAGINA.txt\n"
    "      Converte o texto da página de resultado do portal nacional em um arquivo\n"
    "      XML de NF-e e imprime o caminho do arquivo gravado.\n"
    "  nfe --help\n"
    "      Mostra esta ajuda.\n"
    "\n"
    "Saída: 0 quando tudo deu certo; 1 quando a validação encontrou erros;\n"
    "2 quando um arquivo não pôde ser lido ou convertido (mensagem na saída de erros).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "ajuda") == 0) {
    std::fputs(kAjuda, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string comando = argv[1];
  const cli::Argumentos args(argv + 2, argv + argc);
  if (comando == "ler") return cli::ComandoLer(args);
  if (comando == "gerar") return cli::ComandoGerar(args);
  if (comando == "validar") return cli::ComandoValidar(args);
  if (comando == "portal") return cli::ComandoPortal(args);
  std::fprintf(stderr, "nfe: comando desconhecido: %s\n\n", argv[1]);
  std::fputs(kAjuda, stderr);
  return 2;
}
