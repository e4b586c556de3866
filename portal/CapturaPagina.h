#pragma once
// The text of the portal's result page as the conversion wants it: the
// body's HTML with its tags removed, one line per line of the HTML, without
// "&nbsp;" and without the lines of the page's scripts. Other entities
// ("&amp;") stay: the conversion decodes what it needs.

#include <string>
#include <string_view>

namespace portal {

// Repeatedly deletes the first "<" together with everything up to and
// including the first ">" after it, until no "<" is left or no ">" follows
// the first "<" (the rest then stays as it is). Linear in the text's length.
std::string RemoverTags(std::string_view texto);

// The captured text of a page body: RemoverTags, split into lines (CR LF,
// LF or a lone CR end a line), every "&nbsp;" removed (any case), and every
// line dropped that is empty after trimming or contains "function",
// "document", "{" or "}" (exact case). Each kept line is followed by CR LF.
std::string CapturarTexto(std::string_view corpoHTML);

}  // namespace portal
