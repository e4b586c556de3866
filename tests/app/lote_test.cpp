// Rows read and written many at a time (app::Lote): few statements, the same
// rows a dataset stores, and the version check against another workstation.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "BancoDeTeste.h"
#include "app/ConversaoValor.h"
#include "app/Esquema.h"
#include "app/Lote.h"
#include "app/Tabela.h"
#include "nfe/Erro.h"

namespace {

using app::Valor;

class Lote : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    if (IsSkipped()) return;
    app::CriarBancoDemo(conexao());
  }
  double Numero(const std::string& sql) {
    return app::ValorParaFloat(conexao().ValorUnico(sql), conexao().Localidade());
  }
  std::string Texto(const std::string& sql) {
    const Valor v = conexao().ValorUnico(sql);
    return v.Nulo() ? "<nulo>" : std::get<std::string>(v.dado());
  }
};

std::vector<const app::Registro*> Ponteiros(const std::deque<app::Registro>& r) {
  std::vector<const app::Registro*> p;
  for (const auto& x : r) p.push_back(&x);
  return p;
}

TEST_P(Lote, IncluiEmPoucosComandosComoUmConjuntoGrava) {
  // 1 500 rows of 6 fields: more than one statement's worth on each engine's
  // limit of bound values on SQLite, one statement per few hundred rows.
  app::Lote lote(conexao(), "Mvtoprod.DB");
  std::deque<app::Registro> linhas;
  for (int i = 0; i < 1500; ++i) {
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "PRODUTO", Valor("LOTE" + std::to_string(i)));
    lote.Definir(r, "DATA", Valor(std::string("25/02/2016")));  // text read with the locale
    lote.Definir(r, "ENTRADA", Valor(std::string("1,5")));
    if (i % 2 == 0) lote.Definir(r, "SALDO", Valor(static_cast<double>(i)));
  }
  // A text is cut to the column width in characters: PRODUTO holds 20.
  lote.Definir(linhas[0], "PRODUTO", Valor(std::string("Serviços de impressão gráfica")));
  lote.Definir(linhas[0], "AUXILIAR", Valor(std::string("Sim")));
  EXPECT_THROW(lote.Definir(linhas[1], "SAIDA", Valor(std::string("x"))), nfe::ErroConversao);

  const auto antes = conexao().ComandosExecutados();
  lote.Incluir(Ponteiros(linhas));
  const auto comandos = conexao().ComandosExecutados() - antes;
  EXPECT_GE(comandos, 2u);
  EXPECT_LE(comandos, 40u);

  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Mvtoprod WHERE PRODUTO LIKE 'LOTE%'"), 1499);
  // Read back through a dataset: the same values a dataset would have stored.
  app::Tabela t(conexao(), "Mvtoprod.DB");
  t.Open();
  ASSERT_TRUE(t.Locate("PRODUTO", Valor(std::string("Serviços de impressã"))));
  EXPECT_EQ(t.FieldByName("AUXILIAR").AsString(), "S");
  EXPECT_EQ(t.FieldByName("DATA").AsString(), "25/02/2016");
  EXPECT_DOUBLE_EQ(t.FieldByName("ENTRADA").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(t.FieldByName("SALDO").AsFloat(), 0);
  ASSERT_TRUE(t.Locate("PRODUTO", Valor(std::string("LOTE1499"))));
  EXPECT_TRUE(t.FieldByName("SALDO").IsNull());  // left out, not stored as 0
  EXPECT_TRUE(t.FieldByName("SAIDA").IsNull());
}

TEST_P(Lote, LeAsChavesPedidasNaOrdemDoIndice) {
  app::Lote lote(conexao(), "Acadprod", "NOME");
  const std::vector<Valor> chaves = {Valor(std::string("000003")), Valor(std::string("999999")),
                                     Valor(std::string("000001")), Valor(std::string("000002"))};
  const auto antes = conexao().ComandosExecutados();
  const auto lidos = lote.LerPorChaves("CODIGO", chaves);
  EXPECT_EQ(conexao().ComandosExecutados() - antes, 1u);
  ASSERT_EQ(lidos.size(), 3u);
  std::vector<std::string> nomes;
  for (const auto& r : lidos) {
    EXPECT_FALSE(r.Novo());
    EXPECT_FALSE(r.Modificado());
    nomes.push_back(std::get<std::string>(lote.Ler(r, "NOME").dado()));
  }
  EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end()));

  // Among one supplier's products only.
  const auto doFornecedor = lote.LerPorChaves("FORNECEDOR", Valor(std::string("999999")), "CODIGO", chaves);
  EXPECT_TRUE(doFornecedor.empty());
}

