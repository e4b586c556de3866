// The table store at shop scale: a products table of 200 000 rows, on SQLite
// and on PostgreSQL. Goals: every single operation under 5 ms, the data
// module open under 200 ms.
//
// The databases (KORVANE_BENCH_PG, KORVANE_BENCH_SO_SQLITE): bench/BancosDeBench.h.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/Dm.h"
#include "app/Esquema.h"
#include "app/Tabela.h"
#include "bench/BancosDeBench.h"

namespace {

// Both inserts in Encher spell this number out as 200000, so the three must change together; a
// larger value here alone would make Algum draw codes that have no row.
constexpr int kProdutos = 200000;

// Pads to six digits, as the inserts in Encher do, so 42 gives "000042" and text order equals
// numeric order.
std::string Codigo(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", n);
  return b;
}

// The registered benchmarks keep a raw pointer to this object, so it must outlive the run. The
// connection stays null until main creates it, just before Encher.
struct Base {
  std::string nome;
  std::string local;
  std::unique_ptr<app::Conexao> conexao;
};

// Replaces the rows of the demo database with the generated products inside one transaction, then
// refreshes the planner's statistics.
void Encher(app::Conexao& c) {
  app::CriarBancoDemo(c);
  app::Transacao t(c);
  c.Executar("delete from Acadprod");
  // Names and supplier codes in an order unrelated to the product code, so
  // that each order and search walks its own index.
  if (c.motor() == app::Motor::SQLite) {
    // Both multipliers share no factor with their modulus, so each product gets a name and a
    // supplier code of its own, scattered over the range: product 1 is 'PRODUTO 007919', while
    // product 26 wraps round to 'PRODUTO 005891'.
    c.Executar(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 200000) "
        "INSERT INTO Acadprod (CODIGO, NOME, GRUPO, FORNECEDOR, COD_FORN, REFERENCIA, UNIDADE, SALDO_ATU, PRECO_CUST, FC) "
        "SELECT printf('%06d', n), 'PRODUTO ' || printf('%06d', (n * 7919) % 200003), '000001', "
        "printf('%06d', n % 20000), 'F' || printf('%07d', (n * 104729) % 1000003), 'R' || n, 'UN', n % 50, 1.5, 1 "
        "FROM s");
  } else {
    // Must produce the same rows as the SQLite insert, because the searches recompute these
    // values. The bigint cast matters for COD_FORN: 200000 * 104729 is about 20.9 billion, which a
    // 32-bit integer cannot hold.
    c.Executar(
        "INSERT INTO Acadprod (CODIGO, NOME, GRUPO, FORNECEDOR, COD_FORN, REFERENCIA, UNIDADE, SALDO_ATU, PRECO_CUST, FC) "
        "SELECT lpad(n::text, 6, '0'), 'PRODUTO ' || lpad(((n::bigint * 7919) % 200003)::text, 6, '0'), '000001', "
        "lpad((n % 20000)::text, 6, '0'), 'F' || lpad(((n::bigint * 104729) % 1000003)::text, 7, '0'), 'R' || n, "
        "'UN', n % 50, 1.5, 1 FROM generate_series(1, 200000) AS n");
  }
  t.Confirmar();
  // Runs after the load, so that the planner's statistics describe the full table and not the few
  // rows or none from before.
  c.Executar("ANALYZE");
}

// Recomputes the COD_FORN that Encher stored for product n, and must follow any change to its
// formula. Product 10 gives 1047290 % 1000003 = 47287, hence "F0047287". The product is taken in
// 64 bits for the same reason as in the insert.
std::string CodFornDe(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "F%07lld", (static_cast<long long>(n) * 104729) % 1000003);
  return b;
}

// The table is built inside the loop, so its construction, opening, first field read and
// destruction are all timed.
void AbrirTabela(benchmark::State& s, Base* b) {
  for (auto _ : s) {
    app::Tabela t(*b->conexao, "Acadprod.DB");
    t.DefinirLeiaute(app::LeiauteDe("Produtos"));
    t.Open();
    benchmark::DoNotOptimize(t.FieldByName("NOME").AsString());
  }
}

