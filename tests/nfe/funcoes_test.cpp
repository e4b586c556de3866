// Text and number helpers, XML escaping and entity decoding, file writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nfe/Funcoes.h"

using namespace nfe;

namespace {
// Compares the text, number, XML and file helpers with literal expected results. The number tests
// run their tables under both the Brazilian locale and this one, which has a dot for decimals and
// a comma for thousands, so a result that leaned on the locale would fail in one of them. The XML
// tests check escaping and decoding apart and then as a round trip. The file test works in a
// temporary directory that it removes at the end.
Localidade Americana() {
  Localidade l;
  l.separadorDecimal = '.';
  l.separadorMilhar = ',';
  return l;
}
const Localidade kLocalidades[] = {Localidade::Brasileira(), Americana()};
}  // namespace

TEST(Texto, FiltrosDeCaracteres) {
  EXPECT_EQ(ApenasDigitos("12.345.678/0001-95"), "12345678000195");
  EXPECT_EQ(ApenasDigitos("Nº ½ ٣"), "");  // only ASCII digits
  // Accented letters are dropped, not folded: ç and ã vanish from Ação and leave Ao.
  EXPECT_EQ(ApenasLetrasEDigitos("Ação-12 b_"), "Ao12b");
  EXPECT_TRUE(TextoNumerico("0123"));
  // Empty text counts as numeric, so a caller that needs at least one digit must test for
  // emptiness too.
  EXPECT_TRUE(TextoNumerico(""));
  EXPECT_FALSE(TextoNumerico("12 "));
  EXPECT_FALSE(TextoNumerico("-1"));
}

TEST(Texto, PreenchimentoECorte) {
  // Padding on the left; a long text keeps the right end here ...
  EXPECT_EQ(ZerosAEsquerda(12345, 3), "345");
  EXPECT_EQ(ZerosAEsquerda(7, 3), "007");
  EXPECT_EQ(ZerosAEsquerda(123, 3), "123");
  // ... and the left end here.
  EXPECT_EQ(PreencherComZeros(3, 12345), "123");
  EXPECT_EQ(PreencherComZeros(8, 1), "00000001");
  EXPECT_EQ(PreencherComZeros(4, 1058), "1058");
  EXPECT_EQ(PreencherComZeros(12, 123456789012LL), "123456789012");
  EXPECT_EQ(PreencherComZeros(-1, 5), "");
  // Widths count characters.
  EXPECT_EQ(CompletarAEsquerda("1001000", 8, U'0'), "01001000");
  EXPECT_EQ(CompletarAEsquerda("Pão", 5, U' '), "  Pão");
  EXPECT_EQ(CompletarAEsquerda("Serviços", 8, U'0'), "Serviços");
  EXPECT_EQ(CompletarAEsquerda("Serviços gerais", 8, U'0'), "Serviços");
  EXPECT_EQ(CompletarAEsquerda("ab", 4, U'·'), "··ab");
  EXPECT_EQ(MascaraDecimal(0), "0");
  EXPECT_EQ(MascaraDecimal(-1), "0");
  EXPECT_EQ(MascaraDecimal(3), "0.000");
}

TEST(Texto, EntreListaENumeroDaCasa) {
  EXPECT_EQ(TextoEntre("<a>x</a><a>y</a>", "<a>", "</a>"), "x");
  EXPECT_EQ(TextoEntre("abc", "<a>", "</a>"), "");
  EXPECT_EQ(TextoEntre("</a><a>x", "<a>", "</a>"), "");  // closing only before
  EXPECT_EQ(TextoEntre("[]", "[", "]"), "");
  EXPECT_TRUE(ComecaComItemDaLista("obsContItem", "|obsCont|obsFisco|"));
  EXPECT_TRUE(ComecaComItemDaLista("obsFisco", "|obsCont|obsFisco|"));
  EXPECT_FALSE(ComecaComItemDaLista("obs", "|obsCont|obsFisco|"));
  // An empty item would be a prefix of any text, so the gap between two bars must not match.
  EXPECT_FALSE(ComecaComItemDaLista("qualquer", "||"));
  EXPECT_FALSE(ComecaComItemDaLista("qualquer", ""));
  struct Caso { bool ajustar; const char* numero; const char* esperado; };
  // Padding needs both the flag and a text made of digits alone. Blanks are trimmed with the flag
  // on or off, so " 7 " gives 7.
  const Caso casos[] = {
      {true, "5", "005"}, {true, " 12 ", "012"}, {true, "123", "123"}, {true, "S/N", "S/N"},
      {true, "", ""},     {true, "1A", "1A"},    {false, "5", "5"},    {false, " 7 ", "7"},
  };
  for (const auto& c : casos) EXPECT_EQ(AjustarNumero(c.ajustar, c.numero), c.esperado) << c.numero;
}

