// The suite's local SQL through queries, on both engines.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"
#include "app/Consulta.h"
#include "app/ConexaoInterna.h"
#include "app/SqlLocal.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

using app::Consulta;
using app::Motor;

namespace {

// Runs the local SQL dialect through Consulta against the engine the fixture is set up for, and at
// the end checks the translator's output as plain text. A query takes its text, then its
// parameters, then ExecSQL for a count of affected rows or Open for a cursor. Tests that use
// PARCELA_XML call CriarParcelas first, and set up data either through the query or straight on
// the shared connection, whose parameters are positional question marks.
class SqlLocal : public teste::TesteNosMotores {
 protected:
  // The column widths matter to the callers: 20 characters for varcNF and 15 for varnDupl decide
  // where the truncation tests expect the text to end.
  void CriarParcelas() {
    Consulta q(conexao());
    q.SQL() = {"CREATE TABLE PARCELA_XML(", "varcNF varchar(20),", "varnDupl varchar(15),", "varDVenc varchar(15),",
               "varVDupl varchar(20))"};
    q.ExecSQL();
  }
};

TEST_P(SqlLocal, AutoincNumeraEmOrdemDeInclusaoEFloatGuardaNumero) {
  Consulta q(conexao());
  q.SQL() = {"CREATE TABLE IMPORTA_XML(", "chave autoinc,", "varcNF varchar(20),", "varVProd float,",
             "primary key(chave))"};
  q.ExecSQL();
  q.SetSQL("INSERT INTO IMPORTA_XML(varcNF, varVProd) values(:varcNF, :varVProd);");
  // Neither ascending nor descending, so reading 30, 10, 20 back proves that the order comes from
  // chave and not from varcNF.
  for (const char* n : {"30", "10", "20"}) {
    q.ParamByName("varcNF").SetAsString(n);
    q.ParamByName("varVProd").SetAsFloat(12.5);
    EXPECT_EQ(q.ExecSQL(), 1);
  }
  q.SetSQL("select * from IMPORTA_XML order by chave");
  q.Open();
  std::vector<std::string> ordem;
  std::int64_t anterior = 0;
  for (; !q.Eof(); q.Next()) {
    ordem.push_back(q.FieldByName("varcNF").AsString());
    // Keys must grow but need not be consecutive. Starting from 0 also requires the first key to
    // be positive.
    EXPECT_GT(q.FieldByName("chave").AsInteger(), anterior);
    anterior = q.FieldByName("chave").AsInteger();
    EXPECT_EQ(q.FieldByName("varVProd").AsString(), "12,5");
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"30", "10", "20"}));
  q.Close();
  q.SetSQL("DROP TABLE IMPORTA_XML");
  q.ExecSQL();
  EXPECT_FALSE(conexao().ExisteTabela("IMPORTA_XML"));
  EXPECT_THROW(q.ExecSQL(), nfe::Erro);  // dropping again: the engine's error
}

TEST_P(SqlLocal, ParametrosLevamAspasEPontoEVirgulaIntactos) {
  CriarParcelas();
  Consulta q(conexao());
  q.SetSQL("INSERT INTO PARCELA_XML VALUES (:a, :b, :c, :d)");
  // If this were pasted into the statement, the quote would end the literal and the rest would run
  // as SQL. Bound as a value it stays 31 characters of data, of which the column keeps "x'); DROP
  // TABLE PARC".
  const std::string perigoso = "x'); DROP TABLE PARCELA_XML; --";
  q.ParamByName("a").SetAsString(perigoso);
  q.ParamByName("b").SetAsString("O'Brien;\"x\"");
  q.ParamByName("c").SetAsString("25/02/2016");
  q.ParamByName("d").SetAsString("10,5");
  q.ExecSQL();
  // The value of :b is not set again: it has to survive the change of text, or the select would
  // find no row.
  q.SetSQL("select * from parcela_xml where varnDupl = :b");
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  // cut to the column's 20 characters, otherwise untouched
  EXPECT_EQ(q.FieldByName("varcNF").AsString(), perigoso.substr(0, 20));
  EXPECT_EQ(q.FieldByName("varnDupl").AsString(), "O'Brien;\"x\"");
  EXPECT_TRUE(conexao().ExisteTabela("PARCELA_XML"));
}

