// Whole imports per engine, one scenario per test: a real invoice staged,
// mapped in the grid, booked with scripted dialogs, and each table the
// booking writes checked by a test of its own.
#include <gtest/gtest.h>

#include <memory>

#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Stages two sample invoices in the import window, books them as a scripted operator would, and
// compares the resulting tables with worked-out values. Each fixture's SetUp stages its invoice;
// staging tests look at the window and ResultadoXML right away, while booking tests first call
// ImportarMapeada, which maps rows and runs Importar. Where that call is wrapped in
// ASSERT_NO_FATAL_FAILURE, it is because an ASSERT inside a helper ends just the helper. The
// expected codes, counts and dates rest on the fixture's starting shop and on a clock of
// 26/02/2016 10:20:30.
nfe::DataHora Dia(int a, int m, int d) { return *nfe::DataHora::DePartes(a, m, d); }

// The Plotag invoice staged: a registered supplier, five items.
class ImportacaoPlotag : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    // The base SetUp can skip the test, but a skip there only returns from that function, so it
    // must be checked here before janela is used.
    if (IsSkipped()) return;
    janela->Escolher(Fixture(kPlotag));
    // The text after << is built only when the assertion fails, so front() is not reached on an
    // empty list.
    ASSERT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
  }

  // The operator maps: the second item keeps the supplier's code (F4), the
  // fourth is split (quantity 1: one row at the end, to be mapped again),
  // and books with a group and an ICMS situation typed for the new product
  // 1070100752 and every price confirmed with F5.
  void ImportarMapeada() {
    // The same dataset the window moves through, so after IrParaItem its fields are those of the
    // item just reached.
    auto& r = dm->ResultadoXML;
    IrParaItem("1070100752");
    janela->F4();
    IrParaItem("B17040056");
    const std::string destino = r.FieldByName("ProdDestino").AsString();
    // Question text the scripted operator says yes to; it must be in place before
    // SepararQuantidades asks.
    operador.aceitas.push_back("Separar a quantidade");
    janela->SepararQuantidades();
    EXPECT_TRUE(operador.Textos("erro").empty());
    r.Last();
    EXPECT_EQ(r.FieldByName("varCProd").AsString(), "B17040056");
    EXPECT_EQ(r.FieldByName("ProdDestino").AsString(), destino);  // the mapping stays
    Digitar("ProdDestino", JanelaImportacao::F5ListaProdutos("2"));
    janela->frete = "10,00";

    // The dialog opens for all five rows, known products too, so the lambda counts the calls to
    // find the second row; its place does not change when the fourth item moves to the end.
    operador.aoCadastrar = [this](DialogoCadastraProduto& d) {
      if (++cadastro == 2) {  // the row of 1070100752
        EXPECT_TRUE(d.SairGrupo("2"));
        d.MudarSituacaoICMS("Tributado");
      }
      d.Continuar();
    };
    operador.aoConfirmarPreco = [](DialogoConfirmaPreco& d) {
      d.Tecla(tecla::F5);
      d.Continuar();
    };
    janela->Importar();
    ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
    ASSERT_TRUE(janela->Fechada());
  }

  int cadastro = 0;  // "Cadastro Produto Novo" shown so far
};

// The Square Enix invoice staged: an unknown supplier from another state,
// three items with IPI.
class ImportacaoSquareEnix : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    if (IsSkipped()) return;
    janela->Escolher(Fixture(kSquareEnix));
    ASSERT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
  }

  // One item keeps the supplier's code (F4), another comes in boxes of ten.
  void ImportarMapeada() {
    // Replaces the staged 2.102; the purchase header stores this value while the item rows keep
    // their own dotted CFOP.
    janela->cfop = "2102";
    IrParaItem("11231412300");
    janela->F4();
    IrParaItem("41161957200");
    // Each unit on the invoice counts as ten in stock: 50 boxes × 10 = 500 units of product
    // 000007.
    Digitar("FatorConversao", "10");
    janela->Importar();
    ASSERT_TRUE(operador.Textos("erro").empty()) << operador.Textos("erro").front();
    ASSERT_TRUE(janela->Fechada());
  }
};

}  // namespace

