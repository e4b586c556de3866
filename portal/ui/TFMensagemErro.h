#pragma once
// The portal's message window: no border and no caption bar, a black frame
// around a white surface, an icon on the left, a bold title line, a close
// picture with the hint "Fechar" and a read-only, centred, scrolling message
// text. Enter or Esc anywhere in it, or a click on the close picture, close
// it; closing destroys the window (it is created with WA_DeleteOnClose) and
// runs the logic's close hook.
//
// The window shows what `dialogo` holds (title, lines) when shown; the logic
// object must outlive the window.

#include <QDialog>
#include <QRect>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

namespace portal {
class DialogoMensagemErro;
}

namespace portal::ui {

class TFMensagemErro : public QDialog {
  Q_OBJECT
 public:
  // `area` is the reference area the window centres itself over on show
  // (the calling window or the screen); empty means the parent window, or
  // the screen when there is none.
  TFMensagemErro(DialogoMensagemErro& dialogo, QWidget* pai = nullptr, QRect area = {});

  QLabel* titulo() const { return titulo_; }
  QTextEdit* mensagem() const { return mensagem_; }
  QToolButton* fechar() const { return fechar_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void reject() override;

 private:
  bool Tecla(int codigo);
  void Fechar();

  DialogoMensagemErro& dialogo_;
  QRect area_;
  QLabel* titulo_;
  QTextEdit* mensagem_;
  QToolButton* fechar_;
  QLineEdit* foco_;
};

}  // namespace portal::ui
