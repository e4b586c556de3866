// The page converted and saved as an NF-e file, read back through the reader.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PaginasDeTeste.h"
#include "nfe/Erro.h"
#include "nfe/Localidade.h"
#include "nfe/NFeR.h"
#include "portal/ConversaoPortal.h"

namespace portal {
namespace {

namespace fs = std::filesystem;

using teste::Data;
using teste::M;
using teste::Pagina;

// Converts saved portal pages into NF-e files and reads them back, so that the page parser, the
// writer and the reader are checked together. Each test gets its own temporary folder, made in
// SetUp and deleted with its contents in TearDown. GerarXMLDaPagina writes there and returns the
// path, which Reler loads into a fresh TNFe for comparison. The failure cases use PastaVazia to
// prove that nothing was left behind.
class ArquivoPortal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "portal_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer, and the
    // folder's real name is known only afterwards. A failure here leaves SetUp at once and the
    // test body is not run.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
  }
  void TearDown() override { fs::remove_all(pasta_); }

  static nfe::TNFe Reler(const std::string& caminho) {
    nfe::TNFe nfe;
    nfe::TNFeR leitor(nfe, nfe::Localidade::Brasileira());
    // The text must be loaded before LerDocumento, which fills the nfe handed to the reader's
    // constructor.
    leitor.Leitor.CarregarArquivo(caminho);
    leitor.LerDocumento();
    return nfe;
  }

  bool PastaVazia() const { return fs::is_empty(pasta_); }

  fs::path pasta_;
};

TEST_F(ArquivoPortal, GravaComONomeDaChaveERelidoTemOsMesmosValores) {
  // The file is named after the 44-digit key plus "-nfe.xml". The same key must come back below as
  // infNFe.ID and as the protocol's chNFe.
  const std::string caminho = GerarXMLDaPagina(Pagina("pagina_310.txt"), pasta_.string());
  EXPECT_EQ(caminho, (pasta_ / "35150312345678000195550010000001231000000012-nfe.xml").string());
  ASSERT_TRUE(fs::exists(caminho));

  const nfe::TNFe nfe = Reler(caminho);
  EXPECT_EQ(nfe.infNFe.ID, "35150312345678000195550010000001231000000012");
  EXPECT_EQ(nfe.infNFe.Versao(), 2.0);
  EXPECT_EQ(nfe.Ide.cUF, 35);
  // The key carries these numbers too: after 35, 1503 and the CNPJ come 55, 001, 000000123, 1,
  // 00000001 and the check digit 2.
  EXPECT_EQ(nfe.Ide.cNF, 1);
  EXPECT_EQ(nfe.Ide.nNF, 123);
  EXPECT_EQ(nfe.Ide.modelo, 55);
  EXPECT_EQ(nfe.Ide.serie, 1);
  EXPECT_EQ(Data(nfe.Ide.dEmi), "2015-03-16 00:00:00");
  EXPECT_EQ(nfe.Ide.natOp, "VENDA DE MERCADORIA");
  EXPECT_EQ(nfe.Ide.indPag, nfe::TIndicadorPagamento::ipPrazo);
  EXPECT_EQ(nfe.Ide.tpNF, nfe::TTipoNFe::tnSaida);
  EXPECT_EQ(nfe.Ide.cMunFG, 3550308);

  EXPECT_EQ(nfe.Emit.CNPJCPF, "12345678000195");
  // The ampersand has to be escaped on writing and restored on reading.
  EXPECT_EQ(nfe.Emit.xNome, "COMERCIAL ALFA & BETA LTDA");
  EXPECT_EQ(nfe.Emit.EnderEmit.xLgr, "RUA DAS FLORES");
  EXPECT_EQ(nfe.Emit.EnderEmit.nro, "123");
  EXPECT_EQ(nfe.Emit.EnderEmit.xMun, "SAO PAULO");
  // The CEP is compared as a number, so the leading zero of 01001-000 is gone.
  EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1001000);
  EXPECT_EQ(nfe.Dest.CNPJCPF, "98765432000198");
  EXPECT_EQ(nfe.Dest.EnderDest.xBairro, "JARDIM AMERICA");  // the writer folds accents

  EXPECT_EQ(nfe.Total.ICMSTot.vProd, M("9870"));
  EXPECT_EQ(nfe.Total.ICMSTot.vNF, M("9890"));
  EXPECT_EQ(nfe.Transp.Transporta.xNome, "TRANSPORTES RAPIDOS LTDA");
  ASSERT_EQ(nfe.Transp.Vol.Count(), 1);
  EXPECT_EQ(nfe.Transp.Vol[0].pesoB, M("110.75"));
  // Counts are asserted rather than expected, so a short list ends the test before an index runs
  // past it.
  ASSERT_EQ(nfe.Cobr.Dup.Count(), 2);
  EXPECT_EQ(Data(nfe.Cobr.Dup[1].dVenc), "2015-05-15 00:00:00");
  EXPECT_EQ(nfe.Cobr.Dup[1].vDup, M("4945"));
  EXPECT_EQ(nfe.InfAdic.infCpl, "PEDIDO 4567 - ENTREGA NO PERIODO DA MANHA");
  ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 2);
  EXPECT_EQ(nfe.InfAdic.obsCont[0].xTexto, "JOAO DA SILVA");

  ASSERT_EQ(nfe.Det.Count(), 5);
  EXPECT_EQ(nfe.Det[0].Prod.xProd, "PARAFUSO SEXTAVADO M8");
  EXPECT_EQ(nfe.Det[0].Imposto.IPI.vIPI, M("15"));
  EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CST, nfe::TCSTIcms::cst10);
  EXPECT_EQ(nfe.Det[1].Imposto.ICMS.vICMSST, M("7.2"));
  // The unit price keeps ten decimals; held as a Moeda it would stop at 33.3333.
  EXPECT_DOUBLE_EQ(nfe.Det[1].Prod.vUnCom, 33.3333333333);
  EXPECT_EQ(nfe.Det[2].Imposto.ICMS.CST, nfe::TCSTIcms::cst70);
  EXPECT_EQ(nfe.Det[2].Imposto.ICMS.vBCST, M("74.88"));
  EXPECT_EQ(nfe.Det[3].Imposto.ICMS.CST, nfe::TCSTIcms::cst10);
  EXPECT_EQ(nfe.Det[4].Prod.veicProd.chassi, "9C2KC1670FR123456");
  EXPECT_EQ(nfe.Det[4].Prod.veicProd.anoFab, 2014);

  EXPECT_EQ(nfe.procNFe.nProt, "135150000123456");
  EXPECT_EQ(nfe.procNFe.chNFe, "35150312345678000195550010000001231000000012");
  EXPECT_EQ(Data(nfe.procNFe.dhRecbto), "2015-03-16 10:25:40");
  EXPECT_EQ(nfe.procNFe.digVal, "q1w2e3r4t5y6u7i8o9p0AbCdEfGh=");
}

