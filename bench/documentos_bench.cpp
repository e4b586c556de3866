// Loading a file of 20, 200 and 2,000 documents, without regeneration
// (`nfe ler`) and with it (`nfe gerar`, `nfe validar --regenerado`). Goal: the
// cost is linear in the documents (2,000 within 11x of 200) and regeneration
// at most triples the load (gerar of 2,000 within 3x ler of the same file).
#include <benchmark/benchmark.h>

#include <string>

#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"

namespace {

// `n` copies of a real authorized invoice (5 items, 7 installments), one
// after the other as a batch file holds them.
std::string Documentos(int n) {
  const std::string nota = nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml");
  std::string texto;
  texto.reserve(nota.size() * static_cast<std::size_t>(n) + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    texto += nota;
    texto += '\n';
  }
  return texto;
}

void Carregar(benchmark::State& state, bool regenerar) {
  const int documentos = static_cast<int>(state.range(0));
  const std::string texto = Documentos(documentos);
  for (auto _ : state) {
    nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
    componente.NotasFiscais.CarregarDeTexto(texto, "bench.xml", regenerar);
    if (componente.NotasFiscais.Count() != documentos) state.SkipWithError("documentos lidos errados");
    benchmark::DoNotOptimize(componente);
  }
  state.counters["documentos/s"] =
      benchmark::Counter(static_cast<double>(documentos), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(texto.size()));
}

void BM_Ler(benchmark::State& state) { Carregar(state, false); }
void BM_Gerar(benchmark::State& state) { Carregar(state, true); }

BENCHMARK(BM_Ler)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gerar)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
