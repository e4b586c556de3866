/*
 * Keeps the events waiting to be sent and the events registered in two tables, and updates both
 * from the service's answers. EnfileirarEvento writes a pending row; EnviarFila later reads the
 * rows, groups them by kind and justification and hands them to EnviarLotes, whose three callbacks
 * record, refuse or postpone each key. EnviarConclusivo sends the operator's choice through the
 * same batches without queueing it. Both depend on LerManifestacao, which derives an invoice's
 * state from the stored rows, so an event must be recorded before the next one for that invoice is
 * judged.
 */
#include "dfe/FilaEventos.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>

#include "app/Consulta.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"
#include "dfe/Repositorio.h"
#include "nfe/Erro.h"

namespace dfe {
namespace {

using app::CampoLeiaute;
using app::Coluna;
using app::TipoCampo;

// One row per key and event code, so the same event cannot wait twice for an invoice. There is no
// CNPJ column, which is why the queries on this table go by key.
const app::LeiauteTabela& LeiauteFila() {
  static const app::LeiauteTabela l{"DfeEventoFila",
                                    "DFE_EVENTO_FILA",
                                    {Coluna("CHAVE", TipoCampo::Texto, 44),
                                     Coluna("TPEVENTO", TipoCampo::Texto, 6),
                                     Coluna("JUSTIFICATIVA", TipoCampo::Texto, 255),
                                     Coluna("COMPRA", TipoCampo::Texto, 20),
                                     Coluna("SITUACAO", TipoCampo::Texto, 10),
                                     Coluna("TENTATIVAS", TipoCampo::Inteiro),
                                     Coluna("CSTAT", TipoCampo::Inteiro),
                                     Coluna("MOTIVO", TipoCampo::Texto, 255),
                                     Coluna("CRIADO", TipoCampo::Texto, 20)},
                                    {"CHAVE", "TPEVENTO"},
                                    {}};
  return l;
}

// NSEQ is part of the row's identity because a correction is stored beside the event it corrects,
// not over it.
const app::LeiauteTabela& LeiauteManifestacao() {
  static const app::LeiauteTabela l{"DfeManifestacao",
                                    "DFE_MANIFESTACAO",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("CHAVE", TipoCampo::Texto, 44),
                                     Coluna("TPEVENTO", TipoCampo::Texto, 6),
                                     Coluna("NSEQ", TipoCampo::Inteiro),
                                     Coluna("CSTAT", TipoCampo::Inteiro),
                                     Coluna("MOTIVO", TipoCampo::Texto, 255),
                                     Coluna("REGISTRADO", TipoCampo::Texto, 20)},
                                    {"CNPJ", "CHAVE", "TPEVENTO", "NSEQ"},
                                    {}};
  return l;
}

// All four columns identify the row, so two workstations asking for the same invoice at the same
// moment still leave two rows to count.
const app::LeiauteTabela& LeiauteConsultaChave() {
  static const app::LeiauteTabela l{"DfeConsultaChave",
                                    "DFE_CONSULTA_CHAVE",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("QUANDO", TipoCampo::Texto, 20),
                                     Coluna("CHAVE", TipoCampo::Texto, 44),
                                     Coluna("ESTACAO", TipoCampo::Texto, 80)},
                                    {"CNPJ", "QUANDO", "CHAVE", "ESTACAO"},
                                    {}};
  return l;
}

const app::LeiauteTabela& LeiauteAvisoCancelada() {
  static const app::LeiauteTabela l{"DfeAvisoCancelada",
                                    "DFE_AVISO_CANCELADA",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("CHAVE", TipoCampo::Texto, 44),
                                     Coluna("VISTO_EM", TipoCampo::Texto, 20),
                                     Coluna("USUARIO", TipoCampo::Texto, 40)},
                                    {"CNPJ", "CHAVE"},
                                    {}};
  return l;
}

// Both texts are stored in SITUACAO, but only kRecusado is compared when rows are read; whatever
// differs from it is taken as pending. Changing that text would send old refused rows again.
constexpr const char* kPendente = "pendente";
constexpr const char* kRecusado = "recusado";

