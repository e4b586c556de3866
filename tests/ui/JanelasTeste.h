#pragma once
// Helpers for driving the windows in tests: answering the modal windows a
// step opens, waiting for the event loop, and screenshots.

#include <functional>
#include <string>

#include <QString>
#include <QWidget>

namespace teste {

// Runs `responder` on the next modal window that becomes active (a dialog or
// a message box), from inside its event loop. Call before the step that
// opens it; several calls queue up in order. Fails the test when no modal
// window shows within a few seconds.
void AoAbrirModal(std::function<void(QWidget& janela)> responder);
// True when every queued responder has run.
bool ModaisRespondidos();
// Drops responders still queued (end of a test that failed halfway).
void DescartarModais();

// Lets the event loop run until `condicao` holds (or ~5 s passed); returns it.
bool EsperarAte(const std::function<bool()>& condicao);
// Lets pending events (deferred grid reloads, repaints) run.
void Processar();

// Saves a picture of `janela` as <build>/capturas/<nome>.png and returns
// true when the picture is not blank (holds more than a few colours).
bool Capturar(QWidget& janela, const QString& nome);

// Text of a QMessageBox (its main text).
QString TextoDaCaixa(QWidget& caixa);
// Closes `janela` as its title bar's close box does: the close event goes to
// its window on the screen, as the window system sends it.
void FecharPelaCaixa(QWidget& janela);
// Clicks the button of `janela` whose text (without "&") is `texto`.
void Clicar(QWidget& janela, const QString& texto);

}  // namespace teste