TEST_P(ImportacaoPlotag, TabelaDeImportacaoComCabecalhoEItens) {
  ASSERT_TRUE(janela->ImportarHabilitado());
  // One progress step per item; the bar must be hidden again once staging is done.
  EXPECT_EQ(operador.maximoProgresso, 5);
  EXPECT_FALSE(operador.progressoVisivel);

  // Staged columns, as the window shows them.
  EXPECT_EQ(janela->TextoCabecalho("varnNF"), "992346");
  EXPECT_EQ(janela->TextoCabecalho("varcNF"), "992346");
  EXPECT_EQ(janela->TextoCabecalho("vardEmi"), "27/03/2015");
  EXPECT_EQ(janela->TextoCabecalho("vardSaiEnt"), "27/03/2015");
  EXPECT_EQ(janela->TextoCabecalho("varnatOp"), "Venda prod. do estab.");
  EXPECT_EQ(janela->TextoCabecalho("varindPag"), "1");
  EXPECT_EQ(janela->TextoCabecalho("varmodelo"), "55");
  EXPECT_EQ(janela->TextoCabecalho("vartpNF"), "1");
  EXPECT_EQ(janela->TextoCabecalho("varcUF"), "35");
  EXPECT_EQ(janela->TextoCabecalho("varcDV"), "6");
  EXPECT_EQ(janela->TextoCabecalho("varCNPJCPF"), "00822602000124");
  EXPECT_EQ(janela->TextoCabecalho("varXnome"), "Plotag Sistemas e Suprimentos Ltda");
  EXPECT_EQ(janela->TextoCabecalho("varCEP"), "1127010");
  EXPECT_EQ(janela->TextoCabecalho("varUF"), "SP");
  EXPECT_EQ(janela->TextoCabecalho("varTotal_vNF"), "689,91");
  EXPECT_EQ(janela->TextoCabecalho("varValorNF"), "689,91");
  EXPECT_EQ(janela->cfop, "1101");
  EXPECT_EQ(janela->frete, "0");
  EXPECT_EQ(Contar("PARCELA_XML"), 7);
  // The loop below stops after five rows without looking for a sixth, so this count is what rules
  // out extra ones.
  EXPECT_EQ(Contar("IMPORTA_XML"), 5);

  // varVunCom is compared as text with a decimal comma, varVProd as a number.
  struct Esperado { const char* cProd; const char* destino; const char* novo; const char* vunCom; double vProd; };
  // In invoice order. B17025056 comes twice and both rows map to 000001. The two new items show
  // 000006 and 000007, the next codes from a counter standing at 6.
  const Esperado staged[] = {{"B17025056", "000001", "N", "138,3", 138.3},
                             {"1070100752", "000006", "S", "48,91", 48.91},
                             {"B17025056", "000001", "N", "138,3", 138.3},
                             {"B17040056", "000002", "N", "214,57", 214.57},
                             {"B18525056", "000007", "S", "149,83", 149.83}};
  auto& r = dm->ResultadoXML;
  r.First();
  for (const auto& e : staged) {
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(r.FieldByName("varCProd").AsString(), e.cProd);
    EXPECT_EQ(r.FieldByName("ProdDestino").AsString(), e.destino) << e.cProd;
    EXPECT_EQ(r.FieldByName("ProdutoNovo").AsString(), e.novo) << e.cProd;
    EXPECT_EQ(r.FieldByName("FatorConversao").AsFloat(), 1.0);
    EXPECT_EQ(r.FieldByName("varCFOP").AsString(), "1.102");
    EXPECT_EQ(r.FieldByName("varQCom").AsString(), "1");
    EXPECT_EQ(r.FieldByName("varVunCom").AsString(), e.vunCom);
    EXPECT_EQ(r.FieldByName("varVProd").AsFloat(), e.vProd);
    EXPECT_EQ(r.FieldByName("varIPI_VBC").AsString(), "0");
    EXPECT_EQ(r.FieldByName("Grupo").AsString(), "");
    r.Next();
  }
  // The new products show the codes the counter would give them; looking
  // takes none (the booking does).
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 6);
}

