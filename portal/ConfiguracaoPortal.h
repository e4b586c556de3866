#pragma once
// Where the portal window finds the national NF-e portal and where it keeps
// its files. Only the host, the consultation content identifier and the two
// schemes are settings; the paths and query keys of the portal's pages are
// fixed. The defaults are the national portal's.
//
// Settings come from the command line ("--portal-host=HOST", ...) over the
// environment (KORVANE_PORTAL_HOST, ...) over the defaults:
//
//   --portal-host=     KORVANE_PORTAL_HOST      host, optionally ":port"
//   --portal-conteudo= KORVANE_PORTAL_CONTEUDO  12 characters ending in "="
//   --portal-http=     KORVANE_PORTAL_HTTP      scheme of the pages served over HTTP
//   --portal-https=    KORVANE_PORTAL_HTTPS     scheme of the pages served over HTTPS
//   --portal-pasta=    KORVANE_PORTAL_PASTA     data folder ("" = working folder)
//
// The data folder holds "captcha2.jpg", the converted invoice and the
// folder "XML Compras".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

struct ConfiguracaoPortal {
  std::string host = "www.nfe.fazenda.gov.br";
  std::string conteudo = "XbSeqxE8pl8=";
  std::string esquemaHttp = "http";
  std::string esquemaHttps = "https";
  std::string pasta;  // "" = the working folder

  // The portal's pages: scheme + "://" + host + the fixed path and query.
  std::string PaginaConsulta() const;
  // The same with the identifier's final "=" written "%3d".
  std::string PaginaConsultaEscapada() const;
  std::string PaginaResultado() const;
  std::string PaginaVisualizacao() const;
  std::string PaginaImpressao() const;
  std::string PaginaInexistente() const;

  // The data folder ending with "/" ("" for the working folder).
  std::string PastaDados() const;
};

// Reads the settings. `argumentos` are the program's arguments (others than
// "--portal-..." are ignored); `ambiente` looks a variable up (null when it
// is not set). Raises nfe::Erro, naming the setting, for an unknown
// "--portal-" option, an option without "=value" or a value that
// ValidarConfiguracao refuses.
ConfiguracaoPortal LerConfiguracaoPortal(const std::vector<std::string>& argumentos,
                                         const std::function<const char*(const char*)>& ambiente);

// Checks the settings, so that a setting can only point the window at
// another portal, never change what kind of address is loaded: the host is
// letters, digits, "." and "-" with an optional ":port"; the identifier has
// 12 characters of A-Z a-z 0-9 + / =, the last being "="; each scheme is
// "http" or "https". Raises nfe::Erro naming the setting otherwise.
void ValidarConfiguracao(const ConfiguracaoPortal& configuracao);

// True when two addresses are the same text, except that the two hex
// digits of a "%XY" escape may differ in case: the browser writes the
// escaped identifier as "%3D" where the portal's address has "%3d".
bool MesmoEndereco(std::string_view a, std::string_view b) noexcept;

}  // namespace portal
