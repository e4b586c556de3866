#pragma once
// One query cycle for a CNPJ, with the service's rate rules built in:
//
// - the control row is taken under a lock for the whole cycle (PostgreSQL:
//   a transaction-scoped advisory lock on the CNPJ, then SELECT ... FOR
//   UPDATE; SQLite: an immediate transaction), so two workstations never
//   query the same CNPJ at once nor ask for the same NSU window twice;
// - no query before the allowed time: the cycle ends without a request and
//   says until when;
// - always continue from the ultNSU returned; 138 stores the documents and
//   goes on while ultNSU < maxNSU (at most kLotesPorCiclo batches);
// - one hour of wait after 137, after ultNSU = maxNSU and after 656.
//
// Everything stored before a failure midway (a batch that did not arrive)
// is kept together with the NSU it reached; a database failure undoes the
// whole cycle.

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
  Ocupado,     // another workstation is querying this CNPJ: no request made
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
  int ilegiveis = 0;        // documents whose XML could not be read (NSUs listed in `erro`)
  std::string ultNSU;
  std::int64_t proximaConsulta = 0;  // seconds since 1970 UTC
  std::string erro;         // what went wrong (Portuguese), when estado is Erro/Ocupado
  std::vector<std::string> chavesNovosResumos;

  // One line for the operator or a cron log.
  std::string Resumo() const;
};

using Relogio = std::function<std::int64_t()>;  // seconds since 1970 UTC
std::int64_t AgoraUtc();

// Runs one cycle for the client's CNPJ. With `manifestarCiencia`, the
// summaries that arrived get "Ciência da Operação" after the documents are
// stored (a failure there is reported in `erro` but keeps the cycle's
// result). Never raises for the service's or the network's faults; raises
// nothing at all: every failure is in the result.
ResultadoCiclo ExecutarCiclo(app::Conexao& conexao, ClienteDFe& cliente, bool manifestarCiencia = false,
                             const Relogio& relogio = AgoraUtc);

// Local time "dd/mm/aaaa hh:mm" of a moment, for messages.
std::string HoraLocal(std::int64_t segundosUtc);

// Sends ciência (or another event) for `chaves` in batches of 20 and marks
// the registered ones. Returns how many were registered; the services'
// refusals are collected in `erros` (one line per key).
int ManifestarEMarcar(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                      TipoManifestacao tipo, std::vector<std::string>& erros, const std::string& justificativa = {});

}  // namespace dfe
