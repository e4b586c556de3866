#pragma once
// How the printed documents write the invoice's values: Brazilian numbers
// and dates whatever the machine's locale (a DANFE is read by the carrier and
// the tax office as much as by the shop), CNPJ/CPF, CEP and key masks. Plain
// C++ over nfe/.

#include <string>
#include <string_view>

#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace danfe {

// "1.234,56"; "0,00" for zero.
std::string Valor(nfe::Moeda v);
// With `casas` decimals (0..4), thousands grouped: quantities, rates.
std::string Valor(nfe::Moeda v, int casas);
// Quantities and unit prices: at least two decimals and up to `maximo`
// significant ones ("12,50", "0,3333", "1.200,00").
std::string Quantidade(nfe::Moeda q, int maximo = 4);
std::string PrecoUnitario(double v, int maximo = 10);
// "" for a date not given, else "dd/mm/aaaa" / "hh:mm:ss".
std::string Data(nfe::DataHora d);
std::string Hora(nfe::DataHora d);
// 14 characters as "12.345.678/0001-95" (letters kept, for the alphanumeric
// CNPJ), 11 digits as "123.456.789-09", anything else unchanged.
std::string CNPJCPF(std::string_view texto);
// 8 digits as "01310-100"; "" for 0.
std::string CEP(int cep);
// Digits of a phone as "(11) 3456-7890" or "(11) 93456-7890" (with "+55 " in
// front when the country code is written); other lengths unchanged.
std::string Telefone(std::string_view texto);
// The key in groups of four separated by a space: 11 groups for 44 characters.
std::string ChaveEmGrupos(std::string_view chave);
// The invoice number as "000.001.234" (nine digits); the series as "001".
std::string NumeroNota(int nNF);
std::string Serie(int serie);

}  // namespace danfe
