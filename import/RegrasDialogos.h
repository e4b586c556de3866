#pragma once
// Rules of the import dialogs that need no table: code padding, the
// "Situação ICMS" table, the suggested sales price. The dialog classes
// (Dialogos.h) apply them to the datasets.

#include <optional>
#include <string>
#include <string_view>

#include "nfe/Localidade.h"
#include "ui/Teclas.h"

namespace importacao {

// The dialogs react to the widget kit's virtual key codes.
namespace tecla = ::ui::tecla;

// Group code on leaving "Grupo": empty stays empty; otherwise "0" in front
// until it is longer than 5 characters (12 gives 000012).
std::string PadronizarGrupo(std::string_view texto);
// Supplier code on leaving "Fornecedor": always padded, empty gives 000000.
std::string PadronizarFornecedor(std::string_view texto);

// What choosing an item of "Situação ICMS" writes into the tax row. Fields
// left empty are not touched ("Não Incidente" changes TRIBUTO alone).
struct SituacaoICMS {
  std::string tributo;
  std::optional<std::string> codStrib;
  std::optional<double> percIcm;
  std::optional<double> percIcm1;
};
// Empty for a text that is not one of the four items.
std::optional<SituacaoICMS> RegraSituacaoICMS(std::string_view item);

// The suggested price "#####0.00" of cost + cost x margin / 100; empty when
// the margin is 0 or less (the shown amount is then left as it is).
std::optional<std::string> PrecoSugerido(double precoCusto, double margem, const nfe::Localidade& loc);

}  // namespace importacao