// Inverse of CodigoEvento, found by trying each kind. A stored code that matches none gives
// nullopt, and the readers then skip the row.
std::optional<TipoManifestacao> TipoDoCodigo(const std::string& c) {
  for (auto t : {TipoManifestacao::Confirmacao, TipoManifestacao::Ciencia, TipoManifestacao::Desconhecimento,
                 TipoManifestacao::NaoRealizada})
    if (CodigoEvento(t) == c) return t;
  return std::nullopt;
}

bool Conclusivo(TipoManifestacao t) { return t != TipoManifestacao::Ciencia; }

// Fits service texts and exception messages, whose length is not under our control, to the 255 of
// the MOTIVO columns.
std::string Curto(std::string t) {
  if (t.size() > 255) t.resize(255);
  return t;
}

std::string Aparado(const std::string& t) {
  // The casts below are required: isspace is undefined for a negative char, which the bytes of
  // accented letters can be. A text of spaces alone ends with i == f and gives an empty string.
  std::size_t i = 0, f = t.size();
  while (i < f && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  while (f > i && std::isspace(static_cast<unsigned char>(t[f - 1]))) --f;
  return t.substr(i, f - i);
}

// Moment "AAAA-MM-DDThh:mm:ss[±hh:mm|Z]" in seconds UTC; 0 when it is not one.
std::int64_t MomentoXml(const std::string& t) {
  if (t.size() < 10) return 0;
  std::tm tm{};
  // With 19 characters or more and a T after the date, the time is read too; otherwise only the
  // date is, which leaves midnight in `tm`.
  const char* fim = strptime(t.c_str(), t.size() >= 19 && t[10] == 'T' ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d", &tm);
  if (!fim) return 0;
  // timegm takes the fields as UTC whatever the machine's time zone; mktime would mix in the local
  // one. The offset is corrected below.
  std::int64_t s = timegm(&tm);
  const std::string resto = fim;
  if (resto.size() >= 6 && (resto[0] == '-' || resto[0] == '+') && resto[3] == ':') {
    const int h = std::atoi(resto.substr(1, 2).c_str()), m = std::atoi(resto.substr(4, 2).c_str());
    const int off = (h * 3600 + m * 60) * (resto[0] == '-' ? -1 : 1);
    // Local time minus its offset gives UTC: for 10:00:00-03:00, off is -10800, so 10800 seconds
    // are added and the result is 13:00:00.
    s -= off;
  } else if (resto.size() < 6) {
    s += 3 * 3600;  // no offset written: Brasília's
  }
  return s;
}

// A plain text search, not an XML parse: it finds the first opening tag written exactly so,
// without attributes or prefix, and takes what follows up to the next '<'. Entities are not
// decoded. A missing tag gives an empty string, just like an empty element.
std::string TextoDe(const std::string& xml, const std::string& tag) {
  const std::string a = "<" + tag + ">";
  const auto i = xml.find(a);
  if (i == std::string::npos) return {};
  const auto f = xml.find('<', i + a.size());
  return f == std::string::npos ? std::string() : xml.substr(i + a.size(), f - i - a.size());
}

}  // namespace

const app::GrupoTabelas& GrupoManifestacao() {
  // Each table is created only when missing, so the step can run over a database that already has
  // some of them.
  static const app::GrupoTabelas g{
      "dfe_manifestacao",
      {{1, "fila de eventos, eventos registrados, consultas por chave e avisos de cancelamento",
        [](app::Conexao& c) {
          for (const auto* l : {&LeiauteFila(), &LeiauteManifestacao(), &LeiauteConsultaChave(), &LeiauteAvisoCancelada()})
            if (!c.ExisteTabela(l->tabela)) app::CriarTabela(c, *l);
        }}},
      nullptr};
  return g;
}

void GarantirTabelasManifestacao(app::Conexao& conexao) { app::AtualizarTabelas(conexao, GrupoManifestacao()); }

// Creates no table, so GarantirTabelasManifestacao must have run before the caller opened its
// transaction. ChaveAceita is tested first so that substr works on a checked key; the model sits
// at position 20, after the state (2 digits), year and month (4) and CNPJ (14).
bool EnfileirarEvento(app::Conexao& conexao, const std::string& chave, TipoManifestacao tipo, const std::string& compra,
                      const std::string& justificativa) {
  // Manifestation exists for NF-e only: an NFC-e (65) has no recipient event.
  if (!ChaveAceita(chave) || chave.substr(20, 2) != "55") return false;
  const std::string codigo = CodigoEvento(tipo);
  // SITUACAO is not looked at, so a refused row also keeps the same event from being queued again.
  if (!conexao.ValorUnico("SELECT CHAVE FROM DFE_EVENTO_FILA WHERE CHAVE = ? AND TPEVENTO = ?", {chave, codigo}).Nulo())
    return false;
  if (!conexao.ValorUnico("SELECT CHAVE FROM DFE_MANIFESTACAO WHERE CHAVE = ? AND TPEVENTO = ?", {chave, codigo}).Nulo())
    return false;
  conexao.Executar("INSERT INTO DFE_EVENTO_FILA (CHAVE, TPEVENTO, JUSTIFICATIVA, COMPRA, SITUACAO, TENTATIVAS, CSTAT, "
                   "MOTIVO, CRIADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {chave, codigo, justificativa, compra, std::string(kPendente), 0, 0, std::string(),
                    TextoUtc(static_cast<std::int64_t>(std::time(nullptr)))});
  return true;
}