TEST_P(Lote, LeDesdeADataOQueUmSaldoCorridoPrecisa) {
  conexao().Executar("DELETE FROM Mvtoprod");
  app::Lote lote(conexao(), "Mvtoprod", "PRODUTO;DATA");
  std::deque<app::Registro> linhas;
  for (const char* data : {"01/03/2016", "05/03/2016", "05/03/2016", "10/03/2016", "20/03/2016"}) {
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "PRODUTO", Valor(std::string("A")));
    lote.Definir(r, "DATA", Valor(std::string(data)));
  }
  app::Registro& outro = linhas.emplace_back(lote.Novo());
  lote.Definir(outro, "PRODUTO", Valor(std::string("B")));
  lote.Definir(outro, "DATA", Valor(std::string("01/03/2016")));
  lote.Incluir(Ponteiros(linhas));

  const auto lidos = lote.LerDesde("PRODUTO", {Valor(std::string("A")), Valor(std::string("B"))}, "DATA",
                                   Valor(std::string("10/03/2016")));
  std::vector<std::string> vistos;
  for (const auto& r : lidos)
    vistos.push_back(std::get<std::string>(lote.Ler(r, "PRODUTO").dado()) + " " +
                     app::ValorParaTexto(lote.Ler(r, "DATA"), conexao().Localidade()));
  // Both rows of the last date before (in row order), then the later ones;
  // B's only row is its latest before the date.
  EXPECT_EQ(vistos, (std::vector<std::string>{"A 05/03/2016", "A 05/03/2016", "A 10/03/2016", "A 20/03/2016",
                                              "B 01/03/2016"}));
}

TEST_P(Lote, AlteraSoOQueMudouEComAVersaoLida) {
  app::Lote lote(conexao(), "Acadprod");
  auto lidos = lote.LerPorChaves("CODIGO", {Valor(std::string("000001")), Valor(std::string("000002"))});
  ASSERT_EQ(lidos.size(), 2u);
  lote.Definir(lidos[0], "NOME", Valor(std::string("NOME NOVO")));
  const auto antes = conexao().ComandosExecutados();
  lote.Alterar({&lidos[0], &lidos[1]});  // the unchanged one costs nothing
  EXPECT_EQ(conexao().ComandosExecutados() - antes, 1u);
  EXPECT_EQ(Texto("SELECT NOME FROM Acadprod WHERE CODIGO = '000001'"), "NOME NOVO");

  // Another workstation changes the second row after it was read: storing
  // it would lose that change, so it is refused and nothing is written.
  auto outra = banco_->Conectar("ESTACAO2");
  auto relidos = lote.LerPorChaves("CODIGO", {Valor(std::string("000001")), Valor(std::string("000002"))});
  outra->Executar("UPDATE Acadprod SET PRECO_VEND = 99 WHERE CODIGO = '000002'");
  lote.Definir(relidos[0], "NOME", Valor(std::string("OUTRO NOME")));
  lote.Definir(relidos[1], "NOME", Valor(std::string("PERDIDO")));
  {
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    EXPECT_THROW(lote.Alterar({&relidos[0], &relidos[1]}), app::ErroRegistroAlterado);
  }
  EXPECT_EQ(Texto("SELECT NOME FROM Acadprod WHERE CODIGO = '000001'"), "NOME NOVO");
  EXPECT_NE(Texto("SELECT NOME FROM Acadprod WHERE CODIGO = '000002'"), "PERDIDO");
  EXPECT_EQ(Numero("SELECT PRECO_VEND FROM Acadprod WHERE CODIGO = '000002'"), 99);
}

TEST_P(Lote, FalhaDoBancoInterrompeSemGravarOComando) {
  app::Lote lote(conexao(), "Aprdtrib");
  std::deque<app::Registro> linhas;
  for (int i = 0; i < 3; ++i) {
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "COD_PROD", Valor("F" + std::to_string(i)));
  }
  conexao().DefinirFalhaSimulada([](std::string_view sql) { return sql.find("INSERT") != std::string_view::npos; });
  EXPECT_THROW(lote.Incluir(Ponteiros(linhas)), nfe::Erro);
  conexao().DefinirFalhaSimulada({});
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Aprdtrib WHERE COD_PROD LIKE 'F%'"), 0);
  EXPECT_THROW(lote.Coluna("NAO_EXISTE"), nfe::Erro);
}

TEST_P(Lote, AposUmComandoRecusadoDizQuaisLinhasFicaram) {
  conexao().Executar("DELETE FROM Mvtoprod");
  app::Lote lote(conexao(), "Mvtoprod");
  std::deque<app::Registro> linhas;
  for (int i = 0; i < 3400; ++i) {  // two statements at least on either engine
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "PRODUTO", Valor("P" + std::to_string(i)));
    lote.Definir(r, "DATA", Valor(std::string("01/03/2016")));
    for (const char* campo : {"AUXILIAR", "ENTRADA", "SAIDA", "SALDO"}) lote.Definir(r, campo, Valor(std::string("1")));
  }
  int insercoes = 0;
  conexao().DefinirFalhaSimulada(
      [&](std::string_view sql) { return sql.find("INSERT") != std::string_view::npos && ++insercoes == 2; });
  std::vector<const app::Registro*> gravadas;
  EXPECT_THROW(lote.Incluir(Ponteiros(linhas), &gravadas), nfe::Erro);
  conexao().DefinirFalhaSimulada({});
  ASSERT_GT(gravadas.size(), 0u);
  ASSERT_LT(gravadas.size(), linhas.size());
  for (std::size_t i = 0; i < gravadas.size(); ++i) EXPECT_EQ(gravadas[i], &linhas[i]);
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Mvtoprod"), static_cast<double>(gravadas.size()));
}

KORVANE_NOS_MOTORES(Lote);

}  // namespace
