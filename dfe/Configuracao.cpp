/*
 * Gathers the DF-e settings from the environment and the arguments into one Configuracao.
 * LerConfiguracao first fills a table of raw texts, where an argument replaces the variable of the
 * same option, and only then converts and checks each one. A bad value in a variable that an
 * argument replaces is therefore never noticed. The service addresses are not resolved at that
 * point: an empty one stays empty and is chosen from the environment whenever it is asked for.
 */
#include "dfe/Configuracao.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "nfe/Erro.h"

namespace dfe {
namespace {

// The national environment's published addresses.
constexpr const char* kDistProducao = "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
constexpr const char* kDistHomologacao = "https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
constexpr const char* kEventoProducao = "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx";
constexpr const char* kEventoHomologacao = "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx";

const std::map<std::string, std::string>& Ufs() {
  static const std::map<std::string, std::string> m = {
      {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
      {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
      {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
      {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
  return m;
}

// Checks the shape only: twelve digits or capital letters, then two digits. The check digits are
// not calculated, and lowercase letters are refused.
bool CnpjValido(const std::string& c) {
  if (c.size() != 14) return false;
  for (std::size_t i = 0; i < 12; ++i)
    if (!std::isdigit(static_cast<unsigned char>(c[i])) && !(c[i] >= 'A' && c[i] <= 'Z')) return false;
  return std::isdigit(static_cast<unsigned char>(c[12])) && std::isdigit(static_cast<unsigned char>(c[13]));
}

}  // namespace

// Compares in capitals against both columns of the table, so "sp", "SP" and "35" all give "35". An
// empty text matches nothing and gives "".
std::string CodigoUf(const std::string& uf) {
  std::string u;
  for (char c : uf) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [sigla, codigo] : Ufs())
    if (u == sigla || u == codigo) return codigo;
  return {};
}

std::string Configuracao::UrlDistribuicao() const {
  if (!urlDistribuicao.empty()) return urlDistribuicao;
  return ambiente == Ambiente::Producao ? kDistProducao : kDistHomologacao;
}

std::string Configuracao::UrlEvento() const {
  if (!urlEvento.empty()) return urlEvento;
  return ambiente == Ambiente::Producao ? kEventoProducao : kEventoHomologacao;
}

// Later sources overwrite earlier ones, so the order of the two loops below is what gives the
// command line its precedence.
Configuracao LerConfiguracao(const std::vector<std::string>& argumentos,
                             const std::function<const char*(const char*)>& ambiente) {
  struct Opcao {
    const char* nome;
    const char* variavel;
    std::string valor;
    bool dado = false;
  };
  std::vector<Opcao> opcoes = {{"certificado", "KORVANE_DFE_CERTIFICADO", {}},
                               {"ambiente", "KORVANE_DFE_AMBIENTE", {}},
                               {"uf", "KORVANE_DFE_UF", {}},
                               {"cnpj", "KORVANE_DFE_CNPJ", {}},
                               {"url-distribuicao", "KORVANE_DFE_URL_DISTRIBUICAO", {}},
                               {"url-evento", "KORVANE_DFE_URL_EVENTO", {}},
                               {"ca", "KORVANE_DFE_CA", {}},
                               {"tempo-limite", "KORVANE_DFE_TEMPO_LIMITE", {}},
                               {"ciencia-automatica", "KORVANE_DFE_CIENCIA_AUTOMATICA", {}},
                               {"confirmar-ao-lancar", "KORVANE_DFE_CONFIRMAR_AO_LANCAR", {}}};
  for (auto& o : opcoes)
    if (const char* v = ambiente(o.variavel)) {
      o.valor = v;
      o.dado = true;
    }
  for (const auto& a : argumentos) {
    if (a.rfind("--dfe-", 0) != 0) continue;
    const auto igual = a.find('=');
    // The name runs from just after the six characters of "--dfe-" to the first equals sign. In
    // "--dfe-uf=SP" that sign is at 8, so the name is the 2 characters "uf". Further equals signs
    // belong to the value.
    const std::string nome = a.substr(6, igual == std::string::npos ? std::string::npos : igual - 6);
    auto it = std::find_if(opcoes.begin(), opcoes.end(), [&](const Opcao& o) { return nome == o.nome; });
    // Cut at the equals sign, so the message names the option without showing its value.
    if (it == opcoes.end()) throw nfe::Erro("Opção desconhecida: " + a.substr(0, igual) + ".");
    if (igual == std::string::npos) throw nfe::Erro("A opção --dfe-" + nome + " precisa de um valor (--dfe-" + nome + "=...).");
    // When an option is repeated the last one wins. An empty value is accepted and hides the
    // variable, which brings the default back.
    it->valor = a.substr(igual + 1);
    it->dado = true;
  }
  auto valor = [&](const char* nome) -> const std::string& {
    // The result of the search is used without a test, so `nome` must be one of the names in the
    // table above.
    return std::find_if(opcoes.begin(), opcoes.end(), [&](const Opcao& o) { return std::string(nome) == o.nome; })->valor;
  };

  Configuracao c;
  c.certificado = valor("certificado");
  const std::string& amb = valor("ambiente");
  // Production has to be asked for explicitly; an empty setting falls to homologacao. The
  // comparison is case-sensitive, so "Producao" is refused.
  if (amb == "producao" || amb == "1") c.ambiente = Ambiente::Producao;
  else if (amb.empty() || amb == "homologacao" || amb == "2") c.ambiente = Ambiente::Homologacao;
  else throw nfe::Erro("Ambiente inválido: \"" + amb + "\". Use producao ou homologacao (--dfe-ambiente).");
  if (!valor("uf").empty()) {
    c.uf = CodigoUf(valor("uf"));
    if (c.uf.empty()) throw nfe::Erro("UF inválida: \"" + valor("uf") + "\". Use a sigla (SP) ou o código IBGE (35) (--dfe-uf).");
  }
  c.cnpj = valor("cnpj");
  // Dots, slashes and hyphens are dropped before the length is checked, so a CNPJ may be given
  // with its usual punctuation. The error message quotes it as it was typed.
  c.cnpj.erase(std::remove_if(c.cnpj.begin(), c.cnpj.end(), [](char ch) { return ch == '.' || ch == '/' || ch == '-'; }),
               c.cnpj.end());
  if (!c.cnpj.empty() && !CnpjValido(c.cnpj))
    throw nfe::Erro("CNPJ inválido: \"" + valor("cnpj") + "\" (--dfe-cnpj).");
  for (auto [campo, nome] : {std::pair{&c.urlDistribuicao, "url-distribuicao"}, std::pair{&c.urlEvento, "url-evento"}}) {
    *campo = valor(nome);
    if (!campo->empty() && campo->rfind("https://", 0) != 0)
      throw nfe::Erro("Endereço inválido em --dfe-" + std::string(nome) + ": \"" + *campo +
                      "\". O serviço só é chamado por https.");
  }
  c.ca = valor("ca");
  if (!valor("tempo-limite").empty()) {
    const std::string& t = valor("tempo-limite");
    int s = 0;
    for (char ch : t) {
      // Stopping once s passes 100000 keeps the multiplication within int: the largest value
      // reached is 1000009. A character that is not a digit, such as the sign in "-5", also gives
      // -1, which the range check below refuses.
      if (!std::isdigit(static_cast<unsigned char>(ch)) || s > 100000) { s = -1; break; }
      s = s * 10 + (ch - '0');
    }
    if (s < 1 || s > 600) throw nfe::Erro("Tempo limite inválido: \"" + t + "\". Use de 1 a 600 segundos (--dfe-tempo-limite).");
    c.tempoLimiteSegundos = s;
  }
  for (auto [campo, nome] : {std::pair{&c.cienciaAutomatica, "ciencia-automatica"},
                             std::pair{&c.confirmarAoLancar, "confirmar-ao-lancar"}}) {
    // An empty value leaves the default of Configuracao untouched, and that default differs
    // between the two: false for cienciaAutomatica, true for confirmarAoLancar.
    const std::string& v = valor(nome);
    if (v == "sim" || v == "1") *campo = true;
    else if (v == "nao" || v == "não" || v == "0") *campo = false;
    else if (!v.empty())
      throw nfe::Erro("Valor inválido em --dfe-" + std::string(nome) + ": \"" + v + "\". Use sim ou nao.");
  }
  return c;
}

}  // namespace dfe
