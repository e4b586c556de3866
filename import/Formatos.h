#pragma once
// Text forms used by the import: how staged values are written and read back,
// the suite's layouts of CNPJ, CEP and codes, the CFOP conversion and the cuts
// of a supplier's item code. Pure functions, no database.
//
// Every position and width counts characters (code points), not bytes.

#include <optional>
#include <string>
#include <string_view>

#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace importacao {

// The general number form of the staged texts: up to 15 significant digits,
// no thousands separator, no trailing zeros, the locale's decimal mark;
// scientific ("1E-6", "1,5E16") only below 0.00001 or past 15 integer digits.
std::string TextoDecimal(double valor, const nfe::Localidade& loc);
std::string TextoDecimal(nfe::Moeda valor, const nfe::Localidade& loc);

// Reads a number written with the locale's decimal mark (an exponent is
// accepted, thousands separators are not). Empty when it is not a number.
std::optional<double> LerDecimal(std::string_view texto, const nfe::Localidade& loc);
// Reads a whole number (optional sign, digits only). Empty otherwise.
std::optional<long long> LerInteiro(std::string_view texto);

// The value with exactly `casas` decimals, rounded half away from zero on its
// 15-digit decimal form, the locale's decimal mark, no thousands separator:
// the masks "#####0.00" (casas 2) and "########0.000" (casas 3).
std::string FormatarCasas(double valor, int casas, const nfe::Localidade& loc);

// CNPJ layout NN.NNN.NNN/NNNN-NN applied by position whatever the length or
// the characters, so an alphanumeric CNPJ keeps its letters
// ("12ABC34501DE35" gives "12.ABC.345/01DE-35"); parts past the end are
// empty ("12345678901" gives "12.345.678/901-").
std::string FormatarCNPJ(std::string_view cnpj);
// CEP: "0" in front up to 8 characters, then characters 1-5, "-", 6-8.
std::string FormatarCEP(std::string_view cep);
// Purchase invoice number: the first 6 characters, "0" in front up to 6.
std::string NumeroNotaCompra(std::string_view numero);

// The incoming operation code of a supplier's outgoing CFOP: what the item
// row stages and what the window's CFOP field shows after this item.
struct CFOPConvertido {
  std::string staged;
  std::string campo;
};
CFOPConvertido ConverterCFOP(std::string_view cfop);
// CFOP of a purchase item row: a staged code that is already incoming (first
// character "1" or "2") is kept; otherwise "1" when it begins with "5", else
// "2", followed by characters 2 to 11 of the staged code.
std::string CFOPItemCompra(std::string_view varCFOP);

// First cut of an item code: at most 20 characters.
std::string CortarCProd(std::string_view cProd);
// Second cut, for the search by REFERENCIA of a code longer than 15
// characters: a leading "00000" is dropped, then at most 15 characters.
// Codes of 15 characters or fewer come back unchanged.
std::string CortarCProdReferencia(std::string_view cProd);

}  // namespace importacao
