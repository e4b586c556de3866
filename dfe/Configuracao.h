#pragma once
// Settings of the DF-e client. They come from the command line
// ("--dfe-certificado=ARQUIVO", ...) over the environment over the defaults:
//
//   --dfe-certificado=       KORVANE_DFE_CERTIFICADO       the shop's A1 certificate (.pfx)
//   --dfe-ambiente=          KORVANE_DFE_AMBIENTE          "homologacao" (default) or "producao"
//   --dfe-uf=                KORVANE_DFE_UF                the shop's state, IBGE code ("35") or letters ("SP")
//   --dfe-cnpj=              KORVANE_DFE_CNPJ              the CNPJ queried (default: the certificate's)
//   --dfe-url-distribuicao=  KORVANE_DFE_URL_DISTRIBUICAO  the distribution service (default: national)
//   --dfe-url-evento=        KORVANE_DFE_URL_EVENTO        the event service (default: national)
//   --dfe-ca=                KORVANE_DFE_CA                PEM bundle of the authorities trusted for
//                                                          the servers (added to the system's)
//   --dfe-tempo-limite=      KORVANE_DFE_TEMPO_LIMITE      seconds per call (default 60)
//   --dfe-ciencia-automatica= KORVANE_DFE_CIENCIA_AUTOMATICA sim/nao: ciência for new summaries
//                                                          after each query of the window (default nao)
//   --dfe-confirmar-ao-lancar= KORVANE_DFE_CONFIRMAR_AO_LANCAR sim (default)/nao: Confirmação da
//                                                          Operação queued when an invoice is booked
//
// The certificate's password is never a setting: the window asks for it, and
// unattended runs read it from KORVANE_DFE_SENHA when they start.
// Server verification cannot be switched off; addresses must be https.

#include <functional>
#include <string>
#include <vector>

namespace dfe {

enum class Ambiente { Producao = 1, Homologacao = 2 };

inline constexpr const char* kVariavelSenha = "KORVANE_DFE_SENHA";

struct Configuracao {
  std::string certificado;
  Ambiente ambiente = Ambiente::Homologacao;
  std::string uf;    // IBGE code, two digits; "" = not sent
  std::string cnpj;  // "" = the certificate's
  std::string urlDistribuicao;
  std::string urlEvento;
  std::string ca;
  int tempoLimiteSegundos = 60;
  bool cienciaAutomatica = false;
  bool confirmarAoLancar = true;

  // The address in use: the setting, or the national one for the environment.
  std::string UrlDistribuicao() const;
  std::string UrlEvento() const;
};

// Reads the settings. `argumentos` are the program's arguments (others than
// "--dfe-..." are ignored); `ambiente` looks a variable up (null when unset).
// Raises nfe::Erro naming the setting for an unknown "--dfe-" option, a bad
// environment, state, CNPJ, address or time limit.
Configuracao LerConfiguracao(const std::vector<std::string>& argumentos,
                             const std::function<const char*(const char*)>& ambiente);

// IBGE code of a state given by code or letters ("SP" -> "35"); "" when unknown.
std::string CodigoUf(const std::string& uf);

}  // namespace dfe
