// The commit's checks, confirmation, duplicate refusal, switches, and a
// booking that fails at every statement in turn.
#include <gtest/gtest.h>


#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

class Commit : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    if (IsSkipped()) return;
    janela->Escolher(Fixture(kPlotag));
    ASSERT_TRUE(janela->ImportarHabilitado());
  }
  // Sets one column in every staging row.
  void DigitarEmTodas(const std::string& coluna, const std::string& texto) {
    auto& r = dm->ResultadoXML;
    for (r.First(); !r.Eof(); r.Next()) Digitar(coluna, texto);
    r.First();
  }
  bool NadaLancado() {
    return Contar("LCOMPRAS") == 0 && Contar("Compitem") == 0 && Contar("Ctapagar") == 0 && Contar("Mvtoprod") == 5;
  }
};

}  // namespace

TEST_P(Commit, VerificacoesParamAntesDeGravar) {
  const std::string papel = "PAPEL MAXPLOT- 1070X100MX75GRS 2\"";
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string mensagem;
    Controle foco;
  };
  // A refused CFOP says which ones this invoice (an in-state supplier) takes.
  const std::string validos = "\rCódigos válidos para esta nota: 1.102, 1.402, 1101, 1102, 1401, 1403, 1405, 1556.";
  const Caso casos[] = {
      {"sem CFOP", [&] { janela->cfop = ""; }, "Codigo Fiscal Não Informado!" + validos, Controle::CampoCFOP},
      {"CFOP desconhecido", [&] { janela->cfop = "9999"; }, "Codigo Fiscal Não Cadastrado!" + validos,
       Controle::CampoCFOP},
      {"CFOP de outro estado", [&] { janela->cfop = "2102"; }, "Codigo Fiscal Inválido para este Fornecedor!" + validos,
       Controle::CampoCFOP},
      {"sem destino", [&] { IrParaItem("1070100752"); Digitar("ProdDestino", ""); },
       "Destino Não Informado!\r\rProduto: " + papel, Controle::GradeItens},
      {"fator zero", [&] { IrParaItem("1070100752"); Digitar("FatorConversao", "0"); },
       papel + "\rFator de Conversão Não Informado!", Controle::GradeItens},
      {"fator 0,0", [&] { IrParaItem("1070100752"); Digitar("FatorConversao", "0,0"); },
       papel + "\rFator de Conversão Não Informado!", Controle::GradeItens},
      {"fator negativo", [&] { IrParaItem("1070100752"); Digitar("FatorConversao", "-2"); },
       papel + "\rFator de Conversão Não Informado!", Controle::GradeItens},
      {"quantidade zero", [&] { IrParaItem("1070100752"); Digitar("varQCom", "0"); },
       papel + "\rQuantidade Não Informada!", Controle::GradeItens},
      {"quantidade sem número", [&] { IrParaItem("1070100752"); Digitar("varQCom", "x"); },
       papel + "\rQuantidade Não Informada!", Controle::GradeItens},
      {"destino novo que já existe", [&] { IrParaItem("1070100752"); Digitar("ProdDestino", "000003"); },
       papel + "\rCodigo de Destino Já Existe!", Controle::GradeItens},
      {"destino existente que não existe",
       [&] { IrParaItem("1070100752"); Digitar("ProdutoNovo", "N"); Digitar("ProdDestino", "999999"); },
       papel + "\rProduto de Destino Não Cadastrado: 999999", Controle::GradeItens},
      {"total zero", [&] { DigitarEmTodas("varTotal_vNF", "0"); }, "Valor Total da Nota Fiscal Não Informado!",
       Controle::Nenhum},
  };
  for (const auto& c : casos) {
    // Each case starts again from the staged invoice.
    janela->Escolher(Fixture(kPlotag));
    operador.registros.clear();
    operador.foco = Controle::Nenhum;
    c.preparar();
    janela->Importar();
    EXPECT_EQ(operador.Textos("erro"), std::vector<std::string>{c.mensagem}) << c.nome;
    EXPECT_EQ(operador.foco, c.foco) << c.nome;
    EXPECT_EQ(operador.confirmacoesImportacao, 0) << c.nome;
    EXPECT_FALSE(janela->Fechada()) << c.nome;
  }
  EXPECT_EQ(Contar("Log"), 0);
  EXPECT_TRUE(NadaLancado());

  // A factor of 0,5 is a factor.
  janela->Escolher(Fixture(kPlotag));
  operador.registros.clear();
  IrParaItem("1070100752");
  Digitar("FatorConversao", "0,5");
  janela->Importar();
  EXPECT_TRUE(operador.Textos("erro").empty());
  EXPECT_TRUE(janela->Fechada());
  EXPECT_DOUBLE_EQ(Numero("select QUANTIDADE from Compitem where SEQ_PRODUTO = 2"), 0.5);
}

