// The import at shop scale: a database of 200 000 products and 20 000
// suppliers, and an invoice of 990 items (half of them known products of
// the supplier, half new). Rows, on SQLite and on PostgreSQL:
//   PreenchimentoDoStaging990   the file read, checked and staged;
//   Importacao990               the first booking of the invoice, on a fresh
//                               copy of the shop each iteration (scripted
//                               dialogs, cost calculation on);
//   GravacaoNua990              the very rows that booking writes (same
//                               tables, values already computed), written in
//                               one transaction by multi-row INSERTs
//                               (SQLite) or COPY (PostgreSQL), with the
//                               changed products updated from them;
//   CaminhoCompleto10           a 10-item invoice loaded, staged and booked on
//                               the demo shop.
// Goals: Importacao990 within 5x GravacaoNua990 of its engine,
// CaminhoCompleto10 under 10 ms on SQLite.
//
// The databases (KORVANE_BENCH_PG, KORVANE_BENCH_SO_SQLITE): bench/BancosDeBench.h.
// KORVANE_BENCH_SQL=1 lists the statements of the first booking on stderr.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/JanelaImportacao.h"
#include "import/NotasImportadas.h"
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
  ::ui::RespostaParcelas PerguntaParcelas(std::string_view, std::string_view) override {
    return ::ui::RespostaParcelas::LancarParcelas;
  }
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

// The demo shop of the everyday case.
struct Base {
  std::string nome;
  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;
  std::string nota;  // the 10-item file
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

// ---- The bare writes: the rows a step wrote, read back, and written again
// by the engine's plain fast means on a copy of the shop without them.

[[noreturn]] void Falhar(const std::string& o_que) {
  std::fprintf(stderr, "%s\n", o_que.c_str());
  std::abort();
}

// What a step wrote to one table: the rows `condicao` selects after it,
// inserted again, or (with `chave`) the rows it changed, whose `campos` are
// set again by that key.
struct Parte {
  std::string tabela;
  std::string condicao;
  std::string chave;                // empty: the rows are inserted
  std::vector<std::string> campos;  // the fields the step changes
};

struct Linhas {
  using Valor = std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)>;
  std::vector<std::string> colunas;     // SQLite
  std::vector<std::vector<Valor>> sqlite;
  std::string copy;                     // PostgreSQL, COPY's text form
  std::size_t linhas = 0;
};

// The rows a booking of invoice `numero` of supplier `fornecedor` writes on
// the bench's shop (new product codes from 400000, known ones 300000...).
std::vector<Parte> PartesDoLancamento(const std::string& numero, const std::string& fornecedor) {
  const std::string nota = "NRO_NOTA = '" + numero + "' AND COD_FORNEC = '" + fornecedor + "'";
  return {{"LCOMPRAS", nota, {}, {}},
          {"Compitem", nota, {}, {}},
          {"Ctapagar", nota, {}, {}},
          {"NFE_IMPORTADA", nota, {}, {}},
          {"Log", "SEQUENCIA = (SELECT MAX(SEQUENCIA) FROM Log)", {}, {}},
          {"Acadprod", "CODIGO >= '400000'", {}, {}},
          {"Aprdtrib", "COD_PROD >= '400000'", {}, {}},
          {"Mvtoprod", "PRODUTO IN (SELECT COD_PRODUTO FROM Compitem WHERE " + nota + ")", {}, {}},
          {"Acadprod",
           "CODIGO >= '300000' AND CODIGO < '400000'",
           "CODIGO",
           {"SALDO_ATU", "PRECO_CUST", "CUSTO_REAL", "CUSTO_MINI", "CUSTO_MEDIO", "REFERENCIA", "UNIDADE", "NCM", "FC",
            "EAN", "FORNECEDOR"}},
          {"Acadmest", "MST_CADS = 'PRD'", "MST_CADS", {"MST_PROX"}}};
}

// -- SQLite

