/*
 * Shows the received invoices in a sortable table and turns the operator's clicks into calls on
 * logica_ and conclusivos_. Recarregar rebuilds the rows, storing on the first cell the key, the
 * situation code, a mask of allowed events and an index into documentos_; the buttons and actions
 * read those roles from the selection rather than the visible text. Actions that change data show
 * the answer through Mostrar and read the list again. A successful import fills entrega_ and
 * accepts the dialog, and AbrirNotasRecebidas returns that value after exec. The free functions at
 * the end ask for password, justification and key.
 */
#include "dfe/ui/TFrmNotasRecebidas.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

#include "dfe/ui/TFrmConfiguracaoDFe.h"
#include "danfe/ui/TFrmDocumentoNota.h"
#include "nfe/Localidade.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/Numeros.h"

namespace dfe::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// Sorting uses a value of its own per cell: numbers as numbers, dates in
// order, not the text shown.
constexpr int kOrdem = Qt::UserRole;
// Set only on the cell of column 0, like the roles below, so readers must go through
// selectedRows(0); on another column the role would come back empty.
constexpr int kChave = Qt::UserRole + 1;
// Holds the situation's code, because the text in the "Situação" column changes when an invoice is
// cancelled after booking and so cannot be compared.
constexpr int kSituacao = Qt::UserRole + 2;
// Which conclusive events the row still allows (bit per TipoManifestacao).
constexpr int kPermitidos = Qt::UserRole + 3;

// Turns the event into one bit of the kPermitidos mask: an enum value of 2 gives 1 << 2 = 4. Masks
// of several events combine with | and are tested with &.
int Bit(TipoManifestacao t) { return 1 << static_cast<int>(t); }
// Position of the invoice in documentos_. It travels with the cell, so it stays right when the
// proxy shows the rows in another order.
constexpr int kIndice = Qt::UserRole + 4;

// The invoice itself is held (not only its summary): it has a DANFE.
bool Completa(Situacao s) { return s == Situacao::Completa || s == Situacao::Lancada; }

// Gives the order of the entries in the filter box, after "Todas".
const Situacao kSituacoes[] = {Situacao::Resumo, Situacao::Manifestada, Situacao::Completa, Situacao::Lancada,
                               Situacao::Cancelada};

// Builds a read-only cell with its text and, apart from it, the value it sorts by. The caller owns
// the item until appendRow hands it to the model.
QStandardItem* Celula(const QString& texto, const QVariant& ordem, Qt::Alignment alinhamento = Qt::AlignLeft) {
  auto* c = new QStandardItem(texto);
  c->setData(ordem, kOrdem);
  c->setTextAlignment(alinhamento | Qt::AlignVCenter);
  c->setEditable(false);
  return c;
}

}  // namespace

