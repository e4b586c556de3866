// What the import refuses and asks before it writes anything, and the
// booking that holds no transaction while a window is open. The broken and
// foreign files are the real samples cut, edited or extended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "AmbienteImportacao.h"
#include "import/Formatos.h"
#include "import/RegrasDialogos.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Runs the import window against a test database with a scripted operator and checks both what the
// operator is told and what gets stored. The tests feed it sample invoices, plain or altered as
// text, through one path: Escolher loads a file, the test sets fields or answers, and Importar
// tries to book. Refusals are proved by comparing a dump of the database taken before the attempt
// with one taken after it. The window, the operator and the data module belong to the fixture and
// are shared by the cases of a loop, so a loop has to clear the operator's records or rebuild the
// objects before it counts messages again.
std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces the first match, or each one when `todas` is set. The search resumes after the inserted
// text, so a replacement that contains `de`, as `<xProd>&perigo;` does, is not matched again.
// Without a match the text comes back unchanged.
std::string Trocar(std::string texto, const std::string& de, const std::string& para, bool todas = false) {
  for (std::size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + para.size())) {
    texto.replace(i, de.size(), para);
    if (!todas) break;
  }
  return texto;
}

class Confianca : public AmbienteImportacao {
 protected:
  // Writes `texto` to a file of this test and returns its path.
  std::string Gravar(const std::string& nome, const std::string& texto) {
    // The test runs on each engine in a process of its own, at the same time.
    const std::string caminho = ::testing::TempDir() + "/confianca_" + std::to_string(::getpid()) + "_" +
                                std::to_string(++arquivos_) + "_" + nome;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the window opens the path.
    std::ofstream(caminho, std::ios::binary) << texto;
    return caminho;
  }
  std::string MensagensDo(const std::string& tipo) {
    std::string r;
    for (const auto& m : operador.Textos(tipo)) r += m + "\n";
    return r;
  }
  // The Square Enix invoice from another state, ready to book but for the
  // operator's answers.
  void EscolherSquareEnix(const std::string& texto) {
    // The CFOP is set after the pick because loading an invoice proposes one, and this value has
    // to replace it. A failed ASSERT here leaves only this helper; the calling test goes on.
    janela->Escolher(Gravar("squareenix.xml", texto));
    ASSERT_TRUE(janela->ImportarHabilitado()) << MensagensDo("aviso");
    janela->cfop = "2102";
  }

  // Numbers the files within one test, so that two calls with the same name do not overwrite each
  // other.
  int arquivos_ = 0;
};

TEST_P(Confianca, ArquivoQuebradoERecusadoAntesDeEncenarENadaGrava) {
  const std::string plotag = Ler(Fixture(kPlotag));
  const std::size_t fimNFe = plotag.find("</NFe>");
  const std::size_t det = plotag.find("</det>");
  // The search starts at the first `<det `, so the value changed is an item's. Putting a 1 before
  // its digits raises the item by 1.000,00, which takes the sum from 689,91 to 1.689,91 while the
  // invoice's stated total stays as it was.
  const std::size_t vProd = plotag.find("<vProd>", plotag.find("<det "));
  ASSERT_NE(fimNFe, std::string::npos);
  struct Caso {
    const char* nome;
    std::string texto;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"cortado antes do fim", plotag.substr(0, fimNFe), "O arquivo não contém uma NF-e: "},
      {"vazio", "", "O arquivo não contém uma NF-e: "},
      {"texto renomeado", "Lista de compras\r\npapel, tinta\r\n", "O arquivo não contém uma NF-e: "},
      {"sem um </det>", plotag.substr(0, det) + plotag.substr(det + 6), "O XML da nota está corrompido (linha "},
      {"entidade desconhecida", Trocar(plotag, "<xProd>", "<xProd>&perigo;"), "há uma entidade não declarada"},
      {"item alterado", plotag.substr(0, vProd) + "<vProd>1" + plotag.substr(vProd + 7),
       "A soma dos itens (1.689,91) difere do total dos produtos da nota (689,91)"},
  };
  for (const Caso& c : casos) {
    // A good invoice first: nothing of it may stay behind the refusal. (Its
    // new products' codes, taken from the counter as it is staged, stay
    // taken.)
    janela->Escolher(Fixture(kPlotag));
    ASSERT_TRUE(janela->ImportarHabilitado());
    // Taken after the good pick, so that the codes it drew from the counter are already part of
    // the baseline.
    const std::string antes = Despejo();
    // Drops what the good pick recorded; the count of one warning below then covers the refused
    // file alone.
    operador.registros.clear();
    const std::string caminho = Gravar("nota.xml", c.texto);
    janela->Escolher(caminho);
    const auto avisos = operador.Textos("aviso");
    ASSERT_EQ(avisos.size(), 1u) << c.nome << ": " << MensagensDo("aviso") << MensagensDo("erro");
    EXPECT_NE(avisos.front().find(c.mensagem), std::string::npos) << c.nome << ": " << avisos.front();
    // Messages with this opening end in the file's path, so they can be compared whole. The others
    // are only searched for their fixed part, since some go on with details such as a line number.
    if (std::string(c.mensagem).starts_with("O arquivo")) {
      EXPECT_EQ(avisos.front(), c.mensagem + caminho);
    }
    EXPECT_FALSE(janela->ImportarHabilitado()) << c.nome;
    // Header, CFOP and freight must be empty, or values of the good invoice would stand beside a
    // file that was refused.
    EXPECT_EQ(janela->TextoCabecalho("varnNF"), "") << c.nome;
    EXPECT_EQ(janela->cfop, "") << c.nome;
    EXPECT_EQ(janela->frete, "") << c.nome;
    // Called although the button is disabled: the window must also refuse by itself when nothing
    // is loaded.
    janela->Importar();
    EXPECT_EQ(operador.Textos("erro"), std::vector<std::string>{"Nenhuma nota fiscal carregada."}) << c.nome;
    EXPECT_EQ(Despejo(), antes) << c.nome;
  }
}

