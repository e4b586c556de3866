#pragma once
// Start-up's view of the database: the checks live in app/ (korvane-dfe
// makes the same ones); start-up names them as it always did.

#include "app/VerificacaoBanco.h"

namespace programa {

using app::DescricaoBanco;
using app::MensagemErroBanco;
using app::VerificarBancoSQLite;

}  // namespace programa