// Builds the widgets, then the connections, then the layouts. Nothing is read from the logic's
// list here; that waits for the first showEvent.
TFrmNotasRecebidas::TFrmNotasRecebidas(NotasRecebidas& logica, QWidget* pai)
    : QDialog(pai), logica_(logica), conclusivos_(logica) {
  setObjectName(QStringLiteral("TFrmNotasRecebidas"));
  const bool producao = logica_.Config().ambiente == Ambiente::Producao;
  setWindowTitle(producao ? QStringLiteral("Notas Recebidas — SEFAZ produção")
                          : QStringLiteral("Notas Recebidas — SEFAZ homologação (testes)"));
  setFont(::ui::FonteJanela());

  // Which service answers is said where nobody can miss it: events sent to
  // produção are the shop's word before the tax authority.
  faixa_ = new QLabel(this);
  faixa_->setObjectName(QStringLiteral("faixaAmbiente"));
  faixa_->setAlignment(Qt::AlignCenter);
  faixa_->setMargin(4);
  faixa_->setText(producao ? QStringLiteral("Ambiente de PRODUÇÃO: os eventos enviados valem perante a SEFAZ.")
                           : QStringLiteral("Ambiente de HOMOLOGAÇÃO (testes): nada do que for enviado vale como "
                                            "manifestação da loja."));
  faixa_->setStyleSheet(producao ? QStringLiteral("background: #dff0d8; color: #234d20;")
                                 : QStringLiteral("background: #fcf0c0; color: #6b4e00; font-weight: bold;"));

  filtro_ = new QComboBox(this);
  filtro_->setObjectName(QStringLiteral("filtroSituacao"));
  // The empty code is what Recarregar takes as "no filter"; the other entries carry the code of
  // their situation.
  filtro_->addItem(QStringLiteral("Todas"), QString());
  for (Situacao s : kSituacoes) filtro_->addItem(Qs(NomeSituacao(s)), Qs(CodigoSituacao(s)));
  auto* rotulo = new QLabel(QStringLiteral("&Situação:"), this);
  // Makes Alt+S, from the "&" in the label, move the focus to the filter.
  rotulo->setBuddy(filtro_);

  // The column order here must match the enum Coluna and the order in which Recarregar appends the
  // cells.
  modelo_ = new QStandardItemModel(0, 7, this);
  modelo_->setHorizontalHeaderLabels({QStringLiteral("Emitente"), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                      QStringLiteral("Total R$"), QStringLiteral("Situação"),
                                      QStringLiteral("Manifestação"), QStringLiteral("Prazo")});
  // Sorting happens in this proxy, so the rows of the table are not the rows of modelo_. Indexes
  // from the selection belong to the proxy and must not be used as row numbers of the model.
  ordem_ = new QSortFilterProxyModel(this);
  ordem_->setSourceModel(modelo_);
  ordem_->setSortRole(kOrdem);
  tabela_ = new QTableView(this);
  tabela_->setObjectName(QStringLiteral("tabelaNotas"));
  // Has to come before the connection to selectionModel() further down, because setModel gives the
  // view a new selection model.
  tabela_->setModel(ordem_);
  tabela_->setSortingEnabled(true);
  // Column 2 is "Emissão": the newest invoices come first until the operator picks another column.
  tabela_->sortByColumn(2, Qt::DescendingOrder);
  tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabela_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabela_->verticalHeader()->hide();
  tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  tabela_->horizontalHeader()->setHighlightSections(false);

  mensagem_ = new QLabel(this);
  mensagem_->setObjectName(QStringLiteral("mensagem"));
  mensagem_->setWordWrap(true);
  mensagem_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  consultar_ = new QPushButton(QStringLiteral("Consultar agora"), this);
  manifestar_ = new QPushButton(QStringLiteral("Manifestar ciência"), this);
  manifestar_->setToolTip(QStringLiteral("Registra a Ciência da Operação nos resumos selecionados, para que a nota completa chegue"));
  importar_ = new QPushButton(QStringLiteral("Importar"), this);
  importar_->setToolTip(QStringLiteral("Leva a nota completa selecionada para a importação"));
  danfe_ = new QPushButton(QStringLiteral("Ver DANFE"), this);
  danfe_->setObjectName(QStringLiteral("btnVerDanfe"));
  danfe_->setToolTip(QStringLiteral("DANFE e folha de conferência da nota completa selecionada"));
  lancadas_ = new QPushButton(QStringLiteral("Notas Lançadas"), this);
  lancadas_->setObjectName(QStringLiteral("btnNotasLancadas"));
  // Hidden until DefinirNotasLancadas receives a function to call.
  lancadas_->setVisible(false);
  importarProntas_ = new QPushButton(QStringLiteral("Importar prontas"), this);
  importarProntas_->setObjectName(QStringLiteral("importarProntas"));
  importarProntas_->setToolTip(QStringLiteral(
      "Lança sozinhas as notas completas cujos itens a loja já conhece, sem nenhuma pergunta; as outras ficam com o "
      "motivo"));
  importarProntas_->setVisible(false);
  fechar_ = new QPushButton(QStringLiteral("Fechar"), this);
  confirmar_ = new QPushButton(QStringLiteral("Confirmar operação"), this);
  confirmar_->setToolTip(QStringLiteral("Registra a Confirmação da Operação nas notas selecionadas"));
  desconhecer_ = new QPushButton(QStringLiteral("Desconhecer operação"), this);
  desconhecer_->setToolTip(QStringLiteral("Registra que a loja não reconhece a operação das notas selecionadas"));
  naoRealizada_ = new QPushButton(QStringLiteral("Operação não realizada"), this);
  naoRealizada_->setToolTip(QStringLiteral("A operação foi combinada mas não aconteceu; pede uma justificativa"));
  buscarChave_ = new QPushButton(QStringLiteral("Buscar pela chave"), this);
  buscarChave_->setToolTip(QStringLiteral("Busca uma nota pela chave de acesso com o certificado (até 20 por hora)"));
  configurar_ = new QPushButton(QStringLiteral("Configurar..."), this);
  configurar_->setToolTip(QStringLiteral("Certificado, UF, ambiente e envios automáticos desta estação"));
  connect(configurar_, &QPushButton::clicked, this, [this] {
    TFrmConfiguracaoDFe dialogo([](const char* nome) -> const char* { return std::getenv(nome); }, this);
    // Accepting only shows this notice: logica_ is not told of the new values and goes on with the
    // configuration it has.
    if (dialogo.exec() == QDialog::Accepted)
      Mostrar({true, "Configuração gravada nesta estação; vale a partir da próxima abertura do programa."});
  });
  // Buttons in a QDialog are auto-default, so Enter could press one of them, even one that sends
  // an event. Turning it off means a click or an explicit key on the button is needed.
  for (auto* b : {consultar_, manifestar_, importar_, danfe_, lancadas_, importarProntas_, fechar_, confirmar_, desconhecer_, naoRealizada_, buscarChave_,
                  configurar_})
    b->setAutoDefault(false);
  connect(confirmar_, &QPushButton::clicked, this, [this] { Conclusivo(TipoManifestacao::Confirmacao); });
  connect(desconhecer_, &QPushButton::clicked, this, [this] { Conclusivo(TipoManifestacao::Desconhecimento); });
  connect(naoRealizada_, &QPushButton::clicked, this, [this] { Conclusivo(TipoManifestacao::NaoRealizada); });
  connect(buscarChave_, &QPushButton::clicked, this, &TFrmNotasRecebidas::BuscarPelaChave);
  // Default viewer, set here so that a caller can replace it once the window is built.
  verDocumento = [](QWidget* dono, const std::string& xml) { danfe::ui::VerNotaDoXml(dono, xml); };

  // Connected only after the box was filled: adding the first entry changes the current index, and
  // Recarregar would then run before the table existed.
  connect(filtro_, &QComboBox::currentIndexChanged, this, [this] { Recarregar(); });
  connect(tabela_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { AtualizarBotoes(); });
  // Same path as the "Importar" button, which ignores the request unless exactly one row is
  // selected.
  connect(tabela_, &QTableView::doubleClicked, this, [this] { Importar(); });
  connect(consultar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::ConsultarAgora);
  connect(manifestar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::ManifestarCiencia);
  connect(importar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::Importar);
  connect(danfe_, &QPushButton::clicked, this, &TFrmNotasRecebidas::VerDanfe);
  connect(lancadas_, &QPushButton::clicked, this, [this] {
    if (notasLancadas_) notasLancadas_(this);
  });
  connect(importarProntas_, &QPushButton::clicked, this, [this] {
    if (!prontas_) return;
    std::string texto;
    try {
      texto = prontas_();
    } catch (const std::exception& e) {
      ::ui::CaixaErro(this, std::string("As notas prontas não foram importadas. ") + e.what());
      return;
    }
    // The text returned goes to the message line and the list is read again, since the booking may
    // have changed situations.
    Mostrar({true, texto});
    Recarregar();
  });
  // Closing this way leaves entrega_ empty, because it is assigned only just before accept().
  connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);

  auto* topo = new QHBoxLayout;
  topo->addWidget(rotulo);
  topo->addWidget(filtro_);
  topo->addStretch(1);
  topo->addWidget(buscarChave_);
  auto* eventos = new QHBoxLayout;
  for (auto* b : {confirmar_, desconhecer_, naoRealizada_}) eventos->addWidget(b);
  eventos->addStretch(1);
  auto* botoes = new QHBoxLayout;
  for (auto* b : {consultar_, manifestar_, importar_, danfe_, lancadas_, importarProntas_}) botoes->addWidget(b);
  botoes->addStretch(1);
  botoes->addWidget(configurar_);
  botoes->addWidget(fechar_);
  auto* geral = new QVBoxLayout(this);
  geral->addWidget(faixa_);
  geral->addLayout(topo);
  geral->addWidget(tabela_, 1);
  geral->addWidget(mensagem_);
  geral->addLayout(eventos);
  geral->addLayout(botoes);
  resize(980, 460);
  // With no row selected yet, this disables the buttons that depend on a selection.
  AtualizarBotoes();
}

