/*
 * Lays out the form for a new product and its sales tax row, and passes the operator's actions to
 * the logic object. Plain fields are bound straight to Produtos and Trib; the supplier and group
 * lookups are not, so their text is loaded by MostrarLookups, checked by SairLookup when the field
 * is left, and stored by GravarEdicoes if still unchecked at the end. The flag saindo_ keeps those
 * leave checks from nesting and turns them off while the window closes.
 */
#include "import/ui/TFCadastraProduto.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Dm.h"
#include "import/Dialogos.h"
#include "nfe/Erro.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/ListaLookup.h"
#include "ui/PreviaTeclas.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CampoDados;
using ::ui::CentralizarNaTela;
using ::ui::CodigoVirtual;
using ::ui::ComboDados;
using ::ui::EditLookup;
using ::ui::EnterComoTab;
using ::ui::FonteJanela;
using ::ui::GravarNoCampo;
using ::ui::ListaLookup;
using ::ui::PreviaTeclas;
using ::ui::Qs;
using ::ui::Us;

namespace {
QLabel* Rotulo(const char* texto, QWidget* pai) { return new QLabel(QString::fromUtf8(texto), pai); }
}  // namespace

TFCadastraProduto::TFCadastraProduto(DialogoCadastraProduto& dialogo, app::TDm& dm, QWidget* pai)
    : DialogoCancelavel(pai), dialogo_(dialogo), dm_(dm) {
  setObjectName(QStringLiteral("TFCadastraProduto"));
  setWindowTitle(Qs(DialogoCadastraProduto::kTitulo));
  setFont(FonteJanela());
  // Captures only `this`, so it stays usable by the fields after the constructor has returned.
  const auto falhou = [this](const std::string& m) { CaixaAviso(this, m); };

  // ---- Dados do Produto (Produtos) ----
  auto* produto = new QGroupBox(QStringLiteral("Dados do Produto"), this);
  auto* gp = new QGridLayout(produto);
  auto* codigo = new CampoDados(dm_.Produtos, "CODIGO", produto);
  codigo->setEnabled(false);
  auto* nome = new CampoDados(dm_.Produtos, "NOME", produto);

  fornecedor_ = new EditLookup(produto);
  fornecedor_->setObjectName(QStringLiteral("FORNECEDOR"));
  auto* newForn = new CampoDados(dm_.Produtos, "NewForn", produto);
  grupo_ = new EditLookup(produto);
  grupo_->setObjectName(QStringLiteral("GRUPO"));
  auto* newGrupo = new CampoDados(dm_.Produtos, "NewGrupo", produto);
  // These two sit beside the lookups for display only: they take no typing and no focus, and so
  // are missing from the tab order below.
  for (auto* c : {newForn, newGrupo}) {
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
  }

  fornecedor_->abrirAoDigitar = [this] { return dialogo_.AbreListaAoDigitar(importacao::CampoLookup::Fornecedor); };
  // Returns the chosen code, or nothing when the list closes without a choice. ListaAberta and
  // ListaFechada bracket the time the list is on screen, and the logic object hears of the closing
  // before the choice is handed back. Text already typed starts a search by name, although the
  // value returned is the code.
  fornecedor_->abrirLista = [this](const QString& digitado) -> std::optional<QString> {
    dialogo_.ListaAberta(importacao::CampoLookup::Fornecedor);
    ListaLookup lista(QStringLiteral("Fornecedores"), dm_.Fornecedores,
                      {{"CODIGO", QStringLiteral("Código"), 20},
                       {"NOME", QStringLiteral("Nome Fantasia"), 30},
                       {"RAZAO_SOCIAL", QStringLiteral("Razão Social"), 40},
                       {"CGC", QStringLiteral("CNPJ"), 18}},
                      "CODIGO", this);
    if (!digitado.isEmpty()) lista.Procurar("NOME", digitado);
    lista.exec();
    dialogo_.ListaFechada(importacao::CampoLookup::Fornecedor);
    if (const auto e = lista.Escolhido()) return Qs(*e);
    return std::nullopt;
  };
  grupo_->abrirAoDigitar = [this] { return dialogo_.AbreListaAoDigitar(importacao::CampoLookup::Grupo); };
  grupo_->abrirLista = [this](const QString& digitado) -> std::optional<QString> {
    dialogo_.ListaAberta(importacao::CampoLookup::Grupo);
    ListaLookup lista(QStringLiteral("Grupos"), dm_.Grupos,
                      {{"CODIGO", QStringLiteral("Código"), 20}, {"DESCRICAO", QStringLiteral("Descrição"), 30}},
                      "CODIGO", this);
    if (!digitado.isEmpty()) lista.Procurar("DESCRICAO", digitado);
    lista.exec();
    dialogo_.ListaFechada(importacao::CampoLookup::Grupo);
    if (const auto e = lista.Escolhido()) return Qs(*e);
    return std::nullopt;
  };
  // The filter goes on the inner edit, because that is the widget that receives the FocusOut which
  // eventFilter waits for.
  for (auto* l : {fornecedor_, grupo_}) l->edit()->installEventFilter(this);

  auto* codForn = new CampoDados(dm_.Produtos, "COD_FORN", produto);
  auto* margem = new CampoDados(dm_.Produtos, "MARGEM_LUCRO", produto);
  auto* referencia = new CampoDados(dm_.Produtos, "REFERENCIA", produto);
  auto* ncm = new CampoDados(dm_.Produtos, "NCM", produto);
  auto* unidade = new CampoDados(dm_.Produtos, "UNIDADE", produto);

  int linha = 0;
  // Adds one labelled row and moves linha on. A field alone spans columns 1 to 3; with an extra
  // widget it keeps column 1 and the extra spans 2 and 3. "Fornecedor" is the third call, so it
  // lands in row 2 with newForn beside it.
  const auto fileira = [&](const char* rotulo, QWidget* campo, QWidget* extra = nullptr) {
    gp->addWidget(Rotulo(rotulo, produto), linha, 0);
    if (extra) {
      gp->addWidget(campo, linha, 1);
      gp->addWidget(extra, linha, 2, 1, 2);
    } else {
      gp->addWidget(campo, linha, 1, 1, 3);
    }
    ++linha;
  };
  fileira("Código", codigo);
  fileira("Descrição", nome);
  fileira("Fornecedor", fornecedor_, newForn);
  fileira("Grupo", grupo_, newGrupo);
  fileira("Cod Forn", codForn);
  fileira("Margem Lucro", margem);
  fileira("Referência", referencia);
  fileira("NCM", ncm);
  fileira("Unidade", unidade);
  gp->setColumnStretch(1, 1);
  gp->setColumnStretch(2, 2);

  // ---- Tributação de Venda do Produto (Trib) ----
  auto* trib = new QGroupBox(QStringLiteral("Tributação de Venda do Produto"), this);
  auto* gt = new QGridLayout(trib);
  auto* uf = new CampoDados(dm_.Trib, "UF", trib);
  auto* icmCupom = new CampoDados(dm_.Trib, "PERC_ICM", trib);
  auto* icmNota = new CampoDados(dm_.Trib, "PERC_ICM1", trib);
  auto* reducao = new CampoDados(dm_.Trib, "REDU_ICM", trib);
  auto* sitTrib = new CampoDados(dm_.Trib, "COD_STRIB", trib);
  auto* ipi = new CampoDados(dm_.Trib, "PERC_IPI", trib);
  situacaoICMS_ = new ComboDados(dm_.Trib, "TRIBUTO",
                                 {QStringLiteral("Tributado"), QStringLiteral("Isento"),
                                  QStringLiteral("Subst. Tributária"), QStringLiteral("Não Incidente")},
                                 trib);
  situacaoICMS_->DefinirAoEscolher([this](const QString& item) { dialogo_.MudarSituacaoICMS(Us(item)); });
  situacaoPis_ = new ComboDados(dm_.Trib, "OBSERVAC",
                                {QStringLiteral("Tributado"), QStringLiteral("Aliquota Zero"),
                                 QStringLiteral("Substituido")},
                                trib);
  const std::pair<const char*, QWidget*> tributos[] = {
      {"UF", uf},           {"ICM Cupom", icmCupom}, {"ICM Nota", icmNota},
      {"% Redução", reducao}, {"Sit.Trib", sitTrib},   {"% IPI", ipi}};
  // The bound 6 matches the entries of tributos, one grid column each. The two combos below span
  // three columns apiece, 0 to 2 and 3 to 5, and so fill the same width.
  for (int i = 0; i < 6; ++i) {
    gt->addWidget(Rotulo(tributos[i].first, trib), 0, i);
    gt->addWidget(tributos[i].second, 1, i);
  }
  gt->addWidget(Rotulo("Situação ICMS", trib), 2, 0, 1, 3);
  gt->addWidget(situacaoICMS_, 3, 0, 1, 3);
  gt->addWidget(Rotulo("Situação PIS/Cofins", trib), 2, 3, 1, 3);
  gt->addWidget(situacaoPis_, 3, 3, 1, 3);

  // Has to come after the last CampoDados is created: the search finds only fields that already
  // exist, and one added later would have no failure handler.
  for (auto* c : findChildren<CampoDados*>()) c->DefinirAoFalhar(falhou);
  situacaoICMS_->DefinirAoFalhar(falhou);
  situacaoPis_->DefinirAoFalhar(falhou);

  continuar_ = new QPushButton(QStringLiteral("C&ontinuar (F5)"), this);
  continuar_->setObjectName(QStringLiteral("continuar"));
  // An auto-default button in a dialog is pressed by Enter, which here has to move to the next
  // field instead.
  continuar_->setAutoDefault(false);
  connect(continuar_, &QPushButton::clicked, this, &TFCadastraProduto::Continuar);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(continuar_);
  botoes->addWidget(BotaoCancelar());

  auto* geral = new QVBoxLayout(this);
  geral->addWidget(produto);
  geral->addWidget(trib);
  geral->addLayout(botoes);

  // Tab order as the form reads, top to bottom.
  QWidget* ordem[] = {nome,    fornecedor_->edit(), grupo_->edit(), codForn, margem,         referencia,
                      ncm,     unidade,             uf,             icmCupom, icmNota,       reducao,
                      sitTrib, ipi,                 situacaoICMS_,  situacaoPis_, continuar_, BotaoCancelar()};
  // Links neighbours in pairs, so the 18 widgets need 17 calls; the condition i + 1 keeps ordem[i
  // + 1] inside the array.
  for (std::size_t i = 0; i + 1 < std::size(ordem); ++i) setTabOrder(ordem[i], ordem[i + 1]);

  new PreviaTeclas(*this, [this](QKeyEvent& e, QWidget* alvo) { return Tecla(e, alvo); });
  resize(560, 430);
}

