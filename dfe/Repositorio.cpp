/*
 * Keeps in the database, for each CNPJ, the invoices that DF-e distribution delivered, the
 * position and lease of the query cycle, and the documents that could not be read. GarantirTabelas
 * creates or upgrades the three tables through GrupoDfe and has to run first; apart from
 * Situacoes, the queries below take the tables for granted. TomarControle gives the control row to
 * one owner for a time, and GravarControle and LiberarControle then act just for that owner.
 * Registrar turns a delivered item into an insert or an update, and the Marcar methods later move
 * its situation on by conditional updates, so a late call cannot undo a cancellation.
 */
#include "dfe/Repositorio.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <set>

#include "app/Consulta.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"
#include "app/VersaoTabelas.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

namespace dfe {
namespace {

using app::CampoLeiaute;
using app::Coluna;
using app::TipoCampo;

// One row per CNPJ. The two time columns hold the text of TextoUtc, which is exactly 20
// characters, so the lease can be compared inside SQL.
const app::LeiauteTabela& LeiauteControle() {
  static const app::LeiauteTabela l{"DfeControle",
                                    "DFE_CONTROLE",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("ULTNSU", TipoCampo::Texto, 15),
                                     Coluna("PROXIMA_CONSULTA", TipoCampo::Texto, 20),
                                     Coluna("ULTIMO_CSTAT", TipoCampo::Inteiro),
                                     Coluna("ULTIMO_MOTIVO", TipoCampo::Texto, 255),
                                     Coluna("DONO", TipoCampo::Texto, 80),
                                     Coluna("ARRENDADO_ATE", TipoCampo::Texto, 20)},
                                    {"CNPJ"},
                                    {}};
  return l;
}

// The key is CNPJ plus CHAVE, so the same invoice can be held once for each of several CNPJs.
// SITUACAO stores the codes of CodigoSituacao, the longest being "manifestada" with 11 of the 12
// characters. The CIENCIA columns are not in kColunas, so LerLinha does not read them.
const app::LeiauteTabela& LeiauteDocumento() {
  static const app::LeiauteTabela l{"DfeDocumento",
                                    "DFE_DOCUMENTO",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("CHAVE", TipoCampo::Texto, 44),
                                     Coluna("NSU", TipoCampo::Texto, 15),
                                     Coluna("ESQUEMA", TipoCampo::Texto, 40),
                                     Coluna("CNPJ_EMITENTE", TipoCampo::Texto, 14),
                                     Coluna("NOME_EMITENTE", TipoCampo::Texto, 60),
                                     Coluna("NUMERO", TipoCampo::Texto, 9),
                                     Coluna("EMISSAO", TipoCampo::DataHora),
                                     app::ColunaMoeda("TOTAL", 15, 2),
                                     Coluna("SITUACAO", TipoCampo::Texto, 12),
                                     Coluna("XML", TipoCampo::Memo),
                                     Coluna("CIENCIA_CSTAT", TipoCampo::Inteiro),
                                     Coluna("CIENCIA_MOTIVO", TipoCampo::Texto, 255)},
                                    {"CNPJ", "CHAVE"},
                                    {"CNPJ;SITUACAO"}};
  return l;
}

// Keyed by NSU, with no CHAVE column, because an entry here stands for a document whose content
// gave no usable data.
const app::LeiauteTabela& LeiauteIlegivel() {
  static const app::LeiauteTabela l{"DfeIlegivel",
                                    "DFE_ILEGIVEL",
                                    {Coluna("CNPJ", TipoCampo::Texto, 14),
                                     Coluna("NSU", TipoCampo::Texto, 15),
                                     Coluna("ESQUEMA", TipoCampo::Texto, 40),
                                     Coluna("MOTIVO", TipoCampo::Texto, 255),
                                     Coluna("RECEBIDO", TipoCampo::Texto, 20)},
                                    {"CNPJ", "NSU"},
                                    {}};
  return l;
}