TEST_P(Commit, SoContinuarConfirmaAImportacao) {
  for (auto acao : {+[](DialogoConfirmaImportacao& d) { d.Cancelar(); },
                    +[](DialogoConfirmaImportacao& d) { d.FecharPelaCaixa(); },
                    +[](DialogoConfirmaImportacao&) {}}) {
    operador.aoConfirmarImportacao = acao;
    janela->Importar();
    EXPECT_FALSE(janela->Fechada());
    EXPECT_EQ(operador.cadastros, 0);
  }
  EXPECT_EQ(operador.confirmacoesImportacao, 3);
  EXPECT_EQ(Contar("Log"), 0);
  EXPECT_EQ(Contar("Acadprod"), 5);
  EXPECT_TRUE(NadaLancado());

  operador.aoConfirmarImportacao = [](DialogoConfirmaImportacao& d) { EXPECT_TRUE(d.Tecla(tecla::F5)); };
  janela->Importar();
  EXPECT_TRUE(janela->Fechada());
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
}

TEST_P(Commit, NotaJaImportadaERecusadaAntesDosDialogos) {
  janela->Importar();
  ASSERT_TRUE(janela->Fechada());
  const double saldo = Numero("select SALDO_ATU from Acadprod where CODIGO = '000002'");

  // The tool starts again on the same database and the operator picks the
  // same file.
  janela = std::make_unique<JanelaImportacao>(*dm, operador, "outro");
  janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 27, 8, 0, 0); };
  janela->AoMostrar();
  operador.registros.clear();
  operador.cadastros = 0;
  operador.confirmacoesImportacao = 0;
  janela->Escolher(Fixture(kPlotag));
  // Refused when picked, saying when, by whom and as which purchase; nothing
  // is staged, so there is nothing to map or to import.
  const auto avisos = operador.Textos("aviso");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].rfind("Nota Fiscal Já Importada em ", 0), 0u) << avisos[0];
  EXPECT_NE(avisos[0].find(" às "), std::string::npos) << avisos[0];
  EXPECT_NE(avisos[0].find("(compra 992346)."), std::string::npos) << avisos[0];
  EXPECT_FALSE(janela->ImportarHabilitado());
  EXPECT_TRUE(janela->cfop.empty());
  janela->Importar();
  EXPECT_EQ(operador.cadastros, 0);
  EXPECT_EQ(operador.confirmacoesImportacao, 0);
  EXPECT_FALSE(janela->Fechada());
  EXPECT_EQ(Contar("Log"), 1);
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Contar("Compitem"), 5);
  EXPECT_EQ(Numero("select SALDO_ATU from Acadprod where CODIGO = '000002'"), saldo);
}

TEST_P(Commit, CodigoPrevistoTomadoPorOutraEstacaoRecebeOProximoDoContador) {
  std::string codigo;
  auto& r = dm->ResultadoXML;
  for (r.First(); !r.Eof() && codigo.empty(); r.Next()) {
    if (r.FieldByName("ProdutoNovo").AsString() == "S") codigo = r.FieldByName("ProdDestino").AsString();
  }
  ASSERT_FALSE(codigo.empty());
  const auto produtos = Contar("Acadprod");
  auto outra = banco_->Conectar("OUTRA_MESA");
  operador.aoCadastrar = [&](DialogoCadastraProduto& d) {
    if (operador.cadastros == 1)
      outra->Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, 'DA OUTRA MESA')", {codigo});
    d.Continuar();
  };
  janela->Importar();
  ASSERT_TRUE(janela->Fechada()) << (operador.Textos("erro").empty() ? "" : operador.Textos("erro")[0]);
  // The other desk's product intact; this invoice's item a product of its own.
  EXPECT_EQ(Texto("select NOME from Acadprod where CODIGO = ?", {codigo}), "DA OUTRA MESA");
  EXPECT_EQ(Contar("Compitem where COD_PRODUTO = '" + codigo + "'"), 0);
  EXPECT_EQ(Contar("Compitem"), 5);
  EXPECT_GT(Contar("Acadprod"), produtos + 1);
}

