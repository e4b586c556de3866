/*
 * Keeps money as a 64-bit integer of ten-thousandths, so 1.25 is 12500. Doubles and text become
 * decimal digits plus a power of ten, which ArredondarDigitos turns into that integer; products
 * and quotients go through DividirMeioPar. Both round half to even and raise range_error past the
 * limit, which DeTexto reports as an empty result. Arredondada, and Texto through it, instead
 * rounds halves away from zero.
 */
#include "nfe/Moeda.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "nfe/Texto.h"

namespace nfe {
namespace {

__extension__ typedef __int128 Int128;  // products of two amounts need 128 bits

constexpr std::int64_t kPotencias[] = {1, 10, 100, 1000, 10000};
// Largest magnitude kept: leaves headroom for sums of many amounts.
constexpr std::int64_t kLimiteBruto = 900'000'000'000'000'000LL;

// Rounds the non-negative decimal integer `digitos` (most significant first)
// shifted by 10^deslocamento, half to even. Raises when it does not fit.
std::int64_t ArredondarDigitos(std::string_view digitos, int deslocamento) {
  // "1,23455" arrives as digits 123455 with shift -1, so 12345 is kept. The dropped 5 is an exact
  // half and 12345 is odd, giving 12346; "1,23445" stays at 12344.
  const int n = static_cast<int>(digitos.size());
  const int inteiros = n + deslocamento;  // digits left of the cut
  Int128 resultado = 0;
  for (int i = 0; i < inteiros; ++i) {
    const int d = i < n ? digitos[static_cast<std::size_t>(i)] - '0' : 0;
    resultado = resultado * 10 + d;
    // Checking at each step keeps the accumulator from overflowing and ends a huge exponent early.
    if (resultado > kLimiteBruto) throw std::range_error("Valor fora do limite da moeda");
  }
  if (inteiros < n) {
    const int primeiro = inteiros >= 0 ? inteiros : 0;
    // The first dropped digit, as if zeros preceded the digits.
    const int corte = inteiros < 0 ? 0 : digitos[static_cast<std::size_t>(primeiro)] - '0';
    bool resto = false;
    for (int i = primeiro + (inteiros < 0 ? 0 : 1); i < n; ++i) {
      if (digitos[static_cast<std::size_t>(i)] != '0') resto = true;
    }
    if (inteiros < 0) {
      // Every digit lies below the cut's first position: below one half.
      return 0;
    }
    if (corte > 5 || (corte == 5 && (resto || (resultado % 2) == 1))) ++resultado;
  }
  return static_cast<std::int64_t>(resultado);
}

std::string FormatarInteiro(std::int64_t inteiro, int casas, char separador, bool negativo) {
  std::string s = std::to_string(inteiro);
  if (casas > 0) {
    // Leaves a digit before the separator: 5 with two places becomes "005", then "0,05".
    if (static_cast<int>(s.size()) <= casas) s.insert(0, static_cast<std::size_t>(casas + 1) - s.size(), '0');
    s.insert(s.size() - static_cast<std::size_t>(casas), 1, separador);
  }
  if (negativo && inteiro != 0) s.insert(0, 1, '-');
  return s;
}

}  // namespace

Moeda::Moeda(double valor) {
  if (!std::isfinite(valor)) throw std::range_error("Valor inválido para moeda");
  if (valor == 0) return;
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double, so
  // 1.00005 is rounded as the exact tie it looks like.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::scientific);
  const std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = texto.find('e');
  std::string digitos;
  for (char c : texto.substr(0, e)) {
    if (c != '.') digitos += c;
  }
  int expoente = 0;
  std::string_view exp = texto.substr(e + 1);
  // from_chars does not accept a leading plus sign.
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), expoente);
  // value = 0.d1d2... x 10^(expoente+1); scaled by 10^4.
  const int deslocamento = expoente - static_cast<int>(digitos.size()) + 1 + 4;
  // For 12.5 the digits are 125 and the exponent 1, so the shift is 3 and the result 125000.
  bruto_ = ArredondarDigitos(digitos, deslocamento);
  if (valor < 0) bruto_ = -bruto_;
}

