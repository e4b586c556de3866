// Table datasets: cursor, order, searches, editing and field conversions, on
// both engines.
#include <gtest/gtest.h>

#include <algorithm>

#include "BancoDeTeste.h"
#include "app/ConexaoInterna.h"
#include "app/Esquema.h"
#include "app/Tabela.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

using app::Tabela;
using app::TipoCampo;
using app::Valor;

namespace {

// Drives Tabela over a small table, from walking and searching to editing, conversion and refresh,
// and compares the results with values worked out from row numbers. The layout built here goes to
// the fixture, which creates the table from it before each test that is not skipped. Encher then
// derives the columns from the row number, so changing its formulas changes the expected codes
// throughout. Tests open a Tabela on the shared connection and, where outside changes matter,
// write past it with direct SQL.
app::LeiauteTabela Itens() {
  app::LeiauteTabela l;
  l.conjunto = l.tabela = "Itens";
  auto campo = [&](const char* nome, TipoCampo tipo, int tamanho = 0) {
    app::CampoLeiaute c;
    c.nome = nome;
    c.tipo = tipo;
    c.tamanho = tamanho;
    l.campos.push_back(c);
  };
  campo("CODIGO", TipoCampo::Texto, 10);
  campo("NOME", TipoCampo::Texto, 12);
  campo("GRUPO", TipoCampo::Texto, 3);
  campo("PRECO", TipoCampo::Float);
  campo("QTD", TipoCampo::Inteiro);
  campo("DATA", TipoCampo::Data);
  campo("ATIVO", TipoCampo::Logico);
  campo("VALOR", TipoCampo::Moeda);
  l.chavePrimaria = {"CODIGO"};
  l.indices = {"NOME", "GRUPO;DATA"};
  return l;
}

// The result is dereferenced without a check, so d must be a real day of February 2016, from 1 to
// 29.
nfe::DataHora Dia(int d) { return *nfe::DataHora::DePartes(2016, 2, d); }

class Tabelas : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be tested here
    // before the connection is used.
    if (IsSkipped()) return;
    leiaute_ = Itens();
    app::CriarTabela(conexao(), leiaute_);
  }
  // Rows in key order, so that SQLite's row ids follow the keys too.
  void Encher(int n) {
    app::Transacao t(conexao());
    for (int i = 0; i < n; ++i) {
      // Three padded digits make text order equal numeric order, which holds for n up to 1000.
      char codigo[16];
      std::snprintf(codigo, sizeof codigo, "C%03d", i);
      // Rows 0, 7, 14 and so on get a null name; the others cycle through N0 to N4.
      const Valor nome = i % 7 == 0 ? Valor() : Valor("N" + std::to_string(i % 5));
      // Even rows are in group A and odd ones in B, while the dates repeat every 20 rows. Since 20
      // is even, rows i and i + 20 share both group and date, which gives the searches their ties.
      // PRECO, ATIVO and VALOR stay null.
      conexao().Executar("insert into Itens (CODIGO, NOME, GRUPO, DATA, QTD) values (?, ?, ?, ?, ?)",
                         {codigo, nome, i % 2 ? "B" : "A", Dia(1 + i % 20), i});
    }
    t.Confirmar();
  }
  // Both loops rely on Eof and Bof turning true when a move fails, not on arrival at the last or
  // first row; otherwise that row would be missing from the result.
  std::vector<std::string> Percorrer(Tabela& t, bool paraTras) {
    std::vector<std::string> r;
    if (paraTras) {
      for (t.Last(); !t.Bof(); t.Prior()) r.push_back(t.FieldByName("CODIGO").AsString());
    } else {
      for (t.First(); !t.Eof(); t.Next()) r.push_back(t.FieldByName("CODIGO").AsString());
    }
    return r;
  }
  app::LeiauteTabela leiaute_;
};

