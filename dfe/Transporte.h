#pragma once
// How a SOAP message reaches the service: behind an interface so that the
// query cycle's rules are tested with a scripted transport as well as over
// real TLS.
//
// What the service sends is untrusted: every call ends by its deadline
// (connecting, the TLS handshake, sending and receiving together), the
// answer is read into a buffer of at most kLimiteResposta bytes, and a
// redirect is an error, never followed.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "dfe/Certificado.h"
#include "nfe/Erro.h"

namespace dfe {

// The largest answer body read (compressed documents included): the
// service's real answers stay under 3 MB.
inline constexpr std::size_t kLimiteResposta = 16u << 20;

using Instante = std::chrono::steady_clock::time_point;

// The service could not be reached, did not answer in time, or its answer
// was refused before being read (too large, a redirect, an HTTP error page).
class ErroComunicacao : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

class Transporte {
 public:
  virtual ~Transporte() = default;
  // Posts `envelope` (SOAP 1.2, `acao` in the content type) to `url` and
  // returns the answer's body when it is one to read: HTTP 200, or an error
  // status carrying a SOAP envelope (a SOAP fault comes with 500). Raises
  // ErroComunicacao when no such answer arrived by the call's deadline.
  virtual std::string Postar(const std::string& url, const std::string& acao, const std::string& envelope) = 0;

  // From now on no call ends later than `prazo` (a cycle's deadline); none =
  // only each call's own limit.
  void DefinirPrazo(std::optional<Instante> prazo) { prazo_ = prazo; }
  const std::optional<Instante>& Prazo() const { return prazo_; }

 private:
  std::optional<Instante> prazo_;
};

// Mutual TLS over Qt Network: the shop's certificate as the client's, the
// server verified against the system's authorities plus `autoridades` (a PEM
// file; "" for none), TLS 1.2 or later, `tempoLimiteSegundos` per call.
// Raises nfe::Erro when the certificate's key or the authorities file cannot
// be used. A core application object is created when there is none.
std::unique_ptr<Transporte> CriarTransporteTls(const Certificado& certificado, const std::string& autoridades,
                                               int tempoLimiteSegundos);

}  // namespace dfe
