// Two workstations on one database: no lost updates; transactions; the
// fault hook.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "BancoDeTeste.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "nfe/Erro.h"

namespace {

class DuasEstacoes : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    if (IsSkipped()) return;
    app::CriarBancoDemo(conexao());
    outra_ = banco_->Conectar("ESTACAO2");
  }
  void TearDown() override {
    outra_.reset();
    teste::TesteNosMotores::TearDown();
  }
  std::unique_ptr<app::Conexao> outra_;
};

// Takes the next number of a counter: edit the row, read, store the next.
class Contador {
 public:
  explicit Contador(app::Conexao& c) : tabela_(c, "Acadmest.DB") { tabela_.Open(); }
  void Ler() {
    if (!tabela_.Locate("MST_CADS", "PRD")) throw nfe::Erro("sem contador");
    tabela_.Edit();
    numero_ = tabela_.FieldByName("MST_PROX").AsInteger();
  }
  std::int64_t Gravar() {
    tabela_.FieldByName("MST_PROX").SetAsInteger(numero_ + 1);
    tabela_.Post();
    return numero_;
  }
  app::Tabela& tabela() { return tabela_; }

 private:
  app::Tabela tabela_;
  std::int64_t numero_ = 0;
};

TEST_P(DuasEstacoes, SegundaGravacaoDoMesmoRegistroRecusada) {
  Contador a(conexao()), b(*outra_);
  a.Ler();
  b.Ler();  // both read 6
  EXPECT_EQ(a.Gravar(), 6);
  try {
    b.Gravar();
    FAIL() << "the second post overwrote the first";
  } catch (const app::ErroRegistroAlterado& e) {
    EXPECT_STREQ(e.what(), "Registro alterado por outro usuário.");
  }
  EXPECT_EQ(b.tabela().State(), app::EstadoConjunto::Editando);  // nothing lost, nothing written
  b.tabela().Cancel();
  b.Ler();  // editing again reads what the other one stored
  EXPECT_EQ(b.Gravar(), 7);
  a.tabela().Refresh();
  EXPECT_EQ(a.tabela().FieldByName("MST_PROX").AsInteger(), 8);
}

TEST_P(DuasEstacoes, CodigosAlocadosAlternadamenteNuncaSeRepetem) {
  Contador a(conexao()), b(*outra_);
  std::set<std::int64_t> entregues;
  int recusas = 0;
  auto alocar = [&](Contador& c) {
    for (;;) {
      try {
        c.Ler();
        return c.Gravar();
      } catch (const app::ErroRegistroAlterado&) {
        ++recusas;
        c.tabela().Cancel();
      }
    }
  };
  for (int i = 0; i < 20; ++i) {
    // Interleaved: a reads, b reads, then both try to store.
    a.Ler();
    b.Ler();
    try {
      EXPECT_TRUE(entregues.insert(a.Gravar()).second);
    } catch (const app::ErroRegistroAlterado&) {
      ++recusas;
      a.tabela().Cancel();
      EXPECT_TRUE(entregues.insert(alocar(a)).second);
    }
    try {
      EXPECT_TRUE(entregues.insert(b.Gravar()).second);
    } catch (const app::ErroRegistroAlterado&) {
      ++recusas;
      b.tabela().Cancel();
      EXPECT_TRUE(entregues.insert(alocar(b)).second);
    }
  }
  EXPECT_EQ(entregues.size(), 40u);
  EXPECT_EQ(recusas, 20);
}

TEST_P(DuasEstacoes, ExcluirRegistroAlteradoPorOutroFalha) {
  app::Tabela a(conexao(), "Acadgprd"), b(*outra_, "Acadgprd");
  a.Open();
  b.Open();
  b.Edit();
  b.FieldByName("DESCRICAO").SetAsString("Papelaria e escritório");
  b.Post();
  EXPECT_THROW(a.Delete(), app::ErroRegistroAlterado);
  a.Refresh();
  a.Delete();
  EXPECT_EQ(a.RecordCount(), 3);
  EXPECT_THROW(b.Edit(), app::ErroRegistroAlterado);  // gone
}

