#pragma once
// The program's one connection to the suite's database, under the alias
// KORVANE: an SQLite file (the default) or a PostgreSQL server shared by
// several workstations. Datasets (Tabela, Consulta) run through it.
//
// Every statement takes its values as bound parameters. Every failure is
// raised as nfe::Erro carrying a message text (the engine's own text for
// engine errors).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Valor.h"
#include "nfe/Erro.h"
#include "nfe/Localidade.h"

namespace app {

enum class Motor { SQLite, PostgreSQL };

// The alias under which the program's connection is registered.
inline constexpr const char* kAlias = "KORVANE";

// Raised by Post and Delete when the row no longer holds what was read: another
// connection changed or removed it in the meantime.
class ErroRegistroAlterado : public nfe::Erro {
 public:
  ErroRegistroAlterado();
};

// Raised when the engine refuses a row because another row already holds its
// unique key: usually another workstation stored it first.
class ErroChaveDuplicada : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// Raised when the database stayed busy with another workstation's work
// longer than the store waits: a lock held elsewhere, SQLite's locked file,
// a deadlock the engine broke by cancelling this statement.
class ErroBancoOcupado : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// True when `local` names a PostgreSQL database: a URI ("postgresql://...",
// "postgres://...") or a key=value string with host= or dbname=. Anything
// else is an SQLite file path.
bool EhPostgreSQL(std::string_view local);

class Conexao {
 public:
  struct Impl;

  // Opens `local` (see EhPostgreSQL). An SQLite file is created when missing;
  // ":memory:" gives a private in-memory database. `nome` is the connection's
  // name: kAlias for the program's connection, any other unique name for a
  // second one (tests, the in-memory tables). Texts written to number and date
  // fields are read with `localidade`. Raises nfe::Erro when the database
  // cannot be opened (the message never shows a password). Qt loads its
  // drivers only with an application object: when there is none yet, a core
  // one is created for the rest of the process, so a program with windows
  // creates its QApplication before its first connection.
  explicit Conexao(std::string_view local, std::string nome = kAlias,
                   nfe::Localidade localidade = nfe::Localidade::Sistema());
  ~Conexao();
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;

  Motor motor() const;
  const std::string& Nome() const;
  // Where the database is, for messages: the file, or the PostgreSQL database
  // and host (never the password).
  const std::string& Descricao() const;
  const nfe::Localidade& Localidade() const;
  void DefinirLocalidade(const nfe::Localidade& localidade);

  // Runs one statement of local SQL (see Consulta for the dialect) with
  // positional parameters ("?"), returning the number of rows it changed.
  // Texts bound to INSERT/UPDATE columns are cut to the column width.
  int Executar(std::string_view sql, const std::vector<Valor>& parametros = {});
  // Runs a query and returns its first column of the first row (null when no row).
  Valor ValorUnico(std::string_view sql, const std::vector<Valor>& parametros = {});

  bool ExisteTabela(std::string_view tabela);
  // True when `tabela` names a temporary table of this connection (created
  // with CREATE TEMPORARY TABLE; it hides a permanent one of the same name).
  bool TabelaTemporaria(std::string_view tabela);
  // Column names of a table as the database holds them; raises when missing.
  std::vector<std::string> ColunasDaTabela(std::string_view tabela);

  // One transaction at a time. By statement (the default): on PostgreSQL a
  // failed statement inside a transaction is undone alone (as on SQLite), so
  // a caller may ignore it and go on. All or nothing: a failed statement
  // spoils the whole transaction on PostgreSQL, which the caller then rolls
  // back; it saves a savepoint round trip per write. Rolling back leaves
  // datasets on rows that may be gone: call Refresh on the ones that matter.
  enum class ModoTransacao { PorComando, TudoOuNada };
  void IniciarTransacao(ModoTransacao modo = ModoTransacao::PorComando);
  void ConfirmarTransacao();
  void DesfazerTransacao();
  bool EmTransacao() const;
  // Serializes the open transaction with every other connection's that asks
  // for the same `recurso` until it ends (commit or rollback). PostgreSQL:
  // a transaction-scoped advisory lock, waited for up to 20 s (then
  // ErroBancoOcupado). SQLite: every transaction already begins holding the
  // database's write lock, so there is nothing more to take. Raises nfe::Erro
  // outside a transaction.
  void BloquearAteOFimDaTransacao(std::int32_t recurso);

  // Test hook: called with the engine SQL before every statement the store
  // runs for callers (reads and writes); returning true makes that statement
  // fail with "Falha simulada no banco de dados." as if the engine had refused it.
  void DefinirFalhaSimulada(std::function<bool(std::string_view sql)> falhar);
  // Number of statements run so far (for tests and benchmarks).
  std::uint64_t ComandosExecutados() const;

  // Grows with every write made through this connection; datasets use it to
  // drop rows they cached before the write.
  std::uint64_t Geracao() const;

  Impl& interno() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the connection's transaction for one scope: rolled back on leaving the
// scope unless Confirmar was called.
class Transacao {
 public:
  explicit Transacao(Conexao& conexao, Conexao::ModoTransacao modo = Conexao::ModoTransacao::PorComando);
  ~Transacao();
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;
  void Confirmar();

 private:
  Conexao& conexao_;
  bool ativa_ = true;
};

}  // namespace app