// Loads the list on the first showing only; hiding and showing the window again keeps the rows it
// has.
void TFrmNotasRecebidas::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (mostrada_) return;
  // Set before the calls below, which may open a dialog: another show event arriving meanwhile
  // then returns at once instead of starting a second reading.
  mostrada_ = true;
  // Without a CNPJ setting the list is the certificate's: its password is
  // asked now rather than at the first button.
  try {
    logica_.Cnpj();
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, e.what());
  }
  // Runs even when the CNPJ could not be obtained; Recarregar reports its own failure.
  Recarregar();
}

// Reads all rows, keeps those of the chosen situation and rebuilds the table from them. When the
// reading fails the operator sees the error and the table ends up empty, not with old rows.
void TFrmNotasRecebidas::Recarregar() {
  std::optional<Situacao> filtro;
  if (const QString c = filtro_->currentData().toString(); !c.isEmpty()) filtro = SituacaoDoCodigo(Us(c));
  std::vector<LinhaCaixa> linhas;
  try {
    for (auto& l : conclusivos_.Linhas())
      if (!filtro || l.documento.situacao == *filtro) linhas.push_back(std::move(l));
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Não foi possível ler as notas recebidas. ") + e.what());
  }
  // Removing the rows, rather than calling clear(), keeps the column headers. documentos_ must be
  // emptied together with them, as the kIndice of each row points into it.
  modelo_->removeRows(0, modelo_->rowCount());
  documentos_.clear();
  const auto loc = nfe::Localidade::Brasileira();
  for (const auto& l : linhas) {
    const Documento& d = l.documento;
    QList<QStandardItem*> linha;
    // Shows the CNPJ when the name is missing. The sort value is the name in capitals, so case
    // does not matter, and invoices without a name share an empty value and stay together.
    auto* emitente = Celula(Qs(d.nomeEmitente.empty() ? d.cnpjEmitente : d.nomeEmitente), Qs(d.nomeEmitente).toUpper());
    emitente->setToolTip(Qs("CNPJ " + d.cnpjEmitente + "\nChave " + d.chave));
    emitente->setData(Qs(d.chave), kChave);
    emitente->setData(Qs(CodigoSituacao(d.situacao)), kSituacao);
    // Worked out once per row and kept in its first cell, so the buttons and the sending methods
    // go by the same answer.
    int permitidos = 0;
    // No ciência after a conclusive event: the service refuses it.
    if (ProibicaoEvento(l.manifestacao, TipoManifestacao::Ciencia).empty()) permitidos |= Bit(TipoManifestacao::Ciencia);
    // A cancelled invoice takes no conclusive event. For the others, a prazo of 0 still allows
    // them, -1 does not, and a missing prazo sets no limit of its own.
    if (d.situacao != Situacao::Cancelada)
      for (auto t : {TipoManifestacao::Confirmacao, TipoManifestacao::Desconhecimento, TipoManifestacao::NaoRealizada})
        if (ProibicaoEvento(l.manifestacao, t).empty() && (!l.prazo || *l.prazo >= 0)) permitidos |= Bit(t);
    emitente->setData(permitidos, kPermitidos);
    documentos_.push_back(d);
    // Taken after the push_back, so the first invoice gets 0.
    emitente->setData(static_cast<qulonglong>(documentos_.size() - 1), kIndice);
    linha << emitente;
    // Sorts by value, so 9 comes before 10; a number that cannot be converted counts as 0.
    linha << Celula(Qs(d.numero), QString::fromStdString(d.numero).toLongLong(), Qt::AlignRight);
    // A missing date shows blank and sorts as 0.0.
    linha << Celula(d.emissao ? Qs(nfe::DataCurta(*d.emissao, loc)) : QString(), d.emissao ? d.emissao->Valor() : 0.0,
                    Qt::AlignCenter);
    // Sorts by the integer Bruto() instead of the formatted money text; a missing total shows
    // blank and counts as 0.
    linha << Celula(d.total ? ::ui::TextoDinheiro(*d.total, loc) : QString(),
                    d.total ? static_cast<qlonglong>(d.total->Bruto()) : 0LL, Qt::AlignRight);
    // For an invoice cancelled after booking, TextoEstado goes in this column, in red, and
    // "Manifestação" shows the plain name of the state. For the others, TextoEstado goes in
    // "Manifestação".
    const QString situacao = l.canceladaAposLancamento ? Qs(TextoEstado(l)) : Qs(NomeSituacao(d.situacao));
    auto* celulaSituacao = Celula(situacao, situacao);
    if (l.canceladaAposLancamento) {
      celulaSituacao->setForeground(QColor(0xa0, 0, 0));
      celulaSituacao->setToolTip(QStringLiteral("O emitente cancelou a nota depois do lançamento: confira o estoque e "
                                                "as contas a pagar da compra."));
    }
    linha << celulaSituacao;
    const QString manifestacao = l.canceladaAposLancamento ? Qs(NomeEstado(l.manifestacao.estado)) : Qs(TextoEstado(l));
    linha << Celula(manifestacao, manifestacao);
    // Rows that owe nothing sort after every deadline.
    QStandardItem* prazo = l.prazo ? Celula(*l.prazo < 0 ? QStringLiteral("vencido") : QString::number(*l.prazo) +
                                                                                           QStringLiteral(" dias"),
                                            *l.prazo, Qt::AlignRight)
                                   : Celula(QString(), 1000000, Qt::AlignRight);
    // Expired rows have a negative prazo and are highlighted too; a prazo equal to kDiasAviso is
    // not.
    if (l.prazo && *l.prazo < kDiasAviso) {
      prazo->setBackground(QColor(0xf8, 0xd7, 0xda));
      prazo->setForeground(QColor(0x84, 0x20, 0x29));
      QFont f = prazo->font();
      f.setBold(true);
      prazo->setFont(f);
    }
    linha << prazo;
    // The model takes ownership of the cells from here on.
    modelo_->appendRow(linha);
  }
  tabela_->resizeColumnsToContents();
  tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The earlier selection went away with its rows, so the buttons are worked out again.
  AtualizarBotoes();
}

