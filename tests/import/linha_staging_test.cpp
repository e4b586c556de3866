// Values of the staging rows computed from a document, with the shop's tables
// stood in for by a small fake.
#include <gtest/gtest.h>

#include <map>

#include "import/LeiauteStaging.h"
#include "import/LinhaStaging.h"

using namespace importacao;

namespace {

// Texts are expected with a decimal comma and the day first: 2.5 becomes "2,5".
const nfe::Localidade kBr = nfe::Localidade::Brasileira();
// Not a namespace-scope constant: built on first use, after the library's
// own statics.
nfe::DataHora Hoje() { return *nfe::DataHora::DePartes(2016, 2, 26); }

// Answers the lookups from maps that each test fills and logs the three searches in buscas, in
// call order, so that a test can check what was searched as well as what came out. An empty map
// means "not found", which makes a fresh instance a shop that knows no supplier and no product.
class FonteFalsa : public FonteMapeamento {
 public:
  std::map<std::string, std::string> fornecedores;                              // CGC -> CODIGO
  std::map<std::pair<std::string, std::string>, ProdutoEncontrado> porCodForn;  // (forn, cod)
  std::map<std::pair<std::string, std::string>, ProdutoEncontrado> porReferencia;
  bool sequencial = true;
  // The counter lives in the instance, so codes run on across the items computed with the same
  // fake and start again at 15 with a new one.
  int proximo = 15;
  std::vector<std::string> buscas;

  std::optional<std::string> FornecedorPorCGC(const std::string& cgc) override {
    // Logged before the lookup, so a search that finds nothing is in the list too.
    buscas.push_back("CGC " + cgc);
    auto i = fornecedores.find(cgc);
    return i == fornecedores.end() ? std::nullopt : std::optional(i->second);
  }
  std::optional<ProdutoEncontrado> ProdutoPorCodForn(const std::string& f, const std::string& c) override {
    buscas.push_back("COD_FORN " + c);
    auto i = porCodForn.find({f, c});
    return i == porCodForn.end() ? std::nullopt : std::optional(i->second);
  }
  std::optional<ProdutoEncontrado> ProdutoPorReferencia(const std::string& f, const std::string& c) override {
    buscas.push_back("REFERENCIA " + c);
    auto i = porReferencia.find({f, c});
    return i == porReferencia.end() ? std::nullopt : std::optional(i->second);
  }
  bool CodigosSequenciais() override { return sequencial; }
  // Each call uses up a code: 15 gives "000015" and the next call "000016". The four fixed zeros
  // make six digits only while the counter has two.
  std::string ProximoCodigoProduto() override { return "0000" + std::to_string(proximo++); }
};

// An invoice with one item and one instalment. It is built anew on each call because computing a
// row can change the document, and the tests adjust their own copy.
nfe::TNFe Documento() {
  nfe::TNFe n;
  n.Ide.nNF = 1234;
  n.Ide.serie = 1;
  n.Ide.modelo = 55;
  n.Ide.natOp = "Venda de mercadoria";
  n.Ide.dEmi = *nfe::DataHora::DePartes(2016, 2, 25, 10, 30);
  n.Emit.CNPJCPF = "12345678000195";
  n.Emit.xNome = "Fornecedor Ltda";
  n.Emit.EnderEmit.CEP = 1310100;
  n.Emit.EnderEmit.UF = "SP";
  n.Total.ICMSTot.vNF = nfe::Moeda(150.5);
  n.Total.ICMSTot.vFrete = nfe::Moeda(10);
  auto& d = n.Det.Add();
  d.Prod.cProd = "ABC";
  d.Prod.CFOP = "5102";
  d.Prod.qCom = nfe::Moeda(2.5);
  // A plain double, unlike the amounts around it; all nine decimals must reach the staged text.
  d.Prod.vUnCom = 3.333333333;
  d.Prod.vProd = nfe::Moeda(8.33);
  d.Imposto.IPI.cEnq = "999";
  d.Imposto.IPI.pIPI = nfe::Moeda(10);  // without a base: staged as "0"
  auto& dup = n.Cobr.Dup.Add();
  dup.nDup = "001";
  dup.dVenc = *nfe::DataHora::DePartes(2016, 3, 25);
  dup.vDup = nfe::Moeda(75.25);
  return n;
}

}  // namespace

