#pragma once
// One query cycle for a CNPJ, with the service's rate rules built in:
//
// - the control row is taken as a lease (Repositorio::TomarControle), so two
//   workstations never query the same CNPJ at once nor ask for the same NSU
//   window twice; no transaction stays open while the service is called,
//   so another workstation's staging and booking never wait for a cycle;
// - no query before the allowed time: the cycle ends without a request and
//   says until when;
// - always continue from the ultNSU returned, and only forward: an answer
//   whose ultNSU does not pass the one asked ends the cycle with the hour of
//   wait (the same distNSU is never sent twice); 138 stores the documents
//   and goes on while ultNSU < maxNSU (at most kLotesPorCiclo batches);
// - one hour of wait after 137, after ultNSU = maxNSU and after 656;
// - the whole cycle ends within the time limit of the settings
//   (--dfe-tempo-limite), each call within what is left of it.
//
// Each answer is stored in one short transaction with the NSU it reached:
// what arrived before a failure midway is kept, a database failure undoes
// only the answer being stored. A document that cannot be taken in (not
// base64, too large, unreadable XML, a key that fails its checks, a
// protocol of another key) is kept in DFE_ILEGIVEL with its NSU and why,
// and the cycle goes on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "dfe/ClienteDFe.h"
#include "dfe/Repositorio.h"

namespace dfe {

inline constexpr int kLotesPorCiclo = 20;
inline constexpr std::int64_t kEsperaSegundos = 3600;

enum class EstadoCiclo {
  Consultado,  // the service answered 137 or 138
  Aguardando,  // not yet allowed: no request made
  Ocupado,     // another workstation holds the lease of this CNPJ: no request made
  Bloqueado,   // the service answered 656
  Erro         // the service refused, could not be reached, or the database failed
};

struct ResultadoCiclo {
  EstadoCiclo estado = EstadoCiclo::Erro;
  int cStat = 0;
  std::string xMotivo;
  int lotes = 0;            // requests made
  int documentos = 0;       // docZip received
  int resumos = 0;          // new summaries
  int completas = 0;        // complete invoices stored
  int cancelamentos = 0;
  int manifestadas = 0;     // ciência registered in this cycle
  int ilegiveis = 0;        // documents not taken in (kept in DFE_ILEGIVEL, NSUs listed in `erro`)
  std::string ultNSU;
  std::int64_t proximaConsulta = 0;  // seconds since 1970 UTC
  std::string erro;         // what went wrong (Portuguese), when estado is Erro/Ocupado
  std::vector<std::string> chavesNovosResumos;
  std::vector<std::string> nsusIlegiveis;

  // One line for the operator or a cron log.
  std::string Resumo() const;
};

using Relogio = std::function<std::int64_t()>;  // seconds since 1970 UTC
std::int64_t AgoraUtc();

// Runs one cycle for the client's CNPJ. With `manifestarCiencia`, every
// summary still waiting for ciência (those of this cycle and those whose
// ciência failed before, never a cancelled invoice nor one the service
// refused) gets "Ciência da Operação" after the documents are stored (a
// failure there is reported in `erro` but keeps the cycle's result). Raises
// nothing: every failure is in the result.
ResultadoCiclo ExecutarCiclo(app::Conexao& conexao, ClienteDFe& cliente, bool manifestarCiencia = false,
                             const Relogio& relogio = AgoraUtc);

// Local time "dd/mm/aaaa hh:mm" of a moment, for messages.
std::string HoraLocal(std::int64_t segundosUtc);

// Sends ciência (or another event) for `chaves` in batches of 20 and marks
// the registered ones (573, already registered, counts as registered).
// Each key is judged on its own: one that ChaveAceita refuses is not sent
// and does not hold back the others. A refusal of ciência by the service is
// noted on its row (Repositorio::AnotarRecusaCiencia). Returns how many
// were registered; the failures are collected in `erros` (one line per key).
int ManifestarEMarcar(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                      TipoManifestacao tipo, std::vector<std::string>& erros, const std::string& justificativa = {});

}  // namespace dfe
