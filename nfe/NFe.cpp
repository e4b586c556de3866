/*
 * Fills the address defaults of a new document and renders two stored values as text: the layout
 * version and a vehicle's fuel code. Both renderings leave the object unchanged.
 */
#include "nfe/NFe.h"

#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

namespace nfe {

namespace {

void EnderecoPadrao(std::string& xPais, int& cPais, std::string& nro) {
  xPais = "BRASIL";
  cPais = 1058;
  nro = "SEM NUMERO";
}

// Position matters: code n sits at index n - 1, so entries must stay in code order without gaps.
constexpr std::array<std::string_view, 18> kCombustiveis = {
    "01 - ALCOOL",
    "02 - GASOLINA",
    "03 - DIESEL",
    "04 - GASOGENIO",
    "05 - GAS METANO",
    "06 - ELETRICO/FONTE INTERNA",
    "07 - ELETRICO/FONTE EXTERNA",
    "08 - GASOL/GAS NATURAL COMBUSTIVEL",
    "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
    "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
    "11 - VIDE/CAMPO/OBSERVACAO",
    "12 - ALCOOL/GAS NATURAL VEICULAR",
    "13 - GASOLINA/GAS NATURAL VEICULAR",
    "14 - DIESEL/GAS NATURAL VEICULAR",
    "15 - GAS NATURAL VEICULAR",
    "16 - ALCOOL/GASOLINA",
    "17 - GASOLINA/ALCOOL/GAS NATURAL",
    "18 - GASOLINA/ELETRICO",
};

}  // namespace

// The members are already built here, so these values replace the address classes' own empty texts
// and zero.
TNFe::TNFe() {
  EnderecoPadrao(Emit.EnderEmit.xPais, Emit.EnderEmit.cPais, Emit.EnderEmit.nro);
  EnderecoPadrao(Dest.EnderDest.xPais, Dest.EnderDest.cPais, Dest.EnderDest.nro);
}

std::string TInfNFe::VersaoStr() const {
  // to_chars ignores the C locale, so the mark is always a point.
  std::array<char, 400> buf{};  // room for any double in fixed notation
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), Versao(), std::chars_format::fixed, 2);
  // to_chars writes no terminator, so r.ptr marks the end of the text.
  const std::string numero = r.ec == std::errc() ? std::string(buf.data(), r.ptr) : std::string("2.00");
  return "versao=\"" + numero + "\"";
}

std::string TveicProd::CombDescricao() const {
  // Anything but a plain whole number (blanks, signs, letters) counts as 0.
  int codigo = 0;
  const char* fim = tpComb.data() + tpComb.size();
  const auto r = std::from_chars(tpComb.data(), fim, codigo);
  // Parsing stops at the first non-digit: "16X" yields 16 but leaves r.ptr before fim, so it is
  // rejected.
  if (r.ec != std::errc() || r.ptr != fim) codigo = 0;
  // "1" and "01" both select index 0.
  if (codigo >= 1 && codigo <= static_cast<int>(kCombustiveis.size()))
    return std::string(kCombustiveis[static_cast<std::size_t>(codigo - 1)]);
  // Unlisted codes come back as stored; empty stays empty.
  return tpComb;
}

}  // namespace nfe
