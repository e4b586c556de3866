/*
 * Lets the operator settle a product's margin and sales price beside a suggested price. The fields
 * are bound to the Produtos record, which the logic object also changes, so typed text has to be
 * written with Gravar before the logic acts on it, and a field shown again after the logic has
 * changed it. Leaving the margin refreshes the suggestion, and continuing writes the fields,
 * checks the price and only then closes. An nfe::Erro raised by the logic in these steps is shown
 * in a box and leaves the window open.
 */
#include "import/ui/TFConfirmaPreco.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "import/Dialogos.h"
#include "nfe/Erro.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/CampoDados.h"
#include "ui/Numeros.h"
#include "ui/PreviaTeclas.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CaixaPergunta;
using ::ui::CampoDados;
using ::ui::CentralizarNaTela;
using ::ui::CodigoVirtual;
using ::ui::EnterComoTab;
using ::ui::FonteJanela;
using ::ui::FonteTitulo;
using ::ui::PreviaTeclas;
using ::ui::Qs;

TFConfirmaPreco::TFConfirmaPreco(DialogoConfirmaPreco& dialogo, app::TDm& dm, QWidget* pai)
    : DialogoCancelavel(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dialogo_(dialogo) {
  setObjectName(QStringLiteral("TFConfirmaPreco"));
  setWindowTitle(Qs(DialogoConfirmaPreco::kTitulo));
  setFont(FonteJanela());
  const auto falhou = [this](const std::string& m) { CaixaAviso(this, m); };

  // The product name serves as a heading: without focus or frame, Tab passes it by.
  auto* nome = new CampoDados(dm.Produtos, "NOME", this);
  nome->setReadOnly(true);
  nome->setFocusPolicy(Qt::NoFocus);
  nome->setFrame(false);
  nome->setFont(FonteTitulo(9));

  auto* grupo = new QGroupBox(QStringLiteral("Preços do Produto"), this);
  custo_ = new CampoDados(dm.Produtos, "PRECO_CUST", grupo);
  margem_ = new CampoDados(dm.Produtos, "MARGEM_LUCRO", grupo);
  venda_ = new CampoDados(dm.Produtos, "PRECO_VEND", grupo);
  // Figures the Brazilian way with fixed decimals: the cost and the margin
  // with those they have (at least two), the sales price as money; typed
  // back with or without the thousands point.
  const nfe::Localidade& loc = dm.conexao().Localidade();
  custo_->DefinirNumero(::ui::FormatoQuantidade(loc), ::ui::LeituraNumero(loc));
  margem_->DefinirNumero(::ui::FormatoQuantidade(loc), ::ui::LeituraNumero(loc));
  venda_->DefinirNumero(::ui::FormatoDinheiro(loc), ::ui::LeituraNumero(loc));
  // Must be set before the label below is built: Sugerido() calls it, and an empty std::function
  // throws.
  dinheiro_ = ::ui::FormatoDinheiro(loc);
  for (auto* c : {custo_, margem_, venda_}) {
    c->DefinirAoFalhar(falhou);
    c->setAlignment(Qt::AlignRight);
  }
  margem_->installEventFilter(this);
  venda_->installEventFilter(this);
  auto* fg = new QFormLayout(grupo);
  fg->addRow(QStringLiteral("Preço de Custo R$"), custo_);
  fg->addRow(QStringLiteral("Margem de Lucro"), margem_);
  fg->addRow(QStringLiteral("Preço de Venda R$"), venda_);

  auto* caixa = new QGroupBox(QStringLiteral("Preço de Venda Sugerido:"), this);
  sugerido_ = new QLabel(Sugerido(), caixa);
  sugerido_->setObjectName(QStringLiteral("sugerido"));
  sugerido_->setFont(FonteTitulo(12));
  sugerido_->setAlignment(Qt::AlignCenter);
  sugerido_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* lc = new QVBoxLayout(caixa);
  lc->addWidget(sugerido_);

  continuar_ = new QPushButton(QStringLiteral("C&ontinuar"), this);
  continuar_->setObjectName(QStringLiteral("continuar"));
  continuar_->setAutoDefault(false);
  // A price not accepted returns before the logic is told, so the dialog stays open for another
  // try.
  connect(continuar_, &QPushButton::clicked, this, [this] {
    GravarEdicoes();
    if (!PrecoAceito()) return;
    dialogo_.Continuar();
    done(QDialog::Accepted);
  });
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(continuar_);
  botoes->addWidget(BotaoCancelar());

  auto* geral = new QVBoxLayout(this);
  geral->addWidget(nome);
  geral->addWidget(grupo);
  geral->addWidget(caixa);
  geral->addLayout(botoes);
  // Enter moves like Tab here, so this order is also the path Enter takes from cost to margin,
  // sales price and the buttons.
  setTabOrder(custo_, margem_);
  setTabOrder(margem_, venda_);
  setTabOrder(venda_, continuar_);
  setTabOrder(continuar_, BotaoCancelar());

  new PreviaTeclas(*this, [this](QKeyEvent& e, QWidget* alvo) { return Tecla(e, alvo); });
  resize(380, 300);
}

// The label was filled at construction, so it is read again once AoMostrar has run, even if that
// failed. The margin starts selected, so typing replaces it.
void TFConfirmaPreco::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CentralizarNaTela(*this);
  try {
    dialogo_.AoMostrar();
  } catch (const nfe::Erro& e) {
    CaixaAviso(this, e.what());
  }
  sugerido_->setText(Sugerido());
  margem_->setFocus(Qt::OtherFocusReason);
  margem_->selectAll();
}

