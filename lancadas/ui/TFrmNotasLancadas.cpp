/*
 * Draws the search window and passes the operator's actions to the JanelaNotasLancadas it was
 * given. Procurar copies the fields into the logic, runs its search and has Mostrar rebuild the
 * table from the logic's rows. Each table row carries its index in that list; Escolhida reads it
 * back, and viewing or saving hands it to the logic, which fetches the XML. The selection decides
 * whether the three document buttons are enabled. The save dialog and the document window are
 * called through two replaceable functions, set in the constructor.
 */
#include "lancadas/ui/TFrmNotasLancadas.h"

#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "danfe/Formatos.h"
#include "danfe/ui/TFrmDocumentoNota.h"
#include "nfe/Localidade.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/DialogoArquivo.h"

namespace lancadas::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// Set on the cell of column 0 alone, so it has to be read from that column.
constexpr int kLinha = Qt::UserRole;  // the row of the logic's list

// The default for escolherArquivo. A name typed without an extension gets one: "nota" becomes
// "nota.xml". Cancelling gives nothing.
std::optional<std::string> DialogoSalvarXml(QWidget* pai, const std::string& sugerido) {
  QFileDialog dialogo(pai, QStringLiteral("Salvar XML da nota"));
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setNameFilters({QStringLiteral("Arquivos XML (*.xml)")});
  dialogo.setDefaultSuffix(QStringLiteral("xml"));
  dialogo.selectFile(Qs(sugerido));
  ::ui::NaoLerConteudo(dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return Us(dialogo.selectedFiles().front());
}

// The cell has no owner until Mostrar appends its row to the model, which then deletes it.
QStandardItem* Celula(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft) {
  auto* c = new QStandardItem(texto);
  c->setTextAlignment(alinhamento | Qt::AlignVCenter);
  c->setEditable(false);
  return c;
}

// `nome` is read as Latin-1 and is the object name by which the field can be found; `dica` is read
// as UTF-8, so only the hint may hold accents.
QLineEdit* Campo(QWidget* pai, const char* nome, const char* dica) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setPlaceholderText(QString::fromUtf8(dica));
  e->setClearButtonEnabled(true);
  return e;
}

}  // namespace

