// The way out of every dialog of a booking, pressed with real keys on a real
// dialog shown offscreen.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "ui/DialogoCancelavel.h"

using namespace ui;

namespace {

// A dialog shaped like the booking's: fields, then "Continuar" made first
// (the button Qt would make the default) and "Cancelar".
class Dialogo : public DialogoCancelavel {
 public:
  Dialogo() {
    setObjectName(QStringLiteral("dialogo"));
    preco = new QLineEdit(this);
    preco->setObjectName(QStringLiteral("preco"));
    lista = new QComboBox(this);
    lista->addItems({QStringLiteral("Tributado"), QStringLiteral("Isento")});
    // "&Cancelar" holds Alt+C.
    continuar = new QPushButton(QStringLiteral("C&ontinuar (F5)"), this);
    connect(continuar, &QPushButton::clicked, this, [this] { Continuar(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(continuar);
    botoes->addWidget(BotaoCancelar());
    auto* geral = new QVBoxLayout(this);
    geral->addWidget(preco);
    geral->addWidget(lista);
    geral->addLayout(botoes);
  }
  QLineEdit* preco;
  QComboBox* lista;
  QPushButton* continuar;
};

struct Resultado {
  int codigo = -1;
  bool cancelado = false;
  bool abertoDepoisDoEnter = false;
};

Resultado Rodar(const std::function<void(Dialogo&)>& gesto) {
  Dialogo d;
  Resultado r;
  teste::AoAbrirModal([&](QWidget&) {
    d.preco->setFocus();
    teste::Processar();
    gesto(d);
    teste::Processar();
    if (d.isVisible()) {
      r.abertoDepoisDoEnter = true;
      d.BotaoCancelar()->click();  // the test's own way out
    }
  });
  r.codigo = d.exec();
  r.cancelado = d.Cancelado();
  return r;
}

TEST(DialogoCancelavel, EscECaixaDeFecharSaoCancelar) {
  struct Caso {
    const char* gesto;
    std::function<void(Dialogo&)> fazer;
  };
  const Caso casos[] = {
      {"Esc no campo", [](Dialogo& d) { QTest::keyClick(d.preco, Qt::Key_Escape); }},
      {"Esc no botão Continuar",
       [](Dialogo& d) {
         d.continuar->setFocus();
         QTest::keyClick(d.continuar, Qt::Key_Escape);
       }},
      {"caixa de fechar", [](Dialogo& d) { teste::FecharPelaCaixa(d); }},
      {"Cancelar", [](Dialogo& d) { teste::Clicar(d, "Cancelar"); }},
      {"Alt+C",
       [](Dialogo& d) {
         QTest::keyClick(d.preco, Qt::Key_C, Qt::AltModifier);
         teste::EsperarAte([&] { return !d.isVisible(); });  // a mnemonic clicks after its animation
       }},
  };
  for (const auto& c : casos) {
    const Resultado r = Rodar(c.fazer);
    EXPECT_EQ(r.codigo, QDialog::Rejected) << c.gesto;
    EXPECT_TRUE(r.cancelado) << c.gesto;
    EXPECT_FALSE(r.abertoDepoisDoEnter) << c.gesto;
  }
}

TEST(DialogoCancelavel, EnterSoApertaOBotaoQueTemOFoco) {
  // Enter in a field presses no button: the dialog stays open.
  Resultado r = Rodar([](Dialogo& d) {
    QTest::keyClicks(d.preco, "15,00");
    QTest::keyClick(d.preco, Qt::Key_Return);
    QTest::keyClick(d.preco, Qt::Key_Enter, Qt::KeypadModifier);
  });
  EXPECT_TRUE(r.abertoDepoisDoEnter);
  EXPECT_TRUE(r.cancelado);  // by the test's own Cancelar

  // The operator goes to "Continuar" and presses Enter: that is a choice.
  r = Rodar([](Dialogo& d) {
    d.continuar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.continuar, Qt::Key_Return);
  });
  EXPECT_EQ(r.codigo, QDialog::Accepted);
  EXPECT_FALSE(r.cancelado);
  EXPECT_FALSE(r.abertoDepoisDoEnter);

  // And Enter on a focused "Cancelar" cancels.
  r = Rodar([](Dialogo& d) {
    d.BotaoCancelar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.BotaoCancelar(), Qt::Key_Return);
  });
  EXPECT_EQ(r.codigo, QDialog::Rejected);
  EXPECT_FALSE(r.abertoDepoisDoEnter);
}

TEST(DialogoCancelavel, EscNumaListaAbertaFechaSoALista) {
  Dialogo d;
  bool listaAberta = false, dialogoAberto = false;
  teste::AoAbrirModal([&](QWidget&) {
    d.lista->setFocus();
    d.lista->showPopup();
    teste::Processar();
    listaAberta = d.lista->view()->isVisible();
    QTest::keyClick(d.lista->view(), Qt::Key_Escape);
    teste::Processar();
    dialogoAberto = d.isVisible() && !d.lista->view()->isVisible();
    QTest::keyClick(d.lista, Qt::Key_Escape);  // the second Escape leaves
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_TRUE(listaAberta);
  EXPECT_TRUE(dialogoAberto);
  for (auto* b : d.findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
  }
}

}  // namespace
