/*
 * Plays the portal over a loopback socket, so that a real browser can walk the whole query without
 * a network. Bytes gather in Atender until one full request is there; Responder then picks the
 * answer from the method, path and query, and the socket is closed. PaginaConsulta has to be
 * served before a POST can succeed: it draws the answer that Captcha paints and Responder
 * compares, and a later showing replaces it. All of this runs on the test's own event loop, so a
 * test waits with EsperarAte instead of blocking.
 */
#include "PortalTeste.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace portal::teste {

bool EsperarAte(const std::function<bool()>& condicao, int ms) {
  QDeadlineTimer prazo(ms);
  // The condition is tested before the deadline: one that already holds returns true without
  // running an event, even with ms = 0.
  while (!condicao()) {
    if (prazo.hasExpired()) return false;
    // The 20 ms cap brings the loop back to the condition and the deadline even while events keep
    // coming in.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QString LerTexto(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
namespace {

QByteArray Resposta(const QByteArray& status, const QByteArray& tipo, const QByteArray& corpo,
                    const QByteArray& extra = {}) {
  // The length counts bytes, so `corpo` must already be encoded. `extra` has to end its header
  // with CRLF, because the next CRLF forms the blank line before the body. "no-store" makes the
  // browser ask again for each page and picture.
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + tipo +
         "\r\nContent-Length: " + QByteArray::number(corpo.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n" + extra + "\r\n" + corpo;
}

QByteArray Html(const QString& corpo) {
  return Resposta("200 OK", "text/html; charset=utf-8",
                  ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Portal</title></head>"
                   "<body style=\"margin:0\">" +
                   corpo + "</body></html>")
                      .toUtf8());
}

QByteArray Redirecionar(const std::string& endereco) {
  return Resposta("302 Found", "text/html", {}, "Location: " + QByteArray::fromStdString(endereco) + "\r\n");
}

// application/x-www-form-urlencoded into "name=value" items.
QStringList LerFormulario(const QByteArray& corpo) {
  QStringList campos;
  for (const QByteArray& par : corpo.split('&')) {
    if (par.isEmpty()) continue;
    QByteArray p = par;
    // "+" becomes a space before the percent-decoding, so that an escaped plus survives: "a+b%2Bc"
    // gives "a b+c".
    p.replace('+', ' ');
    const qsizetype igual = p.indexOf('=');
    const QString nome = QUrl::fromPercentEncoding(p.left(igual));
    const QString valor = igual < 0 ? QString() : QUrl::fromPercentEncoding(p.mid(igual + 1));
    campos << nome + "=" + valor;
  }
  return campos;
}

// The "=" is part of the match, so a name that merely begins like another does not hit it. The
// first match wins; a missing field gives a null string, which compares equal to an empty one.
QString Valor(const QStringList& campos, const QString& nome) {
  for (const QString& c : campos)
    if (c.startsWith(nome + "=")) return c.mid(nome.size() + 1);
  return {};
}

}  // namespace

PortalTeste::PortalTeste(QString chave, QString pagina, QObject* pai)
    : QObject(pai), servidor_(new QTcpServer(this)), chave_(std::move(chave)), pagina_(std::move(pagina)) {
  // Port 0 lets the system choose, so test programs can run side by side. Without a listening
  // server no test makes sense, hence the fatal exit.
  if (!servidor_->listen(QHostAddress::LocalHost, 0))
    qFatal("portal de teste: %s", qPrintable(servidor_->errorString()));
  // The port is known only after listen() succeeded. The redirects and the window under test both
  // build their addresses from this configuration.
  config_.host = "127.0.0.1:" + std::to_string(servidor_->serverPort());
  config_.esquemaHttps = "http";
  connect(servidor_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
      connect(s, &QTcpSocket::readyRead, this, [this, s] { Atender(s); });
      // deleteLater, because the signal is emitted by the very socket that is to be destroyed.
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

PortalTeste::~PortalTeste() = default;

ConfiguracaoPortal PortalTeste::Configuracao() const { return config_; }

void PortalTeste::Atender(QTcpSocket* socket) {
  // A request may arrive in several pieces; what came so far is kept as a property of its socket,
  // so parallel connections do not mix.
  QByteArray pedido = socket->property("pedido").toByteArray() + socket->readAll();
  socket->setProperty("pedido", pedido);
  const qsizetype fimCabecalho = pedido.indexOf("\r\n\r\n");
  if (fimCabecalho < 0) return;
  const QList<QByteArray> linhas = pedido.left(fimCabecalho).split('\n');
  qsizetype tamanho = 0;
  // Header names are compared without regard to case; 15 is the length of "content-length:", and
  // trimmed() also drops the "\r" left by the split. Without this header the length stays 0 and a
  // GET is complete at its blank line.
  for (const QByteArray& l : linhas)
    if (l.toLower().startsWith("content-length:")) tamanho = l.mid(15).trimmed().toLongLong();
  const QByteArray corpo = pedido.mid(fimCabecalho + 4);
  if (corpo.size() < tamanho) return;
  const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
  socket->setProperty("pedido", QByteArray());
  socket->write(Responder(inicio.value(0), inicio.value(1), corpo.left(tamanho)));
  // Closes only after the written bytes have gone out, so the answer is not cut short.
  socket->disconnectFromHost();
}

QByteArray PortalTeste::Responder(const QByteArray& metodo, const QByteArray& alvo, const QByteArray& corpo) {
  pedidos_ << QString::fromUtf8(metodo + " " + alvo);
  const qsizetype interrogacao = alvo.indexOf('?');
  const QByteArray caminho = interrogacao < 0 ? alvo : alvo.left(interrogacao);
  const QByteArray consulta = interrogacao < 0 ? QByteArray() : alvo.mid(interrogacao + 1);
  const QByteArray conteudo = QByteArray::fromStdString(config_.conteudo);
  // Drops the last character of the identifier, which the escaped form below replaces with "%3d":
  // "abc=" is accepted as "abc%3D" too.
  const QByteArray semIgual = conteudo.left(conteudo.size() - 1);

  if (caminho == "/portal/consulta.aspx" &&
      (consulta == "tipoConsulta=completa&tipoConteudo=" + conteudo ||
       consulta.toLower() == ("tipoConsulta=completa&tipoConteudo=" + semIgual + "%3d").toLower())) {
    if (metodo == "GET") return PaginaConsulta();
    formulario_ = LerFormulario(corpo);
    // The captcha is checked before the key, so a wrong answer returns to the consultation page
    // whatever the key was. The browser follows with a GET, and that draws a new captcha.
    if (Valor(formulario_, "ctl00$ContentPlaceHolder1$txtCaptcha") != resposta_)
      return Redirecionar(config_.PaginaConsultaEscapada());
    if (Valor(formulario_, "ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta") == chave_)
      return Redirecionar(config_.PaginaVisualizacao());
    return Redirecionar(config_.PaginaInexistente());
  }
  if (caminho == "/captcha.png") return Resposta("200 OK", "image/png", Captcha());
  if (caminho == "/portal/visualizacaoNFe/completa/Default.aspx")
    return Html("<h1>Visualização da NF-e</h1><a href=\"impressao.aspx\">Imprimir</a>");
  // Paths are compared with case: only the spelling "/PORTAL/" reaches this redirect.
  if (caminho == "/PORTAL/visualizacaoNFe/completa/impressao.aspx") return Redirecionar(config_.PaginaResultado());
  if (caminho == "/portal/consultaCompleta.aspx" && consulta == "tipoConteudo=" + conteudo) return PaginaResultado();
  if (caminho == "/portal/inexistente_completa.aspx") return Html("<h1>NF-e inexistente</h1>");
  return Resposta("404 Not Found", "text/plain", "nada aqui");
}

QByteArray PortalTeste::PaginaConsulta() {
  ++captchas_;
  // The counter makes successive answers differ: "K1Q", then "K2Q". It also goes into the
  // picture's address, so each showing has its own.
  resposta_ = QStringLiteral("K%1Q").arg(captchas_);
  return Html(QStringLiteral(
                  "<form method=\"post\" action=\"/portal/consulta.aspx?tipoConsulta=completa&amp;tipoConteudo=%1\">"
                  "<p>Chave de Acesso <input type=\"text\" name=\"ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta\">"
                  "</p><p>Captcha <input type=\"text\" name=\"ctl00$ContentPlaceHolder1$txtCaptcha\"></p>"
                  "<input type=\"submit\" name=\"ctl00$ContentPlaceHolder1$btnConsultar\" value=\"Continuar\">"
                  "</form>"
                  "<img src=\"/captcha.png?n=%2\" style=\"position:absolute;left:150px;top:420px;"
                  "width:240px;height:180px\">")
                  .arg(QString::fromStdString(config_.conteudo))
                  .arg(captchas_));
}

QByteArray PortalTeste::Captcha() const {
  QImage imagem(240, 180, QImage::Format_RGB32);
  imagem.fill(CorCaptcha());
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&imagem);
    p.setPen(Qt::white);
    QFont fonte;
    fonte.setPixelSize(48);
    p.setFont(fonte);
    p.drawText(imagem.rect(), Qt::AlignCenter, resposta_);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  imagem.save(&buffer, "PNG");
  return png;
}

QByteArray PortalTeste::PaginaResultado() const {
  // What the capture must drop: a script, blank lines, "&nbsp;".
  QString corpo = QStringLiteral(
      "\n<script>\nfunction mostrar() {\n  document.title = 'NF-e';\n}\n</script>\n<div id=\"conteudo\">\n");
  for (const QString& linha : pagina_.split('\n')) {
    if (linha.isEmpty()) continue;
    // Lines go into the page unescaped, so the text given to the constructor must hold no markup.
    corpo += "<div><span>" + linha + "</span>&nbsp;</div>\n<p> </p>\n";
  }
  corpo += "</div>\n";
  return Html(corpo);
}

}  // namespace portal::teste
