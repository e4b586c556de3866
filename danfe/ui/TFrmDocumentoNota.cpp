/*
 * Shows one invoice's printable documents in a dialog. The constructor builds both documents once,
 * from the dialog's own copy of the invoice, and from then on the preview, the printer and the PDF
 * writer all draw from those two lists. Which list they use depends on mostrado_, which changes
 * only in Mostrar, so every switch of document has to go through it. The two free functions at the
 * end run the dialog modally, one of them after reading the invoice from XML.
 */
#include "danfe/ui/TFrmDocumentoNota.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "danfe/Conferencia.h"
#include "danfe/Danfe.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/DialogoArquivo.h"

namespace danfe::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// Default for escolherPdf. A name typed without an extension gets the suffix, so "nota" comes back
// as "nota.pdf"; cancelling gives nullopt.
std::optional<std::string> DialogoSalvarPdf(QWidget* pai, const std::string& sugerido) {
  QFileDialog dialogo(pai, QStringLiteral("Salvar PDF"));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setNameFilters({QStringLiteral("Arquivos PDF (*.pdf)")});
  dialogo.setDefaultSuffix(QStringLiteral("pdf"));
  dialogo.selectFile(Qs(sugerido));
  ::ui::NaoLerConteudo(dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return Us(dialogo.selectedFiles().front());
}

}  // namespace

