/*
 * Hands out sequential codes from a counter table, where each kind has a row holding its next
 * number. Procura_codigo takes one code and stores the counter at once; SequenciaDeCodigos starts
 * from it, continues in memory and needs Gravar before the commit. Previsao_codigo and the
 * foreseeing mode only read, and AvancarContador later moves the counter past the codes really
 * used. Numbers already present as codes in the target table are skipped when a code is chosen.
 */
#include "import/CodigoSequencial.h"

#include <algorithm>
#include <map>

#include "app/Conexao.h"
#include "app/Lote.h"
#include "nfe/Texto.h"

namespace importacao {

// Each attempt edits the counter row, searches for a free number and posts; a post refused because
// of another workstation starts the attempt over from a fresh read.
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
        // With MST_PROX at 7, width 6, and 000007 and 000008 already in use, the result is 000009
        // and the counter becomes 10.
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
      // The pending edit is dropped before the refresh or the rethrow, so the table is left
      // browsing.
      if (mestre.Active() && mestre.State() != app::EstadoConjunto::Navegando) mestre.Cancel();
      if (!corrida || tentativa >= kTentativas) throw;
      mestre.Refresh();
    } catch (...) {
      if (mestre.Active() && mestre.State() != app::EstadoConjunto::Navegando) mestre.Cancel();
      throw;
    }
  }
}

SequenciaDeCodigos::SequenciaDeCodigos(std::string tipo, app::Tabela& mestre, app::Tabela& alvo, int largura,
                                       bool prever)
    : tipo_(std::move(tipo)), mestre_(mestre), alvo_(alvo), largura_(largura), prever_(prever) {
  if (!prever_ && !mestre.conexao().EmTransacao())
    throw nfe::Erro("A sequência de códigos precisa de uma transação aberta (erro do programa).");
}

std::string SequenciaDeCodigos::Texto(std::int64_t n) const {
  return nfe::texto::CompletarComZeros(std::to_string(n), static_cast<std::size_t>(largura_));
}

// Proximo asks for numbers in ascending order, one by one, so n is never beyond lidoAte_ and one
// block per call is enough. Starting at 50, the first read covers 50 to 65, the next 66 to 97.
bool SequenciaDeCodigos::Ocupado(std::int64_t n) {
  if (n >= lidoAte_) {
    // The laid-out texts asked for, each with its number.
    std::map<std::string, std::int64_t> candidatos;
    for (std::int64_t k = lidoAte_; k < lidoAte_ + bloco_; ++k) candidatos.emplace(Texto(k), k);
    std::vector<app::Valor> chaves;
    for (const auto& [texto, numero] : candidatos) chaves.emplace_back(texto);
    app::Lote lote(alvo_.conexao(), alvo_.TableName());
    const int coluna = lote.Coluna("CODIGO");
    for (const auto& r : lote.LerPorChaves("CODIGO", chaves)) {
      const app::Valor v = lote.Ler(r, coluna);
      // A code that is not text, or matches no candidate, marks nothing as occupied.
      const auto* t = std::get_if<std::string>(&v.dado());
      if (const auto c = t ? candidatos.find(*t) : candidatos.end(); c != candidatos.end()) ocupados_.insert(c->second);
    }
    lidoAte_ += bloco_;
    bloco_ = std::min<std::int64_t>(bloco_ * 2, 512);
  }
  return ocupados_.count(n) > 0;
}

std::string SequenciaDeCodigos::Proximo() {
  if (!iniciada_ && prever_) {
    mestre_.SetIndexFieldNames("MST_CADS");
    proximo_ = mestre_.FindKey({tipo_}) ? mestre_.FieldByName("MST_PROX").AsInteger() : 1;
    lidoAte_ = proximo_;
    iniciada_ = true;
  }
  if (!iniciada_) {
    // The first code is already stored in the counter, so pendente_ stays false until a second one
    // is handed out.
    const std::string codigo = Procura_codigo(tipo_, mestre_, alvo_, largura_);
    // Procura_codigo left the counter on the number after its code.
    proximo_ = mestre_.FieldByName("MST_PROX").AsInteger();
    lidoAte_ = proximo_;
    iniciada_ = true;
    return codigo;
  }
  while (Ocupado(proximo_)) ++proximo_;
  pendente_ = !prever_;
  return Texto(proximo_++);
}

void SequenciaDeCodigos::Gravar() {
  if (!pendente_) return;
  // The row is searched again, as the shared table may have moved since the first code.
  mestre_.SetIndexFieldNames("MST_CADS");
  if (!mestre_.FindKey({tipo_})) throw nfe::Erro("Contador de códigos não encontrado: " + tipo_);
  mestre_.Edit();
  mestre_.FieldByName("MST_PROX").SetAsInteger(proximo_);
  try {
    mestre_.Post();
  } catch (...) {
    mestre_.Cancel();
    throw;
  }
  pendente_ = false;
}

// Example with width 6: of 000123, 45 and AB0001 only the first counts, so a counter at 100 or 123
// moves to 124, while one at 200 stays.
void AvancarContador(std::string_view tipo, app::Tabela& mestre, const std::vector<std::string>& codigos, int largura) {
  std::int64_t maior = 0;
  for (const std::string& c : codigos) {
    // The digits test also keeps stoll from throwing on text that is no number.
    if (c.size() != static_cast<std::size_t>(largura) || c.find_first_not_of("0123456789") != std::string::npos)
      continue;
    maior = std::max<std::int64_t>(maior, std::stoll(c));
  }
  // No code came from the counter's range, so the row is neither created nor changed.
  if (maior == 0) return;
  const std::string kind(tipo);
  mestre.SetIndexFieldNames("MST_CADS");
  try {
    if (!mestre.FindKey({kind})) {
      mestre.Append();
      mestre.FieldByName("MST_CADS").SetAsString(kind);
    } else if (mestre.FieldByName("MST_PROX").AsInteger() > maior) {
      return;
    } else {
      mestre.Edit();
    }
    mestre.FieldByName("MST_PROX").SetAsInteger(maior + 1);
    mestre.Post();
  } catch (...) {
    if (mestre.Active() && mestre.State() != app::EstadoConjunto::Navegando) mestre.Cancel();
    throw;
  }
}

// Same search as Procura_codigo, starting at 1 when the kind has no row, but without creating that
// row.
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
