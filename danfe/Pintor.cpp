/*
 * Draws lines, boxes, text and barcodes in millimetres on whatever device the painter has. The
 * constructor works out the device units per millimetre, and that scale converts positions going
 * in and measurements coming out. Fonts are sized in points, so text is measured against the same
 * device to match what is drawn. Campo and TituloBloco are built from the simpler calls.
 */
#include "danfe/Pintor.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>

#include "danfe/Code128.h"

namespace danfe {

QString Q(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

Pintor::Pintor(QPainter& painter) : p_(painter) {
  QPaintDevice* d = p_.device();
  // At 300 dpi this is about 11.81 units per millimetre, so a width of 2480 units reads as 210 mm.
  // The horizontal resolution serves both axes.
  escala_ = d->logicalDpiX() / 25.4;
  largura_ = d->width() / escala_;
  altura_ = d->height() / escala_;
}

QFont Pintor::Fonte(double pontos, bool negrito) const {
  // DejaVu comes with the program's Debian packages; the condensed cut keeps
  // long descriptions readable in the narrow columns.
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStretch(QFont::Condensed);
  f.setPointSizeF(pontos);
  f.setBold(negrito);
  return f;
}

void Pintor::Retangulo(double x, double y, double w, double h, double espessura) {
  // Pen and brush are restored afterwards so that one shape's settings do not leak into the next.
  p_.save();
  p_.setPen(QPen(Qt::black, Px(espessura)));
  p_.setBrush(Qt::NoBrush);
  p_.drawRect(Caixa(x, y, w, h));
  p_.restore();
}

void Pintor::Linha(double x1, double y1, double x2, double y2, double espessura, bool tracejada) {
  p_.save();
  QPen caneta(Qt::black, Px(espessura));
  if (tracejada) caneta.setStyle(Qt::DashLine);
  p_.setPen(caneta);
  p_.drawLine(QPointF(Px(x1), Px(y1)), QPointF(Px(x2), Px(y2)));
  p_.restore();
}

void Pintor::Preencher(double x, double y, double w, double h, const QColor& cor) {
  p_.fillRect(Caixa(x, y, w, h), cor);
}

namespace {
int Flags(Alinhamento a) {
  switch (a) {
    case Alinhamento::Centro: return Qt::AlignHCenter;
    case Alinhamento::Direita: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}
}  // namespace

void Pintor::Texto(double x, double y, double w, double h, std::string_view texto, const QFont& fonte, Alinhamento a) {
  if (texto.empty()) return;
  p_.save();
  p_.setFont(fonte);
  p_.setPen(Qt::black);
  // Without the device the metrics would follow the screen's resolution and the text would be
  // shortened at the wrong place.
  const QFontMetricsF m(fonte, p_.device());
  const QString t = m.elidedText(Q(texto), Qt::ElideRight, Px(w));
  p_.drawText(Caixa(x, y, w, h), Flags(a) | Qt::AlignVCenter | Qt::TextSingleLine, t);
  p_.restore();
}

double Pintor::TextoQuebrado(double x, double y, double w, double h, std::string_view texto, const QFont& fonte,
                             Alinhamento a) {
  if (texto.empty()) return 0;
  p_.save();
  p_.setFont(fonte);
  p_.setPen(Qt::black);
  // Wrapped text may run past the box; the clip cuts what falls outside.
  p_.setClipRect(Caixa(x, y, w, h));
  QRectF usado;
  p_.drawText(Caixa(x, y, w, h), Flags(a) | Qt::AlignTop | Qt::TextWordWrap, Q(texto), &usado);
  p_.restore();
  // The height the whole text needs, which can be more than `h` when part of it was clipped.
  return AlturaTexto(w, texto, fonte);
}

double Pintor::AlturaTexto(double w, std::string_view texto, const QFont& fonte) const {
  if (texto.empty()) return 0;
  const QFontMetricsF m(fonte, p_.device());
  // The huge height leaves the width as the only limit, so the result is the full wrapped height.
  const QRectF r = m.boundingRect(QRectF(0, 0, Px(w), 1e9), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Q(texto));
  return r.height() / escala_;
}

double Pintor::AlturaLinha(const QFont& fonte) const {
  return QFontMetricsF(fonte, p_.device()).height() / escala_;
}

double Pintor::LarguraTexto(std::string_view texto, const QFont& fonte) const {
  return QFontMetricsF(fonte, p_.device()).horizontalAdvance(Q(texto)) / escala_;
}

void Pintor::Campo(double x, double y, double w, double h, std::string_view titulo, std::string_view valor,
                   Alinhamento a, double pontos, bool negrito) {
  Retangulo(x, y, w, h);
  const QFont ft = Fonte(5);
  const double ht = AlturaLinha(ft);
  Texto(x + 0.6, y + 0.3, w - 1.2, ht, titulo, ft);
  // The value gets what is left under the caption, ending 0.2 mm above the border: with h = 8 and
  // ht = 2 it is 5.8 mm high.
  Texto(x + 0.8, y + ht, w - 1.6, h - ht - 0.2, valor, Fonte(pontos, negrito), a);
}

void Pintor::TituloBloco(double x, double y, std::string_view titulo) {
  const QFont f = Fonte(6, true);
  Texto(x, y, 150, AlturaLinha(f), titulo, f);
}

void Pintor::CodigoDeBarras(double x, double y, double w, double h, std::string_view conteudo) {
  const auto barras = BarrasCode128(conteudo);
  int modulos = 0;
  for (int b : barras) modulos += b;
  // The widths are in modules and are stretched to fill `w`: widths 2, 1, 2 over 10 mm give a 2 mm
  // module and strips of 4, 2 and 4 mm.
  const double modulo = w / modulos;
  double pos = x;
  for (std::size_t i = 0; i < barras.size(); ++i) {
    const double largura = barras[i] * modulo;
    // Even positions are bars and odd ones spaces, which are left unpainted but still move `pos`
    // along.
    if (i % 2 == 0) p_.fillRect(Caixa(pos, y, largura, h), Qt::black);
    pos += largura;
  }
}

}  // namespace danfe