void TFCadastraProduto::MostrarLookups() {
  fornecedor_->setText(Qs(dialogo_.TextoFornecedor()));
  grupo_->setText(Qs(dialogo_.TextoGrupo()));
  // The modified flag is how GravarEdicoes tells a typed code from one merely shown, so text
  // loaded from the logic object must not carry it.
  fornecedor_->edit()->setModified(false);
  grupo_->edit()->setModified(false);
}

void TFCadastraProduto::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (parentWidget()) {
    const QRect dono = parentWidget()->window()->frameGeometry();
    // Puts the two centres together. For an owner frame of 1000 by 700 at the origin the centre is
    // (499, 349); a dialog of 560 by 430 has its own at (279, 214), so it moves to (220, 135).
    move(dono.center() - rect().center());
  } else {
    CentralizarNaTela(*this);
  }
  try {
    // Runs before MostrarLookups, so that the lookups show whatever text the logic object holds
    // after it. A failure is reported and the form still opens.
    dialogo_.AoMostrar();
  } catch (const nfe::Erro& e) {
    CaixaAviso(this, e.what());
  }
  MostrarLookups();
  grupo_->edit()->setFocus(Qt::OtherFocusReason);
}

// Handles keys for the whole window and returns true when the key has been used. F5 works from any
// field; F2 counts only on the two lookups and is otherwise left unhandled; the rest goes to
// EnterComoTab.
bool TFCadastraProduto::Tecla(QKeyEvent& evento, QWidget* alvo) {
  const int codigo = CodigoVirtual(evento);
  if (codigo == tecla::F5) {
    Continuar();
    return true;
  }
  if (codigo == tecla::F2) {
    if (alvo == fornecedor_->edit()) dialogo_.TeclaF2(importacao::CampoLookup::Fornecedor);
    else if (alvo == grupo_->edit()) dialogo_.TeclaF2(importacao::CampoLookup::Grupo);
    return alvo == fornecedor_->edit() || alvo == grupo_->edit();
  }
  return EnterComoTab(evento, alvo);
}

