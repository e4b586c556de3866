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

struct ServicoSimulado::Estado {
  mutable std::mutex m;
  std::deque<std::string> roteiro;
  int atraso = 0;
  int dist = 0, evento = 0;
  std::vector<std::string> nsus, chaves, enviadas, falhas;
  std::map<std::string, int> resultados;
  int resultadoLote = 0;
  std::string recebido;
};

void GarantirAplicacao() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char nome[] = "teste";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication app(argc, argv);
}

std::string ValidarEsquema(const std::string& xml, const std::string& esquema) {
  static std::mutex m;
  static std::map<std::string, xmlSchemaPtr> cache;
  std::lock_guard<std::mutex> trava(m);
  xmlSchemaPtr& s = cache[esquema];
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
  xmlSchemaSetValidStructuredErrors(
      vc, [](void* ctx, xmlErrorPtr e) { *static_cast<std::string*>(ctx) += e->message ? e->message : "?"; }, &erros);
  const int r = xmlSchemaValidateDoc(vc, doc);
  xmlSchemaFreeValidCtxt(vc);
  xmlFreeDoc(doc);
  return r == 0 ? std::string() : (erros.empty() ? "inválido" : erros);
}

namespace {

std::string Envelope(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

std::string RespostaEvento(int cStat, const std::string& motivo, const std::vector<std::pair<std::string, int>>& chaves) {
  std::string r = std::string("<retEnvEvento xmlns=\"") + dfe::kNsNFe +
                  "\" versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao><cStat>" +
                  std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>";
  for (const auto& [c, st] : chaves)
    r += "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao><cStat>" +
         std::to_string(st) + "</cStat><xMotivo>" + (st == 135 ? "Evento registrado e vinculado a NF-e" : "Rejeicao " + std::to_string(st)) +
         "</xMotivo><chNFe>" + c +
         "</chNFe><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-03-02T10:00:00-03:00</dhRegEvento>"
         "<nProt>891260000000001</nProt></infEvento></retEvento>";
  return Envelope(std::string("<nfeRecepcaoEventoNFResult xmlns=\"") + dfe::kNsEvento + "\">" + r + "</retEnvEvento></nfeRecepcaoEventoNFResult>");
}

std::string Atender(ServicoSimulado::Estado& e, const std::string& caminho, const std::string& tipo, const std::string& corpo) {
  const std::string esquemas = KORVANE_SCHEMAS;
  std::lock_guard<std::mutex> trava(e.m);
  e.recebido += corpo + "\n";
  auto falha = [&](const std::string& f) { e.falhas.push_back(caminho + ": " + f); };
  if (caminho == "/dist") {
    ++e.dist;
    if (tipo.find(dfe::kAcaoDistribuicao) == std::string::npos) falha("ação SOAP ausente: " + tipo);
    std::string pedido;
    try {
      pedido = dfe::ExtrairElemento(corpo, "distDFeInt");
    } catch (const std::exception& x) {
      falha(x.what());
    }
    const std::string erro = pedido.empty() ? "sem distDFeInt" : ValidarEsquema(pedido, esquemas + "/3.10/distDFeInt_v1.01.xsd");
    if (!erro.empty()) {
      falha(erro);
      return RetDist(215, "Rejeicao: Falha no schema XML", "0", "0");
    }
    e.nsus.push_back(Tag(pedido, "ultNSU"));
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
    for (const char* marca : {"<chNFe>", "Id=\"ID"}) {
      const std::size_t desloca = std::string(marca) == "<chNFe>" ? 0 : 6;
      for (auto i = paraEsquema.find(marca); i != std::string::npos; i = paraEsquema.find(marca, i + 1))
        for (std::size_t k = i + std::strlen(marca) + desloca; k < std::min(paraEsquema.size(), i + std::strlen(marca) + desloca + 44); ++k)
          if (paraEsquema[k] >= 'A' && paraEsquema[k] <= 'Z') paraEsquema[k] = '0';
    }
    std::string erro = env.empty() ? "sem envEvento" : ValidarEsquema(paraEsquema, esquemas + "/2.00/envConfRecebto_v1.00.xsd");
    if (erro.empty()) erro = dfe::VerificarAssinaturasEventos(env, Certificados().caTexto);
    if (!erro.empty()) {
      falha(erro);
      return RespostaEvento(215, "Rejeicao: Falha no schema XML", {});
    }
    std::vector<std::pair<std::string, int>> chaves;
    std::string::size_type i = 0;
    while ((i = env.find("<chNFe>", i)) != std::string::npos) {
      const std::string c = env.substr(i + 7, 44);
      const auto r = e.resultados.find(c);
      chaves.emplace_back(c, r == e.resultados.end() ? 135 : r->second);
      e.enviadas.push_back(c);
      if (chaves.back().second == 135 && e.resultadoLote == 0) e.chaves.push_back(c);
      i += 7;
    }
    if (e.resultadoLote != 0) return RespostaEvento(e.resultadoLote, "Rejeicao: lote recusado", {});
    return RespostaEvento(128, "Lote de Evento Processado", chaves);
  }
  falha("caminho desconhecido " + caminho);
  return "";
}

}  // namespace

class ServidorTls::Linha : public QThread {
 public:
  Linha(bool outroNome, bool exigirCliente, Atender atender, std::promise<int> porta)
      : outroNome_(outroNome), exigirCliente_(exigirCliente), atender_(std::move(atender)), porta_(std::move(porta)) {}

