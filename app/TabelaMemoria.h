#pragma once
// A table that lives only in memory (the data module's `Resultado`): a
// Tabela over a private in-memory SQLite database, whatever engine the
// suite's tables are on. Empty when created.

#include <memory>
#include <string>
#include <vector>

#include "app/Leiautes.h"
#include "app/Tabela.h"
#include "nfe/Localidade.h"

namespace app {

namespace detalhe {
// Owns the private connection; a base so it exists before the Tabela base.
struct DonoConexaoMemoria {
  explicit DonoConexaoMemoria(const nfe::Localidade& localidade);
  std::unique_ptr<Conexao> memoria;
};
}  // namespace detalhe

class TabelaMemoria : private detalhe::DonoConexaoMemoria, public Tabela {
 public:
  // Creates the table with `leiaute`'s fields (which must outlive it). Texts
  // written to number and date fields are read with `localidade`.
  explicit TabelaMemoria(const LeiauteTabela& leiaute, std::string nome = {},
                         const nfe::Localidade& localidade = nfe::Localidade::Sistema());
  ~TabelaMemoria() override;
};

}  // namespace app
