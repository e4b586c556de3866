#pragma once
// Confirmação da Operação for every booked NF-e: queued inside the booking's
// transaction (a booking never exists without its queued event, nor the
// event without its booking) and sent once the booking committed, when a
// certificate is configured. A failed send stays queued for the next
// booking, the inbox or the next korvane-dfe run.

#include <functional>
#include <string>

#include "import/ResumoLancamento.h"

namespace app {
class Conexao;
}
namespace dfe {
class ClienteDFe;
}

namespace programa {

// The hook that queues the Confirmação of the booked invoice's keys.
// `ligada` says whether automatic Confirmação is on (read at each booking).
importacao::GanchoLancamento GanchoConfirmacao(std::function<bool()> ligada);

// Sends the outbox with the client `cliente` gives (null: no certificate or
// the password was not given; everything stays queued). Returns the text
// for the operator ("" when the outbox was empty).
std::string EnviarConfirmacoes(app::Conexao& conexao, const std::function<dfe::ClienteDFe*()>& cliente);

}  // namespace programa
