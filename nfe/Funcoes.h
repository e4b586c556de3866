#pragma once
// Auxiliary functions shared by the NF-e reader, writer and their callers:
// state codes, access keys and check digits, CNPJ/CPF/municipality/country
// checks, ISO date-times with the state's UTC offset, XML escaping and entity
// decoding, zero filling, number/text conversion and two file helpers.
//
// Texts are UTF-8; widths and lengths count characters. Nothing here keeps
// state; only MontarChaveNFe (random numeric code) and GravarTexto (file) are
// not pure. Checks return false / 0 / "" on bad input; the functions that say
// so raise nfe::ErroConversao.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "nfe/DataHora.h"
#include "nfe/Erro.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Localidade.h"

namespace nfe {

// ---- States (IBGE code <-> abbreviation) ----------------------------------

// "SP" for 35; "DF" for 53, 90 and 91; "" for any code UFCodigoValido rejects.
std::string SiglaDaUF(int codigo);
// 35 for "SP"; 0 for "EX", lower case ("sp") and anything not a state.
int CodigoDaUF(std::string_view sigla);
// The 27 state codes plus 90 and 91.
bool UFCodigoValido(int codigo);
// The 27 abbreviations plus "EX" (abroad), exact upper case.
bool UFSiglaValida(std::string_view sigla);

// ---- Text and numbers ------------------------------------------------------

// Keeps "0".."9" in order.
std::string ApenasDigitos(std::string_view texto);
// Keeps A-Z, a-z and 0-9 (ASCII only).
std::string ApenasLetrasEDigitos(std::string_view texto);
// True when every character is a digit; true for "".
bool TextoNumerico(std::string_view texto);
// Decimal text left-padded with zeros to `largura`; a longer text keeps its
// rightmost `largura` characters (12345 in 3 gives "345").
std::string ZerosAEsquerda(std::int64_t numero, int largura);
// Decimal text left-padded with zeros to `largura`; a longer text keeps its
// leftmost `largura` characters (12345 in 3 gives "123"); "" for a negative
// width.
std::string PreencherComZeros(int largura, std::int64_t numero);
// Left-pads with `preenchimento` to `largura` characters; a text of that
// width or longer is cut to its first `largura` characters.
std::string CompletarAEsquerda(std::string_view texto, int largura, char32_t preenchimento);
// "0" for 0 places or less, else "0." and that many zeros (3 gives "0.000").
std::string MascaraDecimal(int casas);
// FormatarNumero with the locale's separators, then every thousands
// separator removed and the locale's decimal mark replaced by `marcaDecimal`:
// NumeroParaTexto(1234.5, "#,##0.00", '.', loc) is "1234.50" for any locale.
std::string NumeroParaTexto(double valor, std::string_view mascara, char marcaDecimal, const Localidade& loc);
// Trims, takes both "." and "," as the decimal mark and reads a number
// (optional sign, digits, one mark, optional exponent; no grouping, so
// "1.234,5" fails). Raises ErroConversao when the text is not a number.
// The result does not depend on the locale unless its decimal mark is
// neither "." nor ",", in which case that mark is accepted as well.
double TextoParaNumero(std::string_view texto, const Localidade& loc = Localidade::Sistema());
// As TextoParaNumero, but any failure gives `padrao`.
double TextoParaNumeroPadrao(std::string_view texto, double padrao,
                             const Localidade& loc = Localidade::Sistema());

// A copy of one of two values; mixed types meet in their common type
// (std::string for a string and a literal, double for int and double).
template <class A, class B>
std::common_type_t<std::decay_t<A>, std::decay_t<B>> Escolher(bool condicao, A&& seVerdadeiro, B&& seFalso) {
  using R = std::common_type_t<std::decay_t<A>, std::decay_t<B>>;
  return condicao ? R(std::forward<A>(seVerdadeiro)) : R(std::forward<B>(seFalso));
}

// The text after the first `abre` up to (not including) the next `fecha`;
// "" when `abre` is absent or empty, or no `fecha` follows it.
std::string TextoEntre(std::string_view texto, std::string_view abre, std::string_view fecha);
// `lista` holds items each preceded by "|" and ends with "|"
// ("|obsCont|obsFisco|"). True when `tag` begins with one of its non-empty
// items; false for an empty list.
bool ComecaComItemDaLista(std::string_view tag, std::string_view lista);
// The trimmed house number; with `ajustar` on, an all-digit number of one or
// two digits gets leading zeros to three ("7" -> "007", "12" -> "012").
std::string AjustarNumero(bool ajustar, std::string_view numero);

// ---- XML text ----------------------------------------------------------------

// A text ready to stand between two tags:
// 1. with `retirarAcentos` on, the 46 accented letters of Portuguese
//    (àâêôûãõáéíóúçüîäëïöèìòù and their capitals) fold to their base letter
//    and every other character outside printable ASCII (controls, line
//    breaks, tabs, any other non-ASCII character, each malformed byte)
//    becomes one space, so the result is pure ASCII. With it off, non-ASCII
//    characters are kept as they are (UTF-8); control characters (C0, DEL,
//    C1), U+FFFE/U+FFFF and malformed bytes still become one space each, as
//    XML cannot carry them;
// 2. & < > " ' become &amp; &lt; &gt; &quot; &#39;;
// 3. with `retirarEspacos` on, every run of spaces becomes one space;
// 4. leading and trailing spaces (and characters below 32) are removed.
// Linear; a text that needs none of this is returned as it is.
std::string TextoParaXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos);
// Appends TextoParaXML(retirarEspacos, texto, retirarAcentos) to `destino`
// (without a copy of its own when the text needs no change).
void AcrescentarTextoXML(std::string& destino, bool retirarEspacos, std::string_view texto, bool retirarAcentos);

