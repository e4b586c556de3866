#pragma once
// Small helpers shared by the program's windows: text conversion at the
// widget edge, the windows' font, widths given in characters, and the
// virtual key codes the windows' logic speaks (Teclas.h).

#include <string>
#include <string_view>

#include <QFont>
#include <QString>

class QKeyEvent;
class QWidget;

namespace ui {

inline QString Qs(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }
inline std::string Us(const QString& texto) { return texto.toUtf8().toStdString(); }

// Verdana 8 where the font is installed, otherwise the closest sans-serif
// (DejaVu Sans on Debian) at the same size.
QFont FonteJanela();
// The same family in bold at `pontos` points.
QFont FonteTitulo(int pontos);

// Pixel width of `caracteres` average characters of `fonte`, plus the cell's
// margins; how a column width given in characters becomes pixels.
int LarguraCaracteres(const QFont& fonte, int caracteres);

// The virtual key code (13 Enter, 27 Esc, 113 F2, 115 F4, 116 F5) of a key
// press, or 0 for any other key.
int CodigoVirtual(const QKeyEvent& evento);

// Keeps the texts of `area` and its children as dark as enabled ones when
// it is disabled: the invoice's header is disabled only so that nobody
// types into it, and must stay readable.
void LegivelDesabilitado(QWidget& area);

// Puts the window centred on the screen it is on (or the primary screen).
void CentralizarNaTela(QWidget& janela);

}  // namespace ui
