// Rules of the import dialogs that need no table.
#include <gtest/gtest.h>

#include "import/DialogosSimples.h"
#include "import/RegrasDialogos.h"

using namespace importacao;

// Calls the dialogs' rules and the confirmation dialog's logic directly, without widgets or a
// shop. Short codes are padded with zeros to six digits and longer ones kept whole, but an empty
// group stays empty while an empty supplier becomes "000000".
TEST(RegrasDialogos, PreenchimentoDeGrupoEFornecedor) {
  EXPECT_EQ(PadronizarGrupo("7"), "000007");
  EXPECT_EQ(PadronizarGrupo("12"), "000012");
  EXPECT_EQ(PadronizarGrupo(""), "");
  EXPECT_EQ(PadronizarGrupo("1234567"), "1234567");
  EXPECT_EQ(PadronizarFornecedor(""), "000000");
  EXPECT_EQ(PadronizarFornecedor("45"), "000045");
}

TEST(RegrasDialogos, TabelaDaSituacaoICMS) {
  auto t = RegraSituacaoICMS("Tributado");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->codStrib, "000");
  EXPECT_EQ(t->percIcm, 17.0);
  EXPECT_EQ(t->percIcm1, 17.0);
  EXPECT_EQ(RegraSituacaoICMS("Isento")->codStrib, "040");
  EXPECT_EQ(RegraSituacaoICMS("Subst. Tributária")->codStrib, "060");
  EXPECT_EQ(RegraSituacaoICMS("Subst. Tributária")->percIcm, 0.0);
  const auto n = RegraSituacaoICMS("Não Incidente");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->tributo, "Não Incidente");
  // This situation sets only the tax name: code and rates stay unset, unlike the explicit 0.0 of
  // "Subst. Tributária".
  EXPECT_FALSE(n->codStrib || n->percIcm || n->percIcm1);
  EXPECT_FALSE(RegraSituacaoICMS("Outro"));
}

TEST(RegrasDialogos, PrecoSugerido) {
  const auto br = nfe::Localidade::Brasileira();
  EXPECT_EQ(PrecoSugerido(10, 30, br), "13,00");
  // Cost plus margin, rounded to two decimals: 1.235 * 2 = 2.47. Below, 123456.789 * 1.1 =
  // 135802.4679 gives "135802,47", with no thousands separator.
  EXPECT_EQ(PrecoSugerido(1.235, 100, br), "2,47");
  EXPECT_EQ(PrecoSugerido(123456.789, 10, br), "135802,47");
  // A zero or negative margin yields no suggestion at all, not the bare cost.
  EXPECT_FALSE(PrecoSugerido(10, 0, br));
  EXPECT_FALSE(PrecoSugerido(10, -5, br));
}

TEST(RegrasDialogos, ConfirmacaoSoContinuaComContinuar) {
  struct Caso { const char* acao; bool confirmada; };
  for (const auto& c : {Caso{"continuar", true}, Caso{"f5", true}, Caso{"cancelar", false}, Caso{"caixa", false}}) {
    DialogoConfirmaImportacao d;
    const std::string a = c.acao;
    if (a == "continuar") d.Continuar();
    if (a == "f5") {
      EXPECT_TRUE(d.Tecla(tecla::F5));
    }
    if (a == "cancelar") d.Cancelar();
    if (a == "caixa") d.FecharPelaCaixa();
    EXPECT_TRUE(d.Fechado()) << a;
    EXPECT_EQ(d.Confirmada(), c.confirmada) << a;
  }
  DialogoConfirmaImportacao d;
  // Enter is not taken as a confirmation: the key is left unhandled and the dialog stays open.
  EXPECT_FALSE(d.Tecla(tecla::Enter));
  EXPECT_FALSE(d.Fechado());
}
