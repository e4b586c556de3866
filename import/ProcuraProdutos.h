#pragma once
// The shop's products as the operator looks for one while mapping an item:
// every product whose code, name, reference or EAN holds the typed text
// (case-insensitive), by name, the first 200.

#include <string_view>

#include "app/Consulta.h"

namespace importacao {

inline constexpr int kProdutosListados = 200;

// Re-opens `consulta` on the products that hold `texto` (all of them for an
// empty text). Raises the store's error.
void FiltrarProdutos(app::Consulta& consulta, std::string_view texto);

}  // namespace importacao
