// The shared text helpers: one blank rule, ASCII-only letter case, replacing
// and zero filling, on UTF-8 text.
#include <gtest/gtest.h>

#include <string>

#include "nfe/Texto.h"

namespace texto = nfe::texto;

TEST(Texto, AparaBrancosEControlesSoNasPontas) {
  struct Caso {
    std::string entrada;
    std::string aparado;
  };
  const Caso casos[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  Pão  ", "Pão"},
      {"\tA B\r\n", "A B"},                         // inner blanks stay
      {std::string("\0\x1F" "x\x0B\x0C", 5), "x"},  // every control character is blank
      {"\x7F" "x\x7F", "\x7F" "x\x7F"},             // DEL is not
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},   // nor a no-break space
      {"ç ", "ç"},
  };
  for (const Caso& c : casos) EXPECT_EQ(texto::Aparar(c.entrada), c.aparado) << testing::PrintToString(c.entrada);
  const std::string dono = "  meio ";
  EXPECT_EQ(texto::Aparar(dono).data(), dono.data() + 2);  // a view into the text, no copy
}

TEST(Texto, CaixaSoDasLetrasASCII) {
  EXPECT_EQ(texto::Maiusculas("nfe 3,10 ação Ç"), "NFE 3,10 AçãO Ç");
  EXPECT_EQ(texto::Minusculas("NFe ÇÃO @[`{"), "nfe ÇÃo @[`{");
  EXPECT_TRUE(texto::IguaisSemCaixa("ISO-8859-1", "iso-8859-1"));
  EXPECT_TRUE(texto::IguaisSemCaixa("", ""));
  EXPECT_FALSE(texto::IguaisSemCaixa("ção", "ÇÃO"));
  EXPECT_FALSE(texto::IguaisSemCaixa("@", "`"));  // 0x40 and 0x60 differ by the case bit only
  EXPECT_FALSE(texto::IguaisSemCaixa("abc", "abcd"));
}

TEST(Texto, SubstituirTodosDaEsquerdaSemReler) {
  struct Caso {
    std::string texto, de, por, resultado;
  };
  const Caso casos[] = {
      {"NFE35NFE", "NFE", "", "35"},
      {"NNFEFE", "NFE", "", "NFE"},  // what a removal joins is not searched again
      {"%TAG%/%TAG%", "%TAG%", "<det>", "<det>/<det>"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},
  };
  for (Caso c : casos) {
    texto::SubstituirTodos(c.texto, c.de, c.por);
    EXPECT_EQ(c.texto, c.resultado) << c.de;
  }
}

TEST(Texto, CompletarComZerosContaCaracteresENuncaCorta) {
  EXPECT_EQ(texto::CompletarComZeros("123", 6), "000123");
  EXPECT_EQ(texto::CompletarComZeros("1234567", 6), "1234567");
  EXPECT_EQ(texto::CompletarComZeros("çã", 4), "00çã");
  EXPECT_EQ(texto::CompletarComZeros("", 2), "00");
  EXPECT_EQ(texto::CompletarComZeros("7", 0), "7");
}