// The selection model promises no order, so the indexes are sorted by their row in the proxy,
// which is the order on screen, before the keys are read.
std::vector<std::string> TFrmNotasRecebidas::Selecionadas() const {
  std::vector<std::string> chaves;
  QModelIndexList linhas = tabela_->selectionModel()->selectedRows(0);
  std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const auto& i : linhas) chaves.push_back(Us(i.data(kChave).toString()));
  return chaves;
}

// Derives the enabled buttons from the roles of the selected rows. Runs on each selection change
// and after each reload.
void TFrmNotasRecebidas::AtualizarBotoes() {
  const auto linhas = tabela_->selectionModel()->selectedRows(0);
  bool resumo = false;
  // One selected summary that still admits ciência is enough to enable the button.
  for (const auto& i : linhas)
    if (i.data(kSituacao).toString() == Qs(CodigoSituacao(Situacao::Resumo)) &&
        (i.data(kPermitidos).toInt() & Bit(TipoManifestacao::Ciencia)))
      resumo = true;
  manifestar_->setEnabled(resumo);
  // Only the number of rows is checked here; whether that invoice can be imported is decided by
  // logica_.Importar, whose exception is shown to the operator.
  importar_->setEnabled(linhas.size() == 1);
  // The masks are joined with |, so an event is offered when at least one selected row allows it:
  // masks 2 and 4 give 6, enabling both events. Conclusivo then leaves out the rows that do not
  // allow the one chosen.
  int permitidos = 0;
  for (const auto& i : linhas) permitidos |= i.data(kPermitidos).toInt();
  confirmar_->setEnabled(permitidos & Bit(TipoManifestacao::Confirmacao));
  desconhecer_->setEnabled(permitidos & Bit(TipoManifestacao::Desconhecimento));
  naoRealizada_->setEnabled(permitidos & Bit(TipoManifestacao::NaoRealizada));
  // The DANFE needs exactly one row, with the invoice itself held.
  bool completa = false;
  if (linhas.size() == 1)
    if (const auto s = SituacaoDoCodigo(Us(linhas.front().data(kSituacao).toString()))) completa = Completa(*s);
  danfe_->setEnabled(completa);
}

