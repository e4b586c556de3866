#include "ui/PreviaTeclas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

PreviaTeclas::PreviaTeclas(QWidget& janela, Manipulador manipulador)
    : QObject(&janela), janela_(janela), manipulador_(std::move(manipulador)) {
  // Key events go to the focus widget first; a filter on the application is
  // the one place that sees them before any control of the window does.
  qApp->installEventFilter(this);
}

PreviaTeclas::~PreviaTeclas() { qApp->removeEventFilter(this); }

bool PreviaTeclas::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType()) return false;
  auto* alvo = static_cast<QWidget*>(objeto);
  if (alvo->window() != &janela_) return false;
  // An unhandled key climbs to the parents; look at it once, at the control
  // that had it first.
  if (alvo != QApplication::focusWidget() && alvo != &janela_ && QApplication::focusWidget() &&
      QApplication::focusWidget()->window() == &janela_)
    return false;
  return manipulador_(*static_cast<QKeyEvent*>(evento), alvo);
}

bool EnterComoTab(QKeyEvent& evento, QWidget* alvo) {
  if (evento.key() != Qt::Key_Return && evento.key() != Qt::Key_Enter) return false;
  if (auto* botao = qobject_cast<QAbstractButton*>(alvo)) {
    botao->click();
    return true;
  }
  if (alvo) {
    QWidget* janela = alvo->window();
    QWidget* proximo = alvo->nextInFocusChain();
    // Skip what cannot take the focus by Tab (labels, disabled fields, frames).
    while (proximo && proximo != alvo &&
           (proximo->window() != janela || !proximo->isEnabled() || !proximo->isVisible() ||
            !(proximo->focusPolicy() & Qt::TabFocus)))
      proximo = proximo->nextInFocusChain();
    if (proximo && proximo != alvo) proximo->setFocus(Qt::TabFocusReason);
  }
  return true;
}

}  // namespace ui
