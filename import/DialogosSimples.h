#pragma once
// The two dialogs that touch no table: the import confirmation ("Importação
// Nota Fiscal") and the portal's message window. Each object is created anew
// for one showing; the window that shows it calls these operations.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/RegrasDialogos.h"

namespace importacao {

// "Importação Nota Fiscal": answers through the shared flag
// ImportacaoConfirmada, which the caller set to true before showing it.
class DialogoConfirmaImportacao {
 public:
  explicit DialogoConfirmaImportacao(bool& importacaoConfirmada) : confirmada_(importacaoConfirmada) {}

  // "Continuar (F5)": confirms and closes.
  void Continuar();
  // "Cancelar": refuses and closes.
  void Cancelar();
  // The close box refuses too: leaving the dialog without answering must not
  // book the invoice.
  void FecharPelaCaixa();
  // F5 anywhere is "Continuar"; returns true when the key was used.
  bool Tecla(int codigo);

  bool Fechado() const { return fechado_; }

 private:
  bool& confirmada_;
  bool fechado_ = false;
};

// The portal's borderless message window: title line, message text, closed
// by Enter, Esc or its close picture.
class DialogoMensagemErro {
 public:
  // The title line the portal window gives it.
  static constexpr std::string_view kAtencao = "ATENÇÃO";

  // `aoFechar` runs once when the window closes (the owner drops its
  // reference to the window there).
  explicit DialogoMensagemErro(std::function<void()> aoFechar = {}) : aoFechar_(std::move(aoFechar)) {}

  std::string titulo;
  std::vector<std::string> linhas;  // the message text, one entry per line

  void AdicionarLinha(std::string linha) { linhas.push_back(std::move(linha)); }
  // Where the window of the given size goes on show, centred over `area`.
  static Retangulo PosicaoAoMostrar(const Retangulo& area, int largura, int altura) {
    return Centralizar(area, largura, altura);
  }
  // Enter or Esc close the window; returns true when the key closed it.
  bool Tecla(int codigo);
  void CliqueFechar() { Fechar(); }

  bool Fechado() const { return fechado_; }

 private:
  void Fechar();
  std::function<void()> aoFechar_;
  bool fechado_ = false;
};

}  // namespace importacao