bool TFConfirmaPreco::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == margem_ && evento->type() == QEvent::FocusOut) {
    // Switching windows or opening a popup also takes the focus, but the operator has not left the
    // field then. The suggestion is recomputed only on a real exit whose value Gravar accepted.
    const auto razao = static_cast<QFocusEvent*>(evento)->reason();
    if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && margem_->Gravar()) {
      try {
        dialogo_.SairMargem();
      } catch (const nfe::Erro& e) {
        CaixaAviso(this, e.what());
      }
      sugerido_->setText(Sugerido());
    }
  }
  if (objeto == venda_ && evento->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(evento);
    // The replacement goes in at the cursor, and returning true keeps the original point from
    // being typed as well. If the logic answers with a comma, typing 12.5 gives 12,5.
    if (k->text() == QStringLiteral(".")) {
      venda_->insert(QString(QLatin1Char(dialogo_.TeclaPrecoVenda('.'))));
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

bool TFConfirmaPreco::Tecla(QKeyEvent& evento, QWidget* alvo) {
  if (CodigoVirtual(evento) == tecla::F5) {
    // F5 does not move the focus, so text still being typed has to be written here before the
    // logic runs.
    GravarEdicoes();
    try {
      dialogo_.Tecla(tecla::F5);
    } catch (const nfe::Erro& e) {
      CaixaAviso(this, e.what());
    }
    // The box still holds the old text: it is marked as unedited and then filled from the record,
    // where the logic put the new price.
    venda_->setModified(false);
    venda_->Mostrar();
    return true;
  }
  return EnterComoTab(evento, alvo);
}

void TFConfirmaPreco::GravarEdicoes() {
  for (auto* c : {custo_, margem_, venda_}) c->Gravar();
}

// Both checks are fetched before any box opens, and a failure in either counts as not accepted.
// With a cost of 10,00, a price of 0 is refused, 8,00 is asked about and 12,00 passes silently.
bool TFConfirmaPreco::PrecoAceito() {
  std::optional<std::string> recusa, pergunta;
  try {
    recusa = dialogo_.RecusaPreco();
    pergunta = dialogo_.PerguntaPreco();
  } catch (const nfe::Erro& e) {
    CaixaAviso(this, e.what());
    return false;
  }
  // A refusal wins over a question: the comma shows the notice and yields false. With neither text
  // the price is accepted without a box; with only a question, the operator's answer decides.
  const bool aceito = recusa ? (CaixaAviso(this, *recusa), false) : !pergunta || CaixaPergunta(this, *pergunta);
  if (!aceito) {
    venda_->setFocus(Qt::OtherFocusReason);
    venda_->selectAll();
  }
  return aceito;
}

// Asks the logic anew on each call, so the label has to be set again after anything that changes
// the suggestion.
QString TFConfirmaPreco::Sugerido() const { return dinheiro_(Qs(dialogo_.Sugerido())); }

// Skips both the writing of pending edits and the price checks.
void TFConfirmaPreco::AoCancelar() { dialogo_.Cancelar(); }

}  // namespace importacao::ui