void AbrirModuloDeDados(benchmark::State& s, Base* b) {
  for (auto _ : s) {
    app::TDm dm(*b->conexao);
    benchmark::DoNotOptimize(dm.Produtos.FieldByName("CODIGO").AsString());
  }
}

// Opens the table once, before the timed loop, so that the benchmarks using it measure operations
// on an already open table.
struct Produtos {
  explicit Produtos(Base* b) : t(*b->conexao, "Acadprod.DB") {
    t.DefinirLeiaute(app::LeiauteDe("Produtos"));
    t.Open();
  }
  app::Tabela t;
  // The fixed seed gives each run of a benchmark the same sequence of products, which keeps
  // results comparable between databases.
  std::mt19937 sorte{42};
  // The remainder is 0 to 199999, so adding 1 covers exactly the codes that Encher inserts.
  int Algum() { return 1 + static_cast<int>(sorte() % kProdutos); }
};

void FindKey(benchmark::State& s, Base* b) {
  Produtos p(b);
  for (auto _ : s)
    if (!p.t.FindKey({Codigo(p.Algum())})) s.SkipWithError("não achou");
}

// Each supplier has ten products (supplier "000001" has 1, 20001, up to 180001), so the supplier
// code is what singles out the row. Both values come from the same n and must therefore match.
void LocateFornecedorECodigo(benchmark::State& s, Base* b) {
  Produtos p(b);
  for (auto _ : s) {
    const int n = p.Algum();
    if (!p.t.Locate("FORNECEDOR;COD_FORN", {Codigo(n % 20000), CodFornDe(n)})) s.SkipWithError("não achou");
  }
}

// Supplier "000001" exists but its references are 'R' plus a number, so the search has ten
// candidate rows and must reject them all.
void LocateSemResultado(benchmark::State& s, Base* b) {
  Produtos p(b);
  for (auto _ : s)
    if (p.t.Locate("FORNECEDOR;REFERENCIA", {"000001", "NAO EXISTE"})) s.SkipWithError("achou");
}

void LocatePorNome(benchmark::State& s, Base* b) {
  Produtos p(b);
  p.t.SetIndexFieldNames("NOME");
  // Rebuilds the stored name from the product number. The largest product, 200000 * 7919, still
  // fits a 32-bit int, so no widening is needed here.
  for (auto _ : s)
    if (!p.t.Locate("NOME", "PRODUTO " + Codigo((p.Algum() * 7919) % 200003))) s.SkipWithError("não achou");
}

void MilNext(benchmark::State& s, Base* b) {
  Produtos p(b);
  // Argument 1 walks the table by name; argument 0 passes an empty index list.
  p.t.SetIndexFieldNames(s.range(0) ? "NOME" : "");
  for (auto _ : s) {
    s.PauseTiming();
    // Starts between 1 and 198000, which leaves at least 2000 higher codes, and does so with the
    // clock stopped so that only the moves count.
    p.t.Locate("CODIGO", Codigo(p.Algum() % (kProdutos - 2000) + 1));
    s.ResumeTiming();
    for (int i = 0; i < 1000; ++i) p.t.Next();
    benchmark::DoNotOptimize(p.t.FieldByName("NOME").AsString());
  }
}

void MilPrior(benchmark::State& s, Base* b) {
  Produtos p(b);
  for (auto _ : s) {
    s.PauseTiming();
    // Starts between 1500 and 199499, so a thousand steps back by code never run past the first
    // row.
    p.t.FindKey({Codigo(p.Algum() % (kProdutos - 2000) + 1500)});
    s.ResumeTiming();
    for (int i = 0; i < 1000; ++i) p.t.Prior();
  }
}

void Last(benchmark::State& s, Base* b) {
  Produtos p(b);
  p.t.SetIndexFieldNames("NOME");
  for (auto _ : s) p.t.Last();
}

