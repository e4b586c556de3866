// Rows read and written many at a time (app::Lote): few statements, the same
// rows a dataset stores, and the version check against another workstation.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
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

// Writes rows through app::Lote and reads them back through Lote, a dataset or plain SQL,
// comparing both the stored values and the number of statements used. Rows start from Novo or from
// one of the reading calls, are filled with Definir, and reach the database only through Incluir
// or Alterar, which take pointers to rows the test owns. Statement counts are differences of the
// connection's running counter, so nothing else may run between the two readings. Simulated
// failures are set on the same connection and must be cleared before it is used for checking.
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
    // Null gets its own marker so that it cannot be confused with an empty text. A value that is
    // neither null nor text makes std::get throw.
    return v.Nulo() ? "<nulo>" : std::get<std::string>(v.dado());
  }
};

template <class Linhas>
std::vector<const app::Registro*> Ponteiros(const Linhas& r) {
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
    // Odd rows never receive SALDO. Row 0 gets a real 0 and row 1499 gets nothing, and the reads
    // at the end tell the two apart.
    if (i % 2 == 0) lote.Definir(r, "SALDO", Valor(static_cast<double>(i)));
  }
  // A text is cut to the column width in characters: PRODUTO holds 20.
  lote.Definir(linhas[0], "PRODUTO", Valor(std::string("Serviços de impressão gráfica")));
  lote.Definir(linhas[0], "AUXILIAR", Valor(std::string("Sim")));
  // The text is refused when it is set, before any statement runs, and row 1 can still be inserted
  // with the others.
  EXPECT_THROW(lote.Definir(linhas[1], "SAIDA", Valor(std::string("x"))), nfe::ErroConversao);

  const auto antes = conexao().ComandosExecutados();
  lote.Incluir(Ponteiros(linhas));
  const auto comandos = conexao().ComandosExecutados() - antes;
  // At 6 fields a row there are up to 9000 values, too many for one statement here, yet 40 is far
  // below the 1500 statements that one per row would take.
  EXPECT_GE(comandos, 2u);
  EXPECT_LE(comandos, 40u);

  // One less than 1500, because row 0 had its PRODUTO replaced.
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Mvtoprod WHERE PRODUTO LIKE 'LOTE%'"), 1499);
  // Read back through a dataset: the same values a dataset would have stored.
  app::Tabela t(conexao(), "Mvtoprod.DB");
  t.Open();
  // These are exactly 20 characters but 22 bytes in UTF-8. A cut at 20 bytes would have lost the
  // final ã.
  ASSERT_TRUE(t.Locate("PRODUTO", Valor(std::string("Serviços de impressã"))));
  EXPECT_EQ(t.FieldByName("AUXILIAR").AsString(), "S");
  EXPECT_EQ(t.FieldByName("DATA").AsString(), "25/02/2016");
  EXPECT_DOUBLE_EQ(t.FieldByName("ENTRADA").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(t.FieldByName("SALDO").AsFloat(), 0);
  ASSERT_TRUE(t.Locate("PRODUTO", Valor(std::string("LOTE1499"))));
  EXPECT_TRUE(t.FieldByName("SALDO").IsNull());  // left out, not stored as 0
  EXPECT_TRUE(t.FieldByName("SAIDA").IsNull());
}

