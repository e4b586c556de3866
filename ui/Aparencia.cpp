/*
 * Gives the windows a common look and common key codes. The font functions share one family name,
 * looked up once, and column widths are measured from whichever font the caller passes. The
 * remaining helpers act directly on a widget, changing its palette or its position.
 */
#include "ui/Aparencia.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include "ui/Teclas.h"

namespace ui {

namespace {
QString FamiliaJanela() {
  // The suite's windows were drawn for Verdana; DejaVu Sans has the same wide,
  // open shapes and is installed everywhere this runs.
  static const QString familia = [] {
    // Runs on the first call only, and the result is kept for the whole process. The font database
    // needs the application object, so no font may be requested before it exists.
    const QStringList familias = QFontDatabase::families();
    for (const char* f : {"Verdana", "DejaVu Sans", "Liberation Sans"})
      if (familias.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) return QString::fromLatin1(f);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return familia;
}
}  // namespace

QFont FonteJanela() {
  QFont f(FamiliaJanela());
  f.setPointSize(8);
  return f;
}

QFont FonteTitulo(int pontos) {
  QFont f(FamiliaJanela());
  f.setPointSize(pontos);
  f.setBold(true);
  return f;
}

int LarguraCaracteres(const QFont& fonte, int caracteres) {
  const QFontMetrics m(fonte);
  // With an average width of 6 pixels, 15 characters give 90 + 12 + 4 = 106.
  return m.averageCharWidth() * caracteres + 2 * m.averageCharWidth() + 4;
}

int CodigoVirtual(const QKeyEvent& evento) {
  switch (evento.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return tecla::Enter;
    case Qt::Key_Escape:
      return tecla::Esc;
    case Qt::Key_F2:
      return tecla::F2;
    case Qt::Key_F4:
      return tecla::F4;
    case Qt::Key_F5:
      return tecla::F5;
    default:
      return 0;
  }
}

void LegivelDesabilitado(QWidget& area) {
  // Copies the active colours as they are now; a later palette change needs another call.
  QPalette p = area.palette();
  for (const auto papel : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base})
    p.setColor(QPalette::Disabled, papel, p.color(QPalette::Active, papel));
  area.setPalette(p);
}

void CentralizarNaTela(QWidget& janela) {
  QScreen* tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen();
  if (!tela) return;
  const QRect area = tela->availableGeometry();
  // Uses the size with the window frame. An 800x600 frame on a 1920x1040 area at the origin goes
  // to (560, 220).
  const QSize tamanho = janela.frameGeometry().size();
  janela.move(area.left() + (area.width() - tamanho.width()) / 2, area.top() + (area.height() - tamanho.height()) / 2);
}

}  // namespace ui
