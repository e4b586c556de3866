#include "danfe/Code128.h"

#include <array>
#include <numeric>

#include "nfe/Erro.h"

namespace danfe {
namespace {

// Bar and space widths of the values 0..105, then the stop pattern (7 elements).
constexpr std::array<const char*, 107> kPadroes = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kCodeC = 99, kCodeB = 100, kCodeA = 101;
constexpr int kStartA = 103, kStartB = 104, kStartC = 105;

enum class Subconjunto { A, B, C };

bool Digito(char c) { return c >= '0' && c <= '9'; }
// Subset A holds ASCII 32..95 (no lower case); B holds 32..127.
bool EmA(char c) { return c >= 32 && c <= 95; }

// Length of the run of digits starting at i.
std::size_t Digitos(std::string_view t, std::size_t i) {
  std::size_t n = 0;
  while (i + n < t.size() && Digito(t[i + n])) ++n;
  return n;
}

// A or B for the character at i: A while the letters ahead need no lower case.
Subconjunto LetrasPara(std::string_view t, std::size_t i) {
  for (; i < t.size() && !Digito(t[i]); ++i)
    if (!EmA(t[i])) return Subconjunto::B;
  return Subconjunto::A;
}


}  // namespace

std::vector<int> SimbolosCode128(std::string_view t) {
  if (t.empty()) throw nfe::Erro("Código de barras sem conteúdo.");
  for (char c : t)
    if (c < 32 || c > 126) throw nfe::Erro("Caractere impróprio para o código de barras CODE-128.");

  std::vector<int> v;
  Subconjunto atual;
  // Digits go in pairs in subset C when at least four come in a row (or the
  // whole text is an even run of them): for fewer a switch costs more than it saves.
  std::size_t i = 0;
  const std::size_t inicial = Digitos(t, 0);
  if (inicial >= 4 || (inicial == t.size() && inicial % 2 == 0)) {
    atual = Subconjunto::C;
    v.push_back(kStartC);
  } else {
    atual = LetrasPara(t, 0);
    v.push_back(atual == Subconjunto::A ? kStartA : kStartB);
  }
  while (i < t.size()) {
    if (atual == Subconjunto::C) {
      if (Digitos(t, i) >= 2) {
        v.push_back((t[i] - '0') * 10 + (t[i + 1] - '0'));
        i += 2;
        continue;
      }
      atual = LetrasPara(t, i);
      v.push_back(atual == Subconjunto::A ? kCodeA : kCodeB);
      continue;
    }
    const std::size_t n = Digitos(t, i);
    // An odd run goes one digit in A/B first, so C gets whole pairs.
    if (n >= 4 && n % 2 == 0) {
      atual = Subconjunto::C;
      v.push_back(kCodeC);
      continue;
    }
    const char c = t[i];
    if (atual == Subconjunto::A && !EmA(c)) {
      atual = Subconjunto::B;
      v.push_back(kCodeB);
    }
    v.push_back(c - 32);  // the same value in A (32..95) and in B
    ++i;
  }
  long soma = v[0];
  for (std::size_t k = 1; k < v.size(); ++k) soma += static_cast<long>(k) * v[k];
  v.push_back(static_cast<int>(soma % 103));
  return v;
}

std::vector<int> BarrasCode128(std::string_view texto) {
  std::vector<int> larguras;
  auto acrescentar = [&](const char* p) {
    for (; *p; ++p) larguras.push_back(*p - '0');
  };
  for (int s : SimbolosCode128(texto)) acrescentar(kPadroes[static_cast<std::size_t>(s)]);
  acrescentar(kPadroes[106]);
  return larguras;
}

int ModulosCode128(std::string_view texto) {
  const auto b = BarrasCode128(texto);
  return std::accumulate(b.begin(), b.end(), 0);
}

}  // namespace danfe
