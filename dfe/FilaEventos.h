#pragma once
// The recipient's conclusive events: the outbox that a booking fills inside
// its own transaction and that is sent afterwards, and the record of the
// events the service registered, from which each invoice's manifestation
// state and days left are read. Tables of the group "dfe_manifestacao":
//
//   DFE_EVENTO_FILA    one row per event waiting to be sent (key + event
//                      code): the justification, the purchase that queued it,
//                      PENDENTE (sent by the next try) or RECUSADO (the
//                      service refused it: kept with its answer, not sent
//                      again by itself, since it would earn the same refusal),
//                      the tries made and the last answer or failure
//   DFE_MANIFESTACAO   one row per event registered (CNPJ + key + event code
//                      + sequence), with the answer and when

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/VersaoTabelas.h"
#include "dfe/ClienteDFe.h"
#include "dfe/Mensagens.h"

namespace dfe {

const app::GrupoTabelas& GrupoManifestacao();
// Brings the group's tables up to date (outside any transaction).
void GarantirTabelasManifestacao(app::Conexao& conexao);

// ---- the outbox -----------------------------------------------------------

struct EventoNaFila {
  std::string chave;
  TipoManifestacao tipo = TipoManifestacao::Confirmacao;
  std::string justificativa;
  std::string compra;  // purchase number that queued it ("" when queued by hand)
  bool recusado = false;
  int tentativas = 0;
  int cStat = 0;          // the service's last answer (0: none yet)
  std::string motivo;     // its text, or why the last try did not reach it
};

// Queues `tipo` for `chave` on the caller's transaction (nothing commits
// here). Keys that are not NF-e (model 55) or fail their checks are not
// queued; an event already queued or registered for the key is not queued
// again. Returns whether a row was written.
bool EnfileirarEvento(app::Conexao& conexao, const std::string& chave, TipoManifestacao tipo,
                      const std::string& compra = {}, const std::string& justificativa = {});

std::vector<EventoNaFila> EventosNaFila(app::Conexao& conexao);

struct ResultadoFila {
  int registrados = 0;  // 135/136/573: the entries ended
  int recusados = 0;    // kept with the service's text
  int adiados = 0;      // not sent or no answer: tried again next time
  std::vector<std::string> erros;  // one line per key, Portuguese
  bool Vazio() const { return registrados + recusados + adiados == 0; }
  std::string Resumo() const;
};

// Sends every pending entry (refused ones stay) in batches of 20 of one
// kind, judging each key by its own answer. Raises nothing.
ResultadoFila EnviarFila(app::Conexao& conexao, ClienteDFe& cliente, std::int64_t agora);

// ---- registered events, state and deadline -------------------------------

// Days the recipient has for the conclusive event, from the authorisation.
inline constexpr int kDiasManifestacao = 180;
inline constexpr int kDiasAviso = 30;

enum class EstadoManifestacao { Nenhuma, Ciencia, Confirmada, Desconhecida, NaoRealizada };
std::string NomeEstado(EstadoManifestacao e);  // "Sem manifestação", "Ciência", "Confirmada", ...

struct Manifestacao {
  EstadoManifestacao estado = EstadoManifestacao::Nenhuma;
  int conclusivos = 0;    // conclusive events registered (at most two: one correction)
  bool naFila = false;    // a conclusive event waits in the outbox
  bool recusadoNaFila = false;
};

Manifestacao LerManifestacao(app::Conexao& conexao, const std::string& cnpj, const std::string& chave);

// Notes an event the service registered (no-op when already noted).
void RegistrarEvento(app::Conexao& conexao, const std::string& cnpj, const std::string& chave, TipoManifestacao tipo,
                     int nSeq, int cStat, const std::string& motivo, std::int64_t agora);

// Whether `tipo` may be sent now for an invoice in `m`: "" when it may,
// otherwise why not (Portuguese). The first conclusive event may be any of
// the three; one correction to another conclusive event is allowed; none
// after that.
std::string ProibicaoEvento(const Manifestacao& m, TipoManifestacao tipo);

// The authorisation moment of a document's XML (protNFe or summary's
// dhRecbto, else the issue date), seconds since 1970 UTC; 0 when unknown.
std::int64_t AutorizacaoDoXml(const std::string& xml);

// Days left of the 180 (negative once overdue), from `autorizacao` to
// `agora` (seconds since 1970 UTC). None when the moment is unknown.
std::optional<int> DiasRestantes(std::int64_t autorizacao, std::int64_t agora);

// Signs and sends `tipo` for each of `chaves`, each judged on its own (the
// rules of ProibicaoEvento, the justification of "Operação não realizada",
// the answer), and notes what was registered. An entry waiting in the
// outbox for a key that now got a conclusive event leaves the outbox.
// Returns how many were registered; the failures in `erros`.
int EnviarConclusivo(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                     TipoManifestacao tipo, const std::string& justificativa, std::vector<std::string>& erros,
                     std::int64_t agora);

// The justification rule of "Operação não realizada": "" when `texto` has 15
// to 255 characters (after trimming), otherwise what to do.
std::string ProblemaNaJustificativa(const std::string& texto);

}  // namespace dfe
