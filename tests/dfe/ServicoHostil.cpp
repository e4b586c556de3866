/*
 * Answers each request with whatever the test's plan says, well formed or not. The server thread
 * records the request and copies the plan under the mutex, then Responder writes the header and
 * streams the body. The test thread sets plans and reads counters through the same shared state.
 */
#include "ServicoHostil.h"

#include <QSslSocket>
#include <QTimer>
#include <mutex>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"

namespace teste {

// Shared by the test thread and the server thread, so each access holds the mutex.
struct ServicoHostil::Estado {
  mutable std::mutex m;
  std::function<Plano(const std::string&)> plano;
  int pedidos = 0;
  std::vector<std::string> nsus;
};

namespace {

// Writes `plano`'s answer on `s`, pacing itself on what the socket took.
void Responder(QSslSocket* s, Plano p) {
  // Nothing is written and the connection is left open, so the client has to give up by its own
  // timeout.
  if (p.silencio) return;
  const std::int64_t total = static_cast<std::int64_t>(p.corpo.size()) + p.enchimento;
  QByteArray cab = "HTTP/1.1 " + QByteArray::number(p.status) + " Resposta\r\nContent-Type: application/soap+xml; charset=utf-8\r\n";
  cab += QByteArray::fromStdString(p.cabecalhos);
  cab += p.comTamanho ? "Content-Length: " + QByteArray::number(static_cast<qlonglong>(total)) + "\r\n" : QByteArray("Connection: close\r\n");
  cab += "\r\n";
  s->write(cab);
  // The callbacks below outlive this function and are copied into connections. The shared pointers
  // make all copies work on one counter and one body.
  auto enviados = std::make_shared<std::int64_t>(0);
  auto corpo = std::make_shared<std::string>(std::move(p.corpo));
  // The next `n` bytes of the body: the text, then spaces.
  auto pedaco = [enviados, corpo, total](std::int64_t n) {
    n = std::min(n, total - *enviados);
    QByteArray b;
    b.reserve(static_cast<qsizetype>(n));
    // How much of this piece still comes from the text. With a 10-byte body and 100 of filler, the
    // first call is cut to n = 110, takes 10 bytes of text and adds 100 spaces; later calls get 0
    // here.
    const std::int64_t doTexto = std::max<std::int64_t>(0, std::min<std::int64_t>(n, static_cast<std::int64_t>(corpo->size()) - *enviados));
    if (doTexto > 0) b.append(corpo->data() + *enviados, static_cast<qsizetype>(doTexto));
    b.append(static_cast<qsizetype>(n - doTexto), ' ');
    *enviados += n;
    return b;
  };
  if (p.msPorByte > 0) {
    // The socket owns the timer, so the drip ends when the connection is deleted.
    auto* t = new QTimer(s);
    QObject::connect(t, &QTimer::timeout, s, [s, pedaco, enviados, total, t] {
      if (*enviados >= total) {
        t->stop();
        return;
      }
      s->write(pedaco(1));
    });
    t->start(p.msPorByte);
    return;
  }
  const bool fechar = !p.comTamanho;
  // Queues pieces of 256 KiB while less than 1 MiB is waiting, and runs again whenever the socket
  // has written some. This keeps a huge body from building up in memory. Without Content-Length
  // the closing marks the end, so it waits for an empty queue.
  auto bombear = [s, pedaco, enviados, total, fechar] {
    while (*enviados < total && s->bytesToWrite() < (1 << 20)) s->write(pedaco(256 << 10));
    if (*enviados >= total && fechar && s->bytesToWrite() == 0) s->disconnectFromHost();
  };
  QObject::connect(s, &QSslSocket::encryptedBytesWritten, s, bombear);
  bombear();
}

}  // namespace

ServicoHostil::ServicoHostil(bool outroNome) : estado_(std::make_shared<Estado>()) {
  auto estado = estado_;
  // The handler holds its own reference to the state and does not touch the ServicoHostil object.
  servidor_ = std::make_unique<ServidorTls>(outroNome, /*exigirCliente=*/false, [estado](QSslSocket* s, const PedidoHttp& p) {
    std::function<Plano(const std::string&)> plano;
    {
      std::lock_guard<std::mutex> t(estado->m);
      ++estado->pedidos;
      estado->nsus.push_back(Tag(p.corpo, "ultNSU"));
      plano = estado->plano;
    }
    // Called after the lock is released, so a plan may use the service's own methods without a
    // deadlock. With no plan set, the default one gives an empty 200 answer.
    Responder(s, plano ? plano(p.corpo) : Plano{});
  });
}

ServicoHostil::~ServicoHostil() = default;

std::string ServicoHostil::Url(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(servidor_->Porta()) + caminho;
}

void ServicoHostil::DefinirPlano(std::function<Plano(const std::string&)> plano) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->plano = std::move(plano);
}

int ServicoHostil::Pedidos() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->pedidos;
}

std::vector<std::string> ServicoHostil::NsusPedidos() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->nsus;
}

}  // namespace teste
