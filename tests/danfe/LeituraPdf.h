#pragma once
// Reading a PDF back the way a person or a scanner does: its text
// (pdftotext), its number of pages (pdfinfo) and the barcodes on a page
// rendered at 300 dpi (pdftoppm, zbarimg).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "RodarNfe.h"

namespace teste {

// A private folder for one test's files, removed at the end.
struct PastaTemporaria {
  std::filesystem::path caminho;
  explicit PastaTemporaria(const std::string& nome)
      : caminho(std::filesystem::temp_directory_path() / (nome + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(caminho);
    std::filesystem::create_directories(caminho);
  }
  ~PastaTemporaria() { std::filesystem::remove_all(caminho); }
  std::string operator/(const std::string& f) const { return (caminho / f).string(); }
};

inline std::string Aspas(const std::string& s) { return "'" + s + "'"; }

// The text in content order (-raw), so the lines of one wrapped cell stay together.
inline std::string TextoDoPdf(const std::string& pdf) {
  return RodarComando("pdftotext -raw -enc UTF-8 " + Aspas(pdf) + " -").out;
}

inline int PaginasDoPdf(const std::string& pdf) {
  const std::string info = RodarComando("pdfinfo " + Aspas(pdf)).out;
  const auto p = info.find("Pages:");
  return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
}

// The barcodes zbarimg reads on page `pagina` (1-based), one per line.
inline std::string CodigosDeBarras(const std::string& pdf, int pagina = 1) {
  const std::string png = pdf + "_p" + std::to_string(pagina);
  RodarComando("pdftoppm -r 300 -png -singlefile -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) +
               " " + Aspas(pdf) + " " + Aspas(png));
  auto s = RodarComando("zbarimg -q --raw " + Aspas(png + ".png")).out;
  std::filesystem::remove(png + ".png");
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Without any blank: a description wrapped over lines still matches.
inline std::string SemBrancos(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

}  // namespace teste
