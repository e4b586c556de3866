#pragma once
// Where each tag of a text starts, so that the tag reader finds the first
// "<name>" or "</name>" after a position without scanning the text again.
//
// Every '<' of the text is one occurrence. Its run is the characters after
// the '<' up to and including the first '>', ' ' or ':' (the delimiter); a
// run that starts with '/' is an end tag and its name is what follows the
// '/'. So "<ide>", "<ide ", "<ide:" and "</ide>" are occurrences of the name
// "ide" of four kinds. A literal search for "<" (or "</") + name +
// delimiter, name holding none of the three delimiters, finds exactly the
// occurrences of that name and kind whose spelling is the name's. Runs
// longer than kMaxNome characters (before the delimiter), and runs that
// reach the end of the text, are not indexed: no name of kMaxNome
// characters or less can match them.
//
// Names are grouped ignoring ASCII letter case: one probe by name gives the
// occurrences of every kind and spelling, in text order; a case-sensitive
// search compares the spelling at each candidate.
//
// A window (a piece of the text, such as one invoice item) can be chained
// on its own so that searches inside it never walk occurrences outside it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace nfe {

class IndiceDeTags {
 public:
  static constexpr std::size_t kMaxNome = 64;

  // The kind of an occurrence: a bit for the end tag and the delimiter.
  static constexpr std::uint8_t Tipo(bool fechamento, char delimitador) {
    return static_cast<std::uint8_t>((fechamento ? 3 : 0) + (delimitador == '>' ? 0 : delimitador == ' ' ? 1 : 2));
  }
  static constexpr std::uint8_t Bit(std::uint8_t tipo) { return static_cast<std::uint8_t>(1u << tipo); }

  // Indexes `texto`, which must outlive the index and stay unchanged, leaving
  // out the tags that start in [omitirInicio, omitirFim). Texts of 4 GiB or
  // more are not indexed (Valido() stays false).
  void Construir(std::string_view texto, std::size_t omitirInicio = std::string_view::npos,
                 std::size_t omitirFim = std::string_view::npos);
  bool Valido() const { return valido_; }

  // The id of a name (letter case ignored), or -1 when the text has no tag
  // of that name or it cannot be indexed.
  std::int32_t Id(std::string_view nome) const;
  // Which kinds (Bit(Tipo(...))) the name's occurrences have.
  std::uint8_t Tipos(std::int32_t id) const { return tipos_[static_cast<std::size_t>(id)]; }

  // Calls f(posicao, tipo) for the occurrences of name `id` that start at or
  // after `s`, ascending, until f returns false.
  template <class F>
  void Percorrer(std::int32_t id, std::size_t s, std::size_t e, F&& f) const;

  // Chains the occurrences that start in [inicio, fim) apart (one window at
  // a time; a new one replaces the last).
  void Janela(std::size_t inicio, std::size_t fim) const;
  bool NaJanela(std::size_t s, std::size_t e) const { return janelaValida_ && s >= janelaInicio_ && e <= janelaFim_; }
  bool JanelaE(std::size_t inicio, std::size_t fim) const {
    return janelaValida_ && janelaInicio_ == inicio && janelaFim_ == fim;
  }

 private:
  struct Slot {
    std::uint64_t dobrado;  // first eight bytes of the name in upper case, zero filled
    std::uint32_t hash;
    std::int32_t id;  // -1: empty
  };
  struct Ocorrencia {
    std::uint32_t pos;
    std::uint32_t idTipo;  // id << 3 | tipo
  };

  static std::uint32_t Hash(std::uint64_t dobrado, std::string_view nome);
  std::int32_t Achar(std::string_view nome, std::uint64_t dobrado, std::uint32_t hash) const;
  void Agrupar() const;

  std::vector<Slot> slots_;
  std::vector<std::string_view> nomes_;  // first spelling of each name
  std::vector<std::uint8_t> tipos_;
  std::vector<Ocorrencia> ocorrencias_;  // in text order

  // By name, built on the first search outside a window: positions of name k
  // are porNome_[inicio_[k], inicio_[k+1]).
  mutable std::vector<std::uint32_t> inicio_;
  mutable std::vector<Ocorrencia> porNome_;
  mutable bool agrupado_ = false;

  // The window: the first occurrence of each name in it and, for every
  // occurrence in it, the next of the same name (-1: none).
  mutable std::vector<std::int32_t> cabeca_, cauda_, proximo_;
  mutable std::vector<std::int32_t> tocados_;
  mutable std::size_t janelaInicio_ = 0, janelaFim_ = 0, janelaPrimeira_ = 0;
  mutable bool janelaValida_ = false;
  bool valido_ = false;
};

template <class F>
void IndiceDeTags::Percorrer(std::int32_t id, std::size_t s, std::size_t e, F&& f) const {
  const auto k = static_cast<std::size_t>(id);
  if (NaJanela(s, e)) {
    for (std::int32_t i = cabeca_[k]; i >= 0; i = proximo_[static_cast<std::size_t>(i)]) {
      const Ocorrencia& o = ocorrencias_[janelaPrimeira_ + static_cast<std::size_t>(i)];
      if (o.pos < s) continue;
      if (!f(static_cast<std::size_t>(o.pos), static_cast<std::uint8_t>(o.idTipo & 7))) return;
    }
    // Past the window nothing can lie wholly inside [s, e).
    return;
  }
  if (!agrupado_) Agrupar();
  const Ocorrencia* a = porNome_.data() + inicio_[k];
  const Ocorrencia* b = porNome_.data() + inicio_[k + 1];
  // Few names have many occurrences: a binary search only for those.
  if (b - a > 8) {
    std::size_t n = static_cast<std::size_t>(b - a);
    while (n > 0) {
      const std::size_t meio = n / 2;
      if (a[meio].pos < s) {
        a += meio + 1;
        n -= meio + 1;
      } else {
        n = meio;
      }
    }
  }
  for (; a < b; ++a) {
    if (a->pos < s) continue;
    if (!f(static_cast<std::size_t>(a->pos), static_cast<std::uint8_t>(a->idTipo & 7))) return;
  }
}

}  // namespace nfe
