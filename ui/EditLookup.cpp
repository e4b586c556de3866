/*
 * Joins a line edit and a small button into one field and routes the button, Alt+Down and, when
 * abrirAoDigitar agrees, printable typing to AbrirLista. That method calls the owner's abrirLista,
 * puts the returned code into the edit and emits escolhido. The edit keeps the focus, and its keys
 * are caught by an event filter.
 */
#include "ui/EditLookup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>

namespace ui {

EditLookup::EditLookup(QWidget* pai) : QWidget(pai) {
  edit_ = new QLineEdit(this);
  botao_ = new QToolButton(this);
  botao_->setText(QStringLiteral("..."));
  botao_->setFocusPolicy(Qt::NoFocus);
  botao_->setCursor(Qt::ArrowCursor);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(1);
  l->addWidget(edit_, 1);
  l->addWidget(botao_);
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  edit_->installEventFilter(this);
  connect(botao_, &QToolButton::clicked, this, [this] { AbrirLista(); });
}

bool EditLookup::AbrirLista() {
  if (!abrirLista) return false;
  // The list is modal: a grid may close (and delete) this editor meanwhile.
  const QPointer<EditLookup> vivo(this);
  const auto codigo = abrirLista(edit_->text());
  if (!vivo) return false;
  edit_->setFocus(Qt::OtherFocusReason);
  if (!codigo) return false;
  edit_->setText(*codigo);
  // setText clears the modified flag; setting it again keeps DelegadoLookup::setEditorData from
  // loading the cell's text over the chosen code.
  edit_->setModified(true);
  emit escolhido(*codigo);
  return true;
}

bool EditLookup::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto != edit_ || evento->type() != QEvent::KeyPress) return QWidget::eventFilter(objeto, evento);
  auto* k = static_cast<QKeyEvent*>(evento);
  if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
    AbrirLista();
    return true;
  }
  // Tab and Backspace carry unprintable text, so they go on to normal handling.
  const QString t = k->text();
  if (abrirAoDigitar && abrirAoDigitar() && !t.isEmpty() && t.at(0).isPrint()) {
    // The typed character goes into the edit first; the list starts there.
    edit_->insert(t);
    AbrirLista();
    return true;
  }
  return QWidget::eventFilter(objeto, evento);
}

}  // namespace ui
