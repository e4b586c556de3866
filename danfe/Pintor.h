#pragma once
// Drawing in millimetres on any paint device (a PDF writer, a printer, the
// preview): boxes with the DANFE's small captions, text fitted in a cell,
// barcodes. The printed documents lay themselves out through it, so the same
// code measures and draws whatever the device's resolution.

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <string>
#include <string_view>

namespace danfe {

// Text alignment inside a cell.
enum class Alinhamento { Esquerda, Centro, Direita };

class Pintor {
 public:
  // The painter must be active on its device for the lifetime of this object.
  explicit Pintor(QPainter& painter);

  QPainter& painter() { return p_; }
  // Page size of the device in millimetres.
  double Largura() const { return largura_; }
  double Altura() const { return altura_; }

  // A font of `pontos` typographic points on this device.
  QFont Fonte(double pontos, bool negrito = false) const;

  void Retangulo(double x, double y, double w, double h, double espessura = 0.2);
  void Linha(double x1, double y1, double x2, double y2, double espessura = 0.2, bool tracejada = false);
  void Preencher(double x, double y, double w, double h, const QColor& cor);

  // Text in the box [x, y, w, h], one line cut with "…" when it does not fit,
  // vertically centred.
  void Texto(double x, double y, double w, double h, std::string_view texto, const QFont& fonte,
             Alinhamento a = Alinhamento::Esquerda);
  // Text wrapped at words inside the box, from the top; what does not fit is
  // clipped. Returns the height the whole text needs.
  double TextoQuebrado(double x, double y, double w, double h, std::string_view texto, const QFont& fonte,
                       Alinhamento a = Alinhamento::Esquerda);
  // Height a wrapped text needs in width w.
  double AlturaTexto(double w, std::string_view texto, const QFont& fonte) const;
  // Height of one line of the font.
  double AlturaLinha(const QFont& fonte) const;
  double LarguraTexto(std::string_view texto, const QFont& fonte) const;

  // A DANFE field: a box with its caption in small capitals at the top and the
  // value below it.
  void Campo(double x, double y, double w, double h, std::string_view titulo, std::string_view valor,
             Alinhamento a = Alinhamento::Esquerda, double pontos = 8, bool negrito = false);
  // A block title ("DESTINATÁRIO / REMETENTE") above a group of fields.
  void TituloBloco(double x, double y, std::string_view titulo);

  // A CODE-128 barcode filling [x, y, w, h] (modules stretched to the width).
  void CodigoDeBarras(double x, double y, double w, double h, std::string_view conteudo);

 private:
  double Px(double mm) const { return mm * escala_; }
  QRectF Caixa(double x, double y, double w, double h) const { return {Px(x), Px(y), Px(w), Px(h)}; }

  QPainter& p_;
  double escala_;  // device pixels per millimetre
  double largura_;
  double altura_;
};

QString Q(std::string_view texto);

}  // namespace danfe
