// "Cadastro Produto Novo" and "Confirmação Preço Venda" over the demo shop's
// datasets, driven through their widgets as an operator would.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Campo.h"
#include "import/Dialogos.h"
#include "import/ui/OperadorQt.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaPreco.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/ListaLookup.h"

using namespace importacao::ui;
using namespace ui;

namespace {

// Types into the focused control and presses Enter.
void DigitarEnter(const QString& texto) {
  // Pending focus changes have to settle first, or the keys could go to the control that is being
  // left.
  teste::Processar();
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  // With the old text selected, typing replaces it: "7" over "000002" gives "7" and not "0000027".
  // Other kinds of widget receive the keys as they are.
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  QTest::keyClicks(w, texto);
  QTest::keyClick(w, Qt::Key_Return);
  teste::Processar();
}

void Tecla(Qt::Key tecla) {
  teste::Processar();
  QTest::keyClick(QApplication::focusWidget(), tecla);
  teste::Processar();
}

// Fixture for the new product window. Product 000003 and its tax record are already being edited
// when the window opens, and the tests read the values back from those same records, before
// anything is posted. The supplier code travels through fornecedorInformado, into the dialog and
// back out when the window closes.
class CadastraProduto : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& p = loja.dm->Produtos;
    ASSERT_TRUE(p.Locate("CODIGO", "000003"));  // TONER PRETO 12A, supplier 000002, group 000002
    p.Edit();
    loja.dm->Trib.Edit();
  }
  // Shows the window as the commit does and runs `acao` on it.
  void Mostrar(const std::function<void(TFCadastraProduto&)>& acao) {
    OperadorQt operador(nullptr, *loja.dm);
    importacao::DialogoCadastraProduto dialogo(*loja.dm, operador, fornecedorInformado);
    TFCadastraProduto janela(dialogo, *loja.dm);
    // The cast relies on the first modal window being this one. A message box or list opened from
    // inside `acao` needs its own registration, made before the key that opens it.
    teste::AoAbrirModal([&](QWidget& w) { acao(static_cast<TFCadastraProduto&>(w)); });
    janela.exec();
    EXPECT_TRUE(teste::ModaisRespondidos());
    EXPECT_TRUE(dialogo.Fechado());
    // Read back after a cancel too, so a test can check that closing the window leaves the
    // supplier as it was given.
    fornecedorInformado = dialogo.FornecedorInformado();
  }
  std::string Produto(const char* campo) { return loja.dm->Produtos.FieldByName(campo).AsString(); }
  std::string Trib(const char* campo) { return loja.dm->Trib.FieldByName(campo).AsString(); }

  teste::LojaDemo loja;
  // Given to the next dialog, and what the last one answered.
  std::string fornecedorInformado;
  std::vector<QString> mensagens;
  // Call it before the key that makes the box appear, since the box blocks until it is answered.
  // It answers one box and keeps its text, so the size of `mensagens` tells how many have
  // appeared.
  void ResponderMensagem() {
    teste::AoAbrirModal([this](QWidget& caixa) {
      mensagens.push_back(teste::TextoDaCaixa(caixa));
      teste::Clicar(caixa, "OK");
    });
  }
};

