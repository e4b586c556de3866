#pragma once
// Answers of the boxes that offer more than yes and no, as plain C++: the
// windows' logic, which links no widgets, receives them through its
// operator interface.

namespace ui {

// The instalments of an invoice do not add up to what it charges.
enum class RespostaParcelas {
  Parar,          // book nothing (the default, Escape and the close box)
  LancarParcelas, // one payable per instalment, as the invoice gives them
  ContaUnica,     // one payable of the invoice's value, due on the first date
};

}  // namespace ui
