#pragma once
// The data module: every table, query and in-memory table of the program,
// one instance for the whole program. Windows and the import reach the
// database only through these datasets.

#include "app/Consulta.h"
#include "app/Leiautes.h"
#include "app/Tabela.h"
#include "app/TabelaMemoria.h"

namespace app {

class TDm {
 public:
  // Sets up every dataset on `conexao` and opens the ones used from the
  // start (all but ResultadoXML and the three code-driven queries), so a
  // missing staging table does not stop start-up. Raises nfe::Erro with the
  // store's message when a table cannot be opened (missing table or field,
  // database unreachable); nothing stays open then. Indexes the layouts name
  // are created when missing.
  explicit TDm(Conexao& conexao);
  TDm(const TDm&) = delete;
  TDm& operator=(const TDm&) = delete;

  Conexao& conexao() { return conexao_; }

  Tabela Fornecedores;   // Acadforn, index CODIGO
  Tabela TabelaMestre;   // Acadmest (counters), primary key MST_CADS
  Tabela Parametros;     // Parametr
  Tabela Produtos;       // Acadprod, primary key CODIGO; lookups NewGrupo, NewForn
  Tabela Grupos;         // Acadgprd, primary key CODIGO
  Tabela Trib;           // Aprdtrib, COD_PROD follows Produtos.CODIGO
  Tabela Compras;        // LCOMPRAS; lookup NewCFOP
  Tabela ComprasItem;    // Compitem, NRO_NOTA;SER_NOTA;COD_FORNEC follow Compras
  Tabela ContasPagar;    // Ctapagar
  Tabela MvtoProduto;    // Mvtoprod, index PRODUTO;DATA, PRODUTO follows Produtos.CODIGO
  Tabela AjusteSist;     // AJUSTESIST
  Tabela Log;            // Log
  Consulta CFOP;         // incoming fiscal operation codes, by description
  Tabela ResultadoXML;   // IMPORTA_XML (staging), not opened at start
  Consulta qryAbreXML;   // "select * from importa_xml" until the code sets its text
  Consulta qryXML;       // the staging insert
  Consulta qryDuplicata; // the instalment insert
  TabelaMemoria Resultado;  // the confirmation list, in memory

  // The data sources of the windows and master links: the datasets they show.
  Tabela& dsAbreXML;
  Tabela& DSProdutos;
  Tabela& DSTrib;
  Tabela& DSCompras;
  TabelaMemoria& DSResultado;

 private:
  Conexao& conexao_;
};

}  // namespace app
