// Reading a file within limits, writing one atomically, and what a file's
// document keeps of its own text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "nfe/ArquivoAtomico.h"
#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"
#include "nfe/Utf8.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder and removes it with its contents afterwards, so counts
// of folder entries start from zero.
class Arquivos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "nfe_arquivos_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, hence the writable string; the final name is
    // only known after the call.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
  }
  void TearDown() override { fs::remove_all(pasta_); }

  // Turns the expected exception into text that can be compared whole. If nothing is thrown the
  // fixed phrase comes back and the comparison fails with a readable message; exceptions of other
  // types pass through.
  std::string Mensagem(const std::function<void()>& f) {
    try {
      f();
    } catch (const nfe::Erro& e) {
      return e.what();
    }
    return "(nada levantado)";
  }

  fs::path pasta_;
};

TEST_F(Arquivos, LerBytesRecusaOQueNaoEArquivoEOQuePassaDoLimite) {
  const fs::path arquivo = pasta_ / "nota.xml";
  // The unnamed stream is destroyed at the end of the statement, so all 1000 bytes are in the file
  // before it is read.
  std::ofstream(arquivo) << std::string(1000, 'x');
  // The limit is inclusive: 1000 bytes pass with a limit of 1000 and are refused with 999.
  EXPECT_EQ(nfe::LerBytes(arquivo.string(), 1000).size(), 1000u);
  EXPECT_EQ(Mensagem([&] { nfe::LerBytes(arquivo.string(), 999); }),
            "Não foi possível ler o arquivo " + arquivo.string() + ": maior que o limite de 999 bytes (não parece um XML de NF-e)");
  EXPECT_EQ(Mensagem([&] { nfe::LerBytes(pasta_.string()); }),
            "Não foi possível ler o arquivo " + pasta_.string() + ": é uma pasta, não um arquivo");
  // This device never reaches an end of file and reports no useful size, so it has to be refused
  // by its kind and not by its length.
  EXPECT_EQ(Mensagem([&] { nfe::LerBytes("/dev/zero"); }),
            "Não foi possível ler o arquivo /dev/zero: não é um arquivo comum (dispositivo, FIFO ou soquete)");
  EXPECT_EQ(Mensagem([&] { nfe::LerBytes((pasta_ / "nao.xml").string()); }),
            "Não foi possível abrir o arquivo " + (pasta_ / "nao.xml").string() +
                ": arquivo ou pasta inexistente (No such file or directory)");

  // The limit is the component's setting.
  nfe::TComponenteNFe componente;
  componente.Configuracoes.Geral.TamanhoMaximoArquivo = 10;
  EXPECT_THROW(componente.NotasFiscais.CarregarDeArquivo(arquivo.string()), nfe::Erro);
}

TEST_F(Arquivos, GravacaoAtomicaSubstituiOuDeixaOAntigo) {
  const fs::path arquivo = pasta_ / "nota.xml";
  nfe::GravarArquivoAtomico(arquivo.string(), "primeiro");
  nfe::GravarArquivoAtomico(arquivo.string(), "segundo");
  std::ifstream f(arquivo);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "segundo");
  // One entry after two writes shows that the second replaced the first and that no temporary file
  // stayed beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta_), fs::directory_iterator()), 1);

  // The destination is a folder: the rename fails after the write, and the
  // temporary file goes.
  fs::create_directory(pasta_ / "pasta.xml");
  // The inner folder lets the test see that the destination's contents survive the failed write.
  fs::create_directory(pasta_ / "pasta.xml" / "dentro");
  // Searching backwards from position 0 can only match at the start, so a result of 0 means the
  // message begins with this prefix. The reason that follows it is left open.
  EXPECT_EQ(Mensagem([&] { nfe::GravarArquivoAtomico((pasta_ / "pasta.xml").string(), "x"); })
                .rfind("Erro ao gravar o arquivo " + (pasta_ / "pasta.xml").string() + ": ", 0),
            0u);
  // The two entries are nota.xml and pasta.xml; the iterator does not descend, so "dentro" is not
  // counted, and a leftover temporary file would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta_), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_directory(pasta_ / "pasta.xml" / "dentro"));

  EXPECT_EQ(Mensagem([&] { nfe::GravarArquivoAtomico((pasta_ / "nao" / "x.xml").string(), "x"); }),
            "Erro ao gravar o arquivo " + (pasta_ / "nao" / "x.xml").string() +
                ": arquivo ou pasta inexistente (No such file or directory)");
  // /dev/full is a device, so using it as a folder in the path gives a different system error from
  // a missing folder.
  EXPECT_EQ(Mensagem([&] { nfe::GravarArquivoAtomico("/dev/full/x.xml", "x"); }),
            "Erro ao gravar o arquivo /dev/full/x.xml: parte do caminho não é uma pasta (Not a directory)");
}

TEST(Resumo, CortaEmCaracteres) {
  EXPECT_EQ(nfe::utf8::Resumo("curto"), "curto");
  EXPECT_EQ(nfe::utf8::Resumo(std::string(80, 'a')), std::string(80, 'a'));
  // The default limit is 80 characters: 80 stay whole, while 81 are cut to 80 and followed by the
  // ellipsis.
  EXPECT_EQ(nfe::utf8::Resumo(std::string(81, 'a')), std::string(80, 'a') + "…");
  // Counts characters and not bytes: the two kept here, "a" and "ç", take three bytes in UTF-8.
  EXPECT_EQ(nfe::utf8::Resumo("ação", 2), "aç…");
}

// The document's own text: the element as the file holds it, whatever
// surrounds it; an envelope cut inside its protocol runs to the end.
TEST(XMLOriginal, OElementoDoArquivo) {
  const std::string nfe = "<NFe><infNFe versao=\"3.10\" Id=\"NFe35150612345678000195550010000001231000000012\">"
                          "<ide><mod>55</mod></ide></infNFe></NFe>";
  struct Caso {
    std::string texto, esperado;
  };
  // Text around a bare NFe and an enviNFe wrapper are dropped, while an nfeProc is kept whole. The
  // last case has no closing envelope, so it runs to the end of the text, including the line break
  // that loading adds there.
  const Caso casos[] = {
      {"<?xml version=\"1.0\"?>\n" + nfe + "\n", nfe},
      {"<enviNFe versao=\"3.10\"><idLote>1</idLote>" + nfe + "</enviNFe>", nfe},
      {"<nfeProc versao=\"3.10\">" + nfe + "<protNFe/></nfeProc>", "<nfeProc versao=\"3.10\">" + nfe + "<protNFe/></nfeProc>"},
      {"<nfeProc versao=\"3.10\">" + nfe + "<protNFe><infProt><nPr", "<nfeProc versao=\"3.10\">" + nfe + "<protNFe><infProt><nPr\r\n"},
  };
  for (const Caso& c : casos) {
    nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
    componente.NotasFiscais.CarregarDeTexto(c.texto, "x.xml");
    ASSERT_EQ(componente.NotasFiscais.Count(), 1) << c.texto;
    EXPECT_EQ(componente.NotasFiscais[0].XMLOriginal(), c.esperado) << c.texto;
  }
}

}  // namespace
