// The test program's main: the embedded browser's environment, a
// QApplication on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

// Under AddressSanitizer: the engine's own code (a library built without
// it) frees some objects with a mismatched size and keeps some memory
// until the process ends. Those reports are the library's, not ours; the
// rest of the checks stay on. These hooks are unused in other builds.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\n"
         "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The engine refuses to start as root with its sandbox on; its profile
  // folders must not be the machine's.
  QTemporaryDir pasta;
  const QByteArray raiz = pasta.path().toUtf8();
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("XDG_DATA_HOME", (raiz + "/dados").constData(), 1);
  setenv("XDG_CACHE_HOME", (raiz + "/cache").constData(), 1);
  setenv("XDG_CONFIG_HOME", (raiz + "/config").constData(), 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    static std::optional<QTemporaryDir> execucao;  // lives until the end of the program
    execucao.emplace();
    QFile::setPermissions(execucao->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", execucao->path().toUtf8().constData(), 1);
  }
  // As the program does: the browser may be loaded after the application
  // exists (the program's own test loads it on first use).
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication aplicacao(argc, argv);
  return RUN_ALL_TESTS();
}
