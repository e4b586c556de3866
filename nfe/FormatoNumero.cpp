/*
 * Turns a number and a mask into text by way of a decimal digit string, so rounding works on
 * decimal digits instead of binary fractions. Both public overloads convert their value to a
 * Decimal and hand it to Formatar, which splits the mask into sections, parses the chosen one,
 * rounds to its places and lays the digits over the placeholders. An empty mask leaves that path
 * for Geral, without rounding. The helpers expect a normalized Decimal, so code that edits its
 * digits must normalize it again.
 */
#include "nfe/FormatoNumero.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nfe {
namespace {

// A non-negative decimal 0.d1d2d3... x 10^inteiros, digits without leading or
// trailing zeros; no digits is zero.
struct Decimal {
  bool negativo = false;
  std::string digitos;
  // Where the point falls relative to the first digit; it can be negative or exceed the digit
  // count. 1200 is "12" with 4, and 0.05 is "5" with -1.
  int inteiros = 0;

  bool Zero() const { return digitos.empty(); }

  // Each leading zero removed lowers inteiros by one so the value stays the same; trailing zeros
  // carry no value. "0012" with 3 becomes "12" with 1, which is 1.2 both ways.
  void Normalizar() {
    std::size_t i = 0;
    while (i < digitos.size() && digitos[i] == '0') ++i;
    digitos.erase(0, i);
    inteiros -= static_cast<int>(i);
    while (!digitos.empty() && digitos.back() == '0') digitos.pop_back();
    if (digitos.empty()) inteiros = 0;
  }

  // Half away from zero to `casas` decimals.
  void Arredondar(int casas) {
    // The number of leading digits that survive. For 2.675 to two places the digits are "2675" and
    // manter is 3, so the final 5 decides and "267" becomes "268".
    const long manter = static_cast<long>(inteiros) + casas;
    if (manter >= static_cast<long>(digitos.size())) return;
    // Even the first digit lies beyond the deciding position, as in 0.004 to one place, so the
    // value is zero. A manter of 0 must go on, because 0.05 to one place still rounds up to 0.1.
    if (manter < 0) {
      digitos.clear();
      inteiros = 0;
      return;
    }
    const bool sobe = digitos[static_cast<std::size_t>(manter)] >= '5';
    digitos.resize(static_cast<std::size_t>(manter));
    if (sobe) {
      std::size_t i = digitos.size();
      while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
      // All kept digits were 9, or none was kept, so the carry needs a new leading digit and the
      // point moves with it: 9.99 to one place goes through "00" to "100" with inteiros 2, which
      // is 10.
      if (i == 0) {
        digitos.insert(digitos.begin(), '1');
        ++inteiros;
      } else {
        ++digitos[i - 1];
      }
    }
    Normalizar();
  }

  // Digit at position p counted from the decimal point: p = 0 is the first
  // decimal, p = -1 the units.
  char Digito(long p) const {
    const long i = static_cast<long>(inteiros) + p;
    return i >= 0 && i < static_cast<long>(digitos.size()) ? digitos[static_cast<std::size_t>(i)] : '0';
  }

  // Empty for a value below 1; callers supply the "0" themselves when they want one. Zeros trimmed
  // from a value such as 1200 come back through Digito.
  std::string ParteInteira() const {
    std::string r;
    for (long p = -static_cast<long>(inteiros); p < 0; ++p) r += Digito(p);
    return r;
  }
};

Decimal DeDouble(double valor) {
  Decimal d;
  d.negativo = std::signbit(valor);
  char buf[40];
  // 15 significant digits: what a double holds reliably. to_chars ignores
  // the C library's locale (a desktop under pt_BR would print "1,0e+00").
  const auto fim = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::scientific, 14).ptr;
  const std::string_view t(buf, static_cast<std::size_t>(fim - buf));
  const auto e = t.find('e');
  for (char c : t.substr(0, e)) {
    if (c >= '0' && c <= '9') d.digitos += c;
  }
  // The scientific form has one digit before the point and Decimal has none, hence the + 1: 1234.5
  // prints with exponent +03 and gets inteiros 4.
  d.inteiros = std::atoi(std::string(t.substr(e + 1)).c_str()) + 1;
  d.Normalizar();
  return d;
}

