#include "ui/Numeros.h"

#include <cmath>
#include <limits>

#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"
#include "ui/Aparencia.h"

namespace ui {

namespace {
constexpr const char* kMascaraDinheiro = "#,##0.00";
// An invoice's quantities carry up to 4 decimals and its unit prices up to
// 10: the mask keeps them all, and never fewer than 2.
constexpr const char* kMascaraQuantidade = "#,##0.00########";
}  // namespace

QString TextoDinheiro(nfe::Moeda valor, const nfe::Localidade& loc) {
  return Qs(nfe::FormatarNumero(valor, kMascaraDinheiro, loc));
}

QString TextoQuantidade(double valor, const nfe::Localidade& loc) {
  return Qs(nfe::FormatarNumero(valor, kMascaraQuantidade, loc));
}

FormatoTexto FormatoDinheiro(const nfe::Localidade& loc) {
  return [loc](const QString& texto) {
    const std::string t = Us(texto);
    // Exactly, from the decimal text; an exponent form goes through a double.
    if (const auto m = nfe::Moeda::DeTexto(t, loc.separadorDecimal)) return TextoDinheiro(*m, loc);
    const double v = nfe::TextoParaNumeroPadrao(t, std::numeric_limits<double>::quiet_NaN(), loc);
    return std::isfinite(v) ? TextoDinheiro(nfe::Moeda(v), loc) : texto;
  };
}

FormatoTexto FormatoQuantidade(const nfe::Localidade& loc) {
  return [loc](const QString& texto) {
    const double v = nfe::TextoParaNumeroPadrao(Us(texto), std::numeric_limits<double>::quiet_NaN(), loc);
    return std::isfinite(v) ? TextoQuantidade(v, loc) : texto;
  };
}

}  // namespace ui