// Returns the refused rows too, marked by `recusado`; leaving them out of a sending is up to the
// caller. Oldest entries come first, with the key deciding between equal moments.
std::vector<EventoNaFila> EventosNaFila(app::Conexao& conexao) {
  app::Consulta q(conexao);
  q.SetSQL("SELECT CHAVE, TPEVENTO, JUSTIFICATIVA, COMPRA, SITUACAO, TENTATIVAS, CSTAT, MOTIVO FROM DFE_EVENTO_FILA "
           "ORDER BY CRIADO, CHAVE");
  q.Open();
  std::vector<EventoNaFila> r;
  for (; !q.Eof(); q.Next()) {
    EventoNaFila e;
    e.chave = q.FieldByName("CHAVE").AsString();
    const auto tipo = TipoDoCodigo(q.FieldByName("TPEVENTO").AsString());
    if (!tipo) continue;
    e.tipo = *tipo;
    e.justificativa = q.FieldByName("JUSTIFICATIVA").AsString();
    e.compra = q.FieldByName("COMPRA").AsString();
    e.recusado = q.FieldByName("SITUACAO").AsString() == kRecusado;
    e.tentativas = static_cast<int>(q.FieldByName("TENTATIVAS").AsInteger());
    e.cStat = static_cast<int>(q.FieldByName("CSTAT").AsInteger());
    e.motivo = q.FieldByName("MOTIVO").AsString();
    r.push_back(std::move(e));
  }
  return r;
}

// Zero counts of refused or postponed events are left out: 3 registered and 1 refused gives
// "Eventos da fila: 3 registrado(s), 1 recusado(s) pela SEFAZ (ficam na fila com o motivo)." and
// then one line per error.
std::string ResultadoFila::Resumo() const {
  std::string m = "Eventos da fila: " + std::to_string(registrados) + " registrado(s)";
  if (recusados) m += ", " + std::to_string(recusados) + " recusado(s) pela SEFAZ (ficam na fila com o motivo)";
  if (adiados) m += ", " + std::to_string(adiados) + " sem resposta (serão enviados de novo na próxima vez)";
  m += ".";
  for (const auto& e : erros) m += "\n" + e;
  return m;
}

