/*
 * Gives each table its own in-memory SQLite connection under a numbered name, then creates the
 * table there and applies the layout.
 */
#include "app/TabelaMemoria.h"

#include <atomic>

#include "app/Esquema.h"

namespace app {
namespace detalhe {

DonoConexaoMemoria::DonoConexaoMemoria(const nfe::Localidade& localidade) {
  static std::atomic<int> contador{0};
  memoria = std::make_unique<Conexao>(":memory:", "KORVANE_MEMORIA_" + std::to_string(++contador), localidade);
}

}  // namespace detalhe

TabelaMemoria::TabelaMemoria(const LeiauteTabela& leiaute, std::string nome, const nfe::Localidade& localidade)
    : detalhe::DonoConexaoMemoria(localidade),
      Tabela(*memoria, leiaute.tabela, nome.empty() ? leiaute.conjunto : std::move(nome)) {
  CriarTabela(*memoria, leiaute);
  DefinirLeiaute(leiaute);
}

// Closes while `memoria` still exists: the bases go after this body, Tabela first.
TabelaMemoria::~TabelaMemoria() { Close(); }

}  // namespace app
