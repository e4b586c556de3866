#pragma once
// Short readers of a dataset's current row and of its edit state, shared by
// the window logic and the booking (internal to the import).
#include <exception>
#include <string>
#include <string_view>

#include "app/ConjuntoDados.h"
#include "app/Lote.h"
#include "nfe/Moeda.h"

namespace importacao::campos {

inline std::string S(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsString(); }
inline double F(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsFloat(); }
inline nfe::Moeda M(app::ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsMoeda(); }

// Puts a row read by a Lote into the dataset's pending row, field by field.
inline void Preencher(app::ConjuntoDados& d, const app::Lote& lote, const app::Registro& r) {
  for (int i = 0; i < d.FieldCount(); ++i) {
    auto c = d.Fields(i);
    if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
    c.SetValor(lote.Ler(r, c.FieldName()));
  }
}

// A staged value passes through its text into the target field, which
// converts it with the locale as the staging fill wrote it.
inline void Copiar(app::ConjuntoDados& destino, std::string_view campoDestino, app::ConjuntoDados& origem,
                   std::string_view campoOrigem) {
  destino.FieldByName(campoDestino).SetAsString(origem.FieldByName(campoOrigem).AsString());
}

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
