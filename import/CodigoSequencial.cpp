#include "import/CodigoSequencial.h"

#include "app/Conexao.h"
#include "nfe/Texto.h"

namespace importacao {

std::string Procura_codigo(std::string_view tipo, app::Tabela& mestre, app::Tabela& alvo, int largura) {
  const std::string kind(tipo);
  mestre.SetIndexFieldNames("MST_CADS");
  alvo.SetIndexFieldNames("CODIGO");
  // Each refusal means another workstation took a number meanwhile, so the
  // retries end as soon as the others pause; the limit only stops a loop.
  constexpr int kTentativas = 200;
  for (int tentativa = 1;; ++tentativa) {
    try {
      if (!mestre.FindKey({kind})) {
        // A kind never counted before starts at 1; no other kind's counter
        // is touched.
        mestre.Append();
        mestre.FieldByName("MST_CADS").SetAsString(kind);
        mestre.FieldByName("MST_PROX").SetAsInteger(1);
        mestre.Post();
      }
      mestre.Edit();
      std::int64_t n = mestre.FieldByName("MST_PROX").AsInteger();
      std::string candidato;
      for (;;) {
        candidato = nfe::texto::CompletarComZeros(std::to_string(n), static_cast<std::size_t>(largura));
        if (!alvo.FindKey({candidato})) break;
        ++n;
      }
      mestre.FieldByName("MST_PROX").SetAsInteger(n + 1);
      mestre.Post();
      return candidato;
    } catch (const nfe::Erro& e) {
      // Changed by another workstation since read, or its first counter row
      // stored by another one at the same moment: read again and retry.
      const bool corrida = dynamic_cast<const app::ErroRegistroAlterado*>(&e) != nullptr ||
                           dynamic_cast<const app::ErroChaveDuplicada*>(&e) != nullptr;
      if (mestre.Active() && mestre.State() != app::EstadoConjunto::Navegando) mestre.Cancel();
      if (!corrida || tentativa >= kTentativas) throw;
      mestre.Refresh();
    } catch (...) {
      if (mestre.Active() && mestre.State() != app::EstadoConjunto::Navegando) mestre.Cancel();
      throw;
    }
  }
}

std::string Previsao_codigo(std::string_view tipo, app::Tabela& mestre, app::Tabela& alvo, int largura) {
  mestre.SetIndexFieldNames("MST_CADS");
  alvo.SetIndexFieldNames("CODIGO");
  std::int64_t n = mestre.FindKey({std::string(tipo)}) ? mestre.FieldByName("MST_PROX").AsInteger() : 1;
  for (;; ++n) {
    std::string candidato = nfe::texto::CompletarComZeros(std::to_string(n), static_cast<std::size_t>(largura));
    if (!alvo.FindKey({candidato})) return candidato;
  }
}

}  // namespace importacao