// Plain text from the text between two tags:
// 1. &amp; &lt; &gt; &quot; &#39; are decoded, in this order, each over the
//    whole text, so "&amp;lt;" ends as "<";
// 2. a reference "&#x" hex digits ";" (to the end of the text when no ";"
//    follows) becomes that Unicode character in UTF-8; so does a decimal
//    "&#" digits ";". Decoded characters are not scanned again;
// 3. leading and trailing characters with code 32 or below are removed.
// Raises ErroConversao for a hexadecimal reference with no digits, a
// character that is not a hexadecimal digit, or a value that is not a
// character (0, a surrogate, above U+10FFFF). A malformed decimal reference
// is kept as text. Other named entities (&apos;, &nbsp;) are kept as text.
std::string DecodificarEntidades(std::string_view texto);

// ---- Dates -----------------------------------------------------------------

// "YYYY-MM-DDTHH:MM:SS" (no fraction, no offset).
std::string DataHoraISO(DataHora d);
// The state's UTC offset at that local date-time: "-05:00" (AC), "-04:00"
// (AM RR RO MT MS; "-03:00" in daylight saving), "-03:00" (the other states
// and DF; "-02:00" in daylight saving). "90", "91" and "" count as DF; any
// other abbreviation (including "EX") gives "".
std::string FusoHorarioUF(std::string_view sigla, DataHora d);
// True when the state observes daylight saving (MT MS GO MG ES RJ SP PR SC RS
// DF) and d lies in [InicioHorarioVerao(Y), FimHorarioVerao(Y + 1)], both
// bounds inclusive, where Y is d's year, or the year before for January to
// September. Brazil abolished daylight saving in 2019: no season starting in
// 2019 or later counts.
bool EmHorarioDeVerao(std::string_view sigla, DataHora d);
// Third Sunday of October of `ano`, 00:00.
DataHora InicioHorarioVerao(int ano);
// Third Sunday of February of `ano`, 00:00; one week later when that Sunday
// is Carnival Sunday (Easter minus 49 days).
DataHora FimHorarioVerao(int ano);
// Easter Sunday by the Gauss rule without exception dates (valid 1900-2099).
DataHora DomingoDePascoa(int ano);

// ---- Access keys and documents ---------------------------------------------
//
// A CNPJ is 12 upper-case letters or digits followed by 2 check digits (the
// alphanumeric CNPJ; an all-digit one is the same rule). A key is 44
// characters: digits, except positions 7-18 (the first 12 characters of the
// issuer's CNPJ, in positions 7-20), which may hold upper-case letters. In
// every check digit of both a character counts as its ASCII code minus 48:
// digits keep their value, "A" is 17, "Z" is 42.

