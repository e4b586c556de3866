// Stock movement with running balances, code allocation, and the average
// costs over the store.
#include <gtest/gtest.h>

#include "BancoDemo.h"
#include "import/CodigoSequencial.h"
#include "import/EstoqueCusto.h"
#include "nfe/Erro.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Books stock movements against a seeded database and reads the resulting rows back with plain
// SQL, so the assertions see what was stored. Movimento returns a product's rows in date order and
// Saldo its stock figure, and the two must agree on the newest balance. Other tests take codes
// from the counter table and recompute average costs, both working through the datasets of dm.
// Changes made by direct SQL are followed by a Refresh, so that the datasets see them before the
// code under test runs.
class Estoque : public BancoDemo {
 protected:
  struct Linha {
    nfe::DataHora data;
    double entrada, saida, saldo;
  };
  // Copies the rows out of the query, so the result is a snapshot: call it again after each
  // booking. The order by DATA makes m[0] the oldest row and the last index the newest.
  std::vector<Linha> Movimento(const std::string& produto) {
    std::vector<Linha> r;
    auto q = Consultar("select * from Mvtoprod where PRODUTO = '" + produto + "' order by DATA");
    for (; !q->Eof(); q->Next())
      r.push_back({q->FieldByName("DATA").AsDateTime(), q->FieldByName("ENTRADA").AsFloat(),
                   q->FieldByName("SAIDA").AsFloat(), q->FieldByName("SALDO").AsFloat()});
    return r;
  }
  double Saldo(const std::string& produto) {
    return Numero("select SALDO_ATU from Acadprod where CODIGO = '" + produto + "'");
  }
};

// The result of DePartes is dereferenced without a check, so pass real calendar dates.
nfe::DataHora Dia(int a, int m, int d) { return *nfe::DataHora::DePartes(a, m, d); }

}  // namespace

TEST_P(Estoque, MovimentoDiarioComSaldoCorrente) {
  // 000001: stock 12, one movement row on 2016-01-04 (entry 12).
  Mvto_Produto(*dm, "+", "1", Dia(2016, 2, 26), "000001", 10);
  // Same product and same day as the booking before: the row is added to, not duplicated. Entry 10
  // + 4 = 14, balance 12 + 14 = 26, still two rows.
  Mvto_Produto(*dm, "+", "1", Dia(2016, 2, 26), "000001", 4);
  EXPECT_EQ(Saldo("000001"), 26);
  auto m = Movimento("000001");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].entrada, 14);
  EXPECT_EQ(m[1].saldo, 26);
  // The booking leaves the product dataset standing on the product it moved.
  EXPECT_EQ(dm->Produtos.FieldByName("CODIGO").AsString(), "000001");

  // An issue (CFOP digit 5) lowers the stock and raises SAIDA.
  Mvto_Produto(*dm, "+", "5", Dia(2016, 2, 27), "000001", 6);
  EXPECT_EQ(Saldo("000001"), 20);
  m = Movimento("000001");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[2].saida, 6);
  EXPECT_EQ(m[2].saldo, 20);

  // A booking dated before every row comes first and every later balance
  // follows from it (the first row starts from 0).
  Mvto_Produto(*dm, "+", "2", Dia(2015, 12, 1), "000001", 3);
  m = Movimento("000001");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].data, Dia(2015, 12, 1));
  EXPECT_EQ(m[0].saldo, 3);
  EXPECT_EQ(m[1].saldo, 15);
  // Balances run on from the new first row: 3, then 3 + 12 = 15, 15 + 14 = 29, 29 - 6 = 23.
  EXPECT_EQ(m[2].saldo, 29);
  EXPECT_EQ(m[3].saldo, 23);
  EXPECT_EQ(Saldo("000001"), 23);

  // Sign "-": the entry is taken back.
  Mvto_Produto(*dm, "-", "1", Dia(2016, 2, 26), "000001", 4);
  m = Movimento("000001");
  EXPECT_EQ(m[2].entrada, 10);
  // The row of the 26th falls from 29 to 25, and the issue of 6 on the next day then leaves 19.
  EXPECT_EQ(m[3].saldo, 19);
  EXPECT_EQ(Saldo("000001"), 19);
}

TEST_P(Estoque, ProdutoInexistenteNaoMovimentaOutro) {
  // Parks the dataset on another product first. If the failed search for 999999 were ignored, the
  // 5 units would land on 000002, whose stock must stay 4.
  ASSERT_TRUE(dm->Produtos.Locate("CODIGO", app::Valor("000002")));
  EXPECT_THROW(Mvto_Produto(*dm, "+", "1", Dia(2016, 2, 26), "999999", 5), nfe::Erro);
  EXPECT_EQ(Saldo("000002"), 4);
  EXPECT_EQ(Contar("Mvtoprod"), 5);
}

