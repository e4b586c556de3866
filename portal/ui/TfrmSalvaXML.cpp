/*
 * Lays out the invoice window at fixed coordinates and connects it to LogicaSalvaXML, which holds
 * the rules. Clicks and completed documents enter the logic through Executar, which shows errors
 * and then refreshes the buttons. The logic answers through the TelaSalvaXML overrides, which read
 * and write the widgets. The constructor creates the widgets and browser first, then the logic,
 * then the connections, and only then starts the first consultation.
 */
#include "portal/ui/TfrmSalvaXML.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "portal/DialogoMensagemErro.h"
#include "portal/ui/NavegadorWebEngine.h"
#include "portal/ui/TFMensagemErro.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/PreviaTeclas.h"

namespace portal::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// A label that acts on a click (the captcha picture and its caption).
class RotuloClicavel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> aoClicar;

 protected:
  // Acts on release of the left button inside the label, so dragging off before releasing cancels
  // the click. An empty aoClicar is allowed.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && aoClicar) aoClicar();
    QLabel::mouseReleaseEvent(e);
  }
};

// Everything that must exist but never be seen lies right of the client area.
constexpr int kForaX = 700;

}  // namespace

TfrmSalvaXML::TfrmSalvaXML(const ConfiguracaoPortal& configuracao, DestinoXMLPortal* destino, ConversorPagina conversor,
                           QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmSalvaXML"));
  setWindowTitle(Qs(kTituloSalvaXML));
  setFixedSize(602, 196);
  setFont(::ui::FonteJanela());
  setModal(true);

  auto* rotuloChave = new QLabel(QStringLiteral("Chave de acesso da nota fiscal: "), this);
  rotuloChave->setGeometry(12, 10, 290, 16);
  chave_ = new QLineEdit(this);
  chave_->setObjectName(QStringLiteral("edtChaveNFe"));
  chave_->setGeometry(12, 28, 290, 22);
  rotuloChave->setBuddy(chave_);

  auto* rotuloCaptcha = new QLabel(QStringLiteral("Digite o código da imagem ao lado: "), this);
  rotuloCaptcha->setGeometry(12, 58, 290, 16);
  captcha_ = new QLineEdit(this);
  captcha_->setObjectName(QStringLiteral("edtCaptcha"));
  captcha_->setGeometry(12, 76, 150, 22);
  rotuloCaptcha->setBuddy(captcha_);

  salvar_ = new QPushButton(QStringLiteral("Salvar XML"), this);
  salvar_->setObjectName(QStringLiteral("btnSalvarXML"));
  salvar_->setGeometry(12, 110, 120, 28);
  // QDialog would otherwise let Enter press an auto-default button, while in this window Enter
  // moves on like Tab.
  salvar_->setAutoDefault(false);
  nova_ = new QPushButton(QStringLiteral("Nova Consulta"), this);
  nova_->setObjectName(QStringLiteral("btnNovaConsulta"));
  nova_->setGeometry(142, 110, 120, 28);
  nova_->setAutoDefault(false);

  auto* imagem = new RotuloClicavel(this);
  imagem->setObjectName(QStringLiteral("imgCaptcha"));
  imagem->setGeometry(313, 8, 279, 99);
  imagem->setAlignment(Qt::AlignCenter);  // a bigger picture shows its middle
  imagem->setCursor(Qt::PointingHandCursor);
  // The local pointer keeps the RotuloClicavel type, because aoClicar cannot be reached through
  // the QLabel member.
  imagem_ = imagem;
  auto* clique = new RotuloClicavel(QStringLiteral("Clique aqui caso não consiga visualizar a imagem"), this);
  clique->setObjectName(QStringLiteral("lblCliqueAqui"));
  clique->setGeometry(313, 110, 279, 16);
  clique->setAlignment(Qt::AlignCenter);
  clique->setCursor(Qt::PointingHandCursor);
  cliqueAqui_ = clique;

  status_ = new QLabel(QStringLiteral("Conectando ao SEFAZ"), this);
  status_->setObjectName(QStringLiteral("lblStatus"));
  status_->setGeometry(12, 148, 300, 16);
  status_->hide();
  barra_ = new QProgressBar(this);
  barra_->setObjectName(QStringLiteral("barraProgresso"));
  barra_->setGeometry(12, 168, 578, 18);
  barra_->hide();

  texto_ = new QPlainTextEdit(this);
  texto_->setObjectName(QStringLiteral("textoCapturado"));
  // The client area is 602 wide, so a child starting at x = 700 is clipped away entirely; the XML
  // view follows at 1010.
  texto_->setGeometry(kForaX, 0, 300, 200);
  // Keeps Tab from carrying the focus to a control the operator cannot see.
  texto_->setFocusPolicy(Qt::NoFocus);
  xml_ = new QPlainTextEdit(this);
  xml_->setObjectName(QStringLiteral("visualizadorXML"));
  xml_->setReadOnly(true);
  xml_->setGeometry(kForaX + 310, 0, 300, 200);
  xml_->setFocusPolicy(Qt::NoFocus);
  navegador_ = new NavegadorWebEngine(*this, QPoint(kForaX, 210));

  // Enter follows this order too, as it acts as Tab: key, captcha, save, new consultation.
  setTabOrder(chave_, captcha_);
  setTabOrder(captcha_, salvar_);
  setTabOrder(salvar_, nova_);

  // TelaSalvaXML is a private base, so the conversion has to happen here, inside the class;
  // make_unique could not do it from *this.
  TelaSalvaXML& tela = *this;
  logica_ = std::make_unique<LogicaSalvaXML>(configuracao, *navegador_, tela, destino, std::move(conversor));

  connect(salvar_, &QPushButton::clicked, this, [this] { Executar([this] { logica_->SalvarXML(); }); });
  connect(nova_, &QPushButton::clicked, this, [this] { Executar([this] { logica_->NovaConsulta(); }); });
  imagem->aoClicar = [this] { Executar([this] { logica_->IniciarConsulta(); }); };
  clique->aoClicar = [this] { Executar([this] { logica_->IniciarConsulta(); }); };
  connect(navegador_, &NavegadorWebEngine::Progresso, this,
          [this](int maximo, int posicao) { logica_->ProgressoNavegador(maximo, posicao); });
  // A failed load is forwarded as well, with `carregou` false, so the logic decides what follows.
  connect(navegador_, &NavegadorWebEngine::DocumentoCompleto, this,
          [this](bool carregou) { Executar([this, carregou] { logica_->DocumentoCompleto(carregou); }); });

  new ::ui::PreviaTeclas(*this, [this](QKeyEvent& e, QWidget* alvo) {
    if (e.key() == Qt::Key_Escape) {
      close();
      return true;
    }
    return ::ui::EnterComoTab(e, alvo);
  });
  ::ui::CentralizarNaTela(*this);

  // Must stay last: the operation uses the widgets and the logic, and the browser's signals need
  // their connections in place. An exception ends in an error box and the window is still
  // constructed.
  Executar([this] { logica_->IniciarConsulta(); });
}