namespace {

// SITUACAO is left alone, so the row stays pending and the next EnviarFila picks it up.
void Adiar(app::Conexao& conexao, const EventoNaFila& e, const std::string& motivo) {
  conexao.Executar("UPDATE DFE_EVENTO_FILA SET TENTATIVAS = TENTATIVAS + 1, MOTIVO = ? WHERE CHAVE = ? AND TPEVENTO = ?",
                   {Curto(motivo), e.chave, CodigoEvento(e.tipo)});
}

// Marks the row instead of deleting it: EnviarFila passes over it from then on, and a conclusive
// one stays until SairDaFila removes it.
void Recusar(app::Conexao& conexao, const std::string& chave, TipoManifestacao tipo, int cStat, const std::string& motivo) {
  conexao.Executar("UPDATE DFE_EVENTO_FILA SET SITUACAO = ?, TENTATIVAS = TENTATIVAS + 1, CSTAT = ?, MOTIVO = ? "
                   "WHERE CHAVE = ? AND TPEVENTO = ?",
                   {std::string(kRecusado), cStat, Curto(motivo), chave, CodigoEvento(tipo)});
}

// A conclusive event registered for `chave` ends whatever conclusive event
// waited for it in the outbox.
void SairDaFila(app::Conexao& conexao, const std::string& chave) {
  // The three kinds go together because one of them settles the invoice: registering a
  // Desconhecimento also drops a queued Confirmacao, pending or refused.
  for (auto t : {TipoManifestacao::Confirmacao, TipoManifestacao::Desconhecimento, TipoManifestacao::NaoRealizada})
    conexao.Executar("DELETE FROM DFE_EVENTO_FILA WHERE CHAVE = ? AND TPEVENTO = ?", {chave, CodigoEvento(t)});
}

struct Envio {
  std::string chave;
  int nSeq = 1;
};

// Sends `envios` of one kind in batches of 20; calls `registrado`,
// `recusado` or `semResposta` per key.
template <class Registrado, class Recusado, class SemResposta>
void EnviarLotes(ClienteDFe& cliente, const std::vector<Envio>& envios, TipoManifestacao tipo,
                 const std::string& justificativa, Registrado registrado, Recusado recusado, SemResposta semResposta) {
  // 45 entries go as 20, 20 and 5. A batch that fails does not stop the ones after it.
  for (std::size_t i = 0; i < envios.size(); i += 20) {
    const std::size_t fim = std::min(envios.size(), i + 20);
    std::vector<PedidoEvento> lote;
    for (std::size_t k = i; k < fim; ++k) {
      PedidoEvento p;
      p.chave = envios[k].chave;
      p.tipo = tipo;
      p.justificativa = justificativa;
      p.nSeqEvento = envios[k].nSeq;
      lote.push_back(std::move(p));
    }
    RetornoLoteEvento ret;
    try {
      // The try covers only the request. An exception from a callback would leave this function
      // and abandon the remaining keys, which is why the callbacks that write to the database
      // catch their own errors.
      ret = cliente.Enviar(lote);
    } catch (const std::exception& e) {
      for (std::size_t k = i; k < fim; ++k) semResposta(envios[k], std::string(e.what()));
      continue;
    }
    // 128 is the service's code for a processed batch, and only then are the answers per event
    // read. Another code fails the batch as a whole, so its keys are reported as unanswered, not
    // refused, and queued ones remain pending.
    if (ret.cStat != 128) {
      const std::string m = "a SEFAZ recusou o lote (" + std::to_string(ret.cStat) + ": " + ret.xMotivo + ")";
      for (std::size_t k = i; k < fim; ++k) semResposta(envios[k], m);
      continue;
    }
    for (std::size_t k = i; k < fim; ++k) {
      // Answers are matched by key, not by position, so their order does not matter. The pointer
      // aims into `ret` and is valid only within this batch.
      const RetornoEvento* ev = nullptr;
      for (const auto& e : ret.eventos)
        if (e.chave == envios[k].chave) ev = &e;
      if (!ev) semResposta(envios[k], "a SEFAZ não devolveu o resultado deste evento");
      else if (ev->Registrado()) registrado(envios[k], *ev);
      else recusado(envios[k], *ev);
    }
  }
}

}  // namespace