TEST_P(Confianca, NotaQueNaoEUmaCompraERecusadaSemDialogo) {
  const std::string nota = Ler(Fixture(kSquareEnix));
  const std::string cancelamento =
      "<procEventoNFe versao=\"1.00\"><retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cStat>135</cStat>"
      "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><tpEvento>110111</tpEvento>"
      "</infEvento></retEvento></procEventoNFe>";
  // The same event with another status. Only a registered cancellation may block the invoice, so
  // the case that uses this text is expected to book.
  const std::string cancelamentoRecusado = Trocar(cancelamento, "<cStat>135</cStat>", "<cStat>573</cStat>");
  struct Caso {
    const char* nome;
    std::string texto;
    const char* mensagem;  // empty: books
  };
  // The case that books comes last, so the refused ones run while invoice 866051 is not yet in the
  // database and cannot be turned away as a duplicate. The cancellation is appended after the
  // invoice's root element, so the reader has to look beyond the first document in the file.
  const Caso casos[] = {
      {"nota de crédito", Trocar(nota, "<finNFe>1</finNFe>", "<finNFe>5</finNFe>"),
       "A nota 866051 é uma nota de crédito (finalidade 5), não uma compra"},
      {"nota de débito", Trocar(nota, "<finNFe>1</finNFe>", "<finNFe>6</finNFe>"),
       "A nota 866051 é uma nota de débito (finalidade 6), não uma compra"},
      {"cancelada", nota + "\n" + cancelamento, "A nota 866051 foi cancelada pelo emitente"},
      {"cancelamento não registrado", nota + "\n" + cancelamentoRecusado, ""},
  };
  for (const Caso& c : casos) {
    // A new window for each case keeps the state of one pick from reaching the next.
    janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
    janela->AoMostrar();
    operador.registros.clear();
    operador.confirmacoesImportacao = 0;
    if (*c.mensagem == '\0') {
      EscolherSquareEnix(c.texto);
      janela->Importar();
      EXPECT_TRUE(janela->Fechada()) << c.nome << ": " << MensagensDo("erro");
      continue;
    }
    // Refused when picked: nothing staged, nothing to map, nothing to import.
    const std::string antes = Despejo();
    janela->Escolher(Gravar("squareenix.xml", c.texto));
    ASSERT_EQ(operador.Textos("aviso").size(), 1u) << c.nome;
    EXPECT_NE(operador.Textos("aviso").front().find(c.mensagem), std::string::npos)
        << c.nome << ": " << operador.Textos("aviso").front();
    EXPECT_FALSE(janela->ImportarHabilitado()) << c.nome;
    EXPECT_EQ(janela->cfop, "") << c.nome;
    janela->Importar();
    EXPECT_EQ(operador.confirmacoesImportacao, 0) << c.nome;
    EXPECT_FALSE(janela->Fechada()) << c.nome;
    EXPECT_EQ(Despejo(), antes) << c.nome;
  }
}

