// XML escaping with accent folding, and the reverse decoding. Both run for
// every field of every invoice: one pass each, and no work at all for the
// common text that needs none.
#include <array>

#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

constexpr char16_t kAcentuadas[] = u"àâêôûãõáéíóúçüîäëïöèìòùÀÂÊÔÛÃÕÁÉÍÓÚÇÜÎÄËÏÖÈÌÒÙ";
constexpr char kSemAcento[] = "aaeouaoaeioucuiaeioeiouAAEOUAOAEIOUCUIAEIOEIOU";
static_assert(sizeof kAcentuadas / sizeof kAcentuadas[0] == 47 && sizeof kSemAcento == 47);

// Base letter of U+00C0..U+00FF, 0 when the character is not in the list.
constexpr std::array<char, 64> kDobra = [] {
  std::array<char, 64> t{};
  for (std::size_t i = 0; i < 46; ++i) t[kAcentuadas[i] - 0xC0] = kSemAcento[i];
  return t;
}();

// Bytes that pass through TextoParaXML untouched wherever they stand.
constexpr std::array<bool, 256> kSimples = [] {
  std::array<bool, 256> t{};
  for (int c = 0x21; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = true;
  for (char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = false;
  return t;
}();

bool NadaAFazer(std::string_view texto, bool retirarEspacos) {
  const std::size_t n = texto.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(texto[i]);
    if (kSimples[b]) continue;
    if (b != ' ' || i == 0 || i + 1 == n || (retirarEspacos && texto[i + 1] == ' ')) return false;
  }
  return true;
}

// Characters an XML document cannot carry (or should not: C1 controls).
bool Controle(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF; }

using texto::Aparar;
using texto::SubstituirTodos;

bool CaractereValido(char32_t c) { return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

int ValorHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void AcrescentarTextoXML(std::string& destino, bool retirarEspacos, std::string_view texto, bool retirarAcentos) {
  if (NadaAFazer(texto, retirarEspacos)) {
    destino.append(texto);
  } else {
    destino += TextoParaXML(retirarEspacos, texto, retirarAcentos);
  }
}

std::string TextoParaXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos) {
  if (NadaAFazer(texto, retirarEspacos)) return std::string(texto);
  std::string r;
  r.reserve(texto.size() + texto.size() / 8);
  // Spaces are collapsed and trimmed as they are written: escaping never
  // makes or removes a space, so this equals doing it afterwards.
  auto espaco = [&] {
    if (r.empty() || (retirarEspacos && r.back() == ' ')) return;
    r += ' ';
  };
  for (std::size_t pos = 0; pos < texto.size();) {
    const char b = texto[pos];
    if (static_cast<unsigned char>(b) < 0x80) {
      ++pos;
      switch (b) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&#39;"; break;
        default:
          if (b <= ' ' || b == 0x7F) espaco();
          else r += b;
      }
      continue;
    }
    const utf8::Caractere c = utf8::Ler(texto, pos);
    if (retirarAcentos) {
      const char letra = c.valido && c.codigo >= 0xC0 && c.codigo <= 0xFF ? kDobra[c.codigo - 0xC0] : 0;
      if (letra) r += letra;
      else espaco();
    } else if (c.valido && !Controle(c.codigo)) {
      r.append(texto.substr(pos, c.bytes));
    } else {
      espaco();
    }
    pos += c.bytes;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::string DecodificarEntidades(std::string_view texto) {
  texto = Aparar(texto);
  if (texto.find('&') == std::string_view::npos) return std::string(texto);

  // Each entity over the whole text in turn, so "&amp;lt;" becomes "&lt;"
  // and then "<": text that an issuer escaped twice still reads as meant.
  std::string s(texto);
  SubstituirTodos(s, "&amp;", "&");
  SubstituirTodos(s, "&lt;", "<");
  SubstituirTodos(s, "&gt;", ">");
  SubstituirTodos(s, "&quot;", "\"");
  SubstituirTodos(s, "&#39;", "'");

  auto p = s.find("&#");
  if (p == std::string::npos) return std::string(Aparar(s));
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  for (; p != std::string::npos; p = s.find("&#", i)) {
    r.append(s, i, p - i);
    if (p + 2 < s.size() && s[p + 2] == 'x') {
      // Hexadecimal: up to the next ';' or the end of the text.
      const auto pv = s.find(';', p + 3);
      const std::size_t fim = pv == std::string::npos ? s.size() : pv;
      const std::string_view digitos(s.data() + p + 3, fim - p - 3);
      char32_t valor = 0;
      bool ok = !digitos.empty();
      for (char c : digitos) {
        const int v = ValorHexa(c);
        if (v < 0) {
          ok = false;
          break;
        }
        if (valor <= 0x10FFFF) valor = valor * 16 + static_cast<char32_t>(v);
      }
      if (!ok || !CaractereValido(valor)) {
        throw ErroConversao("Referência hexadecimal inválida: \"" +
                            s.substr(p, (pv == std::string::npos ? fim : fim + 1) - p) + "\"");
      }
      utf8::Acrescentar(r, valor);
      i = pv == std::string::npos ? fim : fim + 1;
      continue;
    }
    // Decimal: only a well-formed reference is decoded.
    std::size_t j = p + 2;
    char32_t valor = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      if (valor <= 0x10FFFF) valor = valor * 10 + static_cast<char32_t>(s[j] - '0');
      ++j;
    }
    if (j > p + 2 && j < s.size() && s[j] == ';' && CaractereValido(valor)) {
      utf8::Acrescentar(r, valor);
      i = j + 1;
    } else {
      r += "&#";
      i = p + 2;
    }
  }
  r.append(s, i);
  return std::string(Aparar(r));
}

}  // namespace nfe
