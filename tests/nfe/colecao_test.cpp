// The owning list behind every repeated group of the document.
#include "nfe/Colecao.h"

#include <gtest/gtest.h>

#include <string>

#include "nfe/Erro.h"

namespace {

// The defaulted comparison covers both fields and is what lets whole collections be compared
// below.
struct Item {
  std::string texto;
  int n = 0;
  bool operator==(const Item&) const = default;
};

}  // namespace

TEST(Colecao, AddDevolveReferenciaQueSobreviveAAddsPosteriores) {
  nfe::Colecao<Item> c;
  Item& primeiro = c.Add();
  primeiro.texto = "primeiro";
  // A thousand items would make a contiguous buffer move several times; the address check that
  // follows shows that existing items stay put.
  for (int i = 1; i < 1000; ++i) c.Add().n = i;
  EXPECT_EQ(&primeiro, &c[0]);
  primeiro.n = -1;
  EXPECT_EQ(c.Items(0).n, -1);
  EXPECT_EQ(c.Count(), 1000);

  int esperado = -1;
  for (const Item& it : c) {
    EXPECT_EQ(it.n, esperado);
    // Follows the stored order: -1 for the first item, then 1, 2 and so on up to 999.
    esperado = esperado == -1 ? 1 : esperado + 1;
  }
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.begin(), c.end());
}

TEST(Colecao, IndiceForaDaListaLevantaErro) {
  nfe::Colecao<Item> c;
  EXPECT_THROW(c.Items(0), nfe::Erro);
  c.Add();
  EXPECT_NO_THROW(c[0]);
  EXPECT_THROW(c[1], nfe::Erro);
  EXPECT_THROW(c.Items(-1), nfe::Erro);
}

TEST(Colecao, CopiaEProfundaEIgualdadeComparaItensEmOrdem) {
  nfe::Colecao<Item> a;
  a.Add().texto = "x";
  a.Add().texto = "y";
  nfe::Colecao<Item> b = a;
  EXPECT_EQ(a, b);
  // Different addresses and the change below show that the copy owns its items.
  EXPECT_NE(&a[0], &b[0]);
  b[0].texto = "mudou";
  EXPECT_EQ(a[0].texto, "x");
  EXPECT_NE(a, b);

  nfe::Colecao<Item> c;
  c.Add().texto = "descartado";
  c.Add();
  c.Add();
  // The target starts with three items and must end with the source's two.
  c.Assign(a);  // clears and refills
  EXPECT_EQ(c, a);

  nfe::Colecao<Item> invertida;
  invertida.Add().texto = "y";
  invertida.Add().texto = "x";
  EXPECT_NE(invertida, a);

  const nfe::Colecao<Item> movida = std::move(b);
  EXPECT_EQ(movida.Count(), 2);
  EXPECT_EQ(movida[0].texto, "mudou");
}