ResultadoFila EnviarFila(app::Conexao& conexao, ClienteDFe& cliente, std::int64_t agora) {
  ResultadoFila r;
  std::vector<EventoNaFila> fila;
  try {
    GarantirTabelasManifestacao(conexao);
    fila = EventosNaFila(conexao);
  } catch (const std::exception& e) {
    // Without a readable queue there is nothing to send: the failure becomes one error line and
    // the counts stay at zero.
    r.erros.push_back(std::string("Fila de eventos ilegível (") + e.what() + ").");
    return r;
  }
  // A call to EnviarLotes carries one kind and one justification, so two NaoRealizada entries with
  // different texts go in separate batches. `porChave` keeps the full row for Adiar, indexed by
  // key plus event code because an invoice may have several kinds waiting.
  std::map<TipoManifestacao, std::map<std::string, std::vector<Envio>>> porTipo;  // kind -> justification -> keys
  std::map<std::string, EventoNaFila> porChave;
  for (const auto& e : fila) {
    if (e.recusado) continue;
    try {
      const Manifestacao m = LerManifestacao(conexao, cliente.Cnpj(), e.chave);
      if (m.estado != EstadoManifestacao::Nenhuma && m.estado != EstadoManifestacao::Ciencia && Conclusivo(e.tipo)) {
        // The operator already concluded this invoice by hand: the queued
        // event would be a correction nobody asked for.
        conexao.Executar("DELETE FROM DFE_EVENTO_FILA WHERE CHAVE = ? AND TPEVENTO = ?", {e.chave, CodigoEvento(e.tipo)});
        continue;
      }
      // For a conclusive event this is sequence 1, since an invoice that already had one was
      // dropped from the queue above.
      porTipo[e.tipo][e.justificativa].push_back({e.chave, m.conclusivos + 1});
      porChave[e.chave + CodigoEvento(e.tipo)] = e;
    } catch (const std::exception& x) {
      // An invoice whose state cannot be read costs only its own entry; the others are still sent.
      r.erros.push_back(e.chave + ": " + x.what());
    }
  }
  for (const auto& [tipo, porJust] : porTipo)
    for (const auto& [just, envios] : porJust) {
      EnviarLotes(
          cliente, envios, tipo, just,
          [&](const Envio& env, const RetornoEvento& ev) {
            try {
              // Record and removal are confirmed together: removal alone would lose the trace of
              // the event, and the record alone would leave its entry queued.
              app::Transacao t(conexao);
              RegistrarEvento(conexao, cliente.Cnpj(), env.chave, tipo, env.nSeq, ev.cStat, ev.xMotivo, agora);
              SairDaFila(conexao, env.chave);
              t.Confirmar();
              ++r.registrados;
            } catch (const std::exception& x) {
              // The service has the event but the database does not, so it counts as postponed and
              // not as registered.
              ++r.adiados;
              r.erros.push_back(env.chave + ": registrado na SEFAZ, mas não anotado no banco (" + std::string(x.what()) + ").");
            }
          },
          [&](const Envio& env, const RetornoEvento& ev) {
            ++r.recusados;
            r.erros.push_back(env.chave + ": " + std::to_string(ev.cStat) + " " + ev.xMotivo);
            // Failing to store the refusal is tolerated because the operator already gets it in
            // `erros`; the row then remains pending and is sent again next time.
            try {
              Recusar(conexao, env.chave, tipo, ev.cStat, ev.xMotivo);
            } catch (const std::exception&) {
            }
          },
          [&](const Envio& env, const std::string& motivo) {
            ++r.adiados;
            r.erros.push_back(env.chave + ": " + motivo);
            try {
              Adiar(conexao, porChave[env.chave + CodigoEvento(tipo)], motivo);
            } catch (const std::exception&) {
            }
          });
    }
  return r;
}

std::string NomeEstado(EstadoManifestacao e) {
  switch (e) {
    case EstadoManifestacao::Nenhuma: return "Sem manifestação";
    case EstadoManifestacao::Ciencia: return "Ciência";
    case EstadoManifestacao::Confirmada: return "Confirmada";
    case EstadoManifestacao::Desconhecida: return "Desconhecida";
    case EstadoManifestacao::NaoRealizada: return "Operação não realizada";
  }
  return {};
}

