#pragma once
// Numbers formatted with a mask in the suite's style ("0.00", "#0.00",
// "#,##0.00", "########0.000"), with the separators of a Localidade.
//
// Mask characters:
//   0   a digit, always written (leading or trailing zero when needed);
//   #   a digit, written only when significant;
//   .   the decimal mark (the first one; later ones are ignored); the number
//       of 0 and # after it is the number of decimals rounded to;
//   ,   anywhere in the integer part: group thousands with separadorMilhar;
//   "x" or 'x'  literal text; any other character stands for itself;
//   ;   separates sections "positive;negative;zero": the negative section is
//       written without a minus sign, the zero section is used when the value
//       rounds to zero. An empty or missing section falls back to the first.
// Rounding is half away from zero on the decimal digits of the value: a
// double is first taken to its 15 significant digits (what it holds
// reliably), so 2.675 with "0.00" gives "2.68" and binary noise such as
// 3.0149999999999997 (1.005 * 3) rounds as 3.015. A value that rounds to zero
// carries no minus sign. With an empty mask the result is the shortest
// general form (up to 15 significant digits, "1E20" style beyond 10^15 or
// below 10^-5).
// NaN and infinities are written "NAN", "INF" and "-INF".

#include <string>
#include <string_view>

#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace nfe {

std::string FormatarNumero(double valor, std::string_view mascara, const Localidade& loc);

// Formats the currency's exact decimal value (never through a double):
// Moeda::DeBruto(26750) with "0.00" gives "2,68" in the Brazilian form.
std::string FormatarNumero(Moeda valor, std::string_view mascara, const Localidade& loc);

}  // namespace nfe