TEST(LinhaStaging, ColunasDoCabecalhoDoItemEDosTotais) {
  FonteFalsa fonte;
  auto doc = Documento();
  std::string campoCFOP;
  // The index picks the item; the last argument is an output that receives the CFOP to show in the
  // window's field.
  const auto l = CalcularLinhaItem(doc, 0, fonte, kBr, Hoje(), campoCFOP);
  EXPECT_EQ(l.Valores().size(), 111u);  // the invoice's columns plus the item's FCP-ST
  EXPECT_EQ(l.TextoDe("varcNF"), "1234");
  EXPECT_EQ(l.TextoDe("varnNF"), "1234");
  EXPECT_EQ(l.TextoDe("vardEmi"), "25/02/2016");
  EXPECT_EQ(l.TextoDe("vardSaiEnt"), "");  // not given: left empty, not today
  EXPECT_EQ(l.TextoDe("varCNPJCPF"), "12345678000195");
  EXPECT_EQ(l.TextoDe("varCEP"), "1310100");  // the postcode's leading zero is lost
  EXPECT_EQ(l.TextoDe("varQCom"), "2,5");
  EXPECT_EQ(l.TextoDe("varVunCom"), "3,333333333");
  // Float columns hold a double and are read with std::get, while the text columns hold formatted
  // text: the same total is "150,5" in varValorNF and 150.5 in varTotal_vNF.
  EXPECT_EQ(std::get<double>(*l.Valor("varVProd")), 8.33);
  // The supplier's outgoing 5102 becomes the shop's incoming 1102.
  EXPECT_EQ(l.TextoDe("varCFOP"), "1102");
  EXPECT_EQ(campoCFOP, "1102");
  EXPECT_EQ(l.TextoDe("varValorNF"), "150,5");
  EXPECT_EQ(std::get<double>(*l.Valor("varTotal_vNF")), 150.5);
  for (const char* c : {"varIPI_VBC", "varIPI_Qunid", "varIPI_Vunid", "varIPI_pIPI", "varIPI_vIPI"})
    EXPECT_EQ(l.TextoDe(c), "0") << c;
  EXPECT_EQ(l.TextoDe("Grupo"), "");
  EXPECT_EQ(l.TextoDe("varICMS_vFCPST"), "0");

  // With a base present the rate of 10 set in Documento is staged, where before all five IPI
  // columns were "0".
  doc.Det[0].Imposto.IPI.vBC = nfe::Moeda(100);
  doc.Ide.dSaiEnt = *nfe::DataHora::DePartes(2016, 2, 24);
  const auto comIPI = CalcularLinhaItem(doc, 0, fonte, kBr, Hoje(), campoCFOP);
  EXPECT_EQ(comIPI.TextoDe("varIPI_VBC"), "100");
  EXPECT_EQ(comIPI.TextoDe("varIPI_pIPI"), "10");
  EXPECT_EQ(comIPI.TextoDe("vardSaiEnt"), "24/02/2016");

  const auto parcelas = CalcularLinhasParcelas(doc, kBr);
  ASSERT_EQ(parcelas.size(), 1u);
  EXPECT_EQ(parcelas[0].TextoDe("varcNF"), "1234");
  EXPECT_EQ(parcelas[0].TextoDe("varnDupl"), "001");
  EXPECT_EQ(parcelas[0].TextoDe("varDVenc"), "25/03/2016");
  EXPECT_EQ(parcelas[0].TextoDe("varVDupl"), "75,25");
}

TEST(LinhaStaging, MapeamentoDoItem) {
  // The document carries the bare digits 12345678000195; the supplier is searched for with the
  // punctuation.
  const std::string cgc = "12.345.678/0001-95";
  struct Caso {
    const char* nome;
    const char* cProd;
    bool fornecedor;
    bool sequencial;
    // A negative value stands for a product that is found but whose FC is null, which nullopt
    // cannot say here because it already means no product.
    std::optional<double> fcCodForn;   // a product found by COD_FORN with this FC (nullopt: none)
    bool porReferencia;                // a product found by REFERENCIA instead
    const char* stagedCProd;
    const char* destino;
    // The FC is rounded to a whole number, halves going to the even one: 2.5 gives 2 and 3.5 gives
    // 4. A null FC gives 1.
    double fator;
    const char* novo;
  };
  // The 19-digit code loses its five leading zeros and is staged as 12345678901234; the 24-letter
  // one keeps its first 15 letters, A to O. A new product takes the next code when codes are
  // sequential and otherwise has an empty destination.
  const Caso casos[] = {
      {"sem fornecedor, sequencial", "ABC", false, true, std::nullopt, false, "ABC", "000015", 1, "S"},
      {"sem fornecedor, digitado", "ABC", false, false, std::nullopt, false, "ABC", "", 1, "S"},
      {"COD_FORN com FC 2,5", "ABC", true, true, 2.5, false, "ABC", "P1", 2, "N"},
      {"COD_FORN com FC 3,5", "ABC", true, true, 3.5, false, "ABC", "P1", 4, "N"},
      {"COD_FORN com FC nulo", "ABC", true, true, -1, false, "ABC", "P1", 1, "N"},
      {"REFERENCIA apos cortes", "0000012345678901234", true, true, std::nullopt, true, "12345678901234", "P2", 1, "N"},
      {"codigo curto nao busca REFERENCIA", "12345", true, true, std::nullopt, true, "12345", "000015", 1, "S"},
      {"nao encontrado", "XYZ", true, true, std::nullopt, false, "XYZ", "000015", 1, "S"},
      {"codigo de 24 cortado a 20", "ABCDEFGHIJKLMNOPQRSTUVWX", true, false, std::nullopt, false, "ABCDEFGHIJKLMNO", "", 1, "S"},
  };
  for (const auto& c : casos) {
    FonteFalsa fonte;
    fonte.sequencial = c.sequencial;
    if (c.fornecedor) fonte.fornecedores[cgc] = "000007";
    if (c.fcCodForn) {
      ProdutoEncontrado p{"P1", *c.fcCodForn < 0 ? std::nullopt : c.fcCodForn, "UN"};
      fonte.porCodForn[{"000007", c.cProd}] = p;
    }
    // Keyed by the shortened code, so the product is found only if the search comes after the
    // cuts. For "12345" the entry exists too, yet the item must come out as new, since a code that
    // short is not searched for by REFERENCIA.
    if (c.porReferencia) fonte.porReferencia[{"000007", c.stagedCProd}] = {"P2", std::nullopt, "UN"};
    auto doc = Documento();
    doc.Det[0].Prod.cProd = c.cProd;
    std::string campo;
    const auto l = CalcularLinhaItem(doc, 0, fonte, kBr, Hoje(), campo);
    EXPECT_EQ(l.TextoDe("varCProd"), c.stagedCProd) << c.nome;
    // The shortened code is also written back into the document, not just into the row.
    EXPECT_EQ(doc.Det[0].Prod.cProd, c.stagedCProd) << c.nome;
    EXPECT_EQ(l.TextoDe("ProdDestino"), c.destino) << c.nome;
    EXPECT_EQ(std::get<double>(*l.Valor("FatorConversao")), c.fator) << c.nome;
    EXPECT_EQ(l.TextoDe("ProdutoNovo"), c.novo) << c.nome;
    // The supplier search comes first in every case, even when no supplier is found.
    EXPECT_EQ(fonte.buscas.front(), "CGC " + cgc) << c.nome;
  }
}