// Members die before QObject deletes the children, so without the explicit delete the browser
// would outlive logica_. Deleting a child also removes it from its parent, so it is not deleted
// twice.
TfrmSalvaXML::~TfrmSalvaXML() {
  // The browser's callbacks reach the logic: the browser goes first.
  delete navegador_;
}

template <class F>
void TfrmSalvaXML::Executar(F&& operacao) {
  try {
    operacao();
  } catch (const std::exception& e) {
    MostrarErro(e.what());
  }
  // Runs after success and after a caught error alike, since a failed operation may already have
  // changed the logic's state.
  AtualizarBotoes();
}

void TfrmSalvaXML::AtualizarBotoes() {
  salvar_->setEnabled(logica_->Estado().salvar);
  nova_->setEnabled(logica_->Estado().novaConsulta);
}

// Us and Qs convert between QString and the std::string used by the logic.
std::string TfrmSalvaXML::TextoChave() const { return Us(chave_->text()); }
void TfrmSalvaXML::DefinirTextoChave(const std::string& texto) { chave_->setText(Qs(texto)); }
std::string TfrmSalvaXML::TextoCaptcha() const { return Us(captcha_->text()); }
void TfrmSalvaXML::DefinirTextoCaptcha(const std::string& texto) { captcha_->setText(Qs(texto)); }

