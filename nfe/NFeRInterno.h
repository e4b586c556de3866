#pragma once
// Conversions shared by the parts of the document reader (not a public header).

#include <memory>
#include <optional>
#include <string>
#include <string_view>


namespace nfe::leitura {

// A whole number written with an optional sign and digits only, within 32
// bits. Raises ErroConversao naming `origem` otherwise (the empty text too).
int InteiroEstrito(std::string_view texto, std::string_view origem);

// Cuts the items out of a document one after the other. The item section is
// the text from the first "<det nItem=" up to the first "<total" (none when
// either is missing or "<total" comes first), without its CR LF pairs; each
// item is the section's text from its first "<det nItem=" through its first
// "</det>", and is removed from the section once taken.
class SeparadorDeItens {
 public:
  explicit SeparadorDeItens(std::string_view documento);

  // Where the section lies in the document: [Inicio(), Fim()); both 0 when
  // there is none.
  std::size_t Inicio() const { return inicio_; }
  std::size_t Fim() const { return fim_; }
  // The section's text (never changed by taking items).
  const std::shared_ptr<const std::string>& Secao() const { return secao_; }

  // One item: a piece [inicio, fim) of the section, or, when the item
  // begins among the characters that removing earlier items brought
  // together, its own copy.
  struct Item {
    std::size_t inicio = 0, fim = 0;
    std::optional<std::string> copia;
  };
  // The next item, or nullopt when the section holds no further
  // "<det nItem=" before its first "</det>".
  std::optional<Item> Proximo();

 private:
  // The section as the searches see it after the removals: cauda_ followed
  // by the section from comeco_ on.
  char Em(std::size_t i) const;
  std::size_t Achar(std::string_view padrao) const;
  std::string Trecho(std::size_t de, std::size_t ate) const;

  std::shared_ptr<const std::string> secao_;
  std::size_t inicio_ = 0, fim_ = 0;
  std::string cauda_;  // the few characters before the last item taken
  std::size_t comeco_ = 0;
};

}  // namespace nfe::leitura
