/*
 * Gives each test a database of its own and removes it afterwards. The fixture builds a
 * BancoDeTeste for the engine under test, then a connection to it. PostgreSQL databases are
 * created and dropped over a short-lived administrative connection to the server.
 */
#include "BancoDeTeste.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "nfe/Localidade.h"

// Qt's PostgreSQL driver and libpq keep a few allocations for the life of
// the process (driver plugin, SSL and locale tables); they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpq.so\n"
         "leak:libqsqlpsql.so\n"
         "leak:libcrypto.so\n"
         "leak:libssl.so\n"
         "leak:libgssapi_krb5.so\n"
         "leak:libkrb5.so\n"
         "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}

namespace teste {
namespace {

std::string NovoNome() {
  static std::atomic<int> n{0};
  std::random_device rd;
  // The process id separates parallel runs, the counter separates calls within one run, and the
  // random part covers a reused process id.
  return "kteste_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + "_" + std::to_string(rd() % 100000);
}

}  // namespace

std::string ServidorPostgreSQL() {
  const char* arquivo = std::getenv("KORVANE_TESTE_PG");
  if (!arquivo || !*arquivo) return {};
  std::ifstream f(arquivo);
  std::string linha;
  // An unreadable file leaves the line empty, which callers take as no server.
  std::getline(f, linha);
  return linha;
}

BancoDeTeste::BancoDeTeste(app::Motor motor) : motor_(motor) {
  if (motor == app::Motor::SQLite) {
    // mkdtemp overwrites the six X in place, so the text must be modifiable.
    std::string modelo = (std::filesystem::temp_directory_path() / "korvane-teste-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
    pasta_ = modelo;
    local_ = pasta_ + "/suite.db";
    return;
  }
  const std::string servidor = ServidorPostgreSQL();
  if (servidor.empty()) throw std::runtime_error("sem servidor PostgreSQL de teste");
  nomePg_ = NovoNome();
  app::Conexao admin(servidor, nomePg_ + "_admin");
  admin.Executar("CREATE DATABASE " + nomePg_);
  local_ = servidor;
  const auto p = local_.find("dbname=");
  // Everything from "dbname=" on is replaced: "host=h dbname=x" becomes "host=h
  // dbname=kteste_...".
  local_ = local_.substr(0, p) + "dbname=" + nomePg_;
}

// Failures are swallowed because an exception leaving a destructor would end the test program.
BancoDeTeste::~BancoDeTeste() {
  try {
    if (motor_ == app::Motor::SQLite) {
      std::filesystem::remove_all(pasta_);
    } else {
      app::Conexao admin(ServidorPostgreSQL(), nomePg_ + "_admin");
      // FORCE ends sessions still open on the database, which would otherwise block the drop.
      admin.Executar("DROP DATABASE IF EXISTS " + nomePg_ + " WITH (FORCE)");
    }
  } catch (...) {
  }
}

std::unique_ptr<app::Conexao> BancoDeTeste::Conectar(const std::string& nome) const {
  return std::make_unique<app::Conexao>(local_, nome, nfe::Localidade::Brasileira());
}

void TesteNosMotores::SetUp() {
  // The skip returns here with both pointers null, so derived fixtures test IsSkipped() before
  // using them.
  if (GetParam() == app::Motor::PostgreSQL && ServidorPostgreSQL().empty())
    GTEST_SKIP() << "sem servidor PostgreSQL (rode pelo ctest)";
  banco_ = std::make_unique<BancoDeTeste>(GetParam());
  conexao_ = banco_->Conectar();
}

void TesteNosMotores::TearDown() {
  // The connection closes before its database is removed.
  conexao_.reset();
  banco_.reset();
}

std::string NomeDoMotor(const ::testing::TestParamInfo<app::Motor>& info) {
  return info.param == app::Motor::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace teste
