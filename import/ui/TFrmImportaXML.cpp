#include "import/ui/TFrmImportaXML.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "danfe/ui/TFrmDocumentoNota.h"
#include "import/Formatos.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "import/ProcuraProdutos.h"
#include "app/Consulta.h"
#include "import/RegrasDialogos.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/DialogoArquivo.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/GeometriaJanela.h"
#include "ui/GradeDados.h"
#include "ui/Numeros.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"
#include "ui/PreviaTeclas.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Funcoes.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CaixaMensagem;
using ::ui::CampoDados;
using ::ui::CentralizarNaTela;
using ::ui::CodigoVirtual;
using ::ui::ColunaGrade;
using ::ui::DelegadoLookup;
using ::ui::EditLookup;
using ::ui::FonteJanela;
using ::ui::LegivelDesabilitado;
using ::ui::GradeDados;
using ::ui::ListaLookup;
using ::ui::ModeloConjunto;
using ::ui::PreviaTeclas;
using ::ui::Qs;
using ::ui::Us;

namespace {

// The open-file dialog of the pick button.
std::optional<std::string> DialogoAbrirXML(QWidget* pai) {
  QFileDialog dialogo(pai, QStringLiteral("Selecione a NFE"));
  dialogo.setObjectName(QStringLiteral("OpenDialog1"));
  dialogo.setFileMode(QFileDialog::ExistingFile);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  // Qt's own dialog matches these patterns without regard to case, so
  // "nota.xml" shows under "*.XML" as it would on the shops' systems.
  dialogo.setNameFilters({QStringLiteral("Arquivos XML (*.XML)"), QStringLiteral("Arquivos NFE (*-nfe.XML)"),
                          QStringLiteral("Todos os Arquivos (*.*)")});
  dialogo.setDefaultSuffix(QStringLiteral("XML"));
  ::ui::NaoLerConteudo(dialogo);
  // The last folder used, else the invoices' archive folder.
  static QString ultimaPasta;
  if (!ultimaPasta.isEmpty() && QDir(ultimaPasta).exists()) dialogo.setDirectory(ultimaPasta);
  else if (QDir(QStringLiteral("XML Compras")).exists()) dialogo.setDirectory(QStringLiteral("XML Compras"));
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  ultimaPasta = dialogo.directory().absolutePath();
  return Us(dialogo.selectedFiles().front());
}

}  // namespace