TEST_P(SqlLocal, TextoMaiorQueAColunaECortadoEmCaracteres) {
  CriarParcelas();
  // 16 characters, 18 bytes: cut to 15 characters, the "ç" kept whole.
  conexao().Executar("INSERT INTO PARCELA_XML(varcNF, varnDupl) VALUES (?, ?)", {"1", "Serviços gerais!"});
  Consulta q(conexao());
  q.SetSQL("select varnDupl from PARCELA_XML");
  q.Open();
  // The limit counts characters. Fifteen bytes would end at "Serviços gerai", because the ç takes
  // two bytes in UTF-8.
  EXPECT_EQ(q.FieldByName("varnDupl").AsString(), "Serviços gerais");
}

TEST_P(SqlLocal, SelectComLikeEOrderByEExtensaoDB) {
  CriarParcelas();
  // Inserted out of order, with "3" as the row that neither LIKE pattern accepts.
  for (const char* n : {"2b", "1c", "1a", "3"})
    conexao().Executar("insert into \"PARCELA_XML.DB\" (varcNF, varnDupl) values (?, ?)", {n, n});
  Consulta q(conexao());
  q.SQL() = {"select * from PARCELA_XML.DB", "where varcNF like '1%' or varcNF like '2%'   order by varnDupl"};
  q.Open();
  std::vector<std::string> vistos;
  // The field is asked for as VARCNF although the column is varcNF: field names are matched
  // without regard to case.
  for (q.First(); !q.Eof(); q.Next()) vistos.push_back(q.FieldByName("VARCNF").AsString());
  EXPECT_EQ(vistos, (std::vector<std::string>{"1a", "1c", "2b"}));
  EXPECT_EQ(q.RecordCount(), 3);
  q.SetSQL("delete from PARCELA_XML");
  // The count is of rows removed, so it includes the "3" that the select above left out.
  EXPECT_EQ(q.ExecSQL(), 4);
}

TEST_P(SqlLocal, ConsultaLongaLeAosPoucosENavegaNosDoisSentidos) {
  CriarParcelas();
  // One transaction for all the inserts, so the engine does not have to commit 300 times.
  conexao().IniciarTransacao();
  // Starting at 1000 keeps every value at four digits, so the text order of varcNF equals the
  // numeric order the loop below counts on.
  for (int i = 0; i < 300; ++i) conexao().Executar("insert into PARCELA_XML (varcNF) values (?)", {std::to_string(1000 + i)});
  conexao().ConfirmarTransacao();
  Consulta q(conexao());
  q.SetSQL("select varcNF from PARCELA_XML order by varcNF");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 300);
  int n = 0;
  for (; !q.Eof(); q.Next()) EXPECT_EQ(q.FieldByName("varcNF").AsString(), std::to_string(1000 + n++));
  EXPECT_EQ(n, 300);
  q.Last();
  EXPECT_EQ(q.FieldByName("varcNF").AsString(), "1299");
  q.Prior();
  EXPECT_EQ(q.FieldByName("varcNF").AsString(), "1298");
  EXPECT_TRUE(q.Locate("varcNF", "1150"));
  // A search that fails must leave the cursor where the previous one put it, on 1150.
  EXPECT_FALSE(q.Locate("varcNF", "9999"));
  EXPECT_EQ(q.FieldByName("varcNF").AsString(), "1150");
  // The rows of this select are for reading: asking to edit one is an error.
  EXPECT_THROW(q.Edit(), nfe::Erro);
}

