#pragma once
// The operator of the import logic, answered through real windows: message
// boxes, the three dialogs (created anew for each showing, owned by the
// import window while shown), the import window's progress box and focus.

#include <functional>
#include <memory>

#include "import/Operador.h"

class QWidget;

namespace app {
class TDm;
}

namespace importacao {
class ConferenciaNota;
}

namespace importacao::ui {

// What the import window offers the operator object: its progress box and
// the controls the logic sends the focus to.
class PainelImportacao {
 public:
  virtual ~PainelImportacao() = default;
  virtual void MostrarProgresso() = 0;
  virtual void MaximoProgresso(int maximo) = 0;
  virtual void PosicaoProgresso(int posicao) = 0;
  virtual void EsconderProgresso() = 0;
  virtual void Focar(Controle controle) = 0;
};

class OperadorQt : public Operador {
 public:
  // `janela` owns the dialogs and the boxes; `painel` may be null (no window:
  // progress and focus are then ignored). All must outlive this object.
  OperadorQt(QWidget* janela, app::TDm& dm, PainelImportacao* painel = nullptr);
  ~OperadorQt() override;

  // With true, "Importar" reviews the invoice in "Conferência da Nota"
  // instead of the confirmation list and the two dialogs per item.
  void UsarConferencia(bool usar) { usarConferencia_ = usar; }
  bool UsaConferencia() const { return usarConferencia_; }
  Conferencia ConfereNota(const NotaEncenada& nota, const Ensaio& ensaiar) override;
  void ConferenciaEncerrada() override;

  void Mensagem(std::string_view texto) override;
  void Erro(std::string_view texto) override;
  void Aviso(std::string_view texto) override;
  bool PerguntaSimNao(std::string_view texto) override;
  ::ui::RespostaParcelas PerguntaParcelas(std::string_view texto, std::string_view valorUnico) override;
  bool PerguntaSimNaoPadraoNao(std::string_view texto) override;

  void CadastraProduto(DialogoCadastraProduto& dialogo) override;
  void ConfirmaPreco(DialogoConfirmaPreco& dialogo) override;
  void ConfirmaImportacao(DialogoConfirmaImportacao& dialogo) override;

  void MostrarProgresso() override;
  void MaximoProgresso(int maximo) override;
  void PosicaoProgresso(int posicao) override;
  void EsconderProgresso() override;
  // Repaints and runs timers, but holds the operator's clicks and keys until
  // the work is done, so that nothing starts a second time halfway.
  void Repintar() override;
  void Focar(Controle controle) override;
  // The product and price dialogs that follow carry "(item 3 de 41)" in
  // their titles.
  void ItemEmAndamento(int item, int total) override;

 private:
  // The dialog's own title with the item in progress.
  void TitularComItem(QWidget& dialogo) const;

  QWidget* janela_;
  app::TDm& dm_;
  bool usarConferencia_ = false;
  std::unique_ptr<ConferenciaNota> conferencia_;
  // While set, the booking's questions are answered by the review's table.
  Operador* respostas_ = nullptr;
  PainelImportacao* painel_;
  int item_ = 0;
  int total_ = 0;
};

}  // namespace importacao::ui
