#pragma once
// What the "Notas Recebidas" window does beyond ciência, without widgets:
// the list with each invoice's manifestation and days left, the three
// conclusive events for the selected invoices (each judged on its own), a
// single invoice fetched by its key, and the cancellations after booking
// the operator must be told about.

#include <string>
#include <vector>

#include "dfe/ConsultaChave.h"
#include "dfe/NotasRecebidas.h"
#include "dfe/Pendencias.h"

namespace dfe {

class EventosConclusivos {
 public:
  // `logica` must outlive the object; its clock and certificate are used.
  explicit EventosConclusivos(NotasRecebidas& logica) : logica_(logica) {}

  // The invoices of the known CNPJ (empty while it is unknown).
  std::vector<LinhaCaixa> Linhas();

  // Confirmação, Desconhecimento or Operação não realizada (with
  // `justificativa`, 15 to 255 characters, checked before the password is
  // asked) for `chaves`.
  NotasRecebidas::Resposta Manifestar(const std::vector<std::string>& chaves, TipoManifestacao tipo,
                                      const std::string& justificativa = {});

  struct RespostaChave {
    NotasRecebidas::Resposta resposta;
    std::string chave;     // cleaned, when it passed its checks
    bool completa = false; // the complete invoice is stored: Importar may hand it over
  };
  // "Buscar pela chave": the key checked before the password or any request.
  RespostaChave BuscarChave(const std::string& digitada, const std::string& estacao);

  // Sends whatever waits in the outbox (the desktop's bookings).
  NotasRecebidas::Resposta EnviarFila();

 private:
  NotasRecebidas& logica_;
};

// Human name of a conclusive event: "Confirmação da Operação", ...
std::string NomeEvento(TipoManifestacao tipo);

}  // namespace dfe