TEST_P(Commit, ProdutoNovoCadastradoPorOutraEstacaoDuranteOsDialogos) {
  // A code the operator typed, not one the counter foresaw.
  std::string codigo = "777777";
  auto& r = dm->ResultadoXML;
  for (r.First(); !r.Eof(); r.Next()) {
    if (r.FieldByName("ProdutoNovo").AsString() != "S") continue;
    r.Edit();
    r.FieldByName("ProdDestino").SetAsString(codigo);
    r.Post();
    break;
  }
  // While this operator sits in the first product dialog, another desk
  // registers a product under the code one of the new items was to get.
  auto outra = banco_->Conectar("OUTRA_MESA");
  operador.aoCadastrar = [&](DialogoCadastraProduto& d) {
    if (operador.cadastros == 1)
      outra->Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, 'DA OUTRA MESA')", {codigo});
    d.Continuar();
  };
  janela->Importar();
  EXPECT_FALSE(janela->Fechada());
  ASSERT_EQ(operador.Textos("erro").size(), 1u);
  EXPECT_EQ(operador.Textos("erro")[0].rfind("O produto " + codigo + " foi cadastrado por outra estação", 0), 0u)
      << operador.Textos("erro")[0];
  // Nothing of this invoice was stored, and the other desk's product is intact.
  EXPECT_TRUE(NadaLancado());
  EXPECT_EQ(Contar("Log"), 0);
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 0);
  EXPECT_EQ(Texto("select NOME from Acadprod where CODIGO = ?", {codigo}), "DA OUTRA MESA");
}

TEST_P(Commit, NotaCujaCompraFoiExcluidaPodeSerImportadaDeNovo) {
  janela->Importar();
  ASSERT_TRUE(janela->Fechada());
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 1);
  // The shop deletes the purchase in its own screens (a wrong booking).
  for (const char* t : {"Ctapagar", "Compitem", "LCOMPRAS"}) conexao().Executar(std::string("DELETE FROM ") + t);
  janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
  janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 27, 8, 0, 0); };
  janela->AoMostrar();
  janela->Escolher(Fixture(kPlotag));
  janela->Importar();
  EXPECT_TRUE(janela->Fechada()) << (operador.Textos("aviso").empty() ? "" : operador.Textos("aviso").back());
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 1);
  EXPECT_EQ(Texto("select USUARIO from NFE_IMPORTADA"), "operador");
}

TEST_P(Commit, NumeroDaNotaComSeisCaracteres) {
  struct Caso { const char* nNF; const char* nro; };
  for (const auto& c : {Caso{"1234", "001234"}, Caso{"1234567", "123456"}}) {
    janela->Escolher(Fixture(kPlotag));
    DigitarEmTodas("varnNF", c.nNF);
    janela->Importar();
    ASSERT_TRUE(janela->Fechada()) << c.nNF;
    EXPECT_EQ(Texto("select NRO_NOTA from LCOMPRAS where NRO_NOTA = '" + std::string(c.nro) + "'"), c.nro);
    EXPECT_EQ(Contar("Ctapagar where NRO_NOTA = '" + std::string(c.nro) + "'"), 7);
    EXPECT_EQ(Texto("select DOCUMENTO from Ctapagar where DOCUMENTO = '" + std::string(c.nro) + "/3'"),
              std::string(c.nro) + "/3");
    // Next run: the new products of this one exist now. The same file is
    // booked again under another number: its access key must be forgotten.
    conexao().Executar("DELETE FROM NFE_IMPORTADA");
    janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
    janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    janela->AoMostrar();
  }
}

TEST_P(Commit, MesmoProdutoNovoEmDuasLinhasEMinusculo) {
  // Rows 2 and 5 go to one new product; row 4 is marked "s" although its
  // destination exists: it passes the checks and edits that product.
  IrParaItem("B18525056");
  Digitar("ProdDestino", "000006");
  IrParaItem("B17040056");
  Digitar("ProdutoNovo", "s");
  janela->Importar();
  ASSERT_TRUE(janela->Fechada()) << (operador.Textos("erro").empty() ? "" : operador.Textos("erro").front());
  EXPECT_EQ(operador.cadastros, 5);
  EXPECT_EQ(Contar("Acadprod"), 6);
  EXPECT_EQ(Contar("Aprdtrib"), 6);
  EXPECT_EQ(Texto("select NOME from Acadprod where CODIGO = '000006'"), "PAPEL MAXPLOT- 1070X100MX75GRS 2\"");
  EXPECT_EQ(Texto("select REFERENCIA from Acadprod where CODIGO = '000006'"), "B18525056");
  EXPECT_EQ(Numero("select SALDO_ATU from Acadprod where CODIGO = '000006'"), 2);
  EXPECT_EQ(Texto("select NOME from Acadprod where CODIGO = '000002'"), "PAPEL PLOTTER 1700MM X 400M 56G");
}