TFrmImportaXML::TFrmImportaXML(app::TDm& dm, std::string usuario, QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dm_(dm),
      operador_(this, dm, this),
      logica_(std::make_unique<JanelaImportacao>(dm, operador_, std::move(usuario))) {
  setObjectName(QStringLiteral("FrmImportaXML"));
  setWindowTitle(Qs(JanelaImportacao::kTitulo));
  setFont(FonteJanela());
  escolherArquivo = &DialogoAbrirXML;
  operador_.UsarConferencia(
      ::ui::ConfiguracoesDoPrograma()->value(QStringLiteral("importacao/conferencia"), true).toBool());

  auto* geral = new QGridLayout(this);
  geral->setContentsMargins(6, 4, 6, 6);
  geral->setVerticalSpacing(3);
  MontarTopo(this, geral);
  MontarNota(this, geral);
  MontarFornecedor(this, geral);
  MontarItens(this, geral);
  geral->setRowStretch(3, 1);
  geral->setColumnStretch(0, 1);

  new PreviaTeclas(*this, [this](QKeyEvent& e, QWidget* alvo) { return Tecla(e, alvo); });

  // The design size is the least; the window opens larger (showEvent), and
  // the items group takes what it grows by.
  setMinimumSize(657, 505);
  resize(657, 505);
  DefinirPortal({});
  DefinirNotasRecebidas({});
  DefinirNotasLancadas({});

  // Tab follows the screen: the file, the buttons, the operator's fields,
  // then the items.
  QWidget* ordem[] = {speedButton6_, recebidas_, recuperar_, importar_, pular_, sair_,
                      cfop_->edit(), frete_, dataEntrada_, grade_};
  for (std::size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
  // Back where the operator left it, also after each booking and restart.
  restaurada_ = ::ui::ConfiguracoesDoPrograma()->contains(QStringLiteral("janelas/FrmImportaXML/maximizada"));
  ::ui::LembrarGeometria(*this);
}

TFrmImportaXML::~TFrmImportaXML() = default;

void TFrmImportaXML::DefinirPortal(std::function<ResultadoPortal(QWidget*)> portal) {
  portal_ = std::move(portal);
  // An empty function is how the feature is switched off, so the button follows it.
  recuperar_->setEnabled(static_cast<bool>(portal_));
}

// ---- Events ------------------------------------------------------------

void TFrmImportaXML::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (mostrada_) return;
  mostrada_ = true;
  if (!restaurada_) {
    AbrirNoTamanho();
    CentralizarNaTela(*this);
  }
  Executar([this] { logica_->AoMostrar(); });
}

void TFrmImportaXML::closeEvent(QCloseEvent* evento) {
  // A file being processed is finished first; closing then would drop the
  // data module's datasets from under it.
  if (ocupado_) {
    evento->ignore();
    return;
  }
  grade_->GravarLinha();
  // The close box is a way out like "Sair"; a booking's own close is not asked.
  if (!logica_->Fechada() && !ConfirmarSaida()) {
    evento->ignore();
    return;
  }
  evento->accept();
}

bool TFrmImportaXML::ConfirmarSaida() {
  if (!editada_ || !logica_->ImportarHabilitado()) return true;
  return ::ui::CaixaPergunta(this, "A nota carregada foi alterada e não foi lançada: o que foi feito nela se perde.\r"
                                   "Sair assim mesmo?");
}

void TFrmImportaXML::Escolher() {
  if (ocupado_) return;
  grade_->GravarLinha();
  std::optional<std::string> caminho;
  // The grid goes empty while the file is picked, as the logic closes it.
  Executar([this] { logica_->Escolher(std::nullopt); });
  if (escolherArquivo) caminho = escolherArquivo(this);
  // Reached only with a path, so a cancelled pick leaves the grid as the first call left it. This
  // call does the long work and therefore raises `ocupado_`, unlike the first.
  if (caminho) Executar([this, &caminho] { logica_->Escolher(caminho); }, true);
}

void TFrmImportaXML::Recuperar() {
  if (ocupado_ || !portal_) return;
  grade_->GravarLinha();
  Executar([this] { logica_->AntesDoPortal(); });
  Receber(portal_(this));
}

void TFrmImportaXML::Receber(const ResultadoPortal& r) {
  if (!r.gerou || r.texto.empty()) return;
  Executar(
      [this, &r] {
        logica_->ReceberNota(r.texto, r.caminho.value_or(std::string()),
                             r.origem.empty() ? std::string(kOrigemPortal) : r.origem, r.gerado);
      },
      true);
}

void TFrmImportaXML::AbrirNoTamanho() {
  // Every grid column and twelve rows, as far as the screen allows.
  constexpr int kLinhas = 12;
  // Sizes are not reliable until the layout has been applied, and the growth below is measured
  // from the grid's current size.
  if (layout()) layout()->activate();
  const QSize grade = grade_->TamanhoPara(kLinhas);
  const QSize atual = grade_->size();
  // The window grows by what the grid lacks and never shrinks: a grid of 600 by 200 that needs 900
  // by 180 adds 300 to the width and nothing to the height.
  QSize desejado = size() + QSize(std::max(0, grade.width() - atual.width()), std::max(0, grade.height() - atual.height()));
  if (const QScreen* tela = screen()) {
    // resize() sets the size without the frame, while the screen area must hold both, so the frame
    // is taken off the limit.
    const QSize moldura = frameGeometry().size() - size();
    desejado = desejado.boundedTo(tela->availableGeometry().size() - moldura);
  }
  // The minimum is applied last and so wins over the screen limit on a very small screen.
  resize(desejado.expandedTo(minimumSize()));
}

void TFrmImportaXML::DefinirNotasRecebidas(std::function<ResultadoPortal(QWidget*)> notas) {
  notasRecebidas_ = std::move(notas);
  recebidas_->setEnabled(static_cast<bool>(notasRecebidas_));
}

void TFrmImportaXML::AbrirNotasRecebidas() {
  if (ocupado_ || !notasRecebidas_) return;
  grade_->GravarLinha();
  Executar([this] { logica_->AntesDoPortal(); });
  Receber(notasRecebidas_(this));
}

void TFrmImportaXML::DefinirNotasLancadas(std::function<void(QWidget*)> notas) {
  notasLancadas_ = std::move(notas);
  lancadas_->setEnabled(static_cast<bool>(notasLancadas_));
}

void TFrmImportaXML::AbrirDanfe() {
  if (ocupado_) return;
  if (const nfe::TNFe* nota = logica_->DocumentoEncenado()) danfe::ui::VerNota(this, *nota);
}

void TFrmImportaXML::Importar() {
  if (ocupado_) return;
  if (!grade_->GravarLinha()) return;
  const int antes = logica_->Lancadas();
  Executar([this] { logica_->Importar(); });
  const auto& resumo = logica_->UltimoLancamento();
  if (logica_->Lancadas() == antes || !resumo) return;
  const std::string texto = resumo->Texto(dm_.conexao().Localidade());
  if (logica_->Fechada()) {
    // Booked: the program around the window tells what and opens a fresh one.
    setProperty(kPropriedadeResumo, Qs(texto + "\n\nA janela está pronta para a próxima nota."));
    return;
  }
  // The file's next invoice is staged here already.
  auto* caixa = new QMessageBox(QMessageBox::Information, QStringLiteral("Nota fiscal lançada"),
                                Qs(texto + "\n\nA próxima nota do arquivo já está na janela."), QMessageBox::Ok, this);
  caixa->setObjectName(QStringLiteral("caixaResumo"));
  caixa->setAttribute(Qt::WA_DeleteOnClose);
  caixa->open();
}

std::optional<QString> TFrmImportaXML::ListaProdutos(const QString&) {
  logica_->AbrirListaProdutos();
  // The list filters as the operator types: code, name, reference or EAN.
  app::Consulta produtos(dm_.conexao());
  FiltrarProdutos(produtos, {});
  ListaLookup lista(QStringLiteral("Produtos"), produtos,
                    {{"CODIGO", QStringLiteral("Código"), 10},
                     {"NOME", QStringLiteral("Descrição"), 50},
                     {"REFERENCIA", QStringLiteral("Referência"), 15},
                     {"EAN", QStringLiteral("EAN"), 14}},
                    "CODIGO", this);
  lista.DefinirFiltro([&produtos](const QString& texto) { FiltrarProdutos(produtos, Us(texto)); });
  lista.LimitarAltura(209);
  lista.exec();
  if (const auto c = lista.Escolhido()) return Qs(*c);
  return std::nullopt;
}

bool TFrmImportaXML::Tecla(QKeyEvent& evento, QWidget* alvo) {
  const int codigo = CodigoVirtual(evento);
  if (codigo == tecla::F4) {
    if (ocupado_) return true;
    grade_->GravarLinha();
    Executar([this] { logica_->F4(); });
    editada_ = true;
    return true;
  }
  if (evento.key() == Qt::Key_F7 && evento.modifiers() == Qt::NoModifier) {
    AbrirDanfe();
    return true;
  }
  if (codigo == tecla::F5 && alvo && grade_->isAncestorOf(alvo)) {
    // F5 in the product lookup of "Destino" pads the typed code.
    if (auto* lookup = qobject_cast<EditLookup*>(alvo->parentWidget())) {
      lookup->setText(Qs(JanelaImportacao::F5ListaProdutos(Us(lookup->text()))));
      lookup->edit()->setModified(true);
      return true;
    }
  }
  return false;
}

// ---- Running the logic -------------------------------------------------

void TFrmImportaXML::Colher() {
  // The logic does not see the widgets, so its copies are refreshed here before each step. With
  // nothing typed, the masked date yields its separators alone, such as "//".
  logica_->cfop = Us(cfop_->text());
  logica_->frete = Us(frete_->text());
  logica_->dataEntrada = Us(dataEntrada_->text());
}

void TFrmImportaXML::Mostrar() {
  edit2_->setText(Qs(logica_->arquivo));
  cfop_->setText(Qs(logica_->cfop));
  frete_->setText(Qs(logica_->frete));
  dataEntrada_->setText(Qs(logica_->dataEntrada));
  importar_->setEnabled(logica_->ImportarHabilitado() && !ocupado_);
  speedButton6_->setEnabled(!ocupado_);
  pular_->setVisible(!logica_->NotaDoArquivo().empty());
  pular_->setEnabled(logica_->PularHabilitado() && !ocupado_);
  danfe_->setEnabled(logica_->DocumentoEncenado() != nullptr && !ocupado_);
  notaDoArquivo_->setText(Qs(logica_->NotaDoArquivo()));
  notaDoArquivo_->setVisible(!notaDoArquivo_->text().isEmpty());
}

void TFrmImportaXML::Executar(const std::function<void()>& acao, bool processa) {
  Colher();
  const bool antes = ocupado_;
  if (processa) {
    ocupado_ = true;
    importar_->setEnabled(false);
    speedButton6_->setEnabled(false);
  }
  try {
    acao();
  } catch (const std::exception& e) {
    // The logic shows its own errors; whatever still gets here is the store's.
    CaixaMensagem(this, e.what());
  }
  ocupado_ = antes;
  Mostrar();
  // A file just processed: the columns take the width of what it holds, and
  // the operator starts on the first item's destination.
  if (processa) {
    editada_ = false;
    grade_->AjustarColunas();
    if (modelo_->rowCount() > 0) {
      grade_->setCurrentIndex(modelo_->index(0, 1));
      grade_->setFocus(Qt::OtherFocusReason);
    }
  }
  if (logica_->Fechada()) close();
}

// ---- Progress box and focus -------------------------------------------

void TFrmImportaXML::MostrarProgresso() {
  progresso_->show();
  // Raised above the grid that shares its layout cell.
  progresso_->raise();
}
// At least 1, because a QProgressBar whose minimum and maximum are both 0 shows an endless busy
// bar instead of a position.
void TFrmImportaXML::MaximoProgresso(int maximo) { gauge_->setMaximum(std::max(maximo, 1)); }
// QProgressBar ignores a value outside its range, so the maximum has to be set before the
// positions that depend on it.
void TFrmImportaXML::PosicaoProgresso(int posicao) { gauge_->setValue(posicao); }
void TFrmImportaXML::EsconderProgresso() { progresso_->hide(); }

void TFrmImportaXML::Focar(Controle controle) {
  // The focus goes to the line edit inside the lookup, where the typing happens.
  if (controle == Controle::CampoCFOP) cfop_->edit()->setFocus(Qt::OtherFocusReason);
  if (controle == Controle::GradeItens) grade_->setFocus(Qt::OtherFocusReason);
}

}  // namespace importacao::ui