TEST_P(Tabelas, PercorreNaOrdemDoIndiceComBrancosPrimeiroNosDoisSentidos) {
  Encher(120);  // several read windows
  Tabela t(conexao(), "Itens.DB");
  t.SetIndexFieldNames("NOME");
  t.Open();
  struct L {
    std::string nome, codigo;
  };
  std::vector<L> esperado;
  for (int i = 0; i < 120; ++i) {
    char codigo[16];
    std::snprintf(codigo, sizeof codigo, "C%03d", i);
    // The null name is modelled as an empty string, which sorts before "N0". The engines differ by
    // default, as PostgreSQL puts nulls last in ascending order and SQLite first, so the table has
    // to impose one order.
    esperado.push_back({i % 7 == 0 ? "" : "N" + std::to_string(i % 5), codigo});
  }
  // Must be stable: the list is built in key order, and ties on the name have to keep it. The
  // blanks start C000, C007 and the N0 rows start C005, C010.
  std::stable_sort(esperado.begin(), esperado.end(), [](const L& a, const L& b) { return a.nome < b.nome; });
  std::vector<std::string> codigos;
  for (const auto& e : esperado) codigos.push_back(e.codigo);

  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(Percorrer(t, false), codigos);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), codigos.back());  // Next at the end stays
  std::reverse(codigos.begin(), codigos.end());
  EXPECT_EQ(Percorrer(t, true), codigos);
  // The list is reversed by now, so its back is the first row of the table: a Prior that cannot
  // move stays there.
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), codigos.back());
  EXPECT_EQ(t.RecordCount(), 120);

  // Last on an ordered table gives the highest value.
  t.SetIndexFieldNames("QTD");
  t.Last();
  EXPECT_EQ(t.FieldByName("QTD").AsInteger(), 119);
  EXPECT_TRUE(t.Eof());
}

TEST_P(Tabelas, TabelaVaziaTemEofEBof) {
  Tabela t(conexao(), "Itens");
  t.Open();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  // Moves on an empty table do nothing, and the reads below give empty or zero values instead of
  // failing.
  t.Next();
  t.Last();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "");
  EXPECT_EQ(t.FieldByName("PRECO").AsFloat(), 0);
  EXPECT_FALSE(t.Locate("CODIGO", "C001"));
  EXPECT_THROW(t.Edit(), nfe::Erro);
}

TEST_P(Tabelas, LocateEFindKeyAchamOuDeixamALinha) {
  Encher(40);
  Tabela t(conexao(), "Itens");
  t.Open();
  ASSERT_TRUE(t.Locate("CODIGO", "C010"));
  EXPECT_EQ(t.FieldByName("QTD").AsInteger(), 10);
  EXPECT_FALSE(t.Locate("CODIGO", "c011"));  // case-sensitive
  // Field names are separated by semicolons and paired with the values in order. N1 exists but
  // group C does not, and a partial match does not move the cursor.
  EXPECT_FALSE(t.Locate("NOME;GRUPO", {"N1", "C"}));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C010");
  ASSERT_TRUE(t.Locate("NOME;GRUPO", {"N1", "B"}));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C001");
  // An empty string finds a null name, and row 0 is the first that has one.
  ASSERT_TRUE(t.Locate("NOME", ""));  // blank names
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C000");
  // Date 15 belongs to rows 14 and 34; the first in the current order wins.
  ASSERT_TRUE(t.Locate("DATA", Dia(15)));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C014");
  EXPECT_TRUE(t.Locate("QTD", "33"));  // converted to the field's kind
  // Text that cannot become an integer raises the conversion error, distinct from the general
  // error for an unknown field.
  EXPECT_THROW(t.Locate("QTD", "três"), nfe::ErroConversao);
  EXPECT_THROW(t.Locate("NAO_EXISTE", "x"), nfe::Erro);

  t.SetIndexFieldNames("GRUPO;DATA");
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C033");  // changing the order keeps the row
  // Takes values for the fields of the current order, GRUPO and DATA. Rows 3 and 23 both match,
  // and the primary key settles the tie.
  ASSERT_TRUE(t.FindKey({"B", Dia(4)}));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C003");
  // Fewer values than fields search by the leading ones; more than the order has, as further down,
  // is an error.
  ASSERT_TRUE(t.FindKey({"A"}));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C000");
  t.Next();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C020");  // same group, date 1 again
  EXPECT_FALSE(t.FindKey({"Z"}));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C020");
  EXPECT_THROW(t.FindKey({"A", Dia(1), "demais"}), nfe::Erro);
  EXPECT_EQ(t.Lookup("CODIGO", {"C007"}, "QTD"), Valor(7LL));
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C020");  // Lookup does not move
}

