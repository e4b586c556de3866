// Currency, date-time and locale value types.
#include <gtest/gtest.h>

#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

using nfe::DataHora;
using nfe::Moeda;

// Pins down the value types the NF-e code computes with: fixed-point money, day-count timestamps,
// and the locale that formats and reads dates. Moeda holds an integer of ten-thousandths that
// Bruto and DeBruto expose, so rounding is checked on exact integers. DataHora holds a count of
// days with the time as a fraction, and its parts are derived from that number. Localidade
// supplies the pattern that DataCurta writes with and LerDataCurta reads with. The tests share no
// state and run in any order.
TEST(Moeda, AtribuicaoDeDoubleArredondaMeioParaPar) {
  struct Caso { double valor; std::int64_t bruto; };
  // Raw values are the amount times 10000, with ties going to the even neighbour: 1.23455 is
  // 12345.5 and becomes 12346, while 1.23445 is 12344.5 and becomes 12344.
  const Caso casos[] = {
      {1.23456, 12346},   {1.23455, 12346}, {1.23445, 12344}, {0.00015, 2},  {0.00025, 2},
      {0.00005, 0},       {-1.23456, -12346}, {2.675, 26750}, {1e-9, 0},     {123456789.12345, 1234567891234},
      {0.1 + 0.2, 3000},  {99.99995, 1000000}, {0.00004999, 0},
  };
  for (const auto& c : casos) EXPECT_EQ(Moeda(c.valor).Bruto(), c.bruto) << c.valor;
}

// Text output breaks ties away from zero, unlike the half-to-even rule on assignment: raw 26750 is
// 2.675 and prints 2.68, and its negative prints -2.68.
TEST(Moeda, TextoArredondaMeioParaCimaSemDouble) {
  EXPECT_EQ(Moeda::DeBruto(26750).Texto(2), "2.68");
  EXPECT_EQ(Moeda::DeBruto(-26750).Texto(2), "-2.68");
  EXPECT_EQ(Moeda::DeBruto(26749).Texto(2), "2.67");
  EXPECT_EQ(Moeda(1234.5).Texto(4, ','), "1234,5000");
  EXPECT_EQ(Moeda(0.5).Texto(0), "1");
  // An amount that rounds to zero loses its sign, so -0.0004 never prints as "-0.00".
  EXPECT_EQ(Moeda::DeBruto(-4).Texto(2), "0.00");
  EXPECT_EQ(Moeda(1.5).TextoCurto(), "1.5");
  EXPECT_EQ(Moeda(3).TextoCurto(), "3");
}

// Surplus decimals are rounded rather than refused: 1.2345678901 is 12345.678901 units and becomes
// 12346. Malformed text, exponents and amounts too large for the 64-bit raw value give an empty
// optional.
TEST(Moeda, LeTextoDecimalExato) {
  EXPECT_EQ(Moeda::DeTexto("12.3456")->Bruto(), 123456);
  EXPECT_EQ(Moeda::DeTexto(" 0.00015 ")->Bruto(), 2);
  EXPECT_EQ(Moeda::DeTexto("-1,5", ',')->Bruto(), -15000);
  EXPECT_EQ(Moeda::DeTexto("1.2345678901")->Bruto(), 12346);
  EXPECT_EQ(Moeda::DeTexto("0000.5")->Bruto(), 5000);
  for (const char* ruim : {"", "abc", "1.2.3", "1e5", ".", "-", "99999999999999999999"})
    EXPECT_FALSE(Moeda::DeTexto(ruim).has_value()) << ruim;
}

TEST(Moeda, AritmeticaEmPontoFixo) {
  EXPECT_EQ((Moeda(1.5) * Moeda(2.25)).Bruto(), 33750);
  // A quotient is cut to four decimals as well: 10 / 3 gives 33333 units, or 3.3333.
  EXPECT_EQ((Moeda(10) / Moeda(3)).Bruto(), 33333);
  EXPECT_EQ((Moeda(0.0001) * Moeda(0.5)).Bruto(), 0);    // 0.5 of a unit: even
  EXPECT_EQ((Moeda(0.0003) * Moeda(0.5)).Bruto(), 2);    // 1.5 units: up to even
  EXPECT_THROW(Moeda(1) / Moeda(0), std::domain_error);
  EXPECT_EQ(Moeda(1) + Moeda(2.5) - Moeda(0.25), Moeda(3.25));
  EXPECT_LT(Moeda(-1), Moeda(0));
}

