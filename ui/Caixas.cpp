#include "ui/Caixas.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Aparencia.h"

namespace ui {

namespace {
// "\r" is the suite's line break inside messages; Qt breaks on "\n".
QString TextoDaCaixa(std::string_view texto) {
  QString t = Qs(texto);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString Titulo(const char* titulo) {
  if (titulo) return QString::fromUtf8(titulo);
  const QString app = QApplication::applicationDisplayName();
  return app.isEmpty() ? QStringLiteral("Importação de NFe") : app;
}

void CaixaComOK(QWidget* pai, std::string_view texto, QMessageBox::Icon icone, const char* titulo, const char* nome) {
  QMessageBox caixa(icone, Titulo(titulo), TextoDaCaixa(texto), QMessageBox::NoButton, pai);
  caixa.setObjectName(QString::fromLatin1(nome));
  QPushButton* ok = caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  caixa.setDefaultButton(ok);
  caixa.setEscapeButton(ok);
  caixa.exec();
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

bool CaixaPergunta(QWidget* pai, std::string_view texto, bool padraoNao) {
  QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Confirmação"), TextoDaCaixa(texto), QMessageBox::NoButton,
                    pai);
  caixa.setObjectName(QStringLiteral("caixaPergunta"));
  QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
  QPushButton* nao = caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
  caixa.setDefaultButton(padraoNao ? nao : sim);
  caixa.setEscapeButton(nao);
  caixa.exec();
  return caixa.clickedButton() == sim;
}

}  // namespace ui
