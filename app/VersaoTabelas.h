#pragma once
// The version of the tables the tool itself owns (beside the suite's), per
// group of tables ("importacao", "dfe", ...), kept in KORVANE_VERSAO.
//
// A group is a list of steps numbered 1, 2, ... ; step N turns the tables of
// version N-1 into those of version N (step 1 creates them from nothing).
// AtualizarTabelas brings the database to the group's last step:
// - no row for the group: version 0, or the group's `versaoSemRegistro` when
//   its tables are already there (a database written before versions were
//   recorded);
// - older: the missing steps run in one transaction with the new version;
//   any failure rolls the whole upgrade back (the database stays as it was)
//   and raises nfe::Erro naming the group and the step;
// - newer than the program knows: raises ErroVersaoTabelas naming both
//   versions, changing nothing;
// - equal: nothing is written.
// Several workstations may open the database at once: the upgrade runs under
// the database-wide lock of bookings' kind and reads the version again there.

#include <functional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "nfe/Erro.h"

namespace app {

inline constexpr const char* kTabelaVersao = "KORVANE_VERSAO";

struct PassoTabelas {
  int versao = 0;
  std::string descricao;
  std::function<void(Conexao&)> aplicar;
};

struct GrupoTabelas {
  std::string nome;
  std::vector<PassoTabelas> passos;  // versions 1, 2, ... in order
  // The version a database holds whose tables exist but have no recorded
  // version (null: none is assumed; then the group's tables are created).
  std::function<int(Conexao&)> versaoSemRegistro;

  int VersaoAtual() const { return passos.empty() ? 0 : passos.back().versao; }
};

class ErroVersaoTabelas : public nfe::Erro {
 public:
  ErroVersaoTabelas(const std::string& grupo, int doBanco, int doPrograma);
  int doBanco;
  int doPrograma;
};

// The version recorded for `grupo` (0 when none).
int VersaoRegistrada(Conexao& conexao, const std::string& grupo);

// See the header comment. Returns the version the database holds afterwards.
int AtualizarTabelas(Conexao& conexao, const GrupoTabelas& grupo);

}  // namespace app
