/*
 * Compares the sum of the counted items with the declared product total, after a plain text search
 * has confirmed that the totals group exists. The search comes first because a missing group would
 * otherwise look like a mere difference in values. The result carries what Mensagem needs to word
 * either case.
 */
#include "nfe/Consistencia.h"

#include "nfe/FormatoNumero.h"
#include "nfe/Localidade.h"

namespace nfe {

namespace {

// True when the text holds a "total" element, with or without a namespace
// prefix ("<total>", "<total xmlns=...>", "<nfe:total>").
bool TemGrupoTotal(std::string_view xml) {
  constexpr std::string_view kNome = "total";
  for (std::size_t p = xml.find(kNome); p != std::string_view::npos; p = xml.find(kNome, p + 1)) {
    const std::size_t fim = p + kNome.size();
    if (p == 0 || fim >= xml.size()) continue;
    const char antes = xml[p - 1];
    const char depois = xml[fim];
    // Turns away longer words ending in "total" and closing tags, whose preceding character is a
    // letter or a slash.
    if (antes != '<' && antes != ':') continue;
    if (antes == ':') {
      // The prefix must itself follow a "<".
      std::size_t i = p - 1;
      while (i > 0 && xml[i - 1] != '<' && xml[i - 1] != '/' && xml[i - 1] != '>' && xml[i - 1] != ' ') --i;
      if (i == 0 || xml[i - 1] != '<') continue;
    }
    if (depois == '>' || depois == ' ' || depois == '\t' || depois == '\r' || depois == '\n') return true;
  }
  return false;
}

}  // namespace

std::string DivergenciaTotais::Mensagem() const {
  if (semTotal) return "A nota não tem o grupo de totais (total): o arquivo está incompleto ou corrompido";
  const Localidade br = Localidade::Brasileira();
  return "A soma dos itens (" + FormatarNumero(somaItens, "#,##0.00", br) +
         ") difere do total dos produtos da nota (" + FormatarNumero(totalProdutos, "#,##0.00", br) + ")";
}

std::optional<DivergenciaTotais> VerificarTotais(const TNFe& nfe, std::string_view xmlDocumento) {
  DivergenciaTotais d;
  if (!TemGrupoTotal(xmlDocumento)) {
    // The two sums stay at their defaults here; Mensagem tests semTotal first and does not print
    // them.
    d.semTotal = true;
    return d;
  }
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const TProd& prod = nfe.Det[i].Prod;
    if (prod.IndTot == TIndicadorTotal::itSomaTotalNFe) d.somaItens = d.somaItens + prod.vProd;
  }
  d.totalProdutos = nfe.Total.ICMSTot.vProd;
  // Equality is exact, with no tolerance for rounding.
  if (d.somaItens == d.totalProdutos) return std::nullopt;
  return d;
}

}  // namespace nfe
