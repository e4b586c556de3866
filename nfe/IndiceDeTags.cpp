#include "nfe/IndiceDeTags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "nfe/Texto.h"

namespace nfe {
namespace {

using texto::IguaisSemCaixa;

constexpr std::array<bool, 256> kDelimitador = [] {
  std::array<bool, 256> t{};
  t['>'] = t[' '] = t[':'] = true;
  return t;
}();

constexpr bool Delimitador(char c) { return kDelimitador[static_cast<unsigned char>(c)]; }

constexpr std::uint64_t kUns = 0x0101010101010101ULL;
constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

// The first min(n, 8) bytes at p as a number, zero filled. Reads eight bytes
// at once when they lie before `limite`.
std::uint64_t Prefixo(const char* p, std::size_t n, const char* limite) {
  std::uint64_t v = 0;
  if (limite - p >= 8) {
    std::memcpy(&v, p, 8);
    if (n < 8) v &= (std::uint64_t{1} << (8 * n)) - 1;
  } else {
    for (std::size_t i = 0; i < n && i < 8; ++i) {
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
  }
  return v;
}

// Each byte 'a'..'z' of w in upper case; every other byte unchanged.
std::uint64_t Maiusculas(std::uint64_t w) {
  const std::uint64_t baixos = w & ~kAltos;
  const std::uint64_t desdeA = baixos + kUns * (0x80 - 'a');     // high bit: byte >= 'a'
  const std::uint64_t depoisZ = baixos + kUns * (0x80 - 'z' - 1);  // high bit: byte > 'z'
  const std::uint64_t letra = desdeA & ~depoisZ & ~w & kAltos;
  return w ^ (letra >> 2);
}

// The first '<' in [p, fim), eight bytes at a time, or fim.
const char* ProximoMenor(const char* p, const char* fim) {
  while (fim - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    w ^= kUns * '<';
    const std::uint64_t zeros = (w - kUns) & ~w & kAltos;
    if (zeros != 0) return p + (__builtin_ctzll(zeros) >> 3);
    p += 8;
  }
  while (p < fim && *p != '<') ++p;
  return p;
}

}  // namespace

// Keys are short: their length, their first eight bytes and their last eight
// (in upper case) make a good hash at a fixed cost.
IndiceDeTags::Chave IndiceDeTags::FazerChave(std::string_view texto, const char* limite) {
  const std::uint64_t exato = Prefixo(texto.data(), texto.size(), limite);
  const std::uint64_t dobrado = Maiusculas(exato);
  std::uint64_t h = dobrado * 0x9E3779B97F4A7C15ULL;
  if (texto.size() > 8) {
    h ^= Maiusculas(Prefixo(texto.data() + texto.size() - 8, 8, limite)) * 0xC2B2AE3D27D4EB4FULL;
  }
  h ^= texto.size();
  h ^= h >> 29;
  return Chave{dobrado, exato, static_cast<std::uint32_t>(h ^ (h >> 32))};
}

std::int32_t IndiceDeTags::Achar(std::string_view texto, const Chave& c) const {
  if (slots_.empty()) return -1;
  const std::size_t mascara = slots_.size() - 1;
  for (std::size_t i = c.hash & mascara;; i = (i + 1) & mascara) {
    const Slot& slot = slots_[i];
    if (slot.id < 0) return -1;
    if (slot.hash != c.hash || slot.dobrado != c.dobrado) continue;
    const std::string_view k = chaves_[static_cast<std::size_t>(slot.id)];
    if (k.size() == texto.size() &&
        (k.size() <= 8 || IguaisSemCaixa(k.substr(8), texto.substr(8)))) {
      return slot.id;
    }
  }
}

std::span<const std::uint32_t> IndiceDeTags::Posicoes(std::int32_t id) const {
  const auto k = static_cast<std::size_t>(id);
  return std::span<const std::uint32_t>(posicoes_.data() + inicio_[k], inicio_[k + 1] - inicio_[k]);
}

void IndiceDeTags::Construir(std::string_view texto, std::size_t omitirInicio, std::size_t omitirFim) {
  // Distinct keys are few: a document holds a few hundred tag names.
  std::size_t n = 64;
  while (n < std::min<std::size_t>(texto.size() / 32, 1024)) n *= 2;
  slots_.assign(n, Slot{0, 0, -1});
  chaves_.clear();
  exatos_.clear();
  variado_.clear();
  inicio_.clear();
  posicoes_.clear();
  variantes_.clear();
  variantePorTexto_.clear();
  valido_ = false;
  if (texto.size() >= std::numeric_limits<std::uint32_t>::max()) return;

  struct Entrada {
    std::uint32_t pos;
    std::int32_t id;
    std::int32_t grafia;  // -1: the group's first spelling; else an index into `grafias`
  };
  std::vector<Entrada> entradas;
  entradas.reserve(texto.size() / 24);
  std::vector<Variante> grafias;  // spellings other than the first, as found
  std::unordered_map<std::string_view, std::int32_t> grafiaPorTexto;
  const char* d = texto.data();
  const char* const fim = d + texto.size();
  const char* pularDe = omitirInicio < texto.size() ? d + omitirInicio : fim;
  const char* pularAte = omitirFim < texto.size() ? d + omitirFim : fim;
  for (const char* p = ProximoMenor(d, fim); p < fim; p = ProximoMenor(p + 1, fim)) {
    if (p >= pularDe && p < pularAte) {
      p = pularAte - 1;
      continue;
    }
    // The run is bounded, so a text of '<' without delimiters stays linear.
    const char* limite = std::min(fim, p + 1 + kMaxNome + 1);
    const char* q = p + 1;
    while (q < limite && !Delimitador(*q)) ++q;
    if (q >= limite) continue;
    const std::string_view chave(p + 1, static_cast<std::size_t>(q - p));  // name plus delimiter
    const Chave c = FazerChave(chave, fim);

    std::int32_t id = Achar(chave, c);
    std::int32_t grafia = -1;
    if (id < 0) {
      id = static_cast<std::int32_t>(chaves_.size());
      chaves_.push_back(chave);
      exatos_.push_back(c.exato);
      variado_.push_back(false);
      const std::size_t mascara = slots_.size() - 1;
      std::size_t i = c.hash & mascara;
      while (slots_[i].id >= 0) i = (i + 1) & mascara;
      slots_[i] = Slot{c.dobrado, c.hash, id};
      if (chaves_.size() * 2 > slots_.size()) {
        std::vector<Slot> antigos(slots_.size() * 2, Slot{0, 0, -1});
        antigos.swap(slots_);
        const std::size_t m = slots_.size() - 1;
        for (const Slot& s : antigos) {
          if (s.id < 0) continue;
          std::size_t j = s.hash & m;
          while (slots_[j].id >= 0) j = (j + 1) & m;
          slots_[j] = s;
        }
      }
    } else {
      const auto k = static_cast<std::size_t>(id);
      const bool mesma = exatos_[k] == c.exato &&
                         (chave.size() <= 8 || std::memcmp(chaves_[k].data() + 8, chave.data() + 8, chave.size() - 8) == 0);
      if (!mesma) {
        variado_[k] = true;
        const auto [it, nova] = grafiaPorTexto.try_emplace(chave, static_cast<std::int32_t>(grafias.size()));
        if (nova) grafias.push_back(Variante{id, chave, {}});
        grafia = it->second;
      }
    }
    entradas.push_back(Entrada{static_cast<std::uint32_t>(p - d), id, grafia});
  }

  // Counting sort by group; positions stay ascending inside each group.
  inicio_.assign(chaves_.size() + 1, 0);
  for (const Entrada& e : entradas) ++inicio_[static_cast<std::size_t>(e.id) + 1];
  for (std::size_t k = 1; k < inicio_.size(); ++k) inicio_[k] += inicio_[k - 1];
  posicoes_.resize(inicio_.back());
  std::vector<std::uint32_t> proximo(inicio_.begin(), inicio_.end() - 1);
  for (const Entrada& e : entradas) posicoes_[proximo[static_cast<std::size_t>(e.id)]++] = e.pos;

  // Groups written in more than one way: the positions of each spelling, the
  // first spelling included.
  if (!grafias.empty()) {
    std::vector<std::int32_t> primeira(chaves_.size(), -1);
    for (std::size_t k = 0; k < chaves_.size(); ++k) {
      if (!variado_[k]) continue;
      primeira[k] = static_cast<std::int32_t>(grafias.size());
      grafias.push_back(Variante{static_cast<std::int32_t>(k), chaves_[k], {}});
    }
    for (const Entrada& e : entradas) {
      if (!variado_[static_cast<std::size_t>(e.id)]) continue;
      const std::int32_t g = e.grafia >= 0 ? e.grafia : primeira[static_cast<std::size_t>(e.id)];
      grafias[static_cast<std::size_t>(g)].posicoes.push_back(e.pos);
    }
    variantes_ = std::move(grafias);
    for (std::size_t g = 0; g < variantes_.size(); ++g) variantePorTexto_.emplace(variantes_[g].texto, g);
  }
  valido_ = true;
}

std::span<const std::uint32_t> IndiceDeTags::Buscar(std::string_view chave, const char* limite,
                                                    bool semCaixa) const {
  const std::int32_t id = Achar(chave, FazerChave(chave, limite));
  if (id < 0) return {};
  if (semCaixa) return Posicoes(id);
  const auto k = static_cast<std::size_t>(id);
  if (!variado_[k]) return chaves_[k] == chave ? Posicoes(id) : std::span<const std::uint32_t>{};
  const auto it = variantePorTexto_.find(chave);
  return it == variantePorTexto_.end() ? std::span<const std::uint32_t>{} : variantes_[it->second].posicoes;
}

std::span<const std::uint32_t> IndiceDeTags::Exatas(std::string_view chave) const {
  return Buscar(chave, chave.data() + chave.size(), false);
}

std::span<const std::uint32_t> IndiceDeTags::SemCaixa(std::string_view chave) const {
  return Buscar(chave, chave.data() + chave.size(), true);
}

std::optional<std::span<const std::uint32_t>> IndiceDeTags::Tag(bool fechamento, std::string_view nome,
                                                                char delimitador, bool semCaixa) const {
  const std::size_t corrida = nome.size() + (fechamento ? 1 : 0);
  if (nome.empty() || corrida > kMaxNome) return std::nullopt;
  char buf[kMaxNome + 2 + 8];  // room to read eight bytes past any key
  std::size_t k = 0;
  if (fechamento) buf[k++] = '/';
  for (char c : nome) {
    if (Delimitador(c)) return std::nullopt;
    buf[k++] = c;
  }
  buf[k++] = delimitador;
  return Buscar(std::string_view(buf, k), buf + sizeof buf, semCaixa);
}

}  // namespace nfe