 protected:
  void run() override {
    const auto& c = Certificados();
    QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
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
      cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    QSslServer servidor;
    servidor.setSslConfiguration(cfg);
    servidor.setHandshakeTimeout(5000);
    QObject::connect(&servidor, &QTcpServer::pendingConnectionAvailable, [&] {
      while (QTcpSocket* s = servidor.nextPendingConnection()) Ler(static_cast<QSslSocket*>(s));
    });
    servidor.listen(QHostAddress::LocalHost, 0);
    porta_.set_value(servidor.serverPort());
    exec();
  }

 private:
  // Each request whole, in the order it came (a connection may carry several).
  void Ler(QSslSocket* s) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
      *buffer += s->readAll();
      for (;;) {
        const auto fimCab = buffer->indexOf("\r\n\r\n");
        if (fimCab < 0) return;
        PedidoHttp pedido;
        qsizetype tamanho = 0;
        const auto linhas = buffer->left(fimCab).split('\n');
        if (!linhas.isEmpty()) pedido.caminho = linhas[0].split(' ').value(1).toStdString();
        for (const auto& l : linhas) {
          const auto dois = l.indexOf(':');
          if (dois < 0) continue;
          const QByteArray nome = l.left(dois).trimmed().toLower();
          if (nome == "content-length") tamanho = l.mid(dois + 1).trimmed().toLongLong();
          if (nome == "content-type") pedido.tipo = l.mid(dois + 1).trimmed().toStdString();
        }
        if (buffer->size() < fimCab + 4 + tamanho) return;
        pedido.corpo = buffer->mid(fimCab + 4, tamanho).toStdString();
        buffer->remove(0, fimCab + 4 + tamanho);
        atender_(s, pedido);
      }
    });
  }

  bool outroNome_, exigirCliente_;
  Atender atender_;
  std::promise<int> porta_;
};

ServidorTls::ServidorTls(bool outroNome, bool exigirCliente, Atender atender) {
  GarantirAplicacao();
  std::promise<int> p;
  auto f = p.get_future();
  linha_ = std::make_unique<Linha>(outroNome, exigirCliente, std::move(atender), std::move(p));
  linha_->start();
  porta_ = f.get();
}

ServidorTls::~ServidorTls() {
  linha_->quit();
  linha_->wait();
}

ServicoSimulado::ServicoSimulado() : estado_(std::make_shared<Estado>()) {
  auto estado = estado_;
  servidor_ = std::make_unique<ServidorTls>(false, /*exigirCliente=*/true, [estado](QSslSocket* s, const PedidoHttp& p) {
    const std::string resposta = teste::Atender(*estado, p.caminho, p.tipo, p.corpo);
    QByteArray http = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(static_cast<qsizetype>(resposta.size())) + "\r\n\r\n" +
                      QByteArray::fromStdString(resposta);
    int atraso;
    {
      std::lock_guard<std::mutex> trava(estado->m);
      atraso = estado->atraso;
    }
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
void ServicoSimulado::DefinirResultadoEvento(const std::string& chave, int cStat) {
  std::lock_guard<std::mutex> t(estado_->m);
  estado_->resultados[chave] = cStat;
}
std::vector<std::string> ServicoSimulado::Falhas() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->falhas;
}
std::string ServicoSimulado::Recebido() const {
  std::lock_guard<std::mutex> t(estado_->m);
  return estado_->recebido;
}

}  // namespace teste
