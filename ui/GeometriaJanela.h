#pragma once
// A top-level window that comes back where the operator left it: its size,
// place and maximised state kept in the program's settings file (QSettings,
// ~/.config/korvane/korvane.conf, an INI text), under the window's object
// name. The window is re-created after each booking and at each start: it
// opens maximised again when it was left maximised, with the size and place
// it had before being maximised kept for when it is restored.
//
// A place that no screen shows any more (a second monitor unplugged) is
// moved onto the screen, and a size larger than the screen shrunk to fit.

#include <memory>

#include <QRect>
#include <QString>

class QSettings;
class QWidget;

namespace ui {

// The program's settings file (tests point it elsewhere with
// QSettings::setPath for QSettings::NativeFormat and UserScope).
std::unique_ptr<QSettings> ConfiguracoesDoPrograma();

// Writes `janela`'s normal geometry and maximised state under
// "janelas/<nome>/". For a maximised window the normal geometry is
// `normal` when valid, else Qt's normalGeometry().
void GuardarGeometria(const QWidget& janela, QSettings& configuracoes, const QString& nome,
                      const QRect& normal = {});
// Puts the kept geometry on `janela` (before it is shown); false, leaving it
// as it is, when nothing was kept.
bool RestaurarGeometria(QWidget& janela, QSettings& configuracoes, const QString& nome);

// Restores `janela` now from the program's settings (under its object name)
// and keeps its geometry there each time it closes or hides. Call once,
// after the window is laid out and before it is shown.
void LembrarGeometria(QWidget& janela);

}  // namespace ui
