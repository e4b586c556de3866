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
#include <cstring>
#include <string_view>
#include <vector>

#include "nfe/Texto.h"

namespace nfe {

namespace indice {

constexpr std::uint64_t kUns = 0x0101010101010101ULL;
constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

// The first min(n, 8) bytes at p as a number, zero filled. Reads eight bytes
// at once when they lie before `limite`, never past it.
inline std::uint64_t Prefixo(const char* p, std::size_t n, const char* limite) {
  std::uint64_t v = 0;
  if (limite - p >= 8) {
    std::memcpy(&v, p, 8);
    if (n < 8) v &= (std::uint64_t{1} << (8 * n)) - 1;
  } else if (n >= 4) {
    // Two loads of four bytes that overlap cover five to seven.
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    v = a | (static_cast<std::uint64_t>(b) << (8 * (n - 4)));
  } else {
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  return v;
}

// Each byte 'a'..'z' of w in upper case; every other byte unchanged.
inline std::uint64_t Maiusculas(std::uint64_t w) {
  const std::uint64_t baixos = w & ~kAltos;
  const std::uint64_t desdeA = baixos + kUns * (0x80 - 'a');       // high bit: byte >= 'a'
  const std::uint64_t depoisZ = baixos + kUns * (0x80 - 'z' - 1);  // high bit: byte > 'z'
  const std::uint64_t letra = desdeA & ~depoisZ & ~w & kAltos;
  return w ^ (letra >> 2);
}

// Whether a word holds a byte equal to c.
constexpr bool TemByte(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kUns * static_cast<unsigned char>(c));
  return ((x - kUns) & ~x & kAltos) != 0;
}

// Whether the name holds '>', ' ' or ':', eight bytes at a time.
inline bool TemDelimitador(std::string_view nome) {
  const char* p = nome.data();
  const char* const fim = p + nome.size();
  while (p < fim) {
    // The last word overlaps the one before it instead of reading past the end.
    const char* q = fim - p >= 8 ? p : (nome.size() >= 8 ? fim - 8 : p);
    const std::uint64_t w = Prefixo(q, static_cast<std::size_t>(fim - q), fim);  // zero filled: no delimiter
    if (TemByte(w, '>') || TemByte(w, ' ') || TemByte(w, ':')) return true;
    p = q + 8;
  }
  return false;
}

}  // namespace indice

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
  // The same, and whether the name is simple: no '>', ' ' or ':' in it and
  // short enough to be indexed, so that a miss means no tag of that name.
  std::int32_t Id(std::string_view nome, bool& simples) const;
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
  static std::uint32_t Hash(std::uint64_t dobrado, std::uint64_t ultimos, std::size_t tamanho);
  std::int32_t Achar(std::string_view nome, std::uint64_t dobrado, std::uint32_t hash) const;
  std::int32_t Registrar(std::string_view nome, const char* fim);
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

  // The names asked for last, by where their text lies (a reader asks for
  // the same literal names item after item): an entry serves a name whose
  // length and bytes it holds, so a reused address with another text only
  // misses.
  struct Lembrado {
    const char* dados = nullptr;
    std::uint64_t primeiros = 0, ultimos = 0;
    std::uint32_t tamanho = 0;
    std::int32_t id = -1;
    bool simples = false;
  };
  static constexpr std::size_t kLembrados = 512;
  mutable std::vector<Lembrado> lembrados_;
};


// Names are short: their length, their first eight bytes and their last
// eight (in upper case) make a good hash at a fixed cost. `ultimos` is the
// last eight bytes as read (used when the name is longer than eight).
inline std::uint32_t IndiceDeTags::Hash(std::uint64_t dobrado, std::uint64_t ultimos, std::size_t tamanho) {
  std::uint64_t h = dobrado * 0x9E3779B97F4A7C15ULL;
  if (tamanho > 8) h ^= indice::Maiusculas(ultimos) * 0xC2B2AE3D27D4EB4FULL;
  h ^= tamanho;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

inline std::uint32_t IndiceDeTags::Hash(std::uint64_t dobrado, std::string_view nome) {
  const char* fim = nome.data() + nome.size();
  return Hash(dobrado, nome.size() > 8 ? indice::Prefixo(fim - 8, 8, fim) : 0, nome.size());
}

inline std::int32_t IndiceDeTags::Achar(std::string_view nome, std::uint64_t dobrado, std::uint32_t hash) const {
  const std::size_t mascara = slots_.size() - 1;
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    const Slot& slot = slots_[i];
    if (slot.id < 0) return -1;
    if (slot.hash != hash || slot.dobrado != dobrado) continue;
    const std::string_view k = nomes_[static_cast<std::size_t>(slot.id)];
    if (k.size() == nome.size() && (k.size() <= 8 || texto::IguaisSemCaixa(k.substr(8), nome.substr(8)))) {
      return slot.id;
    }
  }
}

inline std::int32_t IndiceDeTags::Id(std::string_view nome) const {
  bool simples = false;
  return Id(nome, simples);
}

inline std::int32_t IndiceDeTags::Id(std::string_view nome, bool& simples) const {
  const std::size_t n = nome.size();
  if (n > kMaxNome || slots_.empty()) {
    simples = n <= kMaxNome && !indice::TemDelimitador(nome);
    return -1;
  }
  const char* fim = nome.data() + n;
  const std::uint64_t primeiros = indice::Prefixo(nome.data(), n, fim);
  const std::uint64_t ultimos = n > 8 ? indice::Prefixo(fim - 8, 8, fim) : 0;
  // Up to sixteen bytes the two words hold the whole name.
  Lembrado* lembrado = nullptr;
  if (n <= 16) {
    if (lembrados_.empty()) lembrados_.resize(kLembrados);
    const auto endereco = reinterpret_cast<std::uintptr_t>(nome.data());
    lembrado = &lembrados_[((endereco >> 2) * 0x9E3779B97F4A7C15ULL >> 40) & (kLembrados - 1)];
    if (lembrado->dados == nome.data() && lembrado->tamanho == n && lembrado->primeiros == primeiros &&
        lembrado->ultimos == ultimos) {
      simples = lembrado->simples;
      return lembrado->id;
    }
  }
  const std::uint64_t dobrado = indice::Maiusculas(primeiros);
  const std::int32_t id = Achar(nome, dobrado, Hash(dobrado, ultimos, n));
  // A name the index holds is simple; a miss is checked on the words the
  // hash read (their zero filling is no delimiter), and the middle of a
  // longer name.
  const auto delimitador = [](std::uint64_t w) {
    return indice::TemByte(w, '>') || indice::TemByte(w, ' ') || indice::TemByte(w, ':');
  };
  simples = id >= 0 || (!delimitador(primeiros) && !delimitador(ultimos) &&
                        (n <= 16 || !indice::TemDelimitador(nome.substr(8, n - 16))));
  if (lembrado != nullptr) {
    *lembrado = Lembrado{nome.data(), primeiros, ultimos, static_cast<std::uint32_t>(n), id, simples};
  }
  return id;
}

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
