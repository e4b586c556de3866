// The window comes back where the operator left it, across re-creations of
// the window (after each booking, at each start), in a settings file of the
// test's own.
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "ui/GeometriaJanela.h"

using namespace ui;

namespace {

class Geometria : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with an empty folder and no
  // remembered geometry. The path counts only for QSettings objects created after this call.
  void SetUp() override { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path()); }
  // The window as the program makes it: laid out, remembered, then shown.
  std::unique_ptr<QWidget> Janela() {
    auto j = std::make_unique<QWidget>();
    // The name is part of the settings key (janelas/FrmImportaXML/geometria), so it has to be set
    // before LembrarGeometria.
    j->setObjectName(QStringLiteral("FrmImportaXML"));
    j->resize(640, 400);
    LembrarGeometria(*j);
    j->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    teste::Processar();
    return j;
  }
  QTemporaryDir pasta;
};

// The first window is destroyed at the end of the block, so the second can learn the place only
// from what was stored.
TEST_F(Geometria, TamanhoELugarVoltamNaJanelaNova) {
  {
    auto j = Janela();
    j->setGeometry(40, 50, 700, 500);
    teste::Processar();
    j->close();
  }
  ASSERT_TRUE(QFile::exists(pasta.path() + "/korvane/korvane.conf"));
  auto j = Janela();
  EXPECT_EQ(j->geometry(), QRect(40, 50, 700, 500));
  EXPECT_FALSE(j->isMaximized());
}

// The normal size is set before maximizing. By the last window three have closed maximized, and
// 600 x 420 at (30, 20) must have survived them all.
TEST_F(Geometria, MaximizadaVoltaMaximizadaEGuardaOTamanhoNormal) {
  {
    auto j = Janela();
    j->setGeometry(30, 20, 600, 420);
    teste::Processar();
    j->showMaximized();
    ASSERT_TRUE(teste::EsperarAte([&] { return j->isMaximized(); }));
    j->close();
  }
  for (int vez = 0; vez < 2; ++vez) {  // booking after booking
    auto j = Janela();
    EXPECT_TRUE(j->isMaximized()) << vez;
    EXPECT_EQ(j->frameGeometry().size(), j->screen()->availableGeometry().size()) << vez;
    j->close();
  }
  auto j = Janela();
  j->showNormal();
  ASSERT_TRUE(teste::EsperarAte([&] { return !j->isMaximized(); }));
  EXPECT_EQ(j->geometry(), QRect(30, 20, 600, 420));
}

// The stored place lies off the screen and is 9000 wide: the corner must come back inside and the
// width be cut to the screen, while the height of 300, which fits, stays.
TEST_F(Geometria, LugarForaDaTelaVoltaParaATela) {
  {
    auto c = ConfiguracoesDoPrograma();
    c->setValue("janelas/FrmImportaXML/geometria", QRect(5000, 4000, 9000, 300));
  }
  auto j = Janela();
  const QRect tela = j->screen()->availableGeometry();
  EXPECT_TRUE(tela.contains(j->geometry().topLeft()));
  EXPECT_LE(j->width(), tela.width());
  EXPECT_EQ(j->height(), 300);
}

// With nothing stored under the name, the restore answers false and leaves the size alone.
TEST_F(Geometria, SemNadaGuardadoAJanelaFicaComoFoiFeita) {
  QWidget j;
  auto c = ConfiguracoesDoPrograma();
  j.resize(321, 123);
  EXPECT_FALSE(RestaurarGeometria(j, *c, QStringLiteral("outra")));
  EXPECT_EQ(j.size(), QSize(321, 123));
}

}  // namespace
