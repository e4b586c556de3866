/*
 * Turns the invoice's numbers, dates and codes into printed text. Amounts and dates go through one
 * shared Brazilian locale, amounts also with a mask saying how many decimals to show. The codes
 * are cut by position instead, after padding or a length check where the cut needs one.
 */
#include "danfe/Formatos.h"

#include <cmath>
#include <cstdio>

#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"
#include "nfe/Localidade.h"

namespace danfe {
namespace {

const nfe::Localidade& Brasil() {
  static const nfe::Localidade loc = nfe::Localidade::Brasileira();
  return loc;
}

// Decimals up to `minimo` are zeros, the rest '#': (2, 4) gives "#,##0.00##". `maximo` must be 0
// or at least `minimo`.
std::string Mascara(int minimo, int maximo) {
  std::string m = "#,##0";
  if (maximo <= 0) return m;
  m += '.';
  m.append(static_cast<std::size_t>(minimo), '0');
  m.append(static_cast<std::size_t>(maximo - minimo), '#');
  return m;
}

}  // namespace

std::string Valor(nfe::Moeda v) { return nfe::FormatarNumero(v, "#,##0.00", Brasil()); }

std::string Valor(nfe::Moeda v, int casas) { return nfe::FormatarNumero(v, Mascara(casas, casas), Brasil()); }

std::string Quantidade(nfe::Moeda q, int maximo) { return nfe::FormatarNumero(q, Mascara(2, maximo), Brasil()); }

std::string PrecoUnitario(double v, int maximo) {
  if (!std::isfinite(v)) return {};
  return nfe::FormatarNumero(v, Mascara(2, maximo), Brasil());
}

std::string Data(nfe::DataHora d) { return d.Vazia() ? std::string() : nfe::DataCurta(d, Brasil()); }

std::string Hora(nfe::DataHora d) { return d.Vazia() ? std::string() : nfe::HoraLonga(d, Brasil()); }

std::string CNPJCPF(std::string_view t) {
  const std::string s(t);
  // A CPF already written with its punctuation also has 14 characters; the comparison keeps it
  // from being cut up as a CNPJ.
  if (s.size() == 14 && nfe::ApenasLetrasEDigitos(s) == s)
    return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) + "-" + s.substr(12, 2);
  if (s.size() == 11 && nfe::TextoNumerico(s))
    return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3) + "-" + s.substr(9, 2);
  return s;
}

std::string CEP(int cep) {
  if (cep <= 0) return {};
  // An int loses leading zeros, so 1310100 is padded to "01310100" before the cut.
  const std::string s = nfe::ZerosAEsquerda(cep, 8);
  return s.substr(0, 5) + "-" + s.substr(5);
}

std::string Telefone(std::string_view t) {
  // Counts digits only, so punctuation in the input does not matter. After "55" is removed 10 or
  // 11 digits remain, so the recursion goes one level deep.
  std::string d = nfe::ApenasDigitos(t);
  // Some issuers write the country code in front.
  if ((d.size() == 12 || d.size() == 13) && d.rfind("55", 0) == 0) return "+55 " + Telefone(d.substr(2));
  if (d.size() == 10) return "(" + d.substr(0, 2) + ") " + d.substr(2, 4) + "-" + d.substr(6);
  if (d.size() == 11) return "(" + d.substr(0, 2) + ") " + d.substr(2, 5) + "-" + d.substr(7);
  return std::string(t);
}

std::string ChaveEmGrupos(std::string_view chave) {
  std::string r;
  for (std::size_t i = 0; i < chave.size(); i += 4) {
    if (!r.empty()) r += ' ';
    r += chave.substr(i, 4);
  }
  return r;
}

std::string NumeroNota(int nNF) {
  const std::string s = nfe::ZerosAEsquerda(nNF < 0 ? 0 : nNF, 9);
  return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3);
}

std::string Serie(int serie) { return nfe::ZerosAEsquerda(serie < 0 ? 0 : serie, 3); }

}  // namespace danfe