std::optional<Moeda> Moeda::DeTexto(std::string_view texto, char separador) {
  texto = texto::Aparar(texto);
  bool negativo = false;
  if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
    negativo = texto.front() == '-';
    texto.remove_prefix(1);
  }
  std::string digitos;
  int decimais = 0;
  bool viuSeparador = false;
  bool viuDigito = false;
  for (char c : texto) {
    if (c >= '0' && c <= '9') {
      viuDigito = true;
      // Zeros after the separator must stay, as each counts as a decimal place. "000" leaves
      // digitos empty, so viuDigito separates it from a text without digits.
      if (digitos.empty() && c == '0' && !viuSeparador) continue;  // leading zeros
      digitos += c;
      if (viuSeparador) ++decimais;
    } else if (c == separador && !viuSeparador) {
      viuSeparador = true;
    } else {
      return std::nullopt;
    }
  }
  if (!viuDigito) return std::nullopt;
  try {
    const std::int64_t bruto = digitos.empty() ? 0 : ArredondarDigitos(digitos, 4 - decimais);
    return DeBruto(negativo ? -bruto : bruto);
  } catch (const std::range_error&) {
    return std::nullopt;
  }
}

Moeda Moeda::Arredondada(int casas) const {
  if (casas >= 4) return *this;
  if (casas < 0) casas = 0;
  const std::int64_t divisor = kPotencias[4 - casas];
  std::int64_t absoluto = bruto_ < 0 ? -bruto_ : bruto_;
  std::int64_t q = absoluto / divisor;
  // Working on the magnitude, 1.0050 at two places gives 1.01 and -1.0050 gives -1.01.
  if ((absoluto % divisor) * 2 >= divisor) ++q;
  const std::int64_t r = q * divisor;
  return DeBruto(bruto_ < 0 ? -r : r);
}

std::string Moeda::Texto(int casas, char separador) const {
  if (casas < 0) casas = 0;
  if (casas > 4) casas = 4;
  const Moeda arredondada = Arredondada(casas);
  const std::int64_t absoluto = arredondada.bruto_ < 0 ? -arredondada.bruto_ : arredondada.bruto_;
  return FormatarInteiro(absoluto / kPotencias[4 - casas], casas, separador, arredondada.bruto_ < 0);
}

std::string Moeda::TextoCurto(char separador) const {
  int casas = 4;
  while (casas > 0 && bruto_ % kPotencias[4 - casas + 1] == 0) --casas;
  // 12500 keeps two places and prints 1,25; only zeros were dropped, so Texto has nothing to
  // round.
  return Texto(casas, separador);
}

namespace {
// Rounds n / d half to even (d > 0).
std::int64_t DividirMeioPar(Int128 n, Int128 d) {
  const bool negativo = n < 0;
  if (negativo) n = -n;
  Int128 q = n / d;
  const Int128 r = n % d;
  if (r * 2 > d || (r * 2 == d && (q % 2) == 1)) ++q;
  // Must precede the cast, which could cut a wider quotient to 64 bits.
  if (q > kLimiteBruto) throw std::range_error("Valor fora do limite da moeda");
  return static_cast<std::int64_t>(negativo ? -q : q);
}
}  // namespace

Moeda operator*(Moeda a, Moeda b) {
  // Each raw value carries the scale, so the product carries it twice and one factor is divided
  // out.
  return Moeda::DeBruto(DividirMeioPar(static_cast<Int128>(a.bruto_) * b.bruto_, Moeda::kEscala));
}

Moeda operator/(Moeda a, Moeda b) {
  if (b.bruto_ == 0) throw std::domain_error("Divisão por zero");
  // Division cancels the scale, so it is put back first, before decimals are lost.
  Int128 n = static_cast<Int128>(a.bruto_) * Moeda::kEscala;
  Int128 d = b.bruto_;
  if (d < 0) {
    // DividirMeioPar expects a positive divisor, so the sign moves to the numerator.
    n = -n;
    d = -d;
  }
  return Moeda::DeBruto(DividirMeioPar(n, d));
}

}  // namespace nfe