// Derives the state from the rows on each call, so there is no stored state to keep in step. A
// Confirmacao with sequence 1 and a Desconhecimento with 2 give conclusivos = 2 and estado =
// Desconhecida.
Manifestacao LerManifestacao(app::Conexao& conexao, const std::string& cnpj, const std::string& chave) {
  Manifestacao m;
  app::Consulta q(conexao);
  q.SetSQL("SELECT TPEVENTO, NSEQ, REGISTRADO FROM DFE_MANIFESTACAO WHERE CNPJ = :cnpj AND CHAVE = :chave "
           "ORDER BY REGISTRADO, NSEQ");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.ParamByName("chave").SetAsString(chave);
  q.Open();
  int maiorSeq = 0;
  for (; !q.Eof(); q.Next()) {
    const auto tipo = TipoDoCodigo(q.FieldByName("TPEVENTO").AsString());
    if (!tipo) continue;
    const int seq = static_cast<int>(q.FieldByName("NSEQ").AsInteger());
    if (*tipo == TipoManifestacao::Ciencia) {
      // Ciência only fills an empty state, so it does not displace a conclusive one, even when
      // registered later.
      if (m.estado == EstadoManifestacao::Nenhuma) m.estado = EstadoManifestacao::Ciencia;
      continue;
    }
    ++m.conclusivos;
    // The correction (the higher sequence) is the word that stands.
    if (seq >= maiorSeq) {
      // Between equal sequences the row read last wins, which by the query's order is the one
      // registered later.
      maiorSeq = seq;
      m.estado = *tipo == TipoManifestacao::Confirmacao      ? EstadoManifestacao::Confirmada
                 : *tipo == TipoManifestacao::Desconhecimento ? EstadoManifestacao::Desconhecida
                                                              : EstadoManifestacao::NaoRealizada;
    }
  }
  // A refused row sets `naFila` as well, so that flag alone does not mean the event will be sent;
  // `recusadoNaFila` tells the difference, and one refused row among several is enough to set it.
  app::Consulta f(conexao);
  f.SetSQL("SELECT SITUACAO FROM DFE_EVENTO_FILA WHERE CHAVE = :chave AND TPEVENTO <> :ciencia");
  f.ParamByName("chave").SetAsString(chave);
  f.ParamByName("ciencia").SetAsString(CodigoEvento(TipoManifestacao::Ciencia));
  f.Open();
  for (; !f.Eof(); f.Next()) {
    m.naFila = true;
    m.recusadoNaFila = m.recusadoNaFila || f.FieldByName("SITUACAO").AsString() == kRecusado;
  }
  return m;
}

void RegistrarEvento(app::Conexao& conexao, const std::string& cnpj, const std::string& chave, TipoManifestacao tipo,
                     int nSeq, int cStat, const std::string& motivo, std::int64_t agora) {
  // Looking first makes a repeated answer harmless: the row already there keeps its code, text and
  // moment.
  if (!conexao
           .ValorUnico("SELECT CHAVE FROM DFE_MANIFESTACAO WHERE CNPJ = ? AND CHAVE = ? AND TPEVENTO = ? AND NSEQ = ?",
                       {cnpj, chave, CodigoEvento(tipo), nSeq})
           .Nulo())
    return;
  conexao.Executar("INSERT INTO DFE_MANIFESTACAO (CNPJ, CHAVE, TPEVENTO, NSEQ, CSTAT, MOTIVO, REGISTRADO) VALUES "
                   "(?, ?, ?, ?, ?, ?, ?)",
                   {cnpj, chave, CodigoEvento(tipo), nSeq, cStat, Curto(motivo), TextoUtc(agora)});
}

// Judges by the registered events alone, not by the queue. With one conclusive event and estado
// Confirmada, another Confirmacao is turned down, while a Desconhecimento gets an empty text and
// may go as the correction.
std::string ProibicaoEvento(const Manifestacao& m, TipoManifestacao tipo) {
  if (tipo == TipoManifestacao::Ciencia)
    return m.conclusivos ? "a nota já tem manifestação conclusiva; a ciência não cabe mais" : "";
  if (m.conclusivos == 0) return {};
  if (m.conclusivos >= 2) return "a nota já teve a sua única retificação de manifestação; nenhum outro evento é aceito";
  const bool igual = (tipo == TipoManifestacao::Confirmacao && m.estado == EstadoManifestacao::Confirmada) ||
                     (tipo == TipoManifestacao::Desconhecimento && m.estado == EstadoManifestacao::Desconhecida) ||
                     (tipo == TipoManifestacao::NaoRealizada && m.estado == EstadoManifestacao::NaoRealizada);
  return igual ? "a nota já está com esta manifestação registrada" : "";
}

