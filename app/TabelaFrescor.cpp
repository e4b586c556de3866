/*
 * Takes a snapshot of the connection's transaction serial and the table's write mark; the row
 * counts as fresh while both still match inside a transaction.
 */
#include "app/TabelaFrescor.h"

#include "app/ConexaoInterna.h"

namespace app {

void FrescorDaLinha::Marcar(const std::string& tabela) {
  const auto& impl = conexao_->interno();
  transacao_ = impl.transacao ? impl.serialTransacao : 0;
  marca_ = impl.MarcaDaTabela(tabela);
}

bool FrescorDaLinha::Fresca(const std::string& tabela) const {
  const auto& impl = conexao_->interno();
  return impl.transacao && transacao_ == impl.serialTransacao &&
         marca_ == impl.MarcaDaTabela(tabela);
}

}  // namespace app
