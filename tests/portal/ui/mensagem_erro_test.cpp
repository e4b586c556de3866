// The portal's message window, as a real widget.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "portal/DialogoMensagemErro.h"
#include "portal/ui/TFMensagemErro.h"

using namespace portal;
using namespace portal::ui;

// The logic object and the close counter belong to the fixture, so they outlive the widget and can
// still be checked after it is gone.
class MensagemErro : public ::testing::Test {
 protected:
  // Shows the window modally as the portal does and runs `acao` on it.
  void Mostrar(const std::function<void(TFMensagemErro&)>& acao) {
    dialogo.titulo = "ATENÇÃO";
    dialogo.AdicionarLinha("Chave de acesso inválida.");
    dialogo.AdicionarLinha("Digite a chave novamente.");
    janela = new TFMensagemErro(dialogo, nullptr, QRect(100, 50, 801, 601));
    // Registered before exec(), which returns only once the window has closed; `acao` therefore
    // has to close it. The cast relies on the modal window being the one created above.
    teste::AoAbrirModal([&](QWidget& w) { acao(static_cast<TFMensagemErro&>(w)); });
    janela->exec();
    teste::Processar();
  }
  int fechamentos = 0;
  DialogoMensagemErro dialogo{[this] { ++fechamentos; }};
  // Turns null when the widget is deleted, which is how the tests see that the window destroyed
  // itself.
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
    EXPECT_EQ(j.mensagem()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(j.fechar()->toolTip(), "Fechar");
    // (801 - 420) / 2 and (601 - 190) / 2, truncated.
    EXPECT_EQ(j.pos(), QPoint(100 + 190, 50 + 205));
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    // The focused widget's rectangle, brought into window coordinates, must not touch the window's
    // own area: it takes the keys while staying out of sight.
    EXPECT_FALSE(j.rect().intersects(QRect(foco->mapTo(&j, QPoint(0, 0)), foco->size())));
    EXPECT_TRUE(teste::Capturar(j, "TFMensagemErro"));
    QTest::keyClick(foco, Qt::Key_Return);
  });
  EXPECT_TRUE(janela.isNull());  // destroyed on close
  EXPECT_EQ(fechamentos, 1);
  EXPECT_TRUE(dialogo.Fechado());
}

TEST_F(MensagemErro, EscNaMensagemOuCliqueNoXFecham) {
  // The key goes to the text box, not to the focused widget, so Esc has to work from there as
  // well.
  Mostrar([](TFMensagemErro& j) { QTest::keyClick(j.mensagem(), Qt::Key_Escape); });
  EXPECT_TRUE(janela.isNull());
  EXPECT_EQ(fechamentos, 1);

  // The second window gets its own logic object, since the first is already closed; both share the
  // counter, which then reaches 2.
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
    // Esc ends exec(); the count of 1 below shows that the two keys before it closed nothing.
    QTest::keyClick(j.focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(fechamentos, 1);
}
