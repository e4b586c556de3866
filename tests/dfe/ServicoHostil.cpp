#include "ServicoHostil.h"

#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <future>
#include <mutex>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"

namespace teste {

struct ServicoHostil::Estado {
  mutable std::mutex m;
  std::function<Plano(const std::string&)> plano;
  int pedidos = 0;
  std::vector<std::string> nsus;
};

namespace {

// Writes `plano`'s answer on `s`, pacing itself on what the socket took.
void Responder(QSslSocket* s, Plano p) {
  if (p.silencio) return;
  const std::int64_t total = static_cast<std::int64_t>(p.corpo.size()) + p.enchimento;
  QByteArray cab = "HTTP/1.1 " + QByteArray::number(p.status) + " Resposta\r\nContent-Type: application/soap+xml; charset=utf-8\r\n";
  cab += QByteArray::fromStdString(p.cabecalhos);
  cab += p.comTamanho ? "Content-Length: " + QByteArray::number(static_cast<qlonglong>(total)) + "\r\n" : QByteArray("Connection: close\r\n");
  cab += "\r\n";
  s->write(cab);
  auto enviados = std::make_shared<std::int64_t>(0);
  auto corpo = std::make_shared<std::string>(std::move(p.corpo));
  // The next `n` bytes of the body: the text, then spaces.
  auto pedaco = [enviados, corpo, total](std::int64_t n) {
    n = std::min(n, total - *enviados);
    QByteArray b;
    b.reserve(static_cast<qsizetype>(n));
    const std::int64_t doTexto = std::max<std::int64_t>(0, std::min<std::int64_t>(n, static_cast<std::int64_t>(corpo->size()) - *enviados));
    if (doTexto > 0) b.append(corpo->data() + *enviados, static_cast<qsizetype>(doTexto));
    b.append(static_cast<qsizetype>(n - doTexto), ' ');
    *enviados += n;
    return b;
  };
  if (p.msPorByte > 0) {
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
  auto bombear = [s, pedaco, enviados, total, fechar] {
    while (*enviados < total && s->bytesToWrite() < (1 << 20)) s->write(pedaco(256 << 10));
    if (*enviados >= total && fechar && s->bytesToWrite() == 0) s->disconnectFromHost();
  };
  QObject::connect(s, &QSslSocket::encryptedBytesWritten, s, bombear);
  bombear();
}

}  // namespace

class ServicoHostil::Linha : public QThread {
 public:
  Linha(std::shared_ptr<Estado> estado, std::promise<int> porta, bool outroNome)
      : estado_(std::move(estado)), porta_(std::move(porta)), outroNome_(outroNome) {}

 protected:
  void run() override {
    const auto& c = Certificados();
    QSslServer servidor;
    ConfigurarServidorTls(servidor, outroNome_ ? c.outroNomePem : c.servidorPem,
                          outroNome_ ? c.outroNomeChave : c.servidorChave, /*exigirCliente=*/false);
    QObject::connect(&servidor, &QTcpServer::pendingConnectionAvailable, [&] {
      while (QTcpSocket* s = servidor.nextPendingConnection()) Atender(static_cast<QSslSocket*>(s));
    });
    servidor.listen(QHostAddress::LocalHost, 0);
    porta_.set_value(servidor.serverPort());
    exec();
  }

 private:
  void Atender(QSslSocket* s) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
      *buffer += s->readAll();
      const auto fimCab = buffer->indexOf("\r\n\r\n");
      if (fimCab < 0) return;
      qsizetype tamanho = 0;
      for (const auto& l : buffer->left(fimCab).split('\n')) {
        const auto dois = l.indexOf(':');
        if (dois > 0 && l.left(dois).trimmed().toLower() == "content-length") tamanho = l.mid(dois + 1).trimmed().toLongLong();
      }
      if (buffer->size() < fimCab + 4 + tamanho) return;
      const std::string corpo = buffer->mid(fimCab + 4, tamanho).toStdString();
      buffer->clear();
      std::function<Plano(const std::string&)> plano;
      {
        std::lock_guard<std::mutex> t(estado_->m);
        ++estado_->pedidos;
        estado_->nsus.push_back(Tag(corpo, "ultNSU"));
        plano = estado_->plano;
      }
      Responder(s, plano ? plano(corpo) : Plano{});
    });
  }

  std::shared_ptr<Estado> estado_;
  std::promise<int> porta_;
  bool outroNome_;
};

ServicoHostil::ServicoHostil(bool outroNome) : estado_(std::make_shared<Estado>()) {
  GarantirAplicacao();
  std::promise<int> p;
  auto f = p.get_future();
  linha_ = std::make_unique<Linha>(estado_, std::move(p), outroNome);
  linha_->start();
  porta_ = f.get();
}

ServicoHostil::~ServicoHostil() {
  linha_->quit();
  linha_->wait();
}

std::string ServicoHostil::Url(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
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