TEST_P(Tabelas, IncluiAlteraEExcluiNoLugarCerto) {
  Encher(5);
  Tabela t(conexao(), "Itens");
  t.SetIndexFieldNames("QTD");
  t.Open();
  EXPECT_THROW(t.FieldByName("NOME").SetAsString("x"), nfe::Erro);  // not editing

  t.Append();
  t.FieldByName("CODIGO").SetAsString("NOVO");
  // Ties with C002 on purpose, to see where the new row lands among equal values.
  t.FieldByName("QTD").SetAsInteger(2);
  t.FieldByName("NOME").SetAsString("Serviços de manutenção");  // 22 characters, width 12
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Serviços de ");
  t.Post();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "NOVO");  // the new row is current
  t.Prior();
  EXPECT_EQ(t.FieldByName("QTD").AsInteger(), 2);
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C002");  // ties in key order on both engines

  ASSERT_TRUE(t.Locate("CODIGO", "NOVO"));
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(9);
  t.Cancel();
  EXPECT_EQ(t.FieldByName("QTD").AsInteger(), 2);
  t.Edit();
  t.FieldByName("QTD").SetAsInteger(9);
  t.First();  // moving stores the pending edit
  EXPECT_EQ(t.State(), app::EstadoConjunto::Navegando);
  // With QTD 9 stored, NOVO has left its place beside C002 and sorts after C004, whose QTD is 4.
  t.Last();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "NOVO");

  // Deleting the last row leaves the new last one current, with Eof.
  t.Delete();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C004");
  EXPECT_TRUE(t.Eof());
  t.First();
  t.Delete();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C001");
  EXPECT_FALSE(t.Eof());
  // Five rows, one appended, two deleted.
  EXPECT_EQ(t.RecordCount(), 4);

  t.Append();
  // Cancelling an insertion goes back to the row that was current before Append.
  t.Cancel();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C001");
  t.Append();
  t.FieldByName("CODIGO").SetAsString("C002");  // taken
  EXPECT_THROW(t.Post(), nfe::Erro);
  EXPECT_EQ(t.State(), app::EstadoConjunto::Inserindo);  // the row is not lost
  // Still the same pending insertion: correcting the key is enough for Post to succeed.
  t.FieldByName("CODIGO").SetAsString("C099");
  t.Post();
  EXPECT_EQ(t.RecordCount(), 5);
}

TEST_P(Tabelas, ConverteValoresPelaLocalidade) {
  Tabela t(conexao(), "Itens");
  t.Open();
  t.Append();
  t.FieldByName("CODIGO").SetAsString("X");
  t.FieldByName("PRECO").SetAsString("1234,5");
  t.FieldByName("DATA").SetAsString("25/02/2016");
  // Currency keeps four decimals, so this is held as 26750 ten-thousandths; rounding to two
  // happens when the text is made, giving 2,68.
  t.FieldByName("VALOR").SetAsString("2,675");
  t.FieldByName("ATIVO").SetAsBoolean(true);
  // The decimal separator is the comma, so a dot is rejected and not read as 12,5 or 125.
  EXPECT_THROW(t.FieldByName("PRECO").SetAsString("12.5"), nfe::ErroConversao);
  EXPECT_THROW(t.FieldByName("DATA").SetAsString("31/02/2016"), nfe::ErroConversao);
  EXPECT_EQ(t.FieldByName("PRECO").AsFloat(), 1234.5);  // untouched by the failed writes
  // Empty text in a numeric field stores null, not zero, although reading it as an integer gives
  // 0.
  t.FieldByName("QTD").SetAsString("");
  t.Post();
  // Reads the row back from the database, so the checks below cover what was stored and not what
  // the edit buffer held.
  t.Refresh();
  EXPECT_EQ(t.FieldByName("PRECO").AsString(), "1234,5");
  EXPECT_EQ(t.FieldByName("DATA").AsString(), "25/02/2016");
  EXPECT_EQ(t.FieldByName("DATA").AsDateTime(), Dia(25));
  EXPECT_EQ(t.FieldByName("VALOR").AsMoeda(), nfe::Moeda::DeBruto(26750));
  EXPECT_EQ(t.FieldByName("VALOR").AsMoeda().Texto(2, ','), "2,68");
  EXPECT_TRUE(t.FieldByName("ATIVO").AsBoolean());
  EXPECT_EQ(t.FieldByName("ATIVO").AsString(), "True");
  EXPECT_TRUE(t.FieldByName("QTD").IsNull());
  EXPECT_EQ(t.FieldByName("QTD").AsString(), "");
  EXPECT_EQ(t.FieldByName("QTD").AsInteger(), 0);
  EXPECT_EQ(t.FieldByName("PRECO").AsInteger(), 1234);  // half to even
  EXPECT_THROW(t.FieldByName("CODIGO").AsFloat(), nfe::ErroConversao);
  EXPECT_EQ(nfe::texto::Minusculas(t.FieldByName("preco").FieldName()), "preco");
  EXPECT_EQ(t.FieldByName("NOME").Size(), 12);
  EXPECT_EQ(t.FieldByName("VALOR").DataType(), TipoCampo::Moeda);
}

