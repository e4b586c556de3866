/*
 * Sends SOAP messages over mutual TLS and presents Qt's asynchronous network as a blocking call.
 * CriarTransporteTls prepares the certificate, key and authorities once, and the resulting
 * configuration is applied to each request. Postar waits in a local event loop, then either
 * returns the body or raises ErroComunicacao with a text for the operator. The network manager
 * belongs to the thread that created it, so calls must come from that thread.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

#include "dfe/Transporte.h"

namespace dfe {
namespace {

class TransporteQt : public Transporte {
 public:
  TransporteQt(QSslConfiguration ssl, int tempoLimite) : ssl_(std::move(ssl)), tempoLimite_(tempoLimite) {}

  std::string Postar(const std::string& url, const std::string& acao, const std::string& envelope) override {
    QNetworkRequest pedido(QUrl(QString::fromStdString(url)));
    pedido.setSslConfiguration(ssl_);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QString::fromStdString("application/soap+xml; charset=utf-8; action=\"" + acao + "\""));
    // Qt takes milliseconds: 30 seconds becomes 30000. On expiry it aborts the reply, which is why
    // OperationCanceledError is reported as a timeout below.
    pedido.setTransferTimeout(tempoLimite_ * 1000);
    QNetworkReply* resposta = rede_.post(pedido, QByteArray::fromStdString(envelope));
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply that had already finished would not emit the signal again and the loop would never
    // quit. User input is held back meanwhile, so a click cannot start another action during the
    // wait.
    if (!resposta->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray corpo = resposta->readAll();
    // Qt numbers connection and proxy errors below ContentAccessDenied (201) and HTTP errors from
    // there up. A 500 with a body (InternalServerError, 401) is therefore returned, while a
    // timeout (5) raises even if part of a body arrived.
    const auto erro = resposta->error();
    const QString texto = resposta->errorString();
    resposta->deleteLater();
    // A SOAP fault comes with an HTTP error status and a body worth reading.
    if (erro != QNetworkReply::NoError && (corpo.isEmpty() || erro < QNetworkReply::ContentAccessDenied)) {
      std::string m = "Não foi possível falar com o serviço da SEFAZ em " + url + ". ";
      if (erro == QNetworkReply::OperationCanceledError || erro == QNetworkReply::TimeoutError)
        m += "O serviço não respondeu em " + std::to_string(tempoLimite_) + " segundos; tente mais tarde.";
      else if (erro == QNetworkReply::SslHandshakeFailedError)
        m += "A conexão segura foi recusada: confira se o certificado é o da loja e se está válido, e a lista de "
             "autoridades (--dfe-ca).";
      else
        m += "Confira a conexão com a internet e o endereço do serviço.";
      throw ErroComunicacao(m + " (" + texto.toStdString() + ")");
    }
    return corpo.toStdString();
  }

 private:
  QNetworkAccessManager rede_;
  QSslConfiguration ssl_;
  int tempoLimite_;
};

}  // namespace

std::unique_ptr<Transporte> CriarTransporteTls(const Certificado& certificado, const std::string& autoridades,
                                               int tempoLimiteSegundos) {
  if (!QCoreApplication::instance()) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char nome[] = "korvane";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication app(argc, argv);
  }
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setProtocol(QSsl::TlsV1_2OrLater);
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QByteArray pemChave = QByteArray::fromStdString(certificado.ChavePem());
  QSslKey chave(pemChave, QSsl::Rsa, QSsl::Pem);
  // The PEM does not tell this code which algorithm the key uses, so RSA is tried first and
  // elliptic curve next; a QSslKey of the wrong type is null.
  if (chave.isNull()) chave = QSslKey(pemChave, QSsl::Ec, QSsl::Pem);
  if (chave.isNull()) throw nfe::Erro("A chave privada do certificado não pôde ser usada na conexão segura.");
  // The shop's own certificate must come first in the chain, followed by its issuers.
  auto cadeia = QSslCertificate::fromData(QByteArray::fromStdString(certificado.CertificadoPem()));
  cadeia += QSslCertificate::fromData(QByteArray::fromStdString(certificado.CadeiaPem()));
  ssl.setLocalCertificateChain(cadeia);
  ssl.setPrivateKey(chave);
  if (!autoridades.empty()) {
    QFile f(QString::fromStdString(autoridades));
    if (!f.open(QIODevice::ReadOnly))
      throw nfe::Erro("Não foi possível ler a lista de autoridades certificadoras: " + autoridades + ".");
    const auto cas = QSslCertificate::fromData(f.readAll());
    if (cas.isEmpty())
      throw nfe::Erro("O arquivo " + autoridades + " não contém certificados de autoridades em formato PEM.");
    // The file's authorities are added to the existing ones; setting cas alone would drop the
    // system's.
    auto todas = ssl.caCertificates();
    todas += cas;
    ssl.setCaCertificates(todas);
  }
  return std::make_unique<TransporteQt>(std::move(ssl), tempoLimiteSegundos);
}

}  // namespace dfe
