/*
 * Turns numbers into display text through fixed masks, and turns typed figures back into text a
 * field can take. The formatter factories return closures that parse a field's text, pass the
 * value to the matching text function and fall back to the original text when no finite number
 * results. Typed input takes a separate path that works on characters alone, so no digit is
 * rounded.
 */
#include "ui/Numeros.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"
#include "ui/Aparencia.h"

#include <QStringList>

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

// The closure keeps its own copy of loc, so it can outlive the argument.
FormatoTexto FormatoDinheiro(const nfe::Localidade& loc) {
  return [loc](const QString& texto) {
    const std::string t = Us(texto);
    // Exactly, from the decimal text; an exponent form goes through a double.
    if (const auto m = nfe::Moeda::DeTexto(t, loc.separadorDecimal)) return TextoDinheiro(*m, loc);
    // NaN is the default for unreadable text, so one isfinite test rejects it along with
    // infinities.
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

QString LerNumeroDigitado(const QString& texto, const nfe::Localidade& loc) {
  const QString t = texto.trimmed();
  const QChar decimal = QLatin1Char(loc.separadorDecimal), milhar = QLatin1Char(loc.separadorMilhar);
  if (t.isEmpty() || decimal == milhar) return texto;
  const qsizetype marca = t.indexOf(decimal);
  if (marca >= 0 && t.indexOf(decimal, marca + 1) >= 0) return texto;  // two decimal marks
  QString inteira = marca >= 0 ? t.left(marca) : t;
  // The fraction keeps its leading decimal mark: "1.234,5" splits into "1.234" and ",5", and
  // rejoins without adding one.
  const QString fracao = marca >= 0 ? t.mid(marca) : QString();
  if (fracao.contains(milhar)) return texto;
  const QStringList grupos = inteira.split(milhar);
  if (grupos.size() == 1) return t;
  QString sinal;
  QString primeiro = grupos.front();
  if (primeiro.startsWith(QLatin1Char('-'))) {
    sinal = QStringLiteral("-");
    primeiro = primeiro.mid(1);
  }
  const auto digitos = [](const QString& g) {
    return !g.isEmpty() && std::all_of(g.begin(), g.end(), [](QChar c) { return c.isDigit(); });
  };
  // The first group needs one to three digits, later ones exactly three: "1.234" becomes "1234",
  // but "1234.567" fails on its first group and ends as "1234,567".
  bool milhares = digitos(primeiro) && primeiro.size() <= 3;
  for (qsizetype i = 1; i < grupos.size(); ++i) milhares = milhares && grupos[i].size() == 3 && digitos(grupos[i]);
  if (milhares) return sinal + primeiro + grupos.mid(1).join(QString()) + fracao;
  // "12.5": the point meant as the decimal mark.
  if (grupos.size() == 2 && marca < 0 && digitos(grupos[1]) && (primeiro.isEmpty() || digitos(primeiro)))
    return sinal + primeiro + decimal + grupos[1];
  // "1.23,4" ends here: its short group rules out thousands, and the comma already is the decimal
  // mark.
  return texto;
}

FormatoTexto LeituraNumero(const nfe::Localidade& loc) {
  return [loc](const QString& texto) { return LerNumeroDigitado(texto, loc); };
}

}  // namespace ui
