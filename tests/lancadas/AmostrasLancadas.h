#pragma once
// Invoices to keep in the tests of the kept invoices: real files, one of
// them turned into ISO-8859-1 (as some issuers send them), so "the bytes as
// received" is not the same as "the text as read".

#include <fstream>
#include <iterator>
#include <string>

#include "lancadas/NotasLancadas.h"
#include "nfe/Erro.h"

namespace lancadas::teste {

inline std::string LerFixture(const std::string& nome) {
  std::ifstream f(std::string(KORVANE_FIXTURES) + "/" + nome, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// UTF-8 text with every character below U+0100 as one byte, and the
// declaration saying so.
inline std::string EmLatin1(const std::string& utf8) {
  std::string r;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      r += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      r += static_cast<char>(c);
    }
  }
  const auto p = r.find("encoding=\"utf-8\"");
  if (p != std::string::npos) r.replace(p, 16, "encoding=\"ISO-8859-1\"");
  return r;
}

// Teste Produtos Médicos (Pernambuco), 3 items, 2018-08-16, nº 1687.
inline const char* const kMedicos = "v400_m55_proc_icms40_2dup.xml";
inline const char* const kChaveMedicos = "26180875335849000115550010000016871192213331";
// Plotag (São Paulo), nº 992346, 2015-03-27.
inline const char* const kPlotag = "v310_m55_proc_sn101_5items_7dup.xml";
inline const char* const kChavePlotag = "35150300822602000124550010009923461099234656";
// MicroLine (Rondônia), nº 488, 2010-12-02; its signature holds.
inline const char* const kMicroLine = "v200_m55_proc_csosn500_issqn.xml";
inline const char* const kChaveMicroLine = "11101284613439000180550010000004881093997017";

}  // namespace lancadas::teste
