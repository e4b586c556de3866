#pragma once
// The calls to the national services for one CNPJ: the three distribution
// queries and the recipient's events, over a Transporte.

#include <optional>
#include <string>
#include <vector>

#include "dfe/Certificado.h"
#include "dfe/Configuracao.h"
#include "dfe/Mensagens.h"
#include "dfe/Transporte.h"

namespace dfe {

class ClienteDFe {
 public:
  // `cnpj` is the one queried and the events' author. The references must
  // outlive the client.
  ClienteDFe(const Configuracao& configuracao, std::string cnpj, const Certificado& certificado, Transporte& transporte);

  const std::string& Cnpj() const { return cnpj_; }
  const Configuracao& Config() const { return configuracao_; }
  // Every call ends by `prazo` at the latest (a cycle's deadline); none =
  // each call's own limit only.
  void DefinirPrazo(std::optional<Instante> prazo) { transporte_.DefinirPrazo(prazo); }

  // One distribution query. Raises ErroComunicacao when no answer came and
  // nfe::Erro when the answer cannot be read; a refusal by the service is an
  // answer (its cStat).
  RetornoDistribuicao Consultar(TipoConsulta tipo, const std::string& valor);

  // Sends one signed batch (1 to 20 keys) of the same event. `dhEvento` in
  // Brasília time; "" = now.
  RetornoLoteEvento Manifestar(const std::vector<std::string>& chaves, TipoManifestacao tipo,
                               const std::string& justificativa = {}, std::string dhEvento = {});
  // Sends one signed batch (1 to 20) of events as given; an empty dhEvento
  // is now, the environment and author are the client's.
  RetornoLoteEvento Enviar(std::vector<PedidoEvento> eventos);

 private:
  const Configuracao& configuracao_;
  std::string cnpj_;
  const Certificado& certificado_;
  Transporte& transporte_;
};

// "AAAA-MM-DDThh:mm:ss-03:00" of a moment (seconds since 1970 UTC).
std::string HoraDeBrasilia(std::int64_t segundosUtc);

}  // namespace dfe