// The columns a table made by an older version lacks, added in place
// (only plain text and integer columns were ever added).
void GarantirColunas(app::Conexao& conexao, const app::LeiauteTabela& l) {
  std::vector<std::string> existentes;
  for (auto n : conexao.ColunasDaTabela(l.tabela)) {
    // The layouts name their columns in upper case, while the database may report them otherwise;
    // without this an existing column would look missing. The cast keeps toupper defined for
    // characters above 127.
    for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    existentes.push_back(std::move(n));
  }
  for (const auto& c : l.campos) {
    if (std::find(existentes.begin(), existentes.end(), c.nome) != existentes.end()) continue;
    // DONO becomes VARCHAR(80) and CIENCIA_CSTAT becomes INTEGER. The column is added without a
    // default, so existing rows hold NULL there; that is why TomarControle and ResumosSemCiencia
    // test for NULL as well as for an empty or zero value.
    const std::string tipo = c.tipo == TipoCampo::Inteiro ? "INTEGER" : "VARCHAR(" + std::to_string(c.tamanho) + ")";
    try {
      conexao.Executar("ALTER TABLE " + l.tabela + " ADD COLUMN " + c.nome + " " + tipo);
    } catch (const nfe::Erro&) {
      // Another workstation may have added it in the meantime.
      const auto agora = conexao.ColunasDaTabela(l.tabela);
      // The column list, read again, decides whether the error matters: if the column is there now
      // the work is done, otherwise the original error goes on to the caller.
      bool tem = false;
      for (const auto& n : agora) tem = tem || nfe::texto::Minusculas(n) == nfe::texto::Minusculas(c.nome);
      if (!tem) throw;
    }
  }
}

// An absent value is stored as NULL, which LerLinha turns back into an absent one, so a missing
// total is never confused with a total of zero.
app::Valor Opcional(const std::optional<nfe::Moeda>& m) { return m ? app::Valor(*m) : app::Valor(); }
app::Valor Opcional(const std::optional<nfe::DataHora>& d) { return d ? app::Valor(*d) : app::Valor(); }

// Expects a query positioned on a row and selecting all of kColunas. A situation code it does not
// know is read as Resumo, whereas Situacoes leaves such a row out.
Documento LerLinha(app::Consulta& q) {
  Documento d;
  d.cnpj = q.FieldByName("CNPJ").AsString();
  d.chave = q.FieldByName("CHAVE").AsString();
  d.nsu = q.FieldByName("NSU").AsString();
  d.esquema = q.FieldByName("ESQUEMA").AsString();
  d.cnpjEmitente = q.FieldByName("CNPJ_EMITENTE").AsString();
  d.nomeEmitente = q.FieldByName("NOME_EMITENTE").AsString();
  d.numero = q.FieldByName("NUMERO").AsString();
  if (!q.FieldByName("EMISSAO").AsValor().Nulo()) d.emissao = q.FieldByName("EMISSAO").AsDateTime();
  if (!q.FieldByName("TOTAL").AsValor().Nulo()) d.total = q.FieldByName("TOTAL").AsMoeda();
  d.situacao = SituacaoDoCodigo(q.FieldByName("SITUACAO").AsString()).value_or(Situacao::Resumo);
  d.xml = q.FieldByName("XML").AsString();
  return d;
}

// The two INSERT statements in Registrar pass eleven values in exactly this order, so a column
// added or moved here must be changed there and in LerLinha too.
constexpr const char* kColunas =
    "CNPJ, CHAVE, NSU, ESQUEMA, CNPJ_EMITENTE, NOME_EMITENTE, NUMERO, EMISSAO, TOTAL, SITUACAO, XML";

}  // namespace

