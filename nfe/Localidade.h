#pragma once
// The machine's number and date conventions (decimal and thousands
// separators, short date and long time formats). Read from the system once;
// callers that need a fixed form (tests, the portal's Brazilian page) build
// their own and pass it where it is used.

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
  // Read from the environment's locale (LC_NUMERIC, LC_TIME) on first use.
  static const Localidade& Sistema();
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