Decimal DeMoeda(Moeda valor) {
  Decimal d;
  const std::int64_t bruto = valor.Bruto();
  d.negativo = bruto < 0;
  // Negated as unsigned, because the magnitude of the lowest int64 value does not fit in an int64.
  const std::uint64_t absoluto =
      bruto < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(bruto) : static_cast<std::uint64_t>(bruto);
  d.digitos = std::to_string(absoluto);
  // The raw integer counts ten-thousandths: 26750 has five digits, so one stands before the point
  // (2.675), while 5 gives -3 (0.0005).
  d.inteiros = static_cast<int>(d.digitos.size()) - 4;
  d.Normalizar();
  return d;
}

// Shortest general form, as with an empty mask.
std::string Geral(const Decimal& d, const Localidade& loc) {
  if (d.Zero()) return "0";
  std::string r = d.negativo ? "-" : "";
  const int expoente = d.inteiros - 1;
  // Plain notation runs from 0.00001 up to 15 integer digits; anything outside takes the E form.
  if (expoente >= -5 && expoente < 15) {
    const std::string inteira = d.ParteInteira();
    r += inteira.empty() ? "0" : inteira;
    const long decimais = static_cast<long>(d.digitos.size()) - d.inteiros;
    if (decimais > 0) {
      r += loc.separadorDecimal;
      for (long p = 0; p < decimais; ++p) r += d.Digito(p);
    }
    return r;
  }
  r += d.digitos[0];
  if (d.digitos.size() > 1) {
    r += loc.separadorDecimal;
    r.append(d.digitos, 1);
  }
  r += 'E';
  r += std::to_string(expoente);
  return r;
}

enum class TipoToken { zero, cerquilha, ponto, literal };

struct Token {
  TipoToken tipo;
  std::string texto;  // literals only
};

// One section of a mask, parsed.
struct Secao {
  std::string prefixo, sufixo;
  std::vector<Token> inteira;  // placeholders and literals before the point
  std::vector<Token> fracao;   // placeholders and literals after it
  bool temPonto = false;
  bool agrupar = false;
  bool temDigitos = false;
  int casas = 0;         // placeholders after the point
  int casasMinimas = 0;  // up to the last 0 after the point
  int inteirosMinimos = 0;
};

Secao LerSecao(std::string_view m) {
  std::vector<Token> tokens;
  Secao s;
  for (std::size_t i = 0; i < m.size(); ++i) {
    const char c = m[i];
    if (c == '"' || c == '\'') {
      const auto fim = m.find(c, i + 1);
      // A quote that is never closed takes the rest of the section as literal text.
      const std::size_t ate = fim == std::string_view::npos ? m.size() : fim;
      tokens.push_back({TipoToken::literal, std::string(m.substr(i + 1, ate - i - 1))});
      i = ate;
    } else if (c == '0') {
      tokens.push_back({TipoToken::zero, {}});
    } else if (c == '#') {
      tokens.push_back({TipoToken::cerquilha, {}});
    } else if (c == '.') {
      if (!s.temPonto) tokens.push_back({TipoToken::ponto, {}});
      s.temPonto = true;
    } else if (c == ',') {
      s.agrupar = true;
    } else {
      tokens.push_back({TipoToken::literal, std::string(1, c)});
    }
  }
  // The number spans from the first to the last placeholder or point;
  // literals outside it are a fixed prefix and suffix.
  std::size_t primeiro = tokens.size(), ultimo = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].tipo != TipoToken::literal) {
      if (primeiro == tokens.size()) primeiro = i;
      ultimo = i;
    }
  }
  // Without a placeholder or point the section is fixed text, and Aplicar stops after the prefix
  // without writing the number.
  if (primeiro == tokens.size()) {
    for (const auto& t : tokens) s.prefixo += t.texto;
    return s;
  }
  s.temDigitos = true;
  for (std::size_t i = 0; i < primeiro; ++i) s.prefixo += tokens[i].texto;
  for (std::size_t i = ultimo + 1; i < tokens.size(); ++i) s.sufixo += tokens[i].texto;
  bool depoisDoPonto = false;
  bool viuZero = false;
  for (std::size_t i = primeiro; i <= ultimo; ++i) {
    const Token& t = tokens[i];
    if (t.tipo == TipoToken::ponto) {
      depoisDoPonto = true;
      continue;
    }
    if (depoisDoPonto) {
      s.fracao.push_back(t);
      if (t.tipo != TipoToken::literal) ++s.casas;
      // A 0 makes the places before it mandatory too: "0.#0#" has casas 3 and casasMinimas 2.
      if (t.tipo == TipoToken::zero) s.casasMinimas = s.casas;
    } else {
      s.inteira.push_back(t);
      if (t.tipo == TipoToken::zero) viuZero = true;
      // From the first 0 on, '#' places count as well: "#,##0" needs one digit, "0##" needs three.
      if (viuZero && t.tipo != TipoToken::literal) ++s.inteirosMinimos;
    }
  }
  return s;
}

