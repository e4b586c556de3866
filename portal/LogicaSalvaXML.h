#pragma once
// The portal window TfrmSalvaXML ("Recuperar XML NF-e") without its drawing:
// the four internal commands, the consultation of a key, the captcha
// picture, the document-complete table by current address, the capture of
// the result page and the hand-off of the converted invoice to the import
// window. The Qt window forwards its events here; tests drive it with a
// fake browser and a fake screen.
//
// Every operation that fails raises (nfe::Erro, or what the conversion
// raises); the window shows the text and stays open. Messages to the
// operator go through TelaSalvaXML and are modal.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/ConfiguracaoPortal.h"
#include "portal/NavegadorPortal.h"

namespace portal {

inline constexpr std::string_view kTituloSalvaXML = "Recuperar XML NF-e";
inline constexpr std::string_view kTituloMensagem = "ATENÇÃO";

// The consultation page's form elements.
inline constexpr std::string_view kElementoChave = "ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta";
inline constexpr std::string_view kElementoCaptcha = "ctl00$ContentPlaceHolder1$txtCaptcha";
inline constexpr std::string_view kBotaoConsultar = "ctl00$ContentPlaceHolder1$btnConsultar";

inline constexpr std::string_view kArquivoCaptcha = "captcha2.jpg";
inline constexpr std::string_view kPastaCompras = "XML Compras";

// The browser is 1246 x 698; the captcha is the rectangle (150, 420) to
// (390, 600) stretched onto (0, 0) to (351, 287) of a 351 x 200 picture.
inline constexpr RecorteImagem kRecorteCaptcha{1246, 698, {150, 420, 390, 600}, {0, 0, 351, 287}, 351, 200};

struct Comandos {
  bool consultar = false;
  bool gerar = false;
  bool salvar = false;
  bool novaConsulta = false;
  bool operator==(const Comandos&) const = default;
};

struct EstadoProgresso {
  bool visivel = false;  // the status line "Conectando ao SEFAZ" and the bar
  int maximo = 0;
  int posicao = 0;
  bool operator==(const EstadoProgresso&) const = default;
};

// The browser's progress as the window shows it: hidden for a maximum of 0
// (or less), and for a position of -1 or above the maximum.
EstadoProgresso Progresso(int maximo, int posicao);

enum class CampoSalvaXML { Chave, Captcha };

// The window as the logic sees it.
class TelaSalvaXML {
 public:
  virtual ~TelaSalvaXML() = default;
  virtual std::string TextoChave() const = 0;
  virtual void DefinirTextoChave(const std::string& texto) = 0;
  virtual std::string TextoCaptcha() const = 0;
  virtual void DefinirTextoCaptcha(const std::string& texto) = 0;
  virtual void Focar(CampoSalvaXML campo) = 0;
  // Loads the file into the captcha picture; a failure is ignored.
  virtual void CarregarImagem(const std::string& arquivo) = 0;
  virtual void LimparImagem() = 0;
  // The text area (outside the visible area) that holds the captured text.
  virtual void DefinirTextoCapturado(const std::string& texto) = 0;
  // Shows the generated XML in the second view.
  virtual void MostrarXML(const std::string& arquivo) = 0;
  virtual void MostrarProgresso(const EstadoProgresso& estado) = 0;
  // The message window TFMensagemErro with a title line and message lines.
  virtual void MensagemErro(std::string_view titulo, const std::vector<std::string>& linhas) = 0;
  // A plain message box.
  virtual void Mensagem(std::string_view texto) = 0;
  // The program's display of an error that stopped an operation.
  virtual void MostrarErro(std::string_view texto) = 0;
  virtual void Fechar() = 0;
  // Lets the window repaint and handle what is pending.
  virtual void ProcessarEventos() = 0;
};

// The import window, which receives the converted invoice.
class DestinoXMLPortal {
 public:
  virtual ~DestinoXMLPortal() = default;
  // `copia` (full path in "XML Compras") goes into the file field,
  // `gerado` (the conversion's own file) into ArquivoXMLPortal.
  virtual void EntregarXML(const std::string& copia, const std::string& gerado) = 0;
  // Enables the one-shot timer that processes the file field.
  virtual void LigarTemporizador() = 0;
};

// The page conversion: page text and data folder in, path of the written
// XML out (portal::GerarXMLDaPagina).
using ConversorPagina = std::function<std::string(std::string_view pagina, const std::string& pasta)>;

class LogicaSalvaXML {
 public:
  // Nothing is owned; all must outlive this object. `destino` may be null
  // (the window opened on its own): the invoice is then only written.
  LogicaSalvaXML(ConfiguracaoPortal configuracao, NavegadorPortal& navegador, TelaSalvaXML& tela,
                 DestinoXMLPortal* destino, ConversorPagina conversor);

  const ConfiguracaoPortal& Configuracao() const { return configuracao_; }
  // The commands' enabled flags. "Salvar XML" follows `salvar` and "Nova
  // Consulta" `novaConsulta`; a disabled command does nothing.
  const Comandos& Estado() const { return comandos_; }
  const std::string& ArquivoXMLGerado() const { return arquivoXMLGerado_; }
  const std::string& TextoCapturado() const { return textoCapturado_; }

  // ---- Operations -------------------------------------------------------
  // Window created; "Nova Consulta"; a click on the captcha picture or its
  // caption: new-query and generate off, captcha field cleared, save on,
  // the browser's cache emptied, the captured text cleared, the
  // consultation page loaded.
  void IniciarConsulta();
  // "Salvar XML" (save command): creates "XML Compras" in the data folder,
  // then ConsultarChave.
  void SalvarXML();
  // "Nova Consulta" (new-query command): IniciarConsulta, focus on the
  // captcha field.
  void NovaConsulta();
  // Consult command: the key field reduced to its letters and digits
  // (nfe::ChaveLimpa) and checked ("Chave Inválida!", with a second line
  // naming the character when one is at fault), the captcha answer checked,
  // then the page's form filled and submitted.
  // Raises what the browser raises (new-query is enabled again first).
  void ConsultarChave();
  // The captcha picture: the rendered page's captcha rectangle saved as
  // "captcha2.jpg" in the data folder and shown; a failure is reported by
  // a plain message.
  void MostrarImagem();
  // Generate command: converts the captured text, copies the file into
  // "XML Compras" (replacing a copy of the same key), hands it to the import
  // window, closes the window and starts the import window's timer. Raises
  // what the conversion raises, and nfe::Erro when the copy fails; nothing
  // is handed over then.
  void GerarESalvarXML();

  // ---- Browser events ---------------------------------------------------
  void ProgressoNavegador(int maximo, int posicao);
  // A document finished loading (`carregou` false: the browser shows its
  // own error page instead). Runs MostrarImagem, then acts on the current
  // address. Raises what GerarESalvarXML raises.
  void DocumentoCompleto(bool carregou = true);

 private:
  void ErroCarregando(const std::string& endereco);
  void Aviso(std::vector<std::string> linhas);

  ConfiguracaoPortal configuracao_;
  NavegadorPortal& navegador_;
  TelaSalvaXML& tela_;
  DestinoXMLPortal* destino_;
  ConversorPagina conversor_;
  Comandos comandos_;
  std::string arquivoXMLGerado_;
  std::string textoCapturado_;
  std::string chaveConsultada_;  // the key as it was submitted
};

}  // namespace portal
