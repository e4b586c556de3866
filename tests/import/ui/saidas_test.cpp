// The import window as a new operator uses it, with real widgets and real
// keys: the questions that cost money answer "Não" to Enter, every dialog of
// a booking lets the operator out without a write, the invoice's own figures
// cannot be typed over, figures read the Brazilian way, and looking at an
// invoice takes no product code.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Consulta.h"
#include "app/Leiautes.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaPreco.h"
#include "import/ui/TFrmImportaXML.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/GradeDados.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"
#include "ui/Aparencia.h"

using namespace importacao::ui;

namespace {

// The row counts, amounts and document numbers expected by the tests come from this fixture: 5
// items, 7 rows in Ctapagar, 689,91, 992346/1. Replacing the file means working those out again.
const std::string kPlotag = std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml";
const std::string k41Itens = std::string(KORVANE_FIXTURES) + "/v400_m55_proc_41items_ipi_12dup.xml";

// Gtest builds a new Saidas for each test, so every test starts with its own shop and window. The
// usual path is Escolher to load the invoice, Importar to press the button with answers prepared,
// then Despejo or Valor to see what reached the database.
class Saidas : public ::testing::Test {
 protected:
  void SetUp() override {
    janela = std::make_unique<TFrmImportaXML>(*loja.dm, "Maria");
    janela->UsarConferencia(false);  // these tests answer the dialogs one by one
    // The clock is pinned to 26 Feb 2016, 10:20:30, so that whatever the import derives from the
    // current time does not change with the day the tests run.
    janela->Logica().relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    // The lambda reads `arquivo` when the window asks for a file, not now, so a test can still
    // assign another path as long as it does so before Escolher.
    janela->escolherArquivo = [this](QWidget*) { return arquivo; };
    janela->show();
    Ativar();
  }
  // Runs after a failed ASSERT too. The handlers given to AoAbrirModal capture locals of the test
  // by reference, so none may stay pending once the test body has returned.
  void TearDown() override { teste::DescartarModais(); }
  // The offscreen platform gives the focus back to no window by itself.
  void Ativar() {
    // Activation arrives through the event loop, hence the wait. Without an active window
    // QApplication::focusWidget() is null, and the tests that send keys to it would have no
    // target.
    janela->activateWindow();
    teste::EsperarAte([&] { return janela->isActiveWindow(); });
    teste::Processar();
  }
  // The click runs `escolherArquivo` and loads whatever `arquivo` holds at that moment; activating
  // again afterwards gives the keyboard back to the window.
  void Escolher() {
    janela->SpeedButton6()->click();
    teste::Processar();
    Ativar();
  }
  ::ui::ModeloConjunto& Modelo() { return janela->wwDBGrid1()->Modelo(); }
  // A missing field fails the test but still yields column 0, so callers go on with a valid index
  // instead of -1.
  int Coluna(const char* campo) {
    const int c = Modelo().ColunaDoCampo(campo);
    EXPECT_GE(c, 0) << campo;
    return std::max(c, 0);
  }
  // This is the cell as the operator reads it, formatted; Modelo().Texto is what the tests use for
  // the field's own value.
  QString Mostrado(int linha, const char* campo) { return Modelo().index(linha, Coluna(campo)).data().toString(); }
  // First field of the first row, as text. No row gives "?", which keeps a missing record apart
  // from a record whose field is empty.
  std::string Valor(const std::string& sql) {
    app::Consulta q(*loja.conexao);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? "?" : q.Fields(0).AsString();
  }
  // Every row of every table the booking can write, sorted per table.
  std::string Despejo() {
    std::vector<std::string> tabelas;
    for (const app::LeiauteTabela& l : app::LeiautesDaSuite()) tabelas.push_back(l.tabela);
    // The table is read only when it exists. If a booking created it between two dumps, its name
    // alone would make them differ, even with no rows in it.
    if (loja.conexao->ExisteTabela("NFE_IMPORTADA")) tabelas.push_back("NFE_IMPORTADA");
    std::string r;
    for (const auto& t : tabelas) {
      app::Consulta q(*loja.conexao);
      q.SetSQL("select * from " + t);
      q.Open();
      std::vector<std::string> linhas;
      for (q.First(); !q.Eof(); q.Next()) {
        std::string linha;
        // Each field is closed by a bar, so that the values "ab","c" and "a","bc" give different
        // lines: "ab|c|" and "a|bc|".
        for (int i = 0; i < q.FieldCount(); ++i) linha += q.Fields(i).AsString() + "|";
        linhas.push_back(std::move(linha));
      }
      // The select has no "order by", so the database promises no order; sorting makes two dumps
      // of the same data equal.
      std::sort(linhas.begin(), linhas.end());
      r += t + "\n";
      for (const auto& l : linhas) r += l + "\n";
    }
    return r;
  }
  // One entry per grid row, in row order, with "?" where there is no value. Comparing two of these
  // lists shows whether a cancelled booking disturbed the mapping.
  std::vector<std::string> Destinos() {
    std::vector<std::string> r;
    for (int i = 0; i < Modelo().rowCount(); ++i) r.push_back(Modelo().Texto(i, "ProdDestino").value_or("?"));
    return r;
  }
  // One "Importar" pressed with the mouse; `responder` answers every modal
  // window, counted from 0 in the order they open, and says whether it was
  // the last one expected.
  void Importar(int janelas, const std::function<void(QWidget&, int)>& responder) {
    // Shared by all the handlers, so the index passed on follows the order in which windows open,
    // whichever handler gets the call.
    int n = 0;
    // Handlers are queued before the click because the dialogs open and are answered while click()
    // is still running. `janelas` has to be the exact number expected, one handler for each
    // window.
    for (int i = 0; i < janelas; ++i) teste::AoAbrirModal([&, i](QWidget& w) { responder(w, n++); (void)i; });
    janela->cxButton3()->click();
    teste::Processar();
    // Asked before DescartarModais, which would otherwise hide that an expected window did not
    // open.
    EXPECT_TRUE(teste::ModaisRespondidos());
    teste::DescartarModais();
    Ativar();
  }

