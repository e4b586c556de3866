#include "nfe/IndiceDeTags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "nfe/Texto.h"

namespace nfe {
namespace {


constexpr std::array<bool, 256> kDelimitador = [] {
  std::array<bool, 256> t{};
  t['>'] = t[' '] = t[':'] = true;
  return t;
}();

constexpr bool Delimitador(char c) { return kDelimitador[static_cast<unsigned char>(c)]; }

using indice::kAltos;
using indice::kUns;
using indice::Maiusculas;
using indice::Prefixo;

// The first '<' in [p, fim), eight bytes at a time, or fim.
const char* ProximoMenor(const char* p, const char* fim) {
#ifdef __SSE2__
  // Sixteen at a time where the vector unit is there (always on x86-64):
  // indentation between tags is long.
  const __m128i menores = _mm_set1_epi8('<');
  while (fim - p >= 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto marcas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, menores)));
    if (marcas != 0) return p + __builtin_ctz(marcas);
    p += 16;
  }
#endif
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

void IndiceDeTags::Construir(std::string_view texto, std::size_t omitirInicio, std::size_t omitirFim) {
  // Distinct names are few: a document holds a few hundred tag names.
  slots_.assign(256, Slot{0, 0, -1});
  lembrados_.clear();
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
  std::array<std::int32_t, 32> pilha{};  // ids of the start tags still open, innermost last
  std::size_t abertas = 0;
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
    std::int32_t id = -1;
    if (fechamento) {
      // An end tag mostly closes the last start tag still open (or the one
      // before it, past a tag never closed): its name is known then.
      for (std::size_t k = 0; k < 2 && k < abertas; ++k) {
        const std::int32_t candidato = pilha[abertas - 1 - k];
        if (nomes_[static_cast<std::size_t>(candidato)] == nome) {
          id = candidato;
          abertas -= k + 1;
          break;
        }
      }
    }
    if (id < 0) id = Registrar(nome, fim);
    if (!fechamento && q[-1] != '/' && n[0] != '?' && n[0] != '!') {
      if (abertas == pilha.size()) {
        std::copy(pilha.begin() + 1, pilha.end(), pilha.begin());  // the deepest forgotten first
        --abertas;
      }
      pilha[abertas++] = id;
    }
    const std::uint8_t tipo = Tipo(fechamento, *q);
    tipos_[static_cast<std::size_t>(id)] |= Bit(tipo);
    ocorrencias_.push_back(Ocorrencia{static_cast<std::uint32_t>(p - d),
                                      (static_cast<std::uint32_t>(id) << 3) | tipo});
  }
  valido_ = true;
}

// The id of `nome`, a name new to the index getting the next one.
std::int32_t IndiceDeTags::Registrar(std::string_view nome, const char* fim) {
  const std::uint64_t dobrado = Maiusculas(Prefixo(nome.data(), nome.size(), fim));
  const std::uint32_t hash = Hash(dobrado, nome);
  std::int32_t id = Achar(nome, dobrado, hash);
  if (id >= 0) return id;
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
  return id;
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