// Passing an empty function hides the button again.
void TFrmNotasRecebidas::DefinirNotasLancadas(std::function<void(QWidget*)> notas) {
  notasLancadas_ = std::move(notas);
  lancadas_->setVisible(static_cast<bool>(notasLancadas_));
}

// Repeats the conditions of the button and also accepts verDocumento being empty, since it is a
// public member that anyone may replace.
void TFrmNotasRecebidas::VerDanfe() {
  const auto linhas = tabela_->selectionModel()->selectedRows(0);
  if (linhas.size() != 1 || !verDocumento) return;
  // Uses the stored index, not the row number, which changes with sorting.
  const auto i = static_cast<std::size_t>(linhas.front().data(kIndice).toULongLong());
  if (i >= documentos_.size() || !Completa(documentos_[i].situacao)) return;
  verDocumento(this, documentos_[i].xml);
}

// Sends one conclusive event for the selected rows, in the order shown. The mask is checked again
// per row because the button may be enabled by just one of them.
void TFrmNotasRecebidas::Conclusivo(TipoManifestacao tipo) {
  // Only the rows that still allow this event go; the others are said.
  std::vector<std::string> chaves;
  int outras = 0;
  QModelIndexList linhas = tabela_->selectionModel()->selectedRows(0);
  std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const auto& i : linhas) {
    if (i.data(kPermitidos).toInt() & Bit(tipo)) chaves.push_back(Us(i.data(kChave).toString()));
    else ++outras;
  }
  // Reached with no suitable row, it ends before asking for a justification.
  if (chaves.empty()) return;
  std::string justificativa;
  if (tipo == TipoManifestacao::NaoRealizada) {
    // Asked once for the whole selection and before anything is sent, so cancelling leaves the
    // invoices untouched.
    const auto j = PedirJustificativa(this);
    if (!j) return;
    justificativa = *j;
  }
  try {
    auto r = conclusivos_.Manifestar(chaves, tipo, justificativa);
    // With five rows selected and two that do not admit the event, three keys are sent and the
    // answer ends by naming 2 left as they were.
    if (outras)
      r.mensagem += " " + std::to_string(outras) + " nota(s) selecionada(s) não admitem este evento e ficaram como estavam.";
    Mostrar(r);
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, NomeEvento(tipo) + " não registrada. " + e.what());
  }
  // Done after success and failure alike, so the table shows what is stored whichever way the
  // sending went.
  Recarregar();
}