// These codes are stored in rows and compared in SQL, so changing one would leave existing rows
// unmatched.
std::string CodigoSituacao(Situacao s) {
  switch (s) {
    case Situacao::Resumo: return "resumo";
    case Situacao::Completa: return "completa";
    case Situacao::Cancelada: return "cancelada";
    case Situacao::Manifestada: return "manifestada";
    case Situacao::Lancada: return "lancada";
  }
  return {};
}

// Finds the inverse by trying each situation against CodigoSituacao, with an exact match of case.
// A new situation must join this list as well, or its rows would be read as Resumo by LerLinha.
std::optional<Situacao> SituacaoDoCodigo(const std::string& c) {
  for (Situacao s : {Situacao::Resumo, Situacao::Completa, Situacao::Cancelada, Situacao::Manifestada, Situacao::Lancada})
    if (CodigoSituacao(s) == c) return s;
  return std::nullopt;
}

std::string NomeSituacao(Situacao s) {
  switch (s) {
    case Situacao::Resumo: return "Resumo";
    case Situacao::Completa: return "Completa";
    case Situacao::Cancelada: return "Cancelada";
    case Situacao::Manifestada: return "Ciência manifestada";
    case Situacao::Lancada: return "Lançada";
  }
  return {};
}

// Zero or a negative time means "none" and gives an empty text. For example, 86400 gives
// "1970-01-02T00:00:00Z". The fixed width with the largest unit first is what makes text order
// equal time order.
std::string TextoUtc(std::int64_t segundos) {
  if (segundos <= 0) return {};
  const std::time_t t = static_cast<std::time_t>(segundos);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return b;
}

