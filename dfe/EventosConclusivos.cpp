/*
 * Turns the window's requests into calls on the queue and key-query functions, and packs each
 * outcome into a success flag and a Portuguese message. The methods that send get their client
 * from `logica_` and stop with a message when that pointer is null; what can be judged locally,
 * such as a justification, a key or the hourly limit, is judged before that. The object holds
 * nothing but the reference, so CNPJ, connection and clock are read afresh on each call.
 */
#include "dfe/EventosConclusivos.h"

#include "dfe/FilaEventos.h"
#include "nfe/Erro.h"

namespace dfe {

std::string NomeEvento(TipoManifestacao t) {
  switch (t) {
    case TipoManifestacao::Confirmacao: return "Confirmação da Operação";
    case TipoManifestacao::Ciencia: return "Ciência da Operação";
    case TipoManifestacao::Desconhecimento: return "Desconhecimento da Operação";
    case TipoManifestacao::NaoRealizada: return "Operação não Realizada";
  }
  return {};
}

std::vector<LinhaCaixa> EventosConclusivos::Linhas() {
  const std::string cnpj = logica_.CnpjConhecido();
  if (cnpj.empty()) return {};
  return LinhasDaCaixa(logica_.Conexao(), cnpj, logica_.RelogioUsado()());
}

NotasRecebidas::Resposta EventosConclusivos::Manifestar(const std::vector<std::string>& chaves, TipoManifestacao tipo,
                                                        const std::string& justificativa) {
  const std::string nome = NomeEvento(tipo);
  if (chaves.empty()) return {false, "Selecione as notas para registrar a " + nome + "."};
  if (tipo == TipoManifestacao::NaoRealizada)
    if (const std::string p = ProblemaNaJustificativa(justificativa); !p.empty())
      return {false, "Nada enviado: " + p + "."};
  ClienteDFe* cliente = logica_.Cliente();
  if (!cliente) return {false, nome + " não registrada: a senha do certificado não foi informada."};
  std::vector<std::string> erros;
  const int n = EnviarConclusivo(logica_.Conexao(), *cliente, chaves, tipo, justificativa, erros,
                                 logica_.RelogioUsado()());
  // With three keys and one refusal the text reports 2 registered and 1 not, followed by that
  // key's reason, and the flag is false: a partial success is not a success.
  std::string m = nome + " registrada para " + std::to_string(n) + " nota(s).";
  if (!erros.empty()) {
    m += " Não registrada em " + std::to_string(erros.size()) + " nota(s):";
    for (const auto& e : erros) m += "\n" + e;
  }
  return {erros.empty(), m};
}

EventosConclusivos::RespostaChave EventosConclusivos::BuscarChave(const std::string& digitada,
                                                                   const std::string& estacao) {
  RespostaChave r;
  try {
    r.chave = ChaveDigitada(digitada);
  } catch (const nfe::Erro& e) {
    r.resposta = {false, e.what()};
    return r;
  }
  // The hourly limit is known locally: neither the password nor a request.
  if (const std::string cnpj = logica_.CnpjConhecido(); !cnpj.empty()) {
    const auto agora = logica_.RelogioUsado()();
    // ProximaConsultaChave gives `agora` itself when a query is allowed, so only a strictly later
    // moment refuses. While the CNPJ is unknown this test is skipped and the limit is left to
    // BuscarPelaChave.
    if (const auto proxima = ProximaConsultaChave(logica_.Conexao(), cnpj, agora); proxima > agora) {
      r.resposta = {false, "Consulta pela chave não feita: a SEFAZ permite " + std::to_string(kConsultasChavePorHora) +
                               " por hora e este CNPJ já as usou. A próxima pode ser feita a partir de " +
                               HoraLocal(proxima) + "."};
      return r;
    }
  }
  ClienteDFe* cliente = logica_.Cliente();
  if (!cliente) {
    r.resposta = {false, "Consulta pela chave não feita: a senha do certificado não foi informada."};
    return r;
  }
  // The clock is read again, since asking for the password may have taken a while.
  const ResultadoChave b = BuscarPelaChave(logica_.Conexao(), *cliente, r.chave, logica_.RelogioUsado()(), estacao);
  r.resposta = {b.ok, b.mensagem};
  r.completa = b.completa;
  return r;
}

NotasRecebidas::Resposta EventosConclusivos::EnviarFila() {
  ClienteDFe* cliente = logica_.Cliente();
  if (!cliente) return {false, "A fila de eventos não foi enviada: a senha do certificado não foi informada."};
  // The qualifier is needed: inside the class the plain name would find this member, not the free
  // function.
  const ResultadoFila r = dfe::EnviarFila(logica_.Conexao(), *cliente, logica_.RelogioUsado()());
  return {r.erros.empty(), r.Vazio() ? std::string("Nenhum evento na fila.") : r.Resumo()};
}

}  // namespace dfe
