#pragma once
// A local mock of the national distribution and event services: HTTPS on
// 127.0.0.1 (its own thread and event loop) with the test authority's server
// certificate, refusing every client without a certificate from that
// authority. Each request is checked against the official schemas (and the
// events' signatures); a request that fails is answered 215 and its fault
// kept in Falhas(). The distribution answers follow a script; the event
// service judges every valid event as the real one does (135, 573 for the
// same event again, one correction of a conclusive event) unless told
// otherwise per key; a key query (consChNFe) answers what it was given.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RespostasTeste.h"

class QSslSocket;

namespace teste {

struct PedidoHttp {
  std::string caminho, tipo, corpo;  // path, Content-Type, body
};

// A test server over TLS on 127.0.0.1, in a thread with its own event loop:
// `atender` gets, on that thread, each request read whole and the socket to
// answer on. The certificate is the test authority's for 127.0.0.1 (or, with
// `outroNome`, for another host name); with `exigirCliente`, a client must
// show a certificate of the test authority. Stops with the object.
class ServidorTls {
 public:
  using Atender = std::function<void(QSslSocket*, const PedidoHttp&)>;
  ServidorTls(bool outroNome, bool exigirCliente, Atender atender);
  ~ServidorTls();
  ServidorTls(const ServidorTls&) = delete;
  ServidorTls& operator=(const ServidorTls&) = delete;
  int Porta() const { return porta_; }

 private:
  class Linha;
  std::unique_ptr<Linha> linha_;
  int porta_ = 0;
};

// The errors of `xml` against a schema file; "" when valid.
std::string ValidarEsquema(const std::string& xml, const std::string& esquema);

// A core application object for tests without windows (Qt Network needs one).
void GarantirAplicacao();

class ServicoSimulado {
 public:
  ServicoSimulado();
  ~ServicoSimulado();
  ServicoSimulado(const ServicoSimulado&) = delete;
  ServicoSimulado& operator=(const ServicoSimulado&) = delete;

  std::string UrlDistribuicao() const;
  std::string UrlEvento() const;

  // The next distribution answers, in order (RespostasTeste.h); once they
  // run out, every query gets 137.
  void Enfileirar(std::string resposta);
  // Holds every answer for `ms` milliseconds (to overlap two workstations).
  void DefinirAtraso(int ms);

  // The event service answers `cStat` for `chave` (135 for the others).
  void DefinirResultadoEvento(const std::string& chave, int cStat);
  // The event service answers `cStat` for the whole lot (0: processes it).
  void DefinirResultadoLote(int cStat);

  int PedidosDistribuicao() const;
  int PedidosEvento() const;
  std::vector<std::string> NsusPedidos() const;        // ultNSU of each distNSU query
  std::vector<std::string> ChavesManifestadas() const; // keys of the registered events (135)
  std::vector<std::string> ChavesEnviadas() const;     // keys of every event received
  std::vector<std::string> Falhas() const;             // schema, signature or protocol faults
  std::string Recebido() const;                        // every request's body, joined

  // consChNFe: the key's document (answered 138), or a cStat (632, 640...);
  // an unknown key is answered 217.
  void DefinirNotaPorChave(const std::string& chave, DocTeste documento);
  void DefinirRespostaChave(const std::string& chave, int cStat);
  int ConsultasChave() const;
  // The events registered for a key: "210200/1", ...
  std::vector<std::string> EventosRegistrados(const std::string& chave) const;

  struct Estado;

 private:
  std::shared_ptr<Estado> estado_;
  std::unique_ptr<ServidorTls> servidor_;
};

}  // namespace teste
