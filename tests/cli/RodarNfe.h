#pragma once
// Running the built nfe tool from a test, as other programs run it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace teste {

struct Saida {
  int status;
  std::string out, err;
};

// The file's bytes; "" when it cannot be read.
inline std::string LerArquivo(const std::filesystem::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs a shell command: its exit status, standard output and error output.
// The error output goes through a file of this process (ctest runs the test
// programs in parallel).
inline Saida RodarComando(const std::string& comando) {
  const auto erros =
      std::filesystem::temp_directory_path() / ("korvane_cli_erros_" + std::to_string(getpid()) + ".txt");
  FILE* p = popen(("{ " + comando + "; } 2>'" + erros.string() + "'").c_str(), "r");
  if (p == nullptr) return {-1, {}, "popen falhou"};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = pclose(p);
  Saida s{WIFEXITED(st) ? WEXITSTATUS(st) : -1, out, LerArquivo(erros)};
  std::filesystem::remove(erros);
  return s;
}

}  // namespace teste
