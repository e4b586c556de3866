// Start-up of the desktop program: the whole process, from exec to its
// first painted window (offscreen; KORVANE_SAIR_APOS_PINTAR=1 ends it right
// after that paint), beside a minimal Qt window with a label and a button
// measured the same way in the same run. The goal: korvane within 1.5x the
// minimal window. "Comparado" alternates them in every iteration, so that
// all see the same machine, and reports each one's mean and the ratios.
//
// The demo database is made once, by the program itself, in a temporary
// folder; each start opens it as a shop's desk does. "ComNavegador" starts
// the program with the embedded browser's library loaded up front
// (LD_PRELOAD), as every start paid for it when the program linked it: the
// share of start-up the portal window's library loaded on first use saves.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The children's environment: this one's, an invisible screen, a private
// runtime folder, and no database or screen setting from the caller.
class Ambiente {
 public:
  Ambiente() {
    pasta_ = fs::temp_directory_path() / ("korvane-inicio-" + std::to_string(::getpid()));
    fs::create_directories(pasta_ / "runtime");
    fs::permissions(pasta_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("LD_PRELOAD=", 0) == 0 ||
          v.rfind("KORVANE_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
        continue;
      variaveis_.push_back(v);
    }
    variaveis_.push_back("QT_QPA_PLATFORM=offscreen");
    variaveis_.push_back("XDG_RUNTIME_DIR=" + (pasta_ / "runtime").string());
    variaveis_.push_back("KORVANE_SAIR_APOS_PINTAR=1");
    banco_ = (pasta_ / "demo.db").string();
    if (Rodar({KORVANE_PROGRAMA, "--criar-banco", "demo", "--db", banco_}) != 0)
      throw std::runtime_error("korvane --criar-banco demo falhou");
  }
  ~Ambiente() {
    std::error_code e;
    fs::remove_all(pasta_, e);
  }

  const std::string& banco() const { return banco_; }

  // Runs a program to its end, with `extras` added to its environment;
  // returns its exit status (-1 when it did not exit).
  int Rodar(const std::vector<std::string>& argumentos, const std::vector<std::string>& extras = {}) const {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& v : variaveis_) envp.push_back(const_cast<char*>(v.c_str()));
    for (const auto& v : extras) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Qt's notes about the offscreen screen would drown the table.
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) return -1;
    int estado = 0;
    if (::waitpid(pid, &estado, 0) != pid) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  }

 private:
  fs::path pasta_;
  std::string banco_;
  std::vector<std::string> variaveis_;
};

const Ambiente& ambiente() {
  static const Ambiente a;
  return a;
}

std::vector<std::string> Korvane() { return {KORVANE_PROGRAMA, "--db", ambiente().banco(), "Maria"}; }
std::vector<std::string> JanelaMinima() { return {JANELA_MINIMA}; }

// One start, timed; false when the program did not end with 0.
bool Medir(const std::vector<std::string>& programa, double& segundos, const std::vector<std::string>& extras = {}) {
  const auto inicio = std::chrono::steady_clock::now();
  const int estado = ambiente().Rodar(programa, extras);
  segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  return estado == 0;
}

void Iniciar(benchmark::State& state, const std::vector<std::string>& programa,
             const std::vector<std::string>& extras = {}) {
  double s = 0;
  if (!Medir(programa, s, extras)) {  // also warms the page cache
    state.SkipWithError("o programa não terminou com 0 depois da primeira pintura");
    return;
  }
  for (auto _ : state) {
    if (!Medir(programa, s, extras)) {
      state.SkipWithError("o programa não terminou com 0 depois da primeira pintura");
      return;
    }
    state.SetIterationTime(s);
  }
}

void BM_InicioKorvane(benchmark::State& state) { Iniciar(state, Korvane()); }
void BM_InicioJanelaMinima(benchmark::State& state) { Iniciar(state, JanelaMinima()); }
void BM_InicioKorvaneComNavegador(benchmark::State& state) {
  Iniciar(state, Korvane(), {std::string("LD_PRELOAD=") + NAVEGADOR});
}

void BM_InicioComparado(benchmark::State& state) {
  const std::vector<std::string> comNavegador = {std::string("LD_PRELOAD=") + NAVEGADOR};
  double korvane = 0, minima = 0, navegador = 0, s = 0;
  if (!Medir(Korvane(), s) || !Medir(JanelaMinima(), s) || !Medir(Korvane(), s, comNavegador)) {
    state.SkipWithError("um dos programas não terminou com 0 depois da primeira pintura");
    return;
  }
  for (auto _ : state) {
    double k = 0, m = 0, n = 0;
    if (!Medir(Korvane(), k) || !Medir(JanelaMinima(), m) || !Medir(Korvane(), n, comNavegador)) {
      state.SkipWithError("um dos programas não terminou com 0 depois da primeira pintura");
      return;
    }
    korvane += k;
    minima += m;
    navegador += n;
    state.SetIterationTime(k + m + n);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["korvane_ms"] = korvane / n * 1e3;
  state.counters["minima_ms"] = minima / n * 1e3;
  state.counters["razao"] = korvane / minima;
  state.counters["com_navegador_ms"] = navegador / n * 1e3;
  state.counters["razao_com_navegador"] = navegador / minima;
}

BENCHMARK(BM_InicioKorvane)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InicioJanelaMinima)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InicioKorvaneComNavegador)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InicioComparado)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
