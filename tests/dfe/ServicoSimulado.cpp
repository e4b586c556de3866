/*
 * Plays the tax authority's distribution and event services over real TLS, asking for a client
 * certificate. ServidorTls runs a thread that splits the byte stream into requests and passes each
 * to a handler; for ServicoSimulado that is Atender, which validates the message, applies scripted
 * answers or the event rules, and returns SOAP text. Problems in a request are collected in a
 * list, not thrown, so a test should check Falhas at the end. Tests set up and read the shared
 * Estado from their own thread, under its mutex.
 */
#include "ServicoSimulado.h"

#include <libxml/xmlschemas.h>

#include <QCoreApplication>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <future>
#include <cstring>
#include <map>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "dfe/Assinatura.h"
#include "dfe/Mensagens.h"

namespace teste {

// All that the mock remembers, shared between the test's calls and the server thread. The mutex
// covers every field.
struct ServicoSimulado::Estado {
  mutable std::mutex m;
  // Ready answers for queries by NSU, used up one per request in the order they were queued.
  std::deque<std::string> roteiro;
  int atraso = 0;
  int dist = 0, evento = 0;
  // NSUs asked for, keys whose event was accepted, keys of all events that passed validation, and
  // problems found in the messages.
  std::vector<std::string> nsus, chaves, enviadas, falhas;
  // A forced cStat per key, which takes precedence over the rules in Julgar.
  std::map<std::string, int> resultados;
  // Zero processes the batch normally; another value refuses it whole with that cStat.
  int resultadoLote = 0;
  std::string recebido;
  // Events registered per key (event code, sequence), as the service keeps them.
  std::map<std::string, std::vector<std::pair<std::string, int>>> registrados;
  // What a key query answers: a document, or a cStat.
  std::map<std::string, DocTeste> porChave;
  // A cStat set here wins over a document set for the same key.
  std::map<std::string, int> cStatChave;
  int consultasChave = 0;
};

// Creates an application only if the test has none. QCoreApplication keeps references to argc and
// argv, so they are static and live as long as it does.
void GarantirAplicacao() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char nome[] = "teste";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication app(argc, argv);
}

// Returns an empty string for a valid document and the error text otherwise. Parsed schemas stay
// in the cache for the whole process, and the lock is held through the validation as well.
std::string ValidarEsquema(const std::string& xml, const std::string& esquema) {
  static std::mutex m;
  static std::map<std::string, xmlSchemaPtr> cache;
  std::lock_guard<std::mutex> trava(m);
  xmlSchemaPtr& s = cache[esquema];
  // A schema that failed to parse leaves a null entry, so the next call tries to load it again.
  if (!s) {
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(esquema.c_str());
    s = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!s) return "esquema ilegível: " + esquema;
  }
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) return "XML mal formado";
  std::string erros;
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(s);
  // libxml2 calls this once per error found; the messages are joined in `erros`.
  xmlSchemaSetValidStructuredErrors(
      vc, [](void* ctx, xmlErrorPtr e) { *static_cast<std::string*>(ctx) += e->message ? e->message : "?"; }, &erros);
  const int r = xmlSchemaValidateDoc(vc, doc);
  xmlSchemaFreeValidCtxt(vc);
  xmlFreeDoc(doc);
  // A result other than 0 can come without a message, so a fixed text makes sure failure is never
  // reported as an empty string.
  return r == 0 ? std::string() : (erros.empty() ? "inválido" : erros);
}

