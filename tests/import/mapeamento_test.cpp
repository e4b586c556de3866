// The mapping that learns, on both engines: the barcode finds the shop's
// product when the supplier's codes do not, the supplier's packaging is
// remembered per supplier, code and unit, and the unit cost follows the
// factor so that the item's total stays the invoice's.
#include <gtest/gtest.h>

#include "AmbienteImportacao.h"
#include "import/Embalagens.h"
#include "import/LinhaStaging.h"
#include "nfe/NFeNotasFiscais.h"

namespace importacao::teste {
namespace {

constexpr const char* kEanToner = "7891000315507";   // product 000003 only
constexpr const char* kEanDois = "7890000000017";    // products 000004 and 000005
constexpr const char* kCnpjDistribuidora = "45997418000153";  // supplier 000002

class Mapeamento : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    if (IsSkipped()) return;
    conexao().Executar("UPDATE Acadprod SET EAN = ? WHERE CODIGO = '000003'", {app::Valor(kEanToner)});
    conexao().Executar("UPDATE Acadprod SET EAN = ? WHERE CODIGO IN ('000004', '000005')", {app::Valor(kEanDois)});
    componente_.NotasFiscais.CarregarDeArquivo(Fixture(kPlotag));
  }

  nfe::TNFe& Nota() { return componente_.NotasFiscais[0].NFe; }

  // The staged row of the first item.
  struct Linha {
    std::string destino, novo, mapeamento, embalagem;
    double fator = 0;
  };
  Linha Primeiro() {
    janela->ProcessarDocumentos({&Nota()});
    EXPECT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
    auto& r = dm->ResultadoXML;
    r.First();
    return {r.FieldByName("ProdDestino").AsString(), r.FieldByName("ProdutoNovo").AsString(),
            r.FieldByName("Mapeamento").AsString(), r.FieldByName("Embalagem").AsString(),
            r.FieldByName("FatorConversao").AsFloat()};
  }

  nfe::TComponenteNFe componente_{nfe::Localidade::Brasileira()};
};

TEST(Gtin, DigitoVerificado) {
  for (const char* bom : {"7891000315507", "12345670", "7890000000017", "17891000315504"}) EXPECT_TRUE(GtinValido(bom)) << bom;
  for (const char* ruim : {"7891000315508", "SEM GTIN", "", "789100031550", "78910003155O7", "1234567"})
    EXPECT_FALSE(GtinValido(ruim)) << ruim;
}

