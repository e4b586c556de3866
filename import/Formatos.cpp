/*
 * Turns staged values into text and back, lays out CNPJ, CEP and invoice numbers, maps supplier
 * operation codes to incoming ones and trims item codes. The functions keep no state between
 * calls. Positions and widths go through the UTF-8 helpers, so an accented letter counts as one
 * character. The two number readers report bad input as an empty optional instead of throwing, and
 * the caller decides what a missing number means.
 */
#include "import/Formatos.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace importacao {
namespace {

using nfe::utf8::Contar;

std::string Trecho(std::string_view texto, std::size_t inicio, std::size_t n = std::string_view::npos) {
  return std::string(nfe::utf8::Trecho(texto, inicio, n));
}

}  // namespace

std::string TextoDecimal(double valor, const nfe::Localidade& loc) { return nfe::FormatarNumero(valor, "", loc); }

std::string TextoDecimal(nfe::Moeda valor, const nfe::Localidade& loc) {
  // Up to 15 significant digits the fixed value prints exactly.
  constexpr std::int64_t kLimite = 100'000'000'000'000LL;
  // A raw value at or beyond the limit, on either side of zero, goes through double and takes the
  // general form instead.
  if (valor.Bruto() < kLimite && valor.Bruto() > -kLimite) return valor.TextoCurto(loc.separadorDecimal);
  return TextoDecimal(valor.ParaDouble(), loc);
}

std::optional<double> LerDecimal(std::string_view texto, const nfe::Localidade& loc) {
  texto = nfe::texto::Aparar(texto);
  if (texto.empty()) return std::nullopt;
  std::string normal;
  bool viuSeparador = false;
  for (char c : texto) {
    // With ',' as the mark, "1234,5" becomes "1234.5" for from_chars, while "1.234,5" fails at the
    // point and a second mark fails too.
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
  // from_chars rejects a leading plus sign, so it is removed first; a lone "+" leaves nothing and
  // fails below.
  if (v.front() == '+') v.remove_prefix(1);
  double r = 0;
  const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), r);
  // The whole text must be consumed: "1-2" passes the character filter but stops after "1" and is
  // refused.
  if (erro != std::errc() || fim != v.data() + v.size() || !std::isfinite(r)) return std::nullopt;
  return r;
}

std::optional<long long> LerInteiro(std::string_view texto) {
  texto = nfe::texto::Aparar(texto);
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  if (texto.empty()) return std::nullopt;
  long long r = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), r);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return r;
}

std::string FormatarCasas(double valor, int casas, const nfe::Localidade& loc) {
  return nfe::FormatarNumero(valor, nfe::MascaraDecimal(casas), loc);
}

std::string FormatarCNPJ(std::string_view d) {
  return Trecho(d, 0, 2) + "." + Trecho(d, 2, 3) + "." + Trecho(d, 5, 3) + "/" + Trecho(d, 8, 4) + "-" +
         Trecho(d, 12, 2);
}

std::string FormatarCEP(std::string_view cep) {
  const std::string c = nfe::texto::CompletarComZeros(cep, 8);
  return Trecho(c, 0, 5) + "-" + Trecho(c, 5, 3);
}

std::string NumeroNotaCompra(std::string_view numero) { return nfe::texto::CompletarComZeros(Trecho(numero, 0, 6), 6); }

CFOPConvertido ConverterCFOP(std::string_view cfop) {
  const std::string resto = Trecho(cfop, 1, 10);
  CFOPConvertido r;
  if (!cfop.empty() && cfop.front() == '5') {
    r.campo = "1" + resto;
    // "5401" gives campo "1401" and staged "1.402"; "5102" gives "1102" for both.
    r.staged = r.campo == "1401" ? "1.402" : r.campo == "1101" ? "1.102" : r.campo;
  } else {
    // Here campo is fixed, while staged follows the code: "6401" becomes "2401" and then "2.402".
    // An empty code stages "2".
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
  if (Contar(cProd) <= 15) return std::string(cProd);
  std::string_view c = cProd;
  // The 16 characters "0000012345678901" come back as "12345678901".
  if (c.substr(0, 5) == "00000") c.remove_prefix(5);
  return Trecho(c, 0, 15);
}

}  // namespace importacao