void TfrmSalvaXML::Focar(CampoSalvaXML campo) {
  (campo == CampoSalvaXML::Chave ? chave_ : captcha_)->setFocus(Qt::OtherFocusReason);
}

void TfrmSalvaXML::CarregarImagem(const std::string& arquivo) {
  // Through QImage: a pixmap loaded by name may come from Qt's cache, and
  // the file is rewritten with every page.
  QImage figura;
  // If the file cannot be loaded, the previous picture stays; LimparImagem is what removes it.
  if (figura.load(Qs(arquivo))) imagem_->setPixmap(QPixmap::fromImage(figura));
}

void TfrmSalvaXML::LimparImagem() { imagem_->clear(); }

void TfrmSalvaXML::DefinirTextoCapturado(const std::string& texto) { texto_->setPlainText(Qs(texto)); }

void TfrmSalvaXML::MostrarXML(const std::string& arquivo) {
  QFile f(Qs(arquivo));
  // The file is decoded as UTF-8. When it cannot be opened, the view keeps its earlier text.
  if (f.open(QIODevice::ReadOnly)) xml_->setPlainText(QString::fromUtf8(f.readAll()));
}

void TfrmSalvaXML::MostrarProgresso(const EstadoProgresso& estado) {
  status_->setVisible(estado.visivel);
  barra_->setVisible(estado.visivel);
  // When hidden, the bar keeps its old range and value until the next visible state sets both.
  if (!estado.visivel) return;
  // The maximum goes first because QProgressBar ignores a value outside its range: going from a
  // maximum of 100 to position 250 of 300, setting the value first would have no effect.
  barra_->setMaximum(estado.maximo);
  barra_->setValue(estado.posicao);
}

void TfrmSalvaXML::MensagemErro(std::string_view titulo, const std::vector<std::string>& linhas) {
  // The message object lives as long as its window, which deletes itself
  // some time after it closed.
  auto dialogo = std::make_shared<DialogoMensagemErro>();
  dialogo->titulo = std::string(titulo);
  for (const auto& l : linhas) dialogo->AdicionarLinha(l);
  // Allocated with new because the window deletes itself on close. Passing this window's frame as
  // the area centres the message over it.
  auto* janela = new TFMensagemErro(*dialogo, this, frameGeometry());
  // The empty lambda matters only for its capture: the connection holds a share of `dialogo` until
  // the window's QObject part is destroyed, so the reference inside the window stays valid to the
  // end.
  connect(janela, &QObject::destroyed, janela, [dialogo] {});
  // Blocks until the message closes; `janela` may already be gone when this returns.
  janela->exec();
}

void TfrmSalvaXML::Mensagem(std::string_view texto) { ::ui::CaixaMensagem(this, texto); }

void TfrmSalvaXML::MostrarErro(std::string_view texto) { ::ui::CaixaErro(this, texto); }

// Ends the modal loop with Accepted; the object itself lives on until its owner destroys it.
void TfrmSalvaXML::Fechar() { done(QDialog::Accepted); }

// Lets painting, timers and browser work proceed during a long operation, while clicks and keys
// wait in the queue and cannot start a second one. Browser signals may still re-enter the logic
// from here.
void TfrmSalvaXML::ProcessarEventos() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace portal::ui