TEST_P(ImportacaoPlotag, ConfirmaComUmaListaEDialogosPorProduto) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  EXPECT_EQ(operador.confirmacoesImportacao, 1);
  // One dialog of each kind per row, so five even though just two products are new.
  EXPECT_EQ(operador.cadastros, 5);
  EXPECT_EQ(operador.confirmacoesPreco, 5);
  EXPECT_TRUE(operador.Textos("pergunta").empty());

  // Confirmation list.
  EXPECT_EQ(dm->Resultado.RecordCount(), 5);
  ASSERT_TRUE(dm->Resultado.Locate("COD_DESTINO", app::Valor("1070100752")));
  // The list puts an asterisk before this new product's name; the product table stores it without
  // one.
  EXPECT_EQ(dm->Resultado.FieldByName("DESCRICAO_DESTINO").AsString(), "*PAPEL MAXPLOT- 1070X100MX75GRS 2\"");
}

TEST_P(ImportacaoPlotag, FornecedorEncontradoNaoECadastradoDeNovo) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Supplier: found, not registered again; no supplier code taken.
  EXPECT_EQ(Contar("Acadforn"), 2);
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'FOR'"), 3);
}

TEST_P(ImportacaoPlotag, ProdutosNovosComTributacaoEExistentesAtualizados) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Products: two new with their tax rows, three edited.
  EXPECT_EQ(Contar("Acadprod"), 7);
  auto p = Consultar("select * from Acadprod where CODIGO = '1070100752'");
  ASSERT_FALSE(p->IsEmpty());
  EXPECT_EQ(p->FieldByName("NOME").AsString(), "PAPEL MAXPLOT- 1070X100MX75GRS 2\"");
  // After F4 the supplier's code serves as product code, supplier code and reference alike.
  EXPECT_EQ(p->FieldByName("COD_FORN").AsString(), "1070100752");
  EXPECT_EQ(p->FieldByName("REFERENCIA").AsString(), "1070100752");
  EXPECT_EQ(p->FieldByName("UNIDADE").AsString(), "RL");
  EXPECT_EQ(p->FieldByName("NCM").AsString(), "48025599");
  EXPECT_EQ(p->FieldByName("FC").AsFloat(), 1.0);
  EXPECT_EQ(p->FieldByName("FORNECEDOR").AsString(), "000001");
  // The group typed as 2 is stored padded to six digits.
  EXPECT_EQ(p->FieldByName("GRUPO").AsString(), "000002");
  EXPECT_EQ(p->FieldByName("ATIVO").AsString(), "Ativo");
  EXPECT_EQ(p->FieldByName("SALDO_ATU").AsFloat(), 1.0);
  // The 10.00 of freight is shared by item value: 48.91 + 10 × 48.91 / 689.91 = 49.619. With one
  // unit and no earlier stock, both averages equal this cost.
  EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_CUST").AsFloat(), 49.619);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MINI").AsFloat(), 49.619);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MEDIO").AsFloat(), 49.619);
  auto t = Consultar("select * from Aprdtrib where COD_PROD = '1070100752'");
  ASSERT_FALSE(t->IsEmpty());
  EXPECT_EQ(t->FieldByName("UF").AsString(), "SP");
  // This value comes from the dialog script; 000007, left as offered, gets Subst. Tributária with
  // 060 instead.
  EXPECT_EQ(t->FieldByName("TRIBUTO").AsString(), "Tributado");
  EXPECT_EQ(t->FieldByName("COD_STRIB").AsString(), "000");
  EXPECT_EQ(t->FieldByName("PERC_ICM").AsFloat(), 17.0);
  t = Consultar("select * from Aprdtrib where COD_PROD = '000007'");
  ASSERT_FALSE(t->IsEmpty());
  EXPECT_EQ(t->FieldByName("TRIBUTO").AsString(), "Subst. Tributária");
  EXPECT_EQ(t->FieldByName("COD_STRIB").AsString(), "060");
  EXPECT_EQ(Contar("Aprdtrib"), 7);
}

