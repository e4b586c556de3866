#pragma once
// The embedded browser as the portal window's logic sees it. The logic
// never learns which engine draws the pages; the Qt window implements this
// with Qt WebEngine, the tests with a scripted fake.
//
// Loading is asynchronous: Navegar returns at once and the browser's owner
// reports the completed document to LogicaSalvaXML::DocumentoCompleto. By
// then the browser has the document's address, its rendering and its body
// ready, so the calls below answer without waiting.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace portal {

// A rectangle by its corners (right and bottom excluded).
struct Retangulo {
  int esquerda = 0;
  int topo = 0;
  int direita = 0;
  int base = 0;
  bool operator==(const Retangulo&) const = default;
};

// What the captcha picture is cut from: the browser's rendering at
// `larguraNavegador` x `alturaNavegador`, its rectangle `origem` stretched
// onto `destino` of a picture of `largura` x `altura` (what falls outside
// the picture is lost).
struct RecorteImagem {
  int larguraNavegador = 0;
  int alturaNavegador = 0;
  Retangulo origem;
  Retangulo destino;
  int largura = 0;
  int altura = 0;
};

class NavegadorPortal {
 public:
  virtual ~NavegadorPortal() = default;

  // Starts loading the address.
  virtual void Navegar(const std::string& endereco) = 0;
  // Empties the cache of the browser's own profile, so that the next load
  // fetches every resource (the captcha) afresh. Touches nothing outside
  // the program.
  virtual void LimparCache() = 0;

  // Whether there is a current document.
  virtual bool TemDocumento() const = 0;
  // The current document's address as the browser writes it ("" when none).
  virtual std::string EnderecoAtual() const = 0;
  // The inner HTML of the current document's body; empty when the document
  // has none (not an HTML page, or it never got one).
  virtual std::optional<std::string> CorpoHTML() const = 0;

  // Why the last load failed, for the operator: the network's reason in
  // Portuguese with the engine's own text in parentheses. Empty when the
  // last load did not fail or the reason is not known.
  virtual std::string MotivoFalha() const { return {}; }

  // Renders the current document, cuts `recorte` out of it and saves it as
  // a JPEG file. Raises nfe::Erro when that fails.
  virtual void SalvarImagem(const RecorteImagem& recorte, const std::string& arquivo) = 0;

  // In the current document, sets the value of each element named by the
  // first of a pair to the second, then clicks the element named `botao`.
  // Raises nfe::Erro when it cannot even start; a failure found later (an
  // element missing from the page) is handed to `aoFalhar` with its text.
  virtual void PreencherEClicar(const std::vector<std::pair<std::string, std::string>>& valores,
                                const std::string& botao, std::function<void(const std::string&)> aoFalhar) = 0;
};

}  // namespace portal
