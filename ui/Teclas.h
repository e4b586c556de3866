#pragma once
// Virtual key codes: what the logic beneath a window compares a key with.
// The widgets turn Qt's key events into these (CodigoVirtual in
// Aparencia.h), so the logic stays free of Qt and its tests press keys by
// number. Plain C++: included by logic that links no widgets.

namespace ui::tecla {

inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int F2 = 113;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;

}  // namespace ui::tecla