// Watches the lookups for a real leave and never swallows the event. The check is put off with a
// zero timer, so it runs after the focus change is complete; it may open a message box or pull the
// focus back, which would disturb a change still under way. The timers are tied to this window and
// die with it.
bool TFCadastraProduto::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::FocusOut) {
    // Leaving the field, not the window: a list or a message box over it
    // takes the focus without the field being left.
    const auto razao = static_cast<QFocusEvent*>(evento)->reason();
    if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
      if (objeto == fornecedor_->edit()) QTimer::singleShot(0, this, [this] { SairLookup(fornecedor_); });
      if (objeto == grupo_->edit()) QTimer::singleShot(0, this, [this] { SairLookup(grupo_); });
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

void TFCadastraProduto::SairLookup(EditLookup* campo) {
  // A message shown by the check takes the focus and can queue another check, which must end here.
  // The visibility test drops one that fires after the window has closed.
  if (saindo_ || !isVisible()) return;
  saindo_ = true;
  bool ok = true;
  try {
    // Only a false result sends the operator back to the field. An exception is shown as a warning
    // and leaves ok true, so the focus may move on.
    ok = campo == grupo_ ? dialogo_.SairGrupo(Us(campo->text())) : dialogo_.SairFornecedor(Us(campo->text()));
  } catch (const nfe::Erro& e) {
    CaixaAviso(this, e.what());
  }
  // The field shows the code as stored (padded); on a failed check it keeps
  // the focus with its text selected.
  campo->setText(Qs(campo == grupo_ ? dialogo_.TextoGrupo() : dialogo_.TextoFornecedor()));
  // What is shown now comes from the logic object and no longer counts as typed, so GravarEdicoes
  // will not write it again.
  campo->edit()->setModified(false);
  if (!ok) {
    campo->edit()->setFocus(Qt::OtherFocusReason);
    campo->edit()->selectAll();
  }
  saindo_ = false;
}

// Moves what is still only on screen into the records. A lookup's code is written without the
// check SairLookup would make; if the write fails, a warning appears, the text stays marked as
// modified and the loop goes on to the other lookup.
void TFCadastraProduto::GravarEdicoes() {
  for (auto* c : findChildren<CampoDados*>()) c->Gravar();
  // A code typed but not yet left counts as typed (F5 stores it as is).
  for (auto* l : {fornecedor_, grupo_}) {
    if (!l->edit()->isModified()) continue;
    try {
      GravarNoCampo(dm_.Produtos, l == grupo_ ? "GRUPO" : "FORNECEDOR", Us(l->text()));
      l->edit()->setModified(false);
    } catch (const nfe::Erro& e) {
      CaixaAviso(this, e.what());
    }
  }
}

void TFCadastraProduto::Continuar() {
  saindo_ = true;  // no leave checks while the window closes
  // Edits go in before the logic object's Continuar, which would otherwise work on records that
  // lack the last field typed.
  GravarEdicoes();
  dialogo_.Continuar();
  done(QDialog::Accepted);
}

void TFCadastraProduto::AoCancelar() { dialogo_.Cancelar(); }

}  // namespace importacao::ui