// Day 0 is 1899-12-30, so 1900-01-01 is 2.0 and noon is a half. Impossible dates and hour 24 give
// an empty optional.
TEST(DataHora, PartesIdaEVolta) {
  struct Caso { int a, m, d, h, mi, s; double valor; };
  const Caso casos[] = {
      {1899, 12, 30, 0, 0, 0, 0.0}, {1900, 1, 1, 0, 0, 0, 2.0}, {2000, 2, 29, 12, 0, 0, 36585.5},
      {2015, 3, 10, 10, 20, 30, 42073.43090277778},
  };
  for (const auto& c : casos) {
    const auto dh = DataHora::DePartes(c.a, c.m, c.d, c.h, c.mi, c.s);
    ASSERT_TRUE(dh);
    // The tolerance is in days: 1e-9 is under a tenth of a millisecond.
    EXPECT_NEAR(dh->Valor(), c.valor, 1e-9);
    const auto p = dh->Partes();
    EXPECT_EQ(p.ano, c.a); EXPECT_EQ(p.mes, c.m); EXPECT_EQ(p.dia, c.d);
    EXPECT_EQ(p.hora, c.h); EXPECT_EQ(p.minuto, c.mi); EXPECT_EQ(p.segundo, c.s);
  }
  EXPECT_FALSE(DataHora::DePartes(2015, 2, 29));
  EXPECT_FALSE(DataHora::DePartes(2015, 13, 1));
  EXPECT_FALSE(DataHora::DePartes(2015, 1, 1, 24));
  EXPECT_TRUE(DataHora().Vazia());
}

TEST(DataHora, FracaoArredondaAoMilissegundo) {
  // 10:20:30 a hair below its exact fraction must not read as 10:20:29.
  const double quase = 42073.0 + (10 * 3600 + 20 * 60 + 30) / 86400.0 - 1e-10;
  // The 1e-10 of a day taken off is about 9 microseconds, so rounding to the millisecond restores
  // second 30.
  const auto p = DataHora(quase).Partes();
  EXPECT_EQ(p.segundo, 30);
  EXPECT_EQ(p.milissegundo, 0);
  // 23:59:59.9999 rounds into the next day.
  const auto q = DataHora(42073.0 + 0.99999999999).Partes();
  EXPECT_EQ(q.dia, 11);
  EXPECT_EQ(q.hora, 0);
}

TEST(DataHora, DiaDaSemana) {
  // Days run from 1 for Sunday to 7 for Saturday. This date is day 42421, which leaves 1 when
  // divided by 7; day 0 leaves 0 and must read as 7.
  EXPECT_EQ(DataHora::DePartes(2016, 2, 21)->DiaDaSemana(), 1);  // a Sunday
  EXPECT_EQ(DataHora::DePartes(1899, 12, 30)->DiaDaSemana(), 7);  // a Saturday
}

TEST(Localidade, FormataELeDatasCurtas) {
  const auto br = nfe::Localidade::Brasileira();
  const auto d = *DataHora::DePartes(2015, 3, 5, 7, 8, 9);
  EXPECT_EQ(nfe::DataCurta(d, br), "05/03/2015");
  EXPECT_EQ(nfe::HoraLonga(d, br), "07:08:09");
  EXPECT_EQ(nfe::LerDataCurta("05/03/2015", br)->Valor(), d.SoData().Valor());
  // Single digits and a two-digit year are accepted, with 15 read as 2015.
  EXPECT_EQ(nfe::LerDataCurta("5/3/15", br)->Valor(), d.SoData().Valor());
  EXPECT_FALSE(nfe::LerDataCurta("31/02/2015", br));
  EXPECT_FALSE(nfe::LerDataCurta("  /  /    ", br));
  nfe::Localidade us = br;
  us.formatoDataCurta = "mm/dd/yyyy";
  EXPECT_EQ(nfe::DataCurta(d, us), "03/05/2015");
  EXPECT_EQ(nfe::LerDataCurta("03/05/2015", us)->Valor(), d.SoData().Valor());
}

TEST(Localidade, BrasileiraSalvoPedidoDeOutra) {
  // The program's formats do not depend on the machine's locale unless the
  // setting asks for it: a server in "C" still shows 27/03/2015 and 138,30.
  for (const char* valor : {static_cast<const char*>(nullptr), "", "brasil", "pt_BR", "PT_BR.UTF-8"}) {
    EXPECT_FALSE(nfe::Localidade::SegueOutraLocalidade(valor)) << (valor ? valor : "(null)");
    const auto loc = nfe::Localidade::DaConfiguracao(valor);
    EXPECT_EQ(loc.separadorDecimal, ',');
    EXPECT_EQ(loc.formatoDataCurta, "dd/mm/yyyy");
  }
  EXPECT_TRUE(nfe::Localidade::SegueOutraLocalidade("sistema"));
  // The C locale, asked for by name, has the point and the month first.
  const auto c = nfe::Localidade::DaConfiguracao("C");
  EXPECT_EQ(c.separadorDecimal, '.');
  EXPECT_EQ(c.formatoDataCurta, "mm/dd/yy");
  // A locale the machine does not have falls back to the Brazilian form.
  EXPECT_EQ(nfe::Localidade::DaConfiguracao("xx_YY.nada").separadorDecimal, ',');
}
