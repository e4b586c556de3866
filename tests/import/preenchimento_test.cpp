// The staging fill stores the item rows together, and a row the store
// refuses is still reported alone with the others staged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

class Preenchimento : public AmbienteImportacao {
 protected:
  // Fails the statements inserting into IMPORTA_XML whose turn (1 for the
  // first) is in `vezes`.
  void RecusarInsercoes(std::vector<int> vezes) {
    conexao().DefinirFalhaSimulada([this, vezes](std::string_view sql) {
      std::string t(sql);
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (t.find("insert") == std::string::npos || t.find("importa_xml") == std::string::npos) return false;
      ++insercoes;
      return std::find(vezes.begin(), vezes.end(), insercoes) != vezes.end();
    });
  }
  int insercoes = 0;
};

}  // namespace

TEST_P(Preenchimento, ItensGravadosJuntosEUmRecusadoRelatadoSozinho) {
  nfe::TNFe doc;
  doc.Ide.nNF = 78;
  for (const char* c : {"A", "B", "C"}) doc.Det.Add().Prod.cProd = c;
  RecusarInsercoes({});
  janela->ProcessarDocumentos({&doc});
  EXPECT_EQ(insercoes, 1);  // the three rows in one statement
  EXPECT_EQ(Contar("IMPORTA_XML"), 3);
  EXPECT_TRUE(operador.Textos("erro").empty());

  // The rows' statement refused, then the second row alone: the other two
  // go in one by one and only the second is reported.
  insercoes = 0;
  RecusarInsercoes({1, 3});
  janela->ProcessarDocumentos({&doc});
  conexao().DefinirFalhaSimulada({});
  ASSERT_EQ(operador.Textos("erro").size(), 1u);
  EXPECT_EQ(operador.Textos("erro").front().rfind("Erro durante a inserção do Registro!\r", 0), 0u);
  EXPECT_EQ(Contar("IMPORTA_XML"), 2);
  EXPECT_EQ(Texto("select varCProd from IMPORTA_XML where varCProd = 'C'"), "C");
  EXPECT_EQ(Contar("IMPORTA_XML where varCProd = 'B'"), 0);
  EXPECT_TRUE(janela->ImportarHabilitado());
}

KORVANE_NOS_MOTORES(Preenchimento);
