// Start-up: the command line, the database builder and the program's run
// with its main window (offscreen). No Qt application object may exist
// before Executar creates its own, so this file opens no connection itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "nfe/Erro.h"
#include "programa/Inicio.h"

namespace {

// Checks how the command line turns into a database and an operator, then runs the whole program
// several times in one process. Each run goes through Rodar, which builds a C-style argv and
// returns the exit code of Executar: 0 for a normal end, 1 for a failed start or creation, 3
// without a display. The runs share one temporary database and depend on their order: it is
// created, refused a second creation, opened by a window that drops a table, and opened again to
// see the missing table reported.
TEST(Argumentos, BancoEOperador) {
  struct Caso {
    std::vector<std::string> args;
    const char* ambiente;
    const char* banco;
    const char* operador;
  };
  // The --db option beats the environment, which beats the default korvane.db, and the last free
  // word is the operator. In the fourth case --db gives x.db although the environment names
  // another database, and "João da Silva" replaces "Maria". A value may itself contain "=", since
  // only the first one after --db separates.
  const Caso casos[] = {
      {{}, nullptr, "korvane.db", ""},
      {{}, "/dados/loja.db", "/dados/loja.db", ""},
      {{"Maria"}, nullptr, "korvane.db", "Maria"},
      {{"Maria", "--db", "x.db", "João da Silva"}, "/dados/loja.db", "x.db", "João da Silva"},
      {{"--db=host=srv dbname=loja", "Ana"}, nullptr, "host=srv dbname=loja", "Ana"},
      {{"--portal-host=127.0.0.1:8080", "Ana", "--portal-pasta=/dados"}, nullptr, "korvane.db", "Ana"},
      {{"--dfe-certificado=/loja.pfx", "--dfe-uf=SP", "Ana"}, nullptr, "korvane.db", "Ana"},
  };
  for (const auto& c : casos) {
    const auto a = programa::LerArgumentos(c.args, c.ambiente);
    EXPECT_EQ(a.banco, c.banco);
    EXPECT_EQ(a.operador, c.operador);
  }
  EXPECT_EQ(programa::LerArgumentos({"--criar-banco", "demo"}, nullptr).criarBanco, "demo");
  // An option without its value and an unknown option are both errors, not operator names.
  EXPECT_THROW(programa::LerArgumentos({"--db"}, nullptr), nfe::Erro);
  EXPECT_THROW(programa::LerArgumentos({"--banco=x"}, nullptr), nfe::Erro);
}

class Programa : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the XXXXXX, so the string must be writable and is read
    // back afterwards.
    std::string modelo = (std::filesystem::temp_directory_path() / "korvane-inicio-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    banco_ = pasta_ + "/suite.db";
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }

  int Rodar(std::vector<std::string> args, const programa::FabricaJanela& fabrica,
            const std::function<void(const std::string&)>& erro = {}) {
    // The arguments are taken by value because argv points into these strings. With --db and a
    // path, argc becomes 3 and argv holds four pointers, the last one null as C requires.
    args.insert(args.begin(), "korvane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    return programa::Executar(argc, argv.data(), fabrica, erro);
  }
  std::string pasta_, banco_;
};

TEST_F(Programa, CriaBancoAbreJanelaEParaSeFaltaTabela) {
  // For runs that must stop before a window is made; being called at all is the failure.
  auto semJanela = [](app::TDm&, const programa::Argumentos&) -> std::unique_ptr<QWidget> {
    ADD_FAILURE() << "no window expected";
    return std::make_unique<QWidget>();
  };
  ::unsetenv("KORVANE_DB");

  // Without a display the program says so instead of aborting in Qt.
  const std::string plataforma = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  // Copied into strings because a getenv pointer may not survive the changes to the environment
  // below. Empty stands for unset, and then nothing is put back at the end.
  const std::string tela = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(Rodar({"--db", banco_}, semJanela), 3);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // An ASSERT, since the later runs need this database.
  ASSERT_EQ(Rodar({"--criar-banco", "demo", "--db", banco_}, semJanela), 0);
  EXPECT_EQ(Rodar({"--criar-banco", "demo", "--db", banco_}, semJanela), 1);  // not on a full database

  std::string operador, nomeDoPrograma, titulo;
  bool dmDoPrograma = false;
  // The factory only records what it sees in locals, which are checked once the program has ended.
  const int codigo = Rodar({"--db", banco_, "Maria", "José"}, [&](app::TDm& dm, const programa::Argumentos& a) {
    operador = a.operador;
    nomeDoPrograma = QApplication::applicationName().toStdString();
    // The data module of the program's own connection, opened as start-up leaves it.
    dmDoPrograma = dm.conexao().Nome() == app::kAlias && dm.conexao().Descricao() == banco_ &&
                   dm.Produtos.Active() && !dm.ResultadoXML.Active();
    dm.conexao().Executar("DROP TABLE Acadforn");  // for the next start
    auto janela = std::make_unique<QMainWindow>();
    // Fires once the event loop runs, after the factory has returned, so it sees the title the
    // program gave the window. The raw pointer is needed because ownership moves out with the
    // return.
    QTimer::singleShot(0, janela.get(), [&titulo, p = janela.get()] {
      titulo = p->windowTitle().toStdString();
      p->close();  // closing the main window ends the program
    });
    return janela;
  });
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(operador, "José");
  EXPECT_EQ(nomeDoPrograma, "Importação de NFe");
  EXPECT_EQ(titulo, "Importação de NFe");
  EXPECT_TRUE(dmDoPrograma);
  // Qt keeps connections by name for the whole process, so one left behind would meet the next
  // run.
  EXPECT_FALSE(QSqlDatabase::contains(QString::fromUtf8(app::kAlias)));  // gone with the program

  std::string mensagem;
  EXPECT_EQ(Rodar({"--db", banco_}, semJanela, [&](const std::string& m) { mensagem = m; }), 1);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(mensagem.rfind("Tabela não encontrada: Acadforn. O banco de dados " + banco_ +
                               " não é um banco deste sistema ou está incompleto",
                           0),
            0u)
      << mensagem;

  if (!plataforma.empty()) ::setenv("QT_QPA_PLATFORM", plataforma.c_str(), 1);
  if (!tela.empty()) ::setenv("DISPLAY", tela.c_str(), 1);
}

}  // namespace
