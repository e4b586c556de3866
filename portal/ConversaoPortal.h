#pragma once
// Conversion of the national portal's result page into an NF-e document and
// an NF-e XML file.
//
// The page text is the result page's body with its tags removed, one line
// per line of the page (see PaginaPortal.h for how it is read). The document
// keeps the default layout version; the page's own "Versão XML" only chooses
// labels and the way items are read.

#include <string>
#include <string_view>

#include "nfe/NFe.h"

namespace portal {

// Reads the page into a fresh document. Labels that are not on the page
// leave texts empty, numbers and "as integer" fields 0, and coded fields at
// their table's fallback.
//
// The bytes are decoded first (DecodificarPagina: UTF-8, or Windows-1252 when
// they are not valid UTF-8).
//
// Raises nfe::ErroConversao, before anything is written anywhere, when the
// access key is not 44 characters, digits except for the upper-case letters an
// alphanumeric CNPJ puts in positions 7-18 (the message shows the key; a text
// without one is not a result page), when "Data de emissão" is not empty and not a
// valid dd/mm/yyyy date, or when a vehicle's years are not integers.
nfe::TNFe LerPagina(std::string_view pagina);

// Converts the page (`LerPagina`), writes the document as NF-e XML with the
// writer's defaults and saves it in `pasta` (the working folder when empty)
// as the last 44 characters of the completed `infNFe.ID` + "-nfe.xml", an
// existing file of that name being replaced. The file is written atomically:
// a failed write leaves the old file, or none. Returns the file's path.
//
// Raises what `LerPagina` raises (no file is written then) and nfe::Erro when
// the file cannot be written.
std::string GerarXMLDaPagina(std::string_view pagina, const std::string& pasta);

}  // namespace portal