// "NFe" + the 44-character key: cUF (2), year (2) and month (2) of `emissao`,
// the issuer in 14 (the CNPJ, or an 11-digit CPF after three zeros), model
// (2), series (3), number (9), emission type (1), numeric code (8) and the
// check digit. Separators in `cnpjCpf` are dropped; a document of another
// length is completed with zeros on its right. `codigoNumerico` 0 draws a
// random code in 1..99999998, -1 takes CodigoNumericoDoNumero, -2 uses 0.
// Empty when the fields do not make a key: a negative number, a negative code
// other than -1/-2, or an issuer with a character no CNPJ may hold where it
// stands (a lower-case letter, a letter among the check digits).
std::optional<std::string> MontarChaveNFe(int cUF, int codigoNumerico, int modelo, int serie, int numero,
                                          int tipoEmissao, DataHora emissao, std::string_view cnpjCpf);
// A numeric code (8 digits at most) derived from the invoice number. Raises
// ErroConversao for a negative number.
int CodigoNumericoDoNumero(int numero);
// Modulo-11 check digit of the key's first 43 characters: digits and
// upper-case letters count (valued as above), any other character is
// skipped; 0 when the remainder is 0 or 1. Empty unless exactly 43 characters
// count, or when a lower-case letter is present.
std::optional<int> DigitoModulo11(std::string_view texto);
// `id` without its leading "NFe" prefix, in any case and repeated
// ("nfeNFe3515..." gives "3515..."); a view into `id`.
std::string_view SemPrefixoNFe(std::string_view id);
// The key's characters as typed or stored: every character but ASCII letters
// and digits dropped (spaces, dots, dashes), then any leading "NFe" prefix,
// in any case and repeated. Letters are kept as they are, so that a
// lower-case one reaches the checks and is refused there.
std::string ChaveLimpa(std::string_view texto);
// True when ChaveLimpa(chave) is 44 characters with letters only in
// positions 7-18, the right check digit, a valid state code and year-month,
// and positions 7-20 holding a valid CNPJ or "000" followed by a valid CPF
// (an issuer identified by a CPF).
bool ChaveValida(std::string_view chave);
// Why ChaveLimpa(chave) holds a character that no key may hold where it
// stands, in Portuguese, beginning with `campo` and the key: the first
// lower-case letter, or the first letter outside positions 7-18. "" when
// there is none (length, check digit and the other parts are not looked at).
std::string CaractereInvalidoNaChave(std::string_view chave, std::string_view campo);
// The numeric code of the key (ChaveLimpa): positions 36-43 for layout 2.00
// and later, 35-43 before. Raises ErroConversao when there are no such
// digits.
int CodigoNumericoDaChave(std::string_view chave, double versao);
// The last character of the key as a digit. Raises ErroConversao when it is
// not a digit (or the key is empty).
int DigitoDaChave(std::string_view chave);
// Four digits "YYMM" with month 01..12.
bool AnoMesValido(std::string_view texto);
// 14 characters, 12 upper-case letters or digits and 2 digits, with both
// check digits right (all zeros passes). No separators.
bool CNPJValido(std::string_view texto);
// Why `cnpj` holds a character that no CNPJ may hold where it stands, in
// Portuguese, beginning with `campo` and the CNPJ: the first lower-case
// letter, letter in positions 13 on, or character other than a letter or
// digit. "" when there is none (length and check digits are not looked at).
std::string CaractereInvalidoNoCNPJ(std::string_view cnpj, std::string_view campo);
// 11 digits with both check digits right.
bool CPFValido(std::string_view texto);
// IBGE municipality code: 9999999 (abroad), the listed exceptions, or seven
// digits of a valid state with the right check digit.
bool MunicipioValido(int codigo);
// 1 for a known country code (Brazil is 1058), 0 for an unknown code with a
// right check digit, -1 otherwise (and for codes outside 0..9999).
int VerificarCodigoPais(int codigo);
// Only model 1 may be referenced as a paper invoice.
bool ModeloReferenciadoValido(int modelo);

// ---- Files -----------------------------------------------------------------

// The trimmed folder path ending with "/" (this is a Linux program: the
// separator is "/"); "" stays "".
std::string CaminhoComBarra(std::string_view pasta);
// Writes `texto` at the end of the file (appending to an existing file when
// `acrescentar` is on, else creating or emptying it), followed by CR LF when
// `quebraDeLinha` is on. Holds an exclusive lock while writing. Raises
// nfe::Erro when the file cannot be opened, locked or written.
void GravarTexto(const std::string& arquivo, std::string_view texto, bool acrescentar, bool quebraDeLinha);

}  // namespace nfe
