#pragma once
// The operator as the import logic sees it: message boxes, questions, the
// three dialogs, the progress box, focus and repainting. The Qt windows
// implement it for real; tests implement it with scripted answers.
//
// Every call is modal: it returns when the operator is done. The dialogs are
// handed their logic object (created anew by the caller for each showing);
// whatever the operator types stays in the datasets' pending edits, exactly as
// the dialog left them, and the caller decides what is stored.

#include <functional>
#include <string_view>

#include "ui/Respostas.h"

namespace importacao {

class DialogoCadastraProduto;
class DialogoConfirmaPreco;
class DialogoConfirmaImportacao;
class NotaEncenada;

// How the booking's questions are answered (Operador::ConfereNota).
enum class Conferencia {
  Dialogos,  // the confirmation list, then the two dialogs per item
  Lancar,    // reviewed in one window: its table answers the dialogs
  Cancelar,  // the operator left the review: nothing is booked
};

// Controls of the import window that the logic sends the focus to.
enum class Controle { Nenhum, CampoCFOP, GradeItens };

class Operador {
 public:
  virtual ~Operador() = default;

  // Plain message box (store errors, lookups' "Não Cadastrado!").
  virtual void Mensagem(std::string_view texto) = 0;
  // Error box with an OK button: a check that stops an operation.
  virtual void Erro(std::string_view texto) = 0;
  // Warning box with an OK button: a refused duplicate, a failed conversion.
  virtual void Aviso(std::string_view texto) = 0;
  // Warning box with Yes and No; true for Yes.
  virtual bool PerguntaSimNao(std::string_view texto) = 0;
  // The instalments that do not add up (`texto`), with `valorUnico` the
  // invoice's value as shown. Operators without the three answers ask yes
  // or no: yes books the instalments as they are.
  virtual ::ui::RespostaParcelas PerguntaParcelas(std::string_view texto, std::string_view valorUnico) {
    (void)valorUnico;
    return PerguntaSimNao(texto) ? ::ui::RespostaParcelas::LancarParcelas : ::ui::RespostaParcelas::Parar;
  }
  // The same with No as the button Enter presses: a question whose Yes is
  // the risky answer (a signature that does not hold). By default it is
  // PerguntaSimNao.
  virtual bool PerguntaSimNaoPadraoNao(std::string_view texto) { return PerguntaSimNao(texto); }

  // The dialogs, shown modally ("Cadastro Produto Novo", "Confirmação Preço
  // Venda", "Importação Nota Fiscal").
  virtual void CadastraProduto(DialogoCadastraProduto& dialogo) = 0;
  virtual void ConfirmaPreco(DialogoConfirmaPreco& dialogo) = 0;
  virtual void ConfirmaImportacao(DialogoConfirmaImportacao& dialogo) = 0;

  // The progress box "Processando..." of the import window.
  virtual void MostrarProgresso() = 0;
  virtual void MaximoProgresso(int maximo) = 0;
  virtual void PosicaoProgresso(int posicao) = 0;
  virtual void EsconderProgresso() = 0;
  // Lets the window repaint and handle pending events.
  virtual void Repintar() = 0;

  virtual void Focar(Controle controle) = 0;

  // Runs the booking's questions (which write nothing) against the operator
  // it is given.
  using Ensaio = std::function<void(Operador&)>;
  // After the checks of "Importar": an operator that reviews every item of
  // `nota` in one window rehearses the questions with `ensaiar` as often as
  // it needs and, on Lancar, answers the booking's dialogs that follow from
  // that window until ConferenciaEncerrada. The default reviews nothing.
  virtual Conferencia ConfereNota(const NotaEncenada& nota, const Ensaio& ensaiar) {
    (void)nota;
    (void)ensaiar;
    return Conferencia::Dialogos;
  }
  // The booking's questions are over (answered, cancelled or failed).
  virtual void ConferenciaEncerrada() {}

  // The booking is at item `item` (from 1) of `total`: the dialogs that
  // follow belong to that item, and say so in their titles. Operators that
  // do not show it ignore it.
  virtual void ItemEmAndamento(int item, int total) {
    (void)item;
    (void)total;
  }
};

}  // namespace importacao