// Looks up one invoice by its key and, when it comes back complete, carries on into the import
// without another click.
void TFrmNotasRecebidas::BuscarPelaChave() {
  const auto digitada = PedirChave(this);
  if (!digitada) return;
  // Declared outside the try because the answer is still needed after it.
  EventosConclusivos::RespostaChave r;
  try {
    r = conclusivos_.BuscarChave(*digitada, QSysInfo::machineHostName().toStdString());
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Consulta pela chave não feita. ") + e.what());
    return;
  }
  // The answer and the new list are shown first: they are what the operator sees if the invoice is
  // not complete or its import fails.
  Mostrar(r.resposta);
  Recarregar();
  if (!r.completa) return;
  // Complete: straight to the import, as "Importar" would.
  try {
    // Uses the key from the answer, not the text typed. If this throws, the window stays open and
    // entrega_ is not assigned.
    entrega_ = logica_.Importar(r.chave);
  } catch (const std::exception& e) {
    ::ui::CaixaAviso(this, e.what());
    return;
  }
  accept();
}

// The empty style sheet matters: it removes the red left by an earlier failure.
void TFrmNotasRecebidas::Mostrar(const NotasRecebidas::Resposta& r) {
  mensagem_->setText(Qs(r.mensagem));
  mensagem_->setStyleSheet(r.ok ? QString() : QStringLiteral("color: #a00000;"));
}

void TFrmNotasRecebidas::ConsultarAgora() {
  try {
    Mostrar(logica_.ConsultarAgora());
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Consulta não feita. ") + e.what());
  }
  Recarregar();
}

// Sends in one call the keys of the selected rows whose mask has the ciência bit. Unlike
// Conclusivo, it neither sorts them nor counts the rows left out.
void TFrmNotasRecebidas::ManifestarCiencia() {
  std::vector<std::string> chaves;
  for (const auto& i : tabela_->selectionModel()->selectedRows(0))
    if (i.data(kPermitidos).toInt() & Bit(TipoManifestacao::Ciencia)) chaves.push_back(Us(i.data(kChave).toString()));
  if (chaves.empty()) return;
  try {
    Mostrar(logica_.ManifestarCiencia(chaves));
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Ciência não registrada. ") + e.what());
  }
  Recarregar();
}

