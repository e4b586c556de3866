#pragma once
// Conversions between the kinds of value the store handles, in the
// connection's Localidade. Null converts to "" / 0 / the zero date / false.
// A text that is not of the wanted kind raises nfe::ErroConversao with a
// message naming it; "" (or blanks) reads as 0 or the zero date. Blanks
// around a value are ignored: spaces, tabs, line breaks and the other control
// characters (the rule of nfe/Texto.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Valor.h"
#include "nfe/Localidade.h"

namespace app {

// A double is written in the general number form (nfe::FormatarNumero with
// an empty mask: "12,5", "1E-6").
std::string ValorParaTexto(const Valor& valor, const nfe::Localidade& loc);
double ValorParaFloat(const Valor& valor, const nfe::Localidade& loc);
std::int64_t ValorParaInteiro(const Valor& valor, const nfe::Localidade& loc);
nfe::DataHora ValorParaDataHora(const Valor& valor, const nfe::Localidade& loc);
nfe::Moeda ValorParaMoeda(const Valor& valor, const nfe::Localidade& loc);
bool ValorParaLogico(const Valor& valor, const nfe::Localidade& loc);

// The value in the representation of `tipo` (text for Texto/Memo/Blob,
// double, integer, DataHora, bool or Moeda). Null stays null; so do "" and
// the zero date for kinds other than text. Data keeps the date part.
Valor ConverterValor(const Valor& valor, TipoCampo tipo, const nfe::Localidade& loc);

}  // namespace app