namespace {

std::string Envelope(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

struct ResultadoMock {
  std::string chave, tpEvento;
  int nSeq = 1;
  int cStat = 135;
};

std::string MotivoEvento(int st) {
  switch (st) {
    case 135: return "Evento registrado e vinculado a NF-e";
    case 573: return "Rejeicao: Duplicidade de evento";
    case 594: return "Rejeicao: O numero de sequencia do evento informado e maior que o permitido";
    case 596: return "Rejeicao: Evento apresentado fora do prazo ou apos manifestacao conclusiva";
    default: return "Rejeicao " + std::to_string(st);
  }
}

// The outer cStat is about the batch and each entry has its own. A refused batch is answered with
// an empty list.
std::string RespostaEvento(int cStat, const std::string& motivo, const std::vector<ResultadoMock>& eventos) {
  std::string r = std::string("<retEnvEvento xmlns=\"") + dfe::kNsNFe +
                  "\" versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao><cStat>" +
                  std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>";
  for (const auto& e : eventos)
    r += "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao><cStat>" +
         std::to_string(e.cStat) + "</cStat><xMotivo>" + MotivoEvento(e.cStat) + "</xMotivo><chNFe>" + e.chave +
         "</chNFe><tpEvento>" + e.tpEvento + "</tpEvento><nSeqEvento>" + std::to_string(e.nSeq) +
         "</nSeqEvento><dhRegEvento>2026-03-02T10:00:00-03:00</dhRegEvento>"
         "<nProt>891260000000001</nProt></infEvento></retEvento>";
  return Envelope(std::string("<nfeRecepcaoEventoNFResult xmlns=\"") + dfe::kNsEvento + "\">" + r + "</retEnvEvento></nfeRecepcaoEventoNFResult>");
}

// The service's rules for the recipient's events: the same event and
// sequence twice is 573; a conclusive event takes the next sequence of the
// invoice's conclusive ones, and only one correction; no ciência after a
// conclusive event.
int Julgar(ServicoSimulado::Estado& e, const std::string& chave, const std::string& tp, int seq) {
  auto& feitos = e.registrados[chave];
  for (const auto& [t, s] : feitos)
    if (t == tp && s == seq) return 573;
  int conclusivos = 0;
  // The comparison counts as 1 or 0, so this adds up the events other than 210210.
  for (const auto& [t, s] : feitos) conclusivos += t != "210210";
  if (tp == "210210") return conclusivos ? 596 : (seq == 1 ? 135 : 594);
  // With one conclusive event registered, the next one needs sequence 2: 2 gives 135, while 1 or 3
  // gives 594. With two registered, any further one gives 594.
  if (conclusivos >= 2 || seq != conclusivos + 1) return 594;
  return 135;
}

// Holds the state's mutex for the whole request, so nothing called from here may lock it again.
// ValidarEsquema has a mutex of its own.
std::string Atender(ServicoSimulado::Estado& e, const std::string& caminho, const std::string& tipo, const std::string& corpo) {
  const std::string esquemas = KORVANE_SCHEMAS;
  std::lock_guard<std::mutex> trava(e.m);
  e.recebido += corpo + "\n";
  // Records the problem and lets the request go on; whether it is also refused is decided at each
  // place.
  auto falha = [&](const std::string& f) { e.falhas.push_back(caminho + ": " + f); };
  if (caminho == "/dist") {
    ++e.dist;
    if (tipo.find(dfe::kAcaoDistribuicao) == std::string::npos) falha("ação SOAP ausente: " + tipo);
    std::string pedido;
    try {
      // When the extraction throws, `pedido` stays empty and the check below turns that into a 215
      // answer.
      pedido = dfe::ExtrairElemento(corpo, "distDFeInt");
    } catch (const std::exception& x) {
      falha(x.what());
    }
    const std::string erro = pedido.empty() ? "sem distDFeInt" : ValidarEsquema(pedido, esquemas + "/3.10/distDFeInt_v1.01.xsd");
    if (!erro.empty()) {
      falha(erro);
      return RetDist(215, "Rejeicao: Falha no schema XML", "0", "0");
    }
    // A query by key is answered here and returns, so it neither uses up a scripted answer nor
    // adds to the recorded NSUs.
    if (const std::string ch = Tag(pedido, "chNFe"); !ch.empty()) {
      ++e.consultasChave;
      if (const auto c = e.cStatChave.find(ch); c != e.cStatChave.end())
        return RetDist(c->second, "Rejeicao " + std::to_string(c->second), "0", "0");
      const auto d = e.porChave.find(ch);
      if (d == e.porChave.end()) return RetDist(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", "0", "0");
      return RetDist(138, "Documento localizado", "0", "0", {d->second});
    }
    e.nsus.push_back(Tag(pedido, "ultNSU"));
    // With the script finished, the requested NSU comes back as both the last and the highest one,
    // which tells the client there is nothing more to fetch.
    if (e.roteiro.empty()) return RetDist(137, "Nenhum documento localizado", Tag(pedido, "ultNSU"), Tag(pedido, "ultNSU"));
    std::string r = std::move(e.roteiro.front());
    e.roteiro.pop_front();
    return r;
  }
  if (caminho == "/evento") {
    ++e.evento;
    if (tipo.find(dfe::kAcaoEvento) == std::string::npos) falha("ação SOAP ausente: " + tipo);
    std::string env;
    try {
      env = dfe::ExtrairElemento(corpo, "envEvento");
    } catch (const std::exception& x) {
      falha(x.what());
    }
    // The 2.00 schemas predate the alphanumeric CNPJ: the letters of a key
    // are checked as digits there (the signature is checked as sent).
    std::string paraEsquema = env;
    // Both places that carry the 44-character key are treated: the element, and the event's Id.
    for (const char* marca : {"<chNFe>", "Id=\"ID"}) {
      // In the Id, six digits of event code stand between "ID" and the key. For ID210210 followed
      // by the key, skipping 6 lands on the key's first character.
      const std::size_t desloca = std::string(marca) == "<chNFe>" ? 0 : 6;
      for (auto i = paraEsquema.find(marca); i != std::string::npos; i = paraEsquema.find(marca, i + 1))
        for (std::size_t k = i + std::strlen(marca) + desloca; k < std::min(paraEsquema.size(), i + std::strlen(marca) + desloca + 44); ++k)
          if (paraEsquema[k] >= 'A' && paraEsquema[k] <= 'Z') paraEsquema[k] = '0';
    }
    std::string erro = env.empty() ? "sem envEvento" : ValidarEsquema(paraEsquema, esquemas + "/2.00/envConfRecebto_v1.00.xsd");
    // The signature is checked only on a message that passed the schema, and on `env`, since
    // changing a letter in the copy would break the digest.
    if (erro.empty()) erro = dfe::VerificarAssinaturasEventos(env, Certificados().caTexto);
    if (!erro.empty()) {
      falha(erro);
      return RespostaEvento(215, "Rejeicao: Falha no schema XML", {});
    }
    std::vector<ResultadoMock> chaves;
    std::string::size_type i = 0;
    // Takes the events in the order sent. The schema check above has already ensured that each one
    // is closed, so `fim` is found.
    while ((i = env.find("<infEvento", i)) != std::string::npos) {
      const std::size_t fim = env.find("</infEvento>", i);
      const std::string inf = env.substr(i, fim - i);
      ResultadoMock m;
      m.chave = Tag(inf, "chNFe");
      m.tpEvento = Tag(inf, "tpEvento");
      m.nSeq = std::atoi(Tag(inf, "nSeqEvento").c_str());
      const auto r = e.resultados.find(m.chave);
      // Events earlier in the same batch are already registered at this point, so they count when
      // the later ones are judged.
      m.cStat = r != e.resultados.end() ? r->second : Julgar(e, m.chave, m.tpEvento, m.nSeq);
      e.enviadas.push_back(m.chave);
      // Only an accepted event in a batch that is not refused changes the register. Otherwise a
      // retry after a refused batch would come back as a duplicate.
      if (m.cStat == 135 && e.resultadoLote == 0) {
        e.chaves.push_back(m.chave);
        e.registrados[m.chave].emplace_back(m.tpEvento, m.nSeq);
      }
      chaves.push_back(m);
      // Goes on from the closing tag, which does not match the "<infEvento" being searched, so
      // each event is read once.
      i = fim;
    }
    const std::string resposta = e.resultadoLote != 0
                                     ? RespostaEvento(e.resultadoLote, "Rejeicao: lote recusado", {})
                                     : RespostaEvento(128, "Lote de Evento Processado", chaves);
    // The answer keeps to the service's own schema (letters of a key as digits, as above).
    std::string ret = dfe::ExtrairElemento(resposta, "retEnvEvento");
    for (auto k = ret.find("<chNFe>"); k != std::string::npos; k = ret.find("<chNFe>", k + 1))
      for (std::size_t j = k + 7; j < std::min(ret.size(), k + 7 + 44); ++j)
        if (ret[j] >= 'A' && ret[j] <= 'Z') ret[j] = '0';
    // Checks the mock against the schema too. Only the copy had its letters replaced; the answer
    // goes out as built, and a mismatch is just recorded.
    if (const std::string erroResposta = ValidarEsquema(ret, esquemas + "/2.00/retEnvConfRecebto_v1.00.xsd");
        !erroResposta.empty())
      falha("resposta fora do esquema: " + erroResposta);
    return resposta;
  }
  falha("caminho desconhecido " + caminho);
  // The caller still wraps this in a 200 response, with an empty body; the recorded failure is
  // what reveals the wrong path.
  return "";
}

}  // namespace

// The thread that owns the TLS server. Server and sockets are created inside run(), so their
// signals are handled by this thread's event loop while the test blocks or runs its own.
class ServidorTls::Linha : public QThread {
 public:
  Linha(bool outroNome, bool exigirCliente, Atender atender, std::promise<int> porta)
      : outroNome_(outroNome), exigirCliente_(exigirCliente), atender_(std::move(atender)), porta_(std::move(porta)) {}

 protected:
  void run() override {
    const auto& c = Certificados();
    QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
    // Picks the certificate and its key together; a pair that does not match could not complete a
    // handshake.
    QFile fc(QString::fromStdString(outroNome_ ? c.outroNomePem : c.servidorPem));
    QFile fk(QString::fromStdString(outroNome_ ? c.outroNomeChave : c.servidorChave));
    fc.open(QIODevice::ReadOnly);
    fk.open(QIODevice::ReadOnly);
    cfg.setLocalCertificate(QSslCertificate(fc.readAll()));
    cfg.setPrivateKey(QSslKey(fk.readAll(), QSsl::Rsa));
    if (exigirCliente_) {
      cfg.setCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(c.caTexto)));
      cfg.setPeerVerifyMode(QSslSocket::VerifyPeer);  // no client certificate from the test authority: no connection
    } else {
      // Without this mode the client would be asked for a certificate that these tests do not
      // supply.
      cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    QSslServer servidor;
    servidor.setSslConfiguration(cfg);
    servidor.setHandshakeTimeout(5000);
    QObject::connect(&servidor, &QTcpServer::pendingConnectionAvailable, [&] {
      while (QTcpSocket* s = servidor.nextPendingConnection()) Ler(static_cast<QSslSocket*>(s));
    });
    // Port 0 lets the system choose a free one, so test processes running side by side do not
    // collide.
    servidor.listen(QHostAddress::LocalHost, 0);
    // Releases the constructor, which waits for the port. It comes after listen() because the
    // number is not known before.
    porta_.set_value(servidor.serverPort());
    exec();
  }

 private:
  // Each request whole, in the order it came (a connection may carry several).
  void Ler(QSslSocket* s) {
    // One buffer per connection, kept alive by the lambda, since a request may arrive in several
    // reads.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
      *buffer += s->readAll();
      // Repeats until what is left in the buffer is not a whole request, because one read may
      // bring more than one.
      for (;;) {
        const auto fimCab = buffer->indexOf("\r\n\r\n");
        if (fimCab < 0) return;
        PedidoHttp pedido;
        qsizetype tamanho = 0;
        const auto linhas = buffer->left(fimCab).split('\n');
        // The second word of the request line: "POST /dist HTTP/1.1" gives "/dist".
        if (!linhas.isEmpty()) pedido.caminho = linhas[0].split(' ').value(1).toStdString();
        for (const auto& l : linhas) {
          const auto dois = l.indexOf(':');
          if (dois < 0) continue;
          // Lower case because header names may come in any case; trimming also drops the "\r"
          // left by splitting at "\n".
          const QByteArray nome = l.left(dois).trimmed().toLower();
          if (nome == "content-length") tamanho = l.mid(dois + 1).trimmed().toLongLong();
          if (nome == "content-type") pedido.tipo = l.mid(dois + 1).trimmed().toStdString();
        }
        // Waits for the rest of the body. If the header's blank line is found at 100 and
        // Content-Length is 50, the request is whole at 100 + 4 + 50 = 154 bytes.
        if (buffer->size() < fimCab + 4 + tamanho) return;
        pedido.corpo = buffer->mid(fimCab + 4, tamanho).toStdString();
        // Removes exactly this request, so the next one starts at the front of the buffer.
        buffer->remove(0, fimCab + 4 + tamanho);
        atender_(s, pedido);
      }
    });
  }

  bool outroNome_, exigirCliente_;
  Atender atender_;
  std::promise<int> porta_;
};

