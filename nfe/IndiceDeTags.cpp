#include "nfe/IndiceDeTags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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

// Names are short: their length, their first eight bytes and their last
// eight (in upper case) make a good hash at a fixed cost.
std::uint32_t IndiceDeTags::Hash(std::uint64_t dobrado, std::string_view nome) {
  std::uint64_t h = dobrado * 0x9E3779B97F4A7C15ULL;
  if (nome.size() > 8) {
    h ^= Maiusculas(Prefixo(nome.data() + nome.size() - 8, 8, nome.data() + nome.size())) * 0xC2B2AE3D27D4EB4FULL;
  }
  h ^= nome.size();
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::int32_t IndiceDeTags::Achar(std::string_view nome, std::uint64_t dobrado, std::uint32_t hash) const {
  if (slots_.empty()) return -1;
  const std::size_t mascara = slots_.size() - 1;
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    const Slot& slot = slots_[i];
    if (slot.id < 0) return -1;
    if (slot.hash != hash || slot.dobrado != dobrado) continue;
    const std::string_view k = nomes_[static_cast<std::size_t>(slot.id)];
    if (k.size() == nome.size() && (k.size() <= 8 || IguaisSemCaixa(k.substr(8), nome.substr(8)))) return slot.id;
  }
}

std::int32_t IndiceDeTags::Id(std::string_view nome) const {
  if (nome.size() > kMaxNome) return -1;
  const std::uint64_t dobrado = Maiusculas(Prefixo(nome.data(), nome.size(), nome.data() + nome.size()));
  return Achar(nome, dobrado, Hash(dobrado, nome));
}

void IndiceDeTags::Construir(std::string_view texto, std::size_t omitirInicio, std::size_t omitirFim) {
  // Distinct names are few: a document holds a few hundred tag names.
  slots_.assign(256, Slot{0, 0, -1});
  nomes_.clear();
  tipos_.clear();
  ocorrencias_.clear();
  inicio_.clear();
  porNome_.clear();
  agrupado_ = false;
  janelaValida_ = false;
  cabeca_.clear();
  cauda_.clear();
  tocados_.clear();
  valido_ = false;
  if (texto.size() >= std::numeric_limits<std::uint32_t>::max()) return;

  ocorrencias_.reserve(texto.size() / 20);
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
    const bool fechamento = p[1] == '/';
    const char* n = p + (fechamento ? 2 : 1);
    if (q < n) continue;  // "</" at the very end cannot happen: q is a delimiter
    const std::string_view nome(n, static_cast<std::size_t>(q - n));
    const std::uint64_t dobrado = Maiusculas(Prefixo(n, nome.size(), fim));
    const std::uint32_t hash = Hash(dobrado, nome);

    std::int32_t id = Achar(nome, dobrado, hash);
    if (id < 0) {
      id = static_cast<std::int32_t>(nomes_.size());
      nomes_.push_back(nome);
      tipos_.push_back(0);
      const std::size_t mascara = slots_.size() - 1;
      std::size_t i = hash & mascara;
      while (slots_[i].id >= 0) i = (i + 1) & mascara;
      slots_[i] = Slot{dobrado, hash, id};
      if (nomes_.size() * 2 > slots_.size()) {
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
    }
    const std::uint8_t tipo = Tipo(fechamento, *q);
    tipos_[static_cast<std::size_t>(id)] |= Bit(tipo);
    ocorrencias_.push_back(Ocorrencia{static_cast<std::uint32_t>(p - d),
                                      (static_cast<std::uint32_t>(id) << 3) | tipo});
  }
  valido_ = true;
}

// Counting sort by name; positions stay ascending inside each name.
void IndiceDeTags::Agrupar() const {
  inicio_.assign(nomes_.size() + 1, 0);
  for (const Ocorrencia& o : ocorrencias_) ++inicio_[(o.idTipo >> 3) + 1];
  for (std::size_t k = 1; k < inicio_.size(); ++k) inicio_[k] += inicio_[k - 1];
  porNome_.resize(ocorrencias_.size());
  std::vector<std::uint32_t> proximo(inicio_.begin(), inicio_.end() - 1);
  for (const Ocorrencia& o : ocorrencias_) porNome_[proximo[o.idTipo >> 3]++] = o;
  agrupado_ = true;
}

void IndiceDeTags::Janela(std::size_t inicio, std::size_t fim) const {
  if (cabeca_.size() != nomes_.size()) {
    cabeca_.assign(nomes_.size(), -1);
    cauda_.assign(nomes_.size(), -1);
    tocados_.clear();
  }
  for (std::int32_t id : tocados_) cabeca_[static_cast<std::size_t>(id)] = -1;
  tocados_.clear();
  const auto antes = [](const Ocorrencia& o, std::size_t p) { return o.pos < p; };
  const auto a = std::lower_bound(ocorrencias_.begin(), ocorrencias_.end(), inicio, antes);
  const auto b = std::lower_bound(a, ocorrencias_.end(), fim, antes);
  janelaPrimeira_ = static_cast<std::size_t>(a - ocorrencias_.begin());
  proximo_.resize(static_cast<std::size_t>(b - a));
  std::int32_t i = 0;
  for (auto o = a; o != b; ++o, ++i) {
    const std::size_t id = o->idTipo >> 3;
    proximo_[static_cast<std::size_t>(i)] = -1;
    if (cabeca_[id] < 0) {
      cabeca_[id] = i;
      tocados_.push_back(static_cast<std::int32_t>(id));
    } else {
      proximo_[static_cast<std::size_t>(cauda_[id])] = i;
    }
    cauda_[id] = i;
  }
  janelaInicio_ = inicio;
  janelaFim_ = fim;
  janelaValida_ = true;
}

}  // namespace nfe
