// nfe: command-line tool over the NF-e library.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Comandos.h"
#include "cli/Saida.h"
#include "nfe/Utf8.h"

namespace {

// The preprocessor runs before adjacent string literals are joined, so the danfe lines enter this
// one text under the same macro that guards the danfe command in main.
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
    "  nfe validar [--esquemas PASTA] [--regenerado] ARQUIVO...\n"
    "      Valida cada documento, como o arquivo o traz, contra o esquema oficial do\n"
    "      seu leiaute (pasta padrão: variável NFE_ESQUEMAS) e confere se a soma dos\n"
    "      itens bate com o total. Com --regenerado, valida o XML regravado.\n"
    "  nfe portal [--pasta PASTA] PAGINA.txt\n"
    "      Converte o texto da página de resultado do portal nacional em um arquivo\n"
    "      XML de NF-e e imprime o caminho do arquivo gravado.\n"
  #ifdef KORVANE_NFE_DANFE
    "  nfe danfe [--conferencia] ARQUIVO -o SAIDA.pdf\n"
    "      Grava em SAIDA.pdf o DANFE de cada NF-e (modelo 55) do arquivo, em\n"
    "      retrato A4; com --conferencia, a folha de conferência de recebimento\n"
    "      dos itens. Sem tela, desenha com a plataforma offscreen do Qt.\n"
#endif
    "  nfe --help\n"
    "      Mostra esta ajuda.\n"
    "\n"
    "Um arquivo sem nenhuma NF-e é um erro. Em ler e gerar, uma nota cujos itens\n"
    "não somam o total sai com um aviso na saída de erros.\n"
    "\n"
    "Saída: 0 quando tudo deu certo; 1 quando a validação encontrou erros;\n"
    "2 quando um arquivo não pôde ser lido, convertido ou gravado (mensagem na\n"
    "saída de erros).\n";

}  // namespace

// Picks the command from argv[1] and hands it the remaining arguments. The command's status passes
// through Concluir, which may replace it by 2, so a validation result of 1 is lost when the output
// could not be written.
int main(int argc, char** argv) {
  // Without a command there is no argv[1] to compare. The help goes to stderr because this counts
  // as an error, while --help prints it to stdout with status 0.
  if (argc < 2) {
    std::fputs(kAjuda, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "ajuda") == 0) {
    cli::Imprimir(kAjuda);
    return cli::Concluir(0);
  }
  const std::string comando = argv[1];
  // The range starts after the command name; for "nfe ler" alone argc is 2 and the range is empty.
  const cli::Argumentos args(argv + 2, argv + argc);
  // Every command ends by checking that what it printed really was written.
  if (comando == "ler") return cli::Concluir(cli::ComandoLer(args));
  // The command's result is Concluir's argument, so the command has finished printing before
  // stdout is closed.
  if (comando == "gerar") return cli::Concluir(cli::ComandoGerar(args));
  if (comando == "validar") return cli::Concluir(cli::ComandoValidar(args));
  if (comando == "portal") return cli::Concluir(cli::ComandoPortal(args));
#ifdef KORVANE_NFE_DANFE
  if (comando == "danfe") return cli::Concluir(cli::ComandoDanfe(args));
#endif
  // Nothing has gone to stdout on this path, so it returns without Concluir.
  std::fprintf(stderr, "nfe: comando desconhecido: %s\n\n", nfe::utf8::Resumo(argv[1]).c_str());
  std::fputs(kAjuda, stderr);
  return 2;
}
