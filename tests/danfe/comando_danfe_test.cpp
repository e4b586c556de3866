// `nfe danfe` run as a program: the PDF it writes, read back as text and as
// barcodes, holds what a DANFE must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LeituraPdf.h"
#include "danfe/Formatos.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"

namespace {

using teste::Aspas;

const std::string kNfe = NFE_EXE;
const std::string kFixtures = KORVANE_FIXTURES;

// The arguments reach the shell as given, so callers must quote each path with Aspas; only the
// program's own path is quoted here.
teste::Saida Danfe(const std::string& argumentos) { return teste::RodarComando(Aspas(kNfe) + " danfe " + argumentos); }

struct CasoFixture {
  const char* arquivo;
  // True when the note must spill onto further sheets; the exact number of sheets is not fixed by
  // the case.
  bool variasFolhas;
};

class DanfeDoArquivo : public ::testing::TestWithParam<CasoFixture> {};

// Key in groups of four, number, issuer, every item's description and the
// totals in the text; the barcode reads back as the key; a long invoice runs
// over as many sheets as the table needs, each numbered N/M.
TEST_P(DanfeDoArquivo, TextoEBarrasMostramANota) {
  const std::string xml = kFixtures + "/" + GetParam().arquivo;
  // The constructor empties the folder and the destructor deletes it, so each case starts without
  // an earlier PDF and must read its own before the test returns.
  teste::PastaTemporaria pasta("danfe_cli");
  const std::string pdf = pasta / "saida.pdf";
  const auto r = Danfe(Aspas(xml) + " -o " + Aspas(pdf));
  ASSERT_EQ(r.status, 0) << r.err;

  // The same XML is loaded in-process, so the expected values come from the model instead of being
  // typed in for each fixture. `n` refers into `c`, which has to outlive it.
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(xml);
  ASSERT_EQ(c.NotasFiscais.Count(), 1);
  const nfe::TNFe& n = c.NotasFiscais[0].NFe;
  const std::string chave = nfe::ChaveLimpa(n.infNFe.ID);

  const std::string texto = teste::TextoDoPdf(pdf);
  // Names and descriptions may wrap inside a cell, so they are compared with blanks removed on
  // both sides. The key, number and totals are searched in `texto`, where their spacing counts.
  const std::string compacto = teste::SemBrancos(texto);
  EXPECT_NE(texto.find(danfe::ChaveEmGrupos(chave)), std::string::npos) << texto;
  EXPECT_NE(texto.find("Nº " + danfe::NumeroNota(n.Ide.nNF)), std::string::npos);
  EXPECT_NE(compacto.find(teste::SemBrancos(n.Emit.xNome)), std::string::npos) << n.Emit.xNome;
  for (const auto& d : n.Det)
    EXPECT_NE(compacto.find(teste::SemBrancos(d.Prod.xProd)), std::string::npos) << d.Prod.xProd;
  // Valor prints two decimals with Brazilian separators: a raw 12345675, which has four implied
  // decimals, becomes 1.234,57.
  EXPECT_NE(texto.find(danfe::Valor(n.Total.ICMSTot.vNF)), std::string::npos);
  EXPECT_NE(texto.find(danfe::Valor(n.Total.ICMSTot.vProd)), std::string::npos);
  EXPECT_NE(texto.find(danfe::Valor(n.Total.ICMSTot.vICMS)), std::string::npos);

  // Equality, not a search: an unreadable barcode or a second one on page 1 would fail here.
  EXPECT_EQ(teste::CodigosDeBarras(pdf), chave);

  const int paginas = teste::PaginasDoPdf(pdf);
  EXPECT_EQ(paginas > 1, GetParam().variasFolhas) << paginas;
  // The expected total is the PDF's own page count: with 3 pages the text must hold FOLHA 1/3, 2/3
  // and 3/3.
  for (int f = 1; f <= paginas; ++f)
    EXPECT_NE(texto.find("FOLHA " + std::to_string(f) + "/" + std::to_string(paginas)), std::string::npos) << f;
}

// The first three notes must fit on one sheet and the last two must not, which covers both sides
// of the page break.
INSTANTIATE_TEST_SUITE_P(Fixtures, DanfeDoArquivo,
                         ::testing::Values(CasoFixture{"v400_m55_proc_16items_icms00_10_ipi_st.xml", false},
                                           CasoFixture{"v310_m55_proc_sn101_5items_7dup.xml", false},
                                           CasoFixture{"v200_m55_proc_icms00_ipi.xml", false},
                                           CasoFixture{"v400_m55_proc_41items_ipi_12dup.xml", true},
                                           CasoFixture{"v400_m55_proc_41items_icms00_20_40_70_st.xml", true}));

TEST(ComandoDanfe, ConferenciaListaOsItensComColunasParaContar) {
  const std::string xml = kFixtures + "/v310_m55_proc_sn101_5items_7dup.xml";
  teste::PastaTemporaria pasta("danfe_cli_conf");
  const std::string pdf = pasta / "conf.pdf";
  const auto r = Danfe("--conferencia " + Aspas(xml) + " -o " + Aspas(pdf));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string texto = teste::TextoDoPdf(pdf);
  EXPECT_NE(texto.find("CONFERÊNCIA DE RECEBIMENTO"), std::string::npos);
  EXPECT_NE(texto.find("CONTADO"), std::string::npos);
  EXPECT_NE(texto.find("OBSERVAÇÃO"), std::string::npos);
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(xml);
  const std::string compacto = teste::SemBrancos(texto);
  for (const auto& d : c.NotasFiscais[0].NFe.Det) {
    EXPECT_NE(compacto.find(teste::SemBrancos(d.Prod.xProd)), std::string::npos) << d.Prod.xProd;
    // The quantity is searched as Quantidade formats it, for example 1,50 for a raw 15000.
    EXPECT_NE(texto.find(danfe::Quantidade(d.Prod.qCom)), std::string::npos);
  }
}

// Failures write no PDF and end with status 2, as the other subcommands.
TEST(ComandoDanfe, FalhasNaoGravamPdf) {
  teste::PastaTemporaria pasta("danfe_cli_falha");
  const std::string pdf = pasta / "x.pdf";
  struct Caso {
    std::string argumentos;
    std::string mensagem;
  };
  // One case per cause: an input that does not exist, a model other than 55, an output folder that
  // does not exist, and no -o, which brings up the usage text.
  const Caso casos[] = {
      {Aspas(pasta / "nao_existe.xml") + " -o " + Aspas(pdf), "nao_existe.xml"},
      {Aspas(kFixtures + "/v400_m65_proc_nfce_sn102.xml") + " -o " + Aspas(pdf), "modelo 65"},
      {Aspas(kFixtures + "/v310_m55_proc_icms00.xml") + " -o " + Aspas(pasta / "sem/pasta/x.pdf"), "Erro ao gravar"},
      {Aspas(kFixtures + "/v310_m55_proc_icms00.xml"), "Uso: nfe danfe"},
  };
  // The cases share one folder, so a PDF left at `pdf` by one of them would also fail those after
  // it.
  for (const auto& c : casos) {
    const auto r = Danfe(c.argumentos);
    EXPECT_EQ(r.status, 2) << c.argumentos;
    EXPECT_NE(r.err.find(c.mensagem), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.argumentos;
  }
}

}  // namespace