TEST_P(ImportacaoPlotag, EstoqueECustosDosProdutos) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  struct Custo { const char* codigo; double saldo, precoCust, custoReal, custoMini, custoMedio; };
  // For the invoiced products precoCust is the item price plus its share of the freight: 138.30 +
  // 2.005 = 140.305, 214.57 + 3.110 = 217.680, 149.83 + 2.172 = 152.002. The averages of 000001
  // and 000002 stay well below because they mix in cheaper units already on hand; 000007 had none,
  // so its four costs agree.
  const Custo custos[] = {
      {"000001", 14, 140.305, 140.305, 52.524, 52.524},  // two items of one unit
      {"000002", 5, 217.68, 217.68, 117.136, 117.136},
      {"000007", 1, 152.002, 152.002, 152.002, 152.002},
      {"000003", 20, 45.0, 45.0, 45.0, 45.0},  // not on the invoice
  };
  std::unique_ptr<app::Consulta> p;
  for (const auto& c : custos) {
    p = Consultar(std::string("select * from Acadprod where CODIGO = '") + c.codigo + "'");
    ASSERT_FALSE(p->IsEmpty()) << c.codigo;
    EXPECT_DOUBLE_EQ(p->FieldByName("SALDO_ATU").AsFloat(), c.saldo) << c.codigo;
    EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_CUST").AsFloat(), c.precoCust) << c.codigo;
    EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_REAL").AsFloat(), c.custoReal) << c.codigo;
    EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MINI").AsFloat(), c.custoMini) << c.codigo;
    EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MEDIO").AsFloat(), c.custoMedio) << c.codigo;
  }
  p = Consultar("select * from Acadprod where CODIGO = '000002'");
  EXPECT_EQ(p->FieldByName("REFERENCIA").AsString(), "B17040056");
  EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_VEND").AsFloat(), 326.52);  // suggested: 217.68 + 50 %
}

TEST_P(ImportacaoPlotag, CompraEItens) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Purchase header and items.
  auto c = Consultar("select * from LCOMPRAS");
  ASSERT_FALSE(c->IsEmpty());
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(c->FieldByName("NRO_NOTA").AsString(), "992346");
  EXPECT_EQ(c->FieldByName("SER_NOTA").AsString(), "NFE");
  EXPECT_EQ(c->FieldByName("COD_FORNEC").AsString(), "000001");
  EXPECT_EQ(c->FieldByName("DT_EMISS").AsDateTime(), Dia(2015, 3, 27));
  // The entry date is the clock's day, not the issue date printed on the invoice.
  EXPECT_EQ(c->FieldByName("DT_ENTRA").AsDateTime(), Dia(2016, 2, 26));
  EXPECT_EQ(c->FieldByName("CFOP").AsString(), "1101");
  // Keeps the invoice's own total; the typed freight shows up in VLR_FRETE and in D_TOTNT, 689.91
  // + 10.00 = 699.91.
  EXPECT_DOUBLE_EQ(c->FieldByName("TOT_NOTA").AsFloat(), 689.91);
  EXPECT_DOUBLE_EQ(c->FieldByName("VLR_FRETE").AsFloat(), 10);
  // With no ICMS value booked, the whole total lands here and D_ICMV is 0; the Square Enix invoice
  // shows the opposite, with ICM_ISENT at 0.
  EXPECT_DOUBLE_EQ(c->FieldByName("ICM_ISENT").AsFloat(), 689.91);
  EXPECT_DOUBLE_EQ(c->FieldByName("IPI_BCALC").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(c->FieldByName("D_TOTNT").AsFloat(), 699.91);
  EXPECT_DOUBLE_EQ(c->FieldByName("D_IPIV").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(c->FieldByName("D_ICMV").AsFloat(), 0);
  EXPECT_EQ(c->FieldByName("CUSTO").AsString(), "S");

  auto i = Consultar("select * from Compitem order by SEQ_PRODUTO");
  // Not the staged order: the split took B17040056 out of fourth place and appended it, so 000002
  // comes last and 000007 moves up.
  const char* produtos[] = {"000001", "1070100752", "000001", "000007", "000002"};
  int seq = 0;
  for (const char* codigo : produtos) {
    ASSERT_FALSE(i->Eof());
    EXPECT_EQ(i->FieldByName("SEQ_PRODUTO").AsFloat(), ++seq);
    EXPECT_EQ(i->FieldByName("COD_PRODUTO").AsString(), codigo);
    EXPECT_EQ(i->FieldByName("NRO_NOTA").AsString(), "992346");
    EXPECT_EQ(i->FieldByName("COD_FORNEC").AsString(), "000001");
    EXPECT_EQ(i->FieldByName("CFOP").AsString(), "1.102");
    EXPECT_EQ(i->FieldByName("QUANTIDADE").AsFloat(), 1.0);
    EXPECT_EQ(i->FieldByName("ESTOQUE").AsString(), "Sim");
    EXPECT_EQ(i->FieldByName("DT_NOTA").AsDateTime(), Dia(2015, 3, 27));
    i->Next();
  }
  EXPECT_TRUE(i->Eof());
}

TEST_P(ImportacaoPlotag, MovimentoDeEstoquePorProdutoEDia) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Stock movement: one row per product and day, running balances.
  auto m = Consultar("select * from Mvtoprod where PRODUTO = '000001' order by DATA");
  // The first row is the earlier stock of 12. The two one-unit items of this product share one new
  // row for the day, 12 + 2 = 14.
  EXPECT_EQ(m->FieldByName("SALDO").AsFloat(), 12.0);
  m->Next();
  EXPECT_EQ(m->FieldByName("DATA").AsDateTime(), Dia(2016, 2, 26));
  EXPECT_EQ(m->FieldByName("ENTRADA").AsFloat(), 2.0);
  EXPECT_EQ(m->FieldByName("SALDO").AsFloat(), 14.0);
  EXPECT_EQ(m->FieldByName("AUXILIAR").AsString(), "S");
  m = Consultar("select * from Mvtoprod where PRODUTO = '000007'");
  EXPECT_EQ(m->FieldByName("ENTRADA").AsFloat(), 1.0);
  EXPECT_EQ(m->FieldByName("SALDO").AsFloat(), 1.0);
  EXPECT_EQ(Contar("Mvtoprod"), 9);
}

