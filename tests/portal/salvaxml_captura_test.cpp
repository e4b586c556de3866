// The capture of the result page's text.
#include <gtest/gtest.h>

#include "portal/CapturaPagina.h"
#include "portal/LogicaSalvaXML.h"

using namespace portal;

TEST(SalvaXMLCaptura, RemoverTags) {
  // A tag runs from "<" to the next ">", whatever lies between. In "<<x>>y" the first "<"
  // therefore closes at the first ">", which removes "<<x>" and leaves ">y".
  const struct {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"", ""},
      {"sem tags", "sem tags"},
      {"<b>Número</b>123", "Número123"},
      {"<div\nclass=\"a\">x</div>", "x"},  // a tag over two lines goes whole
      {"a<b>c>d", "ac>d"},                 // a ">" outside a tag stays
      {"a<b>c<d", "ac<d"},                 // no ">" after the first "<": the rest stays
      {"1 < 2", "1 < 2"},
      {"<<x>>y", ">y"},
      {"x<>y", "xy"},
  };
  for (const auto& c : casos) EXPECT_EQ(RemoverTags(c.entrada), c.saida) << c.entrada;
}

TEST(SalvaXMLCaptura, LinhasDaPagina) {
  const std::string corpo =
      "<div><label>Chave de acesso</label><span>3515 0312</span></div>\n"
      "<p>  </p>\r\n"
      "<td>Número&nbsp;</td><td>123&NBSP;</td>\r"
      "<script>\n"
      "function mostra() {\n"
      "  document.write('x');\n"
      "}\n"
      "</script>\n"
      "<p>&nbsp;&Nbsp;</p>\n"
      "<p>ALFA &amp; BETA</p>\n"
      "ignorar {isto}\n"
      "última";
  // Each kept line ends in "\r\n", even the last one, which has no break in the input. Lines left
  // blank once tags and "&nbsp;" in either case are gone disappear, as do the script and the line
  // with braces. "&amp;" is not decoded.
  EXPECT_EQ(CapturarTexto(corpo),
            "Chave de acesso3515 0312\r\n"
            "Número123\r\n"
            "ALFA &amp; BETA\r\n"
            "última\r\n");
  EXPECT_EQ(CapturarTexto(""), "");
  EXPECT_EQ(CapturarTexto("&nb&nbsp;sp;"), "&nbsp;\r\n");  // one pass, as a replace-all does
}

TEST(SalvaXMLCaptura, Progresso) {
  // The first argument is the maximum and the second the position. Without a maximum, or with a
  // position outside 0 to the maximum, the state is the default one; both ends, 0 and 100 of 100,
  // still count as progress.
  EXPECT_EQ(Progresso(0, 0), EstadoProgresso{});
  EXPECT_EQ(Progresso(0, 5), EstadoProgresso{});
  EXPECT_EQ(Progresso(100, 40), (EstadoProgresso{true, 100, 40}));
  EXPECT_EQ(Progresso(100, 100), (EstadoProgresso{true, 100, 100}));
  EXPECT_EQ(Progresso(100, 0), (EstadoProgresso{true, 100, 0}));
  EXPECT_EQ(Progresso(100, -1), EstadoProgresso{});
  EXPECT_EQ(Progresso(100, 101), EstadoProgresso{});
}