TEST_F(CadastraProduto, GrupoPreenchidoComZerosEConferidoAoSair) {
  Mostrar([&](TFCadastraProduto& j) {
    EXPECT_EQ(j.windowTitle(), "Cadastro Produto Novo");
    EXPECT_EQ(QApplication::focusWidget(), j.grupo()->edit());  // the focus starts on "Grupo"
    EXPECT_EQ(j.grupo()->text(), "000002");
    EXPECT_EQ(j.findChild<CampoDados*>("NewGrupo")->text(), QString::fromUtf8("Informática"));
    EXPECT_EQ(j.findChild<CampoDados*>("NewForn")->text(), "Distribuidora Modelo");
    EXPECT_TRUE(teste::Capturar(j, "TFCadastraProduto"));

    ResponderMensagem();
    // Leaving the field pads "7" to "000007" and then looks it up. No group has that code, so the
    // message appears and the focus comes back.
    DigitarEnter("7");  // Enter leaves the field like Tab
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], QString::fromUtf8("Grupo Não Cadastrado!"));
    EXPECT_EQ(QApplication::focusWidget(), j.grupo()->edit());  // back, text selected
    EXPECT_EQ(j.grupo()->edit()->selectedText(), "000007");

    // The selected "000007" is replaced and "000003" is found, so the focus moves on to the
    // supplier. No answer is registered here, and the count staying at 1 shows that no box was
    // needed.
    DigitarEnter("3");
    EXPECT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(j.grupo()->text(), "000003");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "COD_FORN");
    EXPECT_EQ(j.findChild<CampoDados*>("NewGrupo")->text(), "Limpeza");

    // An empty group stays empty and asks nothing.
    j.grupo()->edit()->setFocus();
    j.grupo()->edit()->clear();
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(mensagens.size(), 1u);
    Tecla(Qt::Key_F5);
  });
  EXPECT_EQ(Produto("GRUPO"), "");
  EXPECT_EQ(loja.dm->Produtos.State(), app::EstadoConjunto::Editando);  // the caller stores it
  // The supplier was not touched, yet confirming reports the product's own one.
  EXPECT_EQ(fornecedorInformado, "000002");
}

TEST_F(CadastraProduto, FornecedorVazioViraZerosEF5GuardaOTextoDigitado) {
  Mostrar([&](TFCadastraProduto& j) {
    j.fornecedor()->edit()->setFocus();
    j.fornecedor()->edit()->clear();
    ResponderMensagem();
    // Unlike the group, an emptied supplier does not stay empty: it is padded to "000000", looked
    // up and refused.
    Tecla(Qt::Key_Return);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], QString::fromUtf8("Fornecedor Não Cadastrado!"));
    EXPECT_EQ(j.fornecedor()->text(), "000000");
    EXPECT_EQ(QApplication::focusWidget(), j.fornecedor()->edit());
    // Typed, not left, and F5: the text as typed, though no supplier has it.
    QTest::keyClicks(j.fornecedor()->edit(), "99");
    Tecla(Qt::Key_F5);
  });
  // F5 confirms without the checks made on leaving the field, so "99" is neither padded to
  // "000099" nor looked up, and it reaches both the answer and the product as it stands.
  EXPECT_EQ(fornecedorInformado, "99");
  EXPECT_EQ(Produto("FORNECEDOR"), "99");
}

TEST_F(CadastraProduto, FornecedorInformadoAntesSubstituiOdoProduto) {
  // The product has supplier 000002. The one informed earlier takes its place as soon as the
  // window opens, and cancelling does not put the old one back in the record.
  fornecedorInformado = "000001";
  Mostrar([&](TFCadastraProduto& j) {
    EXPECT_EQ(j.fornecedor()->text(), "000001");
    EXPECT_EQ(j.findChild<CampoDados*>("NewForn")->text(), "Plotag Sistemas e Suprimentos");
    j.close();  // the close box cancels: FornecedorInformado is left alone
  });
  EXPECT_EQ(Produto("FORNECEDOR"), "000001");
  EXPECT_EQ(fornecedorInformado, "000001");
}

