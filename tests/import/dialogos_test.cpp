// The dialogs of the commit over the data module's datasets.
#include <gtest/gtest.h>

#include "BancoDemo.h"
#include "OperadorRoteiro.h"

using namespace importacao;
using namespace importacao::teste;

namespace {
// Exercises the new-product and sale-price dialogs directly over the data module's datasets,
// without an import window. Each test puts the product into edit, calls the handlers a form would
// fire on leaving a field, pressing a key or opening a list, and reads back fields and display
// texts. The dialogs write into the edit their caller opened and leave it open, so the tests
// finish with Cancel.
class Dialogos : public BancoDemo {
 protected:
  OperadorRoteiro operador;
};
}  // namespace

TEST_P(Dialogos, DialogoDoProdutoNovo) {
  auto& p = dm->Produtos;
  ASSERT_TRUE(p.Locate("CODIGO", app::Valor("000003")));
  p.Edit();
  dm->Trib.Edit();
  DialogoCadastraProduto d(*dm, operador, "000001");
  d.AoMostrar();
  EXPECT_EQ(d.TextoFornecedor(), "000001");
  EXPECT_EQ(d.Foco(), "Grupo");

  // The code is padded to six digits and stays in the field even though the group is refused.
  EXPECT_FALSE(d.SairGrupo("7"));
  EXPECT_EQ(operador.Textos("mensagem").back(), "Grupo Não Cadastrado!");
  EXPECT_EQ(d.TextoGrupo(), "000007");
  EXPECT_TRUE(d.SairGrupo("1"));
  EXPECT_EQ(p.FieldByName("NewGrupo").AsString(), "Papelaria");
  // An empty group is accepted and stays empty, while an empty supplier turns into 000000 and is
  // refused.
  EXPECT_TRUE(d.SairGrupo(""));
  EXPECT_EQ(d.TextoGrupo(), "");
  EXPECT_FALSE(d.SairFornecedor(""));
  EXPECT_EQ(operador.Textos("mensagem").back(), "Fornecedor Não Cadastrado!");
  EXPECT_EQ(d.TextoFornecedor(), "000000");

  d.MudarSituacaoICMS("Tributado");
  d.MudarSituacaoICMS("Não Incidente");
  EXPECT_EQ(dm->Trib.FieldByName("TRIBUTO").AsString(), "Não Incidente");
  EXPECT_EQ(dm->Trib.FieldByName("COD_STRIB").AsString(), "000");
  EXPECT_EQ(dm->Trib.FieldByName("PERC_ICM").AsFloat(), 17.0);
  EXPECT_EQ(dm->Trib.FieldByName("PERC_ICM1").AsFloat(), 17.0);
  d.MudarSituacaoICMS("Isento");
  EXPECT_EQ(dm->Trib.FieldByName("COD_STRIB").AsString(), "040");

  d.ListaAberta(CampoLookup::Grupo);
  d.ListaAberta(CampoLookup::Fornecedor);
  EXPECT_EQ(dm->Grupos.IndexFieldNames(), "DESCRICAO");
  EXPECT_EQ(dm->Fornecedores.IndexFieldNames(), "NOME");
  // F2 makes typing open the list, and closing the list ends that again.
  d.TeclaF2(CampoLookup::Grupo);
  EXPECT_TRUE(d.AbreListaAoDigitar(CampoLookup::Grupo));
  d.ListaFechada(CampoLookup::Grupo);
  EXPECT_FALSE(d.AbreListaAoDigitar(CampoLookup::Grupo));

  // F5 stores the supplier field's text, even one that names no supplier.
  EXPECT_TRUE(d.Tecla(tecla::F5));
  EXPECT_TRUE(d.Fechado());
  EXPECT_EQ(d.FornecedorInformado(), "000000");
  // Undoes the tax changes, which is why the code reads 000 further down and not the 040 set by
  // Isento.
  dm->Trib.Cancel();
  p.Cancel();

  // Outside an edit the tax situation changes nothing.
  DialogoCadastraProduto fechado(*dm, operador, d.FornecedorInformado());
  fechado.MudarSituacaoICMS("Isento");
  EXPECT_EQ(dm->Trib.FieldByName("COD_STRIB").AsString(), "000");
  fechado.FecharPelaCaixa();
  EXPECT_EQ(fechado.FornecedorInformado(), "000000");
}

TEST_P(Dialogos, DialogoDoPrecoDeVenda) {
  auto& p = dm->Produtos;
  ASSERT_TRUE(p.Locate("CODIGO", app::Valor("000003")));
  p.Edit();
  p.FieldByName("MARGEM_LUCRO").SetAsFloat(0);
  DialogoConfirmaPreco d(*dm);
  d.AoMostrar();
  EXPECT_EQ(d.Sugerido(), "0,00");
  EXPECT_EQ(d.Foco(), "MARGEM_LUCRO");
  p.FieldByName("PRECO_CUST").SetAsFloat(10);
  p.FieldByName("MARGEM_LUCRO").SetAsFloat(30);
  // Leaving the margin field works out the suggestion: 10,00 plus 30 % gives 13,00.
  d.SairMargem();
  EXPECT_EQ(d.Sugerido(), "13,00");
  // A negative margin keeps the last suggestion; calculating with it would have given 9,90.
  p.FieldByName("MARGEM_LUCRO").SetAsFloat(-1);
  d.SairMargem();
  EXPECT_EQ(d.Sugerido(), "13,00");
  // F5 copies the suggested 13,00 into the product's sale price.
  EXPECT_TRUE(d.Tecla(tecla::F5));
  EXPECT_EQ(p.FieldByName("PRECO_VEND").AsFloat(), 13.0);
  // The point typed on the keyboard becomes the decimal comma, and digits pass unchanged.
  EXPECT_EQ(d.TeclaPrecoVenda('.'), ',');
  EXPECT_EQ(d.TeclaPrecoVenda('5'), '5');
  d.FecharPelaCaixa();
  EXPECT_TRUE(d.Fechado());
  EXPECT_EQ(p.State(), app::EstadoConjunto::Editando);  // the caller stores it
  p.Cancel();
}

KORVANE_NOS_MOTORES(Dialogos);
