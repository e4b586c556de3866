#pragma once
// The statements over the staging tables IMPORTA_XML and PARCELA_XML, run
// through the data module's queries: creating them when the import window
// shows, emptying them before each processing, and inserting one item or
// instalment row. Failures are handled as the import window expects: most are
// ignored, a refused item row is reported and skipped.

#include <string_view>
#include <vector>

#include "app/Dm.h"
#include "import/LinhaStaging.h"
#include "import/Operador.h"

namespace importacao {

class TabelasStaging {
 public:
  TabelasStaging(app::TDm& dm, Operador& operador) : dm_(dm), operador_(operador) {}

  // Drops this connection's own staging tables (when it has them) and
  // creates them again as temporary tables: another workstation's staging
  // is neither seen nor waited for, and a permanent table of the same name
  // left by an older version is left alone (hidden). A failure to create
  // PARCELA_XML is ignored; one to create IMPORTA_XML shows the store's text
  // in a plain message box. Also creates the table of imported access keys
  // when the database lacks it (a failure there shows in the booking).
  void Criar();
  // "delete from" both tables; failures ignored.
  void Esvaziar();
  // Inserts one item row with bound parameters (floats for the float
  // columns, texts for the rest). When the store refuses it, shows
  // "Erro durante a inserção do Registro!\r" and the store's text and returns
  // false; the row is then missing.
  bool InserirItem(const LinhaStaging& linha);
  // Inserts one instalment row with bound parameters; a failure is ignored.
  void InserirParcela(const LinhaStaging& linha);
  // The same for many rows, in a few multi-row statements. The rows of a
  // statement the store refuses go in one by one as above, so a refused row
  // is reported (items) or ignored (instalments) alone and the others stay.
  void InserirItens(const std::vector<LinhaStaging>& linhas);
  void InserirParcelas(const std::vector<LinhaStaging>& linhas);
  // Reopens qryAbreXML on "select * from IMPORTA_XML"; failures ignored.
  void ReabrirConsulta();

 private:
  // Runs one statement on qryAbreXML; raises the store's error.
  void Executar(std::string_view sql);
  app::TDm& dm_;
  Operador& operador_;
};

}  // namespace importacao
