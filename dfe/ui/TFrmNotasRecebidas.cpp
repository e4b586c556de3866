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
#include <QTableView>
#include <QVBoxLayout>

#include "danfe/ui/TFrmDocumentoNota.h"
#include "nfe/Localidade.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"

namespace dfe::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// Sorting uses a value of its own per cell: numbers as numbers, dates in
// order, not the text shown.
constexpr int kOrdem = Qt::UserRole;
constexpr int kChave = Qt::UserRole + 1;
constexpr int kSituacao = Qt::UserRole + 2;
constexpr int kIndice = Qt::UserRole + 3;

// The invoice itself is held (not only its summary): it has a DANFE.
bool Completa(Situacao s) { return s == Situacao::Completa || s == Situacao::Lancada; }

const Situacao kSituacoes[] = {Situacao::Resumo, Situacao::Manifestada, Situacao::Completa, Situacao::Lancada,
                               Situacao::Cancelada};

QStandardItem* Celula(const QString& texto, const QVariant& ordem, Qt::Alignment alinhamento = Qt::AlignLeft) {
  auto* c = new QStandardItem(texto);
  c->setData(ordem, kOrdem);
  c->setTextAlignment(alinhamento | Qt::AlignVCenter);
  c->setEditable(false);
  return c;
}

}  // namespace

TFrmNotasRecebidas::TFrmNotasRecebidas(NotasRecebidas& logica, QWidget* pai) : QDialog(pai), logica_(logica) {
  setObjectName(QStringLiteral("TFrmNotasRecebidas"));
  setWindowTitle(QStringLiteral("Notas Recebidas"));
  setFont(::ui::FonteJanela());

  filtro_ = new QComboBox(this);
  filtro_->setObjectName(QStringLiteral("filtroSituacao"));
  filtro_->addItem(QStringLiteral("Todas"), QString());
  for (Situacao s : kSituacoes) filtro_->addItem(Qs(NomeSituacao(s)), Qs(CodigoSituacao(s)));
  auto* rotulo = new QLabel(QStringLiteral("&Situação:"), this);
  rotulo->setBuddy(filtro_);

  modelo_ = new QStandardItemModel(0, 5, this);
  modelo_->setHorizontalHeaderLabels({QStringLiteral("Emitente"), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                      QStringLiteral("Total R$"), QStringLiteral("Situação")});
  ordem_ = new QSortFilterProxyModel(this);
  ordem_->setSourceModel(modelo_);
  ordem_->setSortRole(kOrdem);
  tabela_ = new QTableView(this);
  tabela_->setObjectName(QStringLiteral("tabelaNotas"));
  tabela_->setModel(ordem_);
  tabela_->setSortingEnabled(true);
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
  lancadas_->setVisible(false);
  fechar_ = new QPushButton(QStringLiteral("Fechar"), this);
  for (auto* b : {consultar_, manifestar_, importar_, danfe_, lancadas_, fechar_}) b->setAutoDefault(false);
  verDocumento = [](QWidget* dono, const std::string& xml) { danfe::ui::VerNotaDoXml(dono, xml); };

  connect(filtro_, &QComboBox::currentIndexChanged, this, [this] { Recarregar(); });
  connect(tabela_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { AtualizarBotoes(); });
  connect(tabela_, &QTableView::doubleClicked, this, [this] { Importar(); });
  connect(consultar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::ConsultarAgora);
  connect(manifestar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::ManifestarCiencia);
  connect(importar_, &QPushButton::clicked, this, &TFrmNotasRecebidas::Importar);
  connect(danfe_, &QPushButton::clicked, this, &TFrmNotasRecebidas::VerDanfe);
  connect(lancadas_, &QPushButton::clicked, this, [this] {
    if (notasLancadas_) notasLancadas_(this);
  });
  connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);

  auto* topo = new QHBoxLayout;
  topo->addWidget(rotulo);
  topo->addWidget(filtro_);
  topo->addStretch(1);
  auto* botoes = new QHBoxLayout;
  for (auto* b : {consultar_, manifestar_, importar_, danfe_, lancadas_}) botoes->addWidget(b);
  botoes->addStretch(1);
  botoes->addWidget(fechar_);
  auto* geral = new QVBoxLayout(this);
  geral->addLayout(topo);
  geral->addWidget(tabela_, 1);
  geral->addWidget(mensagem_);
  geral->addLayout(botoes);
  resize(760, 420);
  AtualizarBotoes();
}

void TFrmNotasRecebidas::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (mostrada_) return;
  mostrada_ = true;
  // Without a CNPJ setting the list is the certificate's: its password is
  // asked now rather than at the first button.
  try {
    logica_.Cnpj();
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, e.what());
  }
  Recarregar();
}