// Each fallback is tried only when the one before gave 0, MomentoXml's answer to a missing or
// malformed text. A date without time counts from midnight in Brasília.
std::int64_t AutorizacaoDoXml(const std::string& xml) {
  std::int64_t s = MomentoXml(TextoDe(xml, "dhRecbto"));
  if (!s) s = MomentoXml(TextoDe(xml, "dhEmi"));
  if (!s) s = MomentoXml(TextoDe(xml, "dEmi"));
  return s;
}

std::optional<int> DiasRestantes(std::int64_t autorizacao, std::int64_t agora) {
  if (autorizacao <= 0) return std::nullopt;
  const std::int64_t resta = autorizacao + std::int64_t{kDiasManifestacao} * 86400 - agora;
  // Rounds so that 0 still means in time: 170 days and 5 hours left give 170, a few hours give 0,
  // and one second too late gives -((1 + 86399) / 86400) = -1. Plain division would give 0 for the
  // whole first day overdue.
  return static_cast<int>(resta >= 0 ? resta / 86400 : -((-resta + 86399) / 86400));
}

std::string ProblemaNaJustificativa(const std::string& texto) {
  std::size_t letras = 0;
  // Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues the character before
  // it and adds nothing, so "não" counts 3 although it takes 4 bytes.
  for (unsigned char c : Aparado(texto)) letras += (c & 0xC0) != 0x80;
  if (letras < 15 || letras > 255)
    return "a justificativa de \"Operação não realizada\" deve ter de 15 a 255 caracteres (tem " +
           std::to_string(letras) + ")";
  return {};
}

// A key that fails its checks goes to `erros` and the others carry on. Database errors before the
// sending are not caught here and reach the caller, unlike in EnviarFila.
int EnviarConclusivo(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                     TipoManifestacao tipo, const std::string& justificativa, std::vector<std::string>& erros,
                     std::int64_t agora) {
  // Trimmed before the check so that the text measured is the text sent. For the other kinds
  // whatever the caller passed is dropped.
  const std::string just = tipo == TipoManifestacao::NaoRealizada ? Aparado(justificativa) : std::string();
  if (tipo == TipoManifestacao::NaoRealizada)
    if (const std::string p = ProblemaNaJustificativa(just); !p.empty()) {
      erros.push_back("Nada enviado: " + p + ".");
      return 0;
    }
  GarantirTabelasManifestacao(conexao);
  std::vector<Envio> envios;
  for (const auto& c : chaves) {
    if (const std::string p = ProblemaNaChave(c); !p.empty()) {
      erros.push_back("nota não manifestada: " + p + ".");
      continue;
    }
    const Manifestacao m = LerManifestacao(conexao, cliente.Cnpj(), c);
    if (const std::string p = ProibicaoEvento(m, tipo); !p.empty()) {
      erros.push_back(c + ": " + p + ".");
      continue;
    }
    // Ciência goes with sequence 1. A conclusive event takes the next number: 1 for the first, 2
    // for the correction, and ProibicaoEvento lets nothing beyond that through.
    envios.push_back({c, Conclusivo(tipo) ? m.conclusivos + 1 : 1});
  }
  int registradas = 0;
  EnviarLotes(
      cliente, envios, tipo, just,
      [&](const Envio& env, const RetornoEvento& ev) {
        try {
          app::Transacao t(conexao);
          RegistrarEvento(conexao, cliente.Cnpj(), env.chave, tipo, env.nSeq, ev.cStat, ev.xMotivo, agora);
          // Done within the transaction, so the queued entry leaves only together with the record
          // that replaces it. Ciência settles nothing and must leave a queued conclusive event
          // waiting.
          if (Conclusivo(tipo)) SairDaFila(conexao, env.chave);
          t.Confirmar();
          ++registradas;
        } catch (const std::exception& x) {
          erros.push_back(env.chave + ": registrado na SEFAZ, mas não anotado no banco (" + std::string(x.what()) + ").");
        }
      },
      [&](const Envio& env, const RetornoEvento& ev) {
        // Nothing is stored for a refusal here, as this event did not come from the queue; `erros`
        // is its only trace.
        erros.push_back(env.chave + ": " + std::to_string(ev.cStat) + " " + ev.xMotivo);
      },
      [&](const Envio& env, const std::string& motivo) { erros.push_back(env.chave + ": " + motivo); });
  return registradas;
}

}  // namespace dfe
