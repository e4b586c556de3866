#pragma once
// Lets a window see every key press before its controls do: the handler is
// called for each key press aimed at any widget of `janela` (the window
// itself or a child, not another window such as a modal box over it). When
// the handler returns true the key is consumed and the control never sees it.
//
// The object is a child of `janela` and lives as long as it.

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ui {

class PreviaTeclas : public QObject {
 public:
  using Manipulador = std::function<bool(QKeyEvent& evento, QWidget* alvo)>;
  PreviaTeclas(QWidget& janela, Manipulador manipulador);
  ~PreviaTeclas() override;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget& janela_;
  Manipulador manipulador_;
};

// Treats Enter like Tab for `janela`: Enter on a push button presses it,
// Enter anywhere else moves the focus to the next control in tab order, and
// the Enter key itself is discarded. Returns true when the key was Enter.
bool EnterComoTab(QKeyEvent& evento, QWidget* alvo);

}  // namespace ui