TEST_P(ImportacaoPlotag, ContaAPagarPorParcela) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Payables, one per instalment.
  auto cp = Consultar("select * from Ctapagar order by DOCUMENTO");
  // The seven instalments of this sample share due date and amount, so the suffix is what tells
  // them apart. Ordering by DOCUMENTO as text matches k while the suffix has one digit; /10 would
  // sort before /2.
  for (int k = 1; k <= 7; ++k) {
    ASSERT_FALSE(cp->Eof());
    EXPECT_EQ(cp->FieldByName("DOCUMENTO").AsString(), "992346/" + std::to_string(k));
    EXPECT_EQ(cp->FieldByName("VENCTO").AsDateTime(), Dia(2015, 4, 24));
    EXPECT_DOUBLE_EQ(cp->FieldByName("VALOR").AsFloat(), 689.91);
    EXPECT_DOUBLE_EQ(cp->FieldByName("VL_SALDO").AsFloat(), 689.91);
    // A name without Ltda, unlike the invoice's own name, which the log row uses.
    EXPECT_EQ(cp->FieldByName("NOM_FORNEC").AsString(), "Plotag Sistemas e Suprimentos");
    EXPECT_EQ(cp->FieldByName("DAT_NOTA").AsDateTime(), Dia(2015, 3, 27));
    cp->Next();
  }
  EXPECT_EQ(Contar("Ctapagar"), 7);
}

TEST_P(ImportacaoPlotag, LinhaDeLog) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  // Log row.
  auto l = Consultar("select * from Log");
  ASSERT_FALSE(l->IsEmpty());
  EXPECT_EQ(l->FieldByName("SEQUENCIA").AsFloat(), 1.0);
  EXPECT_EQ(l->FieldByName("DATA").AsDateTime(), Dia(2016, 2, 26));
  EXPECT_EQ(l->FieldByName("HORA").AsString(), "10:20:30");
  EXPECT_EQ(l->FieldByName("USUARIO").AsString(), "operador");
  EXPECT_EQ(l->FieldByName("ACAO").AsString(), "Importação NFe");
  EXPECT_EQ(l->FieldByName("REGISTRO").AsString(), "992346 Plotag Sistemas e Suprimentos Ltda 689,91");
  // One past 000007. The item 1070100752 took the supplier's code, yet 000006, shown for it while
  // staging, is not given to the other new item.
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), 8);
}

TEST_P(ImportacaoSquareEnix, TabelaDeImportacaoComCFOPDeOutroEstadoEIPI) {
  EXPECT_EQ(janela->cfop, "2.102");
  auto& r = dm->ResultadoXML;
  IrParaItem("11191602002");
  EXPECT_EQ(r.FieldByName("varCFOP").AsString(), "2.402");
  // The IPI base is filled although the tax is 0; the header's IPI base later counts this 48.98
  // too.
  EXPECT_EQ(r.FieldByName("varIPI_VBC").AsString(), "48,98");
  EXPECT_EQ(r.FieldByName("varIPI_vIPI").AsString(), "0");
  EXPECT_EQ(r.FieldByName("ProdDestino").AsString(), "000008");
}

