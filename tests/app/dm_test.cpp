// The data module over the demo database: datasets open at start, master
// and detail links, lookup fields, and start-up failures, on both engines.
#include <gtest/gtest.h>

#include "BancoDeTeste.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "nfe/Erro.h"

namespace {

// Opens an app::TDm over a demo database built for each test and moves through its datasets to see
// what their details and lookup fields then show. The demo tables must exist before the module is
// constructed, because construction opens datasets and throws when a table or field is absent.
// Details and lookups are read straight after the master or source table changes, with no refresh
// call in between. Tests that alter the schema do so before they construct the module.
class ModuloDeDados : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the demo
    // would be built for a test that is not going to run.
    if (IsSkipped()) return;
    app::CriarBancoDemo(conexao());
  }
  // Moves the dataset itself: it restarts at the first row, whatever the position was, and leaves
  // it at the end. Calling it on a master would therefore also move its details.
  std::vector<std::string> Coluna(app::ConjuntoDados& c, const char* campo) {
    std::vector<std::string> r;
    for (c.First(); !c.Eof(); c.Next()) r.push_back(c.FieldByName(campo).AsString());
    return r;
  }
};

TEST_P(ModuloDeDados, AbreOsConjuntosDoInicioMesmoSemATabelaDeImportacao) {
  // Guards the premise of the test: if the demo schema had this table, opening the module would
  // prove nothing about starting without it.
  ASSERT_FALSE(conexao().ExisteTabela("IMPORTA_XML"));
  app::TDm dm(conexao());
  using Lista = std::vector<app::ConjuntoDados*>;
  for (app::ConjuntoDados* c : Lista{&dm.Fornecedores, &dm.TabelaMestre, &dm.Parametros, &dm.Produtos, &dm.Grupos,
                                     &dm.Trib, &dm.Compras, &dm.ComprasItem, &dm.ContasPagar, &dm.MvtoProduto,
                                     &dm.AjusteSist, &dm.Log, &dm.CFOP, &dm.Resultado})
    EXPECT_TRUE(c->Active()) << c->Name();
  for (app::ConjuntoDados* c : Lista{&dm.ResultadoXML, &dm.qryAbreXML, &dm.qryXML, &dm.qryDuplicata})
    EXPECT_FALSE(c->Active()) << c->Name();
  EXPECT_TRUE(dm.Resultado.IsEmpty());
  EXPECT_TRUE(dm.Log.IsEmpty());
  EXPECT_EQ(dm.Parametros.FieldByName("CODF_PROD").AsString(), "Sequenc");
  EXPECT_TRUE(dm.AjusteSist.FieldByName("Calcula_Custo").AsBoolean());
  // The suite's spelling, whatever case the engine keeps names in.
  EXPECT_EQ(dm.Parametros.FieldByName("desc_maximo").FieldName(), "Desc_maximo");
  EXPECT_EQ(dm.Produtos.FieldByName("CODIGO").DisplayLabel(), "Código");

  // Incoming codes only, by description.
  const auto descricoes = Coluna(dm.CFOP, "DESCRICAO");
  // The comparison is by bytes, so it holds only while the demo descriptions sort the same way
  // under each engine's own text order.
  EXPECT_TRUE(std::is_sorted(descricoes.begin(), descricoes.end()));
  for (const auto& codigo : Coluna(dm.CFOP, "CODIGO")) EXPECT_TRUE(codigo[0] == '1' || codigo[0] == '2') << codigo;
}

