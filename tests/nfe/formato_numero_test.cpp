// Mask formatting of doubles and currency values.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "nfe/FormatoNumero.h"

using nfe::FormatarNumero;
using nfe::Localidade;
using nfe::Moeda;

TEST(FormatoNumero, MascarasComuns) {
  const Localidade br = Localidade::Brasileira();
  struct Caso { double valor; const char* mascara; const char* esperado; };
  // "0" forces a digit and "#" shows one only when needed, so 0.5 under "#.##" gives ",5" and 0
  // gives nothing. Sections after ";" serve negatives and zero: 0.001 rounds to zero and takes the
  // third, while -0.004 with only two keeps the negative one, "(0,00)".
  const Caso casos[] = {
      {1234.5, "#####0.00", "1234,50"},
      {1234.5, "#,##0.00", "1.234,50"},
      {1234567.5, "#,##0.00", "1.234.567,50"},
      {-1234567.5, "#,##0.00", "-1.234.567,50"},
      {999.999, "#,##0.00", "1.000,00"},      // carry into a new group
      {0.5, "#0.00", "0,50"},
      {0.5, "#.##", ",5"},
      {0, "#.##", ""},
      {12.3456, "########0.000", "12,346"},
      {7, "000", "007"},
      {1.1, "0.0#", "1,1"},
      {1.1, "0.00#", "1,10"},
      {123456, "000-000", "123-456"},
      {5, "\"R$ \"0.00", "R$ 5,00"},
      {5, "0.00 'kg'", "5,00 kg"},
      {-5, "0.00;(0.00)", "(5,00)"},
      {0.001, "0.00;(0.00);zero", "zero"},
      {-0.004, "0.00;(0.00)", "(0,00)"},
      {1e20, "", "1E20"},
      {1.5e-7, "", "1,5E-7"},
      {123456789012.345, "", "123456789012,345"},
      {0.99999, "0", "1"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarNumero(c.valor, c.mascara, br), c.esperado) << c.valor << " " << c.mascara;
  // NaN and infinities ignore the mask.
  EXPECT_EQ(FormatarNumero(std::numeric_limits<double>::quiet_NaN(), "0.00", br), "NAN");
  EXPECT_EQ(FormatarNumero(-std::numeric_limits<double>::infinity(), "0.00", br), "-INF");
}

TEST(FormatoNumero, MoedaSemPassarPorDouble) {
  const Localidade br = Localidade::Brasileira();
  Localidade us = br;
  us.separadorDecimal = '.';
  us.separadorMilhar = ',';
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(26750), "#####0.00", br), "2,68");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(-26750), "#####0.00", br), "-2,68");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(26749), "0.00", us), "2.67");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(12345678912345), "#,##0.00", br), "1.234.567.891,23");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(12345678912345), "#,##0.00", us), "1,234,567,891.23");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(15), "########0.000", br), "0,002");  // 0.0015 half away from zero
  // -0.0004 rounds to zero and loses its sign.
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(-4), "0.00", br), "0,00");
  EXPECT_EQ(FormatarNumero(Moeda(1.5), "", br), "1,5");
  EXPECT_EQ(FormatarNumero(Moeda::DeBruto(900'000'000'000'000'000LL), "0", br), "90000000000000");
}

TEST(FormatoNumero, IndependeDaLocalidadeDaBibliotecaC) {
  // A desktop under pt_BR gives the C library a decimal comma; the masks
  // must read the number the same.
  const char* antes = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the returned text.
  const std::string anterior = antes ? antes : "C";
  // A failed setlocale changes nothing, so skipping here needs no restoring.
  if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) GTEST_SKIP() << "no pt_BR.UTF-8 locale on this machine";
  const auto br = nfe::Localidade::Brasileira();
  EXPECT_EQ(nfe::FormatarNumero(1.0, "", br), "1");
  EXPECT_EQ(nfe::FormatarNumero(1234.5, "#,##0.00", br), "1.234,50");
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are EXPECTs, so a mismatch still reaches this line.
  std::setlocale(LC_NUMERIC, anterior.c_str());
}