TEST_P(DuasEstacoes, TransacaoDesfeitaNaoDeixaNada) {
  app::TDm dm(conexao());
  {
    app::Transacao t(conexao());
    dm.Log.Append();
    dm.Log.FieldByName("SEQUENCIA").SetAsFloat(1);
    dm.Log.Post();
    // A failing statement inside the transaction is undone alone; the
    // transaction goes on (Postgres would otherwise refuse everything after it).
    EXPECT_THROW(conexao().Executar("insert into tabela_inexistente values (1)"), nfe::Erro);
    dm.Log.Append();
    dm.Log.FieldByName("SEQUENCIA").SetAsFloat(2);
    dm.Log.Post();
    EXPECT_EQ(dm.Log.RecordCount(), 2);
  }  // not confirmed
  dm.Log.Refresh();
  EXPECT_TRUE(dm.Log.IsEmpty());
  {
    app::Transacao t(conexao());
    dm.Log.Append();
    dm.Log.FieldByName("SEQUENCIA").SetAsFloat(3);
    dm.Log.Post();
    t.Confirmar();
  }
  app::Tabela log(*outra_, "Log");
  log.Open();
  EXPECT_EQ(log.FieldByName("SEQUENCIA").AsInteger(), 3);
}

TEST_P(DuasEstacoes, TransacaoTudoOuNadaConfirmaOuDesfazTudo) {
  app::TDm dm(conexao());
  auto gravarLog = [&](int sequencia) {
    dm.Log.Append();
    dm.Log.FieldByName("SEQUENCIA").SetAsFloat(sequencia);
    dm.Log.Post();
  };
  {
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    gravarLog(1);
    dm.Produtos.First();
    dm.Produtos.Edit();
    dm.Produtos.FieldByName("SALDO_ATU").SetAsFloat(77);
    dm.Produtos.Post();
    gravarLog(2);
    t.Confirmar();
  }
  app::Tabela log(*outra_, "Log");
  log.Open();
  EXPECT_EQ(log.RecordCount(), 2);

  {
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    gravarLog(3);
    EXPECT_THROW(conexao().Executar("insert into tabela_inexistente values (1)"), nfe::Erro);
  }  // a failure: the caller rolls back
  EXPECT_FALSE(conexao().EmTransacao());
  log.Refresh();
  EXPECT_EQ(log.RecordCount(), 2);
  dm.Log.Refresh();
  gravarLog(4);  // the connection works on after the rollback
  log.Refresh();
  EXPECT_EQ(log.RecordCount(), 3);
}

TEST_P(DuasEstacoes, NaTransacaoALinhaLidaNaoELidaDeNovoSemPerderAlteracaoAlheia) {
  app::Tabela a(conexao(), "Acadprod.DB");
  a.Open();
  const std::string codigo = a.FieldByName("CODIGO").AsString();
  a.Next();
  const std::string outroCodigo = a.FieldByName("CODIGO").AsString();
  ASSERT_NE(codigo, outroCodigo);

  app::Transacao t(conexao());
  ASSERT_TRUE(a.Locate("CODIGO", app::Valor(codigo)));
  const auto antes = conexao().ComandosExecutados();
  a.Edit();
  a.FieldByName("SALDO_ATU").SetAsFloat(5);
  a.Post();
  ASSERT_TRUE(a.Locate("CODIGO", app::Valor(codigo)));
  a.Edit();
  a.FieldByName("SALDO_ATU").SetAsFloat(6);
  a.Post();
  EXPECT_EQ(conexao().ComandosExecutados() - antes, 2u);  // the two updates, nothing read again

  // Another dataset of this workstation writes the table: read again.
  app::Tabela b(conexao(), "ACADPROD");
  b.Open();
  ASSERT_TRUE(b.Locate("CODIGO", app::Valor(codigo)));
  b.Edit();
  b.FieldByName("SALDO_ATU").SetAsFloat(7);
  b.Post();
  ASSERT_TRUE(a.Locate("CODIGO", app::Valor(codigo)));
  a.Edit();
  EXPECT_EQ(a.FieldByName("SALDO_ATU").AsFloat(), 7);
  a.Cancel();

  if (conexao().motor() == app::Motor::PostgreSQL) {
    // Another workstation changes a row read in the transaction (SQLite
    // would not let it write meanwhile): storing over it still fails.
    ASSERT_TRUE(a.Locate("CODIGO", app::Valor(outroCodigo)));
    app::Tabela outra(*outra_, "Acadprod");
    outra.Open();
    ASSERT_TRUE(outra.Locate("CODIGO", app::Valor(outroCodigo)));
    outra.Edit();
    outra.FieldByName("NOME").SetAsString("MUDADO NA OUTRA");
    outra.Post();
    a.Edit();
    a.FieldByName("SALDO_ATU").SetAsFloat(8);
    EXPECT_THROW(a.Post(), app::ErroRegistroAlterado);
    a.Cancel();
  }
  t.Confirmar();
}

