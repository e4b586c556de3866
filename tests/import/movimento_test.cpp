// The booking's stock rows when the product already moved on the entry day
// and after it, and the version check of the products it rewrites.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// The Plotag invoice with every item going to product 000001.
class Movimento : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    if (IsSkipped()) return;
    janela->Escolher(Fixture(kPlotag));
    auto& r = dm->ResultadoXML;
    for (r.First(); !r.Eof(); r.Next()) {
      Digitar("ProdutoNovo", "N");
      Digitar("ProdDestino", "000001");
      Digitar("FatorConversao", "1");
      quantidade += r.FieldByName("varQCom").AsFloat();
    }
    r.First();
    saldoAntes = Numero("select SALDO_ATU from Acadprod where CODIGO = '000001'");
  }
  double quantidade = 0;
  double saldoAntes = 0;
};

TEST_P(Movimento, EntradaNoDiaDeUmMovimentoLevaOSaldoAsLinhasSeguintes) {
  // The entry day (26/02/2016) already has a row, and a later day one whose
  // balance must follow the new entry.
  conexao().Executar(
      "insert into Mvtoprod (PRODUTO, DATA, AUXILIAR, ENTRADA, SAIDA, SALDO) values ('000001', ?, 'S', 1, 0, 13)",
      {app::Valor(*nfe::DataHora::DePartes(2016, 2, 26))});
  conexao().Executar(
      "insert into Mvtoprod (PRODUTO, DATA, AUXILIAR, ENTRADA, SAIDA, SALDO) values ('000001', ?, 'S', 0, 3, 10)",
      {app::Valor(*nfe::DataHora::DePartes(2016, 3, 10))});
  const double anterior = Numero("select SALDO from Mvtoprod where PRODUTO = '000001' order by DATA");

  janela->Importar();
  ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
  ASSERT_TRUE(janela->Fechada());

  EXPECT_DOUBLE_EQ(Numero("select SALDO_ATU from Acadprod where CODIGO = '000001'"), saldoAntes + quantidade);
  EXPECT_EQ(Contar("Mvtoprod where PRODUTO = '000001'"), 3);  // the day's row was reused
  auto m = Consultar("select * from Mvtoprod where PRODUTO = '000001' order by DATA");
  m->Next();
  EXPECT_DOUBLE_EQ(m->FieldByName("ENTRADA").AsFloat(), 1 + quantidade);
  EXPECT_DOUBLE_EQ(m->FieldByName("SALDO").AsFloat(), anterior + 1 + quantidade);
  m->Next();
  EXPECT_DOUBLE_EQ(m->FieldByName("SALDO").AsFloat(), anterior + 1 + quantidade - 3);
}

TEST_P(Movimento, EntradaNumDiaAntesDeLinhasSeguintesEntraNaOrdemESeusSaldosAcompanham) {
  // 000001 moved on 04/01 (balance 12) and moves again after the entry day
  // (26/02/2016): those later balances must take the entry in.
  conexao().Executar(
      "insert into Mvtoprod (PRODUTO, DATA, AUXILIAR, ENTRADA, SAIDA, SALDO) values ('000001', ?, 'S', 0, 3, 9)",
      {app::Valor(*nfe::DataHora::DePartes(2016, 3, 10))});
  conexao().Executar(
      "insert into Mvtoprod (PRODUTO, DATA, AUXILIAR, ENTRADA, SAIDA, SALDO) values ('000001', ?, 'S', 5, 0, 14)",
      {app::Valor(*nfe::DataHora::DePartes(2016, 4, 1))});

  janela->Importar();
  ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
  ASSERT_TRUE(janela->Fechada());

  struct Esperada {
    nfe::DataHora data;
    double entrada, saldo;
  };
  const Esperada esperadas[] = {{*nfe::DataHora::DePartes(2016, 1, 4), 12, 12},
                                {*nfe::DataHora::DePartes(2016, 2, 26), quantidade, 12 + quantidade},
                                {*nfe::DataHora::DePartes(2016, 3, 10), 0, 9 + quantidade},
                                {*nfe::DataHora::DePartes(2016, 4, 1), 5, 14 + quantidade}};
  auto m = Consultar("select * from Mvtoprod where PRODUTO = '000001' order by DATA");
  for (const Esperada& e : esperadas) {
    SCOPED_TRACE(e.data.Valor());
    ASSERT_FALSE(m->Eof());
    EXPECT_EQ(m->FieldByName("DATA").AsDateTime(), e.data);
    EXPECT_DOUBLE_EQ(m->FieldByName("ENTRADA").AsFloat(), e.entrada);
    EXPECT_DOUBLE_EQ(m->FieldByName("SALDO").AsFloat(), e.saldo);
    m->Next();
  }
  EXPECT_TRUE(m->Eof());
}

TEST_P(Movimento, ProdutoAlteradoPorOutraEstacaoDuranteOLancamentoNadaGrava) {
  if (GetParam() == app::Motor::SQLite)
    GTEST_SKIP() << "no SQLite, a transação de gravação impede a outra estação de gravar";
  auto outra = banco_->Conectar("ESTACAO2");
  // The other workstation changes the product after the booking read it and
  // before it is stored: the booking must not overwrite that change.
  bool alterou = false;
  conexao().DefinirFalhaSimulada([&](std::string_view sql) {
    std::string t(sql);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!alterou && t.rfind("update \"acadprod\"", 0) == 0) {
      alterou = true;
      outra->Executar("UPDATE Acadprod SET PRECO_VEND = 77 WHERE CODIGO = '000001'");
    }
    return false;
  });
  janela->Importar();
  conexao().DefinirFalhaSimulada({});
  ASSERT_TRUE(alterou);
  EXPECT_FALSE(janela->Fechada());
  EXPECT_EQ(operador.Textos("erro").size() + operador.Textos("aviso").size(), 1u);
  EXPECT_EQ(Contar("LCOMPRAS"), 0);
  EXPECT_EQ(Contar("Compitem"), 0);
  EXPECT_DOUBLE_EQ(Numero("select SALDO_ATU from Acadprod where CODIGO = '000001'"), saldoAntes);
  EXPECT_DOUBLE_EQ(Numero("select PRECO_VEND from Acadprod where CODIGO = '000001'"), 77);
}

KORVANE_NOS_MOTORES(Movimento);

}  // namespace