// Builds the widgets, connects them and lays them out, but does not search: that waits for the
// first showEvent. Until then a caller can still fill in fields or replace escolherArquivo and
// verDocumento.
TFrmNotasLancadas::TFrmNotasLancadas(JanelaNotasLancadas& logica, QWidget* pai) : QDialog(pai), logica_(logica) {
  setObjectName(QStringLiteral("TFrmNotasLancadas"));
  setWindowTitle(QStringLiteral("Notas Lançadas"));
  setFont(::ui::FonteJanela());
  escolherArquivo = &DialogoSalvarXml;
  verDocumento = [](QWidget* dono, const std::string& xml, bool conferencia) {
    danfe::ui::VerNotaDoXml(dono, xml, conferencia ? danfe::ui::Documento::Conferencia : danfe::ui::Documento::Danfe);
  };

  chave_ = Campo(this, "campoChave", "44 caracteres, digitada ou lida pelo leitor");
  // More than 44, so that a key with separators fits: eleven groups of four with ten blanks
  // between them take 54.
  chave_->setMaxLength(60);
  numero_ = Campo(this, "campoNumero", "nº da nota");
  fornecedor_ = Campo(this, "campoFornecedor", "nome ou CNPJ do emitente");
  de_ = Campo(this, "campoDe", "dd/mm/aaaa");
  ate_ = Campo(this, "campoAte", "dd/mm/aaaa");
  // Wide enough for the ten characters of dd/mm/aaaa and a little more.
  for (auto* e : {de_, ate_}) e->setMaximumWidth(::ui::LarguraCaracteres(font(), 12));
  tipoPeriodo_ = new QComboBox(this);
  tipoPeriodo_->setObjectName(QStringLiteral("tipoPeriodo"));
  // The order matters: Procurar takes index 1 as the booking's day and anything else as the
  // issue's.
  tipoPeriodo_->addItems({QStringLiteral("emissão"), QStringLiteral("lançamento")});
  procurar_ = new QPushButton(QStringLiteral("&Procurar"), this);
  procurar_->setObjectName(QStringLiteral("btnProcurar"));
  limpar_ = new QPushButton(QStringLiteral("&Limpar"), this);
  limpar_->setObjectName(QStringLiteral("btnLimpar"));

  auto* busca = new QGridLayout;
  // The buddy makes the letter after & a shortcut to the field: Alt+H in "C&have:" goes to the
  // key. The field must therefore exist before its label.
  const auto rotulo = [this](const char* texto, QWidget* dono) {
    auto* r = new QLabel(QString::fromUtf8(texto), this);
    r->setBuddy(dono);
    return r;
  };
  busca->addWidget(rotulo("C&have:", chave_), 0, 0);
  busca->addWidget(chave_, 0, 1, 1, 3);
  busca->addWidget(rotulo("&Número:", numero_), 0, 4);
  busca->addWidget(numero_, 0, 5);
  busca->addWidget(rotulo("&Fornecedor:", fornecedor_), 1, 0);
  busca->addWidget(fornecedor_, 1, 1, 1, 3);
  busca->addWidget(rotulo("Pe&ríodo de", de_), 1, 4);
  auto* periodo = new QHBoxLayout;
  periodo->addWidget(de_);
  periodo->addWidget(new QLabel(QStringLiteral("a"), this));
  periodo->addWidget(ate_);
  periodo->addWidget(rotulo("por", tipoPeriodo_));
  periodo->addWidget(tipoPeriodo_);
  busca->addLayout(periodo, 1, 5);
  busca->addWidget(procurar_, 0, 6);
  busca->addWidget(limpar_, 1, 6);
  busca->setColumnStretch(1, 1);

  // Mostrar fills these ten columns by position and stretches column 3, the supplier. A column
  // added or moved here must be added or moved there too.
  modelo_ = new QStandardItemModel(0, 10, this);
  modelo_->setHorizontalHeaderLabels({QStringLiteral("Chave de acesso"), QStringLiteral("Número"),
                                      QStringLiteral("Série"), QStringLiteral("Fornecedor"), QStringLiteral("Emissão"),
                                      QStringLiteral("Lançada em"), QStringLiteral("Por"), QStringLiteral("Compra"),
                                      QStringLiteral("Total R$"), QStringLiteral("DF-e")});
  tabela_ = new QTableView(this);
  tabela_->setObjectName(QStringLiteral("tabelaLancadas"));
  // Setting the model gives the table a new selection model, so this comes before the connection
  // to selectionModel() below; made earlier, that connection would listen to the wrong object.
  tabela_->setModel(modelo_);
  tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
  tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabela_->verticalHeader()->hide();
  tabela_->horizontalHeader()->setHighlightSections(false);

  mensagem_ = new QLabel(this);
  mensagem_->setObjectName(QStringLiteral("mensagem"));
  mensagem_->setWordWrap(true);
  mensagem_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  danfe_ = new QPushButton(QStringLiteral("Ver &DANFE"), this);
  danfe_->setObjectName(QStringLiteral("btnDanfe"));
  conferencia_ = new QPushButton(QStringLiteral("&Conferência"), this);
  conferencia_->setObjectName(QStringLiteral("btnConferencia"));
  conferencia_->setToolTip(QStringLiteral("Folha dos itens para conferir a mercadoria recebida"));
  salvarXml_ = new QPushButton(QStringLiteral("Salvar &XML..."), this);
  salvarXml_->setObjectName(QStringLiteral("btnSalvarXml"));
  fechar_ = new QPushButton(QStringLiteral("Fechar"), this);
  // A dialog's buttons are auto-default unless told otherwise, and one that has the focus would
  // then take Enter in place of the search.
  for (auto* b : {limpar_, danfe_, conferencia_, salvarXml_, fechar_}) b->setAutoDefault(false);
  // Enter in any field searches: a scanner types the key and ends with Enter.
  procurar_->setDefault(true);

  connect(procurar_, &QPushButton::clicked, this, &TFrmNotasLancadas::Procurar);
  connect(limpar_, &QPushButton::clicked, this, &TFrmNotasLancadas::Limpar);
  // Selecting the first row after a search also comes through here, not just the operator's
  // clicks.
  connect(tabela_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { AtualizarBotoes(); });
  connect(tabela_, &QTableView::doubleClicked, this, [this] { VerDocumento(false); });
  connect(danfe_, &QPushButton::clicked, this, [this] { VerDocumento(false); });
  connect(conferencia_, &QPushButton::clicked, this, [this] { VerDocumento(true); });
  connect(salvarXml_, &QPushButton::clicked, this, &TFrmNotasLancadas::SalvarXml);
  connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);

  auto* botoes = new QHBoxLayout;
  for (auto* b : {danfe_, conferencia_, salvarXml_}) botoes->addWidget(b);
  botoes->addStretch(1);
  botoes->addWidget(fechar_);
  auto* geral = new QVBoxLayout(this);
  geral->addLayout(busca);
  geral->addWidget(tabela_, 1);
  geral->addWidget(mensagem_);
  geral->addLayout(botoes);
  resize(1000, 480);
  // Nothing is listed yet, so the document buttons start disabled.
  AtualizarBotoes();
}

