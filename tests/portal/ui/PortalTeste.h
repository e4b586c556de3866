#pragma once
// A stand-in for the national portal that the tests start on 127.0.0.1 (a
// free port), answering on the Qt event loop of the test:
//
// - GET the consultation page (identifier plain or escaped): a form with
//   the three named elements and a captcha picture placed where the window
//   cuts it ((150, 420) to (390, 600)); each showing draws a new answer.
// - POST the consultation page: a wrong answer sends the browser to the
//   escaped consultation page, a known key to the viewer page, any other
//   key to the not-found page.
// - The viewer page; the printable page sends the browser on to the result
//   page, whose body text is the page given to the constructor (one <div>
//   per line, with "&nbsp;", blank lines and a script the capture drops).
// - Anything else: 404.
//
// The "https" pages are served over plain HTTP: the window is pointed at
// them with the https scheme setting "http".

#include <functional>

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include "portal/ConfiguracaoPortal.h"

class QTcpServer;
class QTcpSocket;

namespace portal::teste {

// The access key the test portal holds in the end-to-end tests.
inline constexpr const char* kChave = "35150312345678000195550010000001231000000012";

// Lets the event loop run until `condicao` holds or `ms` passed; returns it.
bool EsperarAte(const std::function<bool()>& condicao, int ms = 20000);
// A UTF-8 file's text ("" when it cannot be read).
QString LerTexto(const QString& caminho);

class PortalTeste : public QObject {
  Q_OBJECT
 public:
  // `chave`: the 44 digits the portal holds; `pagina`: the text of its
  // result page, one line per line.
  PortalTeste(QString chave, QString pagina, QObject* pai = nullptr);
  ~PortalTeste() override;

  // The settings that point the window at this portal (data folder empty).
  ConfiguracaoPortal Configuracao() const;
  // The answer of the captcha shown last.
  QString RespostaCaptcha() const { return resposta_; }
  // The captcha's background colour.
  static QColor CorCaptcha() { return QColor(20, 60, 140); }
  // "GET /path?query", "POST ..." in the order received.
  const QStringList& Pedidos() const { return pedidos_; }
  // The form fields of the last POST, "name=value".
  const QStringList& UltimoFormulario() const { return formulario_; }

 private:
  void Atender(QTcpSocket* socket);
  QByteArray Responder(const QByteArray& metodo, const QByteArray& alvo, const QByteArray& corpo);
  QByteArray PaginaConsulta();
  QByteArray PaginaResultado() const;
  QByteArray Captcha() const;

  QTcpServer* servidor_;
  QString chave_;
  QString pagina_;
  ConfiguracaoPortal config_;
  int captchas_ = 0;
  QString resposta_;
  QStringList pedidos_;
  QStringList formulario_;
};

}  // namespace portal::teste
