// korvane-importar (the program, as cron runs it) over a folder of known
// invoices of 10 items each, booked on a fresh copy of the demo shop each
// iteration (SQLite): 10 and 100 invoices. The counter "por_nota" is the time
// per invoice; comparing it between the two rows shows how the run grows
// (flat: linear in the number of invoices).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/Esquema.h"
#include "import/Embalagens.h"
#include "programa/Tabelas.h"
#include "tests/lote/NotasGeradas.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Pasta {
  fs::path raiz = fs::temp_directory_path() / ("korvane-bench-importar-" + std::to_string(::getpid()));
  Pasta() { fs::create_directories(raiz); }
  ~Pasta() { fs::remove_all(raiz); }
};

Pasta& Trabalho() {
  static Pasta p;
  return p;
}

// The demo shop whose supplier Plotag's packaging is known, with the
// tool's own tables already made.
const fs::path& Modelo() {
  static const fs::path caminho = [] {
    const fs::path c = Trabalho().raiz / "modelo.db";
    app::Conexao conexao(c.string(), "BENCH_MODELO", nfe::Localidade::Brasileira());
    app::CriarBancoDemo(conexao);
    conexao.Executar("UPDATE Parametr SET CGC = ?", {app::Valor(std::string(lote::teste::kCnpjDestinatario))});
    conexao.Executar("UPDATE Acadprod SET PRECO_VEND = 500 WHERE CODIGO IN ('000001', '000002')");
    programa::PrepararTabelasDaFerramenta(conexao);
    importacao::LembrarEmbalagem(conexao, {"000001", "B17025056", "Rl", 1, "000001"});
    importacao::LembrarEmbalagem(conexao, {"000001", "B17040056", "Rl", 1, "000002"});
    return c;
  }();
  return caminho;
}

const std::vector<std::string>& Notas(int quantas) {
  static std::vector<std::string> todas = [] {
    std::vector<lote::teste::Ajuste> a;
    for (int i = 0; i < 100; ++i) {
      lote::teste::Ajuste n;
      n.numero = 8000 + i;
      n.itens = 10;
      a.push_back(n);
    }
    return lote::teste::GravarNotas(Trabalho().raiz / "notas", a);
  }();
  static std::vector<std::string> dez(todas.begin(), todas.begin() + 10);
  return quantas == 10 ? dez : todas;
}

int Rodar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int e = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (e != 0) return -1;
  int estado = 0;
  waitpid(pid, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

void BM_Importar(benchmark::State& state) {
  const int quantas = static_cast<int>(state.range(0));
  const auto& notas = Notas(quantas);
  const fs::path banco = Trabalho().raiz / "loja.db";
  std::vector<std::string> args{KORVANE_IMPORTAR, "--db=" + banco.string()};
  args.insert(args.end(), notas.begin(), notas.end());
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(Modelo(), banco, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (Rodar(args) != 0) {
      state.SkipWithError("korvane-importar não lançou todas as notas");
      break;
    }
  }
  state.counters["por_nota"] =
      benchmark::Counter(static_cast<double>(quantas), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_Importar)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