TEST_P(Tabelas, RefreshMostraOQueOutraConexaoGravou) {
  Encher(3);
  auto outra = banco_->Conectar("OUTRA");
  Tabela t(conexao(), "Itens");
  t.Open();
  t.Next();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C001");
  outra->Executar("update Itens set NOME = 'mudou' where CODIGO = 'C001'");
  // "C000A" sorts between C000 and C001, so it should appear just before the current row.
  outra->Executar("insert into Itens (CODIGO) values ('C000A')");
  t.Refresh();
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "mudou");
  outra->Executar("delete from Itens where CODIGO = 'C001'");
  // The current row is gone, so the refresh settles on the next key in order.
  t.Refresh();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C002");  // the next one
  t.Prior();
  EXPECT_EQ(t.FieldByName("CODIGO").AsString(), "C000A");
}

TEST_P(Tabelas, TabelaSemChaveUsaOIdDaLinha) {
  Tabela p(conexao());
  conexao().Executar("create table SEMCHAVE (a varchar(5), b float)");
  // Two identical rows on purpose: their values cannot tell them apart, so editing and deleting
  // must go by the engine's row id.
  for (const char* a : {"x", "x", "y"}) conexao().Executar("insert into SEMCHAVE values (?, 1)", {a});
  p.SetTableName("SEMCHAVE");
  p.Open();
  ASSERT_TRUE(p.Locate("a", "x"));
  // Steps to the second x. Were the update or delete matched by values, the first x would be
  // affected too and "x1" would not be left.
  p.Next();
  p.Edit();
  p.FieldByName("b").SetAsFloat(2);
  p.Post();
  p.Delete();
  EXPECT_EQ(p.RecordCount(), 2);
  std::vector<std::string> resto;
  for (p.First(); !p.Eof(); p.Next()) resto.push_back(p.FieldByName("a").AsString() + p.FieldByName("b").AsString());
  // Sorted because the order of rows in a table without a key is not what is being tested.
  std::sort(resto.begin(), resto.end());
  EXPECT_EQ(resto, (std::vector<std::string>{"x1", "y1"}));
}

TEST_P(Tabelas, AbrirTabelaInexistenteOuSemCampoFalha) {
  Tabela t(conexao(), "Nada.DB");
  try {
    t.Open();
    FAIL();
  } catch (const nfe::Erro& e) {
    EXPECT_STREQ(e.what(), "Tabela não encontrada: Nada");
  }
  app::LeiauteTabela exigente = leiaute_;
  app::CampoLeiaute extra;
  extra.nome = "FALTANDO";
  // The layout now asks for a column that the created table lacks; Open has to notice this, name
  // the field and leave the dataset closed.
  exigente.campos.push_back(extra);
  Tabela u(conexao(), "Itens");
  u.DefinirLeiaute(exigente);
  try {
    u.Open();
    FAIL();
  } catch (const nfe::Erro& e) {
    EXPECT_STREQ(e.what(), "A tabela Itens não tem o campo FALTANDO.");
  }
  EXPECT_FALSE(u.Active());
}

KORVANE_NOS_MOTORES(Tabelas);

}  // namespace
