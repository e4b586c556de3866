/*
 * Merges the portal settings from defaults, environment and command line, checks the result and
 * builds the page addresses from it. One table ties each option and variable to its field, so both
 * sources write through the same member pointers. The address methods just join strings, so they
 * rely on settings that have already passed ValidarConfiguracao.
 */
#include "portal/ConfiguracaoPortal.h"

#include <cctype>

#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"

namespace portal {
namespace {

bool HostValido(std::string_view host) {
  // Splits at the first colon; in "a.b:80:1" the port becomes "80:1", which the digit test
  // refuses. Without a colon the name is the whole text.
  const auto doisPontos = host.find(':');
  const std::string_view nome = host.substr(0, doisPontos);
  if (nome.empty()) return false;
  // The bytes are taken as unsigned char because std::isalnum is undefined for negative values.
  for (unsigned char c : nome)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  if (doisPontos == std::string_view::npos) return true;
  const std::string_view porta = host.substr(doisPontos + 1);
  if (porta.empty() || porta.size() > 5) return false;
  for (unsigned char c : porta)
    if (!std::isdigit(c)) return false;
  return true;
}

bool ConteudoValido(std::string_view conteudo) {
  // The size is tested first, since back() on an empty view is undefined.
  if (conteudo.size() != 12 || conteudo.back() != '=') return false;
  for (unsigned char c : conteudo)
    if (!std::isalnum(c) && c != '+' && c != '/' && c != '=') return false;
  return true;
}

bool EsquemaValido(std::string_view esquema) { return esquema == "http" || esquema == "https"; }

bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

struct Opcao {
  const char* nome;
  const char* variavel;
  std::string ConfiguracaoPortal::*campo;
};

// A new entry here is enough for both sources to be read; a rule for its value still has to go in
// ValidarConfiguracao.
const Opcao kOpcoes[] = {
    {"--portal-host", "KORVANE_PORTAL_HOST", &ConfiguracaoPortal::host},
    {"--portal-conteudo", "KORVANE_PORTAL_CONTEUDO", &ConfiguracaoPortal::conteudo},
    {"--portal-http", "KORVANE_PORTAL_HTTP", &ConfiguracaoPortal::esquemaHttp},
    {"--portal-https", "KORVANE_PORTAL_HTTPS", &ConfiguracaoPortal::esquemaHttps},
    {"--portal-pasta", "KORVANE_PORTAL_PASTA", &ConfiguracaoPortal::pasta},
};

}  // namespace

std::string ConfiguracaoPortal::PaginaConsulta() const {
  return esquemaHttp + "://" + host + "/portal/consulta.aspx?tipoConsulta=completa&tipoConteudo=" + conteudo;
}

std::string ConfiguracaoPortal::PaginaConsultaEscapada() const {
  std::string endereco = PaginaConsulta();
  // Replaces just the last character, so an address ending in "l8=" ends in "l8%3d"; the other "="
  // signs separate query keys from values and must stay.
  if (!endereco.empty() && endereco.back() == '=') endereco.replace(endereco.size() - 1, 1, "%3d");
  return endereco;
}

std::string ConfiguracaoPortal::PaginaResultado() const {
  return esquemaHttp + "://" + host + "/portal/consultaCompleta.aspx?tipoConteudo=" + conteudo;
}

std::string ConfiguracaoPortal::PaginaVisualizacao() const {
  return esquemaHttps + "://" + host + "/portal/visualizacaoNFe/completa/Default.aspx";
}

std::string ConfiguracaoPortal::PaginaImpressao() const {
  return esquemaHttps + "://" + host + "/PORTAL/visualizacaoNFe/completa/impressao.aspx";
}

std::string ConfiguracaoPortal::PaginaInexistente() const {
  return esquemaHttps + "://" + host + "/portal/inexistente_completa.aspx";
}

std::string ConfiguracaoPortal::PastaDados() const { return nfe::CaminhoComBarra(pasta); }

// Stops at the first bad setting. `pasta` is not checked here; it is not part of any address.
void ValidarConfiguracao(const ConfiguracaoPortal& c) {
  if (!HostValido(c.host)) throw nfe::Erro("Endereço do portal inválido (--portal-host): \"" + c.host + "\".");
  if (!ConteudoValido(c.conteudo))
    throw nfe::Erro("Identificador de conteúdo do portal inválido (--portal-conteudo): \"" + c.conteudo +
                    "\"; são 12 caracteres terminados em \"=\".");
  if (!EsquemaValido(c.esquemaHttp))
    throw nfe::Erro("Esquema do portal inválido (--portal-http): \"" + c.esquemaHttp + "\"; use http ou https.");
  if (!EsquemaValido(c.esquemaHttps))
    throw nfe::Erro("Esquema do portal inválido (--portal-https): \"" + c.esquemaHttps + "\"; use http ou https.");
}

ConfiguracaoPortal LerConfiguracaoPortal(const std::vector<std::string>& argumentos,
                                         const std::function<const char*(const char*)>& ambiente) {
  ConfiguracaoPortal c;
  // Calling an empty std::function would throw, so without a lookup the environment is skipped.
  if (ambiente) {
    // Null keeps the default, but a variable set to an empty text replaces it: fine for the
    // folder, refused later for the host.
    for (const Opcao& o : kOpcoes)
      if (const char* v = ambiente(o.variavel)) c.*o.campo = v;
  }
  for (const std::string& arg : argumentos) {
    if (arg.rfind("--portal-", 0) != 0) continue;
    const auto igual = arg.find('=');
    // Without "=" this is the whole argument, so an unknown name is reported before a missing
    // value.
    const std::string nome = arg.substr(0, igual);
    const Opcao* opcao = nullptr;
    for (const Opcao& o : kOpcoes)
      if (nome == o.nome) opcao = &o;
    if (!opcao) throw nfe::Erro("Opção desconhecida: " + nome);
    // Only the "=" form: the program takes its last plain argument as the
    // operator's name, so a separate value would be mistaken for it.
    if (igual == std::string::npos) throw nfe::Erro("A opção " + nome + " precisa de um valor (" + nome + "=...).");
    // Cut at the first "=", so the one that ends the identifier stays in the value. A repeated
    // option overwrites the earlier one.
    c.*opcao->campo = arg.substr(igual + 1);
  }
  // Checked once after merging, so a bad environment value does no harm when the command line
  // replaces it.
  ValidarConfiguracao(c);
  return c;
}

bool MesmoEndereco(std::string_view a, std::string_view b) noexcept {
  // Equal lengths let one index serve both texts in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
    // The bound on i + 2 keeps a "%" near the end from reading past the text; a "%" without two
    // hex digits in both is compared as plain text.
    if (a[i] == '%' && i + 2 < a.size() && Hex(a[i + 1]) && Hex(a[i + 2]) && Hex(b[i + 1]) && Hex(b[i + 2])) {
      if (!nfe::texto::IguaisSemCaixa(a.substr(i + 1, 2), b.substr(i + 1, 2))) return false;
      // Skips the two digits already compared; otherwise the next pass would compare "D" with "d"
      // exactly and fail.
      i += 2;
    }
  }
  return true;
}

}  // namespace portal
