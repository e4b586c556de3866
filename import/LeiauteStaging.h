#pragma once
// The two staging tables the import creates on its connection (their
// columns are the data module's layouts, app/Leiautes.h). They are temporary
// tables: each workstation sees only its own, and they go with the
// connection.
// IMPORTA_XML (one row per invoice item, the header repeated on each) and
// PARCELA_XML (one row per instalment), and the statements over them.

#include <span>
#include <string>
#include <string_view>

#include "app/Leiautes.h"

namespace importacao {

inline constexpr std::string_view kImportaXML = "IMPORTA_XML";
inline constexpr std::string_view kParcelaXML = "PARCELA_XML";

// Columns of IMPORTA_XML after its key `chave` (108), in table order.
std::span<const app::CampoLeiaute> ColunasImportaXML();
// Columns of PARCELA_XML (4), in table order; the table has no key.
std::span<const app::CampoLeiaute> ColunasParcelaXML();

// "CREATE TEMPORARY TABLE PARCELA_XML(...)" and "CREATE TEMPORARY TABLE
// IMPORTA_XML(chave autoinc, ..., primary key(chave))" in the store's local SQL.
std::string SqlCriarParcelaXML();
std::string SqlCriarImportaXML();
// "INSERT INTO IMPORTA_XML(<columns>) values(:<columns>);" with one named
// parameter per column.
std::string SqlInserirItem();
// "INSERT INTO PARCELA_XML VALUES (:varcNF,:varnDupl,:varDVenc,:varVDupl)":
// the instalment's texts are bound, never pasted into the statement.
std::string SqlInserirParcela();

}  // namespace importacao