void TFrmNotasRecebidas::Recarregar() {
  std::optional<Situacao> filtro;
  if (const QString c = filtro_->currentData().toString(); !c.isEmpty()) filtro = SituacaoDoCodigo(Us(c));
  std::vector<Documento> docs;
  try {
    docs = logica_.Documentos(filtro);
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Não foi possível ler as notas recebidas. ") + e.what());
  }
  modelo_->removeRows(0, modelo_->rowCount());
  documentos_ = std::move(docs);
  const auto loc = nfe::Localidade::Brasileira();
  for (std::size_t indice = 0; indice < documentos_.size(); ++indice) {
    const Documento& d = documentos_[indice];
    QList<QStandardItem*> linha;
    auto* emitente = Celula(Qs(d.nomeEmitente.empty() ? d.cnpjEmitente : d.nomeEmitente), Qs(d.nomeEmitente).toUpper());
    emitente->setToolTip(Qs("CNPJ " + d.cnpjEmitente + "\nChave " + d.chave));
    emitente->setData(Qs(d.chave), kChave);
    emitente->setData(Qs(CodigoSituacao(d.situacao)), kSituacao);
    emitente->setData(static_cast<qulonglong>(indice), kIndice);
    linha << emitente;
    linha << Celula(Qs(d.numero), QString::fromStdString(d.numero).toLongLong(), Qt::AlignRight);
    linha << Celula(d.emissao ? Qs(nfe::DataCurta(*d.emissao, loc)) : QString(), d.emissao ? d.emissao->Valor() : 0.0,
                    Qt::AlignCenter);
    linha << Celula(d.total ? Qs(d.total->Texto(2, ',')) : QString(),
                    d.total ? static_cast<qlonglong>(d.total->Bruto()) : 0LL, Qt::AlignRight);
    linha << Celula(Qs(NomeSituacao(d.situacao)), Qs(NomeSituacao(d.situacao)));
    modelo_->appendRow(linha);
  }
  tabela_->resizeColumnsToContents();
  tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  AtualizarBotoes();
}

std::vector<std::string> TFrmNotasRecebidas::Selecionadas() const {
  std::vector<std::string> chaves;
  QModelIndexList linhas = tabela_->selectionModel()->selectedRows(0);
  std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const auto& i : linhas) chaves.push_back(Us(i.data(kChave).toString()));
  return chaves;
}

void TFrmNotasRecebidas::AtualizarBotoes() {
  const auto linhas = tabela_->selectionModel()->selectedRows(0);
  bool resumo = false;
  for (const auto& i : linhas)
    if (i.data(kSituacao).toString() == Qs(CodigoSituacao(Situacao::Resumo))) resumo = true;
  manifestar_->setEnabled(resumo);
  importar_->setEnabled(linhas.size() == 1);
  bool completa = false;
  if (linhas.size() == 1)
    if (const auto s = SituacaoDoCodigo(Us(linhas.front().data(kSituacao).toString()))) completa = Completa(*s);
  danfe_->setEnabled(completa);
}

void TFrmNotasRecebidas::DefinirNotasLancadas(std::function<void(QWidget*)> notas) {
  notasLancadas_ = std::move(notas);
  lancadas_->setVisible(static_cast<bool>(notasLancadas_));
}

void TFrmNotasRecebidas::VerDanfe() {
  const auto linhas = tabela_->selectionModel()->selectedRows(0);
  if (linhas.size() != 1 || !verDocumento) return;
  const auto i = static_cast<std::size_t>(linhas.front().data(kIndice).toULongLong());
  if (i >= documentos_.size() || !Completa(documentos_[i].situacao)) return;
  verDocumento(this, documentos_[i].xml);
}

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

void TFrmNotasRecebidas::ManifestarCiencia() {
  const auto chaves = Selecionadas();
  if (chaves.empty()) return;
  try {
    Mostrar(logica_.ManifestarCiencia(chaves));
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Ciência não registrada. ") + e.what());
  }
  Recarregar();
}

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
  std::optional<std::string> senha(std::in_place, utf8.constData(), static_cast<std::size_t>(utf8.size()));
  std::fill(utf8.data(), utf8.data() + utf8.size(), '\0');
  return senha;
}

std::optional<NotasRecebidas::Entrega> AbrirNotasRecebidas(QWidget* dono, NotasRecebidas& logica,
                                                           std::function<void(QWidget*)> notasLancadas) {
  TFrmNotasRecebidas janela(logica, dono);
  janela.DefinirNotasLancadas(std::move(notasLancadas));
  janela.setWindowModality(Qt::ApplicationModal);
  janela.exec();
  return janela.Entrega();
}

}  // namespace dfe::ui
