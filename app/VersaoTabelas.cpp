/*
 * Brings a group of tables to the last version the program knows, by running the steps the
 * database still lacks. Control passes through two readings of the recorded version: a cheap one
 * outside any transaction, which settles the up-to-date and too-new cases, and a second one under
 * the transaction's lock, from which the steps to run are decided. Creating the version table, the
 * steps and the row that records the result share one transaction and are confirmed together at
 * the end.
 */
#include "app/VersaoTabelas.h"

#include <variant>

#include "app/Esquema.h"
#include "app/Leiautes.h"

namespace app {
namespace {

// Beside the bookings' lock (1): an upgrade and a booking may run at once,
// two upgrades may not.
constexpr std::int32_t kBloqueioVersao = 2;

const LeiauteTabela& LeiauteVersao() {
  static const LeiauteTabela l{"VersaoTabelas",
                               kTabelaVersao,
                               {Coluna("GRUPO", TipoCampo::Texto, 30), Coluna("VERSAO", TipoCampo::Inteiro),
                                Coluna("ATUALIZADA_EM", TipoCampo::DataHora)},
                               {"GRUPO"},
                               {}};
  return l;
}

// The recorded version, or -1 when the group has no row.
int Registrada(Conexao& conexao, const std::string& grupo) {
  // A database that was never upgraded lacks the version table, and the SELECT below would fail on
  // it.
  if (!conexao.ExisteTabela(kTabelaVersao)) return -1;
  const Valor v =
      conexao.ValorUnico(std::string("SELECT VERSAO FROM ") + kTabelaVersao + " WHERE GRUPO = ?", {grupo});
  if (v.Nulo()) return -1;
  // The number is taken whether the column comes back as integer, real or text: 3, 3.0 and "3" all
  // give 3.
  if (const auto* n = std::get_if<std::int64_t>(&v.dado())) return static_cast<int>(*n);
  if (const auto* d = std::get_if<double>(&v.dado())) return static_cast<int>(*d);
  if (const auto* t = std::get_if<std::string>(&v.dado())) return std::stoi(*t);
  throw nfe::Erro(std::string("A versão das tabelas do grupo ") + grupo + " no banco de dados é ilegível.");
}

}  // namespace

ErroVersaoTabelas::ErroVersaoTabelas(const std::string& grupo, int banco, int programa)
    : nfe::Erro("As tabelas \"" + grupo + "\" deste banco de dados estão na versão " + std::to_string(banco) +
                ", mais nova que a versão " + std::to_string(programa) +
                " que este programa conhece. Atualize o programa nesta estação; nada foi alterado no banco."),
      doBanco(banco),
      doPrograma(programa) {}

int VersaoRegistrada(Conexao& conexao, const std::string& grupo) {
  const int v = Registrada(conexao, grupo);
  // Folds "no row" into 0; AtualizarTabelas calls Registrada directly because it must tell the two
  // apart to choose between UPDATE and INSERT.
  return v < 0 ? 0 : v;
}

int AtualizarTabelas(Conexao& conexao, const GrupoTabelas& grupo) {
  const int atual = grupo.VersaoAtual();
  // Most openings find the database current: no transaction, no lock.
  if (const int v = Registrada(conexao, grupo.nome); v == atual) return v;
  else if (v > atual) throw ErroVersaoTabelas(grupo.nome, v, atual);

  // Declared outside the try so that the handler can still name the step that was running.
  const PassoTabelas* passoEmCurso = nullptr;
  try {
    Transacao transacao(conexao, Conexao::ModoTransacao::TudoOuNada);
    conexao.BloquearAteOFimDaTransacao(kBloqueioVersao);
    const bool temTabela = conexao.ExisteTabela(kTabelaVersao);
    if (!temTabela) CriarTabela(conexao, LeiauteVersao());
    int v = temTabela ? Registrada(conexao, grupo.nome) : -1;  // again, under the lock
    const bool registrada = v >= 0;
    // With steps 1 to 4 and versaoSemRegistro answering 2, the loop below skips 1 and 2 and runs 3
    // and 4; without that function it starts from 0 and runs all four.
    if (!registrada) v = grupo.versaoSemRegistro ? grupo.versaoSemRegistro(conexao) : 0;
    if (v > atual) throw ErroVersaoTabelas(grupo.nome, v, atual);
    // A group already at the last version but without a row does not leave here: it runs no step
    // and gets its row below.
    if (v == atual && registrada) return v;  // another workstation upgraded meanwhile
    for (const PassoTabelas& passo : grupo.passos) {
      if (passo.versao <= v) continue;
      passoEmCurso = &passo;
      passo.aplicar(conexao);
    }
    // Cleared so that a failure while writing the row or confirming is not blamed on the last
    // step.
    passoEmCurso = nullptr;
    const Valor agora = nfe::DataHora::Agora();
    if (registrada)
      conexao.Executar(std::string("UPDATE ") + kTabelaVersao +
                           " SET VERSAO = ?, ATUALIZADA_EM = ? WHERE GRUPO = ?",
                       {atual, agora, grupo.nome});
    else
      conexao.Executar(std::string("INSERT INTO ") + kTabelaVersao +
                           " (GRUPO, VERSAO, ATUALIZADA_EM) VALUES (?, ?, ?)",
                       {grupo.nome, atual, agora});
    transacao.Confirmar();
  } catch (const ErroVersaoTabelas&) {
    // This handler must come first: ErroVersaoTabelas derives from nfe::Erro, so the next one
    // would wrap it in the failed-upgrade message.
    throw;
  } catch (const nfe::Erro& e) {
    const std::string passo =
        passoEmCurso ? " (passo " + std::to_string(passoEmCurso->versao) + ": " + passoEmCurso->descricao + ")" : "";
    throw nfe::Erro("Não foi possível atualizar as tabelas \"" + grupo.nome + "\" para a versão " +
                    std::to_string(atual) + passo +
                    "; o banco de dados ficou como estava. Confira o espaço em disco e as permissões e abra o "
                    "programa de novo (" + e.what() + ")");
  }
  return atual;
}

}  // namespace app