  // Declared before `janela` on purpose: members are destroyed in reverse order, so the window
  // goes first and the data module it holds by reference is still there.
  teste::LojaDemo loja;
  std::optional<std::string> arquivo = kPlotag;
  std::unique_ptr<TFrmImportaXML> janela;
};

// The sample's three questions before any dialog: issued to another company,
// test environment, instalments that do not add up.
constexpr int kPerguntas = 3;

// Answers a question to go on, a dialog to confirm it.
void Seguir(QWidget& w) {
  // The object name decides the answer, and it is also the sole ground for the static_cast below.
  // Renaming a dialog sends it to the last branch.
  const QString nome = w.objectName();
  if (nome == "caixaPergunta") {
    teste::Clicar(w, "Sim");
  } else if (nome == "caixaParcelas") {
    teste::Clicar(w, QString::fromUtf8("Lançar as parcelas"));
  } else if (nome == "TFConfirmaPreco") {
    auto& d = static_cast<TFConfirmaPreco&>(w);
    d.precoVenda()->setText("250,00");  // new products without a margin suggest no price
    // setText clears a line edit's modified flag, which typing would have set; setting it by hand
    // makes the price count as the operator's own.
    d.precoVenda()->setModified(true);
    d.continuar()->click();
  } else if (nome == "TFConfirmaImportacao" || nome == "TFCadastraProduto") {
    // The key goes to the focused widget, as from a real keyboard, and to the dialog itself when
    // nothing in it has focus.
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_F5);
  } else {
    // An unexpected window is reported with its text and then closed, so that the test fails
    // instead of hanging in a modal loop.
    ADD_FAILURE() << nome.toStdString() << ": " << teste::TextoDaCaixa(w).toStdString();
    w.close();
  }
}

