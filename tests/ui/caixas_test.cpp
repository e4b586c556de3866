// The message boxes, as real widgets.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "JanelasTeste.h"
#include "ui/Caixas.h"

using namespace ui;

namespace {
// Captions come in the order findChildren walks the box, with the "&" left in, so the expected
// lists below pin both the buttons' order and their Alt letters.
QStringList Botoes(QWidget& caixa) {
  QStringList r;
  for (auto* b : caixa.findChildren<QPushButton*>()) r << b->text();
  return r;
}
}  // namespace

// The responder is queued before the box opens because it runs from inside the box's own event
// loop. It copies what it sees into locals, and the comparisons run once the box has returned.
TEST(Caixas, CadaTipoComSeuIconeBotoesETexto) {
  struct Caso {
    std::function<void()> abrir;
    QString nome;
    QMessageBox::Icon icone;
    QStringList botoes;
  };
  const std::string texto = "Erro durante a inserção do Registro!\rcoluna varxProd";
  const Caso casos[] = {
      {[&] { CaixaMensagem(nullptr, texto); }, "caixaMensagem", QMessageBox::NoIcon, {"&OK"}},
      {[&] { CaixaErro(nullptr, texto); }, "caixaErro", QMessageBox::Critical, {"&OK"}},
      {[&] { CaixaAviso(nullptr, texto); }, "caixaAviso", QMessageBox::Warning, {"&OK"}},
  };
  for (const auto& c : casos) {
    QString nome, mostrado;
    QMessageBox::Icon icone{};
    QStringList botoes;
    teste::AoAbrirModal([&](QWidget& caixa) {
      nome = caixa.objectName();
      mostrado = teste::TextoDaCaixa(caixa);
      icone = qobject_cast<QMessageBox*>(&caixa)->icon();
      botoes = Botoes(caixa);
      // This click ends the box, so everything wanted from it has to be read above. Clicar drops
      // the "&" before comparing, so "OK" finds "&OK".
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

// How the operator answers a box: real keys on the box as it opened (the
// focus where the box put it), a click, or the close box.
using Gesto = std::function<void(QWidget&)>;
// Captures by value, since the gesture runs long after this call has returned. The key goes to the
// focused widget when that belongs to the box, as a real key press would; otherwise to the box
// itself.
Gesto Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
  return [=](QWidget& caixa) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == &caixa ? foco : &caixa, tecla, mod);
  };
}
// Only the pointer is captured, so `botao` must outlive the gesture; the string literals passed
// below do.
Gesto Clique(const char* botao) {
  return [=](QWidget& caixa) { teste::Clicar(caixa, QString::fromUtf8(botao)); };
}
// The focus is asked for twice on purpose: Shift+Tab moves it, and Return has to land on the
// button it moved to.
Gesto TabEnter() {
  return [](QWidget& caixa) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    (void)caixa;
  };
}
Gesto FecharPelaCaixa() {
  return [](QWidget& caixa) { teste::FecharPelaCaixa(caixa); };
}

// Enter and Space must give No while Shift+Tab and then Enter gives Sim. Together they hold the
// box to opening with the focus on "&Não", one step after "&Sim".
TEST(Caixas, PerguntaSoDizSimQuandoOOperadorEscolheSim) {
  struct Caso {
    const char* gesto;
    Gesto responder;
    bool sim;
  };
  const Caso casos[] = {
      {"Enter", Tecla(Qt::Key_Return), false},
      {"Enter do teclado numérico", Tecla(Qt::Key_Enter, Qt::KeypadModifier), false},
      {"Espaço", Tecla(Qt::Key_Space), false},
      {"Esc", Tecla(Qt::Key_Escape), false},
      {"caixa de fechar", FecharPelaCaixa(), false},
      {"Não", Clique("Não"), false},
      {"Alt+N", Tecla(Qt::Key_N, Qt::AltModifier), false},
      {"Sim", Clique("Sim"), true},
      {"Alt+S", Tecla(Qt::Key_S, Qt::AltModifier), true},
      {"Shift+Tab até Sim e Enter", TabEnter(), true},
  };
  for (const auto& c : casos) {
    QStringList botoes;
    teste::AoAbrirModal([&](QWidget& caixa) {
      botoes = Botoes(caixa);
      EXPECT_EQ(qobject_cast<QMessageBox*>(&caixa)->icon(), QMessageBox::Warning);
      c.responder(caixa);
    });
    EXPECT_EQ(CaixaPergunta(nullptr, "As 7 parcelas somam 4.829,37. Importar assim mesmo?"), c.sim) << c.gesto;
    EXPECT_EQ(botoes, (QStringList{"&Sim", QString::fromUtf8("&Não")})) << c.gesto;
    // An ASSERT, because a responder left in the queue would answer the next case's box while
    // still holding references to this round's locals.
    ASSERT_TRUE(teste::ModaisRespondidos()) << c.gesto;
  }
}

