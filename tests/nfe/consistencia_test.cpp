// Whether a loaded document is whole: the items that count in the total add
// up to the total of the products, and the total group is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nfe/Consistencia.h"
#include "nfe/NFeNotasFiscais.h"

using namespace nfe;

namespace {

std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& nome) { return std::string(KORVANE_FIXTURES) + "/" + nome; }

// The verdict on the first document of the text.
std::optional<DivergenciaTotais> Verificar(const std::string& texto) {
  TComponenteNFe c{Localidade::Brasileira()};
  c.NotasFiscais.CarregarDeTexto(texto, "teste.xml");
  if (c.NotasFiscais.Count() == 0) ADD_FAILURE() << "nenhum documento";
  const NotaFiscal& n = c.NotasFiscais[0];
  return VerificarTotais(n.NFe, n.XML);
}

std::string SemPrimeiro(std::string texto, const std::string& trecho) {
  const auto p = texto.find(trecho);
  if (p != std::string::npos) texto.erase(p, trecho.size());
  return texto;
}

}  // namespace

TEST(Consistencia, NotasAutorizadasConferem) {
  for (const char* nome : {"v310_m55_proc_sn101_5items_7dup.xml", "v400_m55_proc_41items_ipi_12dup.xml",
                           "v400_m55_proc_16items_icms00_10_ipi_st.xml", "v200_m55_proc_icms00_ipi_fci.xml",
                           "v400_m55_proc_plus_cancel_retEvento.xml", "v310_m65_proc_nfce_sn102.xml"}) {
    const auto d = Verificar(LerArquivo(Fixture(nome)));
    EXPECT_FALSE(d.has_value()) << nome << ": " << (d ? d->Mensagem() : "");
  }
}

TEST(Consistencia, ArquivoQuePerdeuUmItemOuOTotalEhRecusado) {
  const std::string original = LerArquivo(Fixture("v310_m55_proc_sn101_5items_7dup.xml"));

  // A lost "</det>" swallows the next item into the first one.
  const auto semFimDeItem = Verificar(SemPrimeiro(original, "</det>"));
  ASSERT_TRUE(semFimDeItem.has_value());
  EXPECT_FALSE(semFimDeItem->semTotal);
  EXPECT_NE(semFimDeItem->somaItens, semFimDeItem->totalProdutos);
  EXPECT_NE(semFimDeItem->Mensagem().find("A soma dos itens ("), std::string::npos);
  EXPECT_NE(semFimDeItem->Mensagem().find(") difere do total dos produtos da nota ("), std::string::npos);

  const auto p = original.find("<total>");
  const auto f = original.find("</total>");
  ASSERT_NE(p, std::string::npos);
  const auto semTotal = Verificar(original.substr(0, p) + original.substr(f + 8));
  ASSERT_TRUE(semTotal.has_value());
  EXPECT_TRUE(semTotal->semTotal);
}

TEST(Consistencia, MensagemNaFormaBrasileira) {
  DivergenciaTotais d;
  d.somaItens = Moeda::DeBruto(12345600);
  d.totalProdutos = Moeda::DeBruto(13345600);
  EXPECT_EQ(d.Mensagem(), "A soma dos itens (1.234,56) difere do total dos produtos da nota (1.334,56)");
}

TEST(Consistencia, ItensQueNaoSomamFicamForaDaConta) {
  // An item with indTot 0 is outside ICMSTot/vProd, as the authorities count.
  const std::string nota =
      "<NFe><infNFe versao=\"3.10\" Id=\"NFe35150612345678000195550010000001011000000012\"><ide><mod>55</mod></ide>"
      "<det nItem=\"1\"><prod><vProd>10.00</vProd><indTot>1</indTot></prod></det>"
      "<det nItem=\"2\"><prod><vProd>5.00</vProd><indTot>0</indTot></prod></det>"
      "<total><ICMSTot><vProd>10.00</vProd></ICMSTot></total></infNFe></NFe>";
  EXPECT_FALSE(Verificar(nota).has_value());
  std::string contandoOSegundo = nota;
  contandoOSegundo.replace(contandoOSegundo.find("<indTot>0"), 9, "<indTot>1");
  const auto d = Verificar(contandoOSegundo);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->somaItens, Moeda::DeBruto(150000));
}

// Edited samples among the real files: their items were cut or changed by
// hand and no longer add up (checked with an independent XML parser).
TEST(Consistencia, AmostrasEditadasNaoConferem) {
  for (const char* nome :
       {"v200_m55_proc_icms00_ipi.xml", "v200_m55_proc_15items_dup_nItem.xml", "v310_m55_proc_icms00.xml",
        "v310_m55_nfe_50items_all_csosn_st.xml", "v400_m55_proc_issqn_entrega.xml", "v400_m55_proc_PL010_ibscbs.xml",
        "v400_m55_nfe_12items_med_comb_rastro_icms10.xml", "v400_m65_proc_nfce_sn102.xml"}) {
    const auto d = Verificar(LerArquivo(Fixture(nome)));
    ASSERT_TRUE(d.has_value()) << nome;
    EXPECT_FALSE(d->semTotal) << nome;
  }
}