// Each round gets one question further and presses Enter there. With `pergunta` = 2, windows 0 and
// 1 are answered by Seguir and window 2 gets the Enter. All rounds use the same window, so each
// also proves that the refusal before it left the import usable.
TEST_F(Saidas, EnterEmCadaPerguntaDeDinheiroNadaGrava) {
  Escolher();
  ASSERT_TRUE(janela->cxButton3()->isEnabled());
  // Taken after the invoice is loaded, so the comparison covers what "Importar" writes and not
  // what loading may do.
  const std::string antes = Despejo();
  for (int pergunta = 0; pergunta < kPerguntas; ++pergunta) {
    SCOPED_TRACE(pergunta);
    QString vista;
    Importar(pergunta + 1, [&](QWidget& w, int n) {
      if (n < pergunta) return Seguir(w);
      vista = w.objectName();
      // Enter goes to whatever has the focus when the question opens, so it is the dialog's own
      // default that is tested, not a button chosen here.
      QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Return);
    });
    EXPECT_EQ(vista, pergunta == kPerguntas - 1 ? "caixaParcelas" : "caixaPergunta");
    EXPECT_EQ(Despejo(), antes);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->cxButton3()->isEnabled());
  }
}

TEST_F(Saidas, EscOuCaixaDeFecharEmCadaDialogoNadaGravaEOProximoImportarLanca) {
  Escolher();
  ASSERT_EQ(Modelo().rowCount(), 5);
  const std::string antes = Despejo();
  const auto mapeamento = Destinos();
  // Dialogs after the questions: the confirmation, five products, five prices.
  struct Caso {
    int dialogo;
    const char* gesto;
  };
  // Index 0 is the confirmation, 1 to 5 the products, 6 to 10 the prices. The cases take the first
  // and last dialog of each group, where a write made too early between two stages would show.
  const Caso casos[] = {{0, "Esc"}, {1, "caixa"}, {5, "Cancelar"}, {6, "Esc"}, {10, "caixa"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.dialogo) + " " + c.gesto);
    QString cancelado;
    // The window to cancel is included in the count: for dialog 6 that is 3 + 6 + 1 = 10 windows,
    // nine answered by Seguir and the tenth, the first price, cancelled.
    Importar(kPerguntas + c.dialogo + 1, [&](QWidget& w, int n) {
      if (n < kPerguntas + c.dialogo) return Seguir(w);
      cancelado = w.objectName();
      if (std::string(c.gesto) == "Esc") QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
      else if (std::string(c.gesto) == "caixa") teste::FecharPelaCaixa(w);
      else teste::Clicar(w, "Cancelar");
    });
    EXPECT_EQ(cancelado, c.dialogo == 0 ? "TFConfirmaImportacao" : c.dialogo <= 5 ? "TFCadastraProduto" : "TFConfirmaPreco");
    EXPECT_EQ(Despejo(), antes);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->cxButton3()->isEnabled());
    // Cancelling must also keep the operator's mapping in the grid, not just the database.
    EXPECT_EQ(Destinos(), mapeamento);
  }
  // And "Importar" starts again from the first question and books.
  Importar(kPerguntas + 11, [](QWidget& w, int) { Seguir(w); });
  // One purchase after five cancelled attempts. Seguir chose "Lançar as parcelas", so Ctapagar has
  // one row per instalment, seven in all.
  EXPECT_EQ(Valor("select count(*) from LCOMPRAS"), "1");
  EXPECT_EQ(Valor("select count(*) from Ctapagar"), "7");
}

// The same 14 windows as a complete booking (3 questions, 1 confirmation, 5 products, 5 prices); a
// different answer to caixaParcelas turns seven payables into one. The button is found by its
// caption, so the amount written on it is checked as well.
TEST_F(Saidas, ParcelasQueNaoFechamViramUmaContaDoValorDaNota) {
  Escolher();
  Importar(kPerguntas + 11, [](QWidget& w, int) {
    if (w.objectName() == "caixaParcelas") return teste::Clicar(w, QString::fromUtf8("Uma conta de 689,91 no 1º vencimento"));
    Seguir(w);
  });
  EXPECT_EQ(Valor("select count(*) from Ctapagar"), "1");
  EXPECT_EQ(Valor("select VALOR from Ctapagar"), "689,91");
  // The single account still carries the instalment suffix "/1".
  EXPECT_EQ(Valor("select DOCUMENTO from Ctapagar"), "992346/1");
}

