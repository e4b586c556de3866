#pragma once
// The tables the tool itself owns beside the suite's (imported keys, the
// suppliers' packaging, DF-e
// distribution and manifestation, kept invoices), brought to this program's
// versions when the database is opened, before any window: an older database
// is upgraded group by group, each in one transaction; a newer one raises
// app::ErroVersaoTabelas naming both versions, and nothing is changed.

namespace app {
class Conexao;
}

namespace programa {

void PrepararTabelasDaFerramenta(app::Conexao& conexao);

}  // namespace programa
