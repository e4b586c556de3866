// A layout 4.00 invoice whose item carries FCP-ST: the supplier charged it on
// top of the price, like the ICMS-ST, so it is part of the shop's cost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

class ImportacaoFcpSt : public AmbienteImportacao {
 protected:
  // The one-item Simples Nacional invoice (10 units at 50.00, CSOSN 202)
  // with 20.00 of FCP-ST added to its item and to its totals.
  std::string NotaComFcpSt() {
    std::ifstream f(Fixture("v400_m55_proc_sn202_st.xml"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string xml = s.str();
    const std::string st = "<vICMSST>0.00</vICMSST>";
    xml.replace(xml.find(st), st.size(),
                st + "<vBCFCPST>500.00</vBCFCPST><pFCPST>4.0000</pFCPST><vFCPST>20.00</vFCPST>");
    const std::string totalFcp = "<vFCPST>0.00</vFCPST>";
    xml.replace(xml.find(totalFcp), totalFcp.size(), "<vFCPST>20.00</vFCPST>");
    const std::string vNF = "<vNF>500.00</vNF>";
    xml.replace(xml.find(vNF), vNF.size(), "<vNF>520.00</vNF>");
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("korvane-fcpst-" + std::to_string(::getpid()) + ".xml")).string();
    std::ofstream(caminho, std::ios::binary) << xml;
    arquivo = caminho;
    return caminho;
  }
  void TearDown() override {
    if (!arquivo.empty()) std::filesystem::remove(arquivo);
    AmbienteImportacao::TearDown();
  }
  std::string arquivo;
};

}  // namespace

TEST_P(ImportacaoFcpSt, CustoDeEntradaIncluiOFcpSt) {
  janela->Escolher(NotaComFcpSt());
  ASSERT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
  janela->cfop = "2102";
  // The sample was issued in the test environment.
  operador.aceitas.push_back("A nota 26 foi emitida em ambiente de homologação");
  IrParaItem("11007");
  janela->F4();
  janela->Importar();
  ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
  ASSERT_TRUE(janela->Fechada());

  auto p = Consultar("select * from Acadprod where CODIGO = '11007'");
  ASSERT_FALSE(p->IsEmpty());
  EXPECT_DOUBLE_EQ(p->FieldByName("SALDO_ATU").AsFloat(), 10);
  // Entry cost: 50.00 a unit + 20.00 / 10 units of FCP-ST = 52.000 (no
  // freight, IPI or ICMS credit on a Simples Nacional invoice).
  EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_CUST").AsFloat(), 52);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_REAL").AsFloat(), 52);
  // Average cost of a new product: (500.00 + 20.00) / 10 = 52.000; the real
  // average leaves taxes charged on top out, as it does for the ICMS-ST.
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MINI").AsFloat(), 52);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MEDIO").AsFloat(), 50);
  // The purchase item row keeps the suite's fields: no FCP-ST column there.
  auto i = Consultar("select * from Compitem where COD_PRODUTO = '11007'");
  ASSERT_FALSE(i->IsEmpty());
  EXPECT_DOUBLE_EQ(i->FieldByName("VALOR_ST").AsFloat(), 0);
}

KORVANE_NOS_MOTORES(ImportacaoFcpSt);