TEST_P(Lote, VariasLinhasGravamOMesmoQueUmaAUma) {
  // Awkward values stored in one statement read back exactly as the same
  // values stored one row per statement.
  conexao().Executar(
      "CREATE TABLE AMOSTRA(chave varchar(10), t varchar(40), f float, d date, b boolean, g blob, m money, "
      "primary key(chave))");
  struct Caso {
    std::string t;
    double f;
    const char* d;
    bool b;
    std::string g;
    const char* m;
  };
  // The lengths given to std::string matter: built from a plain literal, the blob of the first
  // case would end at its leading zero byte and be empty.
  const Caso casos[] = {
      {"aspas \" e barra \\ e \\u0041", 0.1 + 0.2, "29/02/2016", true, std::string("\x00\x01\xff\"", 4), "1,2345"},
      {"tab\tnova\nlinha\r\x01\x1f fim", 1e-300, "01/01/1900", false, "", "-99999,9999"},
      {"Serviços ação ü 日本 😀", 123456789.123456789, "31/12/2099", true, "bytes", "0"},
      {"", -0.0, "15/12/2026", false, std::string(1, '\0'), "12345678901234,5678"},
  };
  app::Lote lote(conexao(), "AMOSTRA");
  std::deque<app::Registro> juntas, sozinhas;
  int k = 0;
  for (const auto& c : casos) {
    // Each case goes into both groups under its own key, J0 and S0 for the first, so that the two
    // ways of writing can be compared afterwards in one table.
    for (auto* destino : {&juntas, &sozinhas}) {
      app::Registro& r = destino->emplace_back(lote.Novo());
      lote.Definir(r, "chave", Valor((destino == &juntas ? "J" : "S") + std::to_string(k)));
      lote.Definir(r, "t", Valor(c.t));
      lote.Definir(r, "f", Valor(c.f));
      lote.Definir(r, "d", Valor(std::string(c.d)));
      lote.Definir(r, "b", Valor(c.b));
      lote.Definir(r, "g", Valor(c.g));
      lote.Definir(r, "m", Valor(std::string(c.m)));
    }
    ++k;
  }
  lote.Incluir(Ponteiros(juntas));
  // One call per row forces one statement per row, the reference for the grouped insert above.
  for (const auto& r : sozinhas) lote.Incluir({&r});
  std::vector<Valor> chaves;
  for (int i = 0; i < k; ++i) chaves.emplace_back("J" + std::to_string(i)), chaves.emplace_back("S" + std::to_string(i));
  const auto lidas = lote.LerPorChaves("chave", chaves);
  ASSERT_EQ(lidas.size(), 2u * static_cast<std::size_t>(k));
  // Rows are found by key because the order read back need not be that of the list. The map points
  // into lidas, which has to stay alive and unchanged while it is used.
  std::map<std::string, const app::Registro*> porChave;
  for (const auto& r : lidas) porChave[std::get<std::string>(lote.Ler(r, "chave").dado())] = &r;
  for (int i = 0; i < k; ++i) {
    const auto& j = *porChave.at("J" + std::to_string(i));
    const auto& u = *porChave.at("S" + std::to_string(i));
    for (const char* campo : {"t", "f", "d", "b", "g", "m"})
      EXPECT_EQ(lote.Ler(j, campo), lote.Ler(u, campo)) << "caso " << i << ", campo " << campo;
  }
  // The loop above shows only that both ways agree; these checks against the original values catch
  // a change that both would make alike.
  EXPECT_EQ(lote.Ler(*porChave.at("J0"), "t"), Valor(casos[0].t));
  EXPECT_EQ(lote.Ler(*porChave.at("J2"), "t"), Valor(casos[2].t));
  EXPECT_EQ(lote.Ler(*porChave.at("J0"), "f"), Valor(0.1 + 0.2));
  EXPECT_EQ(lote.Ler(*porChave.at("J0"), "g"), Valor(casos[0].g));
}

TEST_P(Lote, LeAsChavesPedidasNaOrdemDoIndice) {
  app::Lote lote(conexao(), "Acadprod", "NOME");
  // The keys are out of order and 999999 matches no product: four keys must give three rows, in
  // NOME order and not in the order asked.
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
  // Clears the demo movements so that only the six rows below can appear in the result.
  conexao().Executar("DELETE FROM Mvtoprod");
  app::Lote lote(conexao(), "Mvtoprod", "PRODUTO;DATA");
  std::deque<app::Registro> linhas;
  // Two rows share 05/03, the last date before the one asked for, so a reading that took just one
  // earlier row would be noticed.
  for (const char* data : {"01/03/2016", "05/03/2016", "05/03/2016", "10/03/2016", "20/03/2016"}) {
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "PRODUTO", Valor(std::string("A")));
    lote.Definir(r, "DATA", Valor(std::string(data)));
  }
  app::Registro& outro = linhas.emplace_back(lote.Novo());
  lote.Definir(outro, "PRODUTO", Valor(std::string("B")));
  lote.Definir(outro, "DATA", Valor(std::string("01/03/2016")));
  lote.Incluir(Ponteiros(linhas));

  // For A this has to leave out 01/03, since 05/03 is a later date that is still before 10/03.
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
  // Read again before the other connection writes, so these rows carry the version that is about
  // to become outdated.
  auto relidos = lote.LerPorChaves("CODIGO", {Valor(std::string("000001")), Valor(std::string("000002"))});
  outra->Executar("UPDATE Acadprod SET PRECO_VEND = 99 WHERE CODIGO = '000002'");
  lote.Definir(relidos[0], "NOME", Valor(std::string("OUTRO NOME")));
  lote.Definir(relidos[1], "NOME", Valor(std::string("PERDIDO")));
  {
    // The first row is valid and may already have been updated when the second is refused. Leaving
    // this block without a commit undoes it, so the block must close before the names are checked.
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    EXPECT_THROW(lote.Alterar({&relidos[0], &relidos[1]}), app::ErroRegistroAlterado);
  }
  EXPECT_EQ(Texto("SELECT NOME FROM Acadprod WHERE CODIGO = '000001'"), "NOME NOVO");
  EXPECT_NE(Texto("SELECT NOME FROM Acadprod WHERE CODIGO = '000002'"), "PERDIDO");
  // The other workstation's price has to survive the refused update.
  EXPECT_EQ(Numero("SELECT PRECO_VEND FROM Acadprod WHERE CODIGO = '000002'"), 99);
}

