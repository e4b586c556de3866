/*
 * Sets up the program's datasets on one connection and opens them. The constructor binds each
 * dataset to its table, gives it its layout, lookups, index and master link, and only then opens
 * those in a fixed list. If one fails to open, the whole list is closed and the error goes on to
 * the caller; creating missing indexes comes last and may fail quietly.
 */
#include "app/Dm.h"

#include "app/Esquema.h"
#include "nfe/Erro.h"

namespace app {

// Members are initialised in declaration order and conexao_ is declared last, so the datasets must
// take the parameter, not the member. The data source references bind to datasets declared above
// them.
TDm::TDm(Conexao& conexao)
    : Fornecedores(conexao, "Acadforn.DB", "Fornecedores"),
      TabelaMestre(conexao, "Acadmest.DB", "TabelaMestre"),
      Parametros(conexao, "Parametr.DB", "Parametros"),
      Produtos(conexao, "Acadprod.DB", "Produtos"),
      Grupos(conexao, "Acadgprd.DB", "Grupos"),
      Trib(conexao, "Aprdtrib.DB", "Trib"),
      Compras(conexao, "LCOMPRAS.DB", "Compras"),
      ComprasItem(conexao, "Compitem.DB", "ComprasItem"),
      ContasPagar(conexao, "Ctapagar.DB", "ContasPagar"),
      MvtoProduto(conexao, "Mvtoprod.DB", "MvtoProduto"),
      AjusteSist(conexao, "AJUSTESIST.DB", "AjusteSist"),
      Log(conexao, "Log.DB", "Log"),
      CFOP(conexao, "CFOP"),
      ResultadoXML(conexao, "IMPORTA_XML.DB", "ResultadoXML"),
      qryAbreXML(conexao, "qryAbreXML"),
      qryXML(conexao, "qryXML"),
      qryDuplicata(conexao, "qryDuplicata"),
      Resultado(LeiauteResultado(), "Resultado", conexao.Localidade()),
      dsAbreXML(ResultadoXML),
      DSProdutos(Produtos),
      DSTrib(Trib),
      DSCompras(Compras),
      DSResultado(Resultado),
      conexao_(conexao) {
  Fornecedores.DefinirLeiaute(LeiauteDe("Fornecedores"));
  Fornecedores.SetIndexFieldNames("CODIGO");
  TabelaMestre.DefinirLeiaute(LeiauteDe("TabelaMestre"));
  Parametros.DefinirLeiaute(LeiauteDe("Parametros"));
  Produtos.DefinirLeiaute(LeiauteDe("Produtos"));
  Produtos.AdicionarCampoLookup("NewGrupo", 40, "GRUPO", Grupos, "CODIGO", "DESCRICAO");
  Produtos.AdicionarCampoLookup("NewForn", 40, "FORNECEDOR", Fornecedores, "CODIGO", "NOME");
  Grupos.DefinirLeiaute(LeiauteDe("Grupos"));
  Trib.DefinirLeiaute(LeiauteDe("Trib"));
  Trib.SetIndexFieldNames("COD_PROD");
  Trib.SetMasterSource(&Produtos, "CODIGO");
  Compras.DefinirLeiaute(LeiauteDe("Compras"));
  Compras.AdicionarCampoLookup("NewCFOP", 40, "CFOP", CFOP, "CODIGO", "DESCRICAO");
  ComprasItem.DefinirLeiaute(LeiauteDe("ComprasItem"));
  // The index fields and the master fields pair up by position, so both lists must keep the same
  // order.
  ComprasItem.SetIndexFieldNames("NRO_NOTA;SER_NOTA;COD_FORNEC");
  ComprasItem.SetMasterSource(&Compras, "NRO_NOTA;SER_NOTA;COD_FORNEC");
  ContasPagar.DefinirLeiaute(LeiauteDe("ContasPagar"));
  MvtoProduto.DefinirLeiaute(LeiauteDe("MvtoProduto"));
  // Only one master field is given, so it pairs with PRODUTO; DATA merely orders the rows within a
  // product.
  MvtoProduto.SetIndexFieldNames("PRODUTO;DATA");
  MvtoProduto.SetMasterSource(&Produtos, "CODIGO");
  AjusteSist.DefinirLeiaute(LeiauteDe("AjusteSist"));
  Log.DefinirLeiaute(LeiauteDe("Log"));
  CFOP.SetSQL("select * from acadcfop where codigo like '1%' or codigo like '2%'   order by descricao");
  CFOP.DefinirLeiaute(LeiauteDe("CFOP"));
  ResultadoXML.DefinirLeiaute(LeiauteImportaXML());
  qryAbreXML.SetSQL("select * from importa_xml");

  // Masters stand before their details: Produtos before Trib and MvtoProduto, Compras before
  // ComprasItem.
  ConjuntoDados* naAbertura[] = {&Fornecedores, &TabelaMestre, &Parametros, &Produtos, &Grupos,  &Trib,
                                 &Compras,      &ComprasItem,  &ContasPagar, &MvtoProduto, &AjusteSist, &Log,
                                 &CFOP,         &Resultado};
  try {
    for (ConjuntoDados* c : naAbertura) c->Open();
  } catch (...) {
    // Closes the whole list, including datasets the loop had not reached, so Close has to accept
    // one that is not open.
    for (ConjuntoDados* c : naAbertura) c->Close();
    throw;
  }
  // A database built elsewhere may lack the indexes key searches need; a
  // failure here (no permission) only costs speed.
  for (const auto& l : LeiautesDaSuite()) {
    // The try is inside the loop so that one table's failure does not keep the others from getting
    // their indexes. Only nfe::Erro is swallowed; other exceptions leave the constructor.
    try {
      GarantirIndices(conexao, l);
    } catch (const nfe::Erro&) {
    }
  }
}

}  // namespace app