std::string Aplicar(const Secao& s, const Decimal& d, bool comSinal, const Localidade& loc) {
  std::string r;
  if (comSinal && d.negativo && !d.Zero()) r += '-';
  r += s.prefixo;
  if (!s.temDigitos) return r;

  // Integer digits, padded to the minimum, laid right-aligned over the
  // placeholders; surplus digits go in front of the leftmost one. Built
  // backwards, then reversed.
  std::string digitos = d.ParteInteira();
  if (static_cast<int>(digitos.size()) < s.inteirosMinimos) {
    digitos.insert(0, static_cast<std::size_t>(s.inteirosMinimos) - digitos.size(), '0');
  }
  std::string inteira;
  std::size_t restantes = digitos.size();
  std::size_t escritos = 0;
  auto escreverDigito = [&] {
    // Digits are written from the units leftwards, so counting those already written puts the
    // separators in the right place whatever the length.
    if (s.agrupar && escritos > 0 && escritos % 3 == 0) inteira += loc.separadorMilhar;
    inteira += digitos[--restantes];
    ++escritos;
  };
  for (auto it = s.inteira.rbegin(); it != s.inteira.rend(); ++it) {
    if (it->tipo == TipoToken::literal) {
      // Stored reversed because the whole text is reversed at the end. A literal is dropped once
      // the digits run out: "##/##" gives "12/34" for 1234 but just "5" for 5.
      if (restantes > 0) inteira.append(it->texto.rbegin(), it->texto.rend());
    } else if (restantes > 0) {
      escreverDigito();
    }
  }
  while (restantes > 0) escreverDigito();
  r.append(inteira.rbegin(), inteira.rend());

  // Decimals: trailing zeros of '#' places are dropped.
  int casas = s.casas;
  while (casas > s.casasMinimas && d.Digito(casas - 1) == '0') --casas;
  // With no decimals left the mark goes too, so "#.##" writes 3 as "3".
  if (casas > 0) {
    r += loc.separadorDecimal;
    int escritas = 0;
    for (const Token& t : s.fracao) {
      if (escritas >= casas) break;
      if (t.tipo == TipoToken::literal) r += t.texto;
      else r += d.Digito(escritas++);
    }
  }
  r += s.sufixo;
  return r;
}

// Splits at semicolons outside quotes. The result has at least one element, which Formatar relies
// on, and its views point into mascara.
std::vector<std::string_view> Secoes(std::string_view mascara) {
  std::vector<std::string_view> r;
  std::size_t inicio = 0;
  char aspas = 0;
  for (std::size_t i = 0; i < mascara.size(); ++i) {
    const char c = mascara[i];
    if (aspas) {
      if (c == aspas) aspas = 0;
    } else if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == ';') {
      r.push_back(mascara.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  }
  r.push_back(mascara.substr(inicio));
  return r;
}

std::string Formatar(Decimal d, std::string_view mascara, const Localidade& loc) {
  if (mascara.empty()) return Geral(d, loc);
  const auto secoes = Secoes(mascara);
  const bool usarNegativa = d.negativo && secoes.size() >= 2 && !secoes[1].empty();
  Secao s = LerSecao(usarNegativa ? secoes[1] : secoes[0]);
  // Rounding precedes the zero test, so 0.004 under "0.00;;zero" reaches the third section.
  d.Arredondar(s.casas);
  if (d.Zero() && secoes.size() >= 3 && !secoes[2].empty()) {
    const Secao zero = LerSecao(secoes[2]);
    return Aplicar(zero, d, false, loc);
  }
  // The negative section replaces the minus sign: -5 under "0;(0)" gives "(5)".
  return Aplicar(s, d, !usarNegativa, loc);
}

}  // namespace

std::string FormatarNumero(double valor, std::string_view mascara, const Localidade& loc) {
  if (std::isnan(valor)) return "NAN";
  // Handled before DeDouble, which needs digits and an exponent to read.
  if (std::isinf(valor)) return valor < 0 ? "-INF" : "INF";
  return Formatar(DeDouble(valor), mascara, loc);
}

std::string FormatarNumero(Moeda valor, std::string_view mascara, const Localidade& loc) {
  return Formatar(DeMoeda(valor), mascara, loc);
}

}  // namespace nfe