TEST_F(Saidas, SoOLadoDaLojaSeEditaNaGrade) {
  Escolher();
  auto* grade = janela->wwDBGrid1();
  // After the load the operator starts on the first item.
  EXPECT_EQ(QApplication::focusWidget(), grade);
  EXPECT_EQ(grade->currentIndex().row(), 0);
  // Columns are matched by their header titles, so renaming a header or opening another column for
  // editing means changing this list.
  const QStringList editaveis = {"Destino", "Novo?", "F.C.", "CFOP"};
  for (int c = 0; c < Modelo().columnCount(); ++c) {
    const QString titulo = Modelo().Colunas()[static_cast<std::size_t>(c)].titulo;
    // The flag test yields a QFlags value; bool() makes it comparable with the result of
    // contains().
    EXPECT_EQ(bool(Modelo().flags(Modelo().index(0, c)) & Qt::ItemIsEditable), editaveis.contains(titulo))
        << titulo.toStdString();
  }
  // One digit and Enter in "Quant." change nothing.
  const QString quantidade = Mostrado(0, "varQCom");
  grade->setCurrentIndex(Modelo().index(0, Coluna("varQCom")));
  QTest::keyClick(grade, Qt::Key_5);
  // Sent to the current focus rather than to the grid: had the digit opened an editor, it would
  // hold the focus and this Enter would commit the 5.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(Mostrado(0, "varQCom"), quantidade);
  // Tab leaves the grid.
  grade->setFocus();
  QTest::keyClick(grade, Qt::Key_Tab);
  // A QTableView by default uses Tab to walk its cells, which would trap a keyboard user inside
  // the grid.
  EXPECT_NE(QApplication::focusWidget(), grade);
}

// The same row goes from a known code to a free one, so "ProdutoNovo" has to be worked out again
// on each change: "N" for 000003, then "S" for 123456.
TEST_F(Saidas, NovoSegueODestinoDigitado) {
  Escolher();
  auto* grade = janela->wwDBGrid1();
  const auto digitar = [&](int linha, const char* texto) {
    grade->setCurrentIndex(Modelo().index(linha, Coluna("ProdDestino")));
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_F2);
    teste::Processar();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A failed ASSERT inside a lambda leaves just the lambda; the test body carries on with its
    // own checks.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    teste::Processar();
    // Enter ends the cell editor; GravarLinha then stores the row, and the checks read the values
    // after both.
    grade->GravarLinha();
    teste::Processar();
  };
  digitar(1, "000003");  // a product the shop has
  EXPECT_EQ(Modelo().Texto(1, "ProdDestino").value_or("?"), "000003");
  EXPECT_EQ(Modelo().Texto(1, "ProdutoNovo").value_or("?"), "N");
  digitar(1, "123456");  // a free code
  EXPECT_EQ(Modelo().Texto(1, "ProdutoNovo").value_or("?"), "S");
}

