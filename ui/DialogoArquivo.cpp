#include "ui/DialogoArquivo.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

namespace ui {
namespace {

// Icons and type names from the file's name and kind (folder, file, link):
// nothing is opened.
class IconesPeloNome : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType tipo) const override {
    return QApplication::style()->standardIcon(tipo == Folder || tipo == Drive || tipo == Network
                                                   ? QStyle::SP_DirIcon
                                                   : QStyle::SP_FileIcon);
  }
  QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Pasta");
    const QString sufixo = info.suffix();
    return sufixo.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + sufixo.toUpper();
  }
};

}  // namespace

void NaoLerConteudo(QFileDialog& dialogo) {
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog does not own its provider; this one holds no state.
  static IconesPeloNome icones;
  dialogo.setIconProvider(&icones);
}

}  // namespace ui
