#include "ui/DialogoCancelavel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

DialogoCancelavel::DialogoCancelavel(QWidget* pai, Qt::WindowFlags flags) : QDialog(pai, flags) {}

QPushButton* DialogoCancelavel::BotaoCancelar() {
  if (!cancelar_) {
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar_->setObjectName(QStringLiteral("cancelar"));
    cancelar_->setAutoDefault(false);
    connect(cancelar_, &QPushButton::clicked, this, &DialogoCancelavel::reject);
  }
  return cancelar_;
}

void DialogoCancelavel::reject() {
  cancelado_ = true;
  AoCancelar();
  QDialog::reject();
}

void DialogoCancelavel::setVisible(bool visivel) {
  // Before Qt's QDialog::setVisible, which makes the first autoDefault
  // button the default one.
  if (visivel) {
    cancelado_ = false;
    SemBotaoPadrao(*this);
  }
  QDialog::setVisible(visivel);
}

void DialogoCancelavel::keyPressEvent(QKeyEvent* evento) {
  const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
  if (enter && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Reached here: the focused control did not use Enter. A button the
    // operator moved to is pressed; nothing else is.
    if (auto* botao = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        botao && botao->window() == this && botao->isEnabled())
      botao->click();
    evento->accept();
    return;
  }
  QDialog::keyPressEvent(evento);  // Escape: reject()
}

void SemBotaoPadrao(QWidget& janela) {
  for (auto* b : janela.findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

}  // namespace ui