// Returns only when the server thread has published its port, so a client can connect as soon as
// the object exists. The application object is made first, before the thread starts its event
// loop.
ServidorTls::ServidorTls(bool outroNome, bool exigirCliente, Atender atender) {
  GarantirAplicacao();
  std::promise<int> p;
  auto f = p.get_future();
  linha_ = std::make_unique<Linha>(outroNome, exigirCliente, std::move(atender), std::move(p));
  linha_->start();
  porta_ = f.get();
}

ServidorTls::~ServidorTls() {
  // quit() ends the event loop and wait() lets run() finish. A QThread must not be destroyed while
  // it is still running.
  linha_->quit();
  linha_->wait();
}

ServicoSimulado::ServicoSimulado() : estado_(std::make_shared<Estado>()) {
  // The handler keeps the state alive by itself and never needs the ServicoSimulado object.
  auto estado = estado_;
  servidor_ = std::make_unique<ServidorTls>(false, /*exigirCliente=*/true, [estado](QSslSocket* s, const PedidoHttp& p) {
    const std::string resposta = teste::Atender(*estado, p.caminho, p.tipo, p.corpo);
    QByteArray http = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(static_cast<qsizetype>(resposta.size())) + "\r\n\r\n" +
                      QByteArray::fromStdString(resposta);
    int atraso;
    {
      // Atender has released the mutex by now, so it is taken again just for this read. The delay
      // is the one in force after the request was processed.
      std::lock_guard<std::mutex> trava(estado->m);
      atraso = estado->atraso;
    }
    // A timer delays the answer without blocking the thread, so other connections are still
    // served. With the socket as context, the write is dropped if the client has gone.
    QTimer::singleShot(atraso, s, [s, http] { s->write(http); });
  });
}

