/*
 * Converts a Valor between text, numbers, dates, money and booleans. Each public ValorPara
 * function visits the variant with a local struct that has one overload per stored kind. Text goes
 * through a strict parser that returns an empty optional on bad input, which the overload turns
 * into an ErroConversao through NaoConverte. ConverterValor sits on top: it settles nulls and
 * blanks first, then picks the conversion from the field type. Nothing is kept between calls; the
 * locale is passed in each time.
 */
#include "app/ConversaoValor.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "nfe/Erro.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Texto.h"

namespace app {
namespace {

using nfe::texto::Aparar;

// The text is quoted as received, so "abc" gives "'abc' não é um valor inteiro válido." Being
// noreturn lets callers dereference their optional right after the check and lets the boolean
// overload end without a return.
[[noreturn]] void NaoConverte(std::string_view texto, const char* oque) {
  throw nfe::ErroConversao("'" + std::string(texto) + "' não é " + oque + ".");
}

// Strict locale number: sign, digits, the locale's decimal separator, an
// optional exponent. from_chars does not depend on the C locale, which Qt
// sets from the environment.
std::optional<double> LerFloat(std::string_view texto, const nfe::Localidade& loc) {
  std::string t(Aparar(texto));
  if (t.empty()) return 0.0;
  bool ponto = false;
  // Rewrites the locale's separator to the point from_chars expects. With a comma as separator
  // "12,5" becomes "12.5", while "1.234,5" is rejected at its point and "1,2,3" at its second
  // comma, so thousands separators are never accepted.
  for (char& c : t) {
    if (c == loc.separadorDecimal) {
      if (ponto) return std::nullopt;
      c = '.';
      ponto = true;
    } else if (c == '.') {
      return std::nullopt;  // a point that is not the locale's separator
    }
  }
  const char* ini = t.data();
  // from_chars takes a leading minus but not a plus, so the plus is stepped over here.
  if (*ini == '+') ++ini;
  double v = 0;
  auto [fim, erro] = std::from_chars(ini, t.data() + t.size(), v, std::chars_format::general);
  // The number must use up the whole text, which rejects "12x". from_chars also reads "inf" and
  // "nan", so the result must be finite too.
  if (erro != std::errc() || fim != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Accepts whole numbers only: "12,0" stops at the comma and is rejected, and a number too large
// for 64 bits fails through the error code instead of wrapping. Blank text is 0.
std::optional<std::int64_t> LerInteiro(std::string_view texto) {
  std::string_view t = Aparar(texto);
  if (t.empty()) return 0;
  if (t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

// "yyyy-mm-dd" with an optional " hh:mm[:ss[.zzz]]" (or "T"): the form the
// engines write dates in.
std::optional<nfe::DataHora> LerIso(std::string_view t) {
  // Reads exactly n digits at pos and writes out only on success; a text that is too short fails
  // before any character is read.
  auto num = [&](std::size_t pos, std::size_t n, int& out) {
    if (pos + n > t.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      v = v * 10 + (t[i] - '0');
    }
    out = v;
    return true;
  };
  nfe::PartesDataHora p;
  // The length test comes first because it makes the reads of positions 4 and 7 valid.
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  if (!num(0, 4, p.ano) || !num(5, 2, p.mes) || !num(8, 2, p.dia)) return std::nullopt;
  if (t.size() > 10) {
    // Sixteen characters are the shortest text with hours and minutes ("2024-05-01 08:30"), so a
    // separator after the date with less behind it is rejected, and position 13 is only read once
    // it exists.
    if ((t[10] != ' ' && t[10] != 'T') || t.size() < 16 || t[13] != ':') return std::nullopt;
    if (!num(11, 2, p.hora) || !num(14, 2, p.minuto)) return std::nullopt;
    std::size_t pos = 16;
    if (pos < t.size() && t[pos] == ':') {
      if (!num(pos + 1, 2, p.segundo)) return std::nullopt;
      pos += 3;
      if (pos < t.size() && t[pos] == '.') {
        int ms = 0, n = 0;
        // Keeps the first three fraction digits and skips the rest without rounding: ".123456"
        // gives 123. Shorter fractions are padded below, so ".5" becomes 5, then 50, then 500
        // milliseconds.
        for (++pos; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, ++n)
          if (n < 3) ms = ms * 10 + (t[pos] - '0');
        for (; n < 3; ++n) ms *= 10;
        p.milissegundo = ms;
      }
    }
    // A zone suffix ("+00", "Z") is ignored: the suite's dates are local.
  }
  return nfe::DataHora::DePartes(p);
}

// Tries the engines' ISO form first and falls back to the locale's short date, so both database
// text and typed text are understood. Blank text gives the default DataHora, not a failure.
std::optional<nfe::DataHora> LerDataHora(std::string_view texto, const nfe::Localidade& loc) {
  std::string_view t = Aparar(texto);
  if (t.empty()) return nfe::DataHora();
  if (auto iso = LerIso(t)) return iso;
  // Without a space, find returns npos and substr then takes the whole text as the date.
  const auto espaco = t.find(' ');
  auto data = nfe::LerDataCurta(t.substr(0, espaco), loc);
  if (!data) return std::nullopt;
  if (espaco == std::string_view::npos) return data;
  // Time "h:m[:s]" after the date.
  int partes[3] = {0, 0, 0};
  // n counts the colons and is also the index of the part being filled; digito tells whether that
  // part has a digit yet, which stops "8::30" at its second colon.
  int n = 0;
  bool digito = false;
  for (char c : Aparar(t.substr(espaco))) {
    if (c >= '0' && c <= '9') {
      if (n >= 3) return std::nullopt;
      partes[n] = partes[n] * 10 + (c - '0');
      digito = true;
    } else if (c == ':' && digito) {
      ++n;
      digito = false;
    } else {
      return std::nullopt;
    }
  }
  // Needs at least one colon and a digit after the last one: "8:30" passes with seconds 0, while
  // "8" and "8:" are rejected.
  if (!digito || n < 1) return std::nullopt;
  auto p = data->Partes();
  return nfe::DataHora::DePartes(p.ano, p.mes, p.dia, partes[0], partes[1], partes[2]);
}

std::int64_t ArredondarParInteiro(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode: half to even
  // The limit lies just below the 64-bit maximum of about 9.223e18, so the cast is always defined.
  // The condition is written negated so that NaN, which fails every comparison, also raises.
  if (!(r >= -9.2e18 && r <= 9.2e18)) throw nfe::ErroConversao("Valor fora da faixa de um inteiro.");
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::string ValorParaTexto(const Valor& valor, const nfe::Localidade& loc) {
  struct V {
    const nfe::Localidade& loc;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& t) const { return t; }
    std::string operator()(double d) const { return nfe::FormatarNumero(d, "", loc); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(nfe::Moeda m) const { return m.TextoCurto(loc.separadorDecimal); }
    std::string operator()(nfe::DataHora d) const {
      if (d.Vazia()) return {};
      std::string r = nfe::DataCurta(d, loc);
      // A time of zero is left out, so a date at midnight is written as the date alone.
      if (d.SoHora().Valor() != 0) r += " " + nfe::HoraLonga(d, loc);
      return r;
    }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  };
  return std::visit(V{loc}, valor.dado());
}

double ValorParaFloat(const Valor& valor, const nfe::Localidade& loc) {
  struct V {
    const nfe::Localidade& loc;
    double operator()(std::monostate) const { return 0; }
    double operator()(const std::string& t) const {
      auto v = LerFloat(t, loc);
      if (!v) NaoConverte(t, "um valor numérico válido");
      return *v;
    }
    double operator()(double d) const { return d; }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(nfe::Moeda m) const { return m.ParaDouble(); }
    double operator()(nfe::DataHora d) const { return d.Valor(); }
    double operator()(bool b) const { return b ? 1 : 0; }
  };
  return std::visit(V{loc}, valor.dado());
}

// Fractions depend on the source kind: the double 2.5 rounds to 2 and 3.5 to 4, but the text "2,5"
// raises, because text must already be a whole number.
std::int64_t ValorParaInteiro(const Valor& valor, const nfe::Localidade& loc) {
  struct V {
    const nfe::Localidade& loc;
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(const std::string& t) const {
      auto v = LerInteiro(t);
      if (!v) NaoConverte(t, "um valor inteiro válido");
      return *v;
    }
    std::int64_t operator()(double d) const { return ArredondarParInteiro(d); }
    std::int64_t operator()(std::int64_t i) const { return i; }
    std::int64_t operator()(nfe::Moeda m) const {
      // Half to even on the fixed-point value, without a double.
      const std::int64_t b = m.Bruto();
      std::int64_t q = b / nfe::Moeda::kEscala;
      const std::int64_t resto = b % nfe::Moeda::kEscala;
      const std::int64_t dobro = 2 * (resto < 0 ? -resto : resto);
      // Division truncates toward zero, so q moves away from zero when the remainder is over half,
      // or exactly half with q odd: 2.5 stays 2, 3.5 becomes 4, -3.5 becomes -4. The sign comes
      // from b because q may be 0, as for -0.75, which must give -1.
      if (dobro > nfe::Moeda::kEscala || (dobro == nfe::Moeda::kEscala && q % 2 != 0)) q += b < 0 ? -1 : 1;
      return q;
    }
    std::int64_t operator()(nfe::DataHora d) const { return ArredondarParInteiro(d.Valor()); }
    std::int64_t operator()(bool b) const { return b ? 1 : 0; }
  };
  return std::visit(V{loc}, valor.dado());
}

// Numbers and money are taken directly as the DataHora's numeric value; a boolean is the one kind
// that always raises.
nfe::DataHora ValorParaDataHora(const Valor& valor, const nfe::Localidade& loc) {
  struct V {
    const nfe::Localidade& loc;
    nfe::DataHora operator()(std::monostate) const { return {}; }
    nfe::DataHora operator()(const std::string& t) const {
      auto v = LerDataHora(t, loc);
      if (!v) NaoConverte(t, "uma data válida");
      return *v;
    }
    nfe::DataHora operator()(double d) const { return nfe::DataHora(d); }
    nfe::DataHora operator()(std::int64_t i) const { return nfe::DataHora(static_cast<double>(i)); }
    nfe::DataHora operator()(nfe::Moeda m) const { return nfe::DataHora(m.ParaDouble()); }
    nfe::DataHora operator()(nfe::DataHora d) const { return d; }
    nfe::DataHora operator()(bool) const { throw nfe::ErroConversao("Um valor lógico não é uma data."); }
  };
  return std::visit(V{loc}, valor.dado());
}

nfe::Moeda ValorParaMoeda(const Valor& valor, const nfe::Localidade& loc) {
  struct V {
    const nfe::Localidade& loc;
    nfe::Moeda operator()(std::monostate) const { return {}; }
    nfe::Moeda operator()(const std::string& t) const {
      // Blank text returns the zero amount here, so DeTexto only receives text with content.
      if (Aparar(t).empty()) return {};
      auto v = nfe::Moeda::DeTexto(t, loc.separadorDecimal);
      if (!v) NaoConverte(t, "um valor numérico válido");
      return *v;
    }
    nfe::Moeda operator()(double d) const { return nfe::Moeda(d); }
    nfe::Moeda operator()(std::int64_t i) const { return nfe::Moeda(i); }
    nfe::Moeda operator()(nfe::Moeda m) const { return m; }
    nfe::Moeda operator()(nfe::DataHora d) const { return nfe::Moeda(d.Valor()); }
    nfe::Moeda operator()(bool b) const { return nfe::Moeda(b ? 1 : 0); }
  };
  return std::visit(V{loc}, valor.dado());
}

// Text is trimmed and lower-cased before matching, so " Sim " is true. Only the listed words
// count: the text "2" raises, although the integer 2 is true.
bool ValorParaLogico(const Valor& valor, const nfe::Localidade&) {
  struct V {
    bool operator()(std::monostate) const { return false; }
    bool operator()(const std::string& t) const {
      const std::string m = nfe::texto::Minusculas(Aparar(t));
      if (m.empty() || m == "false" || m == "f" || m == "0" || m == "n" || m == "nao" || m == "não" || m == "no")
        return false;
      if (m == "true" || m == "t" || m == "1" || m == "s" || m == "sim" || m == "y" || m == "yes") return true;
      NaoConverte(t, "um valor lógico válido");
    }
    bool operator()(double d) const { return d != 0; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(nfe::Moeda m) const { return !m.Zero(); }
    bool operator()(nfe::DataHora d) const { return !d.Vazia(); }
    bool operator()(bool b) const { return b; }
  };
  return std::visit(V{}, valor.dado());
}

Valor ConverterValor(const Valor& valor, TipoCampo tipo, const nfe::Localidade& loc) {
  if (valor.Nulo()) return {};
  switch (tipo) {
    // Text kinds return before the blank test below, so an empty string stays an empty string in
    // them.
    case TipoCampo::Texto:
    case TipoCampo::Memo:
    case TipoCampo::Blob:
      return ValorParaTexto(valor, loc);
    default:
      break;
  }
  // Without this test, blank text would reach the parsers and be stored as 0 or false instead of
  // null.
  if (const auto* t = std::get_if<std::string>(&valor.dado()); t && Aparar(*t).empty()) return {};
  switch (tipo) {
    case TipoCampo::Float: return ValorParaFloat(valor, loc);
    case TipoCampo::Inteiro:
    case TipoCampo::Autoinc: return ValorParaInteiro(valor, loc);
    case TipoCampo::Data: {
      const auto d = ValorParaDataHora(valor, loc);
      // An empty date becomes null instead of a stored zero date.
      return d.Vazia() ? Valor() : Valor(d.SoData());
    }
    case TipoCampo::DataHora: {
      const auto d = ValorParaDataHora(valor, loc);
      return d.Vazia() ? Valor() : Valor(d);
    }
    case TipoCampo::Logico: return ValorParaLogico(valor, loc);
    case TipoCampo::Moeda: return ValorParaMoeda(valor, loc);
    default: return {};
  }
}

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new type; a value not listed gives "?".
std::string_view NomeDoTipo(TipoCampo tipo) {
  switch (tipo) {
    case TipoCampo::Texto: return "texto";
    case TipoCampo::Memo: return "memo";
    case TipoCampo::Float: return "número";
    case TipoCampo::Inteiro: return "inteiro";
    case TipoCampo::Autoinc: return "autoincremento";
    case TipoCampo::Data: return "data";
    case TipoCampo::DataHora: return "data e hora";
    case TipoCampo::Logico: return "lógico";
    case TipoCampo::Moeda: return "moeda";
    case TipoCampo::Blob: return "binário";
  }
  return "?";
}

}  // namespace app
