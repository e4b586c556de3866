#pragma once
// "Recuperar XML NF-e": the window that fetches an invoice by its access
// key from the portal. 602 x 196, fixed border, close box only: the key and
// captcha fields, "Salvar XML" and "Nova Consulta", the captcha picture
// (279 x 99, clickable) with "Clique aqui caso não consiga visualizar a
// imagem" under it, and the status line "Conectando ao SEFAZ" with its
// progress bar while the browser loads. Outside the visible area: the
// browser (1246 x 698, never seen), the captured text and the view of the
// generated XML. Enter works as Tab; Esc closes.
//
// The rules live in LogicaSalvaXML; this class draws them and forwards the
// operator's and the browser's events. An error that stops an operation is
// shown in an error box and the window stays open.

#include <QDialog>
#include <memory>

#include "portal/LogicaSalvaXML.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace portal::ui {

class NavegadorWebEngine;

class TfrmSalvaXML : public QDialog, private TelaSalvaXML {
  Q_OBJECT
 public:
  // Starts the consultation at once (the consultation page loads). The
  // converted invoice goes to `destino` (may be null); `dono` owns the
  // window. `conversor` is the page conversion (GerarXMLDaPagina).
  TfrmSalvaXML(const ConfiguracaoPortal& configuracao, DestinoXMLPortal* destino, ConversorPagina conversor,
               QWidget* dono = nullptr);
  ~TfrmSalvaXML() override;

  LogicaSalvaXML& Logica() { return *logica_; }
  NavegadorWebEngine& Navegador() { return *navegador_; }

  QLineEdit* edtChaveNFe() const { return chave_; }
  QLineEdit* edtCaptcha() const { return captcha_; }
  QPushButton* btnSalvar() const { return salvar_; }
  QPushButton* btnNovaConsulta() const { return nova_; }
  QLabel* imgCaptcha() const { return imagem_; }
  QLabel* lblCliqueAqui() const { return cliqueAqui_; }
  QLabel* lblStatus() const { return status_; }
  QProgressBar* barraProgresso() const { return barra_; }
  QPlainTextEdit* textoCapturado() const { return texto_; }
  QPlainTextEdit* visualizadorXML() const { return xml_; }

 private:
  // TelaSalvaXML
  std::string TextoChave() const override;
  void DefinirTextoChave(const std::string& texto) override;
  std::string TextoCaptcha() const override;
  void DefinirTextoCaptcha(const std::string& texto) override;
  void Focar(CampoSalvaXML campo) override;
  void CarregarImagem(const std::string& arquivo) override;
  void LimparImagem() override;
  void DefinirTextoCapturado(const std::string& texto) override;
  void MostrarXML(const std::string& arquivo) override;
  void MostrarProgresso(const EstadoProgresso& estado) override;
  void MensagemErro(std::string_view titulo, const std::vector<std::string>& linhas) override;
  void Mensagem(std::string_view texto) override;
  void MostrarErro(std::string_view texto) override;
  void Fechar() override;
  void ProcessarEventos() override;

  // Runs an operation of the logic: an error is shown, then the buttons
  // follow the commands.
  template <class F>
  void Executar(F&& operacao);
  void AtualizarBotoes();

  QLineEdit* chave_;
  QLineEdit* captcha_;
  QPushButton* salvar_;
  QPushButton* nova_;
  QLabel* imagem_;
  QLabel* cliqueAqui_;
  QLabel* status_;
  QProgressBar* barra_;
  QPlainTextEdit* texto_;
  QPlainTextEdit* xml_;
  NavegadorWebEngine* navegador_;
  std::unique_ptr<LogicaSalvaXML> logica_;
};

}  // namespace portal::ui
