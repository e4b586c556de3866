#pragma once
// The portal window's browser over Qt WebEngine: a QWebEngineView of
// 1246 x 698 pixels on a private, off-the-record profile without an HTTP
// cache (cookies live in memory and die with it; nothing of the machine's
// other browsers is touched). With no cache, every load fetches the page
// and its captcha afresh, so LimparCache has nothing to do.
//
// When a load ends, the browser waits until the new page is drawn (the
// rendering differs from the one before the load and holds still for a
// moment, or a time limit passes) and until its body can be read, keeps
// the address, the rendering and the body's HTML, and only then emits
// DocumentoCompleto. A newer load cancels the wait of an older one.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEngineView>
#include <memory>
#include <optional>
#include <string>

#include "portal/NavegadorPortal.h"

class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEnginePage;
class QWidget;

namespace portal::ui {

// The operator's text for a failed load: "Sem acesso ao portal: <reason in
// Portuguese> (<engine's text>)". `dominio` and `codigo` are the engine's
// (QWebEngineLoadingInfo::ErrorDomain and Chromium's network error code,
// or the HTTP status for HttpStatusCodeDomain).
std::string MotivoFalhaRede(int dominio, int codigo, const std::string& texto);

class NavegadorWebEngine : public QObject, public NavegadorPortal {
  Q_OBJECT
 public:
  static constexpr int kLargura = 1246;
  static constexpr int kAltura = 698;

  // The view is created as a child of `janela` at `posicao` (outside the
  // window's visible area: it must be shown to be drawn, never seen).
  NavegadorWebEngine(QWidget& janela, QPoint posicao);
  ~NavegadorWebEngine() override;

  QWebEngineView* Visao() const { return visao_; }
  // The rendering kept when the last document completed.
  const QImage& Renderizacao() const { return imagem_; }

  // NavegadorPortal
  void Navegar(const std::string& endereco) override;
  void LimparCache() override;
  bool TemDocumento() const override { return documento_; }
  std::string EnderecoAtual() const override { return endereco_; }
  std::optional<std::string> CorpoHTML() const override { return corpo_; }
  std::string MotivoFalha() const override { return motivo_; }
  void SalvarImagem(const RecorteImagem& recorte, const std::string& arquivo) override;
  void PreencherEClicar(const std::vector<std::pair<std::string, std::string>>& valores, const std::string& botao,
                        std::function<void(const std::string&)> aoFalhar) override;

 signals:
  // Progress of the current load (maximum 0 when it ended).
  void Progresso(int maximo, int posicao);
  // A document completed; `carregou` is false when the browser shows its
  // own error page instead.
  void DocumentoCompleto(bool carregou);

 private:
  void Carregamento(const QWebEngineLoadingInfo& info);
  void EsperarDesenho(quint64 geracao, bool carregou, int tentativas);
  void LerCorpo(quint64 geracao, bool carregou, int tentativas);
  QImage Capturar() const;

  QWebEngineProfile* perfil_;
  QPointer<QWebEngineView> visao_;
  QWebEnginePage* pagina_;
  // Callbacks of the engine may arrive while this object is going away.
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
  quint64 geracao_ = 0;  // one per load started
  QImage antes_;         // the rendering when the current load started
  QImage ultima_;        // the last rendering while waiting for the drawing
  bool documento_ = false;
  std::string endereco_;
  std::optional<std::string> corpo_;
  std::string motivo_;  // of the last load that failed
  QImage imagem_;
};

}  // namespace portal::ui