TEST(Texto, Escolher) {
  EXPECT_EQ(Escolher(true, std::string("sim"), "não"), "sim");
  EXPECT_EQ(Escolher(false, std::string("sim"), "não"), "não");
  // The result takes the common type of the two choices; with the type of the first, 2.5 would be
  // cut to 2.
  EXPECT_DOUBLE_EQ(Escolher(false, 1, 2.5), 2.5);
}

TEST(Numero, NumeroParaTextoNasDuasLocalidades) {
  struct Caso { double valor; const char* mascara; char marca; const char* esperado; };
  // The mask fixes the number of places and halves round away from zero, so 0.5 with mask 0 gives
  // 1. The grouping in #,##0.00 adds no separator. An empty mask writes just the digits needed:
  // 0.1 + 0.2 is 0.30000000000000004 as a double and comes out as 0.3.
  const Caso casos[] = {
      {2.675, "0.00", '.', "2.68"},          // the decimal value, not its binary neighbour
      {1.005, "0.00", '.', "1.01"},
      {1.005 * 3, "0.00", '.', "3.02"},      // 3.0149999999999997 is 3.015 to 15 digits
      {-2.675, "0.00", '.', "-2.68"},
      {-0.001, "0.00", '.', "0.00"},         // no "-0.00"
      {1234567.891, "#,##0.00", '.', "1234567.89"},
      {1234567.891, "#,##0.00", ',', "1234567,89"},
      {12, "0.000", ',', "12,000"},
      {0.5, "0", '.', "1"},
      {1.5, "", '.', "1.5"},
      {100, "", ',', "100"},
      {0.1 + 0.2, "", '.', "0.3"},
      {0.0000001234, "0.0000000000", '.', "0.0000001234"},
  };
  for (const Localidade& loc : kLocalidades) {
    for (const auto& c : casos) {
      EXPECT_EQ(NumeroParaTexto(c.valor, c.mascara, c.marca, loc), c.esperado)
          << c.valor << " " << c.mascara << " milhar " << loc.separadorMilhar;
    }
  }
}

TEST(Numero, TextoParaNumero) {
  struct Caso { const char* texto; double valor; };
  // Comma and dot both work as the decimal sign in either locale: 1,5E-2 is 1.5 times 0.01, or
  // 0.015.
  const Caso casos[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3}, {"4.00", 4}, {"3.10", 3.1},
      {",5", 0.5},  {"5.", 5},    {"1e3", 1000},      {"1,5E-2", 0.015},
  };
  for (const Localidade& loc : kLocalidades) {
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(TextoParaNumero(c.texto, loc), c.valor) << c.texto;
    // Grouped thousands are refused, as are forms that strtod would take, such as inf, nan and
    // 0x10. The value 1e999 is beyond the range of a double.
    for (const char* ruim : {"", " ", "abc", "1.234,5", "1,2,3", "1e", "--1", "inf", "nan", "1 2", "0x10", ".", "1e999"}) {
      EXPECT_THROW(TextoParaNumero(ruim, loc), ErroConversao) << ruim;
      EXPECT_EQ(TextoParaNumeroPadrao(ruim, -1, loc), -1) << ruim;
    }
  }
  EXPECT_EQ(TextoParaNumeroPadrao("2.00", -1), 2.0);
}

TEST(XML, TextoParaXMLEscapaEDobraAcentos) {
  struct Caso { bool espacos; const char* texto; bool acentos; const char* esperado; };
  // The ends are trimmed even when runs of blanks are kept: U+0085, x, U+FFFF becomes blank, x,
  // blank and then x. Input is taken as plain text, so escaping twice changes the result. The
  // literal after \x7f is split because the hex escape would otherwise take the d as a digit.
  const Caso casos[] = {
      {true, "  Pão  & Cia <b>", true, "Pao &amp; Cia &lt;b&gt;"},
      {true, "  Pão  & Cia <b>", false, "Pão &amp; Cia &lt;b&gt;"},
      {false, "a  b", true, "a  b"},
      {true, "a     b", true, "a b"},
      {true, "Serviço de instalação", true, "Servico de instalacao"},
      {true, "ÀÂÊÔÛÃÕÁÉÍÓÚÇÜÎÄËÏÖÈÌÒÙ", true, "AAEOUAOAEIOUCUIAEIOEIOU"},
      {true, "àâêôûãõáéíóúçüîäëïöèìòù", true, "aaeouaoaeioucuiaeioeiou"},
      {true, "Muñoz º 5€", true, "Mu oz 5"},             // other non-ASCII: one space per character
      {false, "Muñoz º 5€", false, "Muñoz º 5€"},
      {false, "a\tb\r\nc\x7f" "d", true, "a b  c d"},     // controls become spaces
      {false, "a\tb\r\nc\x7f" "d", false, "a b  c d"},
      {true, "a\tb\r\nc", false, "a b c"},
      {true, "\"aspas\" e 'apóstrofo'", true, "&quot;aspas&quot; e &#39;apostrofo&#39;"},
      {true, "&amp;", true, "&amp;amp;"},
      {true, " \t\n ", true, ""},
      {true, "P\xC3\xA3o \xC3(x\xE2\x82", true, "Pao (x"},   // malformed bytes: a space each
      {false, "P\xC3\xA3o \xC3(x\xE2\x82", false, "Pão  (x"},
      {false, "\xC2\x85x\xEF\xBF\xBF", false, "x"},        // C1 control and U+FFFF
      {true, "Texto simples", true, "Texto simples"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TextoParaXML(c.espacos, c.texto, c.acentos), c.esperado) << c.texto << " " << c.acentos;
  }
}

