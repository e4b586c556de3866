/*
 * Checks a database before use and turns the engine's failure texts into Portuguese sentences that
 * tell the user what to correct. The SQLite check goes from the file system to a trial read over a
 * short-lived private connection, and an engine error met there passes through the same
 * translation that callers can apply to errors of their own. The check for the suite's tables
 * needs a working Conexao and words its own message. Both checks return nullopt when they have
 * nothing to report, which includes locations the SQLite check does not apply to.
 */
#include "app/VerificacaoBanco.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <unistd.h>

#include "app/Conexao.h"
#include "app/FalhaBanco.h"
#include "app/Leiautes.h"
#include "nfe/Texto.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The match is case-sensitive, so both the text and `trecho` must already be in lower case.
bool Contem(const std::string& minusculas, const char* trecho) { return minusculas.find(trecho) != std::string::npos; }

// The engine's text inside the store's "Não foi possível abrir o banco de
// dados X: <texto>" (or the whole text when it has another form).
std::string TextoDoMotor(const std::string& erro) {
  static const std::string prefixo = "Não foi possível abrir o banco de dados ";
  if (erro.rfind(prefixo, 0) == 0) {
    // The search starts after the prefix, and p + 2 skips the colon and the space: "...banco de
    // dados X: disk full" gives "disk full".
    if (const auto p = erro.find(": ", prefixo.size()); p != std::string::npos) return erro.substr(p + 2);
  }
  return erro;
}

// Finds `marca` in the lower-case copy but cuts the word from `texto`, which keeps its capitals;
// the position is valid only while both strings line up byte for byte. "no such table: Acadforn"
// with the 15-character mark "no such table: " gives "Acadforn". Empty when the mark is absent.
std::string PalavraDepois(const std::string& texto, const std::string& minusculas, const char* marca) {
  const auto p = minusculas.find(marca);
  if (p == std::string::npos) return {};
  std::string r = texto.substr(p + std::char_traits<char>::length(marca));
  if (const auto fim = r.find_first_of(" \n\t,;"); fim != std::string::npos) r.resize(fim);
  return r;
}

// A private connection for the check, so the program's own (kAlias) opens
// afterwards as usual; removed on leaving.
class ConexaoVerificacao {
 public:
  explicit ConexaoVerificacao(const std::string& caminho) {
    // The connection name is fixed and Qt replaces a connection of the same name, so only one of
    // these objects may exist at a time.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kNome);
    db.setDatabaseName(QString::fromStdString(caminho));
    // The file exists (checked first) and the check only reads, so nothing
    // is created nor changed. Two seconds of waiting on another
    // workstation's lock, not the store's ten.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
  }
  // Qt wants no QSqlDatabase copy or query alive at this point, which is why the other methods
  // keep theirs in local variables.
  ~ConexaoVerificacao() { QSqlDatabase::removeDatabase(kNome); }
  std::optional<std::string> Erro() {
    // The false stops Qt from opening the connection by itself, so a failure shows in the open()
    // below.
    QSqlDatabase db = QSqlDatabase::database(kNome, false);
    if (!db.open()) return Texto(db.lastError());
    std::optional<std::string> r;
    {
      // The inner block destroys the query before the connection is closed.
      QSqlQuery q(db);
      // Reading the schema is what meets a foreign file, a damaged header or
      // a writer's exclusive lock.
      if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) r = Texto(q.lastError());
    }
    db.close();
    return r;
  }

 private:
  static std::string Texto(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    return t.toStdString();
  }
  static inline const QString kNome = QStringLiteral("KORVANE_VERIFICACAO");
};

}  // namespace

std::string DescricaoBanco(const std::string& local) {
  if (!EhPostgreSQL(local)) return local;
  return "o servidor PostgreSQL";
}