TEST_P(ImportacaoSquareEnix, CFOPPreenchidoComUmQueATabelaEARegraAceitam) {
  // The same invoice for a shop in the supplier's state: the items' codes
  // turned in-state, never a 2... code the booking would refuse.
  const std::string uf = janela->TextoCabecalho("varUF");
  // The update goes past the dataset, straight to the connection, so Parametros must be refreshed
  // and the file chosen again for the new state to count.
  conexao().Executar("UPDATE Parametr SET UF = ?", {app::Valor(uf)});
  dm->Parametros.Refresh();
  janela->Escolher(Fixture(kSquareEnix));
  ASSERT_FALSE(janela->cfop.empty());
  EXPECT_EQ(janela->cfop.front(), '1') << janela->cfop;
  EXPECT_TRUE(dm->CFOP.Locate("CODIGO", app::Valor(janela->cfop))) << janela->cfop;
  // And a refused file leaves no code of the last one behind.
  janela->Escolher(std::string("/nao/existe/nota.xml"));
  EXPECT_EQ(janela->cfop, "");
}

TEST_P(ImportacaoSquareEnix, CFOPDoEstadoRecusadoAntesDeGravar) {
  // In-state CFOP for a supplier from another state.
  janela->cfop = "1102";
  janela->Importar();
  EXPECT_EQ(operador.Textos("erro"),
            std::vector<std::string>{"Codigo Fiscal Inválido para este Fornecedor!\rCódigos válidos para esta nota: "
                                     "2.102, 2.402, 2101, 2102, 2403."});
  EXPECT_EQ(operador.foco, Controle::CampoCFOP);
  // The refusal comes before the confirmation list is shown, so nothing had been asked and nothing
  // is logged.
  EXPECT_EQ(operador.confirmacoesImportacao, 0);
  EXPECT_EQ(Contar("Log"), 0);
}

TEST_P(ImportacaoSquareEnix, FornecedorNovoCadastrado) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  auto f = Consultar("select * from Acadforn where CODIGO = '000003'");
  ASSERT_FALSE(f->IsEmpty());
  EXPECT_EQ(f->FieldByName("NOME").AsString(), "Square Enix Ltd");
  EXPECT_EQ(f->FieldByName("RAZAO_SOCIAL").AsString(), "Square Enix Ltd");
  EXPECT_EQ(f->FieldByName("ENDERECO").AsString(), "Qualquer coisa 21");
  EXPECT_EQ(f->FieldByName("BAIRRO").AsString(), "Distrito Industrial");
  EXPECT_EQ(f->FieldByName("CIDADE").AsString(), "RIO DE JANEIRO");
  EXPECT_EQ(f->FieldByName("UF").AsString(), "RJ");
  EXPECT_EQ(f->FieldByName("CEP").AsString(), "12345-664");
  EXPECT_EQ(f->FieldByName("FONE").AsString(), "4567564444");
  EXPECT_EQ(f->FieldByName("CGC").AsString(), "12.323.434/3222-22");
  EXPECT_EQ(f->FieldByName("INSCRICAO").AsString(), "4161268777");
  EXPECT_EQ(Numero("select MST_PROX from Acadmest where MST_CADS = 'FOR'"), 4);
}

