#include "nfe/IndiceDeTags.h"

#include <cstring>
#include <limits>

namespace nfe {
namespace {

constexpr bool Delimitador(char c) { return c == '>' || c == ' ' || c == ':'; }

constexpr char Maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::uint32_t Hash(std::string_view s, bool semCaixa) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    h ^= static_cast<unsigned char>(semCaixa ? Maiuscula(c) : c);
    h *= 16777619u;
  }
  return h;
}

bool Iguais(std::string_view a, std::string_view b, bool semCaixa) {
  if (a.size() != b.size()) return false;
  if (!semCaixa) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Maiuscula(a[i]) != Maiuscula(b[i])) return false;
  }
  return true;
}

}  // namespace

bool IndiceDeTags::NomeIndexavel(std::string_view nome) {
  if (nome.empty() || nome.size() > kMaxNome) return false;
  for (char c : nome) {
    if (Delimitador(c)) return false;
  }
  return true;
}

void IndiceDeTags::Tabela::Limpar() {
  slots.assign(64, -1);
  chaves.clear();
  hashes.clear();
  inicio.clear();
  posicoes.clear();
}

std::int32_t IndiceDeTags::Tabela::Achar(std::string_view chave, std::uint32_t hash, bool semCaixa) const {
  if (slots.empty()) return -1;
  const std::size_t mascara = slots.size() - 1;
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    const std::int32_t id = slots[i];
    if (id < 0) return -1;
    const auto k = static_cast<std::size_t>(id);
    if (hashes[k] == hash && Iguais(chaves[k], chave, semCaixa)) return id;
  }
}

std::int32_t IndiceDeTags::Tabela::Inserir(std::string_view chave, std::uint32_t hash, bool semCaixa) {
  const std::int32_t achado = Achar(chave, hash, semCaixa);
  if (achado >= 0) return achado;
  if ((chaves.size() + 1) * 2 > slots.size()) {
    slots.assign(slots.size() * 2, -1);
    const std::size_t mascara = slots.size() - 1;
    for (std::size_t k = 0; k < chaves.size(); ++k) {
      std::size_t i = hashes[k] & mascara;
      while (slots[i] >= 0) i = (i + 1) & mascara;
      slots[i] = static_cast<std::int32_t>(k);
    }
  }
  const std::size_t mascara = slots.size() - 1;
  std::size_t i = hash & mascara;
  while (slots[i] >= 0) i = (i + 1) & mascara;
  const auto id = static_cast<std::int32_t>(chaves.size());
  slots[i] = id;
  chaves.push_back(chave);
  hashes.push_back(hash);
  return id;
}

std::span<const std::uint32_t> IndiceDeTags::Tabela::Posicoes(std::int32_t id) const {
  if (id < 0) return {};
  const auto k = static_cast<std::size_t>(id);
  return std::span<const std::uint32_t>(posicoes.data() + inicio[k], inicio[k + 1] - inicio[k]);
}

void IndiceDeTags::Construir(std::string_view texto) {
  exatas_.Limpar();
  semCaixa_.Limpar();
  valido_ = false;
  if (texto.size() >= std::numeric_limits<std::uint32_t>::max()) return;

  struct Entrada {
    std::uint32_t pos;
    std::int32_t exata;
    std::int32_t semCaixa;
  };
  std::vector<Entrada> entradas;
  const char* d = texto.data();
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    const void* achado = std::memchr(d + i, '<', n - i);
    if (achado == nullptr) break;
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(achado) - d);
    i = pos + 1;
    // The run is bounded, so a text of '<' without delimiters stays linear.
    const std::size_t limite = std::min(n, pos + 1 + kMaxNome + 1);
    std::size_t j = pos + 1;
    while (j < limite && !Delimitador(d[j])) ++j;
    if (j >= limite) continue;
    const std::string_view chave(d + pos + 1, j - pos);  // name plus delimiter
    Entrada e{static_cast<std::uint32_t>(pos), exatas_.Inserir(chave, Hash(chave, false), false), -1};
    if (d[j] == '>') e.semCaixa = semCaixa_.Inserir(chave, Hash(chave, true), true);
    entradas.push_back(e);
  }

  // Counting sort by key; positions stay ascending inside each key.
  auto distribuir = [&entradas](Tabela& t, auto campo) {
    t.inicio.assign(t.chaves.size() + 1, 0);
    for (const Entrada& e : entradas) {
      const std::int32_t id = e.*campo;
      if (id >= 0) ++t.inicio[static_cast<std::size_t>(id) + 1];
    }
    for (std::size_t k = 1; k < t.inicio.size(); ++k) t.inicio[k] += t.inicio[k - 1];
    t.posicoes.resize(t.inicio.back());
    std::vector<std::uint32_t> proximo(t.inicio.begin(), t.inicio.end() - 1);
    for (const Entrada& e : entradas) {
      const std::int32_t id = e.*campo;
      if (id >= 0) t.posicoes[proximo[static_cast<std::size_t>(id)]++] = e.pos;
    }
  };
  distribuir(exatas_, &Entrada::exata);
  distribuir(semCaixa_, &Entrada::semCaixa);
  valido_ = true;
}

std::span<const std::uint32_t> IndiceDeTags::Exatas(std::string_view chave) const {
  return exatas_.Posicoes(exatas_.Achar(chave, Hash(chave, false), false));
}

std::span<const std::uint32_t> IndiceDeTags::SemCaixa(std::string_view chave) const {
  return semCaixa_.Posicoes(semCaixa_.Achar(chave, Hash(chave, true), true));
}

}  // namespace nfe
