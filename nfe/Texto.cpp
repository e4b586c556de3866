/*
 * Holds the text helpers that build new strings; only SubstituirTodos changes its argument, and it
 * leaves a text without matches untouched.
 */
#include "nfe/Texto.h"

#include "nfe/Utf8.h"

namespace nfe::texto {

std::string Maiusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) c = Maiuscula(c);
  return r;
}

std::string Minusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) c = Minuscula(c);
  return r;
}

void SubstituirTodos(std::string& texto, std::string_view de, std::string_view por) {
  if (de.empty()) return;
  std::size_t p = texto.find(de);
  if (p == std::string::npos) return;
  // Built once instead of replacing in place: linear however many there are.
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  // The search resumes after the match: "aaa" with "aa" replaced by "b" gives "ba".
  for (; p != std::string::npos; p = texto.find(de, i)) {
    r.append(texto, i, p - i);
    r += por;
    i = p + de.size();
  }
  r.append(texto, i);
  texto = std::move(r);
}

std::string CompletarComZeros(std::string_view texto, std::size_t largura) {
  const std::size_t n = utf8::Contar(texto);
  std::string r;
  // Tested before subtracting, as unsigned values would wrap around. "7" at width 3 becomes "007".
  if (n < largura) r.assign(largura - n, '0');
  r += texto;
  return r;
}

}  // namespace nfe::texto
