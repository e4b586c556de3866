/*
 * Shows the reviewed invoice as an editable table, with its instalments and totals on two more
 * tabs. An entry made for the selected rows, a typed cell or an opened item runs through Executar,
 * which lets the review object work, reports errors and then refills the table from Linhas(), so
 * the cells always follow that object rather than the typing. Two flags keep this in order:
 * preenchendo_ mutes the change signal during a refill, and ocupado_ admits one action at a time.
 * Lancar checks everything, stores changed due dates and accepts the dialog.
 */
#include "import/ui/TFConferenciaNota.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "import/Formatos.h"
#include "import/Lancamento.h"
#include "import/RegrasDialogos.h"
#include "nfe/Erro.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Localidade.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/EditLookup.h"
#include "ui/ListaLookup.h"

namespace importacao::ui {

using ::ui::Qs;
using ::ui::Us;

namespace {

// Builds a cell with its full set of flags, since a new table item is editable by default and the
// read-only columns must not be. The caller passes the item to setItem, and the table then owns
// it.
QTableWidgetItem* Celula(const QString& texto, bool editavel, bool direita = false) {
  auto* c = new QTableWidgetItem(texto);
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (editavel) f |= Qt::ItemIsEditable;
  c->setFlags(f);
  if (direita) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return c;
}

std::string Numero(double v, const nfe::Localidade& loc, const char* mascara = "#,##0.00") {
  return nfe::FormatarNumero(v, mascara, loc);
}

}  // namespace

// The table is filled in here from Linhas(), so the review object needs to have been rehearsed
// already. The signal connections, the fill, the column sizing and the selection depend on the
// order they are in.
TFConferenciaNota::TFConferenciaNota(ConferenciaNota& conferencia, app::TDm& dm, QWidget* pai)
    : QDialog(pai), conferencia_(conferencia), dm_(dm) {
  setObjectName(QStringLiteral("TFConferenciaNota"));
  setWindowTitle(QString::fromUtf8("Conferência da Nota"));
  setFont(::ui::FonteJanela());
  const auto& loc = dm_.conexao().Localidade();

  // The entries that go to every selected row.
  auto* rotuloGrupo = new QLabel(QStringLiteral("&Grupo"), this);
  grupo_ = new ::ui::EditLookup(this);
  grupo_->setObjectName(QStringLiteral("edtGrupo"));
  // The typed text is ignored: the list always opens unfiltered. Closing it without a choice
  // returns nothing.
  grupo_->abrirLista = [this](const QString&) -> std::optional<QString> {
    ::ui::ListaLookup lista(QStringLiteral("Grupos"), dm_.Grupos,
                            {{"CODIGO", QString::fromUtf8("Código"), 8}, {"DESCRICAO", QString::fromUtf8("Descrição"), 30}},
                            "CODIGO", this);
    lista.exec();
    if (const auto c = lista.Escolhido()) return Qs(*c);
    return std::nullopt;
  };
  rotuloGrupo->setBuddy(grupo_->edit());
  auto* rotuloSituacao = new QLabel(QString::fromUtf8("Situação &ICMS"), this);
  situacao_ = new QComboBox(this);
  situacao_->setObjectName(QStringLiteral("cmbSituacao"));
  // The empty first entry means no change: Aplicar skips the situation while it is chosen.
  situacao_->addItems({QString(), QStringLiteral("Isento"), QString::fromUtf8("Subst. Tributária"),
                       QStringLiteral("Tributado"), QString::fromUtf8("Não Incidente")});
  rotuloSituacao->setBuddy(situacao_);
  auto* rotuloMargem = new QLabel(QStringLiteral("&Margem %"), this);
  margem_ = new QLineEdit(this);
  margem_->setObjectName(QStringLiteral("edtMargem"));
  margem_->setMaximumWidth(80);
  rotuloMargem->setBuddy(margem_);
  aplicar_ = new QPushButton(QStringLiteral("&Aplicar aos selecionados"), this);
  aplicar_->setObjectName(QStringLiteral("btnAplicar"));
  // Enter in the group or margin entry already calls Aplicar through returnPressed; as an
  // auto-default button this one could be pressed by the same Enter and apply twice.
  aplicar_->setAutoDefault(false);
  connect(aplicar_, &QPushButton::clicked, this, &TFConferenciaNota::Aplicar);
  // Enter in an entry applies it.
  for (QLineEdit* e : {grupo_->edit(), margem_}) connect(e, &QLineEdit::returnPressed, this, &TFConferenciaNota::Aplicar);
  auto* entradas = new QHBoxLayout;
  entradas->addWidget(rotuloGrupo);
  entradas->addWidget(grupo_);
  entradas->addWidget(rotuloSituacao);
  entradas->addWidget(situacao_);
  entradas->addWidget(rotuloMargem);
  entradas->addWidget(margem_);
  entradas->addWidget(aplicar_);
  entradas->addStretch(1);

  itens_ = new QTableWidget(0, NColunas, this);
  itens_->setObjectName(QStringLiteral("gradeItens"));
  // The labels, the celulas array in Preencher and the Col constants share one column order; a
  // column added or moved in one has to follow in the others.
  itens_->setHorizontalHeaderLabels({QString::fromUtf8("Cód. Forn."), QString::fromUtf8("Descrição (fornecedor)"),
                                     QStringLiteral("Produto"), QStringLiteral("Nome na loja"), QStringLiteral("Novo?"),
                                     QString::fromUtf8("Qtde × Fator = Estoque"), QStringLiteral("Custo entrada"),
                                     QString::fromUtf8("C. médio atual"), QString::fromUtf8("C. médio novo"),
                                     QStringLiteral("Margem %"), QStringLiteral("Sugerido"), QStringLiteral("Preço venda"),
                                     QStringLiteral("Grupo"), QString::fromUtf8("Situação ICMS")});
  itens_->setSelectionBehavior(QAbstractItemView::SelectRows);
  itens_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Typing edits the cell; a double click opens the item's dialogs.
  itens_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  itens_->verticalHeader()->setDefaultSectionSize(20);
  itens_->installEventFilter(this);
  // This signal also fires when the program writes a cell, not only when the operator types, which
  // is why Preencher raises preenchendo_ around its work.
  connect(itens_, &QTableWidget::cellChanged, this, &TFConferenciaNota::Editado);
  connect(itens_, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { AbrirItem(linha); });

  parcelas_ = new QTableWidget(0, 3, this);
  parcelas_->setObjectName(QStringLiteral("gradeParcelas"));
  parcelas_->setHorizontalHeaderLabels({QString::fromUtf8("Nº"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
  parcelas_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::DoubleClicked);
  {
    app::Consulta q(dm_.conexao());
    q.SetSQL("select varnDupl, varDVenc, varVDupl from PARCELA_XML");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const int r = parcelas_->rowCount();
      parcelas_->insertRow(r);
      // Keeps each due date as it was read, at the same index as its grid row. Lancar compares
      // against it to find edits and uses it to locate the record to update.
      vencimentos_.push_back(q.Fields(1).AsString());
      parcelas_->setItem(r, 0, Celula(Qs(q.Fields(0).AsString()), false));
      parcelas_->setItem(r, 1, Celula(Qs(vencimentos_.back()), true));
      // An amount that cannot be read shows as zero. Only the due date column can be edited, so
      // this figure never goes back to the database.
      const double v = LerDecimal(q.Fields(2).AsString(), loc).value_or(0);
      parcelas_->setItem(r, 2, Celula(Qs(Numero(v, loc)), false, true));
    }
  }
  parcelas_->horizontalHeader()->setStretchLastSection(true);

  const auto& t = conferencia_.TotaisNota();
  const auto dinheiro = [&](nfe::Moeda m) { return Qs(nfe::FormatarNumero(m, "#,##0.00", loc)); };
  totais_ = new QLabel(this);
  totais_->setObjectName(QStringLiteral("rotuloTotais"));
  totais_->setTextFormat(Qt::PlainText);
  totais_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The text is set once: Executar refills only the items table, so these totals stay as they were
  // when the window opened.
  totais_->setText(QString::fromUtf8("Produtos: %1\nDesconto: %2\nFrete: %3\nIPI: %4\nICMS-ST: %5\nFCP-ST: %6\n"
                                     "Total da nota: %7\nIBS/CBS: não destacados nos dados lidos desta nota "
                                     "(informação; não entram no custo)")
                       .arg(dinheiro(t.produtos), dinheiro(t.desconto), dinheiro(t.frete), dinheiro(t.ipi),
                            dinheiro(t.icmsSt), dinheiro(t.fcpSt), dinheiro(t.nota)));

  abas_ = new QTabWidget(this);
  abas_->setObjectName(QStringLiteral("abas"));
  auto* paginaItens = new QWidget(abas_);
  auto* li = new QVBoxLayout(paginaItens);
  li->addLayout(entradas);
  li->addWidget(itens_, 1);
  abas_->addTab(paginaItens, QStringLiteral("I&tens"));
  abas_->addTab(parcelas_, QStringLiteral("&Parcelas"));
  abas_->addTab(totais_, QStringLiteral("T&otais"));

  lancar_ = new QPushButton(QString::fromUtf8("&Lançar (Ctrl+Enter)"), this);
  lancar_->setObjectName(QStringLiteral("btnLancar"));
  lancar_->setAutoDefault(false);
  cancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancelar_->setObjectName(QStringLiteral("btnCancelar"));
  cancelar_->setAutoDefault(false);
  connect(lancar_, &QPushButton::clicked, this, &TFConferenciaNota::Lancar);
  connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);
  // Return on the main keys and Enter on the number pad are different key codes in Qt, so each
  // needs its own shortcut.
  for (const auto tecla : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* atalho = new QShortcut(tecla, this);
    atalho->setContext(Qt::WindowShortcut);
    connect(atalho, &QShortcut::activated, this, &TFConferenciaNota::Lancar);
  }
  auto* botoes = new QHBoxLayout;
  auto* ajuda = new QLabel(QString::fromUtf8("Enter ou duplo clique: diálogos do item · Ctrl+A: todos os itens"), this);
  botoes->addWidget(ajuda, 1);
  botoes->addWidget(lancar_);
  botoes->addWidget(cancelar_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(abas_, 1);
  layout->addLayout(botoes);

  // The fill comes before the columns are sized, because their widths are measured from the
  // contents.
  Preencher();
  itens_->resizeColumnsToContents();
  // The descriptions are the longest columns: capped, the figures stay in view.
  for (int c : {ColDescricao, ColNome}) itens_->setColumnWidth(c, std::min(itens_->columnWidth(c), 190));
  int largura = itens_->verticalHeader()->width() + 40;
  for (int c = 0; c < NColunas; ++c) largura += itens_->columnWidth(c);
  // Fits the window to its columns but not past the screen. Columns that need 1360 pixels on a
  // screen 1280 wide give 1260. The minimum of 900 is applied last and so overrides the cap.
  if (const QScreen* tela = screen()) largura = std::min(largura, tela->availableGeometry().width() - 20);
  resize(std::max(largura, 900), 520);
  // Every row selected: an entry goes to all of them unless the operator
  // picks some first.
  if (itens_->rowCount() > 0) itens_->setCurrentCell(0, ColPreco);
  // Has to follow setCurrentCell, which in this selection mode would reduce the selection to a
  // single row.
  itens_->selectAll();
  itens_->horizontalScrollBar()->setValue(0);
  itens_->setFocus(Qt::OtherFocusReason);
}

// Rebuilds every cell from the review object. setItem deletes the item it replaces, so no pointer
// to a cell may be kept across this call, and text that the review object did not take over is
// lost.
void TFConferenciaNota::Preencher() {
  preenchendo_ = true;
  const auto& loc = dm_.conexao().Localidade();
  const auto& linhas = conferencia_.Linhas();
  itens_->setRowCount(static_cast<int>(linhas.size()));
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
    const LinhaConferencia& l = linhas[i];
    // Group and tax situation can be typed only when both flags are set. The "Novo?" column looks
    // at l.novo alone, so a row may show S and still have these two cells locked.
    const bool novo = l.novo && l.cadastro;
    // Spells out the conversion into stock units: 2 boxes with a factor of 12 read as 2 × 12 = 24,
    // each side followed by its own unit.
    const QString quantidade = Qs(Numero(l.quantidade, loc, "#,##0.####") + " " + l.unidadeFornecedor + " × " +
                                  Numero(l.fator, loc, "#,##0.####") + " = " +
                                  Numero(l.quantidade * l.fator, loc, "#,##0.####") + " " + l.unidadeProduto);
    // A row without l.preco gets blank cost cells rather than zeros, and its margin and price
    // cells are blank and locked as well.
    const auto dinheiro = [&](double v) { return l.preco ? Qs(Numero(v, loc)) : QString(); };
    QTableWidgetItem* celulas[NColunas] = {
        Celula(Qs(l.codFornecedor), false),
        Celula(Qs(l.descricao), false),
        Celula(Qs(l.produto), false),
        Celula(Qs(l.nomeProduto), false),
        Celula(l.novo ? QStringLiteral("S") : QStringLiteral("N"), false),
        Celula(quantidade, false, true),
        Celula(dinheiro(l.custoEntrada), false, true),
        Celula(dinheiro(l.custoMedioAtual), false, true),
        Celula(l.custoMedioNovo ? dinheiro(*l.custoMedioNovo) : QString(), false, true),
        Celula(l.preco ? Qs(Numero(l.margem, loc)) : QString(), l.preco, true),
        Celula(l.preco ? Qs(l.sugerido) : QString(), false, true),
        Celula(l.preco ? Qs(nfe::FormatarNumero(l.precoVenda, "#,##0.00", loc)) : QString(), l.preco, true),
        Celula(Qs(l.grupo), novo),
        Celula(Qs(l.situacao), novo),
    };
    for (int c = 0; c < NColunas; ++c) {
      // A row the booking would refuse, and a sales price that changes, stand out.
      if (l.recusaPreco || l.recusaGrupo) celulas[c]->setForeground(Qt::red);
      if (c == ColPreco && l.MudaPreco()) {
        QFont f = celulas[c]->font();
        f.setBold(true);
        celulas[c]->setFont(f);
        celulas[c]->setToolTip(QString::fromUtf8("Preço atual: ") +
                               Qs(nfe::FormatarNumero(l.precoAtual, "#,##0.00", loc)));
      }
      if (l.recusaGrupo && c == ColGrupo) celulas[c]->setToolTip(Qs(*l.recusaGrupo));
      // Comes after the bold-price step on purpose of order: where a price both changes and is
      // refused, the reason for the refusal replaces the "Preço atual" hint.
      if (l.recusaPreco && c == ColPreco) celulas[c]->setToolTip(Qs(*l.recusaPreco));
      itens_->setItem(i, c, celulas[c]);
    }
  }
  preenchendo_ = false;
}

// Gives the rows an entry applies to, in ascending order, since the selection model promises none.
// With nothing selected it falls back to the current row, and it is empty only when there is no
// current row either.
std::vector<int> TFConferenciaNota::Selecionadas() const {
  std::vector<int> r;
  for (const QModelIndex& i : itens_->selectionModel()->selectedRows()) r.push_back(i.row());
  if (r.empty() && itens_->currentRow() >= 0) r.push_back(itens_->currentRow());
  std::sort(r.begin(), r.end());
  return r;
}

// Runs one action on the review object and brings the table back in line with it. Exceptions stop
// here: a cancelled item dialog passes silently, and anything else derived from std::exception is
// shown in an error box. In each of these cases the steps below still run.
void TFConferenciaNota::Executar(const std::function<void()>& acao) {
  // A rehearsal holds the booking's pending rows: one more may not start
  // from the event loop of a dialog it shows.
  if (ocupado_) return;
  ocupado_ = true;
  try {
    acao();
  } catch (const LancamentoCancelado&) {
    // Cancelled in an item's dialog: the table keeps its entries.
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, e.what());
  }
  // Cleared only after the error box has closed, so the box's own event loop cannot start a second
  // action either.
  ocupado_ = false;
  const int atual = itens_->currentRow(), coluna = itens_->currentColumn();
  QList<int> selecao;
  for (const QModelIndex& i : itens_->selectionModel()->selectedRows()) selecao << i.row();
  // Also wanted after a failure. If "abc" was typed as a price, the error is shown and this puts
  // back the price the review object still holds.
  Preencher();
  // The selection stays, so that the next entry goes to the same rows.
  itens_->setCurrentCell(atual, coluna, QItemSelectionModel::NoUpdate);
  for (int r : selecao) itens_->selectionModel()->select(itens_->model()->index(r, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Applies the filled-in entries above the table to the selected rows. The margin is checked before
// anything is applied, so a bad number leaves the group and the situation untouched too.
void TFConferenciaNota::Aplicar() {
  const auto linhas = Selecionadas();
  if (linhas.empty()) return;
  const auto& loc = dm_.conexao().Localidade();
  const QString g = grupo_->text().trimmed(), m = margem_->text().trimmed(), s = situacao_->currentText();
  // Empty means no margin was typed, which differs from zero: an entry of 0 passes the check below
  // and is applied, as the later test asks whether there is a value and not how large it is.
  std::optional<double> margem;
  if (!m.isEmpty()) {
    margem = LerDecimal(Us(m), loc);
    if (!margem || *margem < 0) {
      ::ui::CaixaErro(this, "Margem inválida: \"" + Us(m) + "\". Digite um número como 35" +
                                std::string(1, loc.separadorDecimal) + "5 e pressione Aplicar de novo.");
      margem_->setFocus();
      margem_->selectAll();
      return;
    }
  }
  // The three entries share one Executar call, so the table is refilled once, and an exception in
  // one skips those after it.
  Executar([&] {
    if (!g.isEmpty()) conferencia_.AplicarGrupo(linhas, Us(g));
    if (!s.isEmpty()) conferencia_.AplicarSituacao(linhas, Us(s));
    if (margem) conferencia_.AplicarMargem(linhas, *margem);
  });
  itens_->setFocus(Qt::OtherFocusReason);
}

// Turns a typed cell into a change on the review object. A price goes to its own row only; margin,
// group and situation go to every selected row when the edited one is among them. With rows 0 to 4
// selected, a margin typed in row 2 reaches all five, while one typed in row 7 stays there.
void TFConferenciaNota::Editado(int linha, int coluna) {
  if (preenchendo_) return;
  const auto& loc = dm_.conexao().Localidade();
  const std::string texto = Us(itens_->item(linha, coluna)->text().trimmed());
  // A margin or a group typed on a selected row goes to every selected row.
  std::vector<int> linhas = Selecionadas();
  if (std::find(linhas.begin(), linhas.end(), linha) == linhas.end()) linhas = {linha};
  // After the signal: the rehearsal rebuilds the cells, this one included.
  if (ocupado_) {
    // Typed while an item's dialogs were open: the entry waits for them.
    QMetaObject::invokeMethod(this, [this, linha, coluna] { Editado(linha, coluna); }, Qt::QueuedConnection);
    return;
  }
  // Text and rows are captured by value: they are the ones in force when the cell was edited, and
  // the cell itself may be gone by the time this runs.
  QMetaObject::invokeMethod(this, [this, linha, coluna, texto, linhas, &loc] { Executar([&] {
    if (coluna == ColPreco || coluna == ColMargem) {
      // A value that is unreadable or negative is thrown as an error; Executar shows it and
      // restores the cell. Zero is accepted.
      const auto v = LerDecimal(texto, loc);
      if (!v || *v < 0) {
        throw nfe::Erro("Valor inválido: \"" + texto + "\". Digite um número como 12" +
                        std::string(1, loc.separadorDecimal) + "50.");
      }
      if (coluna == ColPreco) conferencia_.DefinirPreco(linha, nfe::Moeda(*v));
      else conferencia_.AplicarMargem(linhas, *v);
    } else if (coluna == ColGrupo) {
      conferencia_.AplicarGrupo(linhas, texto);
    } else if (coluna == ColSituacao) {
      // Used here only to test whether the text is a known situation, before any row is touched.
      if (!RegraSituacaoICMS(texto))
        throw nfe::Erro("Situação ICMS inválida: \"" + texto +
                        "\". Use Isento, Subst. Tributária, Tributado ou Não Incidente.");
      conferencia_.AplicarSituacao(linhas, texto);
    }
  }); }, Qt::QueuedConnection);
}

// Rehearses again with the given row singled out. A negative row, which is what an empty table
// reports as current, is ignored.
void TFConferenciaNota::AbrirItem(int linha) {
  if (linha < 0) return;
  Executar([&] { conferencia_.Ensaiar(linha); });
  activateWindow();
  itens_->setFocus(Qt::OtherFocusReason);
}

void TFConferenciaNota::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // The current cell is the price, far right: the row still reads from its start.
  QTimer::singleShot(0, this, [this] { itens_->horizontalScrollBar()->setValue(0); });
}

bool TFConferenciaNota::eventFilter(QObject* objeto, QEvent* evento) {
  // Makes Enter on the table open the current item. Enter together with Ctrl is let through,
  // because it belongs to the shortcuts for Lancar.
  if (objeto == itens_ && evento->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(evento);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Only on the table itself: the Enter that closes a cell's editor
    // passes here too.
    if (enter && !(k->modifiers() & Qt::ControlModifier) && QApplication::focusWidget() == itens_) {
      AbrirItem(itens_->currentRow());
      // Reporting the key as handled keeps the table and the dialog from reacting to the same
      // Enter.
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// Checks run from cheap to final, and the window stays open if one fails: due dates, then a
// refusal from the review object, then its questions. Only after all of them are the dates written
// and the dialog accepted, so turning back at a question leaves the database as it was.
void TFConferenciaNota::Lancar() {
  if (ocupado_) return;
  // A cell still being typed in counts.
  if (QWidget* editor = itens_->indexWidget(itens_->currentIndex())) editor->clearFocus();
  itens_->setFocus(Qt::OtherFocusReason);
  const auto& loc = dm_.conexao().Localidade();
  // The due dates first: one that is no date stops here.
  std::vector<std::pair<int, std::string>> datas;
  for (int r = 0; r < parcelas_->rowCount(); ++r) {
    const std::string t = Us(parcelas_->item(r, 1)->text().trimmed());
    // Untouched dates are skipped without being parsed, so a stored text that is not a readable
    // date does not block the booking unless it is edited.
    if (t == vencimentos_[r]) continue;
    const auto d = nfe::LerDataCurta(t, loc);
    if (!d) {
      abas_->setCurrentWidget(parcelas_);
      parcelas_->setCurrentCell(r, 1);
      ::ui::CaixaErro(this, "Vencimento inválido na parcela " + std::to_string(r + 1) + ": \"" + t +
                                "\". Digite uma data como 26/02/2016 e pressione Lançar de novo.");
      return;
    }
    // Collected in the short date form rather than as typed, and not yet written, since a later
    // row or check may still stop the booking.
    datas.emplace_back(r, nfe::DataCurta(*d, loc));
  }
  if (const auto recusa = conferencia_.Recusa()) {
    // The refusal concerns an item row, so the items tab is brought to the front in case the
    // operator is on another one.
    abas_->setCurrentIndex(0);
    itens_->setCurrentCell(recusa->first, ColPreco);
    ::ui::CaixaErro(this, recusa->second + " Nada foi lançado.");
    return;
  }
  for (const auto& [linha, pergunta] : conferencia_.Perguntas()) {
    // Moves to the row in question before asking, so the operator can see what the text refers to.
    // A single Não ends the attempt, and pressing Lançar again asks from the first question.
    itens_->setCurrentCell(linha, ColPreco);
    if (!::ui::CaixaPergunta(this, pergunta)) return;
  }
  try {
    for (const auto& [r, data] : datas) {
      app::Consulta q(dm_.conexao());
      q.SetSQL("update PARCELA_XML set varDVenc = :novo where varnDupl = :numero and varDVenc = :antigo");
      q.ParamByName("novo").SetAsString(data);
      q.ParamByName("numero").SetAsString(Us(parcelas_->item(r, 0)->text()));
      // The old date is part of the condition, so instalments that share a number but fall due on
      // different days are told apart.
      q.ParamByName("antigo").SetAsString(vencimentos_[r]);
      q.ExecSQL();
      // Remembered at once, row by row. If a later update fails, a new attempt then looks for this
      // row by the date it now has.
      vencimentos_[r] = data;
    }
  } catch (const std::exception& e) {
    ::ui::CaixaErro(this, std::string("Não foi possível gravar os vencimentos; nada foi lançado. (") + e.what() + ")");
    return;
  }
  // Ends exec() with Accepted, the one result on which OperadorQt goes on to the booking.
  accept();
}

}  // namespace importacao::ui
