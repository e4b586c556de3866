#pragma once
// The four kinds of message box the tool shows, modal over `pai`, with
// Portuguese buttons. Each returns when the operator closes it.
//
// Boxes carry an object name ("caixaMensagem", "caixaErro", "caixaAviso",
// "caixaPergunta") so that tests can tell them apart.

#include <string_view>

class QWidget;

namespace ui {

// Plain message box (no icon) with "OK"; titled with the application's title.
void CaixaMensagem(QWidget* pai, std::string_view texto);
// Error box with "OK": a check that stops an operation.
void CaixaErro(QWidget* pai, std::string_view texto);
// Warning box with "OK": a refused duplicate, a failed conversion.
void CaixaAviso(QWidget* pai, std::string_view texto);
// Warning box with "Sim" and "Não"; true for "Sim". Closing it is "Não".
// Enter presses "Sim", or "Não" with `padraoNao`.
bool CaixaPergunta(QWidget* pai, std::string_view texto, bool padraoNao = false);

}  // namespace ui
