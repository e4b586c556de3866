// Loading an NF-e text of 10, 99 and 990 items into the document model, next
// to libxml2 and pugixml parsing the same text into a tree. Goals: the load
// costs at most three times pugixml's parse and never more than libxml2's,
// and stays linear in the size of the file (990 items at most 11 times 99).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <pugixml.hpp>
#include <string>

#include "bench/NotaComItens.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"

namespace {

using bench::NotaComItens;

void BM_Carregar(benchmark::State& state) {
  const int itens = static_cast<int>(state.range(0));
  const std::string texto = NotaComItens(itens);
  for (auto _ : state) {
    nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
    componente.NotasFiscais.CarregarDeTexto(texto, "bench.xml");
    if (componente.NotasFiscais[0].NFe.Det.Count() != itens) state.SkipWithError("itens lidos errados");
    benchmark::DoNotOptimize(componente);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

void BM_Libxml2(benchmark::State& state) {
  const std::string texto = NotaComItens(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "bench.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) state.SkipWithError("libxml2 recusou o texto");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

// pugixml's DOM parse with its default options (entities and end-of-line
// handling on), from the same bytes.
void BM_Pugixml(benchmark::State& state) {
  const std::string texto = NotaComItens(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(texto.data(), texto.size())) state.SkipWithError("pugixml recusou o texto");
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

}  // namespace

BENCHMARK(BM_Carregar)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pugixml)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
