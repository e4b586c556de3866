#pragma once
// What the shop still owes or must be told about its received invoices: the
// conclusive manifestation due within the 180 days of each authorisation,
// and the cancellations that arrived after the invoice was booked (the
// goods and payables are in the books; the tool changes nothing there, a
// person must look at it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "dfe/FilaEventos.h"
#include "dfe/Repositorio.h"

namespace dfe {

// One invoice of the inbox as the list shows it.
struct LinhaCaixa {
  Documento documento;
  Manifestacao manifestacao;
  bool ciencia = false;           // ciência registered (by the cycle or the window)
  bool canceladaAposLancamento = false;
  std::string compra;             // the purchase number when booked
  std::optional<int> prazo;       // days left of the 180; none when no conclusive event is owed
  bool Devida() const { return prazo.has_value(); }
};

// Every invoice of `cnpj` with its manifestation, purchase and deadline,
// newest first. Raises the store's errors.
std::vector<LinhaCaixa> LinhasDaCaixa(app::Conexao& conexao, const std::string& cnpj, std::int64_t agora);

// The state shown in the list: "Cancelada após o lançamento (compra 992346)",
// "Confirmada", "Ciência", ...
std::string TextoEstado(const LinhaCaixa& l);

struct Prazos {
  int vencendo = 0;  // fewer than 30 days left
  int vencidas = 0;  // past the 180 days without a conclusive event, for at most 30 days
};
Prazos ContarPrazos(const std::vector<LinhaCaixa>& linhas);

struct CanceladaAposLancamento {
  std::string chave, numero, emitente, compra;
};
// Invoices cancelled by their emitter after the shop booked them; with
// `soNaoVistas`, those nobody marked as seen yet.
std::vector<CanceladaAposLancamento> CanceladasAposLancamento(app::Conexao& conexao, const std::string& cnpj,
                                                              bool soNaoVistas);
// Someone read the warning about `chave`.
void MarcarCancelamentoVisto(app::Conexao& conexao, const std::string& cnpj, const std::string& chave,
                             const std::string& usuario, std::int64_t agora);

}  // namespace dfe
