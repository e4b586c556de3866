// The helpers of JanelasTeste.h.
#include "JanelasTeste.h"

#include <deque>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace teste {

namespace {

// The windows keep their size and place in the program's settings: every
// test process that drives windows gets a settings folder of its own, never
// the account's (nor another test's, running at the same time).
struct ConfiguracoesDoTeste {
  QTemporaryDir pasta;
  ConfiguracoesDoTeste() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path()); }
};
const ConfiguracoesDoTeste configuracoesDoTeste;
std::deque<std::function<void(QWidget&)>> respondedores;
QTimer* vigia = nullptr;
std::set<QWidget*> vistos;  // modal windows already answered
QElapsedTimer desde;

void Vigiar() {
  QWidget* modal = QApplication::activeModalWidget();
  if (respondedores.empty()) {
    // A modal window nobody answers would hang the test run: close it.
    if (!modal) {
      desde.restart();
    } else if (desde.elapsed() > 10000) {
      ADD_FAILURE() << "janela modal sem resposta: " << modal->objectName().toStdString();
      modal->close();
      desde.restart();
    }
    return;
  }
  if (modal && modal->isVisible() && !vistos.count(modal)) {
    // Answer it as the operator would: once it is the active window, with
    // the focus where it put it.
    QWidget* foco = QApplication::focusWidget();
    if ((!modal->isActiveWindow() || !foco || foco->window() != modal) && desde.elapsed() < 3000) {
      modal->activateWindow();
      return;
    }
    vistos.insert(modal);
    QObject::connect(modal, &QObject::destroyed, [modal] { vistos.erase(modal); });
    auto r = std::move(respondedores.front());
    respondedores.pop_front();
    desde.restart();
    r(*modal);
    return;
  }
  if (desde.elapsed() > 8000) {
    ADD_FAILURE() << "nenhuma janela modal apareceu para ser respondida";
    respondedores.clear();
  }
}
}  // namespace

void AoAbrirModal(std::function<void(QWidget& janela)> responder) {
  if (!vigia) {
    vigia = new QTimer(qApp);
    vigia->setInterval(10);
    QObject::connect(vigia, &QTimer::timeout, &Vigiar);
    desde.start();
  }
  if (respondedores.empty()) desde.restart();
  respondedores.push_back(std::move(responder));
  vigia->start();
}

bool ModaisRespondidos() { return respondedores.empty(); }
void DescartarModais() { respondedores.clear(); }

bool EsperarAte(const std::function<bool()>& condicao) {
  QDeadlineTimer prazo(5000);
  while (!condicao()) {
    if (prazo.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Processar() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // A modal box that just closed gives the focus back on a later turn.
  if (QWidget* ativa = QApplication::activeModalWidget(); ativa && !QApplication::focusWidget()) {
    ativa->activateWindow();
    EsperarAte([] { return QApplication::focusWidget() != nullptr; });
  }
}

QString TextoDaCaixa(QWidget& caixa) {
  auto* m = qobject_cast<QMessageBox*>(&caixa);
  return m ? m->text() : QString();
}

void FecharPelaCaixa(QWidget& janela) {
  QWindow* tela = janela.window()->windowHandle();
  if (!tela) {
    ADD_FAILURE() << "janela sem janela na tela: " << janela.objectName().toStdString();
    return;
  }
  QCloseEvent fechar;
  QCoreApplication::sendEvent(tela, &fechar);
}

void Clicar(QWidget& janela, const QString& texto) {
  for (auto* b : janela.findChildren<QAbstractButton*>()) {
    if (b->text().remove(QLatin1Char('&')) == texto && b->isVisible()) {
      b->click();
      return;
    }
  }
  ADD_FAILURE() << "botão não encontrado: " << texto.toStdString();
}

}  // namespace teste
