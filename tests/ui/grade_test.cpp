// The grid and the lookup list over the data module's datasets, as real
// widgets.
#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Campo.h"
#include "app/Consulta.h"
#include "ui/GradeDados.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"
#include "ui/Numeros.h"

using namespace ui;

namespace {

class Grade : public ::testing::Test {
 protected:
  // Three rows, a model over them and a grid that is shown, active and focused, so that keys sent
  // to the focused widget reach it.
  void SetUp() override {
    loja.Staging({{"A1", "2", "10,5", "PARAFUSO"}, {"B2", "3", "1,25", "PORCA"}, {"C3", "1", "7", "ARRUELA"}});
    modelo = std::make_unique<ModeloConjunto>(loja.dm->ResultadoXML,
                                              std::vector<ColunaGrade>{{"varCProd", "Produto", 15},
                                                                       {"ProdDestino", "Destino", 15},
                                                                       {"FatorConversao", "F.C.", 4},
                                                                       {"varxProd", "Descrição", 37}},
                                              "chave");
    // Failures are collected instead of shown, so a test can count them and no message box blocks
    // the run.
    modelo->DefinirAoFalhar([this](const std::string& m) { falhas.push_back(m); });
    grade = std::make_unique<GradeDados>(*modelo);
    grade->resize(600, 200);
    grade->show();
    QApplication::setActiveWindow(grade.get());
    grade->setFocus();
    teste::Processar();
  }
  // Reads what the grid displays at a row and column, whatever record the dataset is on.
  QString Celula(int linha, int coluna) { return modelo->index(linha, coluna).data().toString(); }
  // Reads the record the dataset is on now, so a test must first move it to the row it means, by
  // the grid or by Locate.
  std::string Campo(const char* nome) { return loja.dm->ResultadoXML.FieldByName(nome).AsString(); }
  // The first character goes to the grid and opens the editor, which then has the focus and takes
  // the rest: "000003" is sent as "0" and "00003". The editor is left open; the caller presses
  // Return.
  void Digitar(int linha, int coluna, const QString& texto) {
    grade->setCurrentIndex(modelo->index(linha, coluna));
    QTest::keyClicks(grade.get(), texto.left(1));  // typing opens the editor
    teste::Processar();
    QTest::keyClicks(QApplication::focusWidget(), texto.mid(1));
  }

  // Declaration order matters: members are destroyed in reverse, so the grid goes before the model
  // it shows, and the model before the shop that holds its dataset.
  teste::LojaDemo loja;
  std::unique_ptr<ModeloConjunto> modelo;
  std::unique_ptr<GradeDados> grade;
  std::vector<std::string> falhas;
};

// The width check asks for more than double because 37 characters against 15 is about 2.5 times,
// which leaves room for cell padding.
TEST_F(Grade, MostraAsLinhasComTitulosELarguras) {
  ASSERT_EQ(modelo->rowCount(), 3);
  EXPECT_EQ(modelo->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Descrição"));
  EXPECT_EQ(Celula(1, 0), "B2");
  EXPECT_EQ(Celula(2, 2), "1");
  // Widths in characters: 37 characters are wider than 15.
  EXPECT_GT(grade->columnWidth(3), 2 * grade->columnWidth(0));
  EXPECT_TRUE(modelo->flags(modelo->index(0, 0)) & Qt::ItemIsEditable);
}

// An edit is stored in two steps: Return moves the text from the editor into the record, which
// stays in Editando, and only moving to another row posts it and brings the dataset back to
// Navegando.
TEST_F(Grade, EdicaoGravaAoSairDaLinhaEEnterVaiParaAProximaColuna) {
  Digitar(1, 1, "000003");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, 2));  // Enter: next column, same row
  EXPECT_EQ(loja.dm->ResultadoXML.State(), app::EstadoConjunto::Editando);  // not stored while on the row
  EXPECT_EQ(Campo("ProdDestino"), "000003");

  grade->setCurrentIndex(modelo->index(2, 2));  // leaving the row stores it
  teste::Processar();
  EXPECT_EQ(loja.dm->ResultadoXML.State(), app::EstadoConjunto::Navegando);
  // The dataset followed the grid to row 2, so it has to be brought back to B2 before its field is
  // read.
  ASSERT_TRUE(loja.dm->ResultadoXML.Locate("varCProd", "B2"));
  EXPECT_EQ(Campo("ProdDestino"), "000003");
  EXPECT_EQ(Celula(1, 1), "000003");

