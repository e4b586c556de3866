// Cost price of an entry and average costs, in fixed-point arithmetic.
#include <gtest/gtest.h>

#include "import/Custos.h"
#include "nfe/Erro.h"

using namespace importacao;

namespace {
DadosCustoEntrada Entrada(double U, double Q, double T, double frete) {
  DadosCustoEntrada d;
  d.vlUnitario = U;
  d.quantidade = Q;
  d.totNota = T;
  d.vlrFrete = frete;
  return d;
}
}  // namespace

TEST(CustoEntrada, ExemplosComFreteImpostosEArredondamento) {
  int perguntas = 0;
  auto nunca = [&] { ++perguntas; return false; };
  // 10 units at 2.00 of a 100.00 invoice with 10.00 freight: 20 % share,
  // 0.20 freight per unit.
  auto r = CalcularCustoEntrada(Entrada(2, 10, 100, 10), nunca);
  EXPECT_DOUBLE_EQ(r.precoCust, 2.2);
  EXPECT_DOUBLE_EQ(r.custoReal, 2.2);

  // Discount, IPI, exempt IPI, ST and ICMS credit together.
  auto d = Entrada(3, 4, 50, 5);
  d.percDesc = 10;
  d.vlIpi = 1.2;
  d.ipiIsent = 2;
  d.percIcms = 18;
  d.valorSt = 0.6;
  r = CalcularCustoEntrada(d, nunca);
  EXPECT_DOUBLE_EQ(r.precoCust, 3.57);   // 3 + .15 - .3 + .3 + .3 + .12
  EXPECT_DOUBLE_EQ(r.custoReal, 2.91);   // 3 + .15 - .3 + .3 + .3 - .54

  // Other IPI: its share is taken over the total plus the other IPI and
  // rounded to four places before use (18.1818 %, 0.1818 per unit).
  d = Entrada(2, 10, 100, 0);
  d.ipiOutra = 10;
  r = CalcularCustoEntrada(d, nunca);
  EXPECT_DOUBLE_EQ(r.precoCust, 1.818);
  EXPECT_DOUBLE_EQ(r.custoReal, 2.0);
  EXPECT_EQ(perguntas, 0);

  // A unit price with more than four decimals keeps them until the
  // three-place rounding: 3.3333... + 0.3333 freight gives 3.667.
  r = CalcularCustoEntrada(Entrada(10.0 / 3, 3, 10, 1), nunca);
  EXPECT_DOUBLE_EQ(r.precoCust, 3.667);
}

TEST(CustoEntrada, DiferencaDeAliquotaPerguntaAoOperador) {
  auto d = Entrada(2, 10, 100, 10);
  d.percIcms = 12;
  d.percIcmTrib = 17;
  int perguntas = 0;
  auto r = CalcularCustoEntrada(d, [&] { ++perguntas; return false; });
  EXPECT_EQ(perguntas, 1);
  EXPECT_DOUBLE_EQ(r.precoCust, 2.2);
  r = CalcularCustoEntrada(d, [&] { ++perguntas; return true; });
  EXPECT_DOUBLE_EQ(r.precoCust, 2.3);        // + 5 % of 2.00
  EXPECT_DOUBLE_EQ(r.custoReal, 2.2 - 0.24);  // the credit of 12 %
  d.percIcmTrib = 18;
  CalcularCustoEntrada(d, [&] { ++perguntas; return true; });
  EXPECT_EQ(perguntas, 2);
}

TEST(CustoEntrada, DivisoresZeroSaoRecusados) {
  auto nunca = [] { return false; };
  EXPECT_THROW(CalcularCustoEntrada(Entrada(2, 0, 100, 0), nunca), nfe::Erro);
  EXPECT_THROW(CalcularCustoEntrada(Entrada(2, 10, 0, 0), nunca), nfe::Erro);
}

namespace {
DadosCustoMedio Medio() {
  DadosCustoMedio d;
  d.saldoAtu = 20;
  d.quantidade = 10;
  d.custoMini = 1;
  d.custoMedio = 0.8;
  d.precoCust = 2.5;
  d.custoReal = 2.1;
  d.vlUnitario = 2;
  d.vlTotal = 20;
  d.totNota = 100;
  d.vlrFrete = 10;
  d.percDesc = 5;
  d.percIcms = 12;
  d.percIcmTrib = 17;
  d.valorSt = 1;
  return d;
}
}  // namespace

TEST(CustoMedio, MediaPonderadaComCustoAnterior) {
  DadosCustoMedio simples;
  simples.saldoAtu = 20;
  simples.quantidade = 10;
  simples.custoMini = 1;
  simples.vlUnitario = 3;
  simples.vlTotal = 30;
  simples.totNota = 30;
  auto r = CalcularCustoMedio(simples);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->custoMini, 2.0);  // (10 x 1.00 + 30.00) / 20

  // Freight 2, discount 1, ST 1 and the 5 % rate difference without asking.
  r = CalcularCustoMedio(Medio());
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->custoMini, 1.65);   // (23 + 10) / 20
  EXPECT_DOUBLE_EQ(r->custoMedio, 1.33);  // (20 - 1 + 2 - 2.4 + 8) / 20
  EXPECT_DOUBLE_EQ(r->custoReal, 2.1);
}

TEST(CustoMedio, VariantesDeParametroFornecedorEEstoque) {
  auto d = Medio();
  d.inscMunicipalTrue = true;  // no rate difference; net figures replaced by gross ones
  auto r = CalcularCustoMedio(d);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->custoMini, 1.6);
  EXPECT_DOUBLE_EQ(r->custoMedio, 1.6);
  EXPECT_DOUBLE_EQ(r->custoReal, 2.5);

  d = Medio();
  d.fornecedorEncontrado = false;  // no freight, discount or surcharge
  r = CalcularCustoMedio(d);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->custoMini, 1.6);
  EXPECT_DOUBLE_EQ(r->custoMedio, 1.28);

  d = Medio();
  d.saldoAtu = 0;
  EXPECT_FALSE(CalcularCustoMedio(d));
  d.saldoAtu = -3;
  EXPECT_FALSE(CalcularCustoMedio(d));

  // A zero average keeps the entry's own costs.
  DadosCustoMedio zero;
  zero.saldoAtu = 10;
  zero.quantidade = 10;
  zero.totNota = 1;
  zero.precoCust = 4.5;
  zero.custoReal = 4.1;
  r = CalcularCustoMedio(zero);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->custoMini, 4.5);
  EXPECT_DOUBLE_EQ(r->custoMedio, 4.1);
}

TEST(CustoEntrada, FcpStEntraComoOIcmsSt) {
  auto nunca = [] { return false; };
  // 10 units at 50.00 of a 540.00 invoice: ICMS-ST 30.00 and FCP-ST 10.00 on
  // the item, both charged on top of the price: (30 + 10) / 10 = 4.00 a unit.
  auto d = Entrada(50, 10, 540, 0);
  d.valorSt = 30;
  d.valorFcpSt = 10;
  const auto r = CalcularCustoEntrada(d, nunca);
  EXPECT_DOUBLE_EQ(r.precoCust, 54);
  EXPECT_DOUBLE_EQ(r.custoReal, 54);
}
