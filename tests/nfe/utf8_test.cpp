// UTF-8 counting, cutting and decoding, including malformed input.
#include <gtest/gtest.h>

#include <string>

#include "nfe/Utf8.h"

namespace utf8 = nfe::utf8;

TEST(Utf8, ContaECortaPorCaractere) {
  const std::string t = "Serviços €😀!";  // ç 2 bytes, € 3, 😀 4
  EXPECT_EQ(utf8::Contar(t), 12u);
  EXPECT_EQ(utf8::Primeiros(t, 8), "Serviços");
  EXPECT_EQ(utf8::Primeiros(t, 100), t);
  EXPECT_EQ(utf8::Primeiros(t, 0), "");
  EXPECT_EQ(utf8::Trecho(t, 5, 2), "ço");
  EXPECT_EQ(utf8::Trecho(t, 9), "€😀!");
  EXPECT_EQ(utf8::Trecho(t, 10, 1), "😀");
  EXPECT_EQ(utf8::Trecho(t, 50, 3), "");
  EXPECT_EQ(utf8::Deslocamento(t, 5), 5u);
  EXPECT_EQ(utf8::Deslocamento(t, 6), 7u);
  EXPECT_EQ(utf8::Deslocamento(t, 99), t.size());
  EXPECT_EQ(utf8::Primeiros("Serviços", 6), "Serviç");
  EXPECT_EQ(utf8::Primeiros("ação", 10), "ação");
  EXPECT_EQ(utf8::Primeiros("€€€", 2), "€€");
  EXPECT_EQ(utf8::Contar("Serviços"), 8u);
  // A lead byte whose sequence breaks off is one character: it never takes
  // the plain letters after it along.
  EXPECT_EQ(utf8::Primeiros("\xE0" "ab", 1), "\xE0");
  EXPECT_EQ(utf8::Primeiros("\x80" "abc", 2), "\x80" "a");
}

TEST(Utf8, IteraEDevolveOsCodigos) {
  std::u32string lidos;
  for (const utf8::Caractere& c : utf8::Caracteres("aç€😀")) lidos += c.codigo;
  EXPECT_EQ(lidos, U"aç€😀");
  std::string volta;
  for (char32_t c : lidos) utf8::Acrescentar(volta, c);
  EXPECT_EQ(volta, "aç€😀");
  std::string substituto;
  utf8::Acrescentar(substituto, 0xD800);
  utf8::Acrescentar(substituto, 0x110000);
  EXPECT_EQ(substituto, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Every malformed form counts as one character per bad byte and never reads
// past the view (the sanitizer build checks the reads).
TEST(Utf8, BytesInvalidosValemUmCaractereCada) {
  struct Caso { std::string texto; std::size_t caracteres; };
  const Caso casos[] = {
      {"\x80", 1},                 // stray continuation
      {"a\xC3", 2},                // truncated at the end
      {"\xC3(", 2},                // lead without continuation
      {"\xC0\xAF", 2},             // overlong '/'
      {"\xE0\x80\xAF", 3},         // overlong, three bytes
      {"\xED\xA0\x80", 3},         // surrogate
      {"\xF4\x90\x80\x80", 4},     // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", 5}, // five-byte form
      {"\xE2\x82", 2},             // truncated euro sign
      {"\x80" "abc", 4},           // stray continuation first: still a character
      {"\xE0" "ab", 3},            // three-byte lead followed by plain letters
  };
  for (const auto& c : casos) {
    EXPECT_EQ(utf8::Contar(c.texto), c.caracteres) << testing::PrintToString(c.texto);
    EXPECT_FALSE(utf8::Valido(c.texto)) << testing::PrintToString(c.texto);
    std::size_t n = 0;
    for (const auto& ch : utf8::Caracteres(c.texto)) {
      EXPECT_GE(ch.bytes, 1u);
      ++n;
    }
    EXPECT_EQ(n, c.caracteres);
    // Every prefix cut inside a sequence stays in bounds.
    for (std::size_t k = 0; k <= c.texto.size(); ++k) {
      const std::string prefixo = c.texto.substr(0, k);
      EXPECT_LE(utf8::Primeiros(prefixo, 3).size(), prefixo.size());
    }
  }
  EXPECT_TRUE(utf8::Valido("Pão € 😀"));
  EXPECT_TRUE(utf8::Valido(""));
  const utf8::Caractere ruim = utf8::Ler("\xC3(", 0);
  EXPECT_FALSE(ruim.valido);
  EXPECT_EQ(ruim.codigo, utf8::kSubstituto);
  EXPECT_EQ(ruim.bytes, 1u);
}

TEST(Utf8, DecodificaLatin1EWindows1252) {
  EXPECT_EQ(utf8::DeLatin1("P\xE3o \xC7"), "Pão Ç");
  EXPECT_EQ(utf8::DeLatin1("\x80\xA0"), "\u0080\u00A0");
  EXPECT_EQ(utf8::DeWindows1252("\x80 \x93x\x94 \x9C \xE1"), "€ “x” œ á");
  EXPECT_EQ(utf8::DeWindows1252("\x81\x9D"), "\u0081\u009D");
  EXPECT_TRUE(utf8::Valido(utf8::DeWindows1252(std::string("\x00\xFF\x8D", 3))));
}