// Inverse of TextoUtc: an empty text or one of another length or form gives 0, the same "none"
// that TextoUtc writes as empty.
std::int64_t SegundosUtc(const std::string& texto) {
  if (texto.size() != 20) return 0;
  std::tm tm{};
  if (!strptime(texto.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) return 0;
  // timegm reads the fields as UTC; mktime would shift the result by the workstation's time zone.
  return static_cast<std::int64_t>(timegm(&tm));
}

// Version 1 is the layout the first DF-e release wrote; version 2 added the
// control row's lease, the Ciência's answer on each document and the table of
// unreadable documents.
const std::vector<std::string> kColunasDaVersao2 = {"DONO", "ARRENDADO_ATE", "CIENCIA_CSTAT", "CIENCIA_MOTIVO"};

// Derives the version 1 layout from the current one by dropping the four names above. The key and
// indexes are copied unchanged, which works because none of the four columns takes part in them.
app::LeiauteTabela SemColunasDaVersao2(const app::LeiauteTabela& l) {
  app::LeiauteTabela v1 = l;
  v1.campos.clear();
  for (const auto& c : l.campos)
    if (std::find(kColunasDaVersao2.begin(), kColunasDaVersao2.end(), c.nome) == kColunasDaVersao2.end())
      v1.campos.push_back(c);
  return v1;
}

// On an empty database step 1 creates the control and document tables without the four later
// columns, and step 2 adds those and creates DFE_ILEGIVEL. Both steps look at what exists before
// changing it, so repeating one after an interruption is harmless.
const app::GrupoTabelas& GrupoDfe() {
  static const app::GrupoTabelas g{
      "dfe",
      {{1, "controle e documentos da distribuição",
        [](app::Conexao& c) {
          for (const auto* l : {&LeiauteControle(), &LeiauteDocumento()})
            if (!c.ExisteTabela(l->tabela)) app::CriarTabela(c, SemColunasDaVersao2(*l));
        }},
       {2, "arrendamento do controle, resposta da ciência e documentos ilegíveis",
        [](app::Conexao& c) {
          // Adds only what is missing: a database of a build between the two
          // layouts may hold part of it.
          for (const auto* l : {&LeiauteControle(), &LeiauteDocumento()})
            if (c.ExisteTabela(l->tabela)) GarantirColunas(c, *l);
            else app::CriarTabela(c, *l);
          if (!c.ExisteTabela(LeiauteIlegivel().tabela)) app::CriarTabela(c, LeiauteIlegivel());
        }}},
      // Tables written before versions were recorded are those of version 1
      // (or partly newer: step 2 adds only what they lack).
      [](app::Conexao& c) { return c.ExisteTabela(LeiauteControle().tabela) ? 1 : 0; }};
  return g;
}

void Repositorio::GarantirTabelas() { app::AtualizarTabelas(conexao_, GrupoDfe()); }

// Returns nothing when the CNPJ has no control row yet. The lease columns are left out: who holds
// the row is decided in TomarControle's UPDATE, not from a value read earlier.
std::optional<Controle> Repositorio::LerControle(const std::string& cnpj) {
  app::Consulta q(conexao_);
  q.SetSQL("SELECT CNPJ, ULTNSU, PROXIMA_CONSULTA, ULTIMO_CSTAT, ULTIMO_MOTIVO FROM DFE_CONTROLE WHERE CNPJ = :cnpj");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.Open();
  if (q.Eof()) return std::nullopt;
  Controle c;
  c.cnpj = cnpj;
  c.ultNSU = q.FieldByName("ULTNSU").AsString();
  // An empty position means the start, the same fifteen zeros that TomarControle inserts.
  if (c.ultNSU.empty()) c.ultNSU = std::string(15, '0');
  c.proximaConsulta = SegundosUtc(q.FieldByName("PROXIMA_CONSULTA").AsString());
  c.ultimoCStat = static_cast<int>(q.FieldByName("ULTIMO_CSTAT").AsInteger());
  c.ultimoMotivo = q.FieldByName("ULTIMO_MOTIVO").AsString();
  return c;
}

// Returns true when `dono` holds the row until `ate`. If A holds it until 12:10, B asking at 12:05
// changes no row and gets false; at 12:11 the lease has expired and B takes it. A itself can renew
// at any time, since its own name matches. A lease ending exactly at `agora` still counts as held.
bool Repositorio::TomarControle(const std::string& cnpj, const std::string& dono, std::int64_t agora, std::int64_t ate) {
  if (!LerControle(cnpj)) {
    try {
      // The new row has an empty DONO, so creating it takes no lease; the UPDATE below must still
      // win it.
      conexao_.Executar("INSERT INTO DFE_CONTROLE (CNPJ, ULTNSU, PROXIMA_CONSULTA, ULTIMO_CSTAT, ULTIMO_MOTIVO, DONO, "
                        "ARRENDADO_ATE) VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {cnpj, std::string(15, '0'), std::string(), 0, std::string(), std::string(), std::string()});
    } catch (const app::ErroChaveDuplicada&) {
      // Another workstation created it first: the lease below decides.
    }
  }
  // One statement decides between workstations: the engine runs it alone.
  // Times are compared as stored ("AAAA-MM-DDThh:mm:ssZ" sorts as it reads).
  return conexao_.Executar("UPDATE DFE_CONTROLE SET DONO = ?, ARRENDADO_ATE = ? WHERE CNPJ = ? AND (DONO IS NULL OR "
                           "DONO = '' OR DONO = ? OR ARRENDADO_ATE IS NULL OR ARRENDADO_ATE < ?)",
                           {dono, TextoUtc(ate), cnpj, dono, TextoUtc(agora)}) == 1;
}

// The owner condition matters when a lease expired and another workstation took the row: the late
// release then changes nothing instead of freeing the new holder's lease.
void Repositorio::LiberarControle(const std::string& cnpj, const std::string& dono) {
  conexao_.Executar("UPDATE DFE_CONTROLE SET DONO = ?, ARRENDADO_ATE = ? WHERE CNPJ = ? AND DONO = ?",
                    {std::string(), std::string(), cnpj, dono});
}

// Returns false when `dono` no longer owns the row, and the position saved by the new owner stays
// untouched. The test is on the name, not on the expiry, so an expired lease that nobody took over
// can still save.
bool Repositorio::GravarControle(const Controle& c, const std::string& dono) {
  return conexao_.Executar("UPDATE DFE_CONTROLE SET ULTNSU = ?, PROXIMA_CONSULTA = ?, ULTIMO_CSTAT = ?, ULTIMO_MOTIVO = ? "
                           "WHERE CNPJ = ? AND DONO = ?",
                           {c.ultNSU, TextoUtc(c.proximaConsulta), c.ultimoCStat, c.ultimoMotivo, c.cnpj, dono}) == 1;
}

// The first record of an NSU stays: when a query delivers the same document again, its reason and
// time of receipt are not changed.
void Repositorio::RegistrarIlegivel(const std::string& cnpj, const DocZip& doc, const std::string& motivo) {
  if (!conexao_.ValorUnico("SELECT NSU FROM DFE_ILEGIVEL WHERE CNPJ = ? AND NSU = ?", {cnpj, doc.nsu}).Nulo()) return;
  const auto agora = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  conexao_.Executar("INSERT INTO DFE_ILEGIVEL (CNPJ, NSU, ESQUEMA, MOTIVO, RECEBIDO) VALUES (?, ?, ?, ?, ?)",
                    {cnpj, doc.nsu, doc.schema, motivo, TextoUtc(agora)});
}

std::vector<Repositorio::Ilegivel> Repositorio::Ilegiveis(const std::string& cnpj) {
  app::Consulta q(conexao_);
  q.SetSQL("SELECT NSU, ESQUEMA, MOTIVO FROM DFE_ILEGIVEL WHERE CNPJ = :cnpj ORDER BY NSU");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.Open();
  std::vector<Ilegivel> r;
  for (; !q.Eof(); q.Next())
    r.push_back({q.FieldByName("NSU").AsString(), q.FieldByName("ESQUEMA").AsString(), q.FieldByName("MOTIVO").AsString()});
  return r;
}

// With `recusadas` false, leaves out summaries that already have an answer noted by
// AnotarRecusaCiencia, so a refused ciência is not sent again on each cycle; with true, they come
// back for another attempt. Registrar inserts rows without CIENCIA_CSTAT, which is why NULL counts
// as unanswered.
std::vector<std::string> Repositorio::ResumosSemCiencia(const std::string& cnpj, bool recusadas) {
  app::Consulta q(conexao_);
  q.SetSQL(std::string("SELECT CHAVE FROM DFE_DOCUMENTO WHERE CNPJ = :cnpj AND SITUACAO = :situacao") +
           (recusadas ? "" : " AND (CIENCIA_CSTAT IS NULL OR CIENCIA_CSTAT = 0)") + " ORDER BY NSU, CHAVE");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.ParamByName("situacao").SetAsString(CodigoSituacao(Situacao::Resumo));
  q.Open();
  std::vector<std::string> r;
  for (; !q.Eof(); q.Next()) r.push_back(q.FieldByName("CHAVE").AsString());
  return r;
}

// The situation is left as it was, so a refused summary remains a summary and can still be listed
// by ResumosSemCiencia with `recusadas`.
void Repositorio::AnotarRecusaCiencia(const std::string& cnpj, const std::string& chave, int cStat, const std::string& motivo) {
  conexao_.Executar("UPDATE DFE_DOCUMENTO SET CIENCIA_CSTAT = ?, CIENCIA_MOTIVO = ? WHERE CNPJ = ? AND CHAVE = ?",
                    {cStat, motivo, cnpj, chave});
}

std::optional<Documento> Repositorio::Buscar(const std::string& cnpj, const std::string& chave) {
  app::Consulta q(conexao_);
  q.SetSQL(std::string("SELECT ") + kColunas + " FROM DFE_DOCUMENTO WHERE CNPJ = :cnpj AND CHAVE = :chave");
  q.ParamByName("cnpj").SetAsString(cnpj);
  q.ParamByName("chave").SetAsString(chave);
  q.Open();
  if (q.Eof()) return std::nullopt;
  return LerLinha(q);
}

// Looks across all CNPJs. A key with no row, or with an unknown situation code, is absent from the
// result, and before the tables exist the result is empty.
std::map<std::string, Situacao> Repositorio::Situacoes(const std::vector<std::string>& chaves) {
  std::map<std::string, Situacao> r;
  if (chaves.empty() || !conexao_.ExisteTabela("DFE_DOCUMENTO")) return r;
  const std::set<std::string> procuradas(chaves.begin(), chaves.end());
  // One pass over the keys and situations (no index leads with the key
  // alone), rather than one search per key.
  app::Consulta q(conexao_);
  q.SetSQL("SELECT CHAVE, SITUACAO FROM DFE_DOCUMENTO");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string chave = q.FieldByName("CHAVE").AsString();
    if (!procuradas.count(chave)) continue;
    const auto s = SituacaoDoCodigo(q.FieldByName("SITUACAO").AsString());
    if (!s) continue;
    // Cancelled for one CNPJ is cancelled for all.
    auto [it, novo] = r.emplace(chave, *s);
    // With one key booked under one CNPJ and cancelled under another, the result is Cancelada
    // whichever row comes first. In other cases the first row read stays.
    if (!novo && *s == Situacao::Cancelada) it->second = *s;
  }
  return r;
}

std::vector<Documento> Repositorio::Documentos(const std::string& cnpj, std::optional<Situacao> situacao) {
  app::Consulta q(conexao_);
  std::string sql = std::string("SELECT ") + kColunas + " FROM DFE_DOCUMENTO WHERE CNPJ = :cnpj";
  if (situacao) sql += " AND SITUACAO = :situacao";
  // CHAVE settles the order among invoices issued at the same moment, so the list does not shuffle
  // between calls.
  q.SetSQL(sql + " ORDER BY EMISSAO DESC, CHAVE");
  q.ParamByName("cnpj").SetAsString(cnpj);
  // The parameter exists only when the filter was added to the SQL above, so both conditions must
  // stay in step.
  if (situacao) q.ParamByName("situacao").SetAsString(CodigoSituacao(*situacao));
  q.Open();
  std::vector<Documento> r;
  for (; !q.Eof(); q.Next()) r.push_back(LerLinha(q));
  return r;
}

// Returns true when a row was inserted or changed, false when the item brought nothing to store.
// For one key, a summary inserts Resumo, the complete invoice then turns it into Completa, a
// repeated summary returns false, and a cancellation turns it into Cancelada. Events other than a
// cancellation are not stored.
bool Repositorio::Registrar(const std::string& cnpj, const DocZip& doc, const DadosDocumento& dados) {
  // Only a checked key reaches a row (and, later, a file name).
  if (!ChaveAceita(dados.chave)) return false;
  const bool invoice = dados.tipo == TipoDocumento::ResumoNFe || dados.tipo == TipoDocumento::NFeCompleta;
  if (!invoice && !dados.Cancelamento()) return false;
  const auto atual = Buscar(cnpj, dados.chave);

  if (dados.Cancelamento()) {
    if (atual) {
      if (atual->situacao == Situacao::Cancelada) return false;
      // The invoice's XML and ESQUEMA stay, so a complete invoice remains readable after its
      // cancellation; NSU becomes that of the cancellation. A booked row also loses Lancada here,
      // which is why CanceladasAposLancamento finds the purchase through NFE_IMPORTADA instead.
      conexao_.Executar("UPDATE DFE_DOCUMENTO SET SITUACAO = ?, NSU = ? WHERE CNPJ = ? AND CHAVE = ?",
                        {CodigoSituacao(Situacao::Cancelada), doc.nsu, cnpj, dados.chave});
      return true;
    }
    // Cancelled before anything else arrived: the key tells the emitter and number.
    std::string emitente = dados.chave.substr(6, 14), numero = dados.chave.substr(25, 9);
    // Strips leading zeros but keeps the last digit: "000000123" becomes "123". For "000000000"
    // the search finds nothing, the minimum limits the erase to 8 characters, and "0" remains.
    numero.erase(0, std::min(numero.find_first_not_of('0'), numero.size() - 1));
    // Name, issue date and total are not known yet, and the XML is the cancellation's own. If the
    // complete invoice arrives later, the UPDATE at the end fills them in and keeps the row
    // cancelled.
    conexao_.Executar("INSERT INTO DFE_DOCUMENTO (" + std::string(kColunas) + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {cnpj, dados.chave, doc.nsu, doc.schema, emitente, std::string(), numero, app::Valor(),
                       app::Valor(), CodigoSituacao(Situacao::Cancelada), doc.xml});
    return true;
  }

  const bool completa = dados.tipo == TipoDocumento::NFeCompleta;
  if (!atual) {
    conexao_.Executar("INSERT INTO DFE_DOCUMENTO (" + std::string(kColunas) + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {cnpj, dados.chave, doc.nsu, doc.schema, dados.cnpjEmitente, dados.nomeEmitente, dados.numero,
                       Opcional(dados.emissao), Opcional(dados.total),
                       CodigoSituacao(completa ? Situacao::Completa : Situacao::Resumo), doc.xml});
    return true;
  }
  if (!completa) return false;  // a summary tells nothing new about a known invoice
  // A prefix test, so a schema such as "procNFe_v4.00.xsd" matches whatever its version. A row
  // that already holds the complete invoice is left alone, unless it is cancelled; that one is
  // written again below and stays Cancelada.
  if (atual->esquema.rfind("procNFe", 0) == 0 && atual->situacao != Situacao::Cancelada) return false;
  // The complete invoice replaces the summary; a cancellation or a booking stays.
  Situacao nova = Situacao::Completa;
  // Resumo and Manifestada both move on to Completa.
  if (atual->situacao == Situacao::Cancelada || atual->situacao == Situacao::Lancada) nova = atual->situacao;
  conexao_.Executar("UPDATE DFE_DOCUMENTO SET NSU = ?, ESQUEMA = ?, CNPJ_EMITENTE = ?, NOME_EMITENTE = ?, NUMERO = ?, "
                    "EMISSAO = ?, TOTAL = ?, SITUACAO = ?, XML = ? WHERE CNPJ = ? AND CHAVE = ?",
                    {doc.nsu, doc.schema, dados.cnpjEmitente, dados.nomeEmitente, dados.numero, Opcional(dados.emissao),
                     Opcional(dados.total), CodigoSituacao(nova), doc.xml, cnpj, dados.chave});
  return true;
}

// Acts on a row still at Resumo. If the complete invoice or a cancellation arrived before the
// ciência's answer was noted, that later situation stays.
void Repositorio::MarcarManifestada(const std::string& cnpj, const std::string& chave) {
  conexao_.Executar("UPDATE DFE_DOCUMENTO SET SITUACAO = ? WHERE CNPJ = ? AND CHAVE = ? AND SITUACAO = ?",
                    {CodigoSituacao(Situacao::Manifestada), cnpj, chave, CodigoSituacao(Situacao::Resumo)});
}

// Moves just from Completa to Lancada. A cancelled or summary row is left as it is, and the caller
// gets no sign that nothing changed.
void Repositorio::MarcarLancada(const std::string& cnpj, const std::string& chave) {
  conexao_.Executar("UPDATE DFE_DOCUMENTO SET SITUACAO = ? WHERE CNPJ = ? AND CHAVE = ? AND SITUACAO = ?",
                    {CodigoSituacao(Situacao::Lancada), cnpj, chave, CodigoSituacao(Situacao::Completa)});
}

}  // namespace dfe