TFrmDocumentoNota::TFrmDocumentoNota(const nfe::TNFe& nota, Documento inicial, QWidget* pai)
    : QDialog(pai), nota_(nota), impressora_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName(QStringLiteral("TFrmDocumentoNota"));
  setWindowTitle(QStringLiteral("Nota %1 — %2").arg(nota.Ide.nNF).arg(Qs(nota.Emit.xNome)));
  setFont(::ui::FonteJanela());
  escolherPdf = &DialogoSalvarPdf;

  aviso_ = new QLabel(this);
  aviso_->setObjectName(QStringLiteral("aviso"));
  aviso_->setWordWrap(true);
  aviso_->setVisible(false);
  // The sheet can always be drawn; the DANFE only for an NF-e with a key.
  conferencia_.push_back(ConferenciaRecebimento(nota_));
  try {
    // When Danfe raises nfe::Erro nothing is pushed, and an empty danfe_ is how the rest of the
    // class knows there is no DANFE.
    danfe_.push_back(Danfe(nota_));
  } catch (const nfe::Erro& e) {
    aviso_->setText(Qs(std::string("Sem DANFE: ") + e.what()));
    aviso_->setVisible(true);
  }

  escolha_ = new QComboBox(this);
  escolha_->setObjectName(QStringLiteral("escolhaDocumento"));
  // The order matters: the index handler below and Mostrar both take index 0 for the DANFE and 1
  // for the sheet.
  escolha_->addItem(QStringLiteral("DANFE"));
  escolha_->addItem(QStringLiteral("Conferência de recebimento"));
  // Item 0 is disabled, not removed, so the sheet keeps index 1.
  if (danfe_.empty())
    if (auto* m = qobject_cast<QStandardItemModel*>(escolha_->model())) m->item(0)->setEnabled(false);
  auto* rotulo = new QLabel(QStringLiteral("&Documento:"), this);
  rotulo->setBuddy(escolha_);

  impressora_->setFullPage(true);
  impressora_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
  // The preview only borrows the printer, which impressora_ owns. Printing uses the same object,
  // so preview and paper share one set of page settings.
  previa_ = new QPrintPreviewWidget(impressora_.get(), this);
  previa_->setObjectName(QStringLiteral("previa"));
  previa_->setZoomMode(QPrintPreviewWidget::FitToWidth);
  // The list is chosen at each repaint, not at connection time. The danfe:: prefix is needed,
  // since a plain Imprimir here would name the member function.
  connect(previa_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
    danfe::Imprimir(mostrado_ == Documento::Danfe ? danfe_ : conferencia_, *p);
  });

  imprimir_ = new QPushButton(QStringLiteral("&Imprimir..."), this);
  imprimir_->setObjectName(QStringLiteral("btnImprimir"));
  salvarPdf_ = new QPushButton(QStringLiteral("Salvar &PDF..."), this);
  salvarPdf_->setObjectName(QStringLiteral("btnSalvarPdf"));
  fechar_ = new QPushButton(QStringLiteral("Fechar"), this);
  fechar_->setObjectName(QStringLiteral("btnFechar"));
  // Buttons in a QDialog are auto-default, so without this Enter could set off printing or saving.
  for (auto* b : {imprimir_, salvarPdf_, fechar_}) b->setAutoDefault(false);
  connect(escolha_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Mostrar(i == 0 ? Documento::Danfe : Documento::Conferencia); });
  connect(imprimir_, &QPushButton::clicked, this, &TFrmDocumentoNota::Imprimir);
  connect(salvarPdf_, &QPushButton::clicked, this, &TFrmDocumentoNota::SalvarPdf);
  connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);

  auto* topo = new QHBoxLayout;
  topo->addWidget(rotulo);
  topo->addWidget(escolha_);
  topo->addWidget(aviso_, 1);
  topo->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(imprimir_);
  botoes->addWidget(salvarPdf_);
  botoes->addStretch();
  botoes->addWidget(fechar_);
  auto* geral = new QVBoxLayout(this);
  geral->addLayout(topo);
  geral->addWidget(previa_, 1);
  geral->addLayout(botoes);
  // A sheet's width, and as tall as the screen lets it be.
  QSize tamanho(820, 900);
  // Takes the smaller value in each direction: with 1366 x 728 available the limit is 1326 x 668,
  // and the window opens at 820 x 668.
  if (const QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
    tamanho = tamanho.boundedTo(tela->availableGeometry().size() - QSize(40, 60));
  resize(tamanho);
  // Comes last because it uses the combo and the preview created above.
  Mostrar(inicial);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFrmDocumentoNota::~TFrmDocumentoNota() = default;

// The fallback comes before the assignment, so mostrado_ never names a DANFE that does not exist
// and the other methods can pick a list without checking.
void TFrmDocumentoNota::Mostrar(Documento d) {
  if (d == Documento::Danfe && danfe_.empty()) d = Documento::Conferencia;
  mostrado_ = d;
  // Without the blocker, setCurrentIndex would emit currentIndexChanged and enter Mostrar a second
  // time.
  const QSignalBlocker bloqueio(escolha_);
  escolha_->setCurrentIndex(d == Documento::Danfe ? 0 : 1);
  previa_->updatePreview();
}

int TFrmDocumentoNota::Folhas() const { return previa_->pageCount(); }

void TFrmDocumentoNota::Imprimir() {
  QPrintDialog dialogo(impressora_.get(), this);
  dialogo.setWindowTitle(QStringLiteral("Imprimir"));
  if (dialogo.exec() != QDialog::Accepted) return;
  if (!danfe::Imprimir(mostrado_ == Documento::Danfe ? danfe_ : conferencia_, *impressora_))
    ::ui::CaixaErro(this, "A impressão não pôde começar: confira a impressora escolhida e tente de novo.");
  // The dialog works on impressora_ itself, so the operator's choices there may have changed the
  // page the preview shows.
  previa_->updatePreview();
}

void TFrmDocumentoNota::SalvarPdf() {
  const Impressos& docs = mostrado_ == Documento::Danfe ? danfe_ : conferencia_;
  // The file is named after the access key or, when that is empty, the invoice number: a sheet for
  // number 123 becomes "Conferencia-123.pdf".
  const std::string chave = nfe::ChaveLimpa(nota_.infNFe.ID);
  const std::string sugerido =
      (mostrado_ == Documento::Danfe ? "DANFE-" : "Conferencia-") + (chave.empty() ? std::to_string(nota_.Ide.nNF) : chave) +
      ".pdf";
  // An empty escolherPdf counts as a cancelled choice.
  const auto caminho = escolherPdf ? escolherPdf(this, sugerido) : std::nullopt;
  if (!caminho) return;
  try {
    danfe::GravarPdf(docs, *caminho);
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("O PDF não foi gravado. ") + e.what());
  }
}

void VerNota(QWidget* pai, const nfe::TNFe& nota, Documento inicial) {
  TFrmDocumentoNota janela(nota, inicial, pai);
  janela.setWindowModality(Qt::ApplicationModal);
  janela.exec();
}

void VerNotaDoXml(QWidget* pai, std::string_view xml, Documento inicial) {
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  try {
    componente.NotasFiscais.CarregarDeTexto(xml, "nota.xml");
  } catch (const std::exception& e) {
    ::ui::CaixaErro(pai, std::string("O XML da nota não pôde ser lido (") + e.what() + ").");
    return;
  }
  // Text can load without an exception and still give no invoice; index 0 below needs at least
  // one.
  if (componente.NotasFiscais.Count() == 0) {
    ::ui::CaixaErro(pai, "O XML guardado não contém uma NF-e.");
    return;
  }
  VerNota(pai, componente.NotasFiscais[0].NFe, inicial);
}

}  // namespace danfe::ui
