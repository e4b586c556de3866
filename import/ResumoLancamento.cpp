/*
 * Builds the closing message from the summary's own fields; the locale shapes only the total, and
 * new products appear as a count, not their codes.
 */
#include "import/ResumoLancamento.h"

#include "nfe/FormatoNumero.h"

namespace importacao {

std::string ResumoLancamento::Texto(const nfe::Localidade& loc) const {
  return "Nota fiscal " + nNF + " lançada.\n\nFornecedor: " + emitente + "\nItens: " + std::to_string(itens) +
         "\nValor total: R$ " + nfe::FormatarNumero(totalNota, "#,##0.00", loc) + "\nParcelas: " +
         std::to_string(parcelas) + "\nProdutos novos: " + std::to_string(produtosNovos.size());
}

}  // namespace importacao