ServicoSimulado::~ServicoSimulado() = default;

std::string ServicoSimulado::UrlDistribuicao() const { return "https://127.0.0.1:" + std::to_string(servidor_->Porta()) + "/dist"; }
std::string ServicoSimulado::UrlEvento() const { return "https://127.0.0.1:" + std::to_string(servidor_->Porta()) + "/evento"; }

void ServicoSimulado::Enfileirar(std::string r) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->roteiro.push_back(std::move(r));
}
void ServicoSimulado::DefinirAtraso(int ms) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->atraso = ms;
}
int ServicoSimulado::PedidosDistribuicao() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->dist;
}
int ServicoSimulado::PedidosEvento() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->evento;
}
std::vector<std::string> ServicoSimulado::NsusPedidos() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->nsus;
}
// Only the keys whose event was accepted, while ChavesEnviadas also lists the refused ones. A key
// appears once per event, so it may repeat.
std::vector<std::string> ServicoSimulado::ChavesManifestadas() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->chaves;
}
std::vector<std::string> ServicoSimulado::ChavesEnviadas() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->enviadas;
}
void ServicoSimulado::DefinirResultadoLote(int cStat) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->resultadoLote = cStat;
}
// The forced result stays for later events of this key. Forcing 135 also registers the event,
// without asking Julgar.
void ServicoSimulado::DefinirResultadoEvento(const std::string& chave, int cStat) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->resultados[chave] = cStat;
}
std::vector<std::string> ServicoSimulado::Falhas() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->falhas;
}
void ServicoSimulado::DefinirNotaPorChave(const std::string& chave, DocTeste documento) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->porChave[chave] = std::move(documento);
}
void ServicoSimulado::DefinirRespostaChave(const std::string& chave, int cStat) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->cStatChave[chave] = cStat;
}
int ServicoSimulado::ConsultasChave() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->consultasChave;
}
std::vector<std::string> ServicoSimulado::EventosRegistrados(const std::string& chave) const {
  std::lock_guard<std::mutex> t(estado_->m);
  std::vector<std::string> r;
  // Uses find so that a query does not create an entry for an unknown key, which simply gives an
  // empty list.
  const auto i = estado_->registrados.find(chave);
  if (i != estado_->registrados.end())
    for (const auto& [tp, seq] : i->second) r.push_back(tp + "/" + std::to_string(seq));
  return r;
}
// The bodies of all requests so far, one after another, including those that were refused.
std::string ServicoSimulado::Recebido() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->recebido;
}

}  // namespace teste
