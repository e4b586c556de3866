#pragma once
// One invoice fetched by its access key (consChNFe) with the shop's
// certificate. The service allows 20 such queries per hour for a CNPJ; they
// are counted in DFE_CONSULTA_CHAVE (group "dfe_manifestacao"), shared by
// every workstation of the shop, and the 21st of an hour is refused here,
// without a request, with the time of the next one allowed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Conexao.h"
#include "dfe/ClienteDFe.h"
#include "dfe/Repositorio.h"

namespace dfe {

inline constexpr int kConsultasChavePorHora = 20;

// The key as typed or scanned, spaces, dots and dashes dropped, or nfe::Erro
// saying what is wrong (length, characters, check digit) in Portuguese.
std::string ChaveDigitada(std::string_view texto);

// The moment the next key query is allowed for `cnpj` (`agora` when it is
// allowed now). Seconds since 1970 UTC.
std::int64_t ProximaConsultaChave(app::Conexao& conexao, const std::string& cnpj, std::int64_t agora);

struct ResultadoChave {
  bool ok = false;
  std::string mensagem;          // for the operator
  int cStat = 0;                 // the service's answer (0: no request made)
  bool completa = false;         // the complete invoice is stored
  std::string chave;             // cleaned
  std::int64_t proximaPermitida = 0;  // when refused by the hourly limit
};

// Checks the key, the hourly limit, queries, and stores what came like any
// distributed document. Raises nothing. `estacao` names the workstation in
// the count.
ResultadoChave BuscarPelaChave(app::Conexao& conexao, ClienteDFe& cliente, std::string_view digitada,
                               std::int64_t agora, const std::string& estacao);

// The operator's text for an answer of the key query that brought nothing.
std::string MensagemConsultaChave(int cStat, const std::string& xMotivo);

}  // namespace dfe