struct Sqlite {
  explicit Sqlite(const std::string& arquivo) {
    if (sqlite3_open(arquivo.c_str(), &db) != SQLITE_OK) Falhar(sqlite3_errmsg(db));
    // As the program opens it.
    Executar("PRAGMA journal_mode=WAL");
    Executar("PRAGMA synchronous=NORMAL");
  }
  ~Sqlite() { sqlite3_close(db); }
  void Verificar(int rc) const {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) Falhar(sqlite3_errmsg(db));
  }
  void Executar(const std::string& sql) const { Verificar(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)); }
  sqlite3_stmt* Preparar(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    Verificar(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr));
    return st;
  }
  sqlite3* db = nullptr;
};

Linhas LerSqlite(const Sqlite& b, const Parte& p) {
  Linhas l;
  sqlite3_stmt* st = b.Preparar("SELECT * FROM " + p.tabela + " WHERE " + p.condicao);
  for (int i = 0; i < sqlite3_column_count(st); ++i) l.colunas.emplace_back(sqlite3_column_name(st, i));
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto& linha = l.sqlite.emplace_back();
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      linha.emplace_back(sqlite3_value_dup(sqlite3_column_value(st, i)), &sqlite3_value_free);
  }
  sqlite3_finalize(st);
  l.linhas = l.sqlite.size();
  return l;
}

std::size_t Coluna(const Linhas& l, const std::string& nome) {
  for (std::size_t i = 0; i < l.colunas.size(); ++i)
    if (strcasecmp(l.colunas[i].c_str(), nome.c_str()) == 0) return i;
  Falhar("coluna ausente: " + nome);
}