// A window gets this event each time it is shown again; the flag limits the automatic search to
// the first time, so a later showing keeps the list and the focus as they were.
void TFrmNotasLancadas::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (mostrada_) return;
  mostrada_ = true;
  Procurar();
  chave_->setFocus(Qt::OtherFocusReason);
}

// Mostrar goes first because it writes its own message and resets the colour; the error then
// replaces both. After a wrong field the earlier rows stay listed under the error, and after a
// failed DF-e reading the new rows are listed without their state.
void TFrmNotasLancadas::Procurar() {
  logica_.chave = Us(chave_->text());
  logica_.numero = Us(numero_->text());
  logica_.fornecedor = Us(fornecedor_->text());
  logica_.de = Us(de_->text());
  logica_.ate = Us(ate_->text());
  logica_.periodoPorLancamento = tipoPeriodo_->currentIndex() == 1;
  const std::string erro = logica_.Procurar();
  Mostrar();
  if (!erro.empty()) {
    mensagem_->setText(Qs(erro));
    mensagem_->setStyleSheet(QStringLiteral("color: #a00000;"));
  }
}

// Searching with empty fields lists the newest bookings again. The kind of period stays as chosen,
// which has no effect while both dates are empty.
void TFrmNotasLancadas::Limpar() {
  for (auto* e : {chave_, numero_, fornecedor_, de_, ate_}) e->clear();
  Procurar();
  chave_->setFocus(Qt::OtherFocusReason);
}

