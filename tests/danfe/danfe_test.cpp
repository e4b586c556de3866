// The DANFE and the receiving sheet drawn from the document model, read back
// from the PDF: the alphanumeric key's barcode, the test environment's mark,
// the IBS/CBS totals, what is refused.
#include <gtest/gtest.h>

#include <string>

#include "LeituraPdf.h"
#include "danfe/Code128.h"
#include "danfe/Conferencia.h"
#include "danfe/Danfe.h"
#include "danfe/Formatos.h"
#include "danfe/Impresso.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"

namespace {

const std::string kFixtures = KORVANE_FIXTURES;

nfe::TNFe Carregar(const std::string& arquivo) {
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(kFixtures + "/" + arquivo);
  return c.NotasFiscais[0].NFe;
}

std::string GravarPdf(const teste::PastaTemporaria& pasta, std::unique_ptr<danfe::Impresso> doc) {
  danfe::Impressos docs;
  docs.push_back(std::move(doc));
  const std::string caminho = pasta / "doc.pdf";
  danfe::GravarPdf(docs, caminho);
  return caminho;
}

class DanfeModelo : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta_{"danfe_modelo"};
};

TEST(Code128, SubconjuntoCParaChaveNumericaEMistoParaLetras) {
  const std::string numerica = "35150812345678000195550010000001231000001235";
  const auto s = danfe::SimbolosCode128(numerica);
  ASSERT_EQ(s.size(), 24u);  // start C, 22 pairs, check
  EXPECT_EQ(s.front(), 105);
  EXPECT_EQ(s[1], 35);
  EXPECT_EQ(danfe::ModulosCode128(numerica), 24 * 11 + 13);

  // 12ABC34501DE35: letters in A, the digit runs in C.
  const auto m = danfe::SimbolosCode128("352607" "12ABC34501DE35" "550010000001231000000012");
  EXPECT_NE(std::find(m.begin(), m.end(), 101), m.end());  // Code A
  EXPECT_NE(std::find(m.begin(), m.end(), 99), m.end());   // back to Code C
  for (int w : danfe::BarrasCode128("AB12cd")) EXPECT_TRUE(w >= 1 && w <= 4);

  EXPECT_THROW(danfe::SimbolosCode128(""), nfe::Erro);
  EXPECT_THROW(danfe::SimbolosCode128("Nº"), nfe::Erro);
}

TEST(Formatos, NumerosEDocumentosNoFormatoBrasileiro) {
  EXPECT_EQ(danfe::Valor(nfe::Moeda::DeBruto(12345675)), "1.234,57");
  EXPECT_EQ(danfe::Quantidade(nfe::Moeda::DeBruto(15000)), "1,50");
  EXPECT_EQ(danfe::Quantidade(nfe::Moeda::DeBruto(3333)), "0,3333");
  EXPECT_EQ(danfe::PrecoUnitario(1234.5), "1.234,50");
  EXPECT_EQ(danfe::CNPJCPF("12ABC34501DE35"), "12.ABC.345/01DE-35");
  EXPECT_EQ(danfe::CNPJCPF("12345678909"), "123.456.789-09");
  EXPECT_EQ(danfe::CEP(1310100), "01310-100");
  EXPECT_EQ(danfe::Telefone("1134567890"), "(11) 3456-7890");
  EXPECT_EQ(danfe::Telefone("551912345678"), "+55 (19) 1234-5678");
  EXPECT_EQ(danfe::Telefone("0800"), "0800");
  EXPECT_EQ(danfe::NumeroNota(1234), "000.001.234");
  EXPECT_EQ(danfe::ChaveEmGrupos("12345678"), "1234 5678");
}

// An alphanumeric CNPJ puts letters in the key: the barcode switches subsets
// and still reads back as the key.
TEST_F(DanfeModelo, ChaveAlfanumericaNoCodigoDeBarras) {
  nfe::TNFe n = Carregar("v400_m55_proc_icms40_2dup.xml");
  n.Emit.CNPJCPF = "12ABC34501DE35";
  const auto chave = nfe::MontarChaveNFe(n.Ide.cUF, 12345678, 55, n.Ide.serie, n.Ide.nNF, 1, n.Ide.dEmi,
                                         n.Emit.CNPJCPF);
  ASSERT_TRUE(chave.has_value());
  n.infNFe.ID = nfe::ChaveLimpa(*chave);
  ASSERT_TRUE(nfe::ChaveValida(n.infNFe.ID));
  const std::string pdf = GravarPdf(pasta_, danfe::Danfe(n));
  EXPECT_EQ(teste::CodigosDeBarras(pdf), n.infNFe.ID);
  const std::string texto = teste::TextoDoPdf(pdf);
  EXPECT_NE(texto.find(danfe::ChaveEmGrupos(n.infNFe.ID)), std::string::npos);
  EXPECT_NE(texto.find("12.ABC.345/01DE-35"), std::string::npos);
}

