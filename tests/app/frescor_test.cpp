// When a row a table dataset shows counts as what the database holds: only
// inside the transaction it was marked in, and only until something may have
// written its table.
#include <gtest/gtest.h>

#include <functional>

#include "BancoDeTeste.h"
#include "app/ConexaoInterna.h"
#include "app/TabelaFrescor.h"

namespace {

TEST(FrescorDaLinha, ValeNaTransacaoAteEscreveremNaTabela) {
  teste::BancoDeTeste banco(app::Motor::SQLite);
  auto conexao = banco.Conectar();
  conexao->Executar("CREATE TABLE a (x integer)");
  conexao->Executar("CREATE TABLE b (x integer)");
  auto& impl = conexao->interno();
  const std::string ta = "a", tb = "b";
  auto escrever = [&](const std::string* tabela) { impl.Rodar("INSERT INTO a (x) VALUES (1)", {}, true, tabela); };

  app::FrescorDaLinha f(*conexao);
  EXPECT_FALSE(f.Fresca(ta));  // never marked
  f.Marcar(ta);
  EXPECT_FALSE(f.Fresca(ta));  // outside a transaction nothing is kept

  struct Caso {
    const char* nome;
    std::function<void()> depois;
    bool fresca;
  };
  const Caso casos[] = {
      {"nada mudou", [] {}, true},
      {"escrita noutra tabela", [&] { escrever(&tb); }, true},
      {"escrita na tabela", [&] { escrever(&ta); }, false},
      {"escrita de tabela desconhecida", [&] { escrever(nullptr); }, false},
      {"linha vinda de outro lugar", [&] { f.Esquecer(); }, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    app::Transacao t(*conexao);
    f.Marcar(ta);
    c.depois();
    EXPECT_EQ(f.Fresca(ta), c.fresca);
  }

  // Marked in a transaction that ended: not fresh in the next one.
  {
    app::Transacao t(*conexao);
    f.Marcar(ta);
  }
  app::Transacao t(*conexao);
  EXPECT_FALSE(f.Fresca(ta));
}

}  // namespace