TEST(XML, DecodificarEntidades) {
  struct Caso { const char* texto; const char* esperado; };
  // The results show the order: &amp; is replaced before the other named entities, and numeric
  // references come last. So &amp;lt; becomes &lt; and then <, while &#x26;lt; stops at &lt;.
  // Trimming follows decoding, as blanks from &#x20; are removed too.
  const Caso casos[] = {
      {"a&amp;b&#xE1;", "a&bá"},                 // a Unicode character in UTF-8, not the byte E1
      {"&#xe1;&#xE7;&#x20AC;&#x1F600;", "áç€😀"},
      {"&#225;&#231;&#8364;", "áç€"},
      {"&#xE1", "á"},                            // no ';': up to the end
      {"&lt;b&gt; &quot;x&quot; &#39;y&#39;", "<b> \"x\" 'y'"},
      {"&amp;lt;", "<"},                         // decoded twice, as the order gives
      {"&amp;amp;", "&amp;"},
      {"&amp;#xE1;", "á"},
      {"&#x26;lt;", "&lt;"},                     // a decoded '&' is not read again
      {"&apos; &nbsp;", "&apos; &nbsp;"},
      {"&#65x; &# &#;", "&#65x; &# &#;"},        // malformed decimal references stay
      {"  a & b  ", "a & b"},
      {" &#x20;a&#x20; ", "a"},
      {"sem entidades", "sem entidades"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(DecodificarEntidades(c.texto), c.esperado) << c.texto;
  // A bad hexadecimal reference throws, where a bad decimal one stays as text. Zero, the surrogate
  // D800 and values above 10FFFF are refused along with unreadable digits.
  for (const char* ruim : {"&#xG1;", "&#x;", "&#xE1 b", "&#x0;", "&#xD800;", "&#x110000;", "&#xFFFFFFFFFF;"}) {
    EXPECT_THROW(DecodificarEntidades(ruim), ErroConversao) << ruim;
  }
}

TEST(XML, IdaEVolta) {
  // Accents must be kept here, as folding cannot be undone. The text a&amp;b is escaped to
  // a&amp;amp;b, and decoding turns that back into a&amp;b.
  for (const char* t : {"Pão & Cia <Ltda> \"x\" 'y'", "a&amp;b", "R$ 1.234,56 ± 5%"}) {
    EXPECT_EQ(DecodificarEntidades(TextoParaXML(true, t, false)), t) << t;
  }
}

TEST(Arquivos, CaminhoComBarra) {
  EXPECT_EQ(CaminhoComBarra(" /tmp/xml "), "/tmp/xml/");
  EXPECT_EQ(CaminhoComBarra("/tmp/xml/"), "/tmp/xml/");
  EXPECT_EQ(CaminhoComBarra("  "), "");
}

TEST(Arquivos, GravarTexto) {
  const auto pasta = std::filesystem::temp_directory_path() / ("funcoes_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string arquivo = (pasta / "log.txt").string();
  auto ler = [&] {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  // The third argument asks for appending, the fourth for a line end, written as CR LF.
  GravarTexto(arquivo, "primeira", true, true);  // append to a missing file creates it
  GravarTexto(arquivo, "segunda", true, false);
  EXPECT_EQ(ler(), "primeira\r\nsegunda");
  GravarTexto(arquivo, "nova", false, true);
  EXPECT_EQ(ler(), "nova\r\n");
  EXPECT_THROW(GravarTexto((pasta / "falta" / "x.txt").string(), "x", false, false), Erro);
  // While another writer holds the file, writing fails and empties nothing.
  const int outro = ::open(arquivo.c_str(), O_WRONLY);
  ASSERT_GE(outro, 0);
  // An flock belongs to the open file description, so this lock also conflicts with a second open
  // of the file within the same process.
  ASSERT_EQ(::flock(outro, LOCK_EX), 0);
  // Waiting without limit would hang here, because this thread holds the lock itself.
  EXPECT_THROW(GravarTexto(arquivo, "x", false, false), Erro);
  ::close(outro);
  // The old text survives only if the file is emptied after the lock is taken, not on opening.
  EXPECT_EQ(ler(), "nova\r\n");
  std::filesystem::remove_all(pasta);
}
