// The import confirmation window ("Importação Nota Fiscal") over the data
// module's list, as a real widget.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Campo.h"
#include "import/DialogosSimples.h"
#include "import/ui/TFConfirmaImportacao.h"
#include "ui/GradeDados.h"

using namespace importacao::ui;

namespace {

// Two rows go into the shop's Resultado list before the window opens on it. Responder runs the
// window modally, lets a callback act as the operator and returns what the dialog object recorded,
// so a test sees both the widgets and the answer behind them.
class ConfirmaImportacao : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = loja.dm->Resultado;
    for (auto [origem, destino, fator, estoque] :
         {std::tuple{"B17025056", "000001", 1.0, 2.0}, std::tuple{"TN12A", "000003", 10.0, 5.5}}) {
      r.Append();
      r.FieldByName("COD_ORIGEM").SetAsString(origem);
      r.FieldByName("COD_DESTINO").SetAsString(destino);
      r.FieldByName("FATOR").SetAsFloat(fator);
      r.FieldByName("ESTOQUE").SetAsFloat(estoque);
      r.FieldByName("DESCRICAO_ORIGEM").SetAsString("ITEM DO FORNECEDOR");
      r.FieldByName("DESCRICAO_DESTINO").SetAsString("PRODUTO DA LOJA");
      r.Post();
    }
  }
  // Shows the window as the commit does; its answer.
  bool Responder(const std::function<void(TFConfirmaImportacao&)>& acao) {
    importacao::DialogoConfirmaImportacao dialogo;
    TFConfirmaImportacao janela(dialogo, loja.dm->Resultado);
    // The action is registered before exec(), which blocks until the window closes. The action
    // itself has to close the window, or exec() would not return.
    teste::AoAbrirModal([&](QWidget& w) { acao(static_cast<TFConfirmaImportacao&>(w)); });
    janela.exec();
    EXPECT_TRUE(dialogo.Fechado());
    return dialogo.Confirmada();
  }
  teste::LojaDemo loja;
};

TEST_F(ConfirmaImportacao, MostraALista_F5Confirma) {
  EXPECT_TRUE(Responder([](TFConfirmaImportacao& j) {
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8("Importação Nota Fiscal"));
    EXPECT_EQ(j.findChild<QLabel*>("pergunta")->text(), QString::fromUtf8("Confirma Importação da Nota Fiscal ?"));
    auto* m = j.grade()->model();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 6);  // QUANTIDADE is not shown
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("Descrição Origem"));
    // Row 1 is the second record appended, so its stock of 5.5 is expected with two decimals and a
    // decimal comma: "5,50".
    EXPECT_EQ(m->index(1, 0).data().toString(), "TN12A");
    EXPECT_EQ(m->index(1, 3).data().toString(), "5,50");
    EXPECT_EQ(j.continuar()->text(), "C&ontinuar (F5)");
    EXPECT_TRUE(teste::Capturar(j, "TFConfirmaImportacao"));
    // The key goes to the grid, so F5 has to confirm even while the grid holds the focus.
    QTest::keyClick(j.grade(), Qt::Key_F5);
  }));
}

// Responder builds a new dialog and window for each way out, so an earlier answer cannot carry
// over into the next one.
TEST_F(ConfirmaImportacao, SoContinuarConfirma) {
  EXPECT_TRUE(Responder([](TFConfirmaImportacao& j) { j.continuar()->click(); }));
  EXPECT_FALSE(Responder([](TFConfirmaImportacao& j) { j.cancelar()->click(); }));
  // The close box and Escape cancel too.
  EXPECT_FALSE(Responder([](TFConfirmaImportacao& j) { teste::FecharPelaCaixa(j); }));
  EXPECT_FALSE(Responder([](TFConfirmaImportacao& j) { QTest::keyClick(j.grade(), Qt::Key_Escape); }));
}

TEST_F(ConfirmaImportacao, EditarAListaSoMudaALista) {
  EXPECT_TRUE(Responder([](TFConfirmaImportacao& j) {
    auto* m = j.grade()->model();
    j.grade()->setCurrentIndex(m->index(0, 1));
    // Typing on the cell replaces "000001" with "9". Return then goes to the focused widget,
    // because by now that is the cell's editor and no longer the grid.
    QTest::keyClicks(j.grade(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    j.continuar()->click();
  }));
  loja.dm->Resultado.First();
  // The edited code is kept as typed, without padding to six digits.
  EXPECT_EQ(loja.dm->Resultado.FieldByName("COD_DESTINO").AsString(), "9");
  EXPECT_FALSE(loja.conexao->ExisteTabela("Resultado"));  // in memory only
}

}  // namespace