  // Enter on the last column goes to the first column of the next row.
  grade->setCurrentIndex(modelo->index(0, 3));
  QTest::keyClick(grade.get(), Qt::Key_Return);
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, 0));
  EXPECT_TRUE(falhas.empty());
}

// FatorConversao is numeric, so "x" is refused when the editor commits. One message is reported,
// the record keeps the 1 that Staging wrote, and GravarLinha still succeeds because nothing wrong
// is left pending.
TEST_F(Grade, TextoQueOCampoRecusaEAvisadoENadaMuda) {
  Digitar(0, 2, "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  ASSERT_EQ(falhas.size(), 1u);
  EXPECT_TRUE(grade->GravarLinha());
  ASSERT_TRUE(loja.dm->ResultadoXML.Locate("varCProd", "A1"));
  EXPECT_EQ(Campo("FatorConversao"), "1");
  EXPECT_EQ(Celula(0, 2), "1");
}

TEST_F(Grade, SegueOConjuntoELinhasNovasOuApagadas) {
  auto& r = loja.dm->ResultadoXML;
  ASSERT_TRUE(r.Locate("varCProd", "C3"));
  EXPECT_EQ(grade->currentIndex().row(), 2);

  // The logic's own moves and writes (as "Separar Quantidades" does).
  r.Delete();
  // Three rows less the deleted one plus these two make the 4 awaited below. Both new rows carry
  // the code "A1" again, so the code alone does not identify a row.
  for (int i = 0; i < 2; ++i) {
    r.Append();
    r.FieldByName("varCProd").SetAsString("A1");
    r.FieldByName("varxProd").SetAsString("PARAFUSO " + std::to_string(i));
    r.Post();
  }
  // The grid reloads on a later turn of the event loop, so the count is waited for rather than
  // read at once.
  ASSERT_TRUE(teste::EsperarAte([&] { return modelo->rowCount() == 4; }));
  EXPECT_EQ(Celula(3, 3), "PARAFUSO 1");
  EXPECT_EQ(grade->currentIndex().row(), 3);  // the last row stored is current

  // The operator's move positions the dataset.
  grade->setCurrentIndex(modelo->index(1, 0));
  EXPECT_EQ(Campo("varCProd"), "B2");

  // Closing has to empty the model at once: the count is read with no event loop turn in between.
  r.Close();
  EXPECT_EQ(modelo->rowCount(), 0);
}

TEST_F(Grade, DuploCliqueNaoAbreOEditor) {
  const QRect celula = grade->visualRect(modelo->index(0, 0));
  QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
  teste::Processar();
  // Passes when no line edit exists at all as well as when one exists but is hidden.
  for (auto* editor : grade->findChildren<QLineEdit*>()) EXPECT_FALSE(editor->isVisible());
}

// The items grid as the import shows it: only the shop's side (Destino, the
// factor) can be edited; the invoice's figures are read-only, shown the
// Brazilian way. The grid sits between two edits, as in the window.
class GradeDaNota : public ::testing::Test {
 protected:
  // Staging fills only the basic fields, so total and CFOP are added row by row through Locate,
  // Edit and Post. First then puts the dataset back on row 0.
  void SetUp() override {
    loja.Staging({{"A1", "12", "13,03902", "PARAFUSO"}, {"B2", "15,001", "30,3", "PORCA"}});
    auto& r = loja.dm->ResultadoXML;
    // The totals are figures of their own, not quantity times price: 12 x 13,03902 would be about
    // 156, not 5780. They are there to exercise the thousands separator.
    for (auto [codigo, total] : {std::pair{"A1", 5780.0}, std::pair{"B2", 238643.07}}) {
      ASSERT_TRUE(r.Locate("varCProd", codigo));
      r.Edit();
      r.FieldByName("varVProd").SetAsFloat(total);
      r.FieldByName("varCFOP").SetAsString("1102");
      r.Post();
    }
    r.First();
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    const auto& loc = loja.conexao->Localidade();
    modelo = std::make_unique<ModeloConjunto>(
        r,
        std::vector<ColunaGrade>{{"varCProd", "Produto", 15},
                                 {"ProdDestino", "Destino", 15},
                                 {"FatorConversao", "F.C.", 4},
                                 {"varCFOP", "CFOP", 6},
                                 {"varQCom", "Quant.", 8, direita, FormatoQuantidade(loc)},
                                 {"varVunCom", "Vl.Unit.", 8, direita, FormatoQuantidade(loc)},
                                 {"varVProd", "Total R$", 10, direita, FormatoDinheiro(loc)},
                                 {"varxProd", QString::fromUtf8("Descrição"), 37}},
        "chave");
    // varCFOP is editable too, and it is the last editable column of a row; the Enter test depends
    // on that.
    modelo->DefinirEditaveis({"ProdDestino", "FatorConversao", "varCFOP"});
    modelo->DefinirAoFalhar([this](const std::string& m) { falhas.push_back(m); });
    auto* layout = new QVBoxLayout(&janela);
    // Qt's Tab order follows creation order, so the three widgets must be created as before, grid,
    // after for Tab and Shift+Tab to reach the expected neighbours.
    antes = new QLineEdit(&janela);
    grade = new GradeDados(*modelo, &janela);
    depois = new QLineEdit(&janela);
    layout->addWidget(antes);
    layout->addWidget(grade);
    layout->addWidget(depois);
    janela.resize(900, 300);
    janela.show();
    QApplication::setActiveWindow(&janela);
    grade->setFocus();
    grade->setCurrentIndex(modelo->index(0, 0));
    teste::Processar();
  }
  // The clipboard belongs to the whole application, so text one test puts there would still be
  // there for the next.
  void TearDown() override { QApplication::clipboard()->clear(); }
  QString Celula(int linha, int coluna) { return modelo->index(linha, coluna).data().toString(); }
  // Finds the row by its code first, which moves the dataset off the row it was on; a pending edit
  // should be stored with GravarLinha before calling this.
  std::string Campo(const char* codigo, const char* nome) {
    auto& r = loja.dm->ResultadoXML;
    EXPECT_TRUE(r.Locate("varCProd", codigo));
    return r.FieldByName(nome).AsString();
  }
  bool EditorAberto() { return grade->Editando(); }

  teste::LojaDemo loja;
  std::unique_ptr<ModeloConjunto> modelo;
  // Owns the two edits and the grid as children. Being declared after the model, it is destroyed
  // first and takes the grid with it while the model still exists.
  QWidget janela;
  QLineEdit* antes = nullptr;
  GradeDados* grade = nullptr;
  QLineEdit* depois = nullptr;
  std::vector<std::string> falhas;
};

// Enter walks the cells the operator can change: past the invoice's own
// columns, from the last of a row to the first of the next.
TEST_F(GradeDaNota, EnterVaiParaAProximaCelulaEditavel) {
  // From column 0 Enter goes to ProdDestino in column 1. From varCFOP, in column 3, it skips
  // quantity, price, total and description and lands on ProdDestino of the next row.
  grade->setCurrentIndex(modelo->index(0, modelo->ColunaDoCampo("varCProd")));
  QTest::keyClick(grade, Qt::Key_Return);
  EXPECT_EQ(grade->currentIndex().column(), modelo->ColunaDoCampo("ProdDestino"));
  grade->setCurrentIndex(modelo->index(0, modelo->ColunaDoCampo("varCFOP")));
  QTest::keyClick(grade, Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, modelo->ColunaDoCampo("ProdDestino")));
  EXPECT_TRUE(falhas.empty());
}

