#pragma once
// korvane-importar: books the invoices that need nobody (lote/ImportacaoProntas.h)
// from files or from the DF-e inbox, without a window.

#include <functional>
#include <string>
#include <vector>

namespace lote {

// Runs the command with the arguments after the program's name; `ambiente`
// looks a variable up. Prints one line per invoice and a summary (stdout;
// an invoice's error and the command's own on stderr). Returns 0 when every
// invoice given was booked, found booked before or left for the desk with
// its reason; 2 on an error (command line, database, an invoice that could
// not be read or whose booking failed).
int ComandoImportar(const std::vector<std::string>& argumentos, const std::function<const char*(const char*)>& ambiente);

}  // namespace lote
