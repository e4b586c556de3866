#pragma once
// What went wrong when the database refused a read or a write, and how the
// operator is told: in Portuguese, what happened and what to do, with the
// engine's own text in parentheses ("O disco do banco de dados está cheio:
// libere espaço e pressione Importar de novo. Nada foi lançado. (database or
// disk is full)"). Plain text, no window: the start-up, the import and the
// DF-e job all show what these return.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class FalhaBanco {
  Outra,             // not an engine failure this table knows (or the store's own Portuguese message)
  DiscoCheio,        // no space left for the database (or its journal)
  ErroDeDisco,       // the disk failed to read or write
  Ocupado,           // another workstation held a lock too long, a deadlock
  ConexaoPerdida,    // the PostgreSQL server closed the connection or went down
  SemPermissao,      // the file, its folder or the server's user may not write
  Danificado,        // the database file or a table is damaged
  RegistroAlterado,  // another workstation changed a row meanwhile (ErroRegistroAlterado)
  ChaveDuplicada,    // another workstation stored the same key first (ErroChaveDuplicada)
};

// By the store's error class first, then by the engine's text (SQLite's and
// PostgreSQL's own messages, in any case, anywhere in `e.what()`).
FalhaBanco ClassificarFalha(const std::exception& e);
FalhaBanco ClassificarTextoDoMotor(std::string_view texto);

// The engine's text on one line: line breaks and tabs become spaces, runs of
// spaces one, blanks trimmed (libpq writes over several lines).
std::string TextoNumaLinha(std::string_view texto);

// The message for `e` when it is one of the failures above, else nothing
// (the caller shows its own text). `depois` is what to do once the cause is
// gone ("pressione Importar de novo"), `resultado` the closing sentence
// ("Nada foi lançado."); both may be empty.
std::optional<std::string> MensagemFalhaBanco(const std::exception& e, std::string_view depois,
                                              std::string_view resultado);

// A booking that failed and was rolled back: MensagemFalhaBanco with
// "pressione Importar de novo" and "Nada foi lançado."; any other failure
// keeps its own text (already the operator's Portuguese) and gains "Nada foi
// lançado." when it does not say so.
std::string MensagemFalhaLancamento(const std::exception& e);

}  // namespace app