TEST_F(DanfeModelo, AmbienteDeHomologacaoSemValorFiscal) {
  nfe::TNFe n = Carregar("v400_m55_proc_sn101_hom.xml");
  ASSERT_EQ(n.Ide.tpAmb, nfe::TTipoAmbiente::taHomologacao);
  // The recipient's name already says "SEM VALOR FISCAL" in this file; the
  // mark across the sheet is rotated, which text extraction skips, so the
  // straight line beside it is what is looked for.
  const std::string marca = "SEM VALOR FISCAL - NF-e EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO";
  const std::string texto = teste::TextoDoPdf(GravarPdf(pasta_, danfe::Danfe(n)));
  EXPECT_NE(texto.find(marca), std::string::npos) << texto;
  n.Ide.tpAmb = nfe::TTipoAmbiente::taProducao;
  EXPECT_EQ(teste::TextoDoPdf(GravarPdf(pasta_, danfe::Danfe(n))).find(marca), std::string::npos);
}

TEST_F(DanfeModelo, TotaisDoIBSeDaCBSNasInformacoesComplementares) {
  const nfe::TNFe n = Carregar("v400_m55_proc_PL010_ibscbs.xml");
  const auto& t = n.Total.IBSCBSTot;
  ASSERT_TRUE(Positivo(t.gIBS.vIBS) || Positivo(t.gCBS.vCBS));
  const std::string info = danfe::InformacoesComplementares(n);
  EXPECT_NE(info.find("Total do IBS R$ " + danfe::Valor(t.gIBS.vIBS)), std::string::npos) << info;
  EXPECT_NE(info.find("Total da CBS R$ " + danfe::Valor(t.gCBS.vCBS)), std::string::npos) << info;
  const std::string texto = teste::SemBrancos(teste::TextoDoPdf(GravarPdf(pasta_, danfe::Danfe(n))));
  EXPECT_NE(texto.find(teste::SemBrancos("Total da CBS R$ " + danfe::Valor(t.gCBS.vCBS))), std::string::npos);
  // Not for earlier layouts, which have no such groups.
  EXPECT_EQ(danfe::InformacoesComplementares(Carregar("v310_m55_proc_icms00.xml")).find("IBS"), std::string::npos);
}

// Additional information longer than the first sheet's box continues after
// the items instead of being cut off.
TEST_F(DanfeModelo, InformacaoLongaContinuaDepoisDosItens) {
  nfe::TNFe n = Carregar("v310_m55_proc_icms00.xml");
  for (int i = 0; i < 40; ++i) {
    auto& o = n.InfAdic.obsCont.Add();
    o.xCampo = "Obs" + std::to_string(i);
    o.xTexto = "observação número " + std::to_string(i) + " do emitente, que precisa sair inteira no DANFE";
  }
  const std::string pdf = GravarPdf(pasta_, danfe::Danfe(n));
  const std::string texto = teste::TextoDoPdf(pdf);
  EXPECT_NE(texto.find("CONTINUAÇÃO"), std::string::npos);
  for (int i = 0; i < 40; ++i)
    EXPECT_NE(texto.find("observação número " + std::to_string(i) + " "), std::string::npos) << i;
}

TEST_F(DanfeModelo, SoModelo55ComChave) {
  nfe::TNFe n = Carregar("v310_m55_proc_icms00.xml");
  n.Ide.modelo = 65;
  EXPECT_THROW(danfe::Danfe(n), nfe::Erro);
  n.Ide.modelo = 55;
  n.infNFe.ID = "123";
  EXPECT_THROW(danfe::Danfe(n), nfe::Erro);
  // Nothing to draw is an error, not an empty file.
  EXPECT_THROW(danfe::Pdf({}), nfe::Erro);
}

// Several documents in one PDF: each numbers its own sheets.
TEST_F(DanfeModelo, VariosDocumentosNumeramSuasFolhas) {
  danfe::Impressos docs;
  docs.push_back(danfe::Danfe(Carregar("v400_m55_proc_41items_ipi_12dup.xml")));
  docs.push_back(danfe::Danfe(Carregar("v310_m55_proc_icms00.xml")));
  docs.push_back(danfe::ConferenciaRecebimento(Carregar("v400_m55_proc_41items_ipi_12dup.xml")));
  const std::string pdf = pasta_ / "varios.pdf";
  danfe::GravarPdf(docs, pdf);
  const std::string texto = teste::TextoDoPdf(pdf);
  EXPECT_NE(texto.find("FOLHA 1/1"), std::string::npos);
  const int paginas = teste::PaginasDoPdf(pdf);
  EXPECT_GE(paginas, 4);
}

}  // namespace
