/*
 * Sends SOAP envelopes over mutual TLS with Qt Network and makes its signal-driven calls look like
 * one blocking function. The factory prepares the TLS configuration once, from the certificate's
 * PEM texts and the authorities file, and the transport puts it on the request of every call.
 * During a call, signal handlers fill local variables (body, flags, TLS errors) while a nested
 * event loop runs until the reply finishes or is aborted. Those variables are then judged in a
 * fixed order, size and deadline before Qt's own error, because an abort also shows up as an
 * error.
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

#include <algorithm>

#include "dfe/Transporte.h"

namespace dfe {
namespace {

// Why the TLS handshake failed, from the certificate errors Qt met on the
// server's side (none: the server turned ours down).
std::string CausaTls(const QList<QSslError>& erros, const QString& texto) {
  // The whole list is searched for a name mismatch first, so its more specific advice wins even
  // when Qt lists another error before it; otherwise the first error supplies the text.
  for (const auto& e : erros)
    if (e.error() == QSslError::HostNameMismatch)
      return "O certificado apresentado pelo serviço é de outro endereço (nome do servidor diferente do chamado): "
             "confira o endereço do serviço (--dfe-url-distribuicao, --dfe-url-evento).";
  if (!erros.isEmpty())
    return "O certificado do serviço não é de uma autoridade confiável (" + erros.front().errorString().toStdString() +
           "): confira a lista de autoridades certificadoras (--dfe-ca) e a data do computador.";
  (void)texto;
  return "O serviço recusou o certificado da loja: confira se é o certificado A1 da loja, emitido por uma autoridade "
         "ICP-Brasil, e se está dentro da validade.";
}

class TransporteQt : public Transporte {
 public:
  TransporteQt(QSslConfiguration ssl, int tempoLimite) : ssl_(std::move(ssl)), tempoLimite_(tempoLimite) {}

  // Blocks the calling thread until the answer is complete or refused. The handlers capture this
  // function's locals by reference, so they may only run while it does.
  std::string Postar(const std::string& url, const std::string& acao, const std::string& envelope) override {
    const std::string onde = "Não foi possível falar com o serviço da SEFAZ em " + url + ". ";
    const Instante inicio = std::chrono::steady_clock::now();
    Instante fim = inicio + std::chrono::seconds(tempoLimite_);
    // The earlier limit wins. With 60 seconds per call and 20 left in the cycle, `fim` falls 20
    // seconds from now and `peloCiclo` is true, which later picks the message that blames the
    // cycle and not the service.
    const bool peloCiclo = Prazo() && *Prazo() < fim;
    if (peloCiclo) fim = *Prazo();
    // The cast drops fractions, so less than one millisecond left counts as 0 and the call is
    // refused before anything is sent.
    const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(fim - inicio).count();
    if (restante <= 0)
      throw ErroComunicacao(onde + "O tempo limite da consulta (" + std::to_string(tempoLimite_) +
                            " segundos) acabou antes desta chamada; tente mais tarde.");

    QNetworkRequest pedido(QUrl(QString::fromStdString(url)));
    pedido.setSslConfiguration(ssl_);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QString::fromStdString("application/soap+xml; charset=utf-8; action=\"" + acao + "\""));
    // A redirect is reported, never followed: a POST would come back as a GET
    // to wherever the answer points.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The body is read as sent: no decompression whose output nobody bounds.
    pedido.setRawHeader("Accept-Encoding", "identity");
    pedido.setTransferTimeout(0);  // the deadline below covers silence too

    std::unique_ptr<QNetworkReply> resposta(rede_.post(pedido, QByteArray::fromStdString(envelope)));
    // Qt holds at most 1 MiB unread and takes more from the connection as `ler` drains it, so
    // memory use is governed by the limit on `corpo`.
    resposta->setReadBufferSize(1 << 20);
    QByteArray corpo;
    bool grande = false, expirou = false;
    QList<QSslError> errosSsl;
    QEventLoop laco;
    QNetworkReply* r = resposta.get();
    auto ler = [&] {
      if (grande) return;
      // Asks for up to one byte beyond the limit. With 16777216 bytes already read it still asks
      // for 1: if that byte comes the answer is too large, while an answer of exactly the limit
      // passes.
      corpo += r->read(static_cast<qint64>(kLimiteResposta) + 1 - corpo.size());
      if (corpo.size() > static_cast<qsizetype>(kLimiteResposta)) {
        grande = true;
        // Aborting makes the reply finish, which ends the loop below; the flag is set first so
        // that signals raised by the abort find it.
        r->abort();
      }
    };
    // A declared length over the limit ends the call before the body is read. The header may be
    // absent or wrong, so `ler` still counts the bytes that really arrive.
    QObject::connect(r, &QNetworkReply::metaDataChanged, &laco, [&] {
      const QVariant n = r->header(QNetworkRequest::ContentLengthHeader);
      if (n.isValid() && n.toLongLong() > static_cast<qint64>(kLimiteResposta)) {
        grande = true;
        r->abort();
      }
    });
    QObject::connect(r, &QNetworkReply::readyRead, &laco, ler);
    // The errors are only collected for the message. As nothing tells Qt to ignore them, the
    // handshake still fails.
    QObject::connect(r, &QNetworkReply::sslErrors, &laco, [&](const QList<QSslError>& e) { errosSsl += e; });
    // With TLS 1.3 the server judges our certificate after our side of the
    // handshake has finished: its refusal is a connection closed at once.
    bool cifrado = false;
    QObject::connect(r, &QNetworkReply::encrypted, &laco, [&] { cifrado = true; });
    QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer relogio;
    relogio.setSingleShot(true);
    // The flag tells this abort apart from other failures once the loop has ended.
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
      expirou = true;
      r->abort();
    });
    // The cap of 3600000 ms (one hour) keeps the value within the timer's int.
    relogio.start(static_cast<int>(std::min<long long>(restante, 3600000)));
    // A reply that has already finished would not emit `finished` again, and the loop would wait
    // for the timer. User input is held back so that the operator cannot start another action from
    // a window during the wait.
    if (!r->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
    relogio.stop();
    // Collects what was still buffered when the reply finished. This last read can also go over
    // the limit, so `grande` is tested after it.
    if (!grande && !expirou) ler();
    const auto erro = r->error();
    const QString texto = r->errorString();
    // Stays 0 when no HTTP status line arrived, which the TLS 1.3 test below relies on.
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // All that is needed has been copied out by now; the handlers are cut off before the reply is
    // destroyed.
    r->disconnect();
    resposta.reset();

    if (grande)
      throw ErroComunicacao("O serviço da SEFAZ em " + url + " mandou uma resposta maior que " +
                            std::to_string(kLimiteResposta >> 20) +
                            " MB, que não foi lida; nada dela foi guardado. Tente mais tarde; se continuar, confira o "
                            "endereço do serviço.");
    if (expirou)
      throw ErroComunicacao(onde + (peloCiclo ? "A consulta chegou ao seu tempo limite (" + std::to_string(tempoLimite_) +
                                                    " segundos, --dfe-tempo-limite) sem a resposta por inteiro"
                                              : "O serviço não respondeu por inteiro em " + std::to_string(tempoLimite_) +
                                                    " segundos (--dfe-tempo-limite)") +
                            "; nada desta resposta foi guardado. Tente mais tarde.");
    if (status >= 300 && status < 400)
      throw ErroComunicacao(onde + "O serviço respondeu com um redirecionamento (HTTP " + std::to_string(status) +
                            "), que não é seguido: confira o endereço do serviço.");
    // A SOAP fault comes with an HTTP error status and a body worth reading;
    // an error page is not an answer.
    const bool envelopeSoap = corpo.contains("Envelope");
    // A 500 whose body holds an envelope goes through to the caller, while a 500 with an HTML page
    // raises. A 200 cut off midway has an error and a status below 400, so its partial body is
    // never returned.
    if (erro != QNetworkReply::NoError && !(status >= 400 && envelopeSoap)) {
      std::string m = onde;
      if (erro == QNetworkReply::SslHandshakeFailedError || !errosSsl.isEmpty())
        m += CausaTls(errosSsl, texto);
      else if (status >= 400)
        m += "O serviço respondeu com erro HTTP " + std::to_string(status) + "; tente mais tarde.";
      else if (texto.contains(QLatin1String("alert"), Qt::CaseInsensitive) ||
               (cifrado && status == 0 && corpo.isEmpty() && erro == QNetworkReply::RemoteHostClosedError))
        m += CausaTls({}, texto);
      else
        m += "Confira a conexão com a internet e o endereço do serviço.";
      throw ErroComunicacao(m + " (" + texto.toStdString() + ")");
    }
    // Catches statuses that Qt does not count as errors, such as 204 with no body. A 200 is
    // returned whatever its body, for the caller to parse.
    if (status != 200 && !envelopeSoap)
      throw ErroComunicacao(onde + "O serviço respondeu com HTTP " + std::to_string(status) +
                            " sem uma mensagem SOAP; tente mais tarde.");
    return corpo.toStdString();
  }

 private:
  // Kept for the life of the transport, so that Qt can reuse a connection between calls.
  QNetworkAccessManager rede_;
  QSslConfiguration ssl_;
  int tempoLimite_;
};

}  // namespace

std::unique_ptr<Transporte> CriarTransporteTls(const Certificado& certificado, const std::string& autoridades,
                                               int tempoLimiteSegundos) {
  // The event loop and Qt Network need an application object. It keeps references to `argc` and
  // `argv`, so these are static like the object itself; a program that already has one skips this.
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char nome[] = "korvane";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication app(argc, argv);
  }
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setProtocol(QSsl::TlsV1_2OrLater);
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QByteArray pemChave = QByteArray::fromStdString(certificado.ChavePem());
  // The PEM text is tried as an RSA key and then as an elliptic curve one, because QSslKey must be
  // told the algorithm and is null when the text does not fit it.
  QSslKey chave(pemChave, QSsl::Rsa, QSsl::Pem);
  if (chave.isNull()) chave = QSslKey(pemChave, QSsl::Ec, QSsl::Pem);
  if (chave.isNull()) throw nfe::Erro("A chave privada do certificado não pôde ser usada na conexão segura.");
  // The shop's own certificate has to come first in the chain, followed by those that link it to
  // its authority.
  auto cadeia = QSslCertificate::fromData(QByteArray::fromStdString(certificado.CertificadoPem()));
  cadeia += QSslCertificate::fromData(QByteArray::fromStdString(certificado.CadeiaPem()));
  ssl.setLocalCertificateChain(cadeia);
  ssl.setPrivateKey(chave);
  if (!autoridades.empty()) {
    QFile f(QString::fromStdString(autoridades));
    if (!f.open(QIODevice::ReadOnly))
      throw nfe::Erro("Não foi possível ler a lista de autoridades certificadoras: " + autoridades + ".");
    // Reads at most 8 MiB of the file; a text with no PEM certificate in it gives an empty list,
    // refused below.
    const auto cas = QSslCertificate::fromData(f.read(8 << 20));
    if (cas.isEmpty())
      throw nfe::Erro("O arquivo " + autoridades + " não contém certificados de autoridades em formato PEM.");
    // The file's authorities are added to the system's and do not replace them, so the public ones
    // keep working.
    auto todas = ssl.caCertificates();
    todas += cas;
    ssl.setCaCertificates(todas);
  }
  return std::make_unique<TransporteQt>(std::move(ssl), tempoLimiteSegundos);
}

}  // namespace dfe
