#pragma once
// An import window over the demo shop of BancoDemo, with a scripted
// operator, and the grid actions the tests need.

#include <memory>
#include <string>

#include "BancoDemo.h"
#include "OperadorRoteiro.h"
#include "import/JanelaImportacao.h"

namespace importacao::teste {

inline std::string Fixture(const std::string& nome) { return std::string(KORVANE_FIXTURES) + "/" + nome; }

// The Plotag invoice: a registered supplier, 5 items (two mapped by
// COD_FORN), 7 instalments, in-state. The Square Enix one: an unknown
// supplier from another state, 3 items with IPI, 1 instalment.
inline const char* const kPlotag = "v310_m55_proc_sn101_5items_7dup.xml";
inline const char* const kSquareEnix = "v200_m55_proc_ipi_3items_badcPais.xml";

class AmbienteImportacao : public BancoDemo {
 protected:
  void SetUp() override {
    BancoDemo::SetUp();
    if (IsSkipped()) return;
    // The samples were issued to other companies than the demo shop; the
    // recipient check has tests of its own.
    conexao().Executar("UPDATE Parametr SET CGC = ''");
    dm->Parametros.Refresh();
    // The Plotag sample was issued in the test environment and its seven
    // instalments each carry the whole invoice value; the tests that book it
    // accept both as they are.
    operador.aceitas = {"A nota 992346 foi emitida em ambiente de homologação", "As 7 parcelas da nota 992346"};
    janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
    janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    janela->AoMostrar();
  }
  void TearDown() override {
    janela.reset();
    BancoDemo::TearDown();
  }

  // Moves the staging dataset to the row of `cProd` (the n-th such row).
  void IrParaItem(const std::string& cProd, int n = 1) {
    auto& r = dm->ResultadoXML;
    for (r.First(); !r.Eof(); r.Next()) {
      if (r.FieldByName("varCProd").AsString() == cProd && --n == 0) return;
    }
    FAIL() << "item " << cProd << " não está na tabela de importação";
  }
  // Types into the grid: sets one column of the current staging row.
  void Digitar(const std::string& coluna, const std::string& texto) {
    auto& r = dm->ResultadoXML;
    r.Edit();
    r.FieldByName(coluna).SetAsString(texto);
    r.Post();
  }

  OperadorRoteiro operador;
  std::unique_ptr<JanelaImportacao> janela;
};

}  // namespace importacao::teste