// The first matching test wins, so the order of the tests is part of the result.
std::string MensagemErroBanco(const std::string& local, const std::string& erro) {
  // libpq's texts run over several lines ("...failed: Connection refused\n\tIs the server running...").
  const std::string motor = app::TextoNumaLinha(TextoDoMotor(erro));
  const std::string m = nfe::texto::Minusculas(motor);
  const std::string onde = DescricaoBanco(local);
  const std::string entre = " (" + motor + ")";
  if (EhPostgreSQL(local)) {
    // Tested before the connection failures because libpq can put a refused password or a missing
    // database in a text that starts with "connection to server", which the later test would take
    // for an unreachable server.
    if (Contem(m, "password authentication failed") || Contem(m, "no password supplied"))
      return "O servidor PostgreSQL recusou o usuário ou a senha; confira o usuário no endereço dado em --db "
             "e a senha em PGPASSWORD ou ~/.pgpass" + entre;
    // Both fragments are required: a missing table also reads "does not exist" on PostgreSQL and
    // must reach the table test further down.
    if (Contem(m, "does not exist") && Contem(m, "database"))
      return "O banco de dados não existe no servidor PostgreSQL; confira o nome dado em --db ou crie-o com "
             "--criar-banco vazio" + entre;
    if (Contem(m, "could not connect") || Contem(m, "connection refused") || Contem(m, "connection to server") ||
        Contem(m, "could not translate host name") || Contem(m, "timeout expired") || Contem(m, "no route"))
      return "Não foi possível conectar ao servidor PostgreSQL; confira se ele está no ar e o endereço dado em "
             "--db ou KORVANE_DB" + entre;
  }
  if (Contem(m, "not a database"))
    return "O arquivo " + onde + " não é um banco de dados; confira o caminho dado em --db ou KORVANE_DB" + entre;
  const app::FalhaBanco falha = app::ClassificarTextoDoMotor(motor);
  if (falha == app::FalhaBanco::Danificado || Contem(m, "malformed") || Contem(m, "corrupt"))
    return "O banco de dados " + onde + " está danificado; restaure a última cópia de segurança" + entre;
  if (falha == app::FalhaBanco::Ocupado || Contem(m, "busy"))
    return "Banco de dados ocupado por outra estação; tente novamente" + entre;
  // The dereference relies on MensagemFalhaBanco having a sentence for each of these three
  // classes.
  if (falha == app::FalhaBanco::DiscoCheio || falha == app::FalhaBanco::ErroDeDisco ||
      falha == app::FalhaBanco::ConexaoPerdida)
    return *app::MensagemFalhaBanco(nfe::Erro(motor), "abra o programa de novo", "");
  if (Contem(m, "no such table") || Contem(m, "does not exist")) {
    // Only SQLite's wording yields a name; for PostgreSQL's "does not exist" the word stays empty
    // and the sentence names no table.
    const std::string tabela = PalavraDepois(motor, m, "no such table: ");
    return "Falta a tabela " + (tabela.empty() ? std::string() : tabela + " ") + "no banco de dados " + onde +
           "; ele não é um banco deste sistema ou está incompleto, e um banco novo se cria com --criar-banco vazio" +
           entre;
  }
  if (falha == app::FalhaBanco::SemPermissao || Contem(m, "readonly"))
    return "Não foi possível abrir o banco de dados " + onde +
           "; confira o caminho e se a pasta dele permite gravação" + entre;
  // The store's own Portuguese messages ("Tabela não encontrada: Acadforn",
  // "Campo 'X' não encontrado em Y.") name what is missing.
  if (Contem(m, "não encontrad"))
    return motor + (motor.back() == '.' ? " " : ". ") + "O banco de dados " + onde +
           " não é um banco deste sistema ou está incompleto; confira o endereço dado em --db (um banco novo se "
           "cria com --criar-banco vazio).";
  return "Não foi possível abrir o banco de dados " + onde + entre;
}

std::optional<std::string> VerificarBancoSQLite(const std::string& local) {
  if (EhPostgreSQL(local) || local == ":memory:" || local.empty()) return std::nullopt;
  std::error_code erro;
  const fs::path arquivo(local);
  // The error_code overload reports failure through the status instead of throwing.
  const auto estado = fs::status(arquivo, erro);
  if (!fs::exists(estado))
    return "O banco de dados " + local + " não existe. Confira o caminho dado em --db ou KORVANE_DB; para criar um "
           "banco novo, rode korvane --criar-banco vazio --db " + local + " (ou demo, com uma loja de demonstração).";
  if (fs::is_directory(estado))
    return "O caminho " + local + " é uma pasta, não um banco de dados; confira o caminho dado em --db ou KORVANE_DB.";
  // The store writes beside the file (its journal): both must be writable.
  fs::path pasta = arquivo.parent_path();
  // A bare name such as "loja.db" has an empty parent path, which access() would reject; "."
  // stands for the current folder.
  if (pasta.empty()) pasta = ".";
  if (::access(pasta.c_str(), W_OK) != 0 || ::access(arquivo.c_str(), R_OK | W_OK) != 0)
    return "Sem permissão para gravar no banco de dados " + local +
           " ou na pasta dele; peça acesso de gravação à pasta e ao arquivo (Permission denied)";
  ConexaoVerificacao verificacao(local);
  if (auto e = verificacao.Erro()) return MensagemErroBanco(local, *e);
  return std::nullopt;
}

// Stops at the first missing table of the layouts and looks only at whether tables exist, not at
// their fields.
std::optional<std::string> VerificarBancoDaLoja(Conexao& conexao, const std::string& local) {
  for (const auto& l : LeiautesDaSuite())
    if (!conexao.ExisteTabela(l.tabela))
      return "Falta a tabela " + l.tabela + " no banco de dados " + DescricaoBanco(local) +
             "; ele não é um banco deste sistema ou está incompleto. Confira o endereço dado em --db ou KORVANE_DB (um "
             "banco novo se cria com korvane --criar-banco vazio).";
  return std::nullopt;
}

}  // namespace app
