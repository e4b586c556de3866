/*
 * Runs one round of queries for the documents SEFAZ holds for a CNPJ. A lease in the database
 * keeps other stations out while the loop asks for batch after batch, starting from the last
 * stored NSU. Each answer is sorted in memory first, then stored in one transaction together with
 * the control row that records how far it reached. In the loop, c is the state known to be stored
 * and novo the one proposed by the current answer; c advances only after the commit.
 * Acknowledgements of pending summaries go out last, once the lease has been given back.
 */
#include "dfe/CicloConsulta.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <random>
#include <atomic>

#include <unistd.h>

#include "nfe/Erro.h"

namespace dfe {
namespace {

// Compares NSUs as digit strings, without converting them: the shorter is smaller, and equal
// lengths compare character by character, so "99" < "100". This holds only when both sides are
// unpadded or padded to the same width.
bool Menor(const std::string& a, const std::string& b) { return a.size() == b.size() ? a < b : a.size() < b.size(); }

// Who holds a lease: this machine and process, and a number of its own so
// that two cycles of one process differ too.
std::string Dono() {
  // gethostname may cut a long name without ending it; the zeroed last byte, kept out of the size
  // passed, always ends the string.
  char maquina[64] = {0};
  if (gethostname(maquina, sizeof maquina - 1) != 0) maquina[0] = '\0';
  static std::atomic<unsigned> serie{0};
  std::random_device aleatorio;
  // Gives something like "caixa1:4242:1:73911". The counter restarts with the process, so the
  // random part tells apart a later process that got the same pid.
  return std::string(maquina).substr(0, 40) + ":" + std::to_string(getpid()) + ":" + std::to_string(++serie) + ":" +
         std::to_string(aleatorio() % 100000);
}

// Appends instead of replacing, so an earlier message survives: "a" and then "b" gives "a; b".
void Juntar(std::string& erro, const std::string& mais) { erro += (erro.empty() ? "" : "; ") + mais; }

// The lease went to another workstation while this cycle waited on the
// service: nothing more of it is stored.
struct ArrendamentoPerdido {};

}  // namespace

std::int64_t AgoraUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// For messages only: the text is in the machine's time zone, while stored and compared times stay
// in UTC seconds.
std::string HoraLocal(std::int64_t segundosUtc) {
  const std::time_t t = static_cast<std::time_t>(segundosUtc);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%Y %H:%M", &tm);
  return b;
}

// Only Consultado leaves the switch and gets the full count. Its text may still end in a warning,
// because erro also collects problems that did not stop the round.
std::string ResultadoCiclo::Resumo() const {
  switch (estado) {
    case EstadoCiclo::Aguardando:
      return "Consulta não feita: a SEFAZ só permite nova consulta a partir de " + HoraLocal(proximaConsulta) + ".";
    case EstadoCiclo::Ocupado:
      return "Consulta não feita: " + erro;
    case EstadoCiclo::Bloqueado:
      return "A SEFAZ bloqueou as consultas deste CNPJ por uma hora (656: " + xMotivo +
             "). Outro programa pode estar usando o mesmo certificado. Próxima consulta a partir de " +
             HoraLocal(proximaConsulta) + ".";
    case EstadoCiclo::Erro:
      return "Erro na consulta: " + erro + (documentos ? " " + std::to_string(documentos) + " documento(s) recebido(s) antes do erro foram guardados." : "");
    case EstadoCiclo::Consultado: break;
  }
  std::string r = std::to_string(documentos) + " documento(s) recebido(s): " + std::to_string(resumos) + " resumo(s), " +
                  std::to_string(completas) + " nota(s) completa(s), " + std::to_string(cancelamentos) +
                  " cancelamento(s)";
  if (manifestadas) r += "; ciência manifestada em " + std::to_string(manifestadas) + " nota(s)";
  r += ". Último NSU " + ultNSU + ".";
  if (proximaConsulta > 0) r += " Próxima consulta a partir de " + HoraLocal(proximaConsulta) + ".";
  if (!erro.empty()) r += " Atenção: " + erro;
  return r;
}

ResultadoCiclo ExecutarCiclo(app::Conexao& conexao, ClienteDFe& cliente, bool manifestarCiencia, const Relogio& relogio) {
  ResultadoCiclo r;
  Repositorio repo(conexao);
  const std::string& cnpj = cliente.Cnpj();
  try {
    repo.GarantirTabelas();
  } catch (const std::exception& e) {
    r.erro = std::string("não foi possível criar as tabelas de notas recebidas (") + e.what() + ").";
    return r;
  }

  const int limite = cliente.Config().tempoLimiteSegundos;
  // Measured on the steady clock, so a change of the system time neither stretches nor cuts the
  // round.
  const Instante prazo = std::chrono::steady_clock::now() + std::chrono::seconds(limite);
  // The lease outlives the cycle's own deadline by a margin; one left by a
  // cycle that died frees itself after that.
  const std::string dono = Dono();
  try {
    // With a limit of 300 seconds the lease runs for 420. The returns up to this point hold no
    // lease, so there is nothing to give back.
    if (!repo.TomarControle(cnpj, dono, AgoraUtc(), AgoraUtc() + limite + 120)) {
      r.estado = EstadoCiclo::Ocupado;
      r.erro = "outra estação está consultando as notas deste CNPJ agora; tente de novo em alguns minutos.";
      return r;
    }
  } catch (const std::exception& e) {
    r.erro = std::string("falha no banco de dados ao reservar a consulta; nada foi consultado (") + e.what() + ").";
    return r;
  }
  // Gives the lease back however the block below is left. The exception is swallowed because one
  // escaping a destructor would end the program.
  struct Devolver {
    Repositorio& repo;
    const std::string& cnpj;
    const std::string& dono;
    ~Devolver() {
      try {
        repo.LiberarControle(cnpj, dono);
      } catch (const std::exception&) {
        // The lease frees itself when its time passes.
      }
    }
  };
  // The client belongs to the caller and outlives this call, so SemPrazo clears the deadline on
  // return; otherwise later requests would inherit an expired one.
  cliente.DefinirPrazo(prazo);
  struct SemPrazo {
    ClienteDFe& c;
    ~SemPrazo() { c.DefinirPrazo(std::nullopt); }
  } semPrazo{cliente};

  {
    // Lives only in this inner block, so the lease is released before the acknowledgements are
    // sent, while the deadline stays in force for them.
    Devolver devolver{repo, cnpj, dono};
    Controle c;
    try {
      c = *repo.LerControle(cnpj);
    } catch (const std::exception& e) {
      r.erro = std::string("falha no banco de dados; nada foi consultado (") + e.what() + ").";
      return r;
    }
    // Copied before the check below, so that an Aguardando result can tell the operator when the
    // next query is allowed.
    r.ultNSU = c.ultNSU;
    r.proximaConsulta = c.proximaConsulta;
    if (relogio() < c.proximaConsulta) {
      r.estado = EstadoCiclo::Aguardando;
      return r;
    }
    for (int lote = 0; lote < kLotesPorCiclo; ++lote) {
      // Not checked for the first batch, so a round that gets this far makes at least one query.
      // Stopping here keeps the estado of the last answer and adds only a warning.
      if (lote > 0 && std::chrono::steady_clock::now() >= prazo) {
        Juntar(r.erro, "a consulta chegou ao seu tempo limite (" + std::to_string(limite) +
                           " segundos, --dfe-tempo-limite); o que chegou foi guardado e a próxima consulta continua dele.");
        break;
      }
      // The NSU this query starts from; everything in the answer is checked against it.
      const std::string pedido = c.ultNSU;
      RetornoDistribuicao ret;
      try {
        ++r.lotes;
        ret = cliente.Consultar(TipoConsulta::UltimoNSU, pedido);
      } catch (const ErroRespostaGrande& e) {
        // The same answer would come again: wait as after a refusal.
        r.estado = EstadoCiclo::Erro;
        Juntar(r.erro, std::string(e.what()) + " A próxima consulta fica para daqui a uma hora.");
        // Only the waiting time changes, the NSU stays. c takes the copy only if it was really
        // written, so the result does not announce a wait that was not stored.
        Controle espera = c;
        espera.proximaConsulta = relogio() + kEsperaSegundos;
        try {
          if (repo.GravarControle(espera, dono)) c = espera;
        } catch (const std::exception& falha) {
          Juntar(r.erro, std::string("(a espera não pôde ser anotada no banco: ") + falha.what() + ")");
        }
        break;
      } catch (const nfe::Erro& e) {
        // Nothing is written here, so no new wait is recorded.
        r.estado = EstadoCiclo::Erro;
        Juntar(r.erro, e.what());
        break;
      }
      r.cStat = ret.cStat;
      r.xMotivo = ret.xMotivo;
      Controle novo = c;
      novo.ultimoCStat = ret.cStat;
      novo.ultimoMotivo = ret.xMotivo;
      // Stopping is the default; only an answer that advances and leaves more to fetch clears it.
      bool parar = true;
      // Both lists point into ret.documentos, which must stay unchanged until the end of this
      // pass.
      std::vector<std::pair<const DocZip*, std::string>> ilegiveis;
      std::vector<std::pair<const DocZip*, DadosDocumento>> legiveis;
      if (ret.cStat == 138) {
        if (ret.ultNSU.empty() || !Menor(pedido, ret.ultNSU)) {
          // Backwards or standing still: asking again would repeat this
          // answer (and earn the service's block).
          r.estado = EstadoCiclo::Erro;
          Juntar(r.erro, "a SEFAZ respondeu ao NSU " + pedido + " com o último NSU " +
                             (ret.ultNSU.empty() ? std::string("vazio") : ret.ultNSU) +
                             ", que não avança; nada desta resposta foi guardado e a próxima consulta fica para daqui "
                             "a uma hora.");
          novo.proximaConsulta = relogio() + kEsperaSegundos;
        } else {
          for (const auto& doc : ret.documentos) {
            std::string motivo;
            DadosDocumento dados;
            // Accepts NSUs after the one asked for, up to and including the answer's last: asking
            // from 100 with a last of 150 accepts 101 to 150 and refuses 100 and 151.
            if (doc.nsu.empty() || !Menor(pedido, doc.nsu) || Menor(ret.ultNSU, doc.nsu)) {
              motivo = "documento com NSU fora da faixa desta resposta.";
            } else {
              try {
                dados = InterpretarDocumento(doc);
              } catch (const nfe::Erro& e) {
                // An unreadable document is set aside with its reason and does not stop the round,
                // so the NSU can still move past it.
                motivo = e.what();
              }
            }
            if (motivo.empty()) legiveis.emplace_back(&doc, std::move(dados));
            else ilegiveis.emplace_back(&doc, std::move(motivo));
          }
          novo.ultNSU = ret.ultNSU;
          r.estado = EstadoCiclo::Consultado;
          // At 150 of 150 the queue is finished and the wait begins; at 150 of 200 the loop goes
          // on. Storing 0 in that case lets the next round continue at once if the deadline or the
          // batch limit ends this one.
          parar = ret.maxNSU.empty() || !Menor(novo.ultNSU, ret.maxNSU);
          novo.proximaConsulta = parar ? relogio() + kEsperaSegundos : 0;
        }
      } else if (ret.cStat == 137) {
        // No documents found. The stored NSU may move forward or stay, but never back, since going
        // back would fetch the same documents again.
        r.estado = EstadoCiclo::Consultado;
        if (!ret.ultNSU.empty() && Menor(ret.ultNSU, pedido))
          Juntar(r.erro, "a SEFAZ devolveu o último NSU " + ret.ultNSU + ", anterior ao NSU " + pedido +
                             " já recebido; o NSU guardado foi mantido.");
        else if (!ret.ultNSU.empty())
          novo.ultNSU = ret.ultNSU;
        novo.proximaConsulta = relogio() + kEsperaSegundos;
      } else if (ret.cStat == 656) {
        // The answer carries the last NSU delivered (zero in older answers).
        if (!ret.ultNSU.empty() && Menor(c.ultNSU, ret.ultNSU)) novo.ultNSU = ret.ultNSU;
        novo.proximaConsulta = relogio() + kEsperaSegundos;
        r.estado = EstadoCiclo::Bloqueado;
      } else {
        // NSU and waiting time stay as they were; only the code and reason of the refusal go into
        // the control row.
        r.estado = EstadoCiclo::Erro;
        Juntar(r.erro, "a SEFAZ recusou a consulta (" + std::to_string(ret.cStat) + ": " + ret.xMotivo + ").");
      }

      // One short transaction per answer: its documents and the NSU they reached.
      int resumos = 0, completas = 0, cancelamentos = 0;
      std::vector<std::string> chaves;
      try {
        app::Transacao transacao(conexao);
        // A document without an NSU is not recorded in the database, only reported in the result.
        for (const auto& [doc, motivo] : ilegiveis)
          if (!doc->nsu.empty()) repo.RegistrarIlegivel(cnpj, *doc, motivo);
        for (const auto& [doc, dados] : legiveis) {
          // When Registrar returns false the document is left out of the counts by type, but it
          // still counts as received in r.documentos.
          if (!repo.Registrar(cnpj, *doc, dados)) continue;
          if (dados.Cancelamento()) ++cancelamentos;
          else if (dados.tipo == TipoDocumento::NFeCompleta) ++completas;
          else if (dados.tipo == TipoDocumento::ResumoNFe) {
            ++resumos;
            chaves.push_back(dados.chave);
          }
        }
        // Written last and conditional on dono: a refusal means the lease was lost, and the throw
        // skips Confirmar for the documents above as well.
        if (!repo.GravarControle(novo, dono)) throw ArrendamentoPerdido{};
        transacao.Confirmar();
      } catch (const ArrendamentoPerdido&) {
        r.estado = EstadoCiclo::Erro;
        Juntar(r.erro, "a consulta demorou além da sua reserva e outra estação a assumiu; a última resposta não foi "
                       "guardada.");
        break;
      } catch (const std::exception& e) {
        r.estado = EstadoCiclo::Erro;
        Juntar(r.erro, std::string("falha no banco de dados; a última resposta não foi guardada e será pedida de novo (") +
                           e.what() + ").");
        break;
      }
      // Reached only after the commit. On a failure c keeps the previous NSU, so the next round
      // asks for the same answer again.
      c = novo;
      r.documentos += static_cast<int>(legiveis.size() + ilegiveis.size());
      r.resumos += resumos;
      r.completas += completas;
      r.cancelamentos += cancelamentos;
      r.chavesNovosResumos.insert(r.chavesNovosResumos.end(), chaves.begin(), chaves.end());
      for (const auto& [doc, motivo] : ilegiveis) {
        ++r.ilegiveis;
        r.nsusIlegiveis.push_back(doc->nsu.empty() ? "(sem NSU)" : doc->nsu);
      }
      if (parar) break;
    }
    // Taken from c, not novo, so the caller sees what was stored and not what was attempted.
    r.ultNSU = c.ultNSU;
    r.proximaConsulta = c.proximaConsulta;
  }

  if (!r.nsusIlegiveis.empty()) {
    std::string lista;
    for (const auto& n : r.nsusIlegiveis) lista += (lista.empty() ? "" : ", ") + n;
    Juntar(r.erro, "documento(s) ilegível(is) nos NSU " + lista + " (guardados em DFE_ILEGIVEL com o motivo).");
  }

  // Runs even when the loop ended in an error or a block; only the early returns above skip it.
  if (manifestarCiencia) {
    std::vector<std::string> pendentes;
    try {
      // Read from the database rather than from this round's new keys, so summaries left pending
      // by earlier rounds are included.
      pendentes = repo.ResumosSemCiencia(cnpj);
    } catch (const std::exception& e) {
      Juntar(r.erro, std::string("ciência não enviada: falha ao ler os resumos (") + e.what() + ").");
    }
    if (!pendentes.empty()) {
      std::vector<std::string> erros;
      r.manifestadas = ManifestarEMarcar(conexao, cliente, pendentes, TipoManifestacao::Ciencia, erros);
      // Shows the first error and counts the others: three errors give the first one and "(e mais
      // 2)".
      if (!erros.empty())
        Juntar(r.erro, "ciência não registrada: " + erros.front() +
                           (erros.size() > 1 ? " (e mais " + std::to_string(erros.size() - 1) + ")" : ""));
    }
  }
  return r;
}

}  // namespace dfe