TEST(LinhaStaging, DoisItensNovosTomamCodigosSeguidos) {
  FonteFalsa fonte;
  auto doc = Documento();
  doc.Det.Add().Prod.cProd = "DEF";
  std::string campo;
  // Both calls share the fake and the field: the first takes code 15, the second takes 16 and
  // overwrites the CFOP left by the first.
  EXPECT_EQ(CalcularLinhaItem(doc, 0, fonte, kBr, Hoje(), campo).TextoDe("ProdDestino"), "000015");
  EXPECT_EQ(CalcularLinhaItem(doc, 1, fonte, kBr, Hoje(), campo).TextoDe("ProdDestino"), "000016");
  EXPECT_EQ(campo, "2.102");  // the second item has no CFOP: the field shows the interstate default
}

namespace {

TEST(LeiauteStaging, ComandosDasTabelasNaOrdemDasColunas) {
  const std::string importa = SqlCriarImportaXML();
  // A match at position 0 pins the start of the command; the middle is checked by fragments, as
  // the full text has over a hundred columns.
  EXPECT_EQ(importa.rfind("CREATE TEMPORARY TABLE IMPORTA_XML(chave autoinc,varcNF varchar(20),varnatOp varchar(40),", 0), 0u)
      << importa;
  EXPECT_NE(importa.find(",varVProd float,varCEANTrib varchar(20),"), std::string::npos);
  EXPECT_NE(importa.find(",varTotal_vNF float,ProdDestino varchar(20),FatorConversao float,ProdutoNovo varchar(1),"
                         "Grupo varchar(6),Mapeamento varchar(30),Embalagem varchar(40),primary key(chave))"),
            std::string::npos);
  // Must equal the number of values CalcularLinhaItem puts in a row, also 111; a new column has to
  // be added on both sides.
  EXPECT_EQ(ColunasImportaXML().size(), 111u);
  EXPECT_NE(importa.find(",varICMS_vICMSST varchar(20),varICMS_vFCPST varchar(20),"), std::string::npos);
  EXPECT_EQ(SqlCriarParcelaXML(),
            "CREATE TEMPORARY TABLE PARCELA_XML(varcNF varchar(20),varnDupl varchar(15),varDVenc varchar(15),varVDupl "
            "varchar(20))");
  // This insert names no columns, so its parameters must follow the order of the CREATE above;
  // reordering only one of them would store values in the wrong columns.
  EXPECT_EQ(SqlInserirParcela(), "INSERT INTO PARCELA_XML VALUES (:varcNF,:varnDupl,:varDVenc,:varVDupl)");
  const std::string item = SqlInserirItem();
  // The item's insert names its columns, starting at varcNF, and so leaves chave to the autoinc.
  EXPECT_EQ(item.rfind("INSERT INTO IMPORTA_XML(varcNF,varnatOp,", 0), 0u);
  EXPECT_NE(item.find(",Grupo,Mapeamento,Embalagem) values(:varcNF,:varnatOp,"), std::string::npos);
  EXPECT_TRUE(item.ends_with(",:ProdutoNovo,:Grupo,:Mapeamento,:Embalagem);")) << item;
}

}  // namespace
