#pragma once
// The checks every program makes of the shop's database before using it:
// before the connection opens (the file exists, is a database, is not
// locked, its folder can be written), after it opened (the suite's tables
// are there), and the Portuguese message for an error the engine raised
// while opening. Plain Qt SQL, no window: the callers show what these
// return. The desktop program and korvane-dfe share them, so that neither
// creates a database where the other would refuse one.

#include <optional>
#include <string>

namespace app {

class Conexao;

// Where `local` points, for a message: the SQLite path, or "o servidor
// PostgreSQL" with the database and host only (never the connection text,
// which may hold a password).
std::string DescricaoBanco(const std::string& local);

// The operator's message for an engine error met while opening `local`:
// what happened and what to do in Portuguese, the engine's own text in
// parentheses ("O arquivo loja.db não é um banco de dados (file is not a
// database)"). `erro` is the text raised by the store; an error already in
// Portuguese (a missing table or field the store names) keeps its text and
// gains what to do.
std::string MensagemErroBanco(const std::string& local, const std::string& erro);

// Checks an SQLite file before the program opens it, without creating or
// changing anything: missing file (names --criar-banco), a folder or file
// that cannot be written, not a database, damaged, or locked by another
// workstation (reported within about two seconds). Returns the message of
// the first fault, nothing when the file looks usable or `local` is not an
// SQLite file. Needs the Qt application object.
std::optional<std::string> VerificarBancoSQLite(const std::string& local);

// After opening `local`: the message naming the first suite table the
// database lacks (it is another program's, or was never made by
// --criar-banco), nothing when all are there. Raises the store's errors.
std::optional<std::string> VerificarBancoDaLoja(Conexao& conexao, const std::string& local);

}  // namespace app
