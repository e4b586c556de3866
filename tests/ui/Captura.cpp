// Screenshots of the windows for review, saved into the build folder.
#include <set>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "JanelasTeste.h"

namespace teste {

bool Capturar(QWidget& janela, const QString& nome) {
  const QString pasta = QStringLiteral(KORVANE_BUILD_DIR "/capturas");
  QDir().mkpath(pasta);
  const QImage imagem = janela.grab().toImage();
  if (imagem.isNull() || !imagem.save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"))) return false;
  // Samples every third pixel in both directions and stops at the ninth distinct colour. A picture
  // with eight or fewer sampled colours returns false even though its PNG has already been
  // written, so it can still be looked at.
  std::set<QRgb> cores;
  for (int y = 0; y < imagem.height(); y += 3)
    for (int x = 0; x < imagem.width(); x += 3) {
      cores.insert(imagem.pixel(x, y));
      if (cores.size() > 8) return true;
    }
  return false;
}

}  // namespace teste
