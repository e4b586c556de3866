/*
 * Fetches one invoice by its typed access key while keeping each CNPJ within an hourly number of
 * such queries. The count lives in DFE_CONSULTA_CHAVE, which the workstations share: a row is
 * written before the request and counted again, and only then is the service called. The documents
 * that come back are stored through Repositorio, and the final message is drawn from the stored
 * row rather than from the answer. Failures end up as text in ResultadoChave.
 */
#include "dfe/ConsultaChave.h"

#include <algorithm>

#include "app/Consulta.h"
#include "dfe/CicloConsulta.h"
#include "dfe/FilaEventos.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"

namespace dfe {

// Removes the spaces, dots, hyphens and line breaks that come with a pasted key, then lets
// ProblemaNaChave judge the rest. Other characters are kept, so a stray one is reported instead of
// silently dropped.
std::string ChaveDigitada(std::string_view texto) {
  std::string limpa;
  for (char c : texto)
    if (c != ' ' && c != '.' && c != '-' && c != '\t' && c != '\r' && c != '\n') limpa += c;
  if (limpa.empty()) throw nfe::Erro("Informe a chave de acesso de 44 caracteres da nota.");
  if (const std::string p = ProblemaNaChave(limpa); !p.empty())
    throw nfe::Erro("Chave não consultada: " + p + ". Confira a chave digitada (nenhuma consulta foi feita).");
  return limpa;
}

namespace {

// Returns `agora` when a query is allowed now, otherwise the moment when one will be; `usadas`
// receives the number of rows in the last hour. A row exactly 3600 seconds old no longer counts,
// so the moment returned is itself already allowed.
std::int64_t ProximaPorContagem(app::Conexao& conexao, const std::string& cnpj, std::int64_t agora, int& usadas) {
  app::Consulta q(conexao);
  q.SetSQL("SELECT QUANDO FROM DFE_CONSULTA_CHAVE WHERE CNPJ = :cnpj AND QUANDO > :desde ORDER BY QUANDO");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.ParamByName("desde").SetAsString(TextoUtc(agora - 3600));
  q.Open();
  std::vector<std::int64_t> momentos;
  for (; !q.Eof(); q.Next()) momentos.push_back(SegundosUtc(q.FieldByName("QUANDO").AsString()));
  usadas = static_cast<int>(momentos.size());
  // At or over the limit, enough of the oldest rows must expire to leave one place free. If the
  // limit were 20, 20 rows would give index 0, the oldest, and 22 would give index 2, since three
  // must leave. This relies on the ORDER BY above.
  if (usadas < kConsultasChavePorHora) return agora;
  // The oldest of the hour leaves the window first.
  return momentos[static_cast<std::size_t>(usadas - kConsultasChavePorHora)] + 3600;
}

}  // namespace

// Only looks and reserves nothing, so another workstation may use the place before BuscarPelaChave
// runs; that one counts again for itself.
std::int64_t ProximaConsultaChave(app::Conexao& conexao, const std::string& cnpj, std::int64_t agora) {
  GarantirTabelasManifestacao(conexao);
  int usadas = 0;
  return ProximaPorContagem(conexao, cnpj, agora, usadas);
}

// Also reached with 138 when the answer brought no document, which falls to the default text.
std::string MensagemConsultaChave(int cStat, const std::string& xMotivo) {
  const std::string sefaz = " (SEFAZ " + std::to_string(cStat) + ": " + xMotivo + ")";
  switch (cStat) {
    case 632:
      return "A SEFAZ não entrega mais esta nota pela chave: passou o prazo em que ela fica disponível. Peça o XML "
             "ao emitente" + sefaz + ".";
    case 640:
      return "Este CNPJ não pode consultar esta nota: ele não é o destinatário nem outro interessado. Confira a "
             "chave e o CNPJ configurado" + sefaz + ".";
    case 653:
      return "A nota foi cancelada pelo emitente e o XML não é mais entregue" + sefaz + ".";
    case 654:
      return "A nota teve o uso denegado e o XML não é entregue" + sefaz + ".";
    case 656:
      return "A SEFAZ bloqueou as consultas deste CNPJ por uma hora por consumo indevido; tente depois" + sefaz + ".";
    default:
      return "A SEFAZ não entregou a nota" + sefaz + ".";
  }
}

ResultadoChave BuscarPelaChave(app::Conexao& conexao, ClienteDFe& cliente, std::string_view digitada,
                               std::int64_t agora, const std::string& estacao) {
  ResultadoChave r;
  try {
    r.chave = ChaveDigitada(digitada);
  } catch (const nfe::Erro& e) {
    r.mensagem = e.what();
    return r;
  }
  const std::string& cnpj = cliente.Cnpj();
  try {
    GarantirTabelasManifestacao(conexao);
    Repositorio(conexao).GarantirTabelas();
    int usadas = 0;
    // An exhausted hour is refused here before any row is written, so repeated attempts do not
    // push the next allowed moment further away.
    if (const auto proxima = ProximaPorContagem(conexao, cnpj, agora, usadas); proxima > agora) {
      r.proximaPermitida = proxima;
      r.mensagem = "Consulta pela chave não feita: a SEFAZ permite " + std::to_string(kConsultasChavePorHora) +
                   " por hora e este CNPJ já fez " + std::to_string(usadas) +
                   " na última hora. A próxima pode ser feita a partir de " + HoraLocal(proxima) + ".";
      return r;
    }
    // Counted before the request: two desks that both saw 19 cannot both go.
    const std::string quando = TextoUtc(agora);
    try {
      conexao.Executar("INSERT INTO DFE_CONSULTA_CHAVE (CNPJ, QUANDO, CHAVE, ESTACAO) VALUES (?, ?, ?, ?)",
                       {cnpj, quando, r.chave, estacao});
    } catch (const app::ErroChaveDuplicada&) {
      r.mensagem = "Esta chave acabou de ser consultada por esta estação; aguarde um instante.";
      return r;
    }
    // This count includes the row just inserted, so exactly the limit is still fine and only more
    // than that means another workstation got in between. With a limit of 20 and two desks that
    // both saw 19, the one that counts 21 withdraws its row; if both insert before either counts,
    // both withdraw.
    if (const auto proxima = ProximaPorContagem(conexao, cnpj, agora, usadas);
        usadas > kConsultasChavePorHora) {
      conexao.Executar("DELETE FROM DFE_CONSULTA_CHAVE WHERE CNPJ = ? AND QUANDO = ? AND CHAVE = ? AND ESTACAO = ?",
                       {cnpj, quando, r.chave, estacao});
      r.proximaPermitida = std::max(proxima, agora + 1);
      r.mensagem = "Consulta pela chave não feita: outra estação usou a última consulta permitida desta hora. A "
                   "próxima pode ser feita a partir de " + HoraLocal(r.proximaPermitida) + ".";
      return r;
    }
  } catch (const std::exception& e) {
    // Without a working count the request is not made, so a database failure can never lead to an
    // uncounted query.
    r.mensagem = std::string("Consulta pela chave não feita: o banco de dados falhou (") + e.what() + ").";
    return r;
  }
  RetornoDistribuicao ret;
  try {
    // From here on the row stays whatever happens, so a call that fails still uses up one of the
    // hour's queries.
    ret = cliente.Consultar(TipoConsulta::Chave, r.chave);
  } catch (const std::exception& e) {
    r.mensagem = std::string("A consulta pela chave não chegou à SEFAZ; tente de novo (") + e.what() + ").";
    return r;
  }
  r.cStat = ret.cStat;
  if (ret.cStat != 138 || ret.documentos.empty()) {
    r.mensagem = MensagemConsultaChave(ret.cStat, ret.xMotivo);
    return r;
  }
  Repositorio repo(conexao);
  try {
    app::Transacao t(conexao);
    for (const auto& doc : ret.documentos) {
      DadosDocumento dados;
      try {
        dados = InterpretarDocumento(doc);
      } catch (const nfe::Erro& e) {
        // Recorded in the same transaction as the readable documents; one bad document does not
        // stop the loop.
        repo.RegistrarIlegivel(cnpj, doc, e.what());
        continue;
      }
      // Only the key asked for: the answer names nothing else.
      if (dados.chave != r.chave) continue;
      repo.Registrar(cnpj, doc, dados);
    }
    t.Confirmar();
  } catch (const std::exception& e) {
    r.mensagem = std::string("A nota chegou, mas não pôde ser guardada no banco; tente de novo (") + e.what() + ").";
    return r;
  }
  // Read back because the row may hold more than this answer did, for example an invoice already
  // booked or cancelled. Nothing is found when every document was unreadable or belonged to
  // another key and none was stored earlier.
  const auto guardado = repo.Buscar(cnpj, r.chave);
  if (!guardado) {
    r.mensagem = "A SEFAZ respondeu, mas não entregou um documento legível desta chave.";
    return r;
  }
  // True also for a summary or a cancelled invoice: it says that the key is on record, while
  // `completa` says whether the full invoice is. A booked invoice counts as complete.
  r.ok = true;
  r.completa = guardado->situacao == Situacao::Completa || guardado->situacao == Situacao::Lancada;
  r.mensagem = r.completa ? "Nota " + guardado->numero + " de " + guardado->nomeEmitente + " recebida completa."
               : guardado->situacao == Situacao::Cancelada
                   ? "A nota " + guardado->numero + " foi cancelada pelo emitente."
                   : "Só o resumo da nota " + guardado->numero +
                         " chegou: manifeste a ciência e consulte de novo pela chave para receber a nota completa.";
  return r;
}

}  // namespace dfe
