#pragma once
// A fresh database per test, on either engine, and the fixture that runs a
// test suite once per engine.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Conexao.h"

namespace teste {

// The connection text of the tests' PostgreSQL server, or "" when the run
// has none (KORVANE_TESTE_PG names the file the server's start wrote).
std::string ServidorPostgreSQL();

class BancoDeTeste {
 public:
  // An empty database: an SQLite file in a new temporary folder, or a new
  // database on the tests' PostgreSQL server. Removed by the destructor.
  explicit BancoDeTeste(app::Motor motor);
  ~BancoDeTeste();
  BancoDeTeste(const BancoDeTeste&) = delete;
  BancoDeTeste& operator=(const BancoDeTeste&) = delete;

  const std::string& Local() const { return local_; }
  const std::string& Pasta() const { return pasta_; }  // SQLite: the temporary folder
  // A connection with the Brazilian locale.
  std::unique_ptr<app::Conexao> Conectar(const std::string& nome = app::kAlias) const;

 private:
  app::Motor motor_;
  std::string local_;
  std::string pasta_;
  std::string nomePg_;
};

// Runs each test of a suite on SQLite and on PostgreSQL.
class TesteNosMotores : public ::testing::TestWithParam<app::Motor> {
 protected:
  void SetUp() override;
  void TearDown() override;
  app::Conexao& conexao() { return *conexao_; }

  std::unique_ptr<BancoDeTeste> banco_;
  std::unique_ptr<app::Conexao> conexao_;
};

std::string NomeDoMotor(const ::testing::TestParamInfo<app::Motor>& info);

}  // namespace teste

#define KORVANE_NOS_MOTORES(Suite)                                                                      \
  INSTANTIATE_TEST_SUITE_P(Motores, Suite, ::testing::Values(app::Motor::SQLite, app::Motor::PostgreSQL), \
                           ::teste::NomeDoMotor)
