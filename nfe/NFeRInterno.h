#pragma once
// Conversions shared by the parts of the document reader (not a public header).

#include <optional>
#include <string>
#include <string_view>

#include "nfe/Moeda.h"

namespace nfe::leitura {

// A whole number written with an optional sign and digits only, within 32
// bits. Raises ErroConversao naming `origem` otherwise (the empty text too).
int InteiroEstrito(std::string_view texto, std::string_view origem);

// A decimal read into a currency field; raises ErroConversao naming the tag
// when it is beyond the currency's range.
Moeda ParaMoeda(double valor, std::string_view tag);

// Cuts the items out of a document one after the other: the item section is
// the text from the first "<det nItem=" up to the first "<total" (none when
// either is missing or "<total" comes first), without its CR LF pairs; each
// item is the section's text from its first "<det nItem=" through its first
// "</det>", and is removed from the section once taken.
class SeparadorDeItens {
 public:
  explicit SeparadorDeItens(std::string_view documento);
  // The next item, or nullopt when the section holds no further
  // "<det nItem=" before its first "</det>".
  std::optional<std::string> Proximo();

 private:
  std::string secao_;
  std::size_t comeco_ = 0;
};

inline std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace nfe::leitura
