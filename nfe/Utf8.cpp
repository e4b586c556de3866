/*
 * Decodes, measures, cuts and builds UTF-8 text. Ler alone judges whether a multi-byte sequence is
 * well formed; counting, cutting and validation step over ASCII bytes themselves and otherwise
 * advance by the length it returns. Deslocamento turns a character number into a byte offset, from
 * which Primeiros, Resumo and Trecho make their cuts. In the other direction, Acrescentar encodes
 * one code point, and the single-byte decoders feed it one byte at a time.
 */
#include "nfe/Utf8.h"

#include <cstdint>
#include <cstring>

namespace nfe::utf8 {
namespace {

constexpr bool Continuacao(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Windows-1252 bytes 80..9F; the unassigned ones keep their C1 value.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

Caractere Ler(std::string_view texto, std::size_t pos) noexcept {
  if (pos >= texto.size()) return {};
  const auto b0 = static_cast<unsigned char>(texto[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  // A failure consumes one byte whatever length the lead byte announced, so decoding resumes at
  // the next byte: E2 41 gives one malformed character and then "A". The length of 1 also keeps
  // the callers' loops advancing.
  const Caractere ruim{kSubstituto, 1, false};
  std::size_t n = 0;
  char32_t cp = 0;
  char32_t minimo = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, minimo = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, minimo = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, minimo = 0x10000;
  } else {
    return ruim;  // continuation byte, C0/C1 (overlong) or F5..FF
  }
  // Must precede the loop below, which reads n - 1 bytes past pos unchecked.
  if (texto.size() - pos < n) return ruim;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(texto[pos + i]);
    if (!Continuacao(b)) return ruim;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte ranges do not exclude everything: E0 80 80 decodes to 0, below the three-byte
  // minimum, ED A0 80 to the surrogate D800, and F4 90 80 80 to 110000.
  if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ruim;
  return {cp, n, true};
}

Caractere Proximo(std::string_view& resto) noexcept {
  const Caractere c = Ler(resto, 0);
  resto.remove_prefix(c.bytes);
  return c;
}

std::size_t Contar(std::string_view texto) noexcept {
  // Most texts are ASCII: eight bytes at a time until the first that is not.
  std::size_t inicio = 0;
  while (texto.size() - inicio >= 8) {
    std::uint64_t w;
    std::memcpy(&w, texto.data() + inicio, 8);
    if ((w & 0x8080808080808080ULL) != 0) break;
    inicio += 8;
  }
  // Each byte skipped so far is ASCII, so bytes and characters are still equal in number.
  std::size_t n = inicio;
  for (std::size_t pos = inicio; pos < texto.size(); ++n) {
    // ASCII needs no decoding.
    pos += static_cast<unsigned char>(texto[pos]) < 0x80 ? 1 : Ler(texto, pos).bytes;
  }
  return n;
}

std::size_t Deslocamento(std::string_view texto, std::size_t n) noexcept {
  std::size_t pos = 0;
  for (; n > 0 && pos < texto.size(); --n) {
    pos += static_cast<unsigned char>(texto[pos]) < 0x80 ? 1 : Ler(texto, pos).bytes;
  }
  return pos;
}

std::string_view Primeiros(std::string_view texto, std::size_t n) noexcept {
  return texto.substr(0, Deslocamento(texto, n));
}

std::string Resumo(std::string_view texto, std::size_t maximo) {
  const std::string_view inicio = Primeiros(texto, maximo);
  // Equal byte sizes mean nothing was cut, which avoids counting the characters of a long text.
  if (inicio.size() == texto.size()) return std::string(texto);
  return std::string(inicio) + "…";
}

std::string_view Trecho(std::string_view texto, std::size_t inicio, std::size_t n) noexcept {
  // Deslocamento stops at texto.size(), so substr cannot throw here.
  const std::string_view resto = texto.substr(Deslocamento(texto, inicio));
  return n == std::string_view::npos ? resto : Primeiros(resto, n);
}

void Acrescentar(std::string& destino, char32_t codigo) {
  if (codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF)) codigo = kSubstituto;
  if (codigo < 0x80) {
    destino += static_cast<char>(codigo);
  } else if (codigo < 0x800) {
    // For example E7 ("ç") becomes C3 A7: its top bits, 3, go into the lead byte and its low six,
    // 27, into the continuation byte.
    destino += static_cast<char>(0xC0 | (codigo >> 6));
    destino += static_cast<char>(0x80 | (codigo & 0x3F));
  } else if (codigo < 0x10000) {
    destino += static_cast<char>(0xE0 | (codigo >> 12));
    destino += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
    destino += static_cast<char>(0x80 | (codigo & 0x3F));
  } else {
    destino += static_cast<char>(0xF0 | (codigo >> 18));
    destino += static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
    destino += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
    destino += static_cast<char>(0x80 | (codigo & 0x3F));
  }
}

bool Valido(std::string_view texto) noexcept {
  for (std::size_t pos = 0; pos < texto.size();) {
    if (static_cast<unsigned char>(texto[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Caractere c = Ler(texto, pos);
    if (!c.valido) return false;
    pos += c.bytes;
  }
  return true;
}

std::string DeLatin1(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() + bytes.size() / 8);
  // Without the cast, a signed char of 80 or above would widen to a huge code point and be
  // replaced by U+FFFD.
  for (char c : bytes) Acrescentar(r, static_cast<unsigned char>(c));
  return r;
}

std::string DeWindows1252(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Byte 80 takes entry 0, 20AC, written as E2 82 AC; bytes from A0 up equal their code points.
    Acrescentar(r, b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : static_cast<char32_t>(b));
  }
  return r;
}

}  // namespace nfe::utf8
