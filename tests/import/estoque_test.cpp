// The stock ledger of one product as a function of its rows, and the code
// allocation over the store.
#include <gtest/gtest.h>

#include "BancoDemo.h"
#include "import/CodigoSequencial.h"
#include "import/LivroEstoque.h"
#include "nfe/Erro.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Checks two parts of the import: posting a quantity into one product's ledger, and handing out
// free six-digit codes. The ledger test needs no database: it builds rows in memory, posts one
// quantity and compares the whole vector, flags included. The code tests run on the demo database,
// set MST_PROX and the occupied codes by direct SQL, and refresh TabelaMestre before asking for
// codes. The block allocator needs an open transaction, and its counter lasts only if that
// transaction is confirmed.
nfe::DataHora Dia(int a, int m, int d) { return *nfe::DataHora::DePartes(a, m, d); }

// A product's ledger rows as the store gives them (date order), written
// short: date, ENTRADA, SAIDA, SALDO.
struct Linha {
  nfe::DataHora data;
  double entrada, saida, saldo;
  // Both flags default to false, so a short row in the table means one that is neither inserted
  // nor changed.
  bool nova = false, alterada = false;
};

// Copies the four values but not the flags, so a flag set in an antes row has no effect.
std::vector<LinhaLivro> Livro(const std::vector<Linha>& linhas) {
  std::vector<LinhaLivro> r;
  for (const auto& l : linhas) {
    LinhaLivro x;
    x.data = l.data;
    x.entrada = l.entrada;
    x.saida = l.saida;
    x.saldo = l.saldo;
    r.push_back(x);
  }
  return r;
}

class Estoque : public BancoDemo {};

}  // namespace

TEST(LivroEstoque, LancamentoNoLivroDeUmProduto) {
  const auto d4 = Dia(2016, 1, 4), d26 = Dia(2016, 2, 26), d27 = Dia(2016, 2, 27), d10 = Dia(2016, 3, 10);
  struct Caso {
    const char* nome;
    std::vector<Linha> antes;
    nfe::DataHora dia;
    bool saida;
    double quantidade;
    std::vector<Linha> depois;
  };
  // In the fourth case, posting 3 on d26 turns balances 12, 6, 11 into 12, 15, 9, 14: the new row
  // is 12 + 3 and the later ones rise by 3. In the last case the stored 6 already equals 1 + 5, so
  // that row's alterada stays false.
  const Caso casos[] = {
      {"sem linhas: a do dia parte de 0", {}, d26, false, 10, {{d26, 10, 0, 10, true}}},
      {"o dia já tem linha: soma nela",
       {{d4, 12, 0, 12}, {d26, 10, 0, 22}},
       d26,
       false,
       4,
       {{d4, 12, 0, 12}, {d26, 14, 0, 26, false, true}}},
      {"CFOP de saída: SAIDA do dia", {{d4, 12, 0, 12}}, d27, true, 6, {{d4, 12, 0, 12}, {d27, 0, 6, 6, true}}},
      {"dia antes das linhas seguintes: entra na ordem e os saldos seguintes acompanham",
       {{d4, 12, 0, 12}, {d27, 0, 6, 6}, {d10, 5, 0, 11}},
       d26,
       false,
       3,
       {{d4, 12, 0, 12}, {d26, 3, 0, 15, true}, {d27, 0, 6, 9, false, true}, {d10, 5, 0, 14, false, true}}},
      {"dia antes de todas: a primeira parte de 0",
       {{d26, 10, 0, 10}, {d10, 0, 3, 7}},
       d4,
       false,
       2,
       {{d4, 2, 0, 2, true}, {d26, 10, 0, 12, false, true}, {d10, 0, 3, 9, false, true}}},
      {"saldo seguinte já certo não é regravado",
       {{d4, 1, 0, 1}, {d10, 0, 0, 6}},
       d26,
       false,
       5,
       {{d4, 1, 0, 1}, {d26, 5, 0, 6, true}, {d10, 0, 0, 6}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto livro = Livro(c.antes);
    const LinhaLivro& doDia = LancarNoLivro(livro, c.dia, c.saida, c.quantidade);
    EXPECT_EQ(doDia.data, c.dia);
    // Stops here on a size mismatch, since the loop below indexes depois by livro's size.
    ASSERT_EQ(livro.size(), c.depois.size());
    for (std::size_t i = 0; i < livro.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(livro[i].data, c.depois[i].data);
      EXPECT_EQ(livro[i].entrada, c.depois[i].entrada);
      EXPECT_EQ(livro[i].saida, c.depois[i].saida);
      EXPECT_EQ(livro[i].saldo, c.depois[i].saldo);
      EXPECT_EQ(livro[i].nova, c.depois[i].nova);
      EXPECT_EQ(livro[i].alterada, c.depois[i].alterada);
    }
  }
}

TEST_P(Estoque, CodigoSequencialPulaOsOcupados) {
  conexao().Executar("UPDATE Acadmest SET MST_PROX = 15 WHERE MST_CADS = 'PRD'");
  for (const char* c : {"000015", "000016"})
    conexao().Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, 'ocupado')", {app::Valor(c)});
  dm->TabelaMestre.Refresh();
  // The counter says 15, but 15 and 16 are taken, so 17 is returned and the counter moves to 18.
  EXPECT_EQ(Procura_codigo("PRD", dm->TabelaMestre, dm->Produtos, 6), "000017");
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 18);
  // Starts from the NOME order to show that the call itself puts the table in CODIGO order and
  // leaves it so.
  dm->Fornecedores.SetIndexFieldNames("NOME");
  EXPECT_EQ(Procura_codigo("FOR", dm->TabelaMestre, dm->Fornecedores, 6), "000003");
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
    for (int i = 0; i < 20; ++i) codigos.push_back(s.Proximo());
    // Gravar comes before Confirmar so that the counter is part of what is confirmed.
    s.Gravar();
    t.Confirmar();
  }
  std::vector<std::string> esperados;
  // 16 to 19, 21 to 31 and 33 to 37 make 4 + 11 + 5 = 20 codes, so the counter must end at 38. The
  // fixed four zeros work because n stays at two digits.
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
    // Confirmar is not called, so leaving the block undoes this write and the counter stays at 38.
    s.Gravar();
  }
  dm->TabelaMestre.Refresh();
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 38);
}

KORVANE_NOS_MOTORES(Estoque);