void GravarSqlite(const Sqlite& b, const std::vector<Parte>& partes, const std::vector<Linhas>& todas) {
  b.Executar("BEGIN IMMEDIATE");
  for (std::size_t k = 0; k < partes.size(); ++k) {
    const Parte& p = partes[k];
    const Linhas& l = todas[k];
    if (l.linhas == 0) continue;
    if (p.chave.empty()) {
      // Multi-row INSERTs, as many rows each as the engine binds.
      const std::size_t n = l.colunas.size();
      const std::size_t porComando = std::min<std::size_t>(500, 32766 / n);
      std::string lista, umaLinha = "(";
      for (std::size_t c = 0; c < n; ++c) {
        lista += (c ? ", " : "") + l.colunas[c];
        umaLinha += c ? ", ?" : "?";
      }
      umaLinha += ")";
      const auto Comando = [&](std::size_t linhas) {
        std::string sql = "INSERT INTO " + p.tabela + " (" + lista + ") VALUES ";
        for (std::size_t r = 0; r < linhas; ++r) sql += (r ? ", " : "") + umaLinha;
        return b.Preparar(sql);
      };
      sqlite3_stmt* cheio = nullptr;
      for (std::size_t inicio = 0; inicio < l.linhas; inicio += porComando) {
        const std::size_t linhas = std::min(porComando, l.linhas - inicio);
        sqlite3_stmt* st = linhas == porComando ? (cheio ? cheio : (cheio = Comando(linhas))) : Comando(linhas);
        int param = 0;
        for (std::size_t r = inicio; r < inicio + linhas; ++r)
          for (const auto& v : l.sqlite[r]) b.Verificar(sqlite3_bind_value(st, ++param, v.get()));
        b.Verificar(sqlite3_step(st));
        sqlite3_reset(st);
        if (st != cheio) sqlite3_finalize(st);
      }
      sqlite3_finalize(cheio);
    } else {
      // One prepared UPDATE by key, reused for every row.
      std::string sql = "UPDATE " + p.tabela + " SET ";
      std::vector<std::size_t> indices;
      for (std::size_t c = 0; c < p.campos.size(); ++c) {
        sql += (c ? ", " : "") + p.campos[c] + " = ?";
        indices.push_back(Coluna(l, p.campos[c]));
      }
      sql += " WHERE " + p.chave + " = ?";
      indices.push_back(Coluna(l, p.chave));
      sqlite3_stmt* st = b.Preparar(sql);
      for (const auto& linha : l.sqlite) {
        for (std::size_t c = 0; c < indices.size(); ++c)
          b.Verificar(sqlite3_bind_value(st, static_cast<int>(c + 1), linha[indices[c]].get()));
        b.Verificar(sqlite3_step(st));
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
    }
  }
  b.Executar("COMMIT");
}

// -- PostgreSQL

struct Pg {
  explicit Pg(const std::string& local) : c(PQconnectdb(local.c_str())) {
    if (PQstatus(c) != CONNECTION_OK) Falhar(PQerrorMessage(c));
  }
  ~Pg() { PQfinish(c); }
  void Executar(const std::string& sql) const {
    PGresult* r = PQexec(c, sql.c_str());
    const auto st = PQresultStatus(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Falhar(sql + ": " + PQerrorMessage(c));
  }
  PGconn* c;
};

Linhas LerPg(const Pg& b, const Parte& p) {
  Linhas l;
  PGresult* r = PQexec(b.c, ("COPY (SELECT * FROM " + p.tabela + " WHERE " + p.condicao + ") TO STDOUT").c_str());
  if (PQresultStatus(r) != PGRES_COPY_OUT) Falhar(PQerrorMessage(b.c));
  PQclear(r);
  char* linha = nullptr;
  int n;
  while ((n = PQgetCopyData(b.c, &linha, 0)) > 0) {
    l.copy.append(linha, static_cast<std::size_t>(n));
    ++l.linhas;
    PQfreemem(linha);
  }
  while ((r = PQgetResult(b.c))) PQclear(r);
  return l;
}

void CopiarPara(const Pg& b, const std::string& tabela, const std::string& dados) {
  PGresult* r = PQexec(b.c, ("COPY " + tabela + " FROM STDIN").c_str());
  if (PQresultStatus(r) != PGRES_COPY_IN) Falhar(PQerrorMessage(b.c));
  PQclear(r);
  if (PQputCopyData(b.c, dados.data(), static_cast<int>(dados.size())) != 1 || PQputCopyEnd(b.c, nullptr) != 1)
    Falhar(PQerrorMessage(b.c));
  while ((r = PQgetResult(b.c))) {
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) Falhar(PQerrorMessage(b.c));
  }
}

void GravarPg(const Pg& b, const std::vector<Parte>& partes, const std::vector<Linhas>& todas) {
  b.Executar("BEGIN");
  for (std::size_t k = 0; k < partes.size(); ++k) {
    const Parte& p = partes[k];
    if (todas[k].linhas == 0) continue;
    if (p.chave.empty()) {
      CopiarPara(b, p.tabela, todas[k].copy);
      continue;
    }
    // Changed rows: COPY into a scratch table, then one UPDATE from it.
    const std::string nova = "nova_" + std::to_string(k);
    b.Executar("CREATE TEMP TABLE " + nova + " (LIKE " + p.tabela + ") ON COMMIT DROP");
    CopiarPara(b, nova, todas[k].copy);
    std::string sql = "UPDATE " + p.tabela + " t SET ";
    for (std::size_t c = 0; c < p.campos.size(); ++c) sql += (c ? ", " : "") + p.campos[c] + " = n." + p.campos[c];
    b.Executar(sql + " FROM " + nova + " n WHERE t." + p.chave + " = n." + p.chave);
  }
  b.Executar("COMMIT");
}

// ---- The 990-item shop, copied afresh for every booking.

struct Loja {
  std::string nome;  // "SQLite", "PostgreSQL"
  bool pg = false;
  std::string modelo;  // the filled shop: SQLite file, or PostgreSQL database name
  std::string copia;   // the copy worked on: SQLite file, or PostgreSQL database name
  std::string admin;   // PostgreSQL: the server's maintenance database
  std::string local;   // what app::Conexao opens for the copy
  std::string nota;    // the 990-item file
  int aberturas = 0;
  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;
  std::vector<Parte> partes;
  std::vector<Linhas> escritas;  // what the booking wrote
};

void Fechar(Loja& l) {
  l.dm.reset();
  l.conexao.reset();
}

void Abrir(Loja& l) {
  l.conexao = std::make_unique<app::Conexao>(l.local, "BENCH_IMP_" + l.nome + "_" + std::to_string(++l.aberturas),
                                             nfe::Localidade::Brasileira());
  l.dm = std::make_unique<app::TDm>(*l.conexao);
}

void NovaCopia(Loja& l, bool abrir = true) {
  Fechar(l);
  if (l.pg) {
    const Pg admin(l.admin);
    admin.Executar("DROP DATABASE IF EXISTS " + l.copia + " WITH (FORCE)");
    admin.Executar("CREATE DATABASE " + l.copia + " TEMPLATE " + l.modelo);
  } else {
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(l.copia + s);
    std::filesystem::copy_file(l.modelo, l.copia);
  }
  if (abrir) Abrir(l);
}

std::vector<Linhas> Ler(const Loja& l, const std::vector<Parte>& partes) {
  std::vector<Linhas> r;
  if (l.pg) {
    const Pg b(l.local);
    for (const auto& p : partes) r.push_back(LerPg(b, p));
  } else {
    const Sqlite b(l.copia);
    for (const auto& p : partes) r.push_back(LerSqlite(b, p));
  }
  return r;
}

void GravarNu(const Loja& l, const std::vector<Parte>& partes, const std::vector<Linhas>& linhas) {
  if (l.pg) {
    const Pg b(l.local);
    GravarPg(b, partes, linhas);
  } else {
    const Sqlite b(l.copia);
    GravarSqlite(b, partes, linhas);
  }
}

std::unique_ptr<importacao::JanelaImportacao> NovaJanela(app::TDm& dm, OperadorMudo& op) {
  auto j = std::make_unique<importacao::JanelaImportacao>(dm, op, "bench");
  j->AoMostrar();
  return j;
}

// Books the invoice once on a fresh copy and keeps what the booking wrote,
// for the bare rows.
void Medir(Loja& l) {
  OperadorMudo op;
  NovaCopia(l);
  auto janela = NovaJanela(*l.dm, op);
  janela->Escolher(l.nota);
  if (std::getenv("KORVANE_BENCH_SQL"))
    l.conexao->DefinirFalhaSimulada([](std::string_view sql) {
      std::fprintf(stderr, "SQL %.*s\n", static_cast<int>(std::min<std::size_t>(sql.size(), 150)), sql.data());
      return false;
    });
  janela->Importar();
  if (!janela->Fechada() || !janela->UltimoLancamento())
    Falhar(op.erros.empty() ? "não importou" : op.erros.front());
  const auto& r = *janela->UltimoLancamento();
  l.partes = PartesDoLancamento(r.numero, r.fornecedorCodigo);
  l.escritas = Ler(l, l.partes);
  std::size_t linhas = 0;
  for (const auto& e : l.escritas) linhas += e.linhas;
  std::fprintf(stderr, "%s: o lançamento grava %zu linhas (%zu itens, %zu produtos novos).\n", l.nome.c_str(), linhas,
               static_cast<std::size_t>(r.itens), r.produtosNovos.size());
}

void PreenchimentoDoStaging(benchmark::State& s, Loja* l) {
  OperadorMudo op;
  NovaCopia(*l);
  auto janela = NovaJanela(*l->dm, op);
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    const auto antes = l->conexao->ComandosExecutados();
    janela->Escolher(l->nota);
    comandos = l->conexao->ComandosExecutados() - antes;
    if (!op.erros.empty()) {
      s.SkipWithError(op.erros.front().c_str());
      break;  // no timing calls after an error
    }
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

// The first booking of the invoice: every iteration on a fresh copy of the
// shop, its file staged beforehand.
void Importacao(benchmark::State& s, Loja* l) {
  OperadorMudo op;
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    s.PauseTiming();
    NovaCopia(*l);
    auto janela = NovaJanela(*l->dm, op);
    janela->Escolher(l->nota);
    const auto antes = l->conexao->ComandosExecutados();
    s.ResumeTiming();
    janela->Importar();
    s.PauseTiming();
    comandos = l->conexao->ComandosExecutados() - antes;
    if (!janela->Fechada()) {
      s.SkipWithError(op.erros.empty() ? "não importou" : op.erros.front().c_str());
      break;
    }
    janela.reset();
    s.ResumeTiming();
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

void GravacaoNua(benchmark::State& s, Loja* l) {
  for (auto _ : s) {
    s.PauseTiming();
    NovaCopia(*l, false);
    s.ResumeTiming();
    GravarNu(*l, l->partes, l->escritas);
  }
  std::size_t linhas = 0;
  for (const auto& e : l->escritas) linhas += e.linhas;
  s.counters["linhas"] = static_cast<double>(linhas);
}

// The whole path of a small invoice: read and staged, then booked.
void CaminhoCompleto(benchmark::State& s, Base* b) {
  OperadorMudo op;
  std::uint64_t comandos = 0;
  for (auto _ : s) {
    s.PauseTiming();
    auto janela = NovaJanela(*b->dm, op);
    // The same file every time: its key is forgotten before it is picked (a
    // booked invoice is refused when picked) and its number changed after.
    if (b->conexao->ExisteTabela("NFE_IMPORTADA")) b->conexao->Executar("DELETE FROM NFE_IMPORTADA");
    const auto antes = b->conexao->ComandosExecutados();
    s.ResumeTiming();
    janela->Escolher(b->nota);
    s.PauseTiming();
    const auto antesDoNumero = b->conexao->ComandosExecutados();
    b->conexao->Executar("UPDATE IMPORTA_XML SET varnNF = ?", {app::Valor(std::to_string(++b->numero))});
    b->dm->ResultadoXML.Refresh();
    b->dm->ResultadoXML.First();
    const auto fora = b->conexao->ComandosExecutados() - antesDoNumero;
    s.ResumeTiming();
    janela->Importar();
    comandos = b->conexao->ComandosExecutados() - antes - fora;
    if (!janela->Fechada()) {
      s.SkipWithError(op.erros.empty() ? "não importou" : op.erros.front().c_str());
      break;
    }
  }
  s.counters["comandos"] = static_cast<double>(comandos);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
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
  // Its PostgreSQL databases are dropped when main ends, after lojas.clear().
  bench::BancosDeBench bancos(pasta, "korvane_bench_imp");
  const auto pastaDemo = pasta / "demo";
  std::filesystem::create_directories(pastaDemo);
  bench::BancosDeBench bancosDemo(pastaDemo, "korvane_bench_demo");
  std::vector<std::unique_ptr<Loja>> lojas;
  for (const auto& banco : bancos.Bancos()) {
    auto l = std::make_unique<Loja>();
    l->nome = banco.nome;
    l->pg = banco.nome == "PostgreSQL";
    l->nota = nota;
    l->local = banco.local;
    std::fprintf(stderr, "Criando %d produtos e %d fornecedores em %s...\n", kProdutos, kFornecedores,
                 l->nome.c_str());
    {
      app::Conexao c(banco.local, "BENCH_IMP_MODELO_" + l->nome, nfe::Localidade::Brasileira());
      Encher(c);
      // The program's own table, as any shop that booked once has it.
      importacao::GarantirNotasImportadas(c);
    }
    if (l->pg) {
      const auto p = banco.local.find("dbname=");
      l->modelo = banco.local.substr(p + 7);
      l->copia = l->modelo + "_copia";
      l->admin = banco.local.substr(0, p) + "dbname=postgres";
      l->local = banco.local.substr(0, p) + "dbname=" + l->copia;
    } else {
      l->modelo = banco.local;
      l->copia = (pasta / "copia.db").string();
      l->local = l->copia;
    }
    Medir(*l);
    Loja* p = l.get();
    const std::string n = "/" + l->nome;
    benchmark::RegisterBenchmark(("PreenchimentoDoStaging990" + n).c_str(), PreenchimentoDoStaging, p)
        ->Unit(benchmark::kMillisecond);
    // A fresh copy per iteration costs far more than the booking: a fixed
    // count keeps the run short.
    benchmark::RegisterBenchmark(("Importacao990" + n).c_str(), Importacao, p)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
    benchmark::RegisterBenchmark(("GravacaoNua990" + n).c_str(), GravacaoNua, p)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
    lojas.push_back(std::move(l));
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

  for (auto& l : lojas) {
    Fechar(*l);
    if (l->pg) Pg(l->admin).Executar("DROP DATABASE IF EXISTS " + l->copia + " WITH (FORCE)");
  }
  lojas.clear();  // the connections close before the databases go
  demos.clear();
  std::filesystem::remove_all(pasta);
  return 0;
}
