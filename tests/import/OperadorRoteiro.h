#pragma once
// An operator for tests: records every message and answers questions and
// dialogs from a script. Without a script each dialog is shown (its on-show
// rules run) and confirmed, and every question is answered No.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/Operador.h"

namespace importacao::teste {

class OperadorRoteiro : public Operador {
 public:
  struct Registro {
    std::string tipo;  // "mensagem", "erro", "aviso", "pergunta"
    std::string texto;
  };

  std::vector<Registro> registros;
  std::deque<bool> respostas;  // answers to PerguntaSimNao, in order (No when empty)
  // Questions beginning with one of these are answered Yes without taking
  // an answer from `respostas`; they are recorded as "pergunta aceita".
  std::vector<std::string> aceitas;
  // The answer to instalments that do not add up; unset, the question is
  // asked as a yes-or-no one (Yes books the instalments as they are).
  std::optional<::ui::RespostaParcelas> respostaParcelas;
  std::function<void(DialogoCadastraProduto&)> aoCadastrar;
  std::function<void(DialogoConfirmaPreco&)> aoConfirmarPreco;
  std::function<void(DialogoConfirmaImportacao&)> aoConfirmarImportacao;
  int cadastros = 0;
  int confirmacoesPreco = 0;
  int confirmacoesImportacao = 0;
  int maximoProgresso = -1;
  int posicaoProgresso = -1;
  bool progressoVisivel = false;
  int repinturas = 0;
  Controle foco = Controle::Nenhum;

  void Mensagem(std::string_view t) override { registros.push_back({"mensagem", std::string(t)}); }
  void Erro(std::string_view t) override { registros.push_back({"erro", std::string(t)}); }
  void Aviso(std::string_view t) override { registros.push_back({"aviso", std::string(t)}); }
  bool PerguntaSimNao(std::string_view t) override {
    for (const auto& inicio : aceitas) {
      if (t.substr(0, inicio.size()) == inicio) {
        registros.push_back({"pergunta aceita", std::string(t)});
        return true;
      }
    }
    registros.push_back({"pergunta", std::string(t)});
    if (respostas.empty()) return false;
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
  }
  ::ui::RespostaParcelas PerguntaParcelas(std::string_view t, std::string_view valor) override {
    if (!respostaParcelas) return Operador::PerguntaParcelas(t, valor);
    registros.push_back({"parcelas", std::string(t) + " [" + std::string(valor) + "]"});
    return *respostaParcelas;
  }
  void CadastraProduto(DialogoCadastraProduto& d) override {
    ++cadastros;
    d.AoMostrar();
    if (aoCadastrar) aoCadastrar(d);
    else d.Continuar();
  }
  void ConfirmaPreco(DialogoConfirmaPreco& d) override {
    ++confirmacoesPreco;
    d.AoMostrar();
    if (aoConfirmarPreco) aoConfirmarPreco(d);
    else d.Continuar();
  }
  void ConfirmaImportacao(DialogoConfirmaImportacao& d) override {
    ++confirmacoesImportacao;
    if (aoConfirmarImportacao) aoConfirmarImportacao(d);
    else d.Continuar();
  }
  void MostrarProgresso() override { progressoVisivel = true; }
  void MaximoProgresso(int m) override { maximoProgresso = m; }
  void PosicaoProgresso(int p) override { posicaoProgresso = p; }
  void EsconderProgresso() override { progressoVisivel = false; }
  void Repintar() override { ++repinturas; }
  void Focar(Controle c) override { foco = c; }

  // Texts of the messages of one kind, in order.
  std::vector<std::string> Textos(const std::string& tipo) const {
    std::vector<std::string> r;
    for (const auto& m : registros) {
      if (m.tipo == tipo) r.push_back(m.texto);
    }
    return r;
  }
};

}  // namespace importacao::teste
