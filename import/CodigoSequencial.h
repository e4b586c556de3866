#pragma once
// Procura_codigo: the next free code of a kind ("PRD" products, "FOR"
// suppliers) from the suite's counter table.

#include <string>
#include <string_view>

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

// The code Procura_codigo would hand out now, without taking it: nothing is
// stored (another workstation may take it first). Leaves `alvo` ordered by
// CODIGO.
std::string Previsao_codigo(std::string_view tipo, app::Tabela& mestre, app::Tabela& alvo, int largura);

}  // namespace importacao
