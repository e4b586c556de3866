// The grid and the lookup list over the data module's datasets, as real
// widgets.
#include <QApplication>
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
#include "ui/GradeDados.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"

using namespace ui;

namespace {

// Each test starts with a fresh shop and three staged rows: A1, B2 and C3 at grid rows 0, 1 and 2.
// Messages from the model's failure callback collect in falhas, so a test can check both that a
// refusal was reported and that nothing else was.
class Grade : public ::testing::Test {
 protected:
  void SetUp() override {
    loja.Staging({{"A1", "2", "10,5", "PARAFUSO"}, {"B2", "3", "1,25", "PORCA"}, {"C3", "1", "7", "ARRUELA"}});
    modelo = std::make_unique<ModeloConjunto>(loja.dm->ResultadoXML,
                                              std::vector<ColunaGrade>{{"varCProd", "Produto", 15},
                                                                       {"ProdDestino", "Destino", 15},
                                                                       {"FatorConversao", "F.C.", 4},
                                                                       {"varxProd", "Descrição", 37}},
                                              "chave");
    modelo->DefinirAoFalhar([this](const std::string& m) { falhas.push_back(m); });
    grade = std::make_unique<GradeDados>(*modelo);
    grade->resize(600, 200);
    grade->show();
    // Typing is later sent to QApplication::focusWidget(), which needs an active window with the
    // focus inside it.
    QApplication::setActiveWindow(grade.get());
    grade->setFocus();
    teste::Processar();
  }
  QString Celula(int linha, int coluna) { return modelo->index(linha, coluna).data().toString(); }
  // Reads the dataset's current row, whichever row the grid test has in mind. Tests therefore call
  // Locate or move the grid first, while Celula reads the model by position.
  std::string Campo(const char* nome) { return loja.dm->ResultadoXML.FieldByName(nome).AsString(); }
  // Types as an operator would, but does not confirm: the caller sends Return. For "000003" the
  // first "0" goes to the grid and opens the editor, then "00003" goes to the editor, which has
  // the focus by then. A one-character text such as "x" leaves nothing for the second step.
  void Digitar(int linha, int coluna, const QString& texto) {
    grade->setCurrentIndex(modelo->index(linha, coluna));
    QTest::keyClicks(grade.get(), texto.left(1));  // typing opens the editor
    teste::Processar();
    QTest::keyClicks(QApplication::focusWidget(), texto.mid(1));
  }

