#pragma once
// Where each tag of a text starts, so that the tag reader finds the first
// "<name>" after a position without scanning the text again.
//
// Every '<' of the text is one entry. Its key is the run of characters after
// the '<' up to and including the first '>', ' ' or ':' (the delimiter), so
// "<ide>", "<ide " and "<ide:" have the keys "ide>", "ide " and "ide:", and
// "</ide>" has "/ide>". A literal search for "<" + name + delimiter, name
// holding none of the three delimiters, finds exactly the entries with that
// key. Keys longer than kMaxNome characters (before the delimiter), and runs
// that reach the end of the text, are not indexed: no name of kMaxNome
// characters or less can match them.
//
// Keys are grouped ignoring ASCII letter case; the spellings of a group are
// told apart only when a text holds more than one (rarely), so exact and
// case-blind lookups cost the same.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nfe {

class IndiceDeTags {
 public:
  static constexpr std::size_t kMaxNome = 64;

  // Indexes `texto`, which must outlive the index and stay unchanged, leaving
  // out the tags that start in [omitirInicio, omitirFim). Texts of 4 GiB or
  // more are not indexed (Valido() stays false).
  void Construir(std::string_view texto, std::size_t omitirInicio = std::string_view::npos,
                 std::size_t omitirFim = std::string_view::npos);
  bool Valido() const { return valido_; }

  // Ascending offsets of the '<' of every "<" + chave, chave being a name plus
  // its delimiter ("ide>", "/det>"). Empty when there is none.
  std::span<const std::uint32_t> Exatas(std::string_view chave) const;
  // The same ignoring ASCII letter case.
  std::span<const std::uint32_t> SemCaixa(std::string_view chave) const;

  // The same for the key "/" (when fechamento) + nome + delimitador, or
  // nullopt when that is no key of this index (nome not indexable).
  std::optional<std::span<const std::uint32_t>> Tag(bool fechamento, std::string_view nome, char delimitador,
                                                    bool semCaixa) const;

 private:
  struct Chave {
    std::uint64_t dobrado;  // first eight bytes in upper case, zero filled
    std::uint64_t exato;    // the same as written
    std::uint32_t hash;
  };
  struct Slot {
    std::uint64_t dobrado;
    std::uint32_t hash;
    std::int32_t id;  // -1: empty
  };
  // A spelling of a group other than its first, with its own positions.
  struct Variante {
    std::int32_t id;
    std::string_view texto;
    std::vector<std::uint32_t> posicoes;
  };

  static Chave FazerChave(std::string_view texto, const char* limite);
  std::span<const std::uint32_t> Buscar(std::string_view chave, const char* limite, bool semCaixa) const;
  std::int32_t Achar(std::string_view texto, const Chave& c) const;
  std::span<const std::uint32_t> Posicoes(std::int32_t id) const;

  std::vector<Slot> slots_;
  std::vector<std::string_view> chaves_;  // first spelling of each group
  std::vector<std::uint64_t> exatos_;     // its first eight bytes
  std::vector<bool> variado_;             // the group has more than one spelling
  std::vector<std::uint32_t> inicio_;     // positions of group k: [inicio_[k], inicio_[k+1])
  std::vector<std::uint32_t> posicoes_;
  std::vector<Variante> variantes_;       // every spelling of every varied group
  std::unordered_map<std::string_view, std::size_t> variantePorTexto_;
  bool valido_ = false;
};

}  // namespace nfe
