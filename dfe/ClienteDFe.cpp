/*
 * Builds the message for a distribution query or an event batch, posts it through the shared
 * Transporte and returns the parsed answer. Manifestar only shapes its keys into events; Enviar
 * completes, signs and posts them. Nothing is retried or caught here, so a failure passes to the
 * caller.
 */
#include "dfe/ClienteDFe.h"

#include <chrono>
#include <ctime>

#include "dfe/Assinatura.h"

namespace dfe {

ClienteDFe::ClienteDFe(const Configuracao& configuracao, std::string cnpj, const Certificado& certificado,
                       Transporte& transporte)
    : configuracao_(configuracao), cnpj_(std::move(cnpj)), certificado_(certificado), transporte_(transporte) {}

RetornoDistribuicao ClienteDFe::Consultar(TipoConsulta tipo, const std::string& valor) {
  PedidoDistribuicao p{configuracao_.ambiente, configuracao_.uf, cnpj_, tipo, valor};
  const std::string resposta =
      transporte_.Postar(configuracao_.UrlDistribuicao(), kAcaoDistribuicao, EnvelopeDistribuicao(MontarDistDFeInt(p)));
  return LerRetornoDistribuicao(resposta);
}

std::string HoraDeBrasilia(std::int64_t segundosUtc) {
  // Brasília has kept UTC-3 all year since 2019; the event services want the
  // offset written out.
  const std::time_t t = static_cast<std::time_t>(segundosUtc - 3 * 3600);
  std::tm tm{};
  // The three hours are already subtracted, so the moment must be broken down as UTC; local time
  // would shift it again. Moment 10800 gives 1970-01-01T00:00:00-03:00.
  gmtime_r(&t, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return b;
}

RetornoLoteEvento ClienteDFe::Manifestar(const std::vector<std::string>& chaves, TipoManifestacao tipo,
                                         const std::string& justificativa, std::string dhEvento) {
  std::vector<PedidoEvento> eventos;
  for (const auto& c : chaves) eventos.push_back({configuracao_.ambiente, cnpj_, c, tipo, justificativa, dhEvento, 1});
  return Enviar(std::move(eventos));
}

RetornoLoteEvento ClienteDFe::Enviar(std::vector<PedidoEvento> eventos) {
  // One reading of the clock serves the whole batch: events without a dhEvento share it, and
  // idLote is the same second.
  const auto agora = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (auto& e : eventos) {
    // Whatever the caller set here is overwritten, so one batch cannot mix environments or
    // authors.
    e.ambiente = configuracao_.ambiente;
    e.cnpj = cnpj_;
    if (e.dhEvento.empty()) e.dhEvento = HoraDeBrasilia(agora);
  }
  const std::string idLote = std::to_string(agora);
  const std::string assinado = AssinarEventos(MontarEnvEvento(eventos, idLote), certificado_);
  // The signed document goes inside the envelope without its XML declaration.
  const std::string corpo = assinado.substr(assinado.find("?>") + 2);
  return LerRetornoEvento(transporte_.Postar(configuracao_.UrlEvento(), kAcaoEvento, EnvelopeEvento(corpo)));
}

}  // namespace dfe
