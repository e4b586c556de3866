#include "portal/CapturaPagina.h"

#include "nfe/Texto.h"

namespace portal {
namespace {

// Removes every "&nbsp;" in one pass, ignoring case; what a removal brings
// together is not looked at again.
std::string SemNbsp(std::string_view linha) {
  constexpr std::string_view kNbsp = "&nbsp;";
  std::string r;
  r.reserve(linha.size());
  std::size_t i = 0;
  while (i < linha.size()) {
    if (linha[i] == '&' && nfe::texto::IguaisSemCaixa(linha.substr(i, kNbsp.size()), kNbsp)) {
      i += kNbsp.size();
    } else {
      r.push_back(linha[i]);
      ++i;
    }
  }
  return r;
}

bool Vazia(std::string_view linha) { return nfe::texto::Aparar(linha).empty(); }

bool LinhaDeScript(std::string_view linha) {
  return linha.find("function") != std::string_view::npos || linha.find("document") != std::string_view::npos ||
         linha.find('{') != std::string_view::npos || linha.find('}') != std::string_view::npos;
}

}  // namespace

std::string RemoverTags(std::string_view texto) {
  // Deleting the first tag never exposes an earlier "<", so one scan from
  // the left does what the repeated search does.
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t abre = texto.find('<', i);
    if (abre == std::string_view::npos) break;
    const std::size_t fecha = texto.find('>', abre + 1);
    if (fecha == std::string_view::npos) break;
    r.append(texto.substr(i, abre - i));
    i = fecha + 1;
  }
  if (i < texto.size()) r.append(texto.substr(i));
  return r;
}

std::string CapturarTexto(std::string_view corpoHTML) {
  const std::string texto = RemoverTags(corpoHTML);
  std::string r;
  std::string_view resto = texto;
  while (!resto.empty()) {
    const std::size_t fim = resto.find_first_of("\r\n");
    const std::string_view linha = resto.substr(0, fim);
    if (fim == std::string_view::npos) {
      resto = {};
    } else {
      const bool crlf = resto[fim] == '\r' && fim + 1 < resto.size() && resto[fim + 1] == '\n';
      resto.remove_prefix(fim + (crlf ? 2 : 1));
    }
    const std::string limpa = SemNbsp(linha);
    if (Vazia(limpa) || LinhaDeScript(limpa)) continue;
    r += limpa;
    r += "\r\n";
  }
  return r;
}

}  // namespace portal
