// The program started on a database it cannot use, run as the operator runs
// it (the real binary, offscreen): each fault ends in a few seconds with
// status 1, a Portuguese message on stderr, no file created and no password
// shown.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "../cli/RodarNfe.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Arquivos(const fs::path& pasta) {
  std::set<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) r.insert(e.path().string());
  return r;
}

class Partida : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "korvane-partida-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    fs::permissions(pasta_, fs::perms::all);  // the read-only case runs as another user
    // Qt's runtime folder lies outside: the test folder must only hold what the program creates.
    std::string runtime = (fs::temp_directory_path() / "korvane-partida-rt-XXXXXX").string();
    ASSERT_NE(::mkdtemp(runtime.data()), nullptr);
    runtime_ = runtime;
    demo_ = pasta_ / "demo.db";
    const auto r = Rodar({"--criar-banco", "demo", "--db", demo_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void TearDown() override {
    std::error_code e;
    fs::permissions(pasta_ / "ro", fs::perms::owner_all, fs::perm_options::add, e);
    fs::remove_all(pasta_, e);
    fs::remove_all(runtime_, e);
  }

  static std::string Aspas(const std::string& t) {
    std::string r = "'";
    for (char c : t) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
  }
  // The program with `args`, offscreen, in the test's folder; `prefixo` goes
  // before it (another user). Cut after 20 s so a hang fails instead of waiting.
  teste::Saida Rodar(const std::vector<std::string>& args, const std::string& prefixo = {}) {
    std::string cmd = "cd " + Aspas(pasta_.string()) + " && env -u KORVANE_DB QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" +
                      Aspas(runtime_.string()) + " " + prefixo + " timeout 20 " + Aspas(KORVANE_EXE);
    for (const auto& a : args) cmd += " " + Aspas(a);
    return teste::RodarComando(cmd + " </dev/null");
  }
  fs::path Copia(const std::string& nome) {
    const fs::path p = pasta_ / nome;
    fs::copy_file(demo_, p);
    return p;
  }

  fs::path pasta_, runtime_, demo_;
};

// Holds an exclusive lock on an SQLite file, as another workstation in the
// middle of a write.
class Trava {
 public:
  explicit Trava(const fs::path& arquivo) {
    sqlite3_open(arquivo.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE trava(x);", nullptr, nullptr,
                 nullptr);
  }
  ~Trava() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(Partida, BancoInutilizavelTerminaComMensagemEmPortugues) {
  struct Caso {
    const char* nome;
    std::function<std::string()> preparar;  // returns the --db value
    const char* mensagem;
  };
  std::unique_ptr<Trava> trava;
  std::string prefixo;
  const Caso casos[] = {
      {"arquivo inexistente", [&] { return (pasta_ / "loja-nova.db").string(); },
       "não existe. Confira o caminho dado em --db ou KORVANE_DB; para criar um banco novo, rode korvane --criar-banco"},
      {"não é banco",
       [&] {
         std::ofstream(pasta_ / "notas.db") << std::string(4096, 'x');
         return (pasta_ / "notas.db").string();
       },
       "não é um banco de dados; confira o caminho dado em --db ou KORVANE_DB (file is not a database)"},
      {"danificado",
       [&] {
         const auto p = Copia("danificado.db");
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(100);
         f << std::string(300, '\xff');
         return p.string();
       },
       "está danificado; restaure a última cópia de segurança (database disk image is malformed)"},
      {"travado",
       [&] {
         const auto p = Copia("travado.db");
         trava = std::make_unique<Trava>(p);
         return p.string();
       },
       "Banco de dados ocupado por outra estação; tente novamente (database is locked)"},
      {"sem tabela",
       [&] {
         const auto p = Copia("incompleto.db");
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "DROP TABLE Acadcfop", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         return p.string();
       },
       "não é um banco deste sistema ou está incompleto"},
      {"pasta sem gravação",
       [&] {
         fs::create_directory(pasta_ / "ro");
         fs::copy_file(demo_, pasta_ / "ro" / "loja.db");
         fs::permissions(pasta_ / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         if (::geteuid() == 0) {
           // Root writes anywhere: the program runs as nobody, like an operator without rights.
           prefixo = "setpriv --reuid=65534 --regid=65534 --clear-groups";
           ::chown(runtime_.c_str(), 65534, 65534);
         }
         fs::permissions(runtime_, fs::perms::owner_all);
         return (pasta_ / "ro" / "loja.db").string();
       },
       "Sem permissão para gravar no banco de dados"},
      {"PostgreSQL fora do ar", [] { return std::string("postgresql://caixa:Segr3doDaLoja@127.0.0.1:1/loja"); },
       "Não foi possível conectar ao servidor PostgreSQL; confira se ele está no ar"},
      {"PostgreSQL fora do ar (texto)",
       [] { return std::string("host=127.0.0.1 port=1 dbname=loja user=caixa password=Segr3doDaLoja"); },
       "Não foi possível conectar ao servidor PostgreSQL"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    prefixo.clear();
    const std::string banco = c.preparar();
    const auto antes = Arquivos(pasta_);
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = Rodar({"--db", banco, "Maria"}, prefixo);
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.mensagem), std::string::npos) << r.err;
    EXPECT_LT(segundos, 5.0);
    EXPECT_EQ(r.out.find("Segr3do") + r.err.find("Segr3do"), 2 * std::string::npos) << r.err;
    EXPECT_EQ(Arquivos(pasta_), antes) << "no file may be created";
    trava.reset();
  }
}

// SQL on a database file, as another program (or an older one) would run it.
std::string Sql(const fs::path& arquivo, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(arquivo.c_str(), &db);
  std::string r;
  char* erro = nullptr;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* saida, int n, char** valores, char**) {
        auto& texto = *static_cast<std::string*>(saida);
        for (int i = 0; i < n; ++i) texto += std::string(valores[i] ? valores[i] : "") + (i + 1 < n ? "=" : ";");
        return 0;
      },
      &r, &erro);
  if (erro) r = std::string("erro: ") + erro;
  sqlite3_free(erro);
  sqlite3_close(db);
  return r;
}

