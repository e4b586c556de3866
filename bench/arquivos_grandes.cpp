// Writes the two large inputs the memory check of `nfe ler` reads: one
// invoice of at least 60 MB (the benchmark invoice with its first item
// repeated) and a file of 2,000 documents (a real 5-item invoice repeated).
// They are made when the check runs and never kept in the repository.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/NotaComItens.h"
#include "nfe/TextoXML.h"

namespace {

void Gravar(const std::string& caminho, const std::string& texto) {
  std::ofstream f(caminho, std::ios::binary);
  f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
  if (!f) throw std::runtime_error("não foi possível gravar " + caminho);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Uso: arquivos_grandes PASTA\n", stderr);
    return 2;
  }
  const std::string pasta = argv[1];
  try {
    // The size of one item, from two invoices that differ by one item.
    const std::size_t porItem = bench::NotaComItens(11).size() - bench::NotaComItens(10).size();
    const auto itens = static_cast<int>(60u * 1024 * 1024 / porItem + 1);
    Gravar(pasta + "/nota_60mb.xml", bench::NotaComItens(itens));

    const std::string nota =
        nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml");
    std::string lote;
    lote.reserve((nota.size() + 1) * 2000);
    for (int i = 0; i < 2000; ++i) lote += nota + "\n";
    Gravar(pasta + "/2000_documentos.xml", lote);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arquivos_grandes: %s\n", e.what());
    return 1;
  }
  return 0;
}
