// Conversions between the kinds of value, in the Brazilian locale.
#include <gtest/gtest.h>

#include "app/ConversaoValor.h"
#include "nfe/Erro.h"

using app::TipoCampo;
using app::Valor;

namespace {

// Checks conversions between doubles, text, money, dates and logical values under one shared
// Brazilian locale, where the comma is the decimal separator and the day comes first. The first
// test formats doubles as text; the second converts to each field type and then tries blank and
// malformed input, which must end in null or in ErroConversao.
const nfe::Localidade kBr = nfe::Localidade::Brasileira();

TEST(ConversaoValor, DoubleComoTextoGeral) {
  struct Caso {
    double valor;
    const char* texto;
  };
  // Fifteen significant digits are kept, so 0.1 + 0.2 reads 0,3 and 1/3 stops after fifteen
  // threes. Exponent form shows at 0.000001 and at 1e15, while 0.00001 and a 15-digit integer stay
  // plain.
  const Caso casos[] = {
      {0, "0"},         {12.5, "12,5"},       {3, "3"},           {-0.25, "-0,25"},  {1234567.891, "1234567,891"},
      {0.1 + 0.2, "0,3"}, {0.00001, "0,00001"}, {0.000001, "1E-6"}, {1e15, "1E15"},  {123456789012345.0, "123456789012345"},
      {2.675, "2,675"},   {1.0 / 3, "0,333333333333333"},
  };
  for (const auto& c : casos) EXPECT_EQ(app::ValorParaTexto(Valor(c.valor), kBr), c.texto) << c.valor;
}

TEST(ConversaoValor, TextoParaCadaTipo) {
  EXPECT_EQ(app::ConverterValor("12,5", TipoCampo::Float, kBr), Valor(12.5));
  EXPECT_EQ(app::ConverterValor(" -3 ", TipoCampo::Inteiro, kBr), Valor(-3));
  // Money is held in ten-thousandths, so 0,00015 is 1.5 units and rounds to 2.
  EXPECT_EQ(app::ConverterValor("0,00015", TipoCampo::Moeda, kBr), Valor(nfe::Moeda::DeBruto(2)));
  EXPECT_EQ(app::ConverterValor("05/03/2016", TipoCampo::Data, kBr), Valor(*nfe::DataHora::DePartes(2016, 3, 5)));
  EXPECT_EQ(app::ConverterValor("2016-03-05 10:20:30", TipoCampo::DataHora, kBr),
            Valor(*nfe::DataHora::DePartes(2016, 3, 5, 10, 20, 30)));
  EXPECT_EQ(app::ConverterValor("Sim", TipoCampo::Logico, kBr), Valor(true));
  EXPECT_EQ(app::ConverterValor(2.5, TipoCampo::Inteiro, kBr), Valor(2));  // half to even
  EXPECT_EQ(app::ConverterValor(3.5, TipoCampo::Inteiro, kBr), Valor(4));
  EXPECT_EQ(app::ConverterValor(nfe::Moeda::DeBruto(25000), TipoCampo::Inteiro, kBr), Valor(2));
  EXPECT_EQ(app::ConverterValor(12.5, TipoCampo::Texto, kBr), Valor("12,5"));
  // Blank text becomes null for these types, but stays an empty text when the target is Texto.
  EXPECT_TRUE(app::ConverterValor("", TipoCampo::Float, kBr).Nulo());
  EXPECT_TRUE(app::ConverterValor("  ", TipoCampo::Data, kBr).Nulo());
  EXPECT_EQ(app::ConverterValor("", TipoCampo::Texto, kBr), Valor(""));
  // A point is refused as decimal separator here.
  for (const char* ruim : {"12.5", "1,2,3", "abc", "1e", "--1"})
    EXPECT_THROW(app::ConverterValor(ruim, TipoCampo::Float, kBr), nfe::ErroConversao) << ruim;
  EXPECT_THROW(app::ConverterValor("1,5", TipoCampo::Inteiro, kBr), nfe::ErroConversao);
  EXPECT_THROW(app::ConverterValor("32/01/2016", TipoCampo::Data, kBr), nfe::ErroConversao);
  EXPECT_THROW(app::ConverterValor("talvez", TipoCampo::Logico, kBr), nfe::ErroConversao);
  try {
    app::ValorParaFloat(Valor("x1"), kBr);
  } catch (const nfe::ErroConversao& e) {
    EXPECT_STREQ(e.what(), "'x1' não é um valor numérico válido.");
  }
}

}  // namespace