// Also called by the double click, so the number of rows is checked here and not left to the
// button. On failure the window stays open for another choice.
void TFrmNotasRecebidas::Importar() {
  const auto chaves = Selecionadas();
  if (chaves.size() != 1) return;
  try {
    entrega_ = logica_.Importar(chaves.front());
  } catch (const std::exception& e) {
    ::ui::CaixaAviso(this, e.what());
    return;
  }
  accept();
}

// An accepted but empty field gives an empty string, which callers must tell apart from nullopt,
// the answer for cancelling.
std::optional<std::string> PedirSenhaCertificado(QWidget* pai) {
  QInputDialog dialogo(pai);
  dialogo.setObjectName(QStringLiteral("senhaCertificado"));
  dialogo.setWindowTitle(QStringLiteral("Certificado digital"));
  dialogo.setLabelText(QStringLiteral("Senha do certificado digital da loja (não é guardada):"));
  dialogo.setTextEchoMode(QLineEdit::Password);
  dialogo.setOkButtonText(QStringLiteral("OK"));
  dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  // The text is taken and the field cleared, so that this copy is the only
  // one left and is wiped where it lies (writing to a shared one would copy
  // it first); the password then lives in the one buffer returned.
  QString texto = dialogo.textValue();
  dialogo.setTextValue(QString());
  QByteArray utf8 = texto.toUtf8();
  std::fill(texto.data(), texto.data() + texto.size(), QChar(u'\0'));
  // Built inside the optional from pointer and length, so no temporary string holds the password.
  // It must be filled before utf8 is overwritten on the next line.
  std::optional<std::string> senha(std::in_place, utf8.constData(), static_cast<std::size_t>(utf8.size()));
  std::fill(utf8.data(), utf8.data() + utf8.size(), '\0');
  return senha;
}

// Opens a fresh dialog per attempt, carrying over the text typed and the reason it was refused, so
// the operator corrects it instead of starting again. The loop ends only by an accepted text or by
// cancelling.
std::optional<std::string> PedirJustificativa(QWidget* pai) {
  QString texto;
  QString aviso;
  for (;;) {
    QInputDialog dialogo(pai);
    dialogo.setObjectName(QStringLiteral("justificativa"));
    dialogo.setWindowTitle(QStringLiteral("Operação não realizada"));
    dialogo.setLabelText(aviso + QStringLiteral("Justificativa (de 15 a 255 caracteres):"));
    dialogo.setTextValue(texto);
    dialogo.setOkButtonText(QStringLiteral("OK"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
    texto = dialogo.textValue();
    // An empty problem text means the justification is accepted.
    const std::string problema = ProblemaNaJustificativa(Us(texto));
    if (problema.empty()) return Us(texto.trimmed());
    aviso = Qs("Não enviada: " + problema + ".\n");
  }
}

// Returns the text as entered, with no check of length or content here; BuscarPelaChave hands it
// on to BuscarChave.
std::optional<std::string> PedirChave(QWidget* pai) {
  QInputDialog dialogo(pai);
  dialogo.setObjectName(QStringLiteral("chaveAcesso"));
  dialogo.setWindowTitle(QStringLiteral("Buscar pela chave"));
  dialogo.setLabelText(QStringLiteral("Chave de acesso da nota (44 caracteres; digite ou leia o código de barras):"));
  dialogo.setOkButtonText(QStringLiteral("Buscar"));
  dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  return Us(dialogo.textValue());
}

// The button follows the function: an empty one hides it.
void TFrmNotasRecebidas::DefinirImportarProntas(ImportarProntas importar) {
  prontas_ = std::move(importar);
  importarProntas_->setVisible(static_cast<bool>(prontas_));
}

// Runs the window to its end and gives back the invoice chosen for import, or nullopt when it was
// closed without one.
std::optional<NotasRecebidas::Entrega> AbrirNotasRecebidas(QWidget* dono, NotasRecebidas& logica,
                                                           std::function<void(QWidget*)> notasLancadas,
                                                           TFrmNotasRecebidas::ImportarProntas prontas) {
  TFrmNotasRecebidas janela(logica, dono);
  // Needs no test for an empty function, since the setter then keeps the button hidden.
  janela.DefinirNotasLancadas(std::move(notasLancadas));
  if (prontas) janela.DefinirImportarProntas(std::move(prontas));
  janela.setWindowModality(Qt::ApplicationModal);
  janela.exec();
  // Copied into the return value before janela, which lives on the stack, is destroyed.
  return janela.Entrega();
}

}  // namespace dfe::ui
