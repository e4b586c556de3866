// The yardstick of the start-up benchmark: the smallest Qt Widgets program
// with a window worth the name (a label and a button), ending right after
// its first paint as the desktop program does with KORVANE_SAIR_APOS_PINTAR.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class SairAposPintar : public QObject {
 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Paint)
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return QObject::eventFilter(objeto, evento);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication programa(argc, argv);
  QWidget janela;
  auto* leiaute = new QVBoxLayout(&janela);
  leiaute->addWidget(new QLabel(QStringLiteral("Importação de NFe")));
  leiaute->addWidget(new QPushButton(QStringLiteral("Importar")));
  SairAposPintar sair;
  janela.installEventFilter(&sair);
  janela.show();
  return QApplication::exec();
}