TEST_F(CadastraProduto, SituacaoICMSPreencheTributacao) {
  // Starts from the exempt values, so that choosing "Tributado" has to change both the code and
  // the rate.
  loja.dm->Trib.FieldByName("COD_STRIB").SetAsString("040");
  loja.dm->Trib.FieldByName("PERC_ICM").SetAsFloat(0);
  Mostrar([&](TFCadastraProduto& j) {
    auto escolher = [&](const char* item) {
      const int i = j.situacaoICMS()->findText(QString::fromUtf8(item));
      ASSERT_GE(i, 0) << item;
      j.situacaoICMS()->setCurrentIndex(i);
      // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
      // test emits it itself to set off the filling of the tax fields.
      emit j.situacaoICMS()->activated(i);
    };
    EXPECT_EQ(j.situacaoICMS()->count(), 4);
    EXPECT_EQ(j.situacaoPisCofins()->count(), 3);
    escolher("Tributado");
    EXPECT_EQ(Trib("COD_STRIB"), "000");
    EXPECT_EQ(Trib("PERC_ICM"), "17");
    EXPECT_EQ(Trib("PERC_ICM1"), "17");
    EXPECT_EQ(j.findChild<CampoDados*>("PERC_ICM")->text(), "17");
    // This choice changes TRIBUTO alone: code 000 and rate 17 are still those left by "Tributado".
    // The order of the choices therefore matters to the values expected here.
    escolher("Não Incidente");
    EXPECT_EQ(Trib("TRIBUTO"), "Não Incidente");
    EXPECT_EQ(Trib("COD_STRIB"), "000");
    EXPECT_EQ(Trib("PERC_ICM1"), "17");
    escolher("Isento");
    EXPECT_EQ(Trib("COD_STRIB"), "040");
    EXPECT_EQ(Trib("PERC_ICM"), "0");
    j.continuar()->click();
  });
}

TEST_F(CadastraProduto, EnterComoTabEF2AbreAListaAoDigitar) {
  Mostrar([&](TFCadastraProduto& j) {
    auto* nome = j.findChild<CampoDados*>("NOME");
    nome->setFocus();
    DigitarEnter("TONER PRETO 12A ORIGINAL");
    EXPECT_EQ(QApplication::focusWidget(), j.fornecedor()->edit());
    EXPECT_EQ(Produto("NOME"), "TONER PRETO 12A ORIGINAL");

    // F2, then typing: the list of suppliers opens, by name, on what was typed.
    Tecla(Qt::Key_F2);
    // Emptied so that the "P" typed below is the whole text the list searches for.
    j.fornecedor()->edit()->clear();
    QString titulo, primeiro;
    teste::AoAbrirModal([&](QWidget& w) {
      auto& lista = static_cast<ListaLookup&>(w);
      titulo = lista.windowTitle();
      primeiro = lista.tabela()->model()->index(0, 1).data().toString();
      EXPECT_EQ(lista.tabela()->currentIndex().row(), 1);  // "Plotag ..." after "Distribuidora ..."
      // Return takes the current row, and its code 000001 replaces the "P" in the field.
      QTest::keyClick(lista.tabela(), Qt::Key_Return);
    });
    QTest::keyClick(j.fornecedor()->edit(), Qt::Key_P);
    teste::Processar();
    EXPECT_EQ(titulo, "Fornecedores");
    EXPECT_EQ(primeiro, "Distribuidora Modelo");
    EXPECT_EQ(j.fornecedor()->text(), "000001");
    // Closing the list switched the automatic list off again.
    QTest::keyClick(j.fornecedor()->edit(), Qt::Key_1);
    EXPECT_TRUE(teste::ModaisRespondidos());
    EXPECT_EQ(j.fornecedor()->text(), "0000011");
    // Takes the extra digit off, so the field holds a registered supplier again before the focus
    // moves to the button.
    QTest::keyClick(j.fornecedor()->edit(), Qt::Key_Backspace);

    // Enter on the button presses it.
    j.continuar()->setFocus();
    Tecla(Qt::Key_Return);
  });
  // The list sorts the shared Fornecedores dataset by name, and that order stays after the window
  // has closed.
  EXPECT_EQ(loja.dm->Fornecedores.IndexFieldNames(), "NOME");
}

