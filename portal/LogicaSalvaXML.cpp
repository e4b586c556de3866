#include "portal/LogicaSalvaXML.h"

#include <filesystem>
#include <system_error>

#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "portal/CapturaPagina.h"

namespace portal {
namespace {

namespace fs = std::filesystem;

fs::path Caminho(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool Vazio(std::string_view texto) {
  for (unsigned char c : texto)
    if (c > ' ') return false;
  return true;
}

// Replaces `alvo` by a copy of `origem`. A failed copy leaves no partial
// file behind and raises: handing the import window a file that is not
// there would report a failure as success.
void CopiarSubstituindo(const std::string& origem, const std::string& alvo) {
  std::error_code erro;
  fs::remove(Caminho(alvo), erro);
  erro.clear();
  if (!fs::copy_file(Caminho(origem), Caminho(alvo), fs::copy_options::none, erro) || erro) {
    std::error_code ignorado;
    fs::remove(Caminho(alvo), ignorado);
    throw nfe::Erro("Não foi possível copiar o XML para \"" + alvo + "\": " + erro.message());
  }
}

}  // namespace

EstadoProgresso Progresso(int maximo, int posicao) {
  if (maximo <= 0 || posicao == -1 || posicao > maximo) return {};
  return {true, maximo, posicao};
}

LogicaSalvaXML::LogicaSalvaXML(ConfiguracaoPortal configuracao, NavegadorPortal& navegador, TelaSalvaXML& tela,
                               DestinoXMLPortal* destino, ConversorPagina conversor)
    : configuracao_(std::move(configuracao)),
      navegador_(navegador),
      tela_(tela),
      destino_(destino),
      conversor_(std::move(conversor)) {}

void LogicaSalvaXML::Aviso(std::vector<std::string> linhas) { tela_.MensagemErro(kTituloMensagem, linhas); }

void LogicaSalvaXML::IniciarConsulta() {
  comandos_.novaConsulta = false;
  comandos_.gerar = false;
  tela_.DefinirTextoCaptcha("");
  comandos_.salvar = true;
  navegador_.LimparCache();
  textoCapturado_.clear();
  tela_.DefinirTextoCapturado("");
  chaveConsultada_.clear();
  navegador_.Navegar(configuracao_.PaginaConsulta());
}

void LogicaSalvaXML::SalvarXML() {
  if (!comandos_.salvar) return;
  // A folder that cannot be made shows up when the copy fails.
  std::error_code ignorado;
  fs::create_directories(Caminho(configuracao_.PastaDados() + std::string(kPastaCompras)), ignorado);
  ConsultarChave();
}

void LogicaSalvaXML::NovaConsulta() {
  if (!comandos_.novaConsulta) return;
  IniciarConsulta();
  tela_.Focar(CampoSalvaXML::Captcha);
}

void LogicaSalvaXML::ConsultarChave() {
  if (!comandos_.consultar) return;
  // Separators go; letters stay, as an issuer's alphanumeric CNPJ puts them
  // in the key.
  const std::string chave = nfe::ChaveLimpa(tela_.TextoChave());
  tela_.DefinirTextoChave(chave);
  if (!nfe::ChaveValida(chave)) {
    // A character at fault is named: a lower-case letter looks right to the
    // person who typed it.
    const std::string caractere = nfe::CaractereInvalidoNaChave(chave, "Chave de acesso");
    Aviso(caractere.empty() ? std::vector<std::string>{"Chave Inválida!"}
                            : std::vector<std::string>{"Chave Inválida!", caractere});
    tela_.Focar(CampoSalvaXML::Chave);
    return;
  }
  const std::string captcha = tela_.TextoCaptcha();
  if (Vazio(captcha)) {
    Aviso({"Digite o Valor da Imagem!"});
    tela_.Focar(CampoSalvaXML::Captcha);
    return;
  }
  textoCapturado_.clear();
  tela_.DefinirTextoCapturado("");
  comandos_ = Comandos{};
  chaveConsultada_ = chave;
  try {
    navegador_.PreencherEClicar({{std::string(kElementoChave), chave}, {std::string(kElementoCaptcha), captcha}},
                                std::string(kBotaoConsultar), [this](const std::string& erro) {
                                  comandos_.novaConsulta = true;
                                  tela_.MostrarErro(erro);
                                });
  } catch (...) {
    comandos_.novaConsulta = true;
    throw;
  }
}

void LogicaSalvaXML::MostrarImagem() {
  const std::string arquivo = configuracao_.PastaDados() + std::string(kArquivoCaptcha);
  try {
    if (!navegador_.TemDocumento()) return;
    navegador_.SalvarImagem(kRecorteCaptcha, arquivo);
  } catch (const std::exception&) {
    tela_.Mensagem("Erro ao carregar imagem,\nVisualize a imagem pelo Site ....");
    return;
  }
  tela_.CarregarImagem(arquivo);
}

void LogicaSalvaXML::ProgressoNavegador(int maximo, int posicao) { tela_.MostrarProgresso(Progresso(maximo, posicao)); }

void LogicaSalvaXML::ErroCarregando(const std::string& endereco) {
  // Without the network's reason the message reads like a fault of the file.
  std::vector<std::string> linhas{"Erro Carregando XML!", endereco};
  if (std::string motivo = navegador_.MotivoFalha(); !motivo.empty()) linhas.push_back(std::move(motivo));
  Aviso(std::move(linhas));
  tela_.LimparImagem();
  comandos_.gerar = true;
  comandos_.novaConsulta = true;
}

void LogicaSalvaXML::DocumentoCompleto(bool carregou) {
  MostrarImagem();
  tela_.ProcessarEventos();
  const std::string endereco = navegador_.EnderecoAtual();
  const ConfiguracaoPortal& c = configuracao_;
  // A page the browser could not load shows its own error page under the
  // address it tried; that is no answer of the portal.
  if (!carregou) {
    ErroCarregando(endereco);
  } else if (MesmoEndereco(endereco, c.PaginaConsulta())) {
    comandos_.consultar = true;
  } else if (MesmoEndereco(endereco, c.PaginaVisualizacao())) {
    navegador_.Navegar(c.PaginaImpressao());
  } else if (MesmoEndereco(endereco, c.PaginaResultado())) {
    const auto corpo = navegador_.CorpoHTML();
    if (!corpo) {
      ErroCarregando(endereco);
      return;
    }
    textoCapturado_ = CapturarTexto(*corpo);
    tela_.DefinirTextoCapturado(textoCapturado_);
    tela_.LimparImagem();
    comandos_.gerar = true;
    GerarESalvarXML();
  } else if (MesmoEndereco(endereco, c.PaginaInexistente())) {
    Aviso({"NF-e INEXISTENTE na base nacional, favor consultar esta NF-e no site da SEFAZ de origem."});
    tela_.LimparImagem();
    comandos_.gerar = true;
    comandos_.novaConsulta = true;
  } else if (MesmoEndereco(endereco, c.PaginaConsultaEscapada())) {
    Aviso({"Erro Carregando XML!", "Tente Novamente!"});
    tela_.LimparImagem();
    comandos_.gerar = true;
    comandos_.novaConsulta = true;
    NovaConsulta();
  } else {
    ErroCarregando(endereco);
  }
}

void LogicaSalvaXML::GerarESalvarXML() {
  if (!comandos_.gerar) return;
  const std::string pasta = configuracao_.PastaDados();
  arquivoXMLGerado_ = conversor_(textoCapturado_, pasta);
  tela_.MostrarXML(arquivoXMLGerado_);
  comandos_.novaConsulta = true;
  comandos_.consultar = true;
  if (!arquivoXMLGerado_.empty()) {
    // The copy is named after the key that was submitted: the key field
    // may have been edited meanwhile, and only its letters and digits go into the path.
    const std::string chave = chaveConsultada_.empty() ? nfe::ChaveLimpa(tela_.TextoChave()) : chaveConsultada_;
    const std::string alvo = Utf8(fs::absolute(Caminho(pasta + std::string(kPastaCompras) + "/" + chave + "-nfe.xml")));
    CopiarSubstituindo(arquivoXMLGerado_, alvo);
    if (destino_) destino_->EntregarXML(alvo, arquivoXMLGerado_);
  }
  tela_.Fechar();
  tela_.ProcessarEventos();
  if (destino_) destino_->LigarTemporizador();
}

}  // namespace portal
