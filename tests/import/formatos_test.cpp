// Text forms of the import: staged numbers, layouts, CFOP conversion, code cuts.
#include <gtest/gtest.h>

#include "import/Formatos.h"

using namespace importacao;

namespace {
// Checks the text conversions of the import with tables of inputs and expected texts. They need no
// database, so these are plain tests without an engine parameter. Decimal texts depend on the
// locale passed in, here the Brazilian one with a decimal comma, while document layouts, CFOP
// conversion and code cuts work on characters alone.
const nfe::Localidade kBr = nfe::Localidade::Brasileira();
}

// Fifteen significant digits are kept, which hides binary noise: 0.1 + 0.2 gives 0,3. Plain
// notation holds down to 0,00001; 0.000001 switches to an exponent.
TEST(Formatos, TextoDecimalNaFormaGeral) {
  struct Caso { double valor; const char* texto; };
  const Caso casos[] = {
      {12.5, "12,5"}, {3, "3"}, {0, "0"}, {-2.25, "-2,25"}, {0.1 + 0.2, "0,3"},
      {0.00001, "0,00001"}, {0.000001, "1E-6"}, {0.0000015, "1,5E-6"},
      {123456789012345.0, "123456789012345"}, {1.5e16, "1,5E16"}, {1234.5678901234567, "1234,56789012346"},
      {2.6666666666666665, "2,66666666666667"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoDecimal(c.valor, kBr), c.texto) << c.valor;
  // The raw value counts ten-thousandths: 125000 is 12,5 and -1 is -0,0001.
  EXPECT_EQ(TextoDecimal(nfe::Moeda::DeBruto(125000), kBr), "12,5");
  EXPECT_EQ(TextoDecimal(nfe::Moeda::DeBruto(-1), kBr), "-0,0001");
  nfe::Localidade ponto = kBr;
  ponto.separadorDecimal = '.';
  EXPECT_EQ(TextoDecimal(12.5, ponto), "12.5");
}

TEST(Formatos, LeituraDeDecimaisEInteirosNaLocalidade) {
  EXPECT_EQ(LerDecimal("12,5", kBr), 12.5);
  EXPECT_EQ(LerDecimal(" -3 ", kBr), -3.0);
  EXPECT_EQ(LerDecimal("1,5E-6", kBr), 1.5e-6);
  // A point is refused even as a thousands separator, so 12.5 cannot be misread as 125.
  for (const char* ruim : {"", "12.5", "1,2,3", "abc", "1.000,00"}) EXPECT_FALSE(LerDecimal(ruim, kBr)) << ruim;
  EXPECT_EQ(LerInteiro("3"), 3);
  EXPECT_EQ(LerInteiro("-0"), 0);
  for (const char* ruim : {"", "2,5", "1e3", "x"}) EXPECT_FALSE(LerInteiro(ruim)) << ruim;
}

// Rounding follows the decimal value: 2.675 is stored in binary slightly below the tie, yet gives
// 2,68. A negative value that rounds to zero loses its sign.
TEST(Formatos, CasasFixasArredondamParaLongeDoZero) {
  struct Caso { double valor; int casas; const char* texto; };
  const Caso casos[] = {
      {13, 2, "13,00"},      {2.2, 3, "2,200"},   {2.675, 2, "2,68"},  {2.0005, 3, "2,001"},
      {-2.0005, 3, "-2,001"}, {0.0004, 3, "0,000"}, {-0.0004, 3, "0,000"}, {999.9996, 3, "1000,000"},
      {1234567.125, 2, "1234567,13"}, {0, 2, "0,00"}, {0.5, 0, "1"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarCasas(c.valor, c.casas, kBr), c.texto) << c.valor;
}

TEST(Formatos, LeiautesDeCNPJCEPENumeroDaNota) {
  EXPECT_EQ(FormatarCNPJ("12345678000195"), "12.345.678/0001-95");
  EXPECT_EQ(FormatarCNPJ("12ABC34501DE35"), "12.ABC.345/01DE-35");
  // Short input is cut at the same fixed positions without padding, so the separators remain even
  // for an empty text.
  EXPECT_EQ(FormatarCNPJ("12345678901"), "12.345.678/901-");
  EXPECT_EQ(FormatarCNPJ(""), "../-");
  EXPECT_EQ(FormatarCEP("1310100"), "01310-100");
  EXPECT_EQ(FormatarCEP("89010000"), "89010-000");
  EXPECT_EQ(FormatarCEP(""), "00000-000");
  EXPECT_EQ(NumeroNotaCompra("1234"), "001234");
  // Shorter numbers are padded to six digits, longer ones keep the first six.
  EXPECT_EQ(NumeroNotaCompra("1234567"), "123456");
}

// A leading 5 becomes 1, and anything else, even an empty code, gets 2. The staged code and the
// header field can differ: 5101 is staged as 1.102 but fills the field with 1101.
TEST(Formatos, ConversaoDoCFOP) {
  struct Caso { const char* item; const char* staged; const char* campo; };
  const Caso casos[] = {
      {"5102", "1102", "1102"}, {"5101", "1.102", "1101"}, {"5401", "1.402", "1401"},
      {"5405", "1405", "1405"}, {"6102", "2102", "2.102"}, {"6101", "2.102", "2.102"},
      {"6401", "2.402", "2.102"}, {"", "2", "2.102"},       {"7102", "2102", "2.102"},
  };
  for (const auto& c : casos) {
    const auto r = ConverterCFOP(c.item);
    EXPECT_EQ(r.staged, c.staged) << c.item;
    EXPECT_EQ(r.campo, c.campo) << c.item;
  }
}

// Codes that already start with 1 or 2 pass unchanged, dot included.
TEST(Formatos, CFOPDoItemDeCompraMantemCodigoDeEntrada) {
  struct Caso { const char* staged; const char* item; };
  const Caso casos[] = {{"5102", "1102"}, {"6102", "2102"}, {"1102", "1102"}, {"1.102", "1.102"},
                        {"2.402", "2.402"}, {"", "2"},       {"7102", "2102"}};
  for (const auto& c : casos) EXPECT_EQ(CFOPItemCompra(c.staged), c.item) << c.staged;
}

// For the reference, leading zeros go before the cut to 15: 21 characters with five zeros leave
// 16, then 15.
TEST(Formatos, CortesDoCodigoDoFornecedor) {
  EXPECT_EQ(CortarCProd("123456789012345678901234"), "12345678901234567890");
  EXPECT_EQ(CortarCProd("ABC"), "ABC");
  struct Caso { const char* cProd; const char* ref; };
  const Caso casos[] = {
      {"0000012345678901234", "12345678901234"},   // 19 characters with the zeros
      {"1234567890123456", "123456789012345"},     // 16: only cut
      {"000001234567890123456", "123456789012345"},
      {"123456789012345", "123456789012345"},      // 15: unchanged
      {"00000", "00000"},
  };
  for (const auto& c : casos) EXPECT_EQ(CortarCProdReferencia(c.cProd), c.ref) << c.cProd;
}
