#include "ui/Caixas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Aparencia.h"

namespace ui {

namespace {
// "\r" is the suite's line break inside messages; Qt breaks on "\n".
QString TextoDaCaixa(std::string_view texto) {
  QString t = Qs(texto);
  // The pair goes first: "a\r\nb" becomes "a\nb", whereas replacing the single "\r" first would
  // leave two breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString Titulo(const char* titulo) {
  // Only a null title falls back to the application's name.
  if (titulo) return QString::fromUtf8(titulo);
  const QString app = QApplication::applicationDisplayName();
  return app.isEmpty() ? QStringLiteral("Importação de NFe") : app;
}

void CaixaComOK(QWidget* pai, std::string_view texto, QMessageBox::Icon icone, const char* titulo, const char* nome) {
  QMessageBox caixa(icone, Titulo(titulo), TextoDaCaixa(texto), QMessageBox::NoButton, pai);
  caixa.setObjectName(QString::fromLatin1(nome));
  QPushButton* ok = caixa.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  caixa.setDefaultButton(ok);
  caixa.setEscapeButton(ok);
  caixa.exec();
}

// Qt's box presses a button when its mnemonic letter is typed without Alt:
// a letter meant for the field the operator was typing in when the box
// opened would answer it. Here only Alt+letter does.
class CaixaDePergunta : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* evento) override {
    const auto modificadores = evento->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (!modificadores && !evento->text().isEmpty() && evento->text().at(0).isLetterOrNumber()) {
      evento->accept();
      return;
    }
    QMessageBox::keyPressEvent(evento);
  }
};

// A question whose safe answer is `seguro`: the default button (Enter, and
// the focus when the box opens) and what Escape and the close box press.
QAbstractButton* Perguntar(QMessageBox& caixa, QPushButton* seguro) {
  caixa.setDefaultButton(seguro);
  caixa.setEscapeButton(seguro);
  caixa.exec();
  // A box closed without a button (the window system ending it) is the
  // safe answer too.
  return caixa.clickedButton() ? caixa.clickedButton() : seguro;
}
}  // namespace

void CaixaMensagem(QWidget* pai, std::string_view texto) {
  CaixaComOK(pai, texto, QMessageBox::NoIcon, nullptr, "caixaMensagem");
}

void CaixaErro(QWidget* pai, std::string_view texto) {
  CaixaComOK(pai, texto, QMessageBox::Critical, "Erro", "caixaErro");
}

void CaixaAviso(QWidget* pai, std::string_view texto) {
  CaixaComOK(pai, texto, QMessageBox::Warning, "Aviso", "caixaAviso");
}

bool CaixaPergunta(QWidget* pai, std::string_view texto) {
  CaixaDePergunta caixa(QMessageBox::Warning, QStringLiteral("Confirmação"), TextoDaCaixa(texto), QMessageBox::NoButton,
                    pai);
  caixa.setObjectName(QStringLiteral("caixaPergunta"));
  QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
  QPushButton* nao = caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
  return Perguntar(caixa, nao) == sim;
}

RespostaParcelas CaixaParcelas(QWidget* pai, std::string_view texto, std::string_view valorUnico) {
  CaixaDePergunta caixa(QMessageBox::Warning, QStringLiteral("Parcelas da nota"), TextoDaCaixa(texto),
                    QMessageBox::NoButton, pai);
  caixa.setObjectName(QStringLiteral("caixaParcelas"));
  QPushButton* parcelas = caixa.addButton(QStringLiteral("Lançar as &parcelas"), QMessageBox::YesRole);
  QPushButton* unica =
      caixa.addButton(QStringLiteral("&Uma conta de %1 no 1º vencimento").arg(Qs(valorUnico)), QMessageBox::YesRole);
  QPushButton* parar = caixa.addButton(QStringLiteral("Pa&rar"), QMessageBox::RejectRole);
  QAbstractButton* escolhido = Perguntar(caixa, parar);
  if (escolhido == parcelas) return RespostaParcelas::LancarParcelas;
  if (escolhido == unica) return RespostaParcelas::ContaUnica;
  return RespostaParcelas::Parar;
}

}  // namespace ui
