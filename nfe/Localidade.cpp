/*
 * Picks the separators and the date and time patterns the program uses, then writes and reads
 * dates by them. Unless the setting means the Brazilian form, C library locale data is translated
 * from strftime patterns into letter runs such as dd/mm/yyyy. Formatar prints by those runs, while
 * LerDataCurta takes only the field order from them. The process-wide instance is built on first
 * use and then stays fixed.
 */
#include "nfe/Localidade.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

#include "nfe/Texto.h"

namespace nfe {
namespace {

std::string DoisDigitos(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Turns a strftime pattern ("%d/%m/%Y") into the suite's pattern ("dd/mm/yyyy").
std::string PadraoDeStrftime(std::string_view f, bool hora) {
  // Conversions without a case here are dropped. A flag after % is consumed as if it were one, so
  // "%-d.%-m.%Y" becomes "d.m.yyyy", which prints day and month unpadded.
  std::string r;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 >= f.size()) {
      r += f[i];
      continue;
    }
    switch (f[++i]) {
      case 'd': case 'e': r += "dd"; break;
      case 'm': r += "mm"; break;
      case 'y': r += "yy"; break;
      case 'Y': r += "yyyy"; break;
      case 'H': case 'I': r += "hh"; break;
      case 'M': r += hora ? "nn" : "mm"; break;
      case 'S': r += "ss"; break;
      case 'p': break;
      case 'T': r += "hh:nn:ss"; break;
      case 'D': r += "mm/dd/yy"; break;
      case 'F': r += "yyyy-mm-dd"; break;
      default: break;
    }
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

Localidade LerDoSistema(const char* nome) {
  // Each Brazilian default stays unless a usable value replaces it: an unknown locale, an empty
  // pattern or a multi-byte separator changes nothing.
  Localidade loc = Localidade::Brasileira();
  locale_t l = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, nome, static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return loc;
  const char* dec = nl_langinfo_l(RADIXCHAR, l);
  const char* mil = nl_langinfo_l(THOUSEP, l);
  if (dec && dec[0] && !dec[1]) loc.separadorDecimal = dec[0];
  // Without a thousands separator, the locale gets the opposite of its decimal mark, so the two
  // stay distinct.
  if (mil && mil[0] && !mil[1]) loc.separadorMilhar = mil[0];
  else if (mil && !mil[0]) loc.separadorMilhar = loc.separadorDecimal == '.' ? ',' : '.';
  if (const char* df = nl_langinfo_l(D_FMT, l); df && df[0]) loc.formatoDataCurta = PadraoDeStrftime(df, false);
  if (const char* tf = nl_langinfo_l(T_FMT, l); tf && tf[0]) loc.formatoHoraLonga = PadraoDeStrftime(tf, true);
  // The nl_langinfo_l strings belong to this locale, so it is freed only after loc has taken its
  // copies.
  freelocale(l);
  return loc;
}

std::string Formatar(const PartesDataHora& p, std::string_view padrao) {
  std::string r;
  bool depoisDeHora = false;
  for (std::size_t i = 0; i < padrao.size();) {
    // Run length picks the form, ignoring letter case: for 5 March "d/m" gives "5/3" and "dd/mm"
    // gives "05/03".
    const char c = texto::Minuscula(padrao[i]);
    std::size_t n = 1;
    while (i + n < padrao.size() && texto::Minuscula(padrao[i + n]) == c) ++n;
    switch (c) {
      case 'd': r += n >= 2 ? DoisDigitos(p.dia) : std::to_string(p.dia); break;
      case 'm':
        if (depoisDeHora) r += n >= 2 ? DoisDigitos(p.minuto) : std::to_string(p.minuto);
        else r += n >= 2 ? DoisDigitos(p.mes) : std::to_string(p.mes);
        break;
      case 'n': r += n >= 2 ? DoisDigitos(p.minuto) : std::to_string(p.minuto); break;
      case 'y': {
        if (n >= 3) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%04d", p.ano);
          r += buf;
        } else {
          r += DoisDigitos(p.ano % 100);
        }
        break;
      }
      case 'h': r += n >= 2 ? DoisDigitos(p.hora) : std::to_string(p.hora); break;
      case 's': r += n >= 2 ? DoisDigitos(p.segundo) : std::to_string(p.segundo); break;
      default: r.append(padrao.substr(i, n)); break;
    }
    // "mm" right after an hour (separators aside) means minutes.
    if (c == 'h') depoisDeHora = true;
    else if (c == 'd' || c == 'm' || c == 'n' || c == 'y' || c == 's') depoisDeHora = false;
    i += n;
  }
  return r;
}

}  // namespace

Localidade Localidade::Brasileira() { return Localidade{}; }

bool Localidade::SegueOutraLocalidade(const char* valor) {
  if (!valor || !*valor) return false;
  const std::string v = texto::Minusculas(valor);
  return v != "brasil" && v != "pt_br" && v != "pt_br.utf-8" && v != "pt_br.utf8";
}

Localidade Localidade::DaConfiguracao(const char* valor) {
  if (!SegueOutraLocalidade(valor)) return Brasileira();
  // An empty name makes newlocale follow the environment. Other names keep their letter case,
  // which can matter to the system; only the comparison is lowercased.
  return LerDoSistema(texto::Minusculas(valor) == "sistema" ? "" : valor);
}

const Localidade& Localidade::Sistema() {
  static const Localidade loc = DaConfiguracao(std::getenv("KORVANE_LOCALIDADE"));
  return loc;
}

std::string DataCurta(DataHora d, const Localidade& loc) { return Formatar(d.Partes(), loc.formatoDataCurta); }

std::string HoraLonga(DataHora d, const Localidade& loc) { return Formatar(d.Partes(), loc.formatoHoraLonga); }

std::optional<DataHora> LerDataCurta(std::string_view texto, const Localidade& loc) {
  texto = texto::Aparar(texto);
  // The order of day, month and year comes from the pattern; the separators
  // may be any non-digit.
  std::string ordem;
  for (char c : loc.formatoDataCurta) {
    const char l = texto::Minuscula(c);
    // Keeps each letter's first appearance: "yyyy-mm-dd" gives "ymd".
    if ((l == 'd' || l == 'm' || l == 'y') && ordem.find(l) == std::string::npos) ordem += l;
  }
  if (ordem.size() != 3) ordem = "dmy";
  int valores[3] = {0, 0, 0};
  int digitos[3] = {0, 0, 0};
  std::size_t campo = 0;
  bool emNumero = false;
  for (char c : texto) {
    if (c >= '0' && c <= '9') {
      // A fourth number must stop here, before it indexes past the arrays.
      if (campo >= 3) return std::nullopt;
      if (digitos[campo] >= 4) return std::nullopt;
      valores[campo] = valores[campo] * 10 + (c - '0');
      ++digitos[campo];
      emNumero = true;
    } else {
      // A separator must directly follow a digit, so "15//03/2015" is refused.
      if (!emNumero) return std::nullopt;
      emNumero = false;
      ++campo;
    }
  }
  if (!emNumero || campo != 2) return std::nullopt;
  int dia = 0, mes = 0, ano = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (ordem[i] == 'd') dia = valores[i];
    if (ordem[i] == 'm') mes = valores[i];
    if (ordem[i] == 'y') {
      ano = valores[i];
      // The count of typed digits decides, not the value: "49" becomes 2049, "50" becomes 1950,
      // and "0049" stays 49.
      if (digitos[i] <= 2) ano += ano < 50 ? 2000 : 1900;
    }
  }
  return DataHora::DePartes(ano, mes, dia);
}

}  // namespace nfe