TEST_P(ImportacaoSquareEnix, ProdutosComFatorDeConversaoECustos) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  auto p = Consultar("select * from Acadprod where CODIGO = '000007'");
  ASSERT_FALSE(p->IsEmpty());
  EXPECT_EQ(p->FieldByName("FC").AsFloat(), 10.0);
  EXPECT_EQ(p->FieldByName("FORNECEDOR").AsString(), "000003");
  EXPECT_EQ(p->FieldByName("EAN").AsString(), "795711539306");
  EXPECT_DOUBLE_EQ(p->FieldByName("SALDO_ATU").AsFloat(), 500);
  // The item is 45.26 plus 3.62 of IPI: 48.88 / 500 = 0.0978, kept as 0.098. The real cost leaves
  // out the 3.17 of ICMS: 45.71 / 500 = 0.0914, kept as 0.091.
  EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_CUST").AsFloat(), 0.098);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_REAL").AsFloat(), 0.091);
  p = Consultar("select * from Acadprod where CODIGO = '11231412300'");
  ASSERT_FALSE(p->IsEmpty());
  EXPECT_DOUBLE_EQ(p->FieldByName("SALDO_ATU").AsFloat(), 6);
  EXPECT_DOUBLE_EQ(p->FieldByName("PRECO_CUST").AsFloat(), 3.335);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_REAL").AsFloat(), 3.119);
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MINI").AsFloat(), 3.335);
  // The two real costs take the 7 % ICMS off different bases: the average fits 3.335 × 0.93 =
  // 3.102, IPI included, while CUSTO_REAL takes it off the price before IPI, 3.335 / 1.08 = 3.088,
  // giving 3.335 - 0.216 = 3.119.
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MEDIO").AsFloat(), 3.102);
  p = Consultar("select * from Acadprod where CODIGO = '000008'");
  EXPECT_DOUBLE_EQ(p->FieldByName("CUSTO_MEDIO").AsFloat(), 45.551);
}

TEST_P(ImportacaoSquareEnix, CompraComIPIEItens) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  auto c = Consultar("select * from LCOMPRAS");
  ASSERT_FALSE(c->IsEmpty());
  EXPECT_EQ(c->FieldByName("NRO_NOTA").AsString(), "866051");
  EXPECT_EQ(c->FieldByName("COD_FORNEC").AsString(), "000003");
  EXPECT_EQ(c->FieldByName("CFOP").AsString(), "2102");
  EXPECT_DOUBLE_EQ(c->FieldByName("VL_IPI").AsFloat(), 5.10);
  // 7 % of the 112.77 base would be 7.89, so this figure is not recomputed from the header;
  // rounding the tax item by item gives 7.90.
  EXPECT_DOUBLE_EQ(c->FieldByName("VL_ICM").AsFloat(), 7.90);
  EXPECT_DOUBLE_EQ(c->FieldByName("ICM_BCALC").AsFloat(), 112.77);
  EXPECT_DOUBLE_EQ(c->FieldByName("IPI_BCALC").AsFloat(), 112.77);
  EXPECT_EQ(c->FieldByName("ICM_ISENT").AsFloat(), 0.0);
  EXPECT_DOUBLE_EQ(c->FieldByName("D_IPIV").AsFloat(), 5.10);
  EXPECT_DOUBLE_EQ(c->FieldByName("D_ICMV").AsFloat(), 7.90);
  // 112.77 + 5.10 = 117.87, since IPI is charged on top of the goods while ICMS is already in the
  // price.
  EXPECT_DOUBLE_EQ(c->FieldByName("D_TOTNT").AsFloat(), 117.87);

  auto i = Consultar("select * from Compitem where COD_PRODUTO = '000007'");
  ASSERT_FALSE(i->IsEmpty());
  EXPECT_DOUBLE_EQ(i->FieldByName("QUANTIDADE").AsFloat(), 500);
  // 45.26 / 500: the price per stock unit after the factor of 10, with no IPI in it. VL_TOTAL does
  // include it, 45.26 + 3.62 = 48.88.
  EXPECT_DOUBLE_EQ(i->FieldByName("VL_UNITARIO").AsFloat(), 0.09052);
  EXPECT_DOUBLE_EQ(i->FieldByName("VL_TOTAL").AsFloat(), 48.88);
  EXPECT_DOUBLE_EQ(i->FieldByName("ETIQUETAS").AsFloat(), 500);
  EXPECT_DOUBLE_EQ(i->FieldByName("PERC_ICMS").AsFloat(), 7);
  EXPECT_DOUBLE_EQ(i->FieldByName("VL_ICMS").AsFloat(), 3.17);
  EXPECT_DOUBLE_EQ(i->FieldByName("PERC_IPI").AsFloat(), 8);
  EXPECT_DOUBLE_EQ(i->FieldByName("VL_IPI").AsFloat(), 3.62);
  EXPECT_DOUBLE_EQ(i->FieldByName("BASE_PIS").AsFloat(), 45.26);
  EXPECT_DOUBLE_EQ(i->FieldByName("VALOR_PIS").AsFloat(), 0.75);
  EXPECT_DOUBLE_EQ(i->FieldByName("BASE_COFINS").AsFloat(), 45.26);
  EXPECT_DOUBLE_EQ(i->FieldByName("VALOR_COFINS").AsFloat(), 3.44);
  EXPECT_EQ(i->FieldByName("CFOP").AsString(), "2.102");
}

