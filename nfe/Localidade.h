#pragma once
// The program's number and date conventions (decimal and thousands
// separators, short date and long time formats). Brazilian by default,
// whatever the machine's locale: a shop's invoices, prices and dates are
// Brazilian even on a server left in "C". The setting KORVANE_LOCALIDADE
// changes that once per process (see Localidade::Sistema). Callers that
// need a fixed form (tests, the portal's Brazilian page) build their own and
// pass it where it is used.

#include <optional>
#include <string>
#include <string_view>

#include "nfe/DataHora.h"

namespace nfe {

struct Localidade {
  char separadorDecimal = ',';
  char separadorMilhar = '.';
  // Patterns in the suite's style: d, dd, m, mm, yy, yyyy, h, hh, n/nn (or
  // mm after an hour), s, ss; any other character is a literal separator.
  std::string formatoDataCurta = "dd/mm/yyyy";
  std::string formatoHoraLonga = "hh:mm:ss";

  // The Brazilian form: ",", ".", dd/mm/yyyy, hh:mm:ss.
  static Localidade Brasileira();
  // The program's setting, read on first use from KORVANE_LOCALIDADE:
  // unset, empty, "brasil" or "pt_BR" give Brasileira(); "sistema" follows
  // the machine's locale (LC_NUMERIC, LC_TIME); any other value names a
  // locale ("de_DE.UTF-8") read the same way. A locale the machine does not
  // have gives Brasileira().
  static const Localidade& Sistema();
  // The same rule for a given value of the setting (null as unset).
  static Localidade DaConfiguracao(const char* valor);
  // True when the setting asks for the machine's locale or a named one
  // rather than the Brazilian form.
  static bool SegueOutraLocalidade(const char* valor);
};

// Formats the date part with formatoDataCurta ("15/03/2015").
std::string DataCurta(DataHora d, const Localidade& loc);
// Formats the time part with formatoHoraLonga ("10:20:30").
std::string HoraLonga(DataHora d, const Localidade& loc);
// Reads a date written with formatoDataCurta; empty when it is not a valid
// date. Blanks around it are ignored (nfe/Texto.h). Day and month may have
// one or two digits; a two-digit year is taken in the 1950..2049 window.
std::optional<DataHora> LerDataCurta(std::string_view texto, const Localidade& loc);

}  // namespace nfe
