/*
 * Fetches the documents the service has for one CNPJ and records how far it got. ExecutarCiclo
 * holds one transaction from reading the control row to writing it back, so documents and the NSU
 * they reached are committed together or not at all. Inside, each batch asks from c.ultNSU, and
 * the answer's cStat decides whether to go on, stop and wait, or stop with an error. Acknowledging
 * new summaries comes after the commit. The outcome travels in ResultadoCiclo, which Resumo turns
 * into text for the operator.
 */
#include "dfe/CicloConsulta.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "nfe/Erro.h"

namespace dfe {
namespace {

// A number for PostgreSQL's advisory lock, the same on every workstation.
std::int64_t ChaveDeBloqueio(const std::string& cnpj) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : "korvane-dfe:" + cnpj) {
    // The cast keeps the number independent of whether char is signed; the product below wraps
    // modulo 2^64.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Dropping the lowest bit leaves 63, so the value fits PostgreSQL's signed bigint without
  // turning negative.
  return static_cast<std::int64_t>(h >> 1);
}

// Compares digit strings as numbers: "999" comes before "1000" because it is shorter, where plain
// text order says the opposite. Both sides need the same zero padding.
bool Menor(const std::string& a, const std::string& b) { return a.size() == b.size() ? a < b : a.size() < b.size(); }

}  // namespace

std::int64_t AgoraUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string HoraLocal(std::int64_t segundosUtc) {
  const std::time_t t = static_cast<std::time_t>(segundosUtc);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%Y %H:%M", &tm);
  return b;
}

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
  // Zero means no wait was set, as when the batch limit ends a cycle with more still to fetch.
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

  // Held in an optional so that opening it can fail apart from the work, and so the last catch can
  // end it early.
  std::optional<app::Transacao> transacao;
  try {
    transacao.emplace(conexao);
  } catch (const std::exception& e) {
    r.estado = EstadoCiclo::Ocupado;
    r.erro = std::string("outra estação está consultando as notas deste CNPJ agora; tente de novo em alguns minutos (") +
             e.what() + ").";
    return r;
  }
  try {
    if (conexao.motor() == app::Motor::PostgreSQL) {
      // Does not block: a lock held elsewhere gives false at once. It is released when the
      // transaction ends, so no return path has to unlock.
      const app::Valor livre = conexao.ValorUnico("SELECT pg_try_advisory_xact_lock(?)", {static_cast<long long>(ChaveDeBloqueio(cnpj))});
      if (!(std::holds_alternative<bool>(livre.dado()) && std::get<bool>(livre.dado()))) {
        r.estado = EstadoCiclo::Ocupado;
        r.erro = "outra estação está consultando as notas deste CNPJ agora; tente de novo em alguns minutos.";
        return r;
      }
    }
    Controle c = repo.LerControleBloqueando(cnpj);
    r.ultNSU = c.ultNSU;
    r.proximaConsulta = c.proximaConsulta;
    if (relogio() < c.proximaConsulta) {
      r.estado = EstadoCiclo::Aguardando;
      return r;
    }
    // An error or the batch limit leaves this zero in place, so the next cycle may start at once;
    // the answers that call for a wait set it again.
    c.proximaConsulta = 0;
    for (int lote = 0; lote < kLotesPorCiclo; ++lote) {
      RetornoDistribuicao ret;
      try {
        ++r.lotes;
        ret = cliente.Consultar(TipoConsulta::UltimoNSU, c.ultNSU);
      } catch (const nfe::Erro& e) {
        // Leaves the loop but not the function: earlier batches and the NSU they reached are still
        // saved below.
        r.estado = EstadoCiclo::Erro;
        r.erro = e.what() + (r.erro.empty() ? std::string() : "; " + r.erro);
        break;
      }
      r.cStat = ret.cStat;
      r.xMotivo = ret.xMotivo;
      c.ultimoCStat = ret.cStat;
      c.ultimoMotivo = ret.xMotivo;
      if (ret.cStat == 138) {
        for (const auto& doc : ret.documentos) {
          // Counts what arrived, so unreadable documents and those for which Registrar returns
          // false are included, unlike the counters by kind.
          ++r.documentos;
          DadosDocumento dados;
          try {
            dados = InterpretarDocumento(doc);
          } catch (const nfe::Erro&) {
            // Nothing to show or book; the NSU moves on as the service says, and
            // the operator is told which one to ask for again (consNSU).
            ++r.ilegiveis;
            r.erro += (r.erro.empty() ? "documento(s) ilegível(is) nos NSU " : ", ") + doc.nsu;
            continue;
          }
          if (!repo.Registrar(cnpj, doc, dados)) continue;
          if (dados.Cancelamento()) ++r.cancelamentos;
          else if (dados.tipo == TipoDocumento::NFeCompleta) ++r.completas;
          else if (dados.tipo == TipoDocumento::ResumoNFe) {
            ++r.resumos;
            r.chavesNovosResumos.push_back(dados.chave);
          }
        }
        if (!ret.ultNSU.empty()) c.ultNSU = ret.ultNSU;
        r.estado = EstadoCiclo::Consultado;
        // With ultNSU at 150 and maxNSU at 200 another batch follows; at 200 and 200 nothing is
        // left and the hour starts. A missing maxNSU also ends the cycle.
        if (ret.maxNSU.empty() || !Menor(c.ultNSU, ret.maxNSU)) {
          c.proximaConsulta = relogio() + kEsperaSegundos;
          break;
        }
        continue;
      }
      if (ret.cStat == 137) {
        if (!ret.ultNSU.empty()) c.ultNSU = ret.ultNSU;
        c.proximaConsulta = relogio() + kEsperaSegundos;
        r.estado = EstadoCiclo::Consultado;
        break;
      }
      if (ret.cStat == 656) {
        // The answer carries the last NSU delivered (zero in older answers).
        if (!ret.ultNSU.empty() && Menor(c.ultNSU, ret.ultNSU)) c.ultNSU = ret.ultNSU;
        c.proximaConsulta = relogio() + kEsperaSegundos;
        r.estado = EstadoCiclo::Bloqueado;
        break;
      }
      r.estado = EstadoCiclo::Erro;
      r.erro += std::string(r.erro.empty() ? "" : "; ") + "a SEFAZ recusou a consulta (" + std::to_string(ret.cStat) + ": " + ret.xMotivo + ").";
      break;
    }
    r.ultNSU = c.ultNSU;
    r.proximaConsulta = c.proximaConsulta;
    repo.GravarControle(c);
    transacao->Confirmar();
  } catch (const std::exception& e) {
    transacao.reset();  // rolls back
    // A fresh result, because the counts in r speak of documents that the rollback has just
    // removed.
    ResultadoCiclo falha;
    falha.erro = std::string("falha no banco de dados; nada desta consulta foi guardado (") + e.what() + ").";
    return falha;
  }

  if (manifestarCiencia && !r.chavesNovosResumos.empty()) {
    std::vector<std::string> erros;
    r.manifestadas = ManifestarEMarcar(conexao, cliente, r.chavesNovosResumos, TipoManifestacao::Ciencia, erros);
    // Three refusals show as the first one followed by "(e mais 2)"; estado stays as the query
    // left it.
    if (!erros.empty()) r.erro += std::string(r.erro.empty() ? "" : "; ") + "ciência não registrada: " + erros.front() + (erros.size() > 1 ? " (e mais " + std::to_string(erros.size() - 1) + ")" : "");
  }
  return r;
}

}  // namespace dfe
