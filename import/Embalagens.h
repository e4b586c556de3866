#pragma once
// The supplier's packaging as the shop learnt it: for one supplier, one of
// its item codes (its cProd, or the barcode when it gives no code) and one
// of its units, how many of the shop's units one supplier unit holds
// ("1 CX = 12 UN") and the shop's product it went to. A booking keeps the
// factor of each item it booked; the next invoice of that supplier gets it
// proposed, and no other supplier's does. Kept in KORVANE_EMBALAGEM, a table
// the tool owns (group "embalagens" of app/VersaoTabelas.h), on both engines.

#include <optional>
#include <string>
#include <string_view>

#include "app/VersaoTabelas.h"
#include "import/ResumoLancamento.h"

namespace app {
class Conexao;
}

namespace importacao {

inline constexpr std::string_view kTabelaEmbalagens = "KORVANE_EMBALAGEM";

struct Embalagem {
  std::string fornecedor;  // Acadforn.CODIGO
  std::string codigo;      // the supplier's code of the item (or its EAN)
  std::string unidade;     // the supplier's unit (uCom), as EmbalagemUnidade gives it
  double fator = 1;        // shop units in one supplier unit (above zero)
  std::string produto;     // the shop's product it went to
};

const app::GrupoTabelas& GrupoEmbalagens();
// Creates the table when missing (AtualizarTabelas). Raises nfe::Erro as
// AtualizarTabelas does.
void GarantirEmbalagens(app::Conexao& conexao);

// The unit as kept: trimmed, upper case ("Rl " and "RL" are one unit).
std::string EmbalagemUnidade(std::string_view unidade);

// The packaging remembered for this supplier, code and unit; nothing when
// none is (or the table does not exist yet). Reads only; raises the store's
// errors.
std::optional<Embalagem> EmbalagemLembrada(app::Conexao& conexao, const std::string& fornecedor,
                                           const std::string& codigo, std::string_view unidade);

// Keeps `e` (replacing what was kept for its supplier, code and unit). A
// factor that is not above zero, or an empty supplier or code, is not kept.
// Runs on the caller's transaction; raises the store's errors.
void LembrarEmbalagem(app::Conexao& conexao, const Embalagem& e);

// "1 CX = 12 UN": the factor as the operator confirms it (up to four places).
std::string TextoEmbalagem(std::string_view unidadeFornecedor, double fator, std::string_view unidadeLoja);

// The booking hook that keeps the factor of every item the booking stored
// (the staged rows, read on the booking's connection): what the operator
// confirmed is what the next invoice of the supplier proposes.
GanchoLancamento GanchoEmbalagens();

}  // namespace importacao
