/*
 * Upgrades the table groups one after another on one connection. An exception from one skips those
 * after it, while the groups already finished keep their new version.
 */
#include "programa/Tabelas.h"

#include "app/VersaoTabelas.h"
#include "dfe/FilaEventos.h"
#include "dfe/Repositorio.h"
#include "import/Embalagens.h"
#include "import/NotasImportadas.h"
#include "lancadas/NotasLancadas.h"

namespace programa {

void PrepararTabelasDaFerramenta(app::Conexao& conexao) {
  app::AtualizarTabelas(conexao, importacao::GrupoNotasImportadas());
  app::AtualizarTabelas(conexao, importacao::GrupoEmbalagens());
  dfe::Repositorio(conexao).GarantirTabelas();
  dfe::GarantirTabelasManifestacao(conexao);
  app::AtualizarTabelas(conexao, lancadas::GrupoNotasLancadas());
}

}  // namespace programa