TEST_P(Commit, SemCalculoDeCustoEComPerguntaDaDiferencaDeAliquota) {
  conexao().Executar("UPDATE AJUSTESIST SET Calcula_Custo = ?", {app::Valor(false)});
  dm->AjusteSist.Refresh();
  janela->Importar();
  ASSERT_TRUE(janela->Fechada());
  EXPECT_EQ(operador.confirmacoesPreco, 0);
  EXPECT_EQ(Numero("select PRECO_CUST from Acadprod where CODIGO = '000002'"), 92.0);
  EXPECT_EQ(Numero("select CUSTO_REAL from Acadprod where CODIGO = '000002'"), 92.0);
  // CalculaCM ran: (4 x 92 + 214.57) / 5.
  EXPECT_DOUBLE_EQ(Numero("select CUSTO_MINI from Acadprod where CODIGO = '000002'"), 116.514);
}

TEST_P(Commit, PerguntaDaDiferencaDeAliquota) {
  conexao().Executar("UPDATE Aprdtrib SET PERC_ICM = 17 WHERE COD_PROD = '000002'");
  IrParaItem("B17040056");
  Digitar("varICMS_pICMS", "12");
  operador.respostas = {false};
  janela->Importar();
  ASSERT_TRUE(janela->Fechada());
  EXPECT_EQ(operador.Textos("pergunta"),
            std::vector<std::string>{"Aplicar Difença de Aliquota ao Preço de Custo? \rPAPEL PLOTTER 1700MM X 400M 56G"});
  // Answered No: no 5 % in the cost price; the credit of 12 % in the real cost.
  EXPECT_DOUBLE_EQ(Numero("select PRECO_CUST from Acadprod where CODIGO = '000002'"), 214.57);
  EXPECT_DOUBLE_EQ(Numero("select CUSTO_REAL from Acadprod where CODIGO = '000002'"), 188.822);
  // CalculaCM adds the difference without asking: (368 + 214.57 + 10.7285) / 5.
  EXPECT_DOUBLE_EQ(Numero("select CUSTO_MINI from Acadprod where CODIGO = '000002'"), 118.66);
}

TEST_P(Commit, FalhaEmCadaComandoDoLancamentoNaoDeixaNadaGravado) {
  // An unknown supplier and two new products: the booking registers both,
  // with the log row, inside its one transaction.
  conexao().Executar("DELETE FROM Acadforn WHERE CGC = '00.822.602/0001-24'");
  dm->Fornecedores.Refresh();
  const std::string antes = Despejo();

  // Every statement of "Importar", from its first check to the last write,
  // fails in turn.
  int alvo = 0;
  int contador = 0;
  const auto falha = [&](std::string_view) { return contador++ == alvo; };
  for (; alvo < 4000; ++alvo) {
    contador = 0;
    operador.registros.clear();
    conexao().DefinirFalhaSimulada(falha);
    janela->Importar();
    conexao().DefinirFalhaSimulada({});
    if (janela->Fechada()) break;
    ASSERT_EQ(operador.Textos("erro").size() + operador.Textos("aviso").size(), 1u) << "comando " << alvo;
    ASSERT_EQ(Despejo(), antes) << "comando " << alvo;
  }
  conexao().DefinirFalhaSimulada({});
  ASSERT_TRUE(janela->Fechada());
  // The booking runs many statements (32 for these 5 items since the staged
  // rows are read once); each one was made to fail.
  EXPECT_GT(alvo, 25);
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Contar("Compitem"), 5);
  EXPECT_EQ(Contar("Ctapagar"), 7);
  EXPECT_EQ(Contar("Log"), 1);
  EXPECT_EQ(Contar("Acadforn where CGC = '00.822.602/0001-24'"), 1);
  EXPECT_EQ(Contar("Acadprod"), 7);
}

KORVANE_NOS_MOTORES(Commit);
