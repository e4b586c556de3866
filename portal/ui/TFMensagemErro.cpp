/*
 * Draws a frameless message dialog and routes its ways of closing through the logic object it
 * refers to. The constructor builds the fixed-size layout, while showEvent fills in the text and
 * places the window. Keys go to Tecla, which closes only if the logic accepts them; the close
 * picture informs the logic first and then closes. Both end in Fechar.
 */
#include "portal/ui/TFMensagemErro.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "portal/DialogoMensagemErro.h"
#include "ui/Aparencia.h"
#include "ui/PreviaTeclas.h"
#include "ui/Teclas.h"

namespace portal::ui {

using ::ui::CodigoVirtual;
using ::ui::FonteJanela;
using ::ui::FonteTitulo;
using ::ui::PreviaTeclas;
using ::ui::Qs;

TFMensagemErro::TFMensagemErro(DialogoMensagemErro& dialogo, QWidget* pai, QRect area)
    : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint), dialogo_(dialogo), area_(area) {
  setObjectName(QStringLiteral("TFMensagemErro"));
  // Qt deletes the object once it closes, so create it with new and do not touch it after exec()
  // returns.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setFixedSize(420, 190);
  setFont(FonteJanela());
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);

  auto* icone = new QLabel(this);
  icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  icone->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  titulo_ = new QLabel(this);
  titulo_->setObjectName(QStringLiteral("titulo"));
  titulo_->setFont(FonteTitulo(11));
  titulo_->setAlignment(Qt::AlignCenter);

  fechar_ = new QToolButton(this);
  fechar_->setObjectName(QStringLiteral("fechar"));
  fechar_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  fechar_->setAutoRaise(true);
  fechar_->setToolTip(QStringLiteral("Fechar"));
  // Without focus on click, pressing the picture leaves the keyboard focus where it was.
  fechar_->setFocusPolicy(Qt::NoFocus);
  connect(fechar_, &QToolButton::clicked, this, [this] {
    dialogo_.CliqueFechar();
    Fechar();
  });

  mensagem_ = new QTextEdit(this);
  mensagem_->setObjectName(QStringLiteral("mensagem"));
  mensagem_->setReadOnly(true);
  mensagem_->setFrameShape(QFrame::NoFrame);
  mensagem_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mensagem_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab skips the text, but a click can still focus it to select and copy.
  mensagem_->setFocusPolicy(Qt::ClickFocus);

  // Holds the focus out of sight, so that no visible control shows a caret.
  foco_ = new QLineEdit(this);
  foco_->setObjectName(QStringLiteral("foco"));
  foco_->setGeometry(-200, -200, 10, 10);

  auto* topo = new QHBoxLayout;
  topo->addSpacing(24);
  topo->addWidget(titulo_, 1);
  topo->addWidget(fechar_, 0, Qt::AlignTop);
  auto* direita = new QVBoxLayout;
  direita->addLayout(topo);
  direita->addWidget(mensagem_, 1);
  auto* geral = new QHBoxLayout(this);
  geral->setContentsMargins(10, 8, 8, 10);
  geral->addWidget(icone);
  geral->addLayout(direita, 1);

  new PreviaTeclas(*this, [this](QKeyEvent& e, QWidget*) { return Tecla(CodigoVirtual(e)); });
}

void TFMensagemErro::showEvent(QShowEvent* evento) {
  // Text is read at show time, so lines added to the logic object after construction still appear.
  titulo_->setText(Qs(dialogo_.titulo));
  QStringList linhas;
  for (const auto& l : dialogo_.linhas) linhas << Qs(l);
  mensagem_->setPlainText(linhas.join(QLatin1Char('\n')));
  // Alignment belongs to each text block, so it is merged over the whole document after
  // setPlainText has created the blocks.
  QTextCursor c(mensagem_->document());
  c.select(QTextCursor::Document);
  QTextBlockFormat centro;
  centro.setAlignment(Qt::AlignHCenter);
  c.mergeBlockFormat(centro);

  // The first non-empty area wins: the one given, the parent window's frame, then the primary
  // screen.
  QRect area = area_;
  if (area.isEmpty() && parentWidget()) area = parentWidget()->window()->frameGeometry();
  if (area.isEmpty() && QGuiApplication::primaryScreen()) area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto pos = DialogoMensagemErro::PosicaoAoMostrar({area.left(), area.top(), area.width(), area.height()},
                                                          width(), height());
  // Moving before the base showEvent matters: QDialog positions a window itself when nobody has
  // moved it explicitly.
  move(pos.esquerda, pos.topo);
  QDialog::showEvent(evento);
  foco_->setFocus(Qt::OtherFocusReason);
}

void TFMensagemErro::paintEvent(QPaintEvent* evento) {
  QDialog::paintEvent(evento);
  QPainter p(this);
  p.setPen(QPen(Qt::black, 2));
  // The outline is centred on the rectangle's edge. For 420 x 190 the rectangle starts at 1,1 and
  // measures 418 x 188, so the 2-pixel pen covers columns 0-1 and 418-419 and is not clipped.
  p.drawRect(rect().adjusted(1, 1, -1, -1));
}

// Returns false, leaving the window open, when the logic does not take the key.
bool TFMensagemErro::Tecla(int codigo) {
  if (!dialogo_.Tecla(codigo)) return false;
  Fechar();
  return true;
}

void TFMensagemErro::Fechar() {
  // The visibility test turns a repeated call into a no-op. The result is Accepted even for Esc.
  if (isVisible()) done(QDialog::Accepted);
}

void TFMensagemErro::reject() {
  // Esc reaches here only when the preview did not see it; the rule is the same.
  Tecla(::ui::tecla::Esc);
}

void TFMensagemErro::closeEvent(QCloseEvent* evento) {
  // done() sends no close event, so this serves close() and the window system; the base handler
  // then calls reject() while the window is still visible.
  dialogo_.CliqueFechar();  // runs the close hook once, however the window closes
  QDialog::closeEvent(evento);
}

}  // namespace portal::ui
