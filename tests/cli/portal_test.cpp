// nfe portal as other programs use it: run the built tool on a saved page text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <string>

#include "RodarNfe.h"

namespace {

namespace fs = std::filesystem;

using teste::LerArquivo;
using teste::Saida;

// Each test gets its own empty temporary folder, so what the tool writes in one test cannot
// satisfy an existence check or upset a file count in another.
class NfePortal : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the template has to be a writable string, not a
    // path temporary.
    std::string modelo = (fs::temp_directory_path() / "nfe_portal_XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
  }
  void TearDown() override { fs::remove_all(pasta_); }

  // Runs nfe portal with the arguments from the folder `cwd`.
  Saida Rodar(const std::string& args, const fs::path& cwd) {
    // The shell splits `args` as it stands, so callers quote their own paths. With && the tool
    // does not run if the folder cannot be entered.
    return teste::RodarComando("cd '" + cwd.string() + "' && '" + NFE_EXE + "' portal " + args);
  }


  static std::string Fixture(const std::string& nome) {
    return "'" + std::string(KORVANE_TEST_FIXTURES) + "/portal/" + nome + "'";
  }

  fs::path pasta_;
};

// The 44-digit access key of pagina_310.txt followed by "-nfe.xml".
constexpr const char* kArquivo310 = "35150312345678000195550010000001231000000012-nfe.xml";

TEST_F(NfePortal, GravaNaPastaOuNaPastaDeTrabalhoEImprimeOCaminho) {
  const fs::path destino = pasta_ / "xml";
  fs::create_directory(destino);
  Saida s = Rodar("--pasta '" + destino.string() + "' " + Fixture("pagina_310.txt"), pasta_);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.out, (destino / kArquivo310).string() + "\n");
  EXPECT_NE(LerArquivo(destino / kArquivo310).find("<nProt>135150000123456</nProt>"), std::string::npos);

  s = Rodar(Fixture("pagina_310.txt"), pasta_);
  EXPECT_EQ(s.status, 0) << s.err;
  // Without --pasta the printed path is the bare name, and the file lands in the working folder.
  EXPECT_EQ(s.out, std::string(kArquivo310) + "\n");
  EXPECT_TRUE(fs::exists(pasta_ / kArquivo310));
}

TEST_F(NfePortal, ErrosNaSaidaDeErrosComStatus2) {
  const fs::path pagina = pasta_ / "pagina.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool reads it.
  std::ofstream(pagina) << "NF-e INEXISTENTE na base nacional\n";
  struct Caso {
    std::string args, mensagem;
  };
  const Caso casos[] = {
      {"'" + pagina.string() + "'", "Chave de acesso não encontrada na página"},
      {"'" + (pasta_ / "nao-existe.txt").string() + "'", "arquivo ou pasta inexistente"},
      {"", "Uso: nfe portal"},
      {"--pasta", "Uso: nfe portal"},
      {"--copia x.txt", "opção desconhecida"},
      {"a.txt b.txt", "único arquivo"},
  };
  // The cases share one folder, so the single count after the loop catches a file left by any of
  // them.
  for (const Caso& c : casos) {
    const Saida s = Rodar(c.args, pasta_);
    EXPECT_EQ(s.status, 2) << c.args;
    EXPECT_EQ(s.out, "") << c.args;
    EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << c.args << ": " << s.err;
  }
  // Nothing but the page itself in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta_), fs::directory_iterator()), 1);
}

}  // namespace
