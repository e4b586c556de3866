// The test program's main: a QApplication on the offscreen platform around
// GoogleTest.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The offscreen platform reports, once per window, what it cannot do; that is
// not a fault of the window under test.
QtMessageHandler anterior = nullptr;
void FiltrarAvisos(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if (texto.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  if (anterior) anterior(tipo, contexto, texto);
}
}  // namespace

int main(int argc, char** argv) {
  anterior = qInstallMessageHandler(&FiltrarAvisos);
  // Real widgets without a display; a private runtime folder keeps Qt quiet.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Importação de NFe"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
