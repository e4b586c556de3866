// The tag reader: group cutting, field and attribute reads, and the proof that
// its indexed searches give what a literal search of copied texts gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "nfe/Erro.h"
#include "nfe/Leitor.h"
#include "nfe/NFeRInterno.h"
#include "nfe/TextoXML.h"

using nfe::TLeitor;

namespace {

// The reader tests rely on this locale's decimal mark being the comma: under it LerDecimal reads
// "2,5" as 2.5.
nfe::Localidade Brasil() { return nfe::Localidade::Brasileira(); }

// Only the text is loaded here, no group is selected. A test that reads fields or attributes must
// first call ExtrairGrupo or GrupoIgualArquivo.
TLeitor Com(std::string texto) {
  TLeitor l(Brasil());
  l.DefinirArquivo(std::move(texto));
  return l;
}

// Strips every byte up to 0x20, so CR, LF, tabs and other control bytes go as well as spaces. The
// unsigned casts keep bytes from 0x80 up, as in accented UTF-8 letters, from comparing as negative
// and being stripped.
std::string Aparar(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.erase(0, 1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

// The group cut and the content read done literally, on copies, as the
// reader's rules state them.
struct Literal {
  // niveis[0] holds the whole text and niveis[n] the last group successfully cut at level n. grupo
  // is the result of the latest cut and is empty after a miss, even though the level then keeps
  // its older text.
  std::string arquivo, grupo, niveis[10];

  // Cuts the item-th group of one level out of the text of the level above. nivel must be 1 to 9
  // and item counts from 1; neither is checked here. An empty fim means the end tag has the same
  // name as the start tag.
  std::string Extrair(int nivel, std::string ini, std::string fim, int item) {
    niveis[0] = arquivo;
    ini = Aparar(ini);
    fim = Aparar(fim);
    if (fim.empty()) fim = ini;
    grupo.clear();
    std::string t = niveis[nivel - 1];
    const std::string fecha = "</" + fim + ">", fechaPrefixo = "</" + fim + ":";
    // Each earlier item is skipped by dropping everything through its end tag: in
    // "<d>1</d><d>2</d>" the tag is found at 4, so the rest starts at 4 + 1 + 3 = 8. With no end
    // tag left, only name length + 2 characters go, clamped so that substr cannot throw on a short
    // text.
    for (int k = 1; k < item; ++k) {
      const auto p = t.find(fecha);
      t = p == std::string::npos ? t.substr(std::min(t.size(), fim.size() + 2)) : t.substr(p + fim.size() + 3);
    }
    // The search window ends one character past the first end tag, so a start tag located after
    // that end tag is not seen. Without an end tag the window is name length + 3 characters: for
    // "xxxxxx<ide>sem fim" that is "xxxxxx", which holds no start tag.
    auto p = t.find(fecha);
    if (p == std::string::npos) p = t.find(fechaPrefixo);
    t = t.substr(0, p == std::string::npos ? fim.size() + 3 : p + fim.size() + 4);
    // The three start forms are tried in order of form, not of position: a plain "<ide>" later in
    // the window wins over an earlier "<ide " with attributes.
    auto s = t.find("<" + ini + ">");
    if (s == std::string::npos) s = t.find("<" + ini + " ");
    if (s == std::string::npos) s = t.find("<" + ini + ":");
    // Returning before niveis[nivel] is assigned leaves that level's previous group in place,
    // while grupo has already been cleared.
    if (s == std::string::npos) return "";
    t = t.substr(s);
    // The end tag is looked up again because t now begins at the start tag and the earlier
    // position no longer applies.
    auto j = t.find(fecha);
    if (j == std::string::npos) j = t.find(fechaPrefixo);
    // The count covers the end tag with its last character, ">" or ":", which is why a prefixed
    // end such as "</ide:q>" yields a group ending in "</ide:".
    std::string r = t.substr(0, j == std::string::npos ? fim.size() + 2 : j + fim.size() + 3);
    while (!r.empty() && static_cast<unsigned char>(r.back()) <= ' ') r.pop_back();
    niveis[nivel] = grupo = r;
    return r;
  }

  // Matches on upper-cased copies but cuts the value from grupo itself, so its letter case
  // survives. Byte-wise toupper keeps lengths equal, so positions found in one string are valid in
  // the other.
  std::string Conteudo(std::string tag) const {
    std::string g = grupo;
    tag = Aparar(tag);
    for (char& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto i = g.find("<" + tag + ">");
    const auto j = g.find("</" + tag + ">");
    // The first start tag and first end tag are found independently, so an end tag that comes
    // first gives an empty result instead of a later match. The test also keeps the unsigned
    // length below from wrapping.
    if (i == std::string::npos || j == std::string::npos || j < i + tag.size() + 2) return "";
    return Aparar(grupo.substr(i + tag.size() + 2, j - i - tag.size() - 2));
  }
};

// The fixture directory comes from a macro that the build must define. Reader and literal
// reference both get the text after JuntarLinhas, so they start from identical bytes.
std::string LerFixture(const std::string& nome) {
  return nfe::JuntarLinhas(nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/" + nome));
}

}  // namespace

TEST(TLeitor, NovoLeitorEstaVazio) {
  TLeitor l(Brasil());
  EXPECT_EQ(l.Arquivo(), "");
  EXPECT_EQ(l.Grupo(), "");
  for (int n = 0; n < TLeitor::kNiveis; ++n) EXPECT_EQ(l.Nivel(n), "");
  EXPECT_THROW(l.Nivel(10), nfe::Erro);
  // Level 0 is the whole text and a cut reads from the level above its target, so level 1 is the
  // lowest that can be cut.
  EXPECT_THROW(l.ExtrairGrupo(0, "a"), nfe::Erro);
  EXPECT_EQ(l.ExtrairGrupo(1, "ide"), "");
}

TEST(TLeitor, ExtrairGrupoCasos) {
  struct Caso {
    const char* texto;
    const char* inicio;
    const char* fim;
    int item;
    const char* esperado;
  };
  const Caso casos[] = {
      {"<a><ide><x>1</x></ide></a>", "ide", "", 1, "<ide><x>1</x></ide>"},
      {"<ide versao=\"1\"><x/></ide>", " ide ", "", 1, "<ide versao=\"1\"><x/></ide>"},
      {"<p:ide><x>1</x></ide:q>", "p", "ide", 1, "<p:ide><x>1</x></ide:"},
      {"<ide:x>1</ide:y>", "ide", "", 1, "<ide:x>1</ide:"},
      {"<IDE>1</IDE>", "ide", "", 1, ""},  // letter case counts
      {"<d>1</d><d>2</d><d>3</d>", "d", "", 2, "<d>2</d>"},
      {"<d>1</d><d>2</d><d>3</d>", "d", "", 3, "<d>3</d>"},
      {"<d>1</d><d>2</d><d>3</d>", "d", "", 4, ""},
      {"<g><g>in</g>out</g>", "g", "", 1, "<g><g>in</g>"},  // cut at the inner end tag
      {"<det nItem=\"5\"><x/></det>", "det nItem=\"5\"", "det", 1, "<det nItem=\"5\"><x/></det>"},
      {"xxxxxx<ide>sem fim", "ide", "", 1, ""},  // no end tag: only len+3 characters are searched
      {"<ide>sem fim", "ide", "", 1, "<ide>"},  // and the group is len+2 characters long
      {"</ide><ide>x</ide>", "ide", "", 1, ""},  // the first end tag comes first
      {"<ide>x</ide>  \r\n", "ide", "", 1, "<ide>x</ide>"},
  };
  for (const Caso& c : casos) {
    // A fresh reader for each case keeps a group left by one row from hiding a miss in the next.
    TLeitor l = Com(c.texto);
    EXPECT_EQ(l.ExtrairGrupo(1, c.inicio, c.fim, c.item), c.esperado) << c.texto << " / " << c.inicio;
    EXPECT_EQ(l.Grupo(), c.esperado);
  }
}

TEST(TLeitor, NiveisGuardamOsGruposEUmCorteSemResultadoNaoMudaONivel) {
  TLeitor l = Com("<nfe><emit><ender><x>1</x></ender></emit><dest><y>2</y></dest></nfe>");
  EXPECT_EQ(l.ExtrairGrupo(1, "emit"), "<emit><ender><x>1</x></ender></emit>");
  EXPECT_EQ(l.ExtrairGrupo(2, "ender"), "<ender><x>1</x></ender>");
  EXPECT_EQ(l.ExtrairGrupo(2, "nada"), "");
  // A miss clears the current group but not the stored level, so the two deliberately disagree
  // here.
  EXPECT_EQ(l.Grupo(), "");
  EXPECT_EQ(l.Nivel(2), "<ender><x>1</x></ender>");
  // Level 2 is cut from level 1 (emit), so the recipient is not found there.
  EXPECT_EQ(l.ExtrairGrupo(2, "dest"), "");
  EXPECT_EQ(l.ExtrairGrupo(1, "dest"), "<dest><y>2</y></dest>");
  // A level keeps its text after the reader's text changes.
  l.DefinirArquivo("<outro/>");
  EXPECT_EQ(l.Nivel(2), "<ender><x>1</x></ender>");
  // Level 3 is cut from the level 2 text kept from the previous document, which shows that
  // replacing the file text does not reset deeper levels.
  EXPECT_EQ(l.ExtrairGrupo(3, "x"), "<x>1</x>");
}

TEST(TLeitor, ConteudoIgnoraCaixaEContaSoATagSimples) {
  TLeitor l = Com(
      "<g><VBC> 10.5 </VBC><vICMS a=\"1\">7</vICMS><vPIS/><vST>1</vST><x></vIPI><vIPI>3</vIPI>"
      "<y>2</y><p><y>9</y></p></g>");
  // Conteudo reads from the current group, so the whole text has to be made the group first.
  l.GrupoIgualArquivo();
  EXPECT_EQ(l.Conteudo("vBC"), "10.5");
  EXPECT_EQ(l.Conteudo(" vbc "), "10.5");
  EXPECT_EQ(l.Conteudo("vICMS"), "");  // start tag with attributes
  EXPECT_EQ(l.Conteudo("vPIS"), "");   // empty element
  EXPECT_EQ(l.Conteudo("vIPI"), "");   // end tag first
  EXPECT_EQ(l.Conteudo("y"), "2");
  // The second argument is a stop tag: the field is read only if it comes before that tag. The
  // "vst" case below shows that the stop tag's letter case is ignored too.
  EXPECT_EQ(l.Conteudo("y", "p"), "2");
  EXPECT_EQ(l.Conteudo("vST", "y"), "1");
  EXPECT_EQ(l.Conteudo("y", "vst"), "");  // the stop tag comes before
  EXPECT_EQ(l.Conteudo("nada"), "");
}

TEST(TLeitor, TiposDeValor) {
  TLeitor l = Com(
      "<g><xNome>A &amp; B &#x43;IA </xNome><CFOP>5&amp;102</CFOP><cNF>12.34-5</cNF>"
      "<grande>99999999999</grande><zeros>000000000000012</zeros><letras>abc</letras>"
      "<dhEmi>2015-06-01T10:20:30-03:00</dhEmi><dEmi>2015-06-01</dEmi><hSaiEnt>10:20:30</hSaiEnt>"
      "<qCom>1.23456</qCom><vUn>1.1234567891</vUn><virgula>2,5</virgula><exp>1e3</exp>"
      "<pontos>1.234.5</pontos><mes13>2015-13-01</mes13><curta>2015-06</curta><hx>1x:00:00</hx>"
      "<CNPJ> </CNPJ><CPF>123</CPF></g>");
  l.GrupoIgualArquivo();
  EXPECT_EQ(l.LerTexto("xNome"), "A & B CIA");
  // Unlike LerTexto, this read returns the entity undecoded.
  EXPECT_EQ(l.LerDigitos("CFOP"), "5&amp;102");
  // Punctuation is dropped before conversion, so "12.34-5" becomes 12345. A value too large for
  // the integer gives 0 rather than an error, while leading zeros do not count against the range.
  EXPECT_EQ(l.LerInteiro("cNF"), 12345);
  EXPECT_EQ(l.LerInteiro("grande"), 0);
  EXPECT_EQ(l.LerInteiro("zeros"), 12);
  EXPECT_EQ(l.LerInteiro("letras"), 0);
  EXPECT_EQ(l.LerInteiro("nada"), 0);

  const auto partes = [](nfe::DataHora d) {
    const auto p = d.Partes();
    return std::vector<int>{p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo};
  };
  EXPECT_EQ(partes(l.LerDataHora("dhEmi")), (std::vector<int>{2015, 6, 1, 10, 20, 30}));
  EXPECT_EQ(partes(l.LerData("dEmi")), (std::vector<int>{2015, 6, 1, 0, 0, 0}));
  EXPECT_EQ(partes(l.LerData("dhEmi")), (std::vector<int>{2015, 6, 1, 0, 0, 0}));
  EXPECT_EQ(l.LerHora("hSaiEnt").SoData().Valor(), 0);
  // A time alone sits on day zero of the date type, which is 30 December 1899.
  EXPECT_EQ(partes(l.LerHora("hSaiEnt")), (std::vector<int>{1899, 12, 30, 10, 20, 30}));
  // A missing date is simply empty, whereas one that is present but malformed throws.
  EXPECT_TRUE(l.LerData("nada").Vazia());
  EXPECT_THROW(l.LerData("mes13"), nfe::ErroConversao);
  EXPECT_THROW(l.LerData("curta"), nfe::ErroConversao);
  EXPECT_THROW(l.LerDataHora("dEmi"), nfe::ErroConversao);  // no time part
  EXPECT_THROW(l.LerHora("hx"), nfe::ErroConversao);

  EXPECT_DOUBLE_EQ(l.LerDecimal("qCom"), 1.23456);
  EXPECT_DOUBLE_EQ(l.LerDecimal("vUn"), 1.1234567891);
  EXPECT_DOUBLE_EQ(l.LerDecimal("exp"), 1000);
  EXPECT_EQ(l.LerDecimal("letras"), 0);
  // Unlike dates, unreadable decimals give 0 without throwing; here two points make the number
  // invalid.
  EXPECT_EQ(l.LerDecimal("pontos"), 0);
  // The point becomes the locale's mark, so the locale's own mark reads too.
  EXPECT_DOUBLE_EQ(l.LerDecimal("virgula"), 2.5);
  TLeitor ponto(nfe::Localidade{'.', ',', "dd/mm/yyyy", "hh:mm:ss"});
  ponto.DefinirArquivo("<virgula>2,5</virgula><v>2.5</v>");
  ponto.GrupoIgualArquivo();
  EXPECT_EQ(ponto.LerDecimal("virgula"), 0);
  EXPECT_DOUBLE_EQ(ponto.LerDecimal("v"), 2.5);

  // The CNPJ element is present but blank, so the read falls through to CPF.
  EXPECT_EQ(l.LerCNPJCPF(), "123");
}

// The attribute name is matched exactly as passed, including an "=" the caller adds. Values need
// single or double quotes, and come back trimmed and with entities decoded.
TEST(TLeitor, LerAtributo) {
  struct Caso {
    const char* grupo;
    const char* atributo;
    const char* esperado;
  };
  const Caso casos[] = {
      {"<infNFe versao=\"3.10\" Id=\"NFe123\">", "Id=", "NFe123"},
      {"<infNFe versao='3.10' Id='NFe123'>", "Id=", "NFe123"},
      {"<infNFe Id = \"  NFe123 \">", "Id=", ""},  // the equals sign given is not there
      {"<infNFe Id = \"  NFe123 \">", "Id", "NFe123"},
      {"<obsCont xCampo=\"a&amp;b\">", "xCampo", "a&b"},
      {"<obsCont xCampo=\"\">", "xCampo", ""},
      {"<obsCont xcampo=\"x\">", "xCampo", ""},  // letter case counts
      {"<x a=1>", "a=", ""},
  };
  for (const Caso& c : casos) {
    TLeitor l = Com(c.grupo);
    l.GrupoIgualArquivo();
    EXPECT_EQ(l.LerAtributo(c.atributo), c.esperado) << c.grupo;
  }
}

// The index answers every search as a literal search of the copied level
// text would: random cuts and reads over real documents and over random texts
// built from pieces of tags.
TEST(TLeitor, IgualABuscaLiteralEmCopias) {
  std::vector<std::string> textos;
  for (const char* f : {"v400_m55_proc_icms70_st.xml", "v200_m55_proc_15items_dup_nItem.xml",
                        "v310_m55_enviNFe_veiculo_icms60.xml"}) {
    textos.push_back(LerFixture(f));
  }
  // Whole tags are mixed with fragments, so random joins yield nested, unclosed, prefixed and
  // broken tags as well as valid ones.
  const std::vector<std::string> pecas = {"<", ">", "</", "/>", " ", ":", "\r\n", "a", "x", "ide", "IDE", "det",
                                          "g", "<g>", "</g>", "<g ", "</g:", "<ide>", "</ide>", "<a>", "</a>",
                                          "<det nItem=\"1\">", "</det>", std::string(70, 'n'), "\"", "1"};
  // The fixed seed makes a failing sequence repeatable; adding, removing or reordering draws
  // changes every case after it.
  std::mt19937 rng(20240601);
  for (int k = 0; k < 60; ++k) {
    std::string t;
    const int n = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int i = 0; i < n; ++i) t += pecas[std::uniform_int_distribution<std::size_t>(0, pecas.size() - 1)(rng)];
    textos.push_back(t);
  }
  const std::vector<std::string> nomes = {"ide",   "emit", "det",  "prod", "imposto", "ICMS",  "g",
                                          "a",     "x",    "IDE",  "",     "det nItem=\"1\"", "n",
                                          "vBC",   "vbc",  "cProd", "dup", "total",  std::string(70, 'n'),
                                          "PIS",   "ICMSTot", "infNFe", "nfeProc"};
  // n must be at least 1, since n - 1 would wrap for 0. Callers that pass a text length check for
  // an empty text first.
  auto escolher = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (const std::string& t : textos) {
    // Read as a piece of a larger shared text, and with a region told to the
    // reader through its copy without CR LF pairs (which holds every tag it
    // holds, and maybe more).
    TLeitor l(Brasil());
    auto maior = std::make_shared<const std::string>("<ide>" + t + "</ide>");
    // Offsets 2 and 3 add up to 5, the length of "<ide>", so the reader's text is exactly t. A
    // search that ran past either edge would meet the surrounding ide tags and differ from the
    // reference.
    l.DefinirArquivo(TLeitor::Compartilhar(maior, 2, t.size() + 6), 3, t.size());
    ASSERT_EQ(l.Arquivo(), t);
    if (escolher(3) != 0 && !t.empty()) {
      // Picks a non-empty half-open range inside t: with size 10 and a = 7, b falls between 8 and
      // 10.
      const std::size_t a = escolher(t.size()), b = a + escolher(t.size() - a) + 1;
      std::string resumo = t.substr(a, b - a);
      // Searching again from the start also removes pairs formed by an earlier removal, so
      // "\r\r\n\n" vanishes entirely.
      for (std::size_t p; (p = resumo.find("\r\n")) != std::string::npos;) resumo.erase(p, 2);
      l.DefinirRegiaoResumida(a, b, TLeitor::Compartilhar(std::make_shared<const std::string>(resumo), 0, resumo.size()));
    }
    Literal ref;
    ref.arquivo = t;
    // All operations share one reader and one reference, so cuts also run on levels left over from
    // earlier operations, including after misses.
    for (int op = 0; op < 250; ++op) {
      const int nivel = std::uniform_int_distribution<int>(1, 4)(rng);
      const std::string ini = nomes[escolher(nomes.size())];
      const std::string fim = escolher(4) == 0 ? nomes[escolher(nomes.size())] : "";
      const int item = std::uniform_int_distribution<int>(1, 4)(rng);
      ASSERT_EQ(l.ExtrairGrupo(nivel, ini, fim, item), ref.Extrair(nivel, ini, fim, item))
          << "nivel " << nivel << " " << ini << "/" << fim << " item " << item;
      // Comparing levels 0 to 4 after each cut catches a change to a level the operation should
      // have left alone.
      for (int n = 0; n < 5; ++n) ASSERT_EQ(l.Nivel(n), ref.niveis[n]);
      for (int r = 0; r < 3; ++r) {
        const std::string tag = nomes[escolher(nomes.size())];
        ASSERT_EQ(l.Conteudo(tag), ref.Conteudo(tag)) << tag;
      }
    }
  }
}

namespace {

// The items cut as the rules state it: the section copied without its CR LF
// pairs, each item taken from its first "<det nItem=" through its first
// "</det>" and then its first occurrence removed from the section.
std::vector<std::string> ItensLiteral(const std::string& doc) {
  // Both marks are located in the untouched document, before CR LF removal, so one split by a line
  // break does not count as a boundary here.
  const auto a = doc.find("<det nItem="), t = doc.find("<total");
  if (a == std::string::npos || t == std::string::npos || a > t) return {};
  std::string s;  // every CR LF pair removed, left to right, without looking again
  for (std::size_t i = a; i < t; ++i) {
    // The bound on i + 1 keeps the look-ahead inside the section. A lone CR or LF is kept, and
    // "\r\r\n\n" leaves "\r\n" because the output is not scanned again.
    if (doc[i] == '\r' && i + 1 < t && doc[i + 1] == '\n') {
      ++i;
    } else {
      s += doc[i];
    }
  }
  std::vector<std::string> itens;
  for (;;) {
    const auto i = s.find("<det nItem="), f = s.find("</det>");
    // 1-based positions as the original's Copy takes them; 0 when absent.
    const long pi = i == std::string::npos ? 0 : static_cast<long>(i) + 1;
    const long pf = f == std::string::npos ? 0 : static_cast<long>(f) + 1;
    // For "<det nItem=\"1\"></det>" pi is 1 and pf is 16, giving 16 - 1 + 6 = 21, the full length.
    // An end tag before the start tag makes this zero or negative, which gives an empty copy and
    // ends the loop.
    const long tam = pf - pi + 6;
    const std::string c = tam <= 0 ? "" : s.substr(static_cast<std::size_t>(std::max(pi, 1L) - 1), static_cast<std::size_t>(tam));
    // Also stops when either tag is absent: with no end tag and pi = 1 the length is 5, so the
    // copy is just "<det " and lacks the full mark.
    if (c.find("<det nItem=") == std::string::npos) break;
    itens.push_back(c);
    // Removal can join the text on both sides into a new item: taking the inner item out of
    // "<det<det nItem=\"1\"></det> nItem=\"2\"></det>" leaves a complete second one. Each pass
    // shortens s, so the loop ends.
    s.erase(s.find(c), c.size());
  }
  return itens;
}

}  // namespace

TEST(SeparadorDeItens, IgualAoCorteLiteral) {
  // Tags are also supplied in halves, so that removing a line break or an item can complete a tag
  // across the gap.
  const std::vector<std::string> pecas = {"<det nItem=\"1\">", "</det>", "\r\n", "\r", "\n", "<det", " nItem=",
                                          "</de", "t>", "x", "<", "<total>", "<det nItem=", "</d", "et>", "<prod/>"};
  std::mt19937 rng(7);
  std::vector<std::string> textos = {LerFixture("v200_m55_proc_15items_dup_nItem.xml"),
                                     "<det nItem=\"1\"><det nItem=\"2\"></det>x</det><total>",
                                     "<det<det nItem=\"1\"></det> nItem=\"2\"></det><total>",
                                     "<det nItem=\"1\"></de\r\nt><det nItem=\"2\"></det><total>"};
  for (int k = 0; k < 3000; ++k) {
    std::string t;
    const int n = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < n; ++i) t += pecas[std::uniform_int_distribution<std::size_t>(0, pecas.size() - 1)(rng)];
    // Odd rounds are sure to have a "<total>" mark; even rounds have one only if it was drawn,
    // which also covers sections without an end.
    textos.push_back(t + (k % 2 ? "<total>" : ""));
  }
  for (const std::string& t : textos) {
    nfe::leitura::SeparadorDeItens separador(t);
    std::vector<std::string> itens;
    while (auto item = separador.Proximo()) {
      // An item carries either its own copied text or a half-open range into the section returned
      // by Secao; both forms are turned into strings for the comparison.
      itens.push_back(item->copia ? *item->copia : separador.Secao()->substr(item->inicio, item->fim - item->inicio));
    }
    ASSERT_EQ(itens, ItensLiteral(t)) << ::testing::PrintToString(t);
  }
}
