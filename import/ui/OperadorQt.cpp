/*
 * Answers the import logic's messages, questions and dialogs with real windows or, after an
 * accepted review, with the answers that review holds. ConfereNota rehearses the booking, shows
 * the review window and on acceptance sets respostas_; from then on several calls pass through
 * Pela to that object, until ConferenciaEncerrada clears it. Errors, warnings, the instalment
 * question and the import confirmation go straight to a window. Progress and focus calls are
 * handed to the panel and do nothing when there is none.
 */
#include "import/ui/OperadorQt.h"

#include <QApplication>

#include <utility>

#include "app/Dm.h"
#include "import/ConferenciaNota.h"
#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaImportacao.h"
#include "import/ui/TFConferenciaNota.h"
#include "import/ui/TFConfirmaPreco.h"
#include "ui/Caixas.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CaixaErro;
using ::ui::CaixaMensagem;
using ::ui::CaixaPergunta;

OperadorQt::OperadorQt(QWidget* janela, app::TDm& dm, PainelImportacao* painel)
    : janela_(janela), dm_(dm), painel_(painel) {}

OperadorQt::~OperadorQt() = default;

namespace {

// The review answers through this object and may ask it back (a question it
// has no answer for): that call is answered for real.
template <typename F>
auto Pela(Operador*& respostas, F f) {
  // The pointer is null for the length of the call, so a question asked back finds no review and
  // opens a window; left set, it would be sent to the same answers again. Repor restores it on
  // every way out, including an exception.
  Operador* r = std::exchange(respostas, nullptr);
  struct Repor {
    Operador*& alvo;
    Operador* valor;
    ~Repor() { alvo = valor; }
  } repor{respostas, r};
  return f(*r);
}

}  // namespace

Conferencia OperadorQt::ConfereNota(const NotaEncenada& nota, const Ensaio& ensaiar) {
  if (!usarConferencia_) return Conferencia::Dialogos;
  conferencia_ = std::make_unique<ConferenciaNota>(dm_, *this, nota, ensaiar);
  // The rehearsal comes before the window, whose constructor already fills its table from
  // Linhas().
  conferencia_->Ensaiar();
  TFConferenciaNota janela(*conferencia_, dm_, janela_);
  if (janela.exec() != QDialog::Accepted) {
    conferencia_.reset();
    return Conferencia::Cancelar;
  }
  // Taken from conferencia_, so the review object has to live on through the booking; it is
  // released only in ConferenciaEncerrada or replaced by the next review.
  respostas_ = &conferencia_->Respostas();
  return Conferencia::Lancar;
}

void OperadorQt::ConferenciaEncerrada() {
  respostas_ = nullptr;
  conferencia_.reset();
}

void OperadorQt::Mensagem(std::string_view texto) {
  if (respostas_) return Pela(respostas_, [&](Operador& r) { r.Mensagem(texto); });
  CaixaMensagem(janela_, texto);
}
void OperadorQt::Erro(std::string_view texto) { CaixaErro(janela_, texto); }
void OperadorQt::Aviso(std::string_view texto) { CaixaAviso(janela_, texto); }
bool OperadorQt::PerguntaSimNao(std::string_view texto) {
  if (respostas_) return Pela(respostas_, [&](Operador& r) { return r.PerguntaSimNao(texto); });
  return CaixaPergunta(janela_, texto);
}
::ui::RespostaParcelas OperadorQt::PerguntaParcelas(std::string_view texto, std::string_view valorUnico) {
  return ::ui::CaixaParcelas(janela_, texto, valorUnico);
}
bool OperadorQt::PerguntaSimNaoPadraoNao(std::string_view texto) { return CaixaPergunta(janela_, texto); }  // every question defaults to Não

void OperadorQt::CadastraProduto(DialogoCadastraProduto& dialogo) {
  if (respostas_) return Pela(respostas_, [&](Operador& r) { r.CadastraProduto(dialogo); });
  TFCadastraProduto janela(dialogo, dm_, janela_);
  TitularComItem(janela);
  janela.exec();
}

void OperadorQt::ConfirmaPreco(DialogoConfirmaPreco& dialogo) {
  if (respostas_) return Pela(respostas_, [&](Operador& r) { r.ConfirmaPreco(dialogo); });
  TFConfirmaPreco janela(dialogo, dm_, janela_);
  TitularComItem(janela);
  janela.exec();
}

void OperadorQt::ConfirmaImportacao(DialogoConfirmaImportacao& dialogo) {
  TFConfirmaImportacao janela(dialogo, dm_.Resultado, janela_);
  janela.exec();
}

void OperadorQt::MostrarProgresso() {
  if (painel_) painel_->MostrarProgresso();
}
void OperadorQt::MaximoProgresso(int maximo) {
  if (painel_) painel_->MaximoProgresso(maximo);
}
void OperadorQt::PosicaoProgresso(int posicao) {
  if (painel_) painel_->PosicaoProgresso(posicao);
}
void OperadorQt::EsconderProgresso() {
  if (painel_) painel_->EsconderProgresso();
}

void OperadorQt::Repintar() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void OperadorQt::ItemEmAndamento(int item, int total) {
  if (respostas_) return Pela(respostas_, [&](Operador& r) { r.ItemEmAndamento(item, total); });
  // While a review answers, the count goes to it instead and these two keep their values unless it
  // calls back here.
  item_ = item;
  total_ = total;
}

void OperadorQt::TitularComItem(QWidget& dialogo) const {
  // Both counts start at 0, so a dialog shown before the first item is announced keeps its plain
  // title.
  if (item_ <= 0 || total_ <= 0) return;
  dialogo.setWindowTitle(dialogo.windowTitle() + QStringLiteral(" (item %1 de %2)").arg(item_).arg(total_));
}

void OperadorQt::Focar(Controle controle) {
  if (painel_) painel_->Focar(controle);
}

}  // namespace importacao::ui