TEST_P(SqlLocal, RefreshReleALinhaComOsMesmosParametrosEDeixaDeEstarNoFim) {
  CriarParcelas();
  Consulta q(conexao());
  q.SetSQL("select varcNF, varnDupl from PARCELA_XML where varcNF = :nf order by varnDupl");
  q.ParamByName("nf").SetAsString("10");
  q.Open();
  EXPECT_TRUE(q.Eof() && q.Bof());  // empty
  conexao().Executar("insert into PARCELA_XML (varcNF, varnDupl) values (?, ?)", {"10", "1"});
  conexao().Executar("insert into PARCELA_XML (varcNF, varnDupl) values (?, ?)", {"10", "2"});
  // Does not match the bound nf of "10", so it has to stay out after the refresh: two rows from
  // the three inserted.
  conexao().Executar("insert into PARCELA_XML (varcNF, varnDupl) values (?, ?)", {"99", "3"});
  q.Refresh();
  // Rows arrived: the first is shown and a reading loop sees every one.
  std::vector<std::string> lidas;
  for (; !q.Eof(); q.Next()) lidas.push_back(q.FieldByName("varnDupl").AsString());
  EXPECT_EQ(lidas, (std::vector<std::string>{"1", "2"}));
  // Refreshed again on its last row: still the query's own rows.
  q.Last();
  q.Refresh();
  EXPECT_EQ(q.FieldByName("varnDupl").AsString(), "2");
  EXPECT_EQ(q.RecordCount(), 2);
}

TEST_P(SqlLocal, ErrosViramMensagem) {
  Consulta q(conexao());
  q.SetSQL("select * from TABELA_QUE_NAO_EXISTE");
  try {
    q.Open();
    FAIL();
  } catch (const nfe::Erro& e) {
    // Compared in lower case because PostgreSQL folds an unquoted name to lower case in its
    // message, while SQLite repeats it as written.
    EXPECT_NE(nfe::texto::Minusculas(e.what()).find("tabela_que_nao_existe"), std::string::npos) << e.what();
  }
  q.SetSQL("select :a");
  // Asking for a name that the current text does not contain throws instead of creating a
  // parameter.
  EXPECT_THROW(q.ParamByName("b"), nfe::Erro);
  q.SetSQL("delete from x; delete from y");
  EXPECT_THROW(q.ExecSQL(), nfe::Erro);
  EXPECT_THROW(conexao().Executar("select ?", {}), nfe::Erro);  // a parameter without a value
}

KORVANE_NOS_MOTORES(SqlLocal);

TEST(TraducaoSql, TiposDaCriacaoEParametros) {
  struct Caso {
    Motor motor;
    const char* local;
    const char* esperado;
  };
  // SQLite accepts AUTOINCREMENT only on the column's own INTEGER PRIMARY KEY, so the separate key
  // clause goes away there, while PostgreSQL keeps it. A colon inside a literal or in a :: cast is
  // not a parameter. For PostgreSQL the quoted "CGC" becomes "cgc", the form an unquoted name is
  // folded to.
  const Caso casos[] = {
      {Motor::SQLite, "CREATE TABLE T(chave autoinc, a varchar(5), primary key(chave))",
       "CREATE TABLE T(chave INTEGER PRIMARY KEY AUTOINCREMENT, a varchar(5))"},
      {Motor::PostgreSQL, "CREATE TABLE T(chave autoinc, a varchar(5), primary key(chave))",
       "CREATE TABLE T(chave INTEGER GENERATED BY DEFAULT AS IDENTITY, a varchar(5), primary key(chave))"},
      {Motor::PostgreSQL, "create table t (m memo, l logical, c char(3), g graphic)",
       "create table t (m TEXT, l BOOLEAN, c VARCHAR(3), g BYTEA)"},
      {Motor::SQLite, "select * from \"Acadforn.DB\" where x = :Nome and y = ':nao' and z::int = 1",
       "select * from \"Acadforn\" where x = ? and y = ':nao' and z::int = 1"},
      {Motor::PostgreSQL, "select \"CGC\" from Acadforn.DB;", "select \"cgc\" from Acadforn"},
  };
  for (const auto& c : casos) EXPECT_EQ(app::TraduzirSql(c.local, c.motor).texto, c.esperado) << c.local;

  const auto t = app::TraduzirSql("INSERT INTO X (a, b) VALUES (:pa, upper(:pb))", Motor::SQLite);
  EXPECT_EQ(t.parametros, (std::vector<std::string>{"pa", "pb"}));
  // Runs parallel to parametros: :pa is stored directly in column a, while :pb passes through
  // upper(), so it has no target column and gets an empty name.
  EXPECT_EQ(t.colunaAlvo, (std::vector<std::string>{"a", ""}));
  // A literal that is still open at the end of the text is refused by the translator itself,
  // before any engine is involved.
  EXPECT_THROW(app::TraduzirSql("select 'aberto", Motor::SQLite), nfe::Erro);
}

}  // namespace