// Runs 7 gestures on each of 5 read-only columns, 35 combinations. For each one no editor may
// open, the shown text must stay and the dataset must not enter edit state.
TEST_F(GradeDaNota, ColunasDaNotaNaoMudamPorNenhumaTecla) {
  // Gives the two paste gestures something to write; with an empty clipboard they would pass
  // without proving anything.
  QApplication::clipboard()->setText(QStringLiteral("5"));
  struct Caso {
    const char* tecla;
    std::function<void()> fazer;
  };
  // Keys after the first go to the focused widget: the editor, had one wrongly opened, or else the
  // grid. That way a wrong edit would really be committed and noticed.
  const Caso casos[] = {
      {"um dígito e Enter", [&] { QTest::keyClicks(grade, "5"); QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"Espaço e Enter", [&] { QTest::keyClick(grade, Qt::Key_Space); QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"Delete", [&] { QTest::keyClick(grade, Qt::Key_Delete); }},
      {"Backspace", [&] { QTest::keyClick(grade, Qt::Key_Backspace); }},
      {"F2 e um dígito", [&] { QTest::keyClick(grade, Qt::Key_F2); QTest::keyClicks(QApplication::focusWidget(), "5"); QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"Ctrl+V", [&] { QTest::keyClick(grade, Qt::Key_V, Qt::ControlModifier); }},
      {"Shift+Insert", [&] { QTest::keyClick(grade, Qt::Key_Insert, Qt::ShiftModifier); }},
  };
  const char* campos[] = {"varCProd", "varQCom", "varVunCom", "varVProd", "varxProd"};
  for (const auto& c : casos) {
    for (const char* campo : campos) {
      const int coluna = modelo->ColunaDoCampo(campo);
      // Cell and focus are set again every time, because the Return in some gestures moves the
      // current cell on.
      grade->setCurrentIndex(modelo->index(0, coluna));
      grade->setFocus();
      const QString antesTexto = Celula(0, coluna);
      c.fazer();
      teste::Processar();
      EXPECT_FALSE(EditorAberto()) << c.tecla << " em " << campo;
      // Reached only after a failed check: it closes the stray editor so that the next
      // combinations are judged on their own.
      if (EditorAberto()) grade->GravarLinha();
      EXPECT_EQ(Celula(0, coluna), antesTexto) << c.tecla << " em " << campo;
      EXPECT_EQ(loja.dm->ResultadoXML.State(), app::EstadoConjunto::Navegando) << c.tecla << " em " << campo;
    }
  }
  // The dataset is checked as well as the cells. It holds the plain text "12", where the grid
  // shows "12,00".
  EXPECT_EQ(Campo("A1", "varQCom"), "12");
  EXPECT_EQ(Campo("A1", "varVunCom"), "13,03902");
  EXPECT_EQ(Campo("A1", "varxProd"), "PARAFUSO");
  // Nor a write that does not come from a key.
  EXPECT_FALSE(modelo->setData(modelo->index(0, modelo->ColunaDoCampo("varQCom")), "5", Qt::EditRole));
  EXPECT_FALSE(modelo->flags(modelo->index(0, modelo->ColunaDoCampo("varVProd"))) & Qt::ItemIsEditable);
  EXPECT_TRUE(falhas.empty());
}

// If Space counted as typing, it would open the editor with a blank in place of "1102" and Return
// would store that blank. The CFOP must come through unchanged.
TEST_F(GradeDaNota, OLadoDaLojaSeEditaEEspacoNaoApagaOCFOP) {
  const int cfop = modelo->ColunaDoCampo("varCFOP");
  grade->setCurrentIndex(modelo->index(0, cfop));
  QTest::keyClick(grade, Qt::Key_Space);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(Celula(0, cfop), "1102");

  const int fator = modelo->ColunaDoCampo("FatorConversao");
  grade->setCurrentIndex(modelo->index(0, fator));
  // A typed digit replaces the old factor instead of joining it: the 1 from Staging becomes 3, not
  // 13.
  QTest::keyClicks(grade, "3");
  teste::Processar();
  ASSERT_TRUE(EditorAberto());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Return only commits the editor; this posts the row, so the Locate inside Campo finds nothing
  // pending.
  ASSERT_TRUE(grade->GravarLinha());
  EXPECT_EQ(Campo("A1", "FatorConversao"), "3");
  EXPECT_TRUE(falhas.empty());
}

// A QTableView by default uses Tab to walk its cells. Here Tab must leave the grid, so the
// operator can reach the rest of the window from the keyboard.
TEST_F(GradeDaNota, TabEShiftTabSaemDaGrade) {
  QTest::keyClick(grade, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), depois);
  grade->setFocus();
  // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so both are sent.
  QTest::keyClick(grade, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), antes);

  // From an open editor: the cell is kept, and the grid is left.
  grade->setFocus();
  grade->setCurrentIndex(modelo->index(1, modelo->ColunaDoCampo("ProdDestino")));
  QTest::keyClicks(grade, "0");
  teste::Processar();
  ASSERT_TRUE(EditorAberto());
  // The "0" that opened the editor is already in it, so these five characters complete "000003".
  QTest::keyClicks(QApplication::focusWidget(), "00003");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  teste::Processar();
  EXPECT_EQ(QApplication::focusWidget(), depois);
  EXPECT_FALSE(EditorAberto());
  // Tab put the text in the record, but the grid is still on the same row; the row is stored
  // explicitly before it is read back.
  ASSERT_TRUE(grade->GravarLinha());
  EXPECT_EQ(Campo("B2", "ProdDestino"), "000003");

  // The arrows still move between cells.
  grade->setFocus();
  grade->setCurrentIndex(modelo->index(0, 0));
  // Right goes from (0, 0) to (0, 1) and Down to (1, 1), read-only and editable cells alike.
  QTest::keyClick(grade, Qt::Key_Right);
  QTest::keyClick(grade, Qt::Key_Down);
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, 1));
}

