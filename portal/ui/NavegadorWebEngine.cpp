#include "portal/ui/NavegadorWebEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "nfe/Erro.h"
#include "ui/Aparencia.h"

namespace portal::ui {
namespace {

using ::ui::Qs;

// How long a finished load may take to show on the view, in steps of
// kPasso milliseconds; a page that draws nothing new is taken as it is.
constexpr int kPasso = 50;
constexpr int kTentativasDesenho = 60;
// How long a finished page may take to get its body.
constexpr int kTentativasCorpo = 50;

}  // namespace

NavegadorWebEngine::NavegadorWebEngine(QWidget& janela, QPoint posicao)
    : QObject(&janela), perfil_(new QWebEngineProfile(this)) {
  // The profile keeps no HTTP cache at all: every page and every captcha
  // comes from the portal.
  perfil_->setHttpCacheType(QWebEngineProfile::NoCache);
  visao_ = new QWebEngineView(&janela);
  pagina_ = new QWebEnginePage(perfil_, visao_);
  visao_->setPage(pagina_);
  visao_->setGeometry(posicao.x(), posicao.y(), kLargura, kAltura);
  visao_->setFocusPolicy(Qt::NoFocus);
  connect(pagina_, &QWebEnginePage::loadingChanged, this, &NavegadorWebEngine::Carregamento);
  connect(pagina_, &QWebEnginePage::loadProgress, this, [this](int p) { emit Progresso(100, p); });
}

NavegadorWebEngine::~NavegadorWebEngine() {
  *vivo_ = false;
  // The page must go before its profile.
  delete visao_.data();
}

void NavegadorWebEngine::Navegar(const std::string& endereco) { pagina_->load(QUrl(Qs(endereco))); }

void NavegadorWebEngine::LimparCache() {
  // Nothing to empty: the profile keeps no cache (see the constructor). Its
  // clearHttpCache() would stall a load started right after it in this
  // engine version, and a new query always loads the page at once.
}

QImage NavegadorWebEngine::Capturar() const {
  QImage imagem = visao_->grab().toImage();
  if (imagem.size() != QSize(kLargura, kAltura))
    imagem = imagem.scaled(kLargura, kAltura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return imagem.convertToFormat(QImage::Format_RGB32);
}

std::string MotivoFalhaRede(int dominio, int codigo, const std::string& texto) {
  std::string motivo;
  switch (dominio) {
    case QWebEngineLoadingInfo::DnsErrorDomain:
      motivo = "o endereço do portal não foi encontrado; confira a conexão com a internet";
      break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
      motivo = "o certificado de segurança do portal foi recusado";
      break;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
      motivo = "o portal respondeu com o erro HTTP " + std::to_string(codigo) + "; tente mais tarde";
      break;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::HttpErrorDomain:
      // Chromium's network error codes (net_error_list.h).
      switch (codigo) {
        case -106: motivo = "o computador está sem conexão com a internet"; break;
        case -105: case -137: motivo = "o endereço do portal não foi encontrado; confira a conexão com a internet"; break;
        case -102: motivo = "o portal recusou a conexão; tente mais tarde"; break;
        case -7: case -118: motivo = "o portal não respondeu a tempo; tente mais tarde"; break;
        case -109: motivo = "o portal está inacessível desta rede"; break;
        default: motivo = "não foi possível conectar ao portal; confira a conexão com a internet"; break;
      }
      break;
    default:
      motivo = "falha de rede";
      break;
  }
  return "Sem acesso ao portal: " + motivo + (texto.empty() ? std::string() : " (" + texto + ")");
}

void NavegadorWebEngine::Carregamento(const QWebEngineLoadingInfo& info) {
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) motivo_.clear();
  if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
    motivo_ = MotivoFalhaRede(static_cast<int>(info.errorDomain()), info.errorCode(), info.errorString().toStdString());
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      ++geracao_;
      antes_ = Capturar();
      ultima_ = QImage();
      emit Progresso(100, 0);
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      emit Progresso(0, 0);
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      emit Progresso(0, 0);
      // Out of the engine's own call: what follows may open modal windows,
      // and a nested event loop inside the engine's call stalls it.
      QTimer::singleShot(0, this,
                         [this, geracao = geracao_, ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus] {
                           EsperarDesenho(geracao, ok, 0);
                         });
      break;
  }
}

