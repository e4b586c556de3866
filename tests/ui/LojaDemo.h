#pragma once
// The demo shop on a fresh SQLite file, with the data module open over it:
// what the windows are shown on in their tests.

#include <memory>

#include <QTemporaryDir>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"

namespace teste {

struct LojaDemo {
  QTemporaryDir pasta;
  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;

  LojaDemo() {
    conexao = std::make_unique<app::Conexao>((pasta.path() + "/loja.db").toStdString(), app::kAlias,
                                             nfe::Localidade::Brasileira());
    app::CriarBancoDemo(*conexao);
    dm = std::make_unique<app::TDm>(*conexao);
  }

  // Creates the staging table and opens ResultadoXML over it, with one row
  // per item of `itens` (varCProd, varQCom, varVunCom, varxProd).
  struct Item {
    const char* cProd;
    const char* qCom;
    const char* vUnCom;
    const char* xProd;
  };
  void Staging(std::initializer_list<Item> itens) {
    app::CriarTabela(*conexao, app::LeiauteImportaXML());
    auto& r = dm->ResultadoXML;
    r.Open();
    for (const auto& i : itens) {
      r.Append();
      r.FieldByName("varCProd").SetAsString(i.cProd);
      r.FieldByName("varQCom").SetAsString(i.qCom);
      r.FieldByName("varVunCom").SetAsString(i.vUnCom);
      r.FieldByName("varxProd").SetAsString(i.xProd);
      r.FieldByName("varUCom").SetAsString("UN");
      r.FieldByName("FatorConversao").SetAsFloat(1);
      r.FieldByName("ProdutoNovo").SetAsString("N");
      r.Post();
    }
    r.First();
  }
};

}  // namespace teste