TEST_P(Mapeamento, PeloCodigoDeBarrasQuandoOsCodigosNaoAcham) {
  struct Caso {
    const char* nome;
    const char* cEAN;
    const char* cEANTrib;
    const char* destino;  // "" for a new product
    const char* mapeamento;
  };
  const Caso casos[] = {
      {"EAN válido", kEanToner, "", "000003", "EAN"},
      {"SEM GTIN, tributável válido", "SEM GTIN", kEanToner, "000003", "EAN"},
      {"SEM GTIN", "SEM GTIN", "SEM GTIN", "", "novo"},
      {"dígito errado", "7891000315508", "", "", "novo"},
      {"dois produtos com o EAN", kEanDois, "", "", "novo (EAN em 2 produtos)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto& prod = Nota().Det[0].Prod;
    prod.cProd = "NOVO-123";
    prod.cEAN = c.cEAN;
    prod.cEANTrib = c.cEANTrib;
    const Linha l = Primeiro();
    EXPECT_EQ(l.mapeamento, c.mapeamento);
    if (*c.destino) {
      EXPECT_EQ(l.destino, c.destino);
      EXPECT_EQ(l.novo, "N");
    } else {
      // Never guessed: a new product, with a code of its own.
      EXPECT_EQ(l.novo, "S");
      EXPECT_NE(l.destino, "000003");
      EXPECT_NE(l.destino, "000004");
      EXPECT_NE(l.destino, "000005");
    }
  }
  // The supplier's own code still comes first.
  Nota().Det[0].Prod.cProd = "B17025056";
  Nota().Det[0].Prod.cEAN = kEanToner;
  EXPECT_EQ(Primeiro().mapeamento, "código do fornecedor");
  EXPECT_EQ(Primeiro().destino, "000001");
}

TEST_P(Mapeamento, EmbalagemLembradaSoParaOFornecedor) {
  GarantirEmbalagens(conexao());
  LembrarEmbalagem(conexao(), {"000001", "B17025056", "cx", 12, "000001"});
  LembrarEmbalagem(conexao(), {"000001", kEanToner, "CX", 6, "000003"});
  struct Caso {
    const char* nome;
    const char* cnpj;
    const char* cProd;
    const char* cEAN;
    const char* uCom;
    double fator;
    const char* embalagem;
  };
  const Caso casos[] = {
      {"fornecedor, código e unidade", "00822602000124", "B17025056", "", "CX", 12, "1 CX = 12 RL"},
      {"outra unidade", "00822602000124", "B17025056", "", "Rl", 1, ""},
      // The distributor sells the same product (found by its barcode) in
      // boxes too, but nothing was learnt of its boxes.
      {"outro fornecedor", kCnpjDistribuidora, "B17025056", kEanToner, "CX", 1, ""},
      {"sem código, pelo EAN", "00822602000124", "", kEanToner, "CX", 6, "1 CX = 6 UN"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Nota().Emit.CNPJCPF = c.cnpj;
    auto& prod = Nota().Det[0].Prod;
    prod.cProd = c.cProd;
    prod.cEAN = c.cEAN;
    prod.uCom = c.uCom;
    const Linha l = Primeiro();
    EXPECT_EQ(l.novo, "N");
    EXPECT_DOUBLE_EQ(l.fator, c.fator);
    EXPECT_EQ(l.embalagem, c.embalagem);
  }
}

TEST_P(Mapeamento, CustoUnitarioSegueOFatorEOTotalFicaODaNota) {
  // The operator confirms boxes of 12 on the first invoice; the booking
  // keeps them (replacing the 6 learnt before, keeping what did not change),
  // and stores 12 times the quantity at a twelfth of the price.
  GarantirEmbalagens(conexao());
  LembrarEmbalagem(conexao(), {"000001", "B17025056", "Rl", 6, "000001"});
  LembrarEmbalagem(conexao(), {"000001", "B17040056", "Rl", 1, "000002"});
  janela->Escolher(Fixture(kPlotag));
  // (The code comes twice on the invoice.)
  for (int n : {1, 2}) {
    IrParaItem("B17025056", n);
    Digitar("FatorConversao", "12");
  }
  janela->Importar();
  ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
  ASSERT_TRUE(janela->Fechada());
  EXPECT_DOUBLE_EQ(Numero("select QUANTIDADE from Compitem where SEQ_PRODUTO = 1"), 12);
  EXPECT_NEAR(Numero("select VL_UNITARIO from Compitem where SEQ_PRODUTO = 1"), 138.3 / 12, 1e-6);
  EXPECT_NEAR(Numero("select QUANTIDADE * VL_UNITARIO from Compitem where SEQ_PRODUTO = 1"), 138.30, 0.005);
  EXPECT_DOUBLE_EQ(Numero("select QUANTIDADE from Compitem where SEQ_PRODUTO = 3"), 12);
  EXPECT_NEAR(Numero("select sum(QUANTIDADE * VL_UNITARIO) from Compitem"), 689.91, 0.01);
  const auto lembrada = EmbalagemLembrada(conexao(), "000001", "B17025056", "Rl");
  ASSERT_TRUE(lembrada);
  EXPECT_DOUBLE_EQ(lembrada->fator, 12);
  EXPECT_EQ(lembrada->produto, "000001");
  EXPECT_DOUBLE_EQ(Numero("select count(*) from KORVANE_EMBALAGEM where CODIGO = 'B17025056'"), 1);
  EXPECT_DOUBLE_EQ(Numero("select count(*) from KORVANE_EMBALAGEM where CODIGO = 'B17040056'"), 1);
  EXPECT_DOUBLE_EQ(Numero("select FATOR from KORVANE_EMBALAGEM where CODIGO = 'B17040056'"), 1);

  // The supplier's next invoice proposes it.
  Nota().Ide.nNF = 992347;
  EXPECT_DOUBLE_EQ(Primeiro().fator, 12);
  EXPECT_EQ(Primeiro().embalagem, "1 RL = 12 RL");
}

KORVANE_NOS_MOTORES(Mapeamento);

}  // namespace
}  // namespace importacao::teste