std::string Bytes(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The tool's own tables: a database of the first release (the DF-e control
// table of its layout, no versions recorded) is brought up to date when the
// program opens it; one that a newer program upgraded is refused, untouched.
TEST_F(Partida, TabelasDaFerramentaAtualizadasOuRecusadas) {
  const fs::path antigo = Copia("antigo.db");
  Sql(antigo, "DROP TABLE IF EXISTS KORVANE_VERSAO; CREATE TABLE DFE_CONTROLE (CNPJ VARCHAR(14) PRIMARY KEY, "
              "ULTNSU VARCHAR(15), PROXIMA_CONSULTA VARCHAR(20), ULTIMO_CSTAT INTEGER, ULTIMO_MOTIVO VARCHAR(255)); "
              "INSERT INTO DFE_CONTROLE VALUES ('12345678000195', '000000000000042', '', 137, 'x');");
  const auto r = Rodar({"--db", antigo.string(), "MARIA"}, "KORVANE_SAIR_APOS_PINTAR=1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Sql(antigo, "SELECT GRUPO, VERSAO FROM KORVANE_VERSAO ORDER BY GRUPO"),
            "dfe=2;dfe_manifestacao=1;embalagens=1;importacao=1;notas_lancadas=1;");
  EXPECT_EQ(Sql(antigo, "SELECT ULTNSU, DONO FROM DFE_CONTROLE"), "000000000000042=;");

  const fs::path novo = Copia("novo.db");
  Sql(novo, "CREATE TABLE KORVANE_VERSAO (GRUPO VARCHAR(30) PRIMARY KEY, VERSAO INTEGER, ATUALIZADA_EM TIMESTAMP); "
            "INSERT INTO KORVANE_VERSAO VALUES ('importacao', 7, NULL);");
  const std::string antes = Bytes(novo);
  const auto recusado = Rodar({"--db", novo.string(), "MARIA"}, "KORVANE_SAIR_APOS_PINTAR=1");
  EXPECT_EQ(recusado.status, 1);
  EXPECT_NE(recusado.err.find("estão na versão 7, mais nova que a versão 1 que este programa conhece"),
            std::string::npos)
      << recusado.err;
  EXPECT_EQ(Bytes(novo), antes);
}

TEST_F(Partida, OpcoesConferidasAntesDeTocarEmArquivos) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--criar-banco", "bogus", "--db", "novo.db"},
        std::vector<std::string>{"--criar-banco=demo", "--banco", "novo.db"}}) {
    const auto r = Rodar(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_FALSE(fs::exists(pasta_ / "novo.db"));
  }
  EXPECT_NE(Rodar({"--criar-banco", "bogus", "--db", "novo.db"}).err.find("--criar-banco espera vazio ou demo"),
            std::string::npos);
  // Building on an unreachable server names neither the password.
  const auto r = Rodar({"--criar-banco", "vazio", "--db", "postgresql://caixa:Segr3doDaLoja@127.0.0.1:1/loja"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Não foi possível conectar ao servidor PostgreSQL"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Segr3do"), std::string::npos) << r.err;
}

}  // namespace
