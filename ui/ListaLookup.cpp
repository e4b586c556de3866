/*
 * Shows a dataset in a modal table and hands back one field of the row picked. The constructor
 * wraps the dataset in a read-only ModeloConjunto; Procurar and the optional search field only
 * move the selection or change which rows are listed. Each way of choosing (OK, a double click,
 * Enter in the table or in the search field) ends in accept(), the one place that sets escolhido_,
 * so cancelling leaves it empty.
 */
#include "ui/ListaLookup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/Aparencia.h"
#include "ui/Caixas.h"

namespace ui {

// `campoResultado` has to be one of `colunas`: the model caches the text of the listed columns
// only, and Texto gives nothing for another field.
ListaLookup::ListaLookup(const QString& titulo, app::ConjuntoDados& conjunto, std::vector<ColunaGrade> colunas,
                         std::string campoResultado, QWidget* pai)
    : QDialog(pai), campoResultado_(std::move(campoResultado)) {
  setObjectName(QStringLiteral("ListaLookup"));
  setWindowTitle(titulo);
  setFont(FonteJanela());
  modelo_ = std::make_unique<ModeloConjunto>(conjunto, std::move(colunas));
  modelo_->DefinirSomenteLeitura(true);
  modelo_->DefinirAoFalhar([this](const std::string& m) { CaixaMensagem(this, m); });

  tabela_ = new QTableView(this);
  tabela_->setObjectName(QStringLiteral("lista"));
  tabela_->setModel(modelo_.get());
  tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
  tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabela_->verticalHeader()->hide();
  tabela_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
  // The filter sees the table's keys before the table does, so Enter can choose the row.
  tabela_->installEventFilter(this);
  int largura = 0;
  const auto& cols = modelo_->Colunas();
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const int w = LarguraCaracteres(font(), cols[i].largura);
    tabela_->setColumnWidth(static_cast<int>(i), w);
    largura += w;
  }
  connect(tabela_, &QTableView::doubleClicked, this, &ListaLookup::accept);

  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);
  cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
  cancelar_->setObjectName(QStringLiteral("cancelar"));
  connect(ok_, &QPushButton::clicked, this, &ListaLookup::accept);
  connect(cancelar_, &QPushButton::clicked, this, &ListaLookup::reject);

  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(ok_);
  botoes->addWidget(cancelar_);
  auto* geral = new QVBoxLayout(this);
  geral->addWidget(tabela_, 1);
  geral->addLayout(botoes);
  // Columns adding up to 500 pixels open a window 540 wide; from 860 on the width stays at 900.
  resize(std::min(largura + 40, 900), 320);
  if (modelo_->rowCount() > 0) tabela_->setCurrentIndex(modelo_->index(0, 0));
}

// The model is destroyed here, before the base class deletes the child table, and its destructor
// leaves the dataset, which must therefore outlive the dialog.
ListaLookup::~ListaLookup() = default;

// The search may read on to the end of the dataset. Without a match the selection stays where it
// was.
void ListaLookup::Procurar(const std::string& campo, const QString& texto) {
  const int linha = modelo_->ProcurarPrefixo(campo, texto);
  if (linha < 0) return;
  tabela_->setCurrentIndex(modelo_->index(linha, 0));
  tabela_->scrollTo(modelo_->index(linha, 0), QAbstractItemView::PositionAtTop);
}

// The field is built on the first call; a later call only swaps the callback, which the connected
// lambda looks up at each keystroke.
void ListaLookup::DefinirFiltro(std::function<void(const QString&)> filtrar) {
  filtrar_ = std::move(filtrar);
  if (!procura_) {
    procura_ = new QLineEdit(this);
    procura_->setObjectName(QStringLiteral("procura"));
    procura_->installEventFilter(this);
    auto* rotulo = new QLabel(QStringLiteral("&Procurar (código, nome, referência ou EAN):"), this);
    rotulo->setBuddy(procura_);
    // Both go in at position 0, so the label, inserted last, ends up above the field.
    if (auto* geral = qobject_cast<QVBoxLayout*>(layout())) {
      geral->insertWidget(0, procura_);
      geral->insertWidget(0, rotulo);
    }
    setTabOrder(procura_, tabela_);
    // textEdited comes only from the operator's typing, not from a setText in code.
    connect(procura_, &QLineEdit::textEdited, this, [this](const QString& texto) {
      // An exception must not leave a slot through Qt's event loop, so it becomes a message here.
      try {
        if (filtrar_) filtrar_(texto);
      } catch (const std::exception& e) {
        CaixaMensagem(this, e.what());
      }
      // The reset drops the view's current index; without choosing the first row again, Enter
      // would find nothing to accept.
      modelo_->Recarregar();
      if (modelo_->rowCount() > 0) tabela_->setCurrentIndex(modelo_->index(0, 0));
    });
    // Waits for the event loop, so that this focus comes after the one set while the dialog is
    // being shown.
    QTimer::singleShot(0, procura_, [this] { procura_->setFocus(Qt::OtherFocusReason); });
  }
}

void ListaLookup::LimitarAltura(int pixels) {
  setMaximumHeight(pixels);
  resize(width(), std::min(height(), pixels));
}

// Reads the model's cached row, so choosing does not move the dataset's own current row.
void ListaLookup::accept() {
  const QModelIndex atual = tabela_->currentIndex();
  if (!atual.isValid()) return;  // nothing to choose: the list stays open
  escolhido_ = modelo_->Texto(atual.row(), campoResultado_);
  QDialog::accept();
}

// Returning true swallows the key; otherwise Enter could go on to the default OK button as well.
bool ListaLookup::eventFilter(QObject* objeto, QEvent* evento) {
  if (procura_ && objeto == procura_ && evento->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Down) {
      tabela_->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  if (objeto == tabela_ && evento->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

}  // namespace ui
