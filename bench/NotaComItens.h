#pragma once
// The invoice the loading and writing benchmarks measure: a real NF-e with
// its items replaced by copies of its first item.

#include <stdexcept>
#include <string>

#include "nfe/TextoXML.h"

namespace bench {

// The fixture with its items replaced by `itens` copies of its first item.
inline std::string NotaComItens(int itens) {
  static const std::string base =
      nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/v400_m55_proc_41items_ipi_12dup.xml");
  const std::size_t inicio = base.find("<det nItem=");
  const std::size_t fimPrimeiro = base.find("</det>", inicio) + 6;
  const std::size_t fimUltimo = base.rfind("</det>") + 6;
  if (inicio == std::string::npos || fimUltimo < fimPrimeiro) throw std::runtime_error("fixture sem itens");
  const std::string item = base.substr(inicio, fimPrimeiro - inicio);
  const std::size_t aspas = item.find('"', 12);  // the closing quote of nItem
  std::string texto = base.substr(0, inicio);
  for (int i = 1; i <= itens; ++i) texto += "<det nItem=\"" + std::to_string(i) + item.substr(aspas);
  return texto + base.substr(fimUltimo);
}

}  // namespace bench
