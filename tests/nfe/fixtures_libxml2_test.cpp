// Every real NF-e file loads, and what the reader finds in it is what an
// independent XML parser (libxml2) finds: items, totals, and each item's
// code, quantity and value. The same for an ISO-8859-1 copy and a copy with
// a byte-order mark, made here.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"
#include "nfe/Utf8.h"

using namespace nfe;

namespace {

// Amounts use Moeda, the type they are compared with in Conferir, so they can be checked for exact
// equality.
struct ItemEsperado {
  std::string cProd;
  Moeda qCom, vProd;
};
struct DocumentoEsperado {
  std::vector<ItemEsperado> itens;
  Moeda vNF, vProd;
};

// The view points into the node, so it is valid only while the libxml2 document is alive.
std::string_view Nome(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// Looks at direct children only and returns the first match. A null parent gives null, so lookups
// can be chained without checking each step.
const xmlNode* Filho(const xmlNode* n, std::string_view nome) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && Nome(c) == nome) return c;
  }
  return nullptr;
}

// xmlNodeGetContent returns an allocated copy, which must be released with xmlFree. Trimming
// compares unsigned bytes: where char is signed, the UTF-8 bytes of an accented letter are
// negative and would be cut off as if they were spaces.
std::string TextoDe(const xmlNode* n) {
  if (n == nullptr) return "";
  xmlChar* t = xmlNodeGetContent(n);
  std::string s(reinterpret_cast<const char*>(t));
  xmlFree(t);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.erase(0, 1);
  return s;
}

// A decimal as the reader stores it in a currency field (0 when it is not one).
Moeda Valor(const xmlNode* n) { return Moeda::DeTexto(TextoDe(n)).value_or(Moeda()); }

// Siblings are walked by the loop and children by recursion, so infNFe is found at any depth and
// the documents come out in file order. Conferir pairs them with the reader's by index.
void Coletar(const xmlNode* n, std::vector<DocumentoEsperado>& docs) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Nome(n) == "infNFe") {
      DocumentoEsperado d;
      for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || Nome(c) != "det") continue;
        // prod may be null; the item then still counts, with an empty code and zero amounts.
        const xmlNode* prod = Filho(c, "prod");
        d.itens.push_back({TextoDe(Filho(prod, "cProd")), Valor(Filho(prod, "qCom")), Valor(Filho(prod, "vProd"))});
      }
      const xmlNode* tot = Filho(Filho(n, "total"), "ICMSTot");
      d.vNF = Valor(Filho(tot, "vNF"));
      d.vProd = Valor(Filho(tot, "vProd"));
      docs.push_back(std::move(d));
      continue;
    }
    Coletar(n->children, docs);
  }
}

std::vector<DocumentoEsperado> PeloLibxml2(const std::string& bytes) {
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "x.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. The null case is handled below.
  EXPECT_NE(doc, nullptr);
  std::vector<DocumentoEsperado> docs;
  if (doc) Coletar(xmlDocGetRootElement(doc), docs);
  // The collected texts are copies, so the tree can go. xmlFreeDoc accepts null.
  xmlFreeDoc(doc);
  return docs;
}

void Conferir(const std::string& bytes, const std::string& nome, TComponenteNFe& c) {
  SCOPED_TRACE(nome);
  ASSERT_NO_THROW(c.NotasFiscais.CarregarDeTexto(bytes, nome));
  const auto esperado = PeloLibxml2(bytes);
  // Fatal, because the loop indexes esperado by the reader's count; the item count below is fatal
  // for the same reason.
  ASSERT_EQ(c.NotasFiscais.Count(), static_cast<int>(esperado.size()));
  for (int i = 0; i < c.NotasFiscais.Count(); ++i) {
    const TNFe& n = c.NotasFiscais[i].NFe;
    const DocumentoEsperado& e = esperado[static_cast<std::size_t>(i)];
    EXPECT_EQ(n.Total.ICMSTot.vNF, e.vNF);
    EXPECT_EQ(n.Total.ICMSTot.vProd, e.vProd);
    ASSERT_EQ(n.Det.Count(), static_cast<int>(e.itens.size()));
    for (int k = 0; k < n.Det.Count(); ++k) {
      const ItemEsperado& it = e.itens[static_cast<std::size_t>(k)];
      // The expected number is the item's position, starting at 1, not the attribute written in
      // the file.
      EXPECT_EQ(n.Det[k].Prod.nItem, k + 1);
      EXPECT_EQ(n.Det[k].Prod.cProd, it.cProd) << "item " << k;
      EXPECT_EQ(n.Det[k].Prod.qCom, it.qCom) << "item " << k;
      EXPECT_EQ(n.Det[k].Prod.vProd, it.vProd) << "item " << k;
    }
  }
}

std::vector<std::filesystem::path> Fixtures() {
  std::vector<std::filesystem::path> r;
  for (const auto& e : std::filesystem::directory_iterator(KORVANE_FIXTURES)) {
    if (e.path().extension() == ".xml") r.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the runs repeatable.
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

TEST(FixturesReais, IguaisAoLibxml2) {
  const auto arquivos = Fixtures();
  // Without this, a wrong or empty folder would pass with nothing compared.
  EXPECT_EQ(arquivos.size(), 28u);
  for (const auto& caminho : arquivos) {
    TComponenteNFe c(Localidade::Brasileira());
    Conferir(LerBytes(caminho.string()), caminho.filename().string(), c);
  }
}

TEST(FixturesReais, CopiasEmIso88591EComMarcaDeOrdemLeemOMesmo) {
  const std::string nome = "v400_m55_proc_icms40_2dup.xml";
  const std::string original = LerBytes(std::string(KORVANE_FIXTURES) + "/" + nome);
  // The later replacement of the first "utf-8" relies on this exact declaration opening the file.
  ASSERT_EQ(original.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);

  std::string latin1;
  // Code points below 0x100 equal their ISO-8859-1 byte, so "é" goes from the two bytes C3 A9 to
  // the single byte E9.
  for (utf8::Caractere ch : utf8::Caracteres(original)) {
    ASSERT_TRUE(ch.valido && ch.codigo < 0x100);
    latin1 += static_cast<char>(ch.codigo);
  }
  ASSERT_NE(latin1.size(), original.size());  // the file has accented letters
  // The declaration has to change along with the bytes, or a parser would take E9 for malformed
  // UTF-8.
  latin1.replace(latin1.find("utf-8"), 5, "ISO-8859-1");
  const std::string comBOM = "\xEF\xBB\xBF" + original;

  TComponenteNFe a(Localidade::Brasileira()), b(Localidade::Brasileira()), d(Localidade::Brasileira());
  Conferir(original, nome, a);
  Conferir(latin1, "latin1", b);
  Conferir(comBOM, "bom", d);
  // A fatal failure inside Conferir leaves only Conferir, so the count is checked again before
  // indexing.
  ASSERT_EQ(a.NotasFiscais.Count(), 1);
  const TNFe& n = a.NotasFiscais[0].NFe;
  // The literal is split because the "d" would otherwise be read as another digit of the \xA9
  // escape.
  EXPECT_EQ(n.Emit.xNome, "Teste Produtos M\xC3\xA9" "dicos Ltda - ME");
  // Compares the whole document, well beyond the fields that Conferir looks at.
  EXPECT_EQ(b.NotasFiscais[0].NFe, n);
  EXPECT_EQ(d.NotasFiscais[0].NFe, n);
}
