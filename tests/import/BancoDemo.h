#pragma once
// A demo shop database on each engine with its data module, and small
// readers of the tables for the checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"
#include "tests/app/BancoDeTeste.h"

namespace importacao::teste {

class BancoDemo : public ::teste::TesteNosMotores {
 protected:
  void SetUp() override {
    TesteNosMotores::SetUp();
    if (IsSkipped()) return;
    app::CriarBancoDemo(conexao());
    dm = std::make_unique<app::TDm>(conexao());
  }
  void TearDown() override {
    dm.reset();
    TesteNosMotores::TearDown();
  }

  // One value of the database, by local SQL.
  app::Valor Valor(const std::string& sql, const std::vector<app::Valor>& p = {}) {
    return conexao().ValorUnico(sql, p);
  }
  std::string Texto(const std::string& sql, const std::vector<app::Valor>& p = {}) {
    const app::Valor v = Valor(sql, p);
    if (const auto* t = std::get_if<std::string>(&v.dado())) return *t;
    return {};
  }
  double Numero(const std::string& sql, const std::vector<app::Valor>& p = {}) {
    const app::Valor v = Valor(sql, p);
    if (const auto* d = std::get_if<double>(&v.dado())) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v.dado())) return static_cast<double>(*i);
    if (const auto* m = std::get_if<nfe::Moeda>(&v.dado())) return m->ParaDouble();
    if (const auto* t = std::get_if<std::string>(&v.dado())) return std::stod(*t);
    return 0;
  }
  // The rows of a query, first row current, for reading typed fields.
  std::unique_ptr<app::Consulta> Consultar(const std::string& sql) {
    auto q = std::make_unique<app::Consulta>(conexao());
    q->SetSQL(sql);
    q->Open();
    return q;
  }
  // Every row of every suite table as text, each table's rows sorted: two
  // dumps are equal when nothing was written in between.
  std::string Despejo() {
    std::string r;
    for (const app::LeiauteTabela& l : app::LeiautesDaSuite()) {
      auto q = Consultar("select * from " + l.tabela);
      std::vector<std::string> linhas;
      for (q->First(); !q->Eof(); q->Next()) {
        std::string linha;
        for (int i = 0; i < q->FieldCount(); ++i) linha += q->Fields(i).AsString() + "|";
        linhas.push_back(std::move(linha));
      }
      std::sort(linhas.begin(), linhas.end());
      r += l.tabela + "\n";
      for (const auto& linha : linhas) r += linha + "\n";
    }
    return r;
  }
  std::int64_t Contar(const std::string& tabela) {
    return static_cast<std::int64_t>(Numero("select count(*) from " + tabela));
  }

  std::unique_ptr<app::TDm> dm;
};

}  // namespace importacao::teste
