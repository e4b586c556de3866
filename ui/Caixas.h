#pragma once
// The kinds of message box the tool shows, modal over `pai`, with
// Portuguese buttons that carry mnemonics. Each returns when the operator
// closes it.
//
// A question never lets Enter, Escape or the close box say yes: the
// questions of an import can cost the shop money (payables, stock, cost),
// so "Sim" is a choice the operator makes on purpose (a click, Alt+S, or
// Tab to it and Enter). A letter typed without Alt answers nothing: it was
// meant for the field the operator was typing in when the box opened.
//
// Boxes carry an object name ("caixaMensagem", "caixaErro", "caixaAviso",
// "caixaPergunta", "caixaParcelas") so that tests can tell them apart.

#include <string_view>

#include "ui/Respostas.h"

class QWidget;

namespace ui {

// Plain message box (no icon) with "&OK"; titled with the application's title.
void CaixaMensagem(QWidget* pai, std::string_view texto);
// Error box with "&OK": a check that stops an operation.
void CaixaErro(QWidget* pai, std::string_view texto);
// Warning box with "&OK": a refused duplicate, a failed conversion.
void CaixaAviso(QWidget* pai, std::string_view texto);
// Warning box with "&Sim" and "&Não"; true only for "Sim". "Não" is the
// default button (Enter) and the answer of Escape and of the close box.
bool CaixaPergunta(QWidget* pai, std::string_view texto);

// The instalments question: `texto` says what does not add up, `valorUnico`
// is the invoice's value as shown ("689,91"). Buttons "Lançar as
// &parcelas", "&Uma conta de <valorUnico> no 1º vencimento" and "Pa&rar";
// Parar is the default and the answer of Escape and of the close box.
RespostaParcelas CaixaParcelas(QWidget* pai, std::string_view texto, std::string_view valorUnico);

}  // namespace ui