void TrocarIndexFieldNames(benchmark::State& s, Base* b) {
  Produtos p(b);
  p.t.FindKey({Codigo(123456)});
  bool nome = false;
  for (auto _ : s) {
    // Flipping the order each time makes every iteration a real change; the first one goes to
    // NOME.
    nome = !nome;
    p.t.SetIndexFieldNames(nome ? "NOME" : "CODIGO");
    p.t.Next();  // the first move in the new order
  }
}

void EditPost(benchmark::State& s, Base* b) {
  Produtos p(b);
  for (auto _ : s) {
    p.t.FindKey({Codigo(p.Algum())});
    p.t.Edit();
    // Adding 1 gives Post a changed value to write. The balances stay changed afterwards, which
    // the searches here do not depend on.
    p.t.FieldByName("SALDO_ATU").SetAsFloat(p.t.FieldByName("SALDO_ATU").AsFloat() + 1);
    p.t.Post();
  }
}

void MilAppendPost(benchmark::State& s, Base* b) {
  Produtos p(b);
  // New codes start at 900001, well above the generated products, and go on rising from one
  // iteration to the next.
  int novo = 900000;
  for (auto _ : s) {
    for (int i = 0; i < 1000; ++i) {
      p.t.Append();
      p.t.FieldByName("CODIGO").SetAsString(Codigo(++novo));
      p.t.FieldByName("NOME").SetAsString("NOVO " + std::to_string(novo));
      p.t.FieldByName("FORNECEDOR").SetAsString("000001");
      p.t.FieldByName("PRECO_CUST").SetAsFloat(2.5);
      p.t.Post();
    }
    s.PauseTiming();
    // Removes the new rows with the clock stopped, so the table does not keep growing. The
    // comparison is on text, and generated codes such as "200000" sort below the limit.
    b->conexao->Executar("delete from Acadprod where CODIGO > '899999'");
    s.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::unique_ptr<Base>> bases;
  // The process id keeps two runs at the same time out of each other's folder.
  const auto pasta = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  // Its PostgreSQL database is dropped when main ends, after bases.clear().
  bench::BancosDeBench bancos(pasta, "korvane_bench");
  for (const auto& banco : bancos.Bancos()) {
    auto b = std::make_unique<Base>();
    b->nome = banco.nome;
    b->local = banco.local;
    bases.push_back(std::move(b));
  }

  // Fills each database and only registers its benchmarks; none runs until all the databases are
  // ready.
  for (auto& b : bases) {
    b->conexao = std::make_unique<app::Conexao>(b->local, "BENCH_" + b->nome, nfe::Localidade::Brasileira());
    std::fprintf(stderr, "Criando %d produtos em %s...\n", kProdutos, b->nome.c_str());
    Encher(*b->conexao);
    Base* p = b.get();
    const std::string n = "/" + b->nome;
    benchmark::RegisterBenchmark(("AbrirTabela" + n).c_str(), AbrirTabela, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("AbrirModuloDeDados" + n).c_str(), AbrirModuloDeDados, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindKey" + n).c_str(), FindKey, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LocateFornecedorECodigo" + n).c_str(), LocateFornecedorECodigo, p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LocateSemResultado" + n).c_str(), LocateSemResultado, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LocatePorNome" + n).c_str(), LocatePorNome, p)->Unit(benchmark::kMillisecond);
    // The two arguments select the order in MilNext, so each database reports two results.
    benchmark::RegisterBenchmark(("MilNext" + n).c_str(), MilNext, p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MilPrior" + n).c_str(), MilPrior, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Last" + n).c_str(), Last, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("TrocarIndexFieldNames" + n).c_str(), TrocarIndexFieldNames, p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("EditPost" + n).c_str(), EditPost, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MilAppendPost" + n).c_str(), MilAppendPost, p)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Locals are destroyed in reverse order, so without this call bancos would go first, with the
  // connections still open.
  bases.clear();  // the connections close before the databases go
  std::filesystem::remove_all(pasta);
  return 0;
}