TEST_P(ModuloDeDados, DetalhesSeguemOMestre) {
  app::TDm dm(conexao());
  ASSERT_TRUE(dm.Produtos.Locate("CODIGO", "000002"));
  EXPECT_EQ(Coluna(dm.Trib, "COD_PROD"), std::vector<std::string>{"000002"});
  // Only the master moves here; Trib has to show the row of 000003 without being told.
  dm.Produtos.Next();
  EXPECT_EQ(dm.Trib.FieldByName("COD_PROD").AsString(), "000003");

  // Movements in PRODUTO, DATA order, whatever order they were stored in.
  for (int dia : {20, 5, 12}) {
    dm.MvtoProduto.Append();
    dm.MvtoProduto.FieldByName("DATA").SetAsDateTime(*nfe::DataHora::DePartes(2016, 3, dia));
    dm.MvtoProduto.FieldByName("ENTRADA").SetAsFloat(dia);
    dm.MvtoProduto.Post();
  }
  // The days were appended as 20, 5, 12 and come back sorted; 04/01/2016 is the movement the demo
  // already had for product 000003.
  EXPECT_EQ(Coluna(dm.MvtoProduto, "DATA"),
            (std::vector<std::string>{"04/01/2016", "05/03/2016", "12/03/2016", "20/03/2016"}));
  EXPECT_EQ(dm.MvtoProduto.FieldByName("PRODUTO").AsString(), "000003");  // the new rows got the master's code
  dm.Produtos.First();
  EXPECT_EQ(dm.MvtoProduto.RecordCount(), 1);

  // A product being appended: its tax row follows the new code at once.
  dm.Produtos.Append();
  // The product is still unposted at this point, so the detail follows the value in the edit
  // buffer and not a stored row.
  dm.Produtos.FieldByName("CODIGO").SetAsString("000777");
  EXPECT_TRUE(dm.Trib.IsEmpty());
  dm.Trib.Append();
  EXPECT_EQ(dm.Trib.FieldByName("COD_PROD").AsString(), "000777");
  dm.Trib.FieldByName("UF").SetAsString("SP");
  // Stored before its product is, so the database has to accept a tax row whose master does not
  // exist yet. Once the product is posted, the same row must still be found.
  dm.Trib.Post();
  dm.Produtos.Post();
  EXPECT_EQ(Coluna(dm.Trib, "UF"), std::vector<std::string>{"SP"});

  // Purchase items follow the three linked fields of the header.
  for (const char* nota : {"000010", "000011"}) {
    dm.Compras.Append();
    dm.Compras.FieldByName("NRO_NOTA").SetAsString(nota);
    dm.Compras.FieldByName("SER_NOTA").SetAsString("NFE");
    dm.Compras.FieldByName("COD_FORNEC").SetAsString("000001");
    dm.Compras.FieldByName("CFOP").SetAsString("1102");
    dm.Compras.Post();
    // Both invoices get items 1 and 2. If the link ignored NRO_NOTA, the check on 000010 below
    // would see four rows instead of two. Only the sequence is set; the invoice number checked
    // later comes from the header.
    for (int seq = 1; seq <= 2; ++seq) {
      dm.ComprasItem.Append();
      dm.ComprasItem.FieldByName("SEQ_PRODUTO").SetAsInteger(seq);
      dm.ComprasItem.Post();
    }
  }
  ASSERT_TRUE(dm.Compras.Locate("NRO_NOTA", "000010"));
  EXPECT_EQ(Coluna(dm.ComprasItem, "SEQ_PRODUTO"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(dm.ComprasItem.FieldByName("NRO_NOTA").AsString(), "000010");
  EXPECT_EQ(dm.Compras.FieldByName("NewCFOP").AsString(), "Compra para comercialização");

  // With the master empty the detail is empty.
  dm.Compras.EmptyTable();
  EXPECT_TRUE(dm.ComprasItem.IsEmpty());
}

TEST_P(ModuloDeDados, CamposDeConsultaResolvemEAcompanhamMudancas) {
  app::TDm dm(conexao());
  ASSERT_TRUE(dm.Produtos.Locate("CODIGO", "000003"));
  EXPECT_EQ(dm.Produtos.FieldByName("NewGrupo").AsString(), "Informática");
  EXPECT_EQ(dm.Produtos.FieldByName("NewForn").AsString(), "Distribuidora Modelo");
  EXPECT_TRUE(dm.Produtos.FieldByName("NewGrupo").EhLookup());
  // Editing starts first so that the refusal below is due to the lookup field itself and not to a
  // dataset that is merely browsing.
  dm.Produtos.Edit();
  EXPECT_THROW(dm.Produtos.FieldByName("NewGrupo").SetAsString("x"), nfe::Erro);
  dm.Produtos.FieldByName("GRUPO").SetAsString("000009");
  EXPECT_EQ(dm.Produtos.FieldByName("NewGrupo").AsString(), "");  // no such group (yet)
  dm.Grupos.Append();
  dm.Grupos.FieldByName("CODIGO").SetAsString("000009");
  dm.Grupos.FieldByName("DESCRICAO").SetAsString("Novo grupo");
  dm.Grupos.Post();
  // Produtos is still being edited and GRUPO has not changed since the empty result above, so a
  // lookup answer kept from that miss would fail here.
  EXPECT_EQ(dm.Produtos.FieldByName("NewGrupo").AsString(), "Novo grupo");
  dm.Produtos.Post();
  // The product lookup of the import orders by name and back.
  dm.Produtos.SetIndexFieldNames("NOME");
  dm.Produtos.First();
  EXPECT_EQ(dm.Produtos.FieldByName("NOME").AsString(), "CAIXA ARQUIVO MORTO (PACOTE C/ 10)");
  dm.Produtos.SetIndexFieldNames("CODIGO");
  // FindKey matches its values against the current index fields, so the order must be back on
  // CODIGO; under NOME it would look for a product named 000004.
  ASSERT_TRUE(dm.Produtos.FindKey({"000004"}));
  EXPECT_EQ(dm.Produtos.FieldByName("NewGrupo").AsString(), "Limpeza");
}

TEST_P(ModuloDeDados, ResultadoViveEmMemoriaComValoresExatos) {
  app::TDm dm(conexao());
  dm.Resultado.Append();
  dm.Resultado.FieldByName("COD_ORIGEM").SetAsString("B17025056");
  dm.Resultado.FieldByName("FATOR").SetAsMoeda(nfe::Moeda::DeBruto(25000));
  // All four decimals must survive: 12,3456 is the raw value 123456, just as the raw 25000 above
  // is 2,5.
  dm.Resultado.FieldByName("ESTOQUE").SetAsString("12,3456");
  dm.Resultado.Post();
  EXPECT_EQ(dm.Resultado.FieldByName("ESTOQUE").AsMoeda(), nfe::Moeda::DeBruto(123456));
  EXPECT_EQ(dm.Resultado.FieldByName("FATOR").AsString(), "2,5");
  EXPECT_FALSE(dm.Resultado.FieldByName("QUANTIDADE").Visible());
  EXPECT_EQ(dm.Resultado.FieldByName("DESCRICAO_ORIGEM").DisplayLabel(), "Descrição Origem");
  // The row was posted, yet no such table exists in the database, which shows that the dataset
  // keeps its rows in memory.
  EXPECT_FALSE(conexao().ExisteTabela("Resultado"));
  dm.Resultado.EmptyTable();
  EXPECT_TRUE(dm.Resultado.IsEmpty());
}

TEST_P(ModuloDeDados, TabelaOuCampoFaltandoParaOInicioComMensagem) {
  conexao().Executar("ALTER TABLE Aprdtrib DROP COLUMN TRIBUTO");
  try {
    app::TDm dm(conexao());
    // Reached only when the constructor did not throw; FAIL then records the failure and leaves
    // the test.
    FAIL();
  } catch (const nfe::Erro& e) {
    EXPECT_STREQ(e.what(), "A tabela Aprdtrib não tem o campo TRIBUTO.");
  }
  // The column goes back first; otherwise the second half could stop on the missing field again
  // and never reach the missing table.
  conexao().Executar("ALTER TABLE Aprdtrib ADD COLUMN TRIBUTO varchar(21)");
  conexao().Executar("DROP TABLE Log");
  try {
    app::TDm dm(conexao());
    FAIL();
  } catch (const nfe::Erro& e) {
    EXPECT_STREQ(e.what(), "Tabela não encontrada: Log");
  }
}

TEST_P(ModuloDeDados, ConstrutorNaoRefazBancoComTabelas) {
  // SetUp has already created the tables, so a second demo build is refused.
  EXPECT_THROW(app::CriarBancoDemo(conexao()), nfe::Erro);
  app::CriarBancoVazio(conexao());  // nothing to add
  app::TDm dm(conexao());
  // Still the five demo products, so neither call above added or removed any.
  EXPECT_EQ(dm.Produtos.RecordCount(), 5);
}

KORVANE_NOS_MOTORES(ModuloDeDados);

}  // namespace
