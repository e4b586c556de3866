// The version of the tool's own tables: created from nothing, an older
// database upgraded in one step, a newer one refused, a failure midway
// leaving the database as it was; on both engines.
#include <gtest/gtest.h>

#include <string>

#include "BancoDeTeste.h"
#include "app/ConversaoValor.h"
#include "app/VersaoTabelas.h"
#include "nfe/Erro.h"

namespace {

class VersaoTabelas : public teste::TesteNosMotores {
 protected:
  // Version 1 made table T (A); version 2 adds column B and fills it.
  app::GrupoTabelas Grupo() {
    app::GrupoTabelas g;
    g.nome = "teste";
    g.passos = {
        {1, "tabela T", [](app::Conexao& c) { c.Executar("CREATE TABLE T (A INTEGER)"); }},
        {2, "coluna B",
         [](app::Conexao& c) {
           c.Executar("ALTER TABLE T ADD COLUMN B INTEGER");
           c.Executar("UPDATE T SET B = A * 10");
         }},
    };
    g.versaoSemRegistro = [](app::Conexao& c) { return c.ExisteTabela("T") ? 1 : 0; };
    return g;
  }
  long long Numero(const std::string& sql) {
    return static_cast<long long>(app::ValorParaFloat(conexao().ValorUnico(sql), conexao().Localidade()));
  }
};

TEST_P(VersaoTabelas, BancoNovoRecebeTodosOsPassosEDepoisNadaSeEscreve) {
  EXPECT_EQ(app::AtualizarTabelas(conexao(), Grupo()), 2);
  EXPECT_EQ(app::VersaoRegistrada(conexao(), "teste"), 2);
  EXPECT_EQ(conexao().ColunasDaTabela("T").size(), 2u);
  const auto antes = conexao().ComandosExecutados();
  EXPECT_EQ(app::AtualizarTabelas(conexao(), Grupo()), 2);
  EXPECT_LE(conexao().ComandosExecutados() - antes, 1u);  // one read of the version
}

TEST_P(VersaoTabelas, BancoDoLeiauteAnteriorEhAtualizadoComSeusDados) {
  conexao().Executar("CREATE TABLE T (A INTEGER)");  // written before versions were recorded
  conexao().Executar("INSERT INTO T (A) VALUES (7)");
  EXPECT_EQ(app::AtualizarTabelas(conexao(), Grupo()), 2);
  EXPECT_EQ(Numero("SELECT B FROM T"), 70);
  EXPECT_EQ(app::VersaoRegistrada(conexao(), "teste"), 2);
}

TEST_P(VersaoTabelas, BancoMaisNovoEhRecusadoNomeandoAsDuasVersoes) {
  app::AtualizarTabelas(conexao(), Grupo());
  conexao().Executar("UPDATE KORVANE_VERSAO SET VERSAO = 5 WHERE GRUPO = 'teste'");
  try {
    app::AtualizarTabelas(conexao(), Grupo());
    FAIL() << "aceitou um banco mais novo";
  } catch (const app::ErroVersaoTabelas& e) {
    EXPECT_EQ(e.doBanco, 5);
    EXPECT_EQ(e.doPrograma, 2);
    EXPECT_NE(std::string(e.what()).find("versão 5, mais nova que a versão 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(app::VersaoRegistrada(conexao(), "teste"), 5);
}

TEST_P(VersaoTabelas, FalhaNoMeioDaAtualizacaoDeixaOBancoComoEstava) {
  conexao().Executar("CREATE TABLE T (A INTEGER)");
  conexao().Executar("INSERT INTO T (A) VALUES (7)");
  // Each statement of the upgrade fails in turn: nothing of it stays.
  for (int falhar = 1;; ++falhar) {
    int n = 0;
    conexao().DefinirFalhaSimulada([&](std::string_view) { return ++n == falhar; });
    bool falhou = false;
    try {
      app::AtualizarTabelas(conexao(), Grupo());
    } catch (const nfe::Erro& e) {
      falhou = true;
      EXPECT_NE(std::string(e.what()).find("ficou como estava"), std::string::npos) << e.what();
    }
    conexao().DefinirFalhaSimulada(nullptr);
    if (!falhou) break;
    EXPECT_EQ(conexao().ColunasDaTabela("T").size(), 1u) << "falha no comando " << falhar;
    EXPECT_EQ(app::VersaoRegistrada(conexao(), "teste"), 0) << "falha no comando " << falhar;
    EXPECT_EQ(Numero("SELECT A FROM T"), 7);
    ASSERT_LT(falhar, 50);
  }
  EXPECT_EQ(Numero("SELECT B FROM T"), 70);
  EXPECT_EQ(app::VersaoRegistrada(conexao(), "teste"), 2);
}

KORVANE_NOS_MOTORES(VersaoTabelas);

}  // namespace
