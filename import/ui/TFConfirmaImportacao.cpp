/*
 * Shows the rows of an import result in an editable grid and takes the operator's yes or no. The
 * model works straight on the dataset given to the constructor, so an edit in the grid lands in
 * the rows the caller holds. Continuing writes the open row, tells the logic object and closes
 * with Accepted, while AoCancelar passes a refusal to the same object.
 */
#include "import/ui/TFConfirmaImportacao.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/DialogosSimples.h"
#include "ui/Aparencia.h"
#include "ui/Caixas.h"
#include "ui/GradeDados.h"
#include "ui/Numeros.h"
#include "app/ConjuntoDados.h"
#include "app/Conexao.h"
#include "ui/ModeloConjunto.h"
#include "ui/PreviaTeclas.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CentralizarNaTela;
using ::ui::CodigoVirtual;
using ::ui::ColunaGrade;
using ::ui::FonteJanela;
using ::ui::FonteTitulo;
using ::ui::GradeDados;
using ::ui::ModeloConjunto;
using ::ui::PreviaTeclas;

TFConfirmaImportacao::TFConfirmaImportacao(DialogoConfirmaImportacao& dialogo, app::ConjuntoDados& resultado,
                                           QWidget* pai)
    : DialogoCancelavel(pai), dialogo_(dialogo) {
  setObjectName(QStringLiteral("TFConfirmaImportacao"));
  setWindowTitle(QStringLiteral("Importação Nota Fiscal"));
  setFont(FonteJanela());
  resize(760, 380);

  const auto direita = Qt::AlignRight | Qt::AlignVCenter;
  modelo_ = std::make_unique<ModeloConjunto>(resultado,
                                             std::vector<ColunaGrade>{
                                                 {"COD_ORIGEM", QStringLiteral("Origem"), 13},
                                                 {"COD_DESTINO", QStringLiteral("Destino"), 13},
                                                 {"FATOR", QStringLiteral("FC"), 3, direita,
                                                  ::ui::FormatoQuantidade(resultado.conexao().Localidade())},
                                                 {"ESTOQUE", QStringLiteral("Quant."), 5, direita,
                                                  ::ui::FormatoQuantidade(resultado.conexao().Localidade())},
                                                 {"DESCRICAO_ORIGEM", QStringLiteral("Descrição Origem"), 30},
                                                 {"DESCRICAO_DESTINO", QStringLiteral("Descrição Destino"), 30},
                                             });
  // The model reports a failure as text, shown over this window; capturing the window is fine
  // because it owns the model.
  modelo_->DefinirAoFalhar([this](const std::string& m) { CaixaAviso(this, m); });

  auto* pergunta = new QLabel(QStringLiteral("Confirma Importação da Nota Fiscal ?"), this);
  pergunta->setObjectName(QStringLiteral("pergunta"));
  pergunta->setFont(FonteTitulo(12));
  pergunta->setAlignment(Qt::AlignCenter);

  auto* grupo = new QGroupBox(QStringLiteral("Destino Produtos / Estoque"), this);
  grade_ = new GradeDados(*modelo_, grupo);
  grade_->setObjectName(QStringLiteral("grade"));
  auto* lg = new QVBoxLayout(grupo);
  lg->addWidget(grade_);

  continuar_ = new QPushButton(QStringLiteral("C&ontinuar (F5)"), this);
  continuar_->setObjectName(QStringLiteral("continuar"));
  cancelar_ = BotaoCancelar();
  // In a QDialog, Enter can press an auto-default button. Both are taken out of that, so Enter
  // while editing the grid does not answer the question.
  for (auto* b : {continuar_, cancelar_}) {
    b->setAutoDefault(false);
    b->setMinimumWidth(120);
  }
  // The row being edited must be written first, or the logic would get the answer while the last
  // change is still only in the grid.
  connect(continuar_, &QPushButton::clicked, this, [this] {
    grade_->GravarLinha();
    dialogo_.Continuar();
    done(QDialog::Accepted);
  });

  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(continuar_);
  botoes->addWidget(cancelar_);
  botoes->addStretch(1);
  auto* geral = new QVBoxLayout(this);
  geral->addWidget(pergunta);
  geral->addWidget(grupo, 1);
  geral->addLayout(botoes);

  // F5 goes through click(), so it takes the same steps as the button and does nothing while the
  // button is disabled.
  new PreviaTeclas(*this, [this](QKeyEvent& e, QWidget*) {
    if (CodigoVirtual(e) != tecla::F5) return false;
    continuar_->click();
    return true;
  });
}

// Defined here because the header only forward-declares ModeloConjunto, and unique_ptr needs the
// complete type to delete it.
TFConfirmaImportacao::~TFConfirmaImportacao() = default;

void TFConfirmaImportacao::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CentralizarNaTela(*this);
}

// Only records the refusal; the confirmation list is left as it stands.
void TFConfirmaImportacao::AoCancelar() { dialogo_.Cancelar(); }

}  // namespace importacao::ui
