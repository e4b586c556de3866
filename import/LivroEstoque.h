#pragma once
// The stock ledger of one product (Mvtoprod: one row per day with the day's
// receipts, issues and the running balance after it) as a pure function of
// its rows: what a booking does to them, with no table in sight. The
// booking reads the rows, applies this and writes back what it changed.

#include <optional>
#include <vector>

#include "nfe/DataHora.h"

namespace importacao {

struct LinhaLivro {
  std::optional<nfe::DataHora> data;  // empty: a row stored without a date
  double entrada = 0;                 // ENTRADA
  double saida = 0;                   // SAIDA
  double saldo = 0;                   // SALDO, the balance after the day
  bool nova = false;                  // added by LancarNoLivro (to be inserted)
  bool alterada = false;              // changed by LancarNoLivro (to be updated)
};

// Books `quantidade` received on `dia` (an issue when `saida`: the first
// digit of the purchase's CFOP is 5 or 6) into `linhas`, the product's rows
// in the order the store gives them by date, from the latest row before
// `dia` on (earlier rows do not change). The day's row takes the quantity;
// without one, a new row comes after every earlier date and before every
// later one. Its balance is the previous row's plus the day's receipts less
// its issues (0 before the product's first row), and every later row's
// balance follows from it. Rows whose values change are marked `alterada`;
// a new one is marked `nova` (and not `alterada`). Returns the day's row.
LinhaLivro& LancarNoLivro(std::vector<LinhaLivro>& linhas, nfe::DataHora dia, bool saida, double quantidade);

}  // namespace importacao
