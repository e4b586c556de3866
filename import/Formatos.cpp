#include "import/Formatos.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace importacao {
namespace {

bool Continuacao(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of character `n` (or the text's size when it has fewer).
std::size_t Deslocamento(std::string_view texto, std::size_t n) {
  std::size_t i = 0;
  while (i < texto.size() && n > 0) {
    ++i;
    while (i < texto.size() && Continuacao(texto[i])) ++i;
    --n;
  }
  return i;
}

// The value's decimal digits rounded to 15 significant digits, without
// trailing zeros, and its decimal exponent: value = 0.d1d2d3... x 10^(exp+1).
struct Digitos {
  bool negativo = false;
  std::string digitos;  // empty for zero
  int expoente = 0;     // of the first digit
};

Digitos Decompor(double valor) {
  Digitos d;
  if (valor == 0 || !std::isfinite(valor)) return d;
  d.negativo = valor < 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
  const std::string_view s(buf);
  const auto e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digitos += c;
  }
  d.expoente = std::atoi(buf + e + 1);
  while (!d.digitos.empty() && d.digitos.back() == '0') d.digitos.pop_back();
  if (d.digitos.empty()) d.negativo = false;
  return d;
}

}  // namespace

std::size_t Caracteres(std::string_view texto) {
  std::size_t n = 0;
  for (char c : texto) {
    if (!Continuacao(c)) ++n;
  }
  return n;
}

std::string Trecho(std::string_view texto, std::size_t inicio, std::size_t n) {
  const std::size_t a = Deslocamento(texto, inicio);
  const std::string_view resto = texto.substr(a);
  return std::string(resto.substr(0, n == std::string_view::npos ? resto.size() : Deslocamento(resto, n)));
}

std::string ZerosAEsquerda(std::string_view texto, std::size_t largura) {
  const std::size_t n = Caracteres(texto);
  std::string r;
  if (n < largura) r.assign(largura - n, '0');
  r += texto;
  return r;
}

std::string TextoDecimal(double valor, const nfe::Localidade& loc) {
  const Digitos d = Decompor(valor);
  if (d.digitos.empty()) return "0";
  std::string r = d.negativo ? "-" : "";
  const int n = static_cast<int>(d.digitos.size());
  if (d.expoente < -5 || d.expoente >= 15) {
    r += d.digitos[0];
    if (n > 1) {
      r += loc.separadorDecimal;
      r += d.digitos.substr(1);
    }
    r += 'E';
    if (d.expoente < 0) r += '-';
    r += std::to_string(std::abs(d.expoente));
    return r;
  }
  if (d.expoente < 0) {
    r += '0';
    r += loc.separadorDecimal;
    r.append(static_cast<std::size_t>(-d.expoente - 1), '0');
    r += d.digitos;
    return r;
  }
  const int inteiros = d.expoente + 1;
  if (n <= inteiros) {
    r += d.digitos;
    r.append(static_cast<std::size_t>(inteiros - n), '0');
  } else {
    r += d.digitos.substr(0, static_cast<std::size_t>(inteiros));
    r += loc.separadorDecimal;
    r += d.digitos.substr(static_cast<std::size_t>(inteiros));
  }
  return r;
}

std::string TextoDecimal(nfe::Moeda valor, const nfe::Localidade& loc) {
  // Up to 15 significant digits the fixed value prints exactly.
  constexpr std::int64_t kLimite = 100'000'000'000'000LL;
  if (valor.Bruto() < kLimite && valor.Bruto() > -kLimite) return valor.TextoCurto(loc.separadorDecimal);
  return TextoDecimal(valor.ParaDouble(), loc);
}

std::optional<double> LerDecimal(std::string_view texto, const nfe::Localidade& loc) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  if (texto.empty()) return std::nullopt;
  std::string normal;
  bool viuSeparador = false;
  for (char c : texto) {
    if (c == loc.separadorDecimal) {
      if (viuSeparador) return std::nullopt;
      viuSeparador = true;
      normal += '.';
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E') {
      normal += c;
    } else {
      return std::nullopt;
    }
  }
  std::string_view v(normal);
  if (v.front() == '+') v.remove_prefix(1);
  double r = 0;
  const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), r);
  if (erro != std::errc() || fim != v.data() + v.size() || !std::isfinite(r)) return std::nullopt;
  return r;
}

