#pragma once
// CODE-128 symbols for the access key's barcode: subset C for runs of digits
// (two digits per symbol, as the DANFE wants for an all-digit key), subset A
// for the upper-case letters of an alphanumeric CNPJ, subset B for anything
// else printable. Plain C++: the drawing is done elsewhere.

#include <string>
#include <string_view>
#include <vector>

namespace danfe {

// The symbol values of `texto` from the start code to the check symbol
// (without the stop pattern). Raises nfe::Erro when the text is empty or
// holds a character outside ASCII 32..126.
std::vector<int> SimbolosCode128(std::string_view texto);

// Module widths of the whole barcode: bar, space, bar, ... starting and ending
// with a bar (start, data, check and stop patterns, no quiet zone). Each
// width is 1 to 4 modules. Raises as SimbolosCode128.
std::vector<int> BarrasCode128(std::string_view texto);

// Total modules of BarrasCode128(texto).
int ModulosCode128(std::string_view texto);

}  // namespace danfe