// A plain QMessageBox takes a bare letter as its button's shortcut, so "s" alone would answer Sim.
// This test holds the question to needing Alt.
TEST(Caixas, LetraSemAltNaoRespondeAPergunta) {
  // An "s" meant for the field being typed in when the box opened.
  bool aberta = false;
  teste::AoAbrirModal([&](QWidget& caixa) {
    QTest::keyClicks(QApplication::focusWidget(), "sSnN1");
    // A shortcut's click takes effect on a later turn of the event loop; without this pause the
    // box would still look open even if a letter had answered it.
    teste::Processar();
    aberta = caixa.isVisible();
    // Ends the box, or CaixaPergunta would not return; Enter on the opening focus gives No.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  EXPECT_FALSE(CaixaPergunta(nullptr, "Importar assim mesmo?"));
  EXPECT_TRUE(aberta);
}

TEST(Caixas, ParcelasParaSemQueOOperadorEscolhaOutraCoisa) {
  struct Caso {
    const char* gesto;
    Gesto responder;
    RespostaParcelas resposta;
  };
  const Caso casos[] = {
      {"Enter", Tecla(Qt::Key_Return), RespostaParcelas::Parar},
      {"Esc", Tecla(Qt::Key_Escape), RespostaParcelas::Parar},
      {"caixa de fechar", FecharPelaCaixa(), RespostaParcelas::Parar},
      {"p sem Alt, depois Esc",
       [](QWidget& caixa) {
         // Tecla only builds the gesture; the second pair of parentheses runs it on the box.
         Tecla(Qt::Key_P)(caixa);
         teste::Processar();
         EXPECT_TRUE(caixa.isVisible());  // the letter answered nothing
         Tecla(Qt::Key_Escape)(caixa);
       },
       RespostaParcelas::Parar},
      {"Parar", Clique("Parar"), RespostaParcelas::Parar},
      {"Lançar as parcelas", Clique("Lançar as parcelas"), RespostaParcelas::LancarParcelas},
      {"Alt+P", Tecla(Qt::Key_P, Qt::AltModifier), RespostaParcelas::LancarParcelas},
      {"Uma conta", Clique("Uma conta de 689,91 no 1º vencimento"), RespostaParcelas::ContaUnica},
      {"Alt+U", Tecla(Qt::Key_U, Qt::AltModifier), RespostaParcelas::ContaUnica},
  };
  for (const auto& c : casos) {
    QStringList botoes;
    QString nome;
    teste::AoAbrirModal([&](QWidget& caixa) {
      botoes = Botoes(caixa);
      nome = caixa.objectName();
      c.responder(caixa);
    });
    // The last argument is the amount shown in the second button's caption: "689,91" gives "&Uma
    // conta de 689,91 no 1º vencimento".
    const auto r = CaixaParcelas(nullptr,
                                 "As 7 parcelas da nota 992346 somam 4.829,37, mas o valor líquido da fatura é "
                                 "689,91.",
                                 "689,91");
    EXPECT_EQ(r, c.resposta) << c.gesto;
    EXPECT_EQ(nome, "caixaParcelas");
    // The Alt letters p, U and r must stay different: if two buttons shared one, Alt with that
    // letter would no longer pick a single answer.
    EXPECT_EQ(botoes, (QStringList{QString::fromUtf8("Lançar as &parcelas"),
                                   QString::fromUtf8("&Uma conta de 689,91 no 1º vencimento"),
                                   QStringLiteral("Pa&rar")}))
        << c.gesto;
    ASSERT_TRUE(teste::ModaisRespondidos()) << c.gesto;
  }
}
