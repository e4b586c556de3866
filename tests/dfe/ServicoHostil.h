#pragma once
// A hostile distribution service on 127.0.0.1 over real TLS (its own thread
// and event loop): each request gets what the test's plan says, including
// what a real service never sends: a body dripped one byte at a time,
// silence, a gigabyte generated as a stream (never held in memory), with or
// without its length, a redirect, an error page. Client certificates are
// not asked for; the server's certificate is the test authority's, for
// 127.0.0.1 or, on request, for another host name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace teste {

class ServidorTls;

struct Plano {
  int status = 200;
  std::string cabecalhos;         // extra header lines, each ending in "\r\n"
  std::string corpo;              // sent first
  std::int64_t enchimento = 0;    // then this many bytes of filler, generated as they go
  bool comTamanho = true;         // Content-Length (of corpo + enchimento); else closed at the end
  int msPorByte = 0;              // > 0: the body dripped one byte every this many ms
  bool silencio = false;          // reads the request and never answers
};

class ServicoHostil {
 public:
  // `outroNome`: the server shows a certificate for another host name.
  explicit ServicoHostil(bool outroNome = false);
  ~ServicoHostil();
  ServicoHostil(const ServicoHostil&) = delete;
  ServicoHostil& operator=(const ServicoHostil&) = delete;

  std::string Url(const std::string& caminho = "/dist") const;
  // Called (on the server's thread) for each request with its body.
  void DefinirPlano(std::function<Plano(const std::string& corpo)> plano);
  int Pedidos() const;
  std::vector<std::string> NsusPedidos() const;  // ultNSU of each distNSU request

  struct Estado;

 private:
  std::shared_ptr<Estado> estado_;
  std::unique_ptr<ServidorTls> servidor_;
};

}  // namespace teste
