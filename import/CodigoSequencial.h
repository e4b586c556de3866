#pragma once
// Procura_codigo: the next free code of a kind ("PRD" products, "FOR"
// suppliers) from the suite's counter table.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Tabela.h"

namespace importacao {

// Takes MST_PROX of the counter row whose MST_CADS is `tipo`, skips the
// numbers whose zero-padded text (at least `largura` characters) is already a
// CODIGO of `alvo`, stores MST_PROX = the number handed out + 1 and returns
// that code. A kind without a counter row gets one with MST_PROX = 1. Leaves
// `alvo` ordered by CODIGO. When another workstation takes the counter at
// the same moment (its row changed since read, or its first row stored twice)
// the counter is read again and the allocation retried, so two workstations
// never get one code; raises nfe::Erro on a store failure.
std::string Procura_codigo(std::string_view tipo, app::Tabela& mestre, app::Tabela& alvo, int largura);

// The codes of one kind taken one after another inside the caller's
// transaction (a staging fill giving each new product a code), at a few
// statements for any number of codes. The first is taken as Procura_codigo
// takes it, which also keeps the counter row to this transaction until it
// ends (PostgreSQL locks the row written; an SQLite transaction holds the
// write lock), so no other workstation takes a number meanwhile; the next
// ones follow it in memory, skipping the codes `alvo` holds (read a block of
// candidates at a time), and Gravar stores the counter once. The caller
// commits after Gravar, or rolls back to give every code back.
//
// With `prever`, the codes are only foreseen: the first is the one
// Previsao_codigo gives, the next ones follow it the same way, and nothing is
// stored (no transaction needed; Gravar does nothing). Looking at an invoice
// shows its new products' codes so; the booking takes them (AvancarContador).
class SequenciaDeCodigos {
 public:
  // All must outlive the object; raises nfe::Erro outside a transaction
  // unless `prever`.
  SequenciaDeCodigos(std::string tipo, app::Tabela& mestre, app::Tabela& alvo, int largura, bool prever = false);
  std::string Proximo();
  // Stores MST_PROX = the last number handed out + 1.
  void Gravar();

 private:
  bool Ocupado(std::int64_t n);
  std::string Texto(std::int64_t n) const;

  std::string tipo_;
  app::Tabela& mestre_;
  app::Tabela& alvo_;
  int largura_;
  bool prever_ = false;
  bool iniciada_ = false;
  bool pendente_ = false;       // numbers handed out since the counter was stored
  std::int64_t proximo_ = 0;    // the next number to try
  std::int64_t lidoAte_ = 0;    // numbers below this were looked up in `alvo`
  std::int64_t bloco_ = 16;     // candidates read at a time, doubling
  std::set<std::int64_t> ocupados_;
};

// Takes the codes of `codigos` that the counter of `tipo` would hand out
// (all digits, `largura` characters): MST_PROX moves past the greatest of
// them, never back. Inside the caller's transaction; raises the store's error.
void AvancarContador(std::string_view tipo, app::Tabela& mestre, const std::vector<std::string>& codigos, int largura);

// The code Procura_codigo would hand out now, without taking it: nothing is
// stored (another workstation may take it first). Leaves `alvo` ordered by
// CODIGO.
std::string Previsao_codigo(std::string_view tipo, app::Tabela& mestre, app::Tabela& alvo, int largura);

}  // namespace importacao