std::optional<long long> LerInteiro(std::string_view texto) {
  while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  if (texto.empty()) return std::nullopt;
  long long r = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), r);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return r;
}

std::string FormatarCasas(double valor, int casas, const nfe::Localidade& loc) {
  Digitos d = Decompor(valor);
  // Integer of the value times 10^casas, as decimal digits, rounded half
  // away from zero on the 15-digit form.
  std::string inteiro;
  if (!d.digitos.empty()) {
    const int corte = d.expoente + 1 + casas;  // digits kept
    if (corte >= 0) {
      std::string mantidos = d.digitos.substr(0, static_cast<std::size_t>(std::min<int>(corte, static_cast<int>(d.digitos.size()))));
      mantidos.append(static_cast<std::size_t>(std::max<int>(0, corte - static_cast<int>(d.digitos.size()))), '0');
      const bool sobe = corte < static_cast<int>(d.digitos.size()) && d.digitos[static_cast<std::size_t>(corte)] >= '5';
      if (mantidos.empty()) mantidos = "0";
      if (sobe) {
        int i = static_cast<int>(mantidos.size()) - 1;
        while (i >= 0 && mantidos[static_cast<std::size_t>(i)] == '9') mantidos[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) mantidos.insert(0, 1, '1');
        else ++mantidos[static_cast<std::size_t>(i)];
      }
      inteiro = mantidos;
    }
  }
  const auto p = inteiro.find_first_not_of('0');
  inteiro = p == std::string::npos ? "" : inteiro.substr(p);
  const bool negativo = d.negativo && !inteiro.empty();
  if (static_cast<int>(inteiro.size()) <= casas) inteiro.insert(0, static_cast<std::size_t>(casas + 1) - inteiro.size(), '0');
  std::string r = negativo ? "-" : "";
  r += inteiro.substr(0, inteiro.size() - static_cast<std::size_t>(casas));
  if (casas > 0) {
    r += loc.separadorDecimal;
    r += inteiro.substr(inteiro.size() - static_cast<std::size_t>(casas));
  }
  return r;
}

std::string FormatarCNPJ(std::string_view d) {
  return Trecho(d, 0, 2) + "." + Trecho(d, 2, 3) + "." + Trecho(d, 5, 3) + "/" + Trecho(d, 8, 4) + "-" +
         Trecho(d, 12, 2);
}

std::string FormatarCEP(std::string_view cep) {
  const std::string c = ZerosAEsquerda(cep, 8);
  return Trecho(c, 0, 5) + "-" + Trecho(c, 5, 3);
}

std::string NumeroNotaCompra(std::string_view numero) { return ZerosAEsquerda(Trecho(numero, 0, 6), 6); }

CFOPConvertido ConverterCFOP(std::string_view cfop) {
  const std::string resto = Trecho(cfop, 1, 10);
  CFOPConvertido r;
  if (!cfop.empty() && cfop.front() == '5') {
    r.campo = "1" + resto;
    r.staged = r.campo == "1401" ? "1.402" : r.campo == "1101" ? "1.102" : r.campo;
  } else {
    r.campo = "2.102";
    r.staged = "2" + resto;
    if (r.staged == "2401") r.staged = "2.402";
    else if (r.staged == "2101") r.staged = "2.102";
  }
  return r;
}

std::string CFOPItemCompra(std::string_view varCFOP) {
  // The staging fill already turned the supplier's code into an incoming one;
  // turning "1102" into "2102" again would book an in-state purchase as
  // interstate.
  if (!varCFOP.empty() && (varCFOP.front() == '1' || varCFOP.front() == '2')) return std::string(varCFOP);
  const bool saidaNoEstado = !varCFOP.empty() && varCFOP.front() == '5';
  return (saidaNoEstado ? "1" : "2") + Trecho(varCFOP, 1, 10);
}

std::string CortarCProd(std::string_view cProd) { return Trecho(cProd, 0, 20); }

std::string CortarCProdReferencia(std::string_view cProd) {
  if (Caracteres(cProd) <= 15) return std::string(cProd);
  std::string_view c = cProd;
  if (c.substr(0, 5) == "00000") c.remove_prefix(5);
  return Trecho(c, 0, 15);
}

}  // namespace importacao
