// Escaping and entity decoding run for every field of every invoice: the
// common field must cost one scan, and a long text with many references must
// stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "nfe/Funcoes.h"

namespace {

std::string Repetir(std::string_view pedaco, std::int64_t vezes) {
  std::string r;
  for (std::int64_t i = 0; i < vezes; ++i) r += pedaco;
  return r;
}

void BM_TextoParaXML_Simples(benchmark::State& st) {
  // Plain ASCII with nothing to escape, accent or double space: the common field.
  const std::string t = "PARAFUSO SEXTAVADO 3/8 X 2 ZINCADO CX 100 UN";
  for (auto _ : st) benchmark::DoNotOptimize(nfe::TextoParaXML(true, t, true));
}
BENCHMARK(BM_TextoParaXML_Simples);

void BM_TextoParaXML_Acentos(benchmark::State& st) {
  // Mixes accents, an ampersand, angle brackets, a double space and trailing spaces in one short
  // field.
  const std::string t = "Serviço de instalação & manutenção  <elétrica>  ";
  for (auto _ : st) benchmark::DoNotOptimize(nfe::TextoParaXML(true, t, true));
}
BENCHMARK(BM_TextoParaXML_Acentos);

void BM_TextoParaXML_Longo(benchmark::State& st) {
  const std::string t = Repetir("Pão  & Cia <ç> ", st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(nfe::TextoParaXML(true, t, true));
  // N is the number of repetitions, not bytes; every piece has the same length, so the two grow in
  // proportion.
  st.SetComplexityN(st.range(0));
}
// Runs 64, 512, 4096, 32768 and 262144 repetitions, and fits the times to a linear curve.
BENCHMARK(BM_TextoParaXML_Longo)->RangeMultiplier(8)->Range(64, 64 << 12)->Complexity(benchmark::oN);

void BM_DecodificarEntidades_SemEntidades(benchmark::State& st) {
  const std::string t = "PARAFUSO SEXTAVADO 3/8 X 2 ZINCADO CX 100 UN";
  for (auto _ : st) benchmark::DoNotOptimize(nfe::DecodificarEntidades(t));
}
BENCHMARK(BM_DecodificarEntidades_SemEntidades);

void BM_DecodificarEntidades_Longo(benchmark::State& st) {
  // Each piece holds five references, covering the hexadecimal, decimal and named forms, so 64
  // repetitions already decode 320 of them.
  const std::string t = Repetir("P&#xE3;o &amp; Cia &lt;&#231;&gt; ", st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(nfe::DecodificarEntidades(t));
  st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_DecodificarEntidades_Longo)->RangeMultiplier(8)->Range(64, 64 << 12)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
