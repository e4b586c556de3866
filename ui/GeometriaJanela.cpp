#include "ui/GeometriaJanela.h"

#include <algorithm>

#include <QEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace ui {

namespace {

QString Chave(const QString& nome, const char* item) {
  return QStringLiteral("janelas/%1/%2").arg(nome.isEmpty() ? QStringLiteral("principal") : nome,
                                              QString::fromLatin1(item));
}

// The kept rectangle, moved and shrunk onto a screen that still exists.
QRect NaTela(QRect r) {
  QScreen* tela = QGuiApplication::screenAt(r.center());
  if (!tela) tela = QGuiApplication::primaryScreen();
  if (!tela) return r;
  const QRect area = tela->availableGeometry();
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  if (!area.contains(r)) {
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
  }
  return r;
}

bool Normal(const QWidget& janela) {
  return !(janela.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Follows the window's normal geometry as it moves and resizes (Qt's own
// normalGeometry() is the screen's for a window that opened maximised) and
// keeps it when the window closes.
class Lembranca : public QObject {
 public:
  explicit Lembranca(QWidget& janela) : QObject(&janela), janela_(janela) {
    if (Normal(janela_)) normal_ = janela_.geometry();
    else if (auto c = ConfiguracoesDoPrograma()) normal_ = c->value(Chave(janela_.objectName(), "geometria")).toRect();
    janela_.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto != &janela_ || !janela_.isWindow()) return false;
    switch (evento->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        if (Normal(janela_) && janela_.isVisible()) normal_ = janela_.geometry();
        break;
      case QEvent::WindowStateChange: {
        // A window that opened maximised has no normal geometry of Qt's own
        // to restore to: put the kept one back once the restore has settled.
        const auto* mudanca = static_cast<QWindowStateChangeEvent*>(evento);
        const bool eraMaximizada = mudanca->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (eraMaximizada && Normal(janela_) && normal_.isValid()) {
          const QRect alvo = normal_;
          janela_.setGeometry(alvo);
          QTimer::singleShot(0, this, [this, alvo] {
            if (Normal(janela_) && janela_.geometry() != alvo) janela_.setGeometry(alvo);
          });
        }
        break;
      }
      case QEvent::Hide:
        if (evento->spontaneous()) break;  // minimised: nothing to keep
        [[fallthrough]];
      case QEvent::Close:
        if (auto c = ConfiguracoesDoPrograma()) GuardarGeometria(janela_, *c, janela_.objectName(), normal_);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QWidget& janela_;
  QRect normal_;
};

}  // namespace

std::unique_ptr<QSettings> ConfiguracoesDoPrograma() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("korvane"),
                                     QStringLiteral("korvane"));
}

void GuardarGeometria(const QWidget& janela, QSettings& configuracoes, const QString& nome, const QRect& normalConhecida) {
  const bool maximizada = janela.isMaximized();
  // A maximised window's own geometry is the screen's; the one to come back
  // to when it is restored is its normal geometry.
  const QRect normal = Normal(janela)           ? janela.geometry()
                       : normalConhecida.isValid() ? normalConhecida
                                                   : janela.normalGeometry();
  if (normal.isValid()) configuracoes.setValue(Chave(nome, "geometria"), normal);
  configuracoes.setValue(Chave(nome, "maximizada"), maximizada);
  configuracoes.sync();
}

bool RestaurarGeometria(QWidget& janela, QSettings& configuracoes, const QString& nome) {
  const QVariant geometria = configuracoes.value(Chave(nome, "geometria"));
  const bool maximizada = configuracoes.value(Chave(nome, "maximizada"), false).toBool();
  if (!geometria.isValid() && !maximizada) return false;
  if (geometria.isValid()) {
    const QRect r = geometria.toRect();
    if (r.isValid() && r.width() > 0 && r.height() > 0) janela.setGeometry(NaTela(r));
  }
  if (maximizada) janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
  return true;
}

void LembrarGeometria(QWidget& janela) {
  if (auto c = ConfiguracoesDoPrograma()) RestaurarGeometria(janela, *c, janela.objectName());
  new Lembranca(janela);  // owned by the window
}

}  // namespace ui