TEST_P(Estoque, CodigoSequencialPulaOsOcupados) {
  conexao().Executar("UPDATE Acadmest SET MST_PROX = 15 WHERE MST_CADS = 'PRD'");
  for (const char* c : {"000015", "000016"})
    conexao().Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, 'ocupado')", {app::Valor(c)});
  dm->TabelaMestre.Refresh();
  // The counter proposes 15; 15 and 16 are occupied, so 17 is handed out and the counter moves on
  // to 18.
  EXPECT_EQ(Procura_codigo("PRD", dm->TabelaMestre, dm->Produtos, 6), "000017");
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 18);
  dm->Fornecedores.SetIndexFieldNames("NOME");
  EXPECT_EQ(Procura_codigo("FOR", dm->TabelaMestre, dm->Fornecedores, 6), "000003");
  // The dataset was sorted by NOME before the call; the code search leaves it indexed by CODIGO,
  // so a caller that needs its own order must set it again.
  EXPECT_EQ(dm->Fornecedores.IndexFieldNames(), "CODIGO");

  // A kind without a counter row gets one starting at 1; the others stay.
  EXPECT_EQ(Procura_codigo("GRP", dm->TabelaMestre, dm->Grupos, 6), "000005");
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'GRP'"), 6);
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 18);
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'FOR'"), 4);
}

TEST_P(Estoque, SequenciaDeCodigosPulaOsOcupadosEGravaOContadorUmaVez) {
  conexao().Executar("UPDATE Acadmest SET MST_PROX = 15 WHERE MST_CADS = 'PRD'");
  // Occupied: the first candidate, one in the first block of 16, and the
  // first of the second block.
  for (const char* c : {"000015", "000020", "000032"})
    conexao().Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, 'ocupado')", {app::Valor(c)});
  dm->TabelaMestre.Refresh();
  EXPECT_THROW(SequenciaDeCodigos("PRD", dm->TabelaMestre, dm->Produtos, 6), nfe::Erro);  // no transaction
  std::vector<std::string> codigos;
  {
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    SequenciaDeCodigos s("PRD", dm->TabelaMestre, dm->Produtos, 6);
    // No product is inserted between calls, so the sequence itself has to remember what it handed
    // out.
    for (int i = 0; i < 20; ++i) codigos.push_back(s.Proximo());
    // The counter is written once for the whole batch, and before Confirmar, so that the codes and
    // the counter are committed together.
    s.Gravar();
    t.Confirmar();
  }
  std::vector<std::string> esperados;
  // Expected codes: 16 to 19, 21 to 31 and 33 to 37, which is 4 + 11 + 5 = 20. The next free
  // number, 38, is what the counter must hold.
  for (int n = 16; esperados.size() < 20; ++n) {
    if (n != 20 && n != 32) esperados.push_back("0000" + std::to_string(n));
  }
  EXPECT_EQ(codigos, esperados);
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 38);

  // Rolled back: every code given back.
  {
    app::Transacao t(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    SequenciaDeCodigos s("PRD", dm->TabelaMestre, dm->Produtos, 6);
    EXPECT_EQ(s.Proximo(), "000038");
    EXPECT_EQ(s.Proximo(), "000039");
    s.Gravar();
  }
  // Leaving the block without Confirmar undid the counter update, so the dataset is reloaded to
  // match the table.
  dm->TabelaMestre.Refresh();
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 38);
}

TEST_P(Estoque, CustoMedioPulaProdutoQueNaoExisteMais) {
  conexao().Executar(
      "INSERT INTO LCOMPRAS (NRO_NOTA, SER_NOTA, COD_FORNEC, TOT_NOTA, VLR_FRETE) VALUES ('000100', 'NFE', '000002', "
      "30, 0)");
  for (const char* p : {"999999", "000003"})
    conexao().Executar(
        "INSERT INTO Compitem (NRO_NOTA, SER_NOTA, COD_FORNEC, COD_PRODUTO, QUANTIDADE, VL_UNITARIO, VL_TOTAL) "
        "VALUES ('000100', 'NFE', '000002', ?, 10, 3, 30)",
        {app::Valor(p)});
  // Product 000003 holds 20 at 45.00; the entry brought 10 of them at 3.00.
  dm->Compras.Refresh();
  ASSERT_TRUE(dm->Compras.Locate("NRO_NOTA", app::Valor("000100")));
  // Parks the dataset on 000004, which is not on the invoice. Its cost must still be 12.4
  // afterwards, which shows that the missing 999999 was skipped and not booked on the current row.
  ASSERT_TRUE(dm->Produtos.Locate("CODIGO", app::Valor("000004")));
  CalculaCM(*dm);
  EXPECT_DOUBLE_EQ(Numero("select CUSTO_MINI from Acadprod where CODIGO = '000003'"), 24.0);  // (10 x 45 + 30) / 20
  EXPECT_DOUBLE_EQ(Numero("select CUSTO_MINI from Acadprod where CODIGO = '000004'"), 12.4);
  EXPECT_EQ(Contar("Acadprod"), 5);
}

// TEST_P bodies run only for a fixture that has been instantiated, so this line must stay with the
// class.
KORVANE_NOS_MOTORES(Estoque);
