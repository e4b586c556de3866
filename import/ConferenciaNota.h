#pragma once
// "Conferência da Nota": every staged item in one table instead of the two
// dialogs per item. The table is what the booking's own questions give when
// answered with the operator's entries: each rehearsal runs the booking's
// questions (which write nothing) against RespostasConferencia, which puts
// the table's entries into the same dialog objects the windows drive
// (DialogoCadastraProduto, DialogoConfirmaPreco) and reads back what their
// rules computed. The booking that follows is answered the same way, so it
// stores exactly what the table showed, and the answers value is the one the
// dialogs would have produced for the same entries.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Dm.h"
#include "app/Valor.h"
#include "import/NotaEncenada.h"
#include "import/Operador.h"
#include "nfe/Moeda.h"

namespace importacao {

// One staged item as the table shows it, and what the operator entered.
struct LinhaConferencia {
  // The invoice's side.
  std::string codFornecedor, descricao, unidadeFornecedor;
  double quantidade = 0, fator = 1, custoNota = 0;
  // The shop's side, as the dialogs of the last rehearsal left it.
  std::string produto, nomeProduto, unidadeProduto;
  bool novo = false;
  bool cadastro = false;  // "Cadastro Produto Novo" is asked for it
  bool preco = false;     // "Confirmação Preço Venda" is asked for it
  std::string grupo, situacao;
  double custoEntrada = 0, custoMedioAtual = 0, margem = 0;
  std::optional<double> custoMedioNovo;
  std::string sugerido;
  nfe::Moeda precoAtual, precoVenda;
  // Set by the last rehearsal: the price refused, the question to ask, a
  // group that names none.
  std::optional<std::string> recusaPreco, perguntaPreco, recusaGrupo;

  // The operator's entries (nothing set: the dialog's own values).
  std::optional<std::string> grupoDigitado, situacaoEscolhida;
  std::optional<double> margemDigitada;
  // The sales price follows the suggestion (a margin was applied to the row).
  bool precoSugerido = false;
  std::optional<nfe::Moeda> precoDigitado;
  // The answer given to the ICMS rate difference of this item.
  std::optional<bool> diferencaAliquota;
  // Fields the operator changed in the item's dialogs (Enter on the row).
  std::vector<std::pair<std::string, app::Valor>> extrasProduto, extrasTrib, extrasPreco;

  // Whether the booking would change the sales price the shop has.
  bool MudaPreco() const { return preco && precoVenda != precoAtual; }
};

// Answers the booking's questions from the table's rows. `real` shows what
// is not the table's (errors, the rate difference asked once per item, the
// dialogs of an item opened from the table).
class RespostasConferencia : public Operador {
 public:
  RespostasConferencia(app::TDm& dm, Operador& real, std::vector<LinhaConferencia>& linhas)
      : dm_(dm), real_(real), linhas_(linhas) {}

  // The item (from 0) whose dialogs are shown for real in this run, after
  // the table's entries were put into them; -1 for none.
  void AbrirItem(int item) { abrir_ = item; }

  void Mensagem(std::string_view texto) override;
  void Erro(std::string_view texto) override { real_.Erro(texto); }
  void Aviso(std::string_view texto) override { real_.Aviso(texto); }
  bool PerguntaSimNao(std::string_view texto) override;
  ::ui::RespostaParcelas PerguntaParcelas(std::string_view texto, std::string_view valorUnico) override {
    return real_.PerguntaParcelas(texto, valorUnico);
  }
  void CadastraProduto(DialogoCadastraProduto& dialogo) override;
  void ConfirmaPreco(DialogoConfirmaPreco& dialogo) override;
  void ConfirmaImportacao(DialogoConfirmaImportacao& dialogo) override { real_.ConfirmaImportacao(dialogo); }
  void MostrarProgresso() override {}
  void MaximoProgresso(int) override {}
  void PosicaoProgresso(int) override {}
  void EsconderProgresso() override {}
  void Repintar() override { real_.Repintar(); }
  void Focar(Controle controle) override { real_.Focar(controle); }
  void ItemEmAndamento(int item, int total) override;

 private:
  LinhaConferencia* Atual();
  app::TDm& dm_;
  Operador& real_;
  std::vector<LinhaConferencia>& linhas_;
  int atual_ = -1;
  int abrir_ = -1;
  bool emCadastro_ = false;
};

// The table of one staged invoice and its rehearsals.
class ConferenciaNota {
 public:
  // `ensaiar` runs the booking's questions against the operator it is given
  // (see Operador::ConfereNota).
  ConferenciaNota(app::TDm& dm, Operador& real, const NotaEncenada& nota, Operador::Ensaio ensaiar);

  std::vector<LinhaConferencia>& Linhas() { return linhas_; }
  // Runs the questions with the table's entries and refreshes every row from
  // what the dialogs' rules computed. Raises what the questions raise
  // (LancamentoCancelado when the operator cancelled an opened dialog).
  void Ensaiar(int abrirItem = -1);

  // Entries applied to the rows `selecionadas`, then a rehearsal.
  void AplicarGrupo(const std::vector<int>& selecionadas, const std::string& grupo);
  void AplicarMargem(const std::vector<int>& selecionadas, double margem);
  void AplicarSituacao(const std::vector<int>& selecionadas, const std::string& situacao);
  void DefinirPreco(int linha, nfe::Moeda preco);

  // Before booking: the first row whose price the dialog would refuse, with
  // its message ("Item 3 (...): ..."), nothing when all pass.
  std::optional<std::pair<int, std::string>> Recusa() const;
  // The rows whose price is below cost, each with the dialog's question.
  std::vector<std::pair<int, std::string>> Perguntas() const;

  // The invoice's totals as read from the staging (information).
  struct Totais {
    nfe::Moeda produtos, desconto, frete, ipi, icmsSt, fcpSt, nota;
  };
  const Totais& TotaisNota() const { return totais_; }

  // The operator the booking's questions are answered by after "Lançar".
  Operador& Respostas() { return respostas_; }

 private:
  app::TDm& dm_;
  std::vector<LinhaConferencia> linhas_;
  RespostasConferencia respostas_;
  Operador::Ensaio ensaiar_;
  Totais totais_;
};

}  // namespace importacao