// Fixture for the sales price window, with a cost of 10, no margin and a price of 20 on product
// 000001, so that the expected prices can be worked out by hand. The product stays in edit and the
// tests read the results from it.
class ConfirmaPreco : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& p = loja.dm->Produtos;
    ASSERT_TRUE(p.Locate("CODIGO", "000001"));
    p.Edit();
    p.FieldByName("PRECO_CUST").SetAsFloat(10);
    p.FieldByName("MARGEM_LUCRO").SetAsFloat(0);
    p.FieldByName("PRECO_VEND").SetAsFloat(20);
  }
  void Mostrar(const std::function<void(TFConfirmaPreco&)>& acao) {
    importacao::DialogoConfirmaPreco dialogo(*loja.dm);
    TFConfirmaPreco janela(dialogo, *loja.dm);
    teste::AoAbrirModal([&](QWidget& w) { acao(static_cast<TFConfirmaPreco&>(w)); });
    janela.exec();
    EXPECT_TRUE(dialogo.Fechado());
  }
  std::string Produto(const char* campo) { return loja.dm->Produtos.FieldByName(campo).AsString(); }
  teste::LojaDemo loja;
};

TEST_F(ConfirmaPreco, SugereAoSairDaMargemEF5CopiaParaOPrecoDeVenda) {
  Mostrar([&](TFConfirmaPreco& j) {
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8("Confirmação Preço Venda"));
    EXPECT_EQ(QApplication::focusWidget(), j.margem());
    EXPECT_EQ(j.sugerido()->text(), "0,00");  // margin 0: the initial text stays
    EXPECT_EQ(j.precoCusto()->text(), "10,00");

    // The suggestion is worked out on leaving the margin: 10,00 plus 30% is 13,00.
    DigitarEnter("30");  // Enter acts as Tab and leaves the margin
    EXPECT_EQ(QApplication::focusWidget(), j.precoVenda());
    EXPECT_EQ(j.sugerido()->text(), "13,00");
    EXPECT_TRUE(teste::Capturar(j, "TFConfirmaPreco"));

    // In this window F5 copies the suggestion into the sales price and leaves the window open,
    // whereas in the product window it confirms.
    Tecla(Qt::Key_F5);
    EXPECT_EQ(Produto("PRECO_VEND"), "13");
    EXPECT_EQ(j.precoVenda()->text(), "13,00");

    // A point typed in the sales price is the decimal comma.
    j.precoVenda()->clear();
    // Sent as key presses, because the point is turned into a comma while typing. The text stays
    // "14,5" until the field is left, and only then would it gain its two decimals.
    QTest::keyClicks(j.precoVenda(), "14.5");
    EXPECT_EQ(j.precoVenda()->text(), "14,5");
    j.continuar()->click();
  });
  // The record's text form drops trailing zeros, so it reads "14,5" where the field would show
  // "14,50".
  EXPECT_EQ(Produto("PRECO_VEND"), "14,5");
  EXPECT_EQ(Produto("MARGEM_LUCRO"), "30");
  EXPECT_EQ(loja.dm->Produtos.State(), app::EstadoConjunto::Editando);  // the caller stores it
}

TEST_F(ConfirmaPreco, PrecoZeroRecusadoEAbaixoDoCustoSoConfirmado) {
  QStringList caixas;
  auto responder = [&caixas](const char* botao) {
    // `botao` is captured by value because the returned function runs after responder() has ended.
    // `caixas` is captured by reference and outlives the window.
    return [&caixas, botao](QWidget& caixa) {
      caixas << caixa.objectName() + ": " + teste::TextoDaCaixa(caixa);
      teste::Clicar(caixa, botao);
    };
  };
  auto digitar = [](TFConfirmaPreco& j, const char* preco) {
    j.precoVenda()->setText(preco);
    // setText() clears the modified flag of a QLineEdit, so it is set again to make the text count
    // as typed by the operator.
    j.precoVenda()->setModified(true);
  };
  Mostrar([&](TFConfirmaPreco& j) {
    digitar(j, "0");
    teste::AoAbrirModal(responder("OK"));
    j.continuar()->click();
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.focusWidget(), j.precoVenda());
    digitar(j, "-5");
    teste::AoAbrirModal(responder("OK"));
    j.continuar()->click();
    EXPECT_TRUE(j.isVisible());
    // One cent below the cost of 10,00. "Não" keeps the window open on the price, and pressing the
    // button again repeats the question until "Sim" lets it through.
    digitar(j, "9,99");
    teste::AoAbrirModal(responder("Não"));
    j.continuar()->click();
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.focusWidget(), j.precoVenda());
    teste::AoAbrirModal(responder("Sim"));
    j.continuar()->click();
  });
  const QString zero = "caixaAviso: O preço de venda precisa ser maior que zero. Informe o preço de venda (F5 copia o "
                       "preço sugerido).";
  const QString abaixo = "caixaPergunta: O preço de venda (9,99) está abaixo do preço de custo (10,00). Confirma este "
                         "preço?";
  // Zero and -5 get the same warning, and 9,99 is asked about twice. The object name in front
  // tells a warning from a question.
  EXPECT_EQ(caixas, (QStringList{zero, zero, abaixo, abaixo}));
  EXPECT_EQ(Produto("PRECO_VEND"), "9,99");
}

