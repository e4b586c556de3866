#pragma once
// Small text helpers every layer shares: trimming, ASCII letter case, digits,
// replacing, zero filling. Texts are UTF-8; these functions only look at and
// change ASCII bytes, and every byte of a multi-byte character is 0x80 or
// above, so a character is never split or altered. Counting and cutting
// characters is nfe/Utf8.h's job.
//
// Blank, for the whole program: a byte of value 32 or below, that is the
// space, tab, CR, LF and every other ASCII control character (NUL
// included). Whatever control character a file, a page or a typed field
// carries around a value, it is not part of the value. DEL (127) and
// non-ASCII spaces (U+00A0) are text.
//
// Letter case: only A-Z and a-z are folded; "Ç" and "ç" stay different.

#include <cstddef>
#include <string>
#include <string_view>

namespace nfe::texto {

constexpr bool Branco(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

constexpr bool Digito(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr char Maiuscula(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr char Minuscula(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without its leading and trailing blanks. The view points into
// `texto`.
constexpr std::string_view Aparar(std::string_view texto) noexcept {
  while (!texto.empty() && Branco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && Branco(texto.back())) texto.remove_suffix(1);
  return texto;
}

// Copies with a-z turned into A-Z, or A-Z into a-z.
std::string Maiusculas(std::string_view texto);
std::string Minusculas(std::string_view texto);

// True when both texts are equal once their ASCII letters are folded.
constexpr bool IguaisSemCaixa(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Minuscula(a[i]) != Minuscula(b[i])) return false;
  }
  return true;
}

// Replaces every occurrence of `de` by `por`, left to right; what was put in
// is not searched again. An empty `de` changes nothing.
void SubstituirTodos(std::string& texto, std::string_view de, std::string_view por);

// "0" put in front until the text has `largura` characters; a text of that
// many characters or more comes back as it is (never cut). A code typed or
// counted past its usual width keeps every digit; fixed-width fields that
// must cut say so (nfe::ZerosAEsquerda, nfe::CompletarAEsquerda).
std::string CompletarComZeros(std::string_view texto, std::size_t largura);

}  // namespace nfe::texto