TEST_P(ImportacaoSquareEnix, ContaAPagarELog) {
  ASSERT_NO_FATAL_FAILURE(ImportarMapeada());
  auto cp = Consultar("select * from Ctapagar");
  ASSERT_FALSE(cp->IsEmpty());
  EXPECT_EQ(Contar("Ctapagar"), 1);
  EXPECT_EQ(cp->FieldByName("DOCUMENTO").AsString(), "866051/1");
  EXPECT_EQ(cp->FieldByName("VENCTO").AsDateTime(), Dia(2014, 12, 30));
  EXPECT_EQ(cp->FieldByName("NOM_FORNEC").AsString(), "Square Enix Ltd");
  EXPECT_EQ(cp->FieldByName("COD_FORNEC").AsString(), "000003");
  EXPECT_EQ(Contar("Log"), 1);
}

// The shop's INSC_MUNICIPAL "True" makes the real costs the gross ones: the
// 7 % ICMS credit of these items stays out of CUSTO_REAL and CUSTO_MEDIO.
TEST_P(ImportacaoSquareEnix, InscricaoMunicipalTrueTiraOCreditoDeICMSDosCustosReais) {
  // The pass with True books on the state SetUp left; the empty value runs second and needs the
  // reset below.
  for (const char* insc : {"True", ""}) {
    SCOPED_TRACE(insc);
    if (*insc == '\0') {
      // Back to the shop before the first booking, the invoice staged again.
      for (const char* t : {"LCOMPRAS", "Compitem", "Ctapagar", "NFE_IMPORTADA", "Log", "Mvtoprod"})
        conexao().Executar(std::string("delete from ") + t);
      // The products created by the first pass must go, or their stock and averages would enter
      // the second. The supplier and the counters in Acadmest stay.
      conexao().Executar("delete from Acadprod where CODIGO not in ('000001', '000002', '000003', '000004', '000005')");
      // The first window closed itself on booking, so the second pass needs a new one, with the
      // clock set and AoMostrar called before a file is chosen.
      janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
      janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
      janela->AoMostrar();
      janela->Escolher(Fixture(kSquareEnix));
    }
    // Set after staging and before ImportarMapeada, so it is the booking that must read the value.
    conexao().Executar("UPDATE Parametr SET INSC_MUNICIPAL = ?", {app::Valor(std::string(insc))});
    dm->Parametros.Refresh();
    ImportarMapeada();
    // Picks the products through the purchase items rather than by fixed codes, since the counter
    // is not reset between passes.
    auto p = Consultar("select * from Acadprod where CODIGO in (select COD_PRODUTO from Compitem)");
    int produtos = 0;
    for (; !p->Eof(); p->Next(), ++produtos) {
      SCOPED_TRACE(p->FieldByName("CODIGO").AsString());
      const double preco = p->FieldByName("PRECO_CUST").AsFloat(), real = p->FieldByName("CUSTO_REAL").AsFloat();
      const double mini = p->FieldByName("CUSTO_MINI").AsFloat(), medio = p->FieldByName("CUSTO_MEDIO").AsFloat();
      // At 0 the gross comparison would hold for empty costs too.
      ASSERT_GT(preco, 0);
      if (*insc) {
        EXPECT_DOUBLE_EQ(real, preco);
        EXPECT_DOUBLE_EQ(medio, mini);
      } else {
        EXPECT_LT(real, preco);
        EXPECT_LT(medio, mini);
      }
    }
    // Guards against a loop that ran over no rows and so checked nothing.
    EXPECT_EQ(produtos, 3);
  }
}

// TEST_P cases run only for suites that are instantiated, so a new fixture with such tests needs a
// line here too.
KORVANE_NOS_MOTORES(ImportacaoPlotag);
KORVANE_NOS_MOTORES(ImportacaoSquareEnix);
