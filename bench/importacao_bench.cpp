// The import at shop scale: a database of 200 000 products and 20 000
// suppliers, and an invoice of 990 items (half of them known products of
// the supplier, half new). Goals: the staging fill (file read, regenerated
// and staged) under 0.2 s; the commit (scripted dialogs, cost calculation on)
// under 0.5 s on SQLite and 1 s on PostgreSQL, in at most 4 statements per
// item. And the everyday case: a 10-item invoice loaded, staged and booked
// on the demo shop's database under 50 ms on SQLite. On SQLite and on
// PostgreSQL.
//
// The databases (KORVANE_BENCH_PG, KORVANE_BENCH_SO_SQLITE): bench/BancosDeBench.h.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/JanelaImportacao.h"
#include "nfe/TextoXML.h"
#include "bench/BancosDeBench.h"

namespace {

constexpr int kProdutos = 200000;
constexpr int kFornecedores = 20000;
constexpr int kItens = 990;
constexpr int kItensPequena = 10;
// The invoice's supplier (Plotag, already in the demo shop as 000001).
constexpr const char* kFornecedor = "000001";

// Answers every dialog with its default.
class OperadorMudo : public importacao::Operador {
 public:

  void Erro(std::string_view t) override { erros.emplace_back(t); }
  void Aviso(std::string_view t) override { erros.emplace_back(t); }
  void Mensagem(std::string_view) override {}
  // The file is a test invoice to another shop: the checks before booking
  // are let through; every other question gets No.
  bool PerguntaSimNao(std::string_view t) override { return t.find("Importar assim mesmo") != std::string_view::npos; }
  void CadastraProduto(importacao::DialogoCadastraProduto& d) override {
    d.AoMostrar();
    d.Continuar();
  }
  void ConfirmaPreco(importacao::DialogoConfirmaPreco& d) override {
    d.AoMostrar();
    d.Continuar();
  }
  void ConfirmaImportacao(importacao::DialogoConfirmaImportacao& d) override { d.Continuar(); }
  void MostrarProgresso() override {}
  void MaximoProgresso(int) override {}
  void PosicaoProgresso(int) override {}
  void EsconderProgresso() override {}
  void Repintar() override {}
  void Focar(importacao::Controle) override {}
  std::vector<std::string> erros;
};

struct Base {
  std::string nome;
  std::string local;
  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;
  std::string nota;  // the 990-item file (the 10-item one on the demo database)
  int numero = 100000;
};

// The Plotag invoice with its items replaced by `itens` copies of the first
// one, each with its own code: even ones are products of the shop (F000000,
// F000002, ...), odd ones are new.
std::string NotaComCopias(int itens) {
  std::string xml = nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml");
  const auto inicio = xml.find("<det nItem=");
  const auto fimUltimo = xml.rfind("</det>") + 6;
  const auto fimPrimeiro = xml.find("</det>") + 6;
  const std::string modelo = xml.substr(inicio, fimPrimeiro - inicio);
  const auto abre = modelo.find("<cProd>") + 7;
  const auto fecha = modelo.find("</cProd>");
  std::string dets;
  for (int i = 0; i < itens; ++i) {
    char codigo[16];
    std::snprintf(codigo, sizeof codigo, "F%06d", i);
    std::string d = modelo;
    d.replace(abre, fecha - abre, codigo);
    d.replace(d.find("nItem=\"") + 7, d.find('"', d.find("nItem=\"") + 7) - (d.find("nItem=\"") + 7),
              std::to_string(i + 1));
    dets += d;
  }
  // The products' total follows the items, or the file is refused as altered.
  const auto vProd = modelo.find("<vProd>") + 7;
  const std::string item = modelo.substr(vProd, modelo.find("</vProd>", vProd) - vProd);
  const auto ponto = item.find('.');
  const long long centavos = std::stoll(item.substr(0, ponto)) * 100 + std::stoll(item.substr(ponto + 1));
  const long long soma = centavos * itens;
  std::string total = xml.substr(fimUltimo);
  const auto t = total.find("<vProd>", total.find("<ICMSTot>")) + 7;
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld.%02lld", soma / 100, soma % 100);
  total.replace(t, total.find("</vProd>", t) - t, texto);
  return xml.substr(0, inicio) + dets + total;
}

void Encher(app::Conexao& c) {
  app::CriarBancoDemo(c);
  app::Transacao t(c);
  if (c.motor() == app::Motor::SQLite) {
    c.Executar(
        "WITH RECURSIVE s(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM s WHERE n < 20002) "
        "INSERT INTO Acadforn (CODIGO, NOME, RAZAO_SOCIAL, CGC, UF) "
        "SELECT printf('%06d', n), 'FORNECEDOR ' || n, 'RAZAO ' || n, "
        "printf('%02d.%03d.%03d/0001-%02d', n % 100, n % 1000, n, n % 97), 'SP' FROM s");
    c.Executar(
        "WITH RECURSIVE s(n) AS (SELECT 6 UNION ALL SELECT n + 1 FROM s WHERE n < 200005) "
        "INSERT INTO Acadprod (CODIGO, NOME, GRUPO, FORNECEDOR, COD_FORN, REFERENCIA, UNIDADE, SALDO_ATU, "
        "PRECO_CUST, CUSTO_MINI, CUSTO_MEDIO, CUSTO_REAL, FC) "
        "SELECT printf('%06d', n), 'PRODUTO ' || printf('%06d', (n * 7919) % 200003), '000001', "
        "printf('%06d', n % 20000 + 3), 'C' || n, 'R' || n, 'UN', n % 50, 1.5, 1.5, 1.5, 1.5, 1 FROM s");
  } else {
    c.Executar(
        "INSERT INTO Acadforn (CODIGO, NOME, RAZAO_SOCIAL, CGC, UF) "
        "SELECT lpad(n::text, 6, '0'), 'FORNECEDOR ' || n, 'RAZAO ' || n, "
        "lpad((n % 100)::text, 2, '0') || '.' || lpad((n % 1000)::text, 3, '0') || '.' || lpad(n::text, 3, '0') || "
        "'/0001-' || lpad((n % 97)::text, 2, '0'), 'SP' FROM generate_series(3, 20002) AS n");
    c.Executar(
        "INSERT INTO Acadprod (CODIGO, NOME, GRUPO, FORNECEDOR, COD_FORN, REFERENCIA, UNIDADE, SALDO_ATU, "
        "PRECO_CUST, CUSTO_MINI, CUSTO_MEDIO, CUSTO_REAL, FC) "
        "SELECT lpad(n::text, 6, '0'), 'PRODUTO ' || lpad(((n::bigint * 7919) % 200003)::text, 6, '0'), '000001', "
        "lpad((n % 20000 + 3)::text, 6, '0'), 'C' || n, 'R' || n, 'UN', n % 50, 1.5, 1.5, 1.5, 1.5, 1 "
        "FROM generate_series(6, 200005) AS n");
  }
  // The invoice's known items: products 300000.. of the supplier.
  for (int i = 0; i < kItens; i += 2) {
    char codigo[16], codForn[16];
    std::snprintf(codigo, sizeof codigo, "%06d", 300000 + i);
    std::snprintf(codForn, sizeof codForn, "F%06d", i);
    c.Executar(
        "INSERT INTO Acadprod (CODIGO, NOME, FORNECEDOR, COD_FORN, REFERENCIA, UNIDADE, SALDO_ATU, PRECO_CUST, "
        "CUSTO_MINI, CUSTO_MEDIO, CUSTO_REAL, FC) VALUES (?, ?, ?, ?, ?, 'RL', 10, 100, 100, 100, 100, 1)",
        {app::Valor(codigo), app::Valor(std::string("ITEM ") + codForn), app::Valor(kFornecedor), app::Valor(codForn),
         app::Valor(codForn)});
    c.Executar("INSERT INTO Aprdtrib (COD_PROD, UF, PERC_ICM) VALUES (?, 'SP', 18)", {app::Valor(codigo)});
  }
  // New product codes start past the generated ones.
  c.Executar("UPDATE Acadmest SET MST_PROX = 400000 WHERE MST_CADS = 'PRD'");
  t.Confirmar();
  c.Executar("ANALYZE");
}

std::unique_ptr<importacao::JanelaImportacao> NovaJanela(Base* b, OperadorMudo& op) {
  auto j = std::make_unique<importacao::JanelaImportacao>(*b->dm, op, "bench");
  j->AoMostrar();
  return j;
}

void PreenchimentoDoStaging(benchmark::State& s, Base* b) {
  OperadorMudo op;
  auto janela = NovaJanela(b, op);
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    const auto antes = b->conexao->ComandosExecutados();
    janela->Escolher(b->nota);
    comandos = b->conexao->ComandosExecutados() - antes;
    if (!op.erros.empty()) s.SkipWithError(op.erros.front().c_str());
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

void Importacao(benchmark::State& s, Base* b) {
  OperadorMudo op;
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    s.PauseTiming();
    auto janela = NovaJanela(b, op);
    janela->Escolher(b->nota);
    // Each round books a new invoice number.
    b->conexao->Executar("UPDATE IMPORTA_XML SET varnNF = ?", {app::Valor(std::to_string(++b->numero))});
    // The same file is booked again under a new number: forget its key.
    if (b->conexao->ExisteTabela("NFE_IMPORTADA")) b->conexao->Executar("DELETE FROM NFE_IMPORTADA");
    b->dm->ResultadoXML.Refresh();
    b->dm->ResultadoXML.First();
    const auto antes = b->conexao->ComandosExecutados();
    s.ResumeTiming();
    janela->Importar();
    comandos = b->conexao->ComandosExecutados() - antes;
    if (!janela->Fechada()) s.SkipWithError(op.erros.empty() ? "não importou" : op.erros.front().c_str());
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

// The whole path of a small invoice: read and staged, then booked.
void CaminhoCompleto(benchmark::State& s, Base* b) {
  OperadorMudo op;
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    s.PauseTiming();
    auto janela = NovaJanela(b, op);
    const auto antes = b->conexao->ComandosExecutados();
    s.ResumeTiming();
    janela->Escolher(b->nota);
    s.PauseTiming();
    const auto antesDoNumero = b->conexao->ComandosExecutados();
    b->conexao->Executar("UPDATE IMPORTA_XML SET varnNF = ?", {app::Valor(std::to_string(++b->numero))});
    if (b->conexao->ExisteTabela("NFE_IMPORTADA")) b->conexao->Executar("DELETE FROM NFE_IMPORTADA");
    b->dm->ResultadoXML.Refresh();
    b->dm->ResultadoXML.First();
    const auto fora = b->conexao->ComandosExecutados() - antesDoNumero;
    s.ResumeTiming();
    janela->Importar();
    comandos = b->conexao->ComandosExecutados() - antes - fora;
    if (!janela->Fechada()) s.SkipWithError(op.erros.empty() ? "não importou" : op.erros.front().c_str());
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::unique_ptr<Base>> bases;
  const auto pasta = std::filesystem::temp_directory_path() / ("korvane-bench-imp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string nota = (pasta / "nota-990.xml").string();
  const std::string notaPequena = (pasta / "nota-10.xml").string();
  {
    std::ofstream f(nota, std::ios::binary);
    f << NotaComCopias(kItens);
    std::ofstream g(notaPequena, std::ios::binary);
    g << NotaComCopias(kItensPequena);
  }
  // Its PostgreSQL databases are dropped when main ends, after bases.clear().
  bench::BancosDeBench bancos(pasta, "korvane_bench_imp");
  const auto pastaDemo = pasta / "demo";
  std::filesystem::create_directories(pastaDemo);
  bench::BancosDeBench bancosDemo(pastaDemo, "korvane_bench_demo");
  for (const auto& banco : bancos.Bancos()) {
    auto b = std::make_unique<Base>();
    b->nome = banco.nome;
    b->local = banco.local;
    bases.push_back(std::move(b));
  }

  for (auto& b : bases) {
    b->conexao = std::make_unique<app::Conexao>(b->local, "BENCH_IMP_" + b->nome, nfe::Localidade::Brasileira());
    std::fprintf(stderr, "Criando %d produtos e %d fornecedores em %s...\n", kProdutos, kFornecedores,
                 b->nome.c_str());
    Encher(*b->conexao);
    b->dm = std::make_unique<app::TDm>(*b->conexao);
    b->nota = nota;
    Base* p = b.get();
    const std::string n = "/" + b->nome;
    benchmark::RegisterBenchmark(("PreenchimentoDoStaging990" + n).c_str(), PreenchimentoDoStaging, p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Importacao990" + n).c_str(), Importacao, p)->Unit(benchmark::kMillisecond);
  }
  std::vector<std::unique_ptr<Base>> demos;
  for (const auto& banco : bancosDemo.Bancos()) {
    auto b = std::make_unique<Base>();
    b->nome = banco.nome;
    b->conexao = std::make_unique<app::Conexao>(banco.local, "BENCH_DEMO_" + b->nome, nfe::Localidade::Brasileira());
    app::CriarBancoDemo(*b->conexao);
    b->dm = std::make_unique<app::TDm>(*b->conexao);
    b->nota = notaPequena;
    benchmark::RegisterBenchmark(("CaminhoCompleto10/" + b->nome).c_str(), CaminhoCompleto, b.get())
        ->Unit(benchmark::kMillisecond);
    demos.push_back(std::move(b));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bases.clear();  // the connections close before the databases go
  demos.clear();
  std::filesystem::remove_all(pasta);
  return 0;
}