TEST_P(Confianca, PerguntaRespondidaNaoNadaGravaSimLanca) {
  const std::string nota = Ler(Fixture(kSquareEnix));
  const std::size_t prot = nota.find("<protNFe");
  const std::size_t fimProt = nota.find("</protNFe>");
  ASSERT_NE(prot, std::string::npos);
  struct Caso {
    const char* nome;
    std::string texto;
    std::function<void()> preparar;
    const char* pergunta;
  };
  // The data module has already read the parameters by the time this runs, so it needs the Refresh
  // to see the new CNPJ.
  const auto lojaComCNPJ = [&] {
    conexao().Executar("UPDATE Parametr SET CGC = '11.222.333/0001-81'");
    dm->Parametros.Refresh();
  };
  // Each text departs from a bookable invoice in one point and must raise exactly one question.
  // The homologação case replaces all occurrences because the protocol repeats `tpAmb`; the
  // protocol cut skips 10 characters, the length of `</protNFe>`. In the last case the only
  // instalment drops to 100,00 against a total of 117,87.
  const Caso casos[] = {
      {"outro destinatário", nota, lojaComCNPJ,
       "A nota 866051 foi emitida para outro destinatário (CNPJ/CPF 12323434622222), não para esta loja (CNPJ "
       "11.222.333/0001-81).\rImportar assim mesmo?"},
      {"homologação", Trocar(nota, "<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>", true), {},
       "A nota 866051 foi emitida em ambiente de homologação (teste) e não tem valor fiscal.\rImportar assim mesmo?"},
      {"sem protocolo", nota.substr(0, prot) + nota.substr(fimProt + 10), {},
       "A nota 866051 não traz o protocolo de autorização da SEFAZ: nada prova que foi autorizada.\rImportar assim "
       "mesmo?"},
      {"devolução", Trocar(nota, "<finNFe>1</finNFe>", "<finNFe>4</finNFe>"), {},
       "A nota 866051 é uma devolução de mercadoria (finalidade 4), não uma compra.\rImportar assim mesmo?"},
      {"parcelas que não fecham", Trocar(nota, "<vDup>117.87</vDup>", "<vDup>100.00</vDup>"), {},
       "A única parcela da nota 866051 soma 100,00, mas o total da nota é 117,87.\rComo lançar as contas a pagar?"},
  };
  for (const Caso& c : casos) {
    for (const bool resposta : {false, true}) {
      // A fresh shop each time: the Yes books the invoice.
      TearDown();
      // Assigned in place, since windows work on this same object by reference. It clears the
      // records, counters and answers of the previous round.
      operador = OperadorRoteiro{};
      SetUp();
      // Has to follow SetUp, which provides the connection and data module that the preparation
      // changes, and precede the dump, so that its change counts as baseline.
      if (c.preparar) c.preparar();
      EscolherSquareEnix(c.texto);
      const std::string antes = Despejo();
      operador.respostas = {resposta};
      janela->Importar();
      EXPECT_EQ(operador.Textos("pergunta"), std::vector<std::string>{c.pergunta}) << c.nome;
      if (!resposta) {
        EXPECT_EQ(operador.confirmacoesImportacao, 0) << c.nome;
        EXPECT_EQ(operador.cadastros, 0) << c.nome;
        EXPECT_FALSE(janela->Fechada()) << c.nome;
        EXPECT_EQ(Despejo(), antes) << c.nome;
      } else {
        EXPECT_TRUE(janela->Fechada()) << c.nome << ": " << MensagensDo("erro");
        EXPECT_EQ(Contar("LCOMPRAS"), 1) << c.nome;
        EXPECT_EQ(Contar("Log"), 1) << c.nome;
      }
    }
  }
}

TEST_P(Confianca, DataDeEntradaRecusadaNadaGravaECorrigidaLancaSemRecarregar) {
  janela->Escolher(Fixture(kPlotag));
  const std::string antes = Despejo();
  // Well formed but not a calendar date, as February 2016 ends on the 29th. The refusal must come
  // before any confirmation or registration dialog.
  janela->dataEntrada = "31/02/2016";
  janela->Importar();
  EXPECT_EQ(operador.Textos("erro"),
            std::vector<std::string>{
                "Data de Entrada inválida: \"31/02/2016\".\rDigite a data como dd/mm/aaaa e pressione Importar de novo."});
  EXPECT_EQ(operador.confirmacoesImportacao, 0);
  EXPECT_EQ(operador.cadastros, 0);
  EXPECT_EQ(Despejo(), antes);

  // The same window goes on without a second pick, so the refused attempt must have kept the
  // loaded invoice usable.
  janela->dataEntrada = "27/02/2016";
  janela->Importar();
  ASSERT_TRUE(janela->Fechada()) << MensagensDo("erro");
  // Importar was pressed twice, yet there is one purchase and one log row.
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Contar("Log"), 1);
  EXPECT_EQ(Contar("Acadprod"), 7);
}