// Money has two decimals and dots between thousands: 5780 shows as "5.780,00". Quantities and unit
// prices have at least two decimals but lose none: 30,3 becomes "30,30", while 13,03902 and 15,001
// stay whole.
TEST_F(GradeDaNota, NumerosComCasasFixasDoJeitoBrasileiro) {
  const auto col = [&](const char* campo) { return modelo->ColunaDoCampo(campo); };
  EXPECT_EQ(Celula(0, col("varVProd")), "5.780,00");
  EXPECT_EQ(Celula(1, col("varVProd")), "238.643,07");
  EXPECT_EQ(Celula(0, col("varVunCom")), "13,03902");
  EXPECT_EQ(Celula(1, col("varVunCom")), "30,30");
  EXPECT_EQ(Celula(0, col("varQCom")), "12,00");
  EXPECT_EQ(Celula(1, col("varQCom")), "15,001");
  // The editor of an editable figure starts from the field's own text.
  EXPECT_EQ(modelo->index(0, col("varVProd")).data(Qt::EditRole).toString(), "5780");
  EXPECT_TRUE(teste::Capturar(janela, "grade_nota_figuras"));
}

TEST(ListaLookup, ListaNaOrdemDoConjuntoEDevolveOCodigoEscolhido) {
  teste::LojaDemo loja;
  // The list shows rows in the dataset's own order, so the index is chosen before the list is
  // built; row 0 is then the first name, not the lowest code.
  loja.dm->Produtos.SetIndexFieldNames("NOME");
  ListaLookup lista(QStringLiteral("Produtos"), loja.dm->Produtos,
                    {{"CODIGO", QStringLiteral("Código"), 20}, {"NOME", QStringLiteral("Descrição"), 60}}, "CODIGO");
  lista.LimitarAltura(209);
  EXPECT_LE(lista.height(), 209);
  EXPECT_EQ(lista.windowTitle(), "Produtos");
  EXPECT_EQ(lista.ok()->text(), "&OK");
  EXPECT_EQ(lista.cancelar()->text(), "&Cancelar");
  auto* m = lista.tabela()->model();
  ASSERT_GE(m->rowCount(), 5);
  EXPECT_EQ(m->index(0, 1).data().toString(), "CAIXA ARQUIVO MORTO (PACOTE C/ 10)");  // by NOME

  teste::AoAbrirModal([](QWidget& w) {
    // The cast holds because the only modal window that opens here is `lista` itself.
    auto& l = static_cast<ListaLookup&>(w);
    // The lower-case "toner" has to find a name stored in capitals. Return on the table then
    // accepts the row, and its CODIGO, not its name, is what Escolhido gives.
    l.Procurar("NOME", "toner");
    QTest::keyClick(l.tabela(), Qt::Key_Return);
  });
  lista.exec();
  EXPECT_EQ(lista.Escolhido(), "000003");

  ListaLookup outra(QStringLiteral("Produtos"), loja.dm->Produtos, {{"CODIGO", "Código", 20}}, "CODIGO");
  // Leaving by Cancelar must yield no choice at all, even though the list has a table full of
  // rows.
  teste::AoAbrirModal([](QWidget& w) { teste::Clicar(w, "Cancelar"); });
  outra.exec();
  EXPECT_FALSE(outra.Escolhido());
}

}  // namespace

namespace {

// A list over a query with parameters shows the rows the query selects (its
// reader once ran the text without the values and showed none).
TEST(GradeDeConsulta, ConsultaComParametrosMostraSuasLinhas) {
  teste::LojaDemo loja;
  app::Consulta q(*loja.conexao);
  // UPPER applies only to the column, so the value bound to :nome has to be in capitals already.
  q.SetSQL("SELECT CODIGO, NOME FROM Acadprod WHERE UPPER(NOME) LIKE :nome ORDER BY CODIGO");
  // The value is bound before Open, and the model is built over the open query; it must show the
  // one product that matches, not an empty list.
  q.ParamByName("nome").SetAsString("%TONER%");
  q.Open();
  ui::ModeloConjunto modelo(q, {{"CODIGO", QStringLiteral("Código"), 6}, {"NOME", QStringLiteral("Nome"), 30}});
  ASSERT_EQ(modelo.rowCount(), 1);
  EXPECT_EQ(modelo.index(0, 1).data().toString(), "TONER PRETO 12A");
}

}  // namespace
