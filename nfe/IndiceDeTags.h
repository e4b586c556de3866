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
// Two views: exact keys (any delimiter) and keys compared without letter case
// (ASCII only, delimiter '>' only), for the reads that ignore case.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nfe {

class IndiceDeTags {
 public:
  static constexpr std::size_t kMaxNome = 64;

  // True when a name can be looked up here: 1..kMaxNome characters, none of
  // them '>', ' ' or ':'.
  static bool NomeIndexavel(std::string_view nome);

  // Indexes `texto`, which must outlive the index and stay unchanged. Texts of
  // 4 GiB or more are not indexed (Valido() stays false).
  void Construir(std::string_view texto);
  bool Valido() const { return valido_; }

  // Ascending offsets of the '<' of every "<" + chave, chave being a name plus
  // its delimiter ("ide>", "/det>"). Empty when there is none.
  std::span<const std::uint32_t> Exatas(std::string_view chave) const;
  // The same for "<" + chave ignoring ASCII letter case; chave must end with '>'.
  std::span<const std::uint32_t> SemCaixa(std::string_view chave) const;

 private:
  struct Tabela {
    std::vector<std::int32_t> slots;  // key id or -1
    std::vector<std::string_view> chaves;
    std::vector<std::uint32_t> hashes;
    std::vector<std::uint32_t> inicio;  // CSR: positions of id k are [inicio[k], inicio[k+1])
    std::vector<std::uint32_t> posicoes;

    void Limpar();
    std::int32_t Inserir(std::string_view chave, std::uint32_t hash, bool semCaixa);
    std::int32_t Achar(std::string_view chave, std::uint32_t hash, bool semCaixa) const;
    std::span<const std::uint32_t> Posicoes(std::int32_t id) const;
  };

  Tabela exatas_;
  Tabela semCaixa_;
  bool valido_ = false;
};

}  // namespace nfe