  // Members are destroyed in reverse order, so the grid goes before its model and the model before
  // the dataset it reads. Keep this order when adding members.
  teste::LojaDemo loja;
  std::unique_ptr<ModeloConjunto> modelo;
  std::unique_ptr<GradeDados> grade;
  std::vector<std::string> falhas;
};

TEST_F(Grade, MostraAsLinhasComTitulosELarguras) {
  ASSERT_EQ(modelo->rowCount(), 3);
  EXPECT_EQ(modelo->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Descrição"));
  EXPECT_EQ(Celula(1, 0), "B2");
  EXPECT_EQ(Celula(2, 2), "1");
  // Widths in characters: 37 characters are wider than 15.
  EXPECT_GT(grade->columnWidth(3), 2 * grade->columnWidth(0));
  EXPECT_TRUE(modelo->flags(modelo->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Grade, EdicaoGravaAoSairDaLinhaEEnterVaiParaAProximaColuna) {
  Digitar(1, 1, "000003");
  // The editor still has the focus here, so Return must go to it and not to the grid.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, 2));  // Enter: next column, same row
  EXPECT_EQ(loja.dm->ResultadoXML.State(), app::EstadoConjunto::Editando);  // not stored while on the row
  // The value is already in the field although the row is still being edited; only the move to
  // another row posts it.
  EXPECT_EQ(Campo("ProdDestino"), "000003");

  grade->setCurrentIndex(modelo->index(2, 2));  // leaving the row stores it
  teste::Processar();
  EXPECT_EQ(loja.dm->ResultadoXML.State(), app::EstadoConjunto::Navegando);
  // The grid's move left the dataset on C3, so B2 must be found again before Campo can read the
  // stored value.
  ASSERT_TRUE(loja.dm->ResultadoXML.Locate("varCProd", "B2"));
  EXPECT_EQ(Campo("ProdDestino"), "000003");
  EXPECT_EQ(Celula(1, 1), "000003");

  // Enter on the last column goes to the first column of the next row.
  grade->setCurrentIndex(modelo->index(0, 3));
  // Column 3 is the last of the four. No editor is open this time, so the key goes to the grid
  // itself and the move wraps from (0, 3) to (1, 0).
  QTest::keyClick(grade.get(), Qt::Key_Return);
  EXPECT_EQ(grade->currentIndex(), modelo->index(1, 0));
  EXPECT_TRUE(falhas.empty());
}

TEST_F(Grade, TextoQueOCampoRecusaEAvisadoENadaMuda) {
  // Column 2 is FatorConversao, a number, so the letter cannot be converted.
  Digitar(0, 2, "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  teste::Processar();
  ASSERT_EQ(falhas.size(), 1u);
  // The refused text must not linger: storing the row afterwards succeeds and the factor keeps its
  // staged value of 1.
  EXPECT_TRUE(grade->GravarLinha());
  ASSERT_TRUE(loja.dm->ResultadoXML.Locate("varCProd", "A1"));
  EXPECT_EQ(Campo("FatorConversao"), "1");
  EXPECT_EQ(Celula(0, 2), "1");
}

TEST_F(Grade, SegueOConjuntoELinhasNovasOuApagadas) {
  auto& r = loja.dm->ResultadoXML;
  ASSERT_TRUE(r.Locate("varCProd", "C3"));
  // No event processing comes before this check, so the grid has to follow Locate at once.
  EXPECT_EQ(grade->currentIndex().row(), 2);

  // The logic's own moves and writes (as "Separar Quantidades" does).
  r.Delete();
  // Deleting C3 leaves two rows and these two make four. Both reuse the code A1, so only the
  // description tells them apart: "PARAFUSO 1" ends up at row 3.
  for (int i = 0; i < 2; ++i) {
    r.Append();
    r.FieldByName("varCProd").SetAsString("A1");
    r.FieldByName("varxProd").SetAsString("PARAFUSO " + std::to_string(i));
    r.Post();
  }
  // Rows appear on a later turn of the event loop, so the count is waited for and not read at
  // once.
  ASSERT_TRUE(teste::EsperarAte([&] { return modelo->rowCount() == 4; }));
  EXPECT_EQ(Celula(3, 3), "PARAFUSO 1");
  EXPECT_EQ(grade->currentIndex().row(), 3);  // the last row stored is current

  // The operator's move positions the dataset.
  grade->setCurrentIndex(modelo->index(1, 0));
  // The opposite direction of the Locate check above: here the grid moves and the dataset follows.
  EXPECT_EQ(Campo("varCProd"), "B2");

  r.Close();
  EXPECT_EQ(modelo->rowCount(), 0);
}

TEST_F(Grade, DuploCliqueNaoAbreOEditor) {
  const QRect celula = grade->visualRect(modelo->index(0, 0));
  // The click goes to the viewport because visualRect gives viewport coordinates.
  QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
  teste::Processar();
  // Looks at visibility and not existence, so a hidden line edit does not fail the test.
  for (auto* editor : grade->findChildren<QLineEdit*>()) EXPECT_FALSE(editor->isVisible());
}

TEST(ListaLookup, ListaNaOrdemDoConjuntoEDevolveOCodigoEscolhido) {
  teste::LojaDemo loja;
  // The list shows rows in the dataset's own order, so the index set here decides which product is
  // at row 0.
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

  // The cast relies on lista being the next modal window to open. The search text is in lower case
  // and must land on product 000003, which Return then chooses.
  teste::AoAbrirModal([](QWidget& w) {
    auto& l = static_cast<ListaLookup&>(w);
    l.Procurar("NOME", "toner");
    QTest::keyClick(l.tabela(), Qt::Key_Return);
  });
  lista.exec();
  EXPECT_EQ(lista.Escolhido(), "000003");

  ListaLookup outra(QStringLiteral("Produtos"), loja.dm->Produtos, {{"CODIGO", "Código", 20}}, "CODIGO");
  teste::AoAbrirModal([](QWidget& w) { teste::Clicar(w, "Cancelar"); });
  outra.exec();
  // Cancelling leaves no code at all, which callers can tell apart from a chosen one.
  EXPECT_FALSE(outra.Escolhido());
}

}  // namespace
