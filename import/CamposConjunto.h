#pragma once
// Short readers of a dataset's current row and of its edit state, shared by
// the window logic and the booking (internal to the import).
#include <exception>
#include <string>
#include <string_view>

#include "app/ConjuntoDados.h"

namespace importacao::campos {

inline std::string S(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsString(); }
inline double F(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsFloat(); }

// True while the dataset holds a row being edited or inserted.
inline bool Pendente(const app::ConjuntoDados& d) {
  return d.Active() &&
         (d.State() == app::EstadoConjunto::Editando || d.State() == app::EstadoConjunto::Inserindo);
}

// Drops a pending row; a store that fails to cancel leaves nothing to undo.
inline void Descartar(app::ConjuntoDados& d) {
  try {
    if (Pendente(d)) d.Cancel();
  } catch (const std::exception&) {
  }
}

}  // namespace importacao::campos