TEST_P(Confianca, OutraEstacaoLeEGravaProdutosComODialogoDePrecoAberto) {
  janela->Escolher(Fixture(kPlotag));
  const std::unique_ptr<app::Conexao> outra = banco_->Conectar("outra estacao");
  int dialogos = 0;
  // The callback runs inside Importar, which cannot continue until it returns. If the import held
  // a lock here, the other connection could not get past it; its wait would end in an exception,
  // which EXPECT_NO_THROW reports.
  operador.aoConfirmarPreco = [&](DialogoConfirmaPreco& d) {
    ++dialogos;
    // Another workstation, while this operator thinks: reads the products,
    // changes one and registers one. None of it waits on this import.
    EXPECT_NO_THROW({
      EXPECT_EQ(outra->ValorUnico("select count(*) from Acadprod where CODIGO = '000001'"), app::Valor(std::int64_t{1}));
      outra->Executar("UPDATE Acadprod SET NOME = ? WHERE CODIGO = '000001'",
                      {app::Valor("OUTRA ESTACAO " + std::to_string(dialogos))});
      outra->Executar("INSERT INTO Acadprod (CODIGO, NOME) VALUES (?, ?)",
                      {app::Valor("9" + std::to_string(10000 + dialogos)), app::Valor(std::string("NOVO"))});
    }) << "diálogo " << dialogos;
    d.Continuar();
  };
  janela->Importar();
  ASSERT_TRUE(janela->Fechada()) << MensagensDo("erro");
  EXPECT_EQ(dialogos, 5);
  // The name written during the fifth dialog survives, so the booking did not put back a NOME it
  // had read earlier.
  EXPECT_EQ(Texto("select NOME from Acadprod where CODIGO = '000001'"), "OUTRA ESTACAO 5");
  EXPECT_EQ(Contar("Acadprod where NOME = 'NOVO'"), 5);
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
}

TEST_P(Confianca, PrecoMostradoEOQueOLancamentoGrava) {
  // Rows 2 and 5 go to one new product: the second dialog shows the cost of
  // its own row over what the first one left, and what is stored is what the
  // last dialog showed.
  janela->Escolher(Fixture(kPlotag));
  IrParaItem("B18525056");
  Digitar("ProdDestino", "000006");
  struct Visto {
    std::string codigo;
    double custo;
    std::string sugerido;
  };
  std::vector<Visto> vistos;
  operador.aoConfirmarPreco = [&](DialogoConfirmaPreco& d) {
    auto& p = dm->Produtos;
    // The order matters: the margin is set, leaving the field works out the suggestion, and F5
    // copies that into the sale price. The values are recorded before Continuar ends the dialog.
    p.FieldByName("MARGEM_LUCRO").SetAsFloat(50);
    d.SairMargem();
    EXPECT_TRUE(d.Tecla(tecla::F5));
    vistos.push_back({p.FieldByName("CODIGO").AsString(), p.FieldByName("PRECO_CUST").AsFloat(), d.Sugerido()});
    d.Continuar();
  };
  janela->Importar();
  ASSERT_TRUE(janela->Fechada()) << MensagensDo("erro");
  ASSERT_EQ(vistos.size(), 5u);
  EXPECT_EQ(vistos[1].codigo, "000006");
  EXPECT_EQ(vistos[4].codigo, "000006");
  // What the last dialog of each product showed is what the product keeps.
  std::map<std::string, Visto> ultimo;
  // A later dialog replaces an earlier one with the same code, so for 000006 the fifth entry
  // stands and the second is dropped. A plain insert would keep the second.
  for (const Visto& v : vistos) ultimo.insert_or_assign(v.codigo, v);
  for (const auto& [codigo, v] : ultimo) {
    EXPECT_DOUBLE_EQ(Numero("select PRECO_CUST from Acadprod where CODIGO = '" + codigo + "'"), v.custo) << codigo;
    // The suggestion is display text such as 13,00, so it is parsed with the connection's locale
    // before the comparison.
    EXPECT_DOUBLE_EQ(Numero("select PRECO_VEND from Acadprod where CODIGO = '" + codigo + "'"),
                     *LerDecimal(v.sugerido, conexao().Localidade()))
        << codigo;
  }
}

}  // namespace

KORVANE_NOS_MOTORES(Confianca);
