// The message boxes and the portal's message window, as real widgets.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "import/DialogosSimples.h"
#include "import/ui/Caixas.h"
#include "import/ui/TFMensagemErro.h"

using namespace importacao;
using namespace importacao::ui;

namespace {
// Searches the whole widget tree under the box. The texts keep their mnemonic ampersand, so a
// button shown as Sim comes back as "&Sim".
QStringList Botoes(QWidget& caixa) {
  QStringList r;
  for (auto* b : caixa.findChildren<QPushButton*>()) r << b->text();
  return r;
}
}  // namespace

TEST(Caixas, CadaTipoComSeuIconeBotoesETexto) {
  struct Caso {
    std::function<void()> abrir;
    QString nome;
    QMessageBox::Icon icone;
    QStringList botoes;
  };
  const std::string texto = "Erro durante a inserção do Registro!\rcoluna varxProd";
  const Caso casos[] = {
      {[&] { CaixaMensagem(nullptr, texto); }, "caixaMensagem", QMessageBox::NoIcon, {"OK"}},
      {[&] { CaixaErro(nullptr, texto); }, "caixaErro", QMessageBox::Critical, {"OK"}},
      {[&] { CaixaAviso(nullptr, texto); }, "caixaAviso", QMessageBox::Warning, {"OK"}},
  };
  for (const auto& c : casos) {
    // The results live outside the callback because the box can only be inspected while it is
    // open, while the comparisons run after the opening call has returned.
    QString nome, mostrado;
    QMessageBox::Icon icone{};
    QStringList botoes;
    // The callback has to be registered before the box opens, since the opening call does not come
    // back until something closes the box.
    teste::AoAbrirModal([&](QWidget& caixa) {
      nome = caixa.objectName();
      mostrado = teste::TextoDaCaixa(caixa);
      // Relies on the box being a QMessageBox, because icon() belongs to that class and not to
      // QWidget.
      icone = qobject_cast<QMessageBox*>(&caixa)->icon();
      botoes = Botoes(caixa);
      // The click comes last: it closes the box, so everything the checks need must have been
      // copied out by then.
      teste::Clicar(caixa, "OK");
    });
    c.abrir();
    EXPECT_EQ(nome, c.nome);
    EXPECT_EQ(icone, c.icone) << c.nome.toStdString();
    EXPECT_EQ(botoes, c.botoes);
    // "\r" is the messages' line break.
    EXPECT_EQ(mostrado, QString::fromUtf8("Erro durante a inserção do Registro!\ncoluna varxProd"));
  }
}

TEST(Caixas, PerguntaRespondeSimSoComSim) {
  // Each question gets its own callback, registered just before the call that opens it. The button
  // list shows "&Sim" while the click asks for "Sim", so the label to click is given without the
  // ampersand.
  teste::AoAbrirModal([](QWidget& caixa) {
    EXPECT_EQ(Botoes(caixa), (QStringList{"&Sim", QString::fromUtf8("&Não")}));
    EXPECT_EQ(qobject_cast<QMessageBox*>(&caixa)->icon(), QMessageBox::Warning);
    teste::Clicar(caixa, "Sim");
  });
  EXPECT_TRUE(CaixaPergunta(nullptr, "Continua?"));
  teste::AoAbrirModal([](QWidget& caixa) { teste::Clicar(caixa, QString::fromUtf8("Não")); });
  EXPECT_FALSE(CaixaPergunta(nullptr, "Continua?"));
  // Esc (closing the box) is a No.
  teste::AoAbrirModal([](QWidget& caixa) { QTest::keyClick(&caixa, Qt::Key_Escape); });
  EXPECT_FALSE(CaixaPergunta(nullptr, "Continua?"));
}

