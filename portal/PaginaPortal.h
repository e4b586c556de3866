#pragma once
// Text functions over the national portal's result page.
//
// The page arrives as plain text (tags removed), one line per line of the
// page. `TextoEmCelulas` turns every line break into the cell separator
// "|&|", and from then on values are found by the label the page prints in
// front of them in the same cell. Headings and labels are compared ignoring
// the case of the letters a-z and trimmed; every position and length counts
// characters (UTF-8 code points), never bytes.
//
// The page always prints Brazilian numbers and dates ("1.234,56",
// "15/03/2015"), so they are read that way whatever the machine's locale.
//
// None of these functions raises except `InteiroEstrito` and
// `DataDeEmissao`; none has side effects. Returned views point into the text
// they were given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "nfe/DataHora.h"

namespace portal {

inline constexpr std::string_view kSeparador = "|&|";

// The page's bytes as UTF-8 text: a page saved from a browser is UTF-8, one
// saved by an older editor is Latin-1 or Windows-1252. Bytes that are valid
// UTF-8 stay as they are (a UTF-8 byte-order mark is dropped); any others are
// read as Windows-1252, whose printable characters include Latin-1's.
std::string DecodificarPagina(std::string_view bytes);

// Replaces every line break of the page (CR LF, or a lone LF as a text saved
// on this system has) by the cell separator.
std::string TextoEmCelulas(std::string_view pagina);

// Byte offset of the first occurrence of `rotulo` (trimmed; a-z case
// ignored) in `texto`, or npos. An empty label is never found.
std::size_t Procurar(std::string_view texto, std::string_view rotulo) noexcept;

// True when `texto` contains `rotulo` (trimmed; a-z case ignored).
bool Contem(std::string_view texto, std::string_view rotulo) noexcept;

// When `titulo` occurs in `texto`: `resto` = the text from its first
// occurrence to the end, `antes` = the text in front of it, and the result is
// true. Otherwise `antes` = empty, `resto` is left unchanged and the result is
// false. `resto` may be the same view as `texto`.
bool CortarSecao(std::string_view titulo, std::string_view texto, std::string_view& resto,
                 std::string_view& antes) noexcept;

// The text from the first occurrence of `rotulo` on (the whole text when it
// does not occur): how a reading position is moved to a label.
std::string_view MoverPara(std::string_view texto, std::string_view rotulo) noexcept;

// The value printed after the first occurrence of `rotulo`, trimmed; empty
// when the label does not occur. With comprimento > 0 it is the comprimento
// characters right after the label (fewer at the end of the text); with 0 it
// is everything after the label up to the next separator, and empty when no
// separator follows.
std::string ValorDoRotulo(std::string_view texto, std::string_view rotulo, int comprimento = 0);

// The page's number: every "." dropped, "," read as the decimal mark; text
// that is not a number (blank included) gives 0.
double NumeroDaPagina(std::string_view texto);

// `valor` trimmed, or `alternativa` when that is empty.
std::string ValorOuAlternativa(std::string_view alternativa, std::string_view valor);

// The cell that starts at the front of `resto` (up to the next separator, or
// the whole rest when none follows); `resto` moves past that separator.
std::string_view ProximaCelula(std::string_view& resto) noexcept;

// The text as a 32-bit integer: optional sign and decimal digits, blanks
// around allowed; empty when it is not one or does not fit.
std::optional<int> LerInteiro(std::string_view texto) noexcept;

// As `LerInteiro`, 0 when the text is not an integer.
int ComoInteiro(std::string_view texto) noexcept;

// As `ComoInteiro`, but a text that is not an integer raises
// nfe::ErroConversao ("'x' não é um valor inteiro válido").
int InteiroEstrito(std::string_view texto);

// Up to `n` characters starting at character `inicio` (1-based), like the
// suite's Copy: empty past the end; a start of 0 counts as 1.
std::string_view Caracteres(std::string_view texto, std::size_t inicio, std::size_t n) noexcept;

// Drops the first `n` characters.
std::string_view SemOsPrimeiros(std::string_view texto, std::size_t n) noexcept;

// A date printed dd/mm/yyyy (day and month may have one digit); empty when
// the text is not one.
std::optional<nfe::DataHora> DataDaPagina(std::string_view texto);

// The issue date: day = characters 1-2, month = 4-5, year = 7-10. Empty text
// gives the zero date; anything else that is not a valid date raises
// nfe::ErroConversao.
nfe::DataHora DataDeEmissao(std::string_view texto);

// The authorisation date and time as the page prints it in the protocol
// table ("16/03/2015 às 10:25:40-03:00"): the first dd/mm/yyyy of the text
// and the first hh:mm:ss after it (00:00:00 when there is none); the zero
// date when no valid date can be read.
nfe::DataHora DataHoraDaPagina(std::string_view texto);

// An address cell split at its first comma: `xLgr` is what lies before it
// (empty without a comma); `nro` is up to 30 characters after it (from the
// start without a comma), untrimmed, less its last character when its
// trimmed form ends with a comma.
struct Endereco {
  std::string xLgr;
  std::string nro;
};
Endereco DividirEndereco(std::string_view endereco);

}  // namespace portal