// Rebuilds the table from the logic's rows, in their order, and ends with the first one selected.
// The message depends on the number of rows alone.
void TFrmNotasLancadas::Mostrar() {
  // Removing the rows keeps the column headings, which clear() would drop too.
  modelo_->removeRows(0, modelo_->rowCount());
  const nfe::Localidade loc = nfe::Localidade::Brasileira();
  const auto& linhas = logica_.Linhas();
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const NotaLancada& n = linhas[i].nota;
    QList<QStandardItem*> linha;
    // The key in groups of four, as on the DANFE, so it reads against the paper.
    auto* chave = Celula(Qs(danfe::ChaveEmGrupos(n.chave)));
    // The index goes with the cell, so a row's place in the view need not be its place in the
    // list. It stays right because the table is rebuilt after each search.
    chave->setData(static_cast<qulonglong>(i), kLinha);
    linha << chave;
    linha << Celula(QString::number(n.numero), Qt::AlignRight);
    linha << Celula(QString::number(n.serie), Qt::AlignRight);
    auto* fornecedor = Celula(Qs(n.nomeEmitente));
    fornecedor->setToolTip(Qs("CNPJ " + danfe::CNPJCPF(n.cnpjEmitente) + (n.fornecedorCodigo.empty() ? "" : "\nFornecedor " + n.fornecedorCodigo)));
    linha << fornecedor;
    // A missing date shows as a blank cell.
    linha << Celula(n.emissao.Vazia() ? QString() : Qs(nfe::DataCurta(n.emissao, loc)), Qt::AlignCenter);
    linha << Celula(n.lancadaEm.Vazia() ? QString() : Qs(nfe::DataCurta(n.lancadaEm, loc) + " " + nfe::HoraLonga(n.lancadaEm, loc)),
                    Qt::AlignCenter);
    linha << Celula(Qs(n.usuario));
    linha << Celula(Qs(n.compra), Qt::AlignRight);
    linha << Celula(Qs(danfe::Valor(n.total)), Qt::AlignRight);
    auto* dfe = Celula(Qs(linhas[i].dfe));
    // A "starts with" test: "Cancelada depois do lançamento" turns red, "Confirmada" does not.
    if (linhas[i].dfe.rfind("Cancelada", 0) == 0) dfe->setForeground(QColor(0xa0, 0, 0));
    linha << dfe;
    modelo_->appendRow(linha);
  }
  tabela_->resizeColumnsToContents();
  // The columns take the width of their contents first; the supplier then gets the space left
  // over.
  tabela_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  // The buttons can be used at once, without a click on the list.
  if (!linhas.empty()) tabela_->selectRow(0);
  mensagem_->setStyleSheet(QString());
  // A full list cannot tell whether there is more: exactly 500 matches also get the text about the
  // most recent ones.
  if (linhas.empty()) mensagem_->setText(QStringLiteral("Nenhuma nota lançada encontrada."));
  else if (linhas.size() >= JanelaNotasLancadas::kLimite)
    mensagem_->setText(QStringLiteral("As %1 notas lançadas mais recentes; restrinja a busca para ver outras.").arg(linhas.size()));
  else mensagem_->setText(QStringLiteral("%1 nota(s) encontrada(s).").arg(linhas.size()));
  // Called directly as well, so the buttons are right even when no selection signal came, as with
  // an empty result following an empty table.
  AtualizarBotoes();
}

// Asks for the selected rows by their column 0 cells, where kLinha is kept. The result indexes
// logica_.Linhas() until the next search.
std::optional<std::size_t> TFrmNotasLancadas::Escolhida() const {
  const auto linhas = tabela_->selectionModel()->selectedRows(0);
  if (linhas.size() != 1) return std::nullopt;
  return static_cast<std::size_t>(linhas.front().data(kLinha).toULongLong());
}

void TFrmNotasLancadas::AtualizarBotoes() {
  const bool uma = Escolhida().has_value();
  for (auto* b : {danfe_, conferencia_, salvarXml_}) b->setEnabled(uma);
}

// False opens the DANFE, true the receiving sheet. The XML is fetched before anything opens, so a
// row no longer in the store ends in an error box instead of an empty document.
void TFrmNotasLancadas::VerDocumento(bool conferencia) {
  const auto i = Escolhida();
  if (!i) return;
  std::string xml;
  try {
    xml = logica_.Xml(*i);
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, e.what());
    return;
  }
  // An empty function would throw when called, so a caller may clear it to open nothing.
  if (verDocumento) verDocumento(this, xml, conferencia);
}

// Cancelling the dialog leaves file and message untouched. The XML is read only after a path was
// chosen, so an invoice gone from the store is reported at that point.
void TFrmNotasLancadas::SalvarXml() {
  const auto i = Escolhida();
  if (!i || !escolherArquivo) return;
  const auto caminho = escolherArquivo(this, logica_.NomeSugerido(*i));
  if (!caminho) return;
  try {
    logica_.SalvarXml(*i, *caminho);
    // Drops the red that an earlier search error may have left on the label.
    mensagem_->setStyleSheet(QString());
    mensagem_->setText(Qs("XML gravado em " + *caminho + "."));
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, e.what());
  }
}

// The window lives on the stack and exec() returns when it closes, so `logica` is needed only for
// this call. Each opening makes a new window with empty fields, and its first search replaces the
// rows the logic still held.
void AbrirNotasLancadas(QWidget* dono, JanelaNotasLancadas& logica) {
  TFrmNotasLancadas janela(logica, dono);
  janela.setWindowModality(Qt::ApplicationModal);
  janela.exec();
}

}  // namespace lancadas::ui
