#pragma once
// The logic of the portal's borderless message window (TFMensagemErro):
// title line, message text, closed by Enter, Esc or its close picture. One
// object per showing; the window shows what it holds and forwards the
// operator's keys and clicks to it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

// A window's place and size on the screen.
struct AreaJanela {
  int esquerda = 0;
  int topo = 0;
  int largura = 0;
  int altura = 0;
};
// Position of a window of the given size centred over `area`, each half
// truncated toward zero.
AreaJanela Centralizar(const AreaJanela& area, int largura, int altura);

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
  static AreaJanela PosicaoAoMostrar(const AreaJanela& area, int largura, int altura) {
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

}  // namespace portal
