#pragma once
// Creating tables from layouts, their indexes, and the empty and demo suite
// databases.

#include "app/Conexao.h"
#include "app/Leiautes.h"

namespace app {

// Creates the table with the layout's fields, primary key and indexes.
// Raises nfe::Erro when it exists or cannot be created.
void CriarTabela(Conexao& conexao, const LeiauteTabela& leiaute);
// Creates the indexes of the layout's primary key and index fields that the
// table does not have yet (a missing index makes key searches scan the table).
void GarantirIndices(Conexao& conexao, const LeiauteTabela& leiaute);

// Creates every suite table (LeiautesDaSuite) that does not exist yet.
void CriarBancoVazio(Conexao& conexao);
// Creates the suite tables and fills them with a small demo shop: suppliers,
// products with tax rows, groups, the "PRD" and "FOR" counters, the
// parameters row (UF "SP", CODF_PROD "Sequenc"), the system settings
// (Calcula_Custo true), incoming CFOP codes; the log stays empty. Raises
// nfe::Erro when the database already holds suite tables.
void CriarBancoDemo(Conexao& conexao);

}  // namespace app
