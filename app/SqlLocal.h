#pragma once
// Turns a statement of the suite's local SQL into the engine's SQL: named
// parameters (":varcNF") and "?" become positional placeholders, ".DB" is
// dropped from table names, the column types of CREATE TABLE (autoinc,
// memo, logical, ...) become the engine's, and quoted names are folded to
// lower case on PostgreSQL (where the store keeps every name). Values are
// never pasted into the text.

#include <string>
#include <string_view>
#include <vector>

#include "app/Conexao.h"

namespace app {

enum class TipoComando { Select, Insert, Update, Delete, Ddl, Outro };

struct SqlTraduzido {
  std::string texto;                      // engine SQL with "?" placeholders
  std::vector<std::string> parametros;    // lower-case name per placeholder ("" for "?")
  TipoComando tipo = TipoComando::Outro;
  // INSERT/UPDATE: the table written and, per placeholder, the column that
  // receives it ("" when it is not a plain value of a column; "#3" for the
  // 4th column of an INSERT without a column list).
  std::string tabelaAlvo;
  std::vector<std::string> colunaAlvo;
  bool limiteNoTopo = false;              // the SELECT has its own LIMIT/OFFSET/FETCH/FOR
};

// Raises nfe::Erro for an unterminated quote or more than one statement.
SqlTraduzido TraduzirSql(std::string_view sql, Motor motor);

// An identifier as the engine's SQL text writes it: double-quoted, and in
// lower case on PostgreSQL.
std::string IdentificadorSql(std::string_view nome, Motor motor);

}  // namespace app