TEST_F(Saidas, ProdutoDaLojaMostraONomeDoDestino) {
  Escolher();
  ASSERT_EQ(Modelo().rowCount(), 5);
  int colunaNome = -1;
  for (int c = 0; c < Modelo().columnCount(); ++c)
    if (Modelo().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Produto da loja") colunaNome = c;
  // The name must stand immediately to the right of the code it explains.
  ASSERT_EQ(colunaNome, Coluna("ProdDestino") + 1);
  EXPECT_FALSE(Modelo().flags(Modelo().index(0, colunaNome)) & Qt::ItemIsEditable);
  const auto nome = [&](int linha) { return Modelo().index(linha, colunaNome).data().toString().toStdString(); };
  // Looks the name up directly in the table, independently of the grid. An unknown code becomes an
  // empty string, which is what the grid must show for it.
  const auto nomeNaLoja = [&](const std::string& codigo) {
    const std::string n = Valor("select NOME from Acadprod where CODIGO = '" + codigo + "'");
    return n == "?" ? std::string() : n;
  };
  // As loaded: the mapped items show the shop's name, the new ones nothing.
  int mapeados = 0;
  for (int i = 0; i < 5; ++i) {
    const std::string destino = Modelo().Texto(i, "ProdDestino").value_or("?");
    EXPECT_EQ(nome(i), nomeNaLoja(destino)) << i << " " << destino;
    if (!nome(i).empty()) ++mapeados;
  }
  // Without this the loop could pass with every name empty on both sides.
  EXPECT_GT(mapeados, 0);

  auto* grade = janela->wwDBGrid1();
  // Returns null when F2 left no line edit focused. The callers assert on it, since ASSERT cannot
  // be used in a lambda that returns a value.
  const auto editor = [&](int linha) -> QLineEdit* {
    grade->setCurrentIndex(Modelo().index(linha, Coluna("ProdDestino")));
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_F2);
    teste::Processar();
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
  };
  // Another existing code typed: the name follows at once, and after the row is stored.
  const std::string outro = "000003";
  // Makes sure the code really has a name; otherwise the comparisons below would only match empty
  // with empty.
  ASSERT_FALSE(nomeNaLoja(outro).empty());
  QLineEdit* e = editor(0);
  ASSERT_NE(e, nullptr);
  e->selectAll();
  QTest::keyClicks(e, QString::fromStdString(outro));
  QTest::keyClick(e, Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(nome(0), nomeNaLoja(outro));
  grade->GravarLinha();
  teste::Processar();
  EXPECT_EQ(nome(0), nomeNaLoja(outro));
  // A free code: no name.
  e = editor(0);
  ASSERT_NE(e, nullptr);
  e->selectAll();
  QTest::keyClicks(e, "987654");
  QTest::keyClick(e, Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(nome(0), "");

  // Picked from the list: the first toner.
  grade->GravarLinha();
  teste::Processar();
  grade->setCurrentIndex(Modelo().index(2, Coluna("ProdDestino")));
  grade->setFocus();
  QTest::keyClick(grade, Qt::Key_F2);
  teste::Processar();
  ::ui::EditLookup* lookup = nullptr;
  // The grid may hold more than one editor with this name; the visible one belongs to the cell
  // being edited.
  for (auto* l : grade->findChildren<::ui::EditLookup*>("editorLookup"))
    if (l->isVisible()) lookup = l;
  ASSERT_NE(lookup, nullptr);
  // Prepared before the button is clicked, because the list is modal and is answered during the
  // click.
  teste::AoAbrirModal([&](QWidget& w) {
    auto& lista = static_cast<::ui::ListaLookup&>(w);
    QTest::keyClicks(lista.procura(), "ton");
    teste::Processar();
    QTest::keyClick(lista.procura(), Qt::Key_Return);
  });
  lookup->botao()->click();
  Ativar();
  const std::string escolhido = ::ui::Us(lookup->text());
  ASSERT_FALSE(nomeNaLoja(escolhido).empty()) << escolhido;
  // The picked code is first read from the editor; Enter then commits it, and only after that is
  // the model checked.
  QTest::keyClick(lookup->edit(), Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(Modelo().Texto(2, "ProdDestino").value_or("?"), escolhido);
  EXPECT_EQ(nome(2), nomeNaLoja(escolhido));

  // F4: the supplier's code, which the shop does not have.
  grade->GravarLinha();
  // Column 0 is made current so that F4 reaches the grid itself and not an open editor of the
  // destination column.
  grade->setCurrentIndex(Modelo().index(1, 0));
  grade->setFocus();
  QTest::keyClick(grade, Qt::Key_F4);
  teste::Processar();
  EXPECT_EQ(Modelo().Texto(1, "ProdDestino").value_or("?"), "1070100752");
  EXPECT_EQ(nome(1), "");
  EXPECT_TRUE(teste::Capturar(*janela, "produto-da-loja"));
}

TEST_F(Saidas, ListaDeProdutosFiltraEnquantoSeDigita) {
  Escolher();
  auto* grade = janela->wwDBGrid1();
  grade->setCurrentIndex(Modelo().index(1, Coluna("ProdDestino")));
  grade->setFocus();
  QTest::keyClick(grade, Qt::Key_F2);
  teste::Processar();
  ::ui::EditLookup* lookup = nullptr;
  for (auto* e : grade->findChildren<::ui::EditLookup*>("editorLookup"))
    if (e->isVisible()) lookup = e;
  ASSERT_NE(lookup, nullptr);
  QStringList primeiros;
  teste::AoAbrirModal([&](QWidget& w) {
    auto& lista = static_cast<::ui::ListaLookup&>(w);
    ASSERT_NE(lista.procura(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), lista.procura());
    // Counted before typing, as the reference that shows the filter removed something.
    const int todos = lista.tabela()->model()->rowCount();
    QTest::keyClicks(lista.procura(), "ton");
    teste::Processar();
    auto* m = lista.tabela()->model();
    EXPECT_LT(m->rowCount(), todos);
    for (int i = 0; i < m->rowCount(); ++i) primeiros << m->index(i, 1).data().toString();
    QTest::keyClick(lista.procura(), Qt::Key_Return);
  });
  lookup->botao()->click();
  Ativar();
  // An empty list would let the loop below pass without checking a single name.
  ASSERT_FALSE(primeiros.isEmpty());
  for (const QString& nome : primeiros) EXPECT_TRUE(nome.contains("TONER", Qt::CaseInsensitive)) << nome.toStdString();
  // The field must receive the code, which starts with a zero, and not the name that was searched
  // for.
  EXPECT_TRUE(lookup->text().startsWith("0")) << lookup->text().toStdString();
}

TEST_F(Saidas, ListaDeCFOPSoComOsCodigosValidosParaANota) {
  // The codes the list shows, opened by its button, cancelled.
  const auto listados = [&] {
    std::vector<std::string> codigos;
    teste::AoAbrirModal([&](QWidget& w) {
      auto& lista = static_cast<::ui::ListaLookup&>(w);
      // The model may deliver its rows in batches, so everything is fetched before counting;
      // otherwise the comparison would see part of the list.
      auto* m = lista.tabela()->model();
      while (m->canFetchMore({})) m->fetchMore({});
      for (int i = 0; i < m->rowCount(); ++i) codigos.push_back(m->index(i, 0).data().toString().toStdString());
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    janela->wwDBLookupComboDlg3()->botao()->click();
    Ativar();
    // Sorted so that the order shown on screen does not matter. The comparison with CFOPsValidos
    // then relies on that function returning its codes in ascending order.
    std::sort(codigos.begin(), codigos.end());
    return codigos;
  };
  // Nothing staged: the whole table, codes of both kinds.
  const auto todos = listados();
  // Counts codes by their first digit: in the CFOP table, 1 marks entries from within the state
  // and 2 entries from another state.
  const auto comeca = [](const std::vector<std::string>& v, char c) {
    return std::count_if(v.begin(), v.end(), [c](const std::string& s) { return !s.empty() && s.front() == c; });
  };
  ASSERT_GT(comeca(todos, '1'), 0);
  ASSERT_GT(comeca(todos, '2'), 0);

  Escolher();
  auto& parametros = loja.dm->Parametros;
  // Kept so that the shop's own state can be put back at the end of the test.
  const std::string ufDaLoja = parametros.FieldByName("UF").AsString();
  struct Caso {
    std::string uf;  // the shop's
    bool fora;
  };
  const Caso casos[] = {{"SP", false}, {"MG", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.uf);
    // The state changes while the invoice stays loaded, so the list has to be worked out at each
    // opening. With the shop in SP the codes start with 1, with MG they start with 2.
    parametros.Edit();
    parametros.FieldByName("UF").SetAsString(c.uf);
    parametros.Post();
    const auto codigos = listados();
    EXPECT_EQ(codigos, janela->Logica().CFOPsValidos(c.fora));
    EXPECT_EQ(comeca(codigos, c.fora ? '2' : '1'), static_cast<long>(codigos.size()));
    // The two checks before this one would accept a list with codes missing; this one requires
    // every code of that kind in the whole table.
    EXPECT_EQ(comeca(codigos, c.fora ? '2' : '1'), comeca(todos, c.fora ? '2' : '1'));
    // "Importar" with a code of the other kind names the same codes.
    janela->wwDBLookupComboDlg3()->setText(c.fora ? "1101" : "2101");
    QString recusa;
    teste::AoAbrirModal([&](QWidget& w) {
      recusa = teste::TextoDaCaixa(w);
      QTest::keyClick(&w, Qt::Key_Return);
    });
    // The refusal has to be the first window to open. Were the import to go on, `recusa` would
    // hold the text of a question and the code list would not be found in it.
    janela->cxButton3()->click();
    Ativar();
    std::string esperado;
    // Builds "1101, 1102, ..." in sorted order, so the message must name the codes in that order
    // and with that separator.
    for (const auto& codigo : codigos) esperado += (esperado.empty() ? "" : ", ") + codigo;
    EXPECT_TRUE(recusa.contains(QString::fromStdString(esperado))) << recusa.toStdString();
  }
  parametros.Edit();
  parametros.FieldByName("UF").SetAsString(ufDaLoja);
  parametros.Post();
}

TEST_F(Saidas, FreteQueNaoENumeroRecusadoNaHora) {
  Escolher();
  QString texto;
  // The box opens while Tab is being handled, as the focus leaves the field, so its answer must be
  // ready before the keys are sent.
  teste::AoAbrirModal([&](QWidget& w) {
    texto = teste::TextoDaCaixa(w);
    QTest::keyClick(&w, Qt::Key_Return);
  });
  janela->edt_frete()->setFocus();
  janela->edt_frete()->selectAll();
  QTest::keyClicks(janela->edt_frete(), "doze");
  QTest::keyClick(janela->edt_frete(), Qt::Key_Tab);
  teste::Processar();
  EXPECT_TRUE(texto.startsWith(QString::fromUtf8("Frete/Despesas inválido: \"doze\"."))) << texto.toStdString();
  // Confirms that the refusal came on leaving the field, without "Importar" being pressed.
  EXPECT_TRUE(teste::ModaisRespondidos());
}

// The exit is tried twice on the same window: Enter must leave it open, and the second attempt,
// answered "Sim", must close it.
TEST_F(Saidas, SairComANotaAlteradaPerguntaEEnterFica) {
  Escolher();
  auto* grade = janela->wwDBGrid1();
  grade->setCurrentIndex(Modelo().index(1, 0));
  QTest::keyClick(grade, Qt::Key_F4);  // maps an item
  QString pergunta;
  teste::AoAbrirModal([&](QWidget& w) {
    pergunta = teste::TextoDaCaixa(w);
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Return);
  });
  janela->cxButton2()->click();
  teste::Processar();
  EXPECT_TRUE(pergunta.contains("Sair assim mesmo?")) << pergunta.toStdString();
  EXPECT_TRUE(janela->isVisible());
  teste::AoAbrirModal([](QWidget& w) { teste::Clicar(w, "Sim"); });
  janela->cxButton2()->click();
  teste::Processar();
  EXPECT_FALSE(janela->isVisible());
}

TEST_F(Saidas, NotaDe41ItensComNumerosBrasileirosENenhumCodigoGasto) {
  // Read before the invoice is loaded, so that a code taken during loading would show in the
  // comparison at the end.
  const std::string contador = Valor("select MST_PROX from Acadmest where MST_CADS = 'PRD'");
  // Must come before Escolher, which reads the path when it clicks the button.
  arquivo = k41Itens;
  Escolher();
  ASSERT_EQ(Modelo().rowCount(), 41);
  // Money with two decimals, quantities and unit prices with at least two,
  // thousands grouped with a point.
  const QRegularExpression dinheiro(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
  // Differs from `dinheiro` only in the decimals: "1.234,567" passes here and fails there. Both
  // reject "1234,50", which lacks the point, and "1,5", which has a single decimal.
  const QRegularExpression quantidade(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2,}$"));
  EXPECT_TRUE(dinheiro.match(janela->findChild<QLineEdit*>("dbedtvarTotal_vNF")->text()).hasMatch())
      << janela->findChild<QLineEdit*>("dbedtvarTotal_vNF")->text().toStdString();
  for (int i = 0; i < 41; ++i) {
    EXPECT_TRUE(dinheiro.match(Mostrado(i, "varVProd")).hasMatch()) << i << " " << Mostrado(i, "varVProd").toStdString();
    EXPECT_TRUE(quantidade.match(Mostrado(i, "varVunCom")).hasMatch()) << i << " " << Mostrado(i, "varVunCom").toStdString();
    EXPECT_TRUE(quantidade.match(Mostrado(i, "varQCom")).hasMatch()) << i << " " << Mostrado(i, "varQCom").toStdString();
  }
  EXPECT_TRUE(teste::Capturar(*janela, "nota-41-itens"));
  // Looking took no code from the counter.
  EXPECT_EQ(Valor("select MST_PROX from Acadmest where MST_CADS = 'PRD'"), contador);
}

}  // namespace
