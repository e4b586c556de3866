// The operator's messages for the engine's failures: the engines' own texts
// (SQLite's and PostgreSQL's, as the store raises them) as a table, and the
// real SQLite engine refusing a write for lack of room.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/Conexao.h"
#include "app/FalhaBanco.h"

using app::FalhaBanco;

namespace {

TEST(FalhaBanco, TextosDosMotoresNaMensagemDoLancamento) {
  struct Caso {
    const char* motor;
    FalhaBanco falha;
    const char* inicio;  // how the message begins
  };
  const Caso casos[] = {
      {"database or disk is full", FalhaBanco::DiscoCheio,
       "O disco do banco de dados está cheio: libere espaço e pressione Importar de novo. Nada foi lançado. "
       "(database or disk is full)"},
      {"could not extend file \"base/16384/16402\": No space left on device", FalhaBanco::DiscoCheio,
       "O disco do banco de dados está cheio: libere espaço e pressione Importar de novo. Nada foi lançado. (could "
       "not extend file"},
      {"could not write block 7 of relation base/1/2: No space left on device", FalhaBanco::DiscoCheio,
       "O disco do banco de dados está cheio"},
      {"disk I/O error", FalhaBanco::ErroDeDisco,
       "O disco do banco de dados falhou ao ler ou gravar (erro de entrada e saída): confira o disco com quem cuida "
       "do computador e pressione Importar de novo. Nada foi lançado. (disk I/O error)"},
      {"could not read block 0 in file \"base/1/2\": Input/output error", FalhaBanco::ErroDeDisco,
       "O disco do banco de dados falhou"},
      {"database is locked", FalhaBanco::Ocupado,
       "O banco de dados ficou ocupado por outra estação por tempo demais: espere a outra estação terminar e "
       "pressione Importar de novo. Nada foi lançado. (database is locked)"},
      {"canceling statement due to lock timeout", FalhaBanco::Ocupado, "O banco de dados ficou ocupado"},
      {"deadlock detected", FalhaBanco::Ocupado, "O banco de dados ficou ocupado"},
      {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore "
       "or while processing the request.\n",
       FalhaBanco::ConexaoPerdida,
       "A conexão com o servidor do banco de dados caiu: confira se o servidor e a rede estão no ar e pressione "
       "Importar de novo. Nada foi lançado. (server closed the connection unexpectedly This probably means the "
       "server terminated abnormally before or while processing the request.)"},
      {"terminating connection due to administrator command", FalhaBanco::ConexaoPerdida, "A conexão com o servidor"},
      {"no connection to the server", FalhaBanco::ConexaoPerdida, "A conexão com o servidor"},
      {"attempt to write a readonly database", FalhaBanco::SemPermissao,
       "Sem permissão para gravar no banco de dados: peça acesso de gravação ao banco (o arquivo e a pasta dele, ou "
       "o usuário do servidor) e pressione Importar de novo. Nada foi lançado. (attempt to write a readonly "
       "database)"},
      {"permission denied for table acadprod", FalhaBanco::SemPermissao, "Sem permissão para gravar"},
      {"cannot execute INSERT in a read-only transaction", FalhaBanco::SemPermissao, "Sem permissão para gravar"},
      {"database disk image is malformed", FalhaBanco::Danificado,
       "O banco de dados está danificado: restaure a última cópia de segurança antes de continuar. Nada foi "
       "lançado. (database disk image is malformed)"},
      // The engine's text after one of the program's own.
      {"Erro durante a Conversão do XML!database is locked", FalhaBanco::Ocupado,
       "O banco de dados ficou ocupado por outra estação por tempo demais"},
  };
  for (const auto& c : casos) {
    const nfe::Erro e(c.motor);
    EXPECT_EQ(app::ClassificarFalha(e), c.falha) << c.motor;
    const std::string m = app::MensagemFalhaLancamento(e);
    EXPECT_EQ(m.substr(0, std::string(c.inicio).size()), c.inicio) << m;
    EXPECT_NE(m.find("Nada foi lançado."), std::string::npos) << m;
  }
}

TEST(FalhaBanco, ClassesDoStoreEOutrasFalhas) {
  EXPECT_EQ(app::ClassificarFalha(app::ErroRegistroAlterado()), FalhaBanco::RegistroAlterado);
  EXPECT_EQ(app::ClassificarFalha(app::ErroChaveDuplicada("UNIQUE constraint failed: Acadprod.CODIGO")),
            FalhaBanco::ChaveDuplicada);
  EXPECT_EQ(app::MensagemFalhaLancamento(app::ErroChaveDuplicada("UNIQUE constraint failed: Acadprod.CODIGO")),
            "Outra estação gravou, ao mesmo tempo, um registro que esta operação também grava: pressione Importar de "
            "novo. Nada foi lançado. (UNIQUE constraint failed: Acadprod.CODIGO)");
  // The store's busy class whatever its text says.
  EXPECT_EQ(app::ClassificarFalha(app::ErroBancoOcupado("could not obtain lock on row")), FalhaBanco::Ocupado);

  // A failure of the program's own keeps its Portuguese text, and says
  // nothing was booked.
  EXPECT_EQ(app::ClassificarFalha(nfe::Erro("Produto não cadastrado: 000123")), FalhaBanco::Outra);
  EXPECT_FALSE(app::MensagemFalhaBanco(nfe::Erro("Produto não cadastrado: 000123"), "x", "y"));
  EXPECT_EQ(app::MensagemFalhaLancamento(nfe::Erro("Produto não cadastrado: 000123")),
            "Produto não cadastrado: 000123. Nada foi lançado.");
  EXPECT_EQ(app::MensagemFalhaLancamento(nfe::Erro("Outra estação lançou esta nota. Nada foi lançado: repita.")),
            "Outra estação lançou esta nota. Nada foi lançado: repita.");

  // Other places say what to do in their own words.
  EXPECT_EQ(app::MensagemFalhaBanco(nfe::Erro("database or disk is full"), "tente de novo", ""),
            "O disco do banco de dados está cheio: libere espaço e tente de novo. (database or disk is full)");
}

TEST(FalhaBanco, DiscoCheioDeVerdadeNoSQLite) {
  QTemporaryDir pasta;
  app::Conexao c((pasta.path() + "/cheio.db").toStdString(), "falha_banco_cheio", nfe::Localidade::Brasileira());
  c.Executar("CREATE TABLE t (x varchar(200))");
  // No room past the pages the file has: the engine's "disk is full".
  const auto paginas = std::get<std::int64_t>(c.ValorUnico("PRAGMA page_count").dado());
  c.Executar("PRAGMA max_page_count = " + std::to_string(paginas));
  try {
    for (int i = 0; i < 1000; ++i) c.Executar("INSERT INTO t VALUES (?)", {app::Valor(std::string(200, 'x'))});
    FAIL() << "o banco não encheu";
  } catch (const nfe::Erro& e) {
    EXPECT_EQ(app::ClassificarFalha(e), FalhaBanco::DiscoCheio) << e.what();
    EXPECT_EQ(app::MensagemFalhaLancamento(e).rfind("O disco do banco de dados está cheio: libere espaço e pressione "
                                                    "Importar de novo. Nada foi lançado. (",
                                                    0),
              0u)
        << app::MensagemFalhaLancamento(e);
  }
}

}  // namespace
