// Regeneration of an NF-e of 10, 99 and 990 items (the writer alone, and the
// load with regeneration against the load without it), next to libxml2 and
// pugixml parsing and serialising the same text. Goals: the load with
// regeneration costs at most three times pugixml's parse and save, and its
// cost stays linear in the items.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/NotaComItens.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/NFeW.h"
#include "nfe/TextoXML.h"

namespace {

using bench::NotaComItens;

// Each round loads the same text into a new component, so no invoices pile up; building and
// destroying the component are timed too.
void Carregar(benchmark::State& state, bool regenerar) {
  const int itens = static_cast<int>(state.range(0));
  const std::string texto = NotaComItens(itens);
  for (auto _ : state) {
    nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
    componente.NotasFiscais.CarregarDeTexto(texto, "bench.xml", regenerar);
    // SkipWithError does not leave the body: the current round still runs to its end, and the loop
    // stops after it.
    if (componente.NotasFiscais[0].NFe.Det.Count() != itens) state.SkipWithError("itens lidos errados");
    benchmark::DoNotOptimize(componente);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

void BM_CarregarSemRegenerar(benchmark::State& state) { Carregar(state, false); }
void BM_CarregarComRegeneracao(benchmark::State& state) { Carregar(state, true); }

// The writer alone on a document already read.
void BM_Escrever(benchmark::State& state) {
  const int itens = static_cast<int>(state.range(0));
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  componente.NotasFiscais.CarregarDeTexto(NotaComItens(itens), "bench.xml", false);
  const nfe::TNFe lida = componente.NotasFiscais[0].NFe;
  std::size_t tamanho = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The writer works on its own copy and `lida` stays as read. Making the copy is not timed, but
    // destroying it and the writer at the end of the round is.
    nfe::TNFe nfe = lida;
    state.ResumeTiming();
    nfe::TNFeW escritor(nfe);
    escritor.MontarXml();
    tamanho = escritor.Gerador.ArquivoFormatoXML.size();
    benchmark::DoNotOptimize(escritor.Gerador.ArquivoFormatoXML.data());
  }
  // The rate counts the bytes written, while the other benchmarks here count the bytes read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(tamanho));
}

void BM_Libxml2LerEGravar(benchmark::State& state) {
  const std::string texto = NotaComItens(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "bench.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
      state.SkipWithError("libxml2 recusou o texto");
      // The break keeps a null document away from the dump and free calls below.
      break;
    }
    xmlChar* saida = nullptr;
    int tamanho = 0;
    // libxml2 allocates the output buffer apart from the document, so each round has to free both
    // or memory grows with the iterations.
    xmlDocDumpMemory(doc, &saida, &tamanho);
    benchmark::DoNotOptimize(saida);
    xmlFree(saida);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

// Collects pugixml's output in memory, as the writer builds its text.
class SaidaEmTexto : public pugi::xml_writer {
 public:
  std::string texto;
  void write(const void* dados, std::size_t tamanho) override {
    texto.append(static_cast<const char*>(dados), tamanho);
  }
};

// Without indentation, as the writer writes.
void BM_PugixmlLerEGravar(benchmark::State& state) {
  const std::string texto = NotaComItens(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(texto.data(), texto.size())) {
      state.SkipWithError("pugixml recusou o texto");
      break;
    }
    SaidaEmTexto saida;
    saida.texto.reserve(texto.size());
    doc.save(saida, "", pugi::format_raw);
    benchmark::DoNotOptimize(saida.texto.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

}  // namespace

BENCHMARK(BM_CarregarSemRegenerar)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarregarComRegeneracao)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Escrever)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2LerEGravar)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugixmlLerEGravar)->Arg(10)->Arg(99)->Arg(990)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