void NavegadorWebEngine::EsperarDesenho(quint64 geracao, bool carregou, int tentativas) {
  if (geracao != geracao_) return;
  // The view shows the new page some frames after the load ended; until
  // then a picture would show the old one (the old captcha).
  const QImage agora = Capturar();
  const bool novo = antes_.isNull() || agora != antes_;
  const bool parado = !ultima_.isNull() && agora == ultima_;
  ultima_ = agora;
  if ((novo && parado) || tentativas >= kTentativasDesenho) {
    imagem_ = agora;
    LerCorpo(geracao, carregou, 0);
    return;
  }
  QTimer::singleShot(kPasso, this,
                     [this, geracao, carregou, tentativas] { EsperarDesenho(geracao, carregou, tentativas + 1); });
}

void NavegadorWebEngine::LerCorpo(quint64 geracao, bool carregou, int tentativas) {
  std::weak_ptr<bool> vivo = vivo_;
  pagina_->runJavaScript(
      QStringLiteral("document.body ? document.body.innerHTML : null"), QWebEngineScript::ApplicationWorld,
      [this, vivo, geracao, carregou, tentativas](const QVariant& resultado) {
        const auto v = vivo.lock();
        if (!v || !*v || geracao != geracao_) return;
        if (resultado.isNull() && tentativas < kTentativasCorpo) {
          QTimer::singleShot(kPasso, this,
                             [this, geracao, carregou, tentativas] { LerCorpo(geracao, carregou, tentativas + 1); });
          return;
        }
        corpo_.reset();
        if (!resultado.isNull()) corpo_ = resultado.toString().toStdString();
        endereco_ = visao_->url().toString(QUrl::FullyEncoded).toStdString();
        documento_ = true;
        QTimer::singleShot(0, this, [this, geracao, carregou] {
          if (geracao == geracao_) emit DocumentoCompleto(carregou);
        });
      });
}

void NavegadorWebEngine::SalvarImagem(const RecorteImagem& r, const std::string& arquivo) {
  if (imagem_.isNull()) throw nfe::Erro("A página não foi desenhada.");
  QImage pagina = imagem_;
  if (pagina.size() != QSize(r.larguraNavegador, r.alturaNavegador))
    pagina = pagina.scaled(r.larguraNavegador, r.alturaNavegador);
  QImage recorte(r.largura, r.altura, QImage::Format_RGB32);
  recorte.fill(Qt::white);
  {
    QPainter p(&recorte);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(
        QRect(r.destino.esquerda, r.destino.topo, r.destino.direita - r.destino.esquerda,
              r.destino.base - r.destino.topo),
        pagina,
        QRect(r.origem.esquerda, r.origem.topo, r.origem.direita - r.origem.esquerda, r.origem.base - r.origem.topo));
  }
  if (!recorte.save(Qs(arquivo), "JPG")) throw nfe::Erro("Não foi possível gravar a imagem \"" + arquivo + "\".");
}

void NavegadorWebEngine::PreencherEClicar(const std::vector<std::pair<std::string, std::string>>& valores,
                                          const std::string& botao, std::function<void(const std::string&)> aoFalhar) {
  if (!documento_) throw nfe::Erro("Nenhuma página do portal foi carregada.");
  // Names and values go in as JSON, so that no typed text can become code.
  QJsonArray pares;
  for (const auto& [nome, valor] : valores) pares.append(QJsonArray{Qs(nome), Qs(valor)});
  const QString dados = QString::fromUtf8(QJsonDocument(QJsonArray{pares, Qs(botao)}).toJson(QJsonDocument::Compact));
  const QString script =
      QStringLiteral(
          "(function (d) {"
          "  function el(n) { var e = document.getElementsByName(n); return e.length ? e[0] : null; }"
          "  for (var i = 0; i < d[0].length; i++) {"
          "    var e = el(d[0][i][0]); if (!e) return d[0][i][0]; e.value = d[0][i][1];"
          "  }"
          "  var b = el(d[1]); if (!b) return d[1]; b.click(); return '';"
          "})(%1)")
          .arg(dados);
  std::weak_ptr<bool> vivo = vivo_;
  pagina_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [this, vivo, aoFalhar = std::move(aoFalhar)](const QVariant& resultado) {
                           const auto v = vivo.lock();
                           if (!v || !*v) return;
                           std::string erro;
                           if (!resultado.isValid())
                             erro = "Não foi possível preencher o formulário da página.";
                           else if (const QString falta = resultado.toString(); !falta.isEmpty())
                             erro = "O elemento \"" + falta.toStdString() + "\" não existe na página.";
                           if (!erro.empty()) QTimer::singleShot(0, this, [aoFalhar, erro] { aoFalhar(erro); });
                         });
}

}  // namespace portal::ui