TEST_F(ArquivoPortal, ChaveComPontosDaOMesmoNomeESubstituiOArquivo) {
  // A file with the target name is planted first. Its text is not XML, so the values read back
  // below can come only from the new content.
  const fs::path esperado = pasta_ / "41131111222333000181550020000045671123456781-nfe.xml";
  { std::ofstream(esperado) << "antigo"; }
  const std::string caminho = GerarXMLDaPagina(Pagina("pagina_200.txt"), pasta_.string());
  EXPECT_EQ(caminho, esperado.string());
  const nfe::TNFe nfe = Reler(caminho);
  EXPECT_EQ(nfe.Dest.CNPJCPF, "12345678909");
  EXPECT_EQ(nfe.Det.Count(), 2);
}

TEST_F(ArquivoPortal, PaginaInvalidaNaoGravaNada) {
  const std::string pagina = Pagina("pagina_310.txt");
  std::string dataErrada = pagina;
  // Month 13 spoils one date in an otherwise good page, so the failure comes from converting a
  // value and not from recognising the page.
  dataErrada.replace(dataErrada.find("16/03/2015"), 10, "16/13/2015");
  for (const std::string& p : {std::string("Digite o código da imagem|&|Consultar"), dataErrada}) {
    EXPECT_THROW(GerarXMLDaPagina(p, pasta_.string()), nfe::ErroConversao);
    // Checked after each throw: a conversion that fails must not leave even a partial file.
    EXPECT_TRUE(PastaVazia());
  }
  // The page is valid here, so only the folder can fail. A missing folder raises Erro and is not
  // created on demand.
  EXPECT_THROW(GerarXMLDaPagina(pagina, (pasta_ / "nao-existe").string()), nfe::Erro);
}

}  // namespace
}  // namespace portal
