#pragma once
// Rules of the import dialogs that need no table: code padding, the
// "Situação ICMS" table, the suggested sales price, the message window's
// centring. The dialog classes (Dialogos.h) apply them to the datasets.

#include <optional>
#include <string>
#include <string_view>

#include "nfe/Localidade.h"

namespace importacao {

// Virtual key codes the dialogs react to.
namespace tecla {
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int F2 = 113;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
}  // namespace tecla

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

struct Retangulo {
  int esquerda = 0;
  int topo = 0;
  int largura = 0;
  int altura = 0;
};
// Position of a window of the given size centred over `area`, each half
// truncated toward zero.
Retangulo Centralizar(const Retangulo& area, int largura, int altura);

}  // namespace importacao
