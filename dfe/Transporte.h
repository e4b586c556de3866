#pragma once
// How a SOAP message reaches the service: behind an interface so that the
// query cycle's rules are tested with a scripted transport as well as over
// real TLS.

#include <memory>
#include <string>

#include "dfe/Certificado.h"
#include "nfe/Erro.h"

namespace dfe {

// The service could not be reached or did not answer in time.
class ErroComunicacao : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

class Transporte {
 public:
  virtual ~Transporte() = default;
  // Posts `envelope` (SOAP 1.2, `acao` in the content type) to `url` and
  // returns the answer's body, whatever its HTTP status (a SOAP fault comes
  // with 500). Raises ErroComunicacao when no answer arrived.
  virtual std::string Postar(const std::string& url, const std::string& acao, const std::string& envelope) = 0;
};

// Mutual TLS over Qt Network: the shop's certificate as the client's, the
// server verified against the system's authorities plus `autoridades` (a PEM
// file; "" for none), TLS 1.2 or later, `tempoLimiteSegundos` per call.
// Raises nfe::Erro when the certificate's key or the authorities file cannot
// be used. A core application object is created when there is none.
std::unique_ptr<Transporte> CriarTransporteTls(const Certificado& certificado, const std::string& autoridades,
                                               int tempoLimiteSegundos);

}  // namespace dfe