// Many rows changed at once store what one at a time would: each its own
// values (nulls too), found by its key, or by its place in a table without
// one; on PostgreSQL in one statement per set of changed fields.
TEST_P(Lote, VariasAlteracoesGravamCadaLinhaComSeusValores) {
  app::Lote lote(conexao(), "Acadprod");
  auto lidos = lote.LerPorChaves(
      "CODIGO", {Valor(std::string("000001")), Valor(std::string("000002")), Valor(std::string("000003"))});
  ASSERT_EQ(lidos.size(), 3u);
  const char* nomes[] = {"PRIMEIRO", "SEGUNDO D'AGUA", "TERCEIRO \"3\""};
  for (std::size_t i = 0; i < 3; ++i) {
    lote.Definir(lidos[i], "NOME", Valor(std::string(nomes[i])));
    lote.Definir(lidos[i], "PRECO_VEND", i == 1 ? Valor() : Valor(10.25 * static_cast<double>(i + 1)));
  }
  const auto antes = conexao().ComandosExecutados();
  lote.Alterar(Ponteiros(lidos));
  if (GetParam() == app::Motor::PostgreSQL) EXPECT_EQ(conexao().ComandosExecutados() - antes, 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string onde = " FROM Acadprod WHERE CODIGO = '00000" + std::to_string(i + 1) + "'";
    EXPECT_EQ(Texto("SELECT NOME" + onde), nomes[i]);
    if (i == 1) EXPECT_EQ(Texto("SELECT CAST(PRECO_VEND AS VARCHAR(20))" + onde), "<nulo>");
    else EXPECT_DOUBLE_EQ(Numero("SELECT PRECO_VEND" + onde), 10.25 * static_cast<double>(i + 1));
  }

  conexao().Executar("CREATE TABLE SEM_CHAVE (NOME VARCHAR(20), QTD INTEGER)");
  conexao().Executar("INSERT INTO SEM_CHAVE (NOME, QTD) VALUES ('A', 1), ('B', 2), ('A', 3)");
  app::Lote semChave(conexao(), "SEM_CHAVE");
  auto linhas = semChave.LerPorChaves("NOME", {Valor(std::string("A"))});
  ASSERT_EQ(linhas.size(), 2u);
  for (auto& l : linhas) semChave.Definir(l, "QTD", Valor(std::int64_t{40}));
  semChave.Alterar(Ponteiros(linhas));
  EXPECT_EQ(Numero("SELECT SUM(QTD) FROM SEM_CHAVE"), 82);
}

TEST_P(Lote, FalhaDoBancoInterrompeSemGravarOComando) {
  app::Lote lote(conexao(), "Aprdtrib");
  std::deque<app::Registro> linhas;
  for (int i = 0; i < 3; ++i) {
    app::Registro& r = linhas.emplace_back(lote.Novo());
    lote.Definir(r, "COD_PROD", Valor("F" + std::to_string(i)));
  }
  // The function sees each statement's text, and returning true makes that statement fail.
  conexao().DefinirFalhaSimulada([](std::string_view sql) { return sql.find("INSERT") != std::string_view::npos; });
  EXPECT_THROW(lote.Incluir(Ponteiros(linhas)), nfe::Erro);
  // An empty function ends the simulation before the connection is used again.
  conexao().DefinirFalhaSimulada({});
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Aprdtrib WHERE COD_PROD LIKE 'F%'"), 0);
  EXPECT_THROW(lote.Coluna("NAO_EXISTE"), nfe::Erro);
}

TEST_P(Lote, AposUmComandoRecusadoDizQuaisLinhasFicaram) {
  conexao().Executar("DELETE FROM Mvtoprod");
  app::Lote lote(conexao(), "Mvtoprod");
  std::deque<app::Registro> linhas;
  // 3400 rows of 6 fields are 20400 values, enough to need a second statement, which is the one
  // made to fail.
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
  // The list is filled even though the call throws, so the caller can learn which rows were
  // stored.
  EXPECT_THROW(lote.Incluir(Ponteiros(linhas), &gravadas), nfe::Erro);
  conexao().DefinirFalhaSimulada({});
  ASSERT_GT(gravadas.size(), 0u);
  ASSERT_LT(gravadas.size(), linhas.size());
  // What was stored is an unbroken run from the start, the rows of the first statement, in the
  // order given.
  for (std::size_t i = 0; i < gravadas.size(); ++i) EXPECT_EQ(gravadas[i], &linhas[i]);
  // No transaction surrounds the call, so the first statement's rows stay, and their number must
  // match the list.
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM Mvtoprod"), static_cast<double>(gravadas.size()));
}

KORVANE_NOS_MOTORES(Lote);

}  // namespace
