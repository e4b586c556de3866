#pragma once
// Whether the row a table dataset shows is known to hold what the database
// has, so that an edit need not read it again nor a search by its key look
// for it. Inside a transaction a row read or written stays what the database
// holds until this connection writes to its table again: on SQLite nobody
// else can write meanwhile, and on PostgreSQL a change by another workstation
// still fails the version check when the row is stored. Outside a
// transaction no row is known fresh.

#include <cstdint>
#include <string>

namespace app {

class Conexao;

class FrescorDaLinha {
 public:
  // `conexao` must outlive this object.
  explicit FrescorDaLinha(Conexao& conexao) : conexao_(&conexao) {}

  // The row shown was just read from or written to `tabela` (the name the
  // database holds).
  void Marcar(const std::string& tabela);
  // The row shown came from a window read earlier.
  void Esquecer() { transacao_ = 0; }
  // True while the transaction of the last Marcar is still open and nothing
  // was written since through this connection that may have touched `tabela`.
  bool Fresca(const std::string& tabela) const;

 private:
  Conexao* conexao_;
  std::uint64_t transacao_ = 0;  // serial of the transaction; 0: not fresh
  std::uint64_t marca_ = 0;      // writes that may have touched the table
};

}  // namespace app
