#include "import/ui/OperadorQt.h"

#include <QApplication>

#include "app/Dm.h"
#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaImportacao.h"
#include "import/ui/TFConfirmaPreco.h"
#include "ui/Caixas.h"

namespace importacao::ui {

using ::ui::CaixaAviso;
using ::ui::CaixaErro;
using ::ui::CaixaMensagem;
using ::ui::CaixaPergunta;

OperadorQt::OperadorQt(QWidget* janela, app::TDm& dm, PainelImportacao* painel)
    : janela_(janela), dm_(dm), painel_(painel) {}

void OperadorQt::Mensagem(std::string_view texto) { CaixaMensagem(janela_, texto); }
void OperadorQt::Erro(std::string_view texto) { CaixaErro(janela_, texto); }
void OperadorQt::Aviso(std::string_view texto) { CaixaAviso(janela_, texto); }
bool OperadorQt::PerguntaSimNao(std::string_view texto) { return CaixaPergunta(janela_, texto); }
::ui::RespostaParcelas OperadorQt::PerguntaParcelas(std::string_view texto, std::string_view valorUnico) {
  return ::ui::CaixaParcelas(janela_, texto, valorUnico);
}

void OperadorQt::CadastraProduto(DialogoCadastraProduto& dialogo) {
  TFCadastraProduto janela(dialogo, dm_, janela_);
  TitularComItem(janela);
  janela.exec();
}

void OperadorQt::ConfirmaPreco(DialogoConfirmaPreco& dialogo) {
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
  item_ = item;
  total_ = total;
}

void OperadorQt::TitularComItem(QWidget& dialogo) const {
  if (item_ <= 0 || total_ <= 0) return;
  dialogo.setWindowTitle(dialogo.windowTitle() + QStringLiteral(" (item %1 de %2)").arg(item_).arg(total_));
}

void OperadorQt::Focar(Controle controle) {
  if (painel_) painel_->Focar(controle);
}

}  // namespace importacao::ui
