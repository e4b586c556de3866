/*
 * Plain rules on text and numbers behind the import dialogs. The functions work on their arguments
 * alone and keep no state, so they can be called in any order.
 */
#include "import/RegrasDialogos.h"

#include "import/Formatos.h"
#include "nfe/Texto.h"

namespace importacao {

std::string PadronizarGrupo(std::string_view texto) {
  if (texto.empty()) return {};
  return nfe::texto::CompletarComZeros(texto, 6);
}

std::string PadronizarFornecedor(std::string_view texto) { return nfe::texto::CompletarComZeros(texto, 6); }

std::optional<SituacaoICMS> RegraSituacaoICMS(std::string_view item) {
  if (item == "Isento") return SituacaoICMS{"Isento", "040", 0.0, 0.0};
  if (item == "Subst. Tributária") return SituacaoICMS{"Subst. Tributária", "060", 0.0, 0.0};
  if (item == "Tributado") return SituacaoICMS{"Tributado", "000", 17.0, 17.0};
  if (item == "Não Incidente") return SituacaoICMS{"Não Incidente", std::nullopt, std::nullopt, std::nullopt};
  return std::nullopt;
}

std::optional<std::string> PrecoSugerido(double precoCusto, double margem, const nfe::Localidade& loc) {
  // Written as a negated test so that a NaN margin also ends here; margem <= 0 would let it
  // through.
  if (!(margem > 0)) return std::nullopt;
  // The margin is a percentage on top of cost: cost 50 and margin 30 give 50 + 15 = 65.
  return FormatarCasas(precoCusto + precoCusto * margem / 100, 2, loc);
}

}  // namespace importacao