TEST_F(ConfirmaPreco, PrecosDoJeitoBrasileiroEDigitadosComOuSemPontoDeMilhar) {
  auto& p = loja.dm->Produtos;
  p.FieldByName("PRECO_CUST").SetAsFloat(138.3);
  // Three decimals on purpose: a margin shown as "15,00" would be stored rounded once the field is
  // passed over.
  p.FieldByName("MARGEM_LUCRO").SetAsFloat(15.001);
  p.FieldByName("PRECO_VEND").SetAsFloat(1500);
  Mostrar([&](TFConfirmaPreco& j) {
    EXPECT_EQ(j.precoCusto()->text(), "138,30");
    EXPECT_EQ(j.margem()->text(), "15,001");
    EXPECT_EQ(j.precoVenda()->text(), "1.500,00");
    // Margin left as shown, then the cost typed with the thousands point.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Produto("MARGEM_LUCRO"), "15,001");
    j.precoCusto()->setFocus();
    // In the cost the point separates thousands, so "1.234,5" is 1234.5. In the sales price a
    // typed point becomes the decimal comma.
    DigitarEnter("1.234,5");
    EXPECT_EQ(p.FieldByName("PRECO_CUST").AsFloat(), 1234.5);
    EXPECT_EQ(j.precoCusto()->text(), "1.234,50");
    // The cost as shown, passed again with Enter: still the same value.
    j.precoCusto()->setFocus();
    // The field now reads its own formatted text "1.234,50" back, and the thousands point must not
    // change the value.
    Tecla(Qt::Key_Return);
    EXPECT_EQ(p.FieldByName("PRECO_CUST").AsFloat(), 1234.5);
    // The sales price without the point (a point typed there is the comma).
    j.precoVenda()->setFocus();
    // "1734.5" becomes "1734,5" while typing, is stored as 1734.5 and is shown as "1.734,50" after
    // Enter.
    DigitarEnter("1734.5");
    EXPECT_EQ(p.FieldByName("PRECO_VEND").AsFloat(), 1734.5);
    EXPECT_EQ(j.precoVenda()->text(), "1.734,50");
    // The price is above the cost of 1234.5, so no question comes up and no answer has to be
    // registered.
    j.continuar()->click();
  });
  EXPECT_EQ(p.FieldByName("PRECO_VEND").AsFloat(), 1734.5);
  EXPECT_EQ(p.FieldByName("PRECO_CUST").AsFloat(), 1234.5);
  EXPECT_EQ(Produto("MARGEM_LUCRO"), "15,001");
}

TEST_F(ConfirmaPreco, TextoInvalidoNoCampoAvisaEFicaNoCampo) {
  Mostrar([&](TFConfirmaPreco& j) {
    QString aviso;
    teste::AoAbrirModal([&](QWidget& caixa) {
      aviso = caixa.objectName();
      teste::Clicar(caixa, "OK");
    });
    // The text is rejected on leaving the margin: the warning appears, the focus returns and the
    // record keeps its 0.
    DigitarEnter("abc");
    EXPECT_EQ(aviso, "caixaAviso");
    EXPECT_EQ(QApplication::focusWidget(), j.margem());
    EXPECT_EQ(Produto("MARGEM_LUCRO"), "0");
    j.close();  // the close box also just closes
  });
}

}  // namespace
