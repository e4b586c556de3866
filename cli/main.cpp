// nfe: command-line tool over the NF-e library.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* kAjuda =
    "nfe - ferramenta de linha de comando de NF-e\n"
    "\n"
    "Uso:\n"
    "  nfe --help              mostra esta ajuda\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kAjuda, stdout);
    return argc < 2 ? 1 : 0;
  }
  std::fprintf(stderr, "nfe: comando desconhecido: %s\n", argv[1]);
  std::fputs(kAjuda, stderr);
  return 2;
}