TEST_P(DuasEstacoes, FalhaSimuladaInterrompeOComando) {
  app::TDm dm(conexao());
  int comandos = 0;
  conexao().DefinirFalhaSimulada([&](std::string_view sql) {
    ++comandos;
    return sql.rfind("INSERT", 0) == 0;
  });
  dm.Log.Append();
  dm.Log.FieldByName("SEQUENCIA").SetAsFloat(1);
  try {
    dm.Log.Post();
    FAIL();
  } catch (const nfe::Erro& e) {
    EXPECT_STREQ(e.what(), "Falha simulada no banco de dados.");
  }
  EXPECT_GT(comandos, 0);
  conexao().DefinirFalhaSimulada(nullptr);
  dm.Log.Post();  // the row was kept
  EXPECT_EQ(dm.Log.RecordCount(), 1);
}

TEST_P(DuasEstacoes, TabelaTemporariaSoDaPropriaConexaoEEscondeAPermanente) {
  // A permanent table of the name, as an older version of the tool left it.
  conexao().Executar("CREATE TABLE ESTAGIO(a varchar(5))");
  conexao().Executar("INSERT INTO ESTAGIO(a) VALUES ('velha')");
  for (app::Conexao* c : {&conexao(), outra_.get()}) {
    c->Executar("CREATE TEMPORARY TABLE ESTAGIO(chave autoinc, a varchar(3), primary key(chave))");
    EXPECT_TRUE(c->TabelaTemporaria("ESTAGIO"));
  }
  conexao().Executar("INSERT INTO ESTAGIO(a) VALUES (?)", {"minha"});  // cut to the temporary column's width
  outra_->Executar("INSERT INTO ESTAGIO(a) VALUES (?)", {"sua"});
  outra_->Executar("INSERT INTO ESTAGIO(a) VALUES (?)", {"sua"});
  EXPECT_EQ(conexao().ValorUnico("select count(*) from ESTAGIO"), app::Valor(1));
  EXPECT_EQ(conexao().ValorUnico("select a from ESTAGIO"), app::Valor("min"));
  EXPECT_EQ(outra_->ValorUnico("select max(chave) from ESTAGIO"), app::Valor(2));
  // Dropped, the temporary table leaves the permanent one in sight again.
  conexao().Executar("DROP TABLE ESTAGIO");
  EXPECT_FALSE(conexao().TabelaTemporaria("ESTAGIO"));
  EXPECT_EQ(conexao().ValorUnico("select a from ESTAGIO"), app::Valor("velha"));
  EXPECT_TRUE(outra_->TabelaTemporaria("ESTAGIO"));
  // Gone with its connection.
  outra_.reset();
  outra_ = banco_->Conectar("ESTACAO2");
  EXPECT_FALSE(outra_->TabelaTemporaria("ESTAGIO"));
  EXPECT_TRUE(outra_->ExisteTabela("ESTAGIO"));
}

TEST_P(DuasEstacoes, ChaveRepetidaTemErroProprio) {
  conexao().Executar("INSERT INTO Acadmest(MST_CADS, MST_PROX) VALUES ('XYZ', 1)");
  try {
    outra_->Executar("INSERT INTO Acadmest(MST_CADS, MST_PROX) VALUES ('XYZ', 2)");
    FAIL() << "stored twice";
  } catch (const app::ErroChaveDuplicada&) {
  }
  // Other refusals keep the plain class.
  try {
    outra_->Executar("INSERT INTO TabelaQueNaoExiste(a) VALUES (1)");
    FAIL();
  } catch (const app::ErroChaveDuplicada&) {
    FAIL() << "not a duplicate";
  } catch (const nfe::Erro&) {
  }
}

TEST_P(DuasEstacoes, BloqueioSerializaAsTransacoesAteOFim) {
  EXPECT_THROW(conexao().BloquearAteOFimDaTransacao(1), nfe::Erro);  // outside a transaction
  app::Transacao t(conexao());
  conexao().BloquearAteOFimDaTransacao(1);
  if (GetParam() == app::Motor::SQLite) {
    // The transaction holds the database's write lock already: the other
    // workstation cannot begin one (its wait is the connection's busy time,
    // so it is not tried here) but still reads.
    EXPECT_EQ(outra_->ValorUnico("select count(*) from Acadmest where MST_CADS = 'PRD'"), app::Valor(1));
    t.Confirmar();
    app::Transacao t2(*outra_);
    outra_->BloquearAteOFimDaTransacao(1);
    return;
  }
  const auto livre = [&] {
    return outra_->ValorUnico("SELECT pg_try_advisory_xact_lock(1263684198, 1)") == app::Valor(true);
  };
  EXPECT_FALSE(livre());
  t.Confirmar();
  EXPECT_TRUE(livre());
}

KORVANE_NOS_MOTORES(DuasEstacoes);

}  // namespace