// Shares one dialog model, its close counter and a guarded pointer to the window among the tests.
// The model's callback captures the fixture and adds one to the counter, so the counter tells how
// often closing was reported.
class MensagemErro : public ::testing::Test {
 protected:
  // Shows the window modally as the portal does and runs `acao` on it.
  void Mostrar(const std::function<void(TFMensagemErro&)>& acao) {
    dialogo.titulo = "ATENÇÃO";
    dialogo.AdicionarLinha("Chave de acesso inválida.");
    dialogo.AdicionarLinha("Digite a chave novamente.");
    // The window has no parent and is not deleted here; the tests expect it to destroy itself on
    // closing. The odd sizes of the rectangle, 801 by 601, make the rounding of the centred
    // position visible.
    janela = new TFMensagemErro(dialogo, nullptr, QRect(100, 50, 801, 601));
    teste::AoAbrirModal([&](QWidget& w) { acao(static_cast<TFMensagemErro&>(w)); });
    janela->exec();
    // The tests look at janela right after this helper returns, so whatever is still pending from
    // the close has to be handled before that.
    teste::Processar();
  }
  int fechamentos = 0;
  DialogoMensagemErro dialogo{[this] { ++fechamentos; }};
  // A QPointer turns null when its object is destroyed, so the tests can check the deletion
  // without touching freed memory.
  QPointer<TFMensagemErro> janela;
};

TEST_F(MensagemErro, MostraTituloMensagemCentralizadaEFocoForaDaVista) {
  Mostrar([&](TFMensagemErro& j) {
    EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(j.titulo()->text(), QString::fromUtf8("ATENÇÃO"));
    EXPECT_TRUE(j.titulo()->font().bold());
    EXPECT_EQ(j.mensagem()->toPlainText(),
              QString::fromUtf8("Chave de acesso inválida.\nDigite a chave novamente."));
    EXPECT_TRUE(j.mensagem()->isReadOnly());
    // Masking with AlignHCenter leaves the vertical flags out of the comparison.
    EXPECT_EQ(j.mensagem()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(j.fechar()->toolTip(), "Fechar");
    // (801 - 420) / 2 and (601 - 190) / 2, truncated.
    EXPECT_EQ(j.pos(), QPoint(100 + 190, 50 + 205));
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    // The focused widget's corner is translated into window coordinates, which needs it to be a
    // descendant of the window. Its rectangle must not touch the visible area: it receives the
    // keys without being seen.
    EXPECT_FALSE(j.rect().intersects(QRect(foco->mapTo(&j, QPoint(0, 0)), foco->size())));
    EXPECT_TRUE(teste::Capturar(j, "TFMensagemErro"));
    // Return goes to the widget outside the view and must still close the window; the checks after
    // Mostrar depend on that close.
    QTest::keyClick(foco, Qt::Key_Return);
  });
  EXPECT_TRUE(janela.isNull());  // destroyed on close
  EXPECT_EQ(fechamentos, 1);
  EXPECT_TRUE(dialogo.Fechado());
}

TEST_F(MensagemErro, EscNaMensagemOuCliqueNoXFecham) {
  Mostrar([](TFMensagemErro& j) { QTest::keyClick(j.mensagem(), Qt::Key_Escape); });
  EXPECT_TRUE(janela.isNull());
  EXPECT_EQ(fechamentos, 1);

  // The second dialog reports to the same counter, so the total goes from 1 after Esc to 2 after
  // the click on the close button.
  DialogoMensagemErro outro([this] { ++fechamentos; });
  QPointer<TFMensagemErro> j2 = new TFMensagemErro(outro);
  teste::AoAbrirModal([](QWidget& w) { static_cast<TFMensagemErro&>(w).fechar()->click(); });
  j2->exec();
  teste::Processar();
  EXPECT_TRUE(j2.isNull());
  EXPECT_EQ(fechamentos, 2);
}

TEST_F(MensagemErro, OutrasTeclasNaoFecham) {
  Mostrar([](TFMensagemErro& j) {
    QTest::keyClick(j.focusWidget(), Qt::Key_A);
    QTest::keyClick(j.focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(j.isVisible());
    // Esc is needed to end the modal loop, as the two keys before it leave the window open. The
    // count of 1 afterwards belongs to this key alone.
    QTest::keyClick(j.focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(fechamentos, 1);
}
