// The message boxes, as real widgets.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "ui/Caixas.h"

using namespace ui;

namespace {
// Returns the labels as stored, with the "&" that marks the shortcut key, so expected lists must
// spell "&Sim" and not "Sim".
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
    QString nome, mostrado;
    QMessageBox::Icon icone{};
    QStringList botoes;
    // Queued before the box opens, because c.abrir() blocks in the box's own event loop and the
    // responder has to run inside it. The locals captured by reference are still alive then, since
    // the responder runs before abrir() returns.
    teste::AoAbrirModal([&](QWidget& caixa) {
      nome = caixa.objectName();
      mostrado = teste::TextoDaCaixa(caixa);
      icone = qobject_cast<QMessageBox*>(&caixa)->icon();
      botoes = Botoes(caixa);
      teste::Clicar(caixa, "OK");
    });
    c.abrir();
    // Checked after the box has closed. Had the responder not run, nome would still be empty and
    // this comparison would fail.
    EXPECT_EQ(nome, c.nome);
    EXPECT_EQ(icone, c.icone) << c.nome.toStdString();
    EXPECT_EQ(botoes, c.botoes);
    // "\r" is the messages' line break.
    EXPECT_EQ(mostrado, QString::fromUtf8("Erro durante a inserção do Registro!\ncoluna varxProd"));
  }
}

TEST(Caixas, PerguntaRespondeSimSoComSim) {
  teste::AoAbrirModal([](QWidget& caixa) {
    EXPECT_EQ(Botoes(caixa), (QStringList{"&Sim", QString::fromUtf8("&Não")}));
    EXPECT_EQ(qobject_cast<QMessageBox*>(&caixa)->icon(), QMessageBox::Warning);
    teste::Clicar(caixa, "Sim");
  });
  EXPECT_TRUE(CaixaPergunta(nullptr, "Continua?"));
  // Clicar strips "&" before comparing, so "Não" finds the button labelled "&Não".
  teste::AoAbrirModal([](QWidget& caixa) { teste::Clicar(caixa, QString::fromUtf8("Não")); });
  EXPECT_FALSE(CaixaPergunta(nullptr, "Continua?"));
  // Esc (closing the box) is a No.
  teste::AoAbrirModal([](QWidget& caixa) { QTest::keyClick(&caixa, Qt::Key_Escape); });
  // Escape clicks neither button directly; the answer comes from the box's escape button.
  EXPECT_FALSE(CaixaPergunta(nullptr, "Continua?"));
}
