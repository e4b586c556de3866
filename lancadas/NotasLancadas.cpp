/*
 * Keeps one row per booked invoice in a single table: its searchable values and the XML it came
 * in. Guardar reads those values from the XML and inserts or updates by access key; Procurar
 * builds a query from the filled fields and gives rows without the XML; XmlGuardado fetches that
 * by key. Writing and searching share the same helpers for folding names and stripping
 * punctuation, so what is typed compares with what is stored. Until GrupoNotasLancadas has created
 * the table, Guardar refuses to write, while the two readers just find nothing.
 */
#include "lancadas/NotasLancadas.h"

#include <charconv>

#include "app/Consulta.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/Texto.h"

namespace lancadas {
namespace {

using app::CampoLeiaute;
using app::Coluna;
using app::TipoCampo;

// Built on the first call and shared after that. The statements below name their columns, so the
// order here need not match theirs.
const app::LeiauteTabela& Leiaute() {
  static const app::LeiauteTabela l = [] {
    return app::LeiauteTabela{"NotasLancadas",
                              kTabela,
                              {Coluna("CHAVE", TipoCampo::Texto, 44), Coluna("NUMERO", TipoCampo::Inteiro),
                               Coluna("SERIE", TipoCampo::Inteiro), Coluna("CNPJ_EMITENTE", TipoCampo::Texto, 14),
                               Coluna("NOME_EMITENTE", TipoCampo::Texto, 60),
                               // The name folded (accents, case), for searching on both engines alike.
                               Coluna("NOME_BUSCA", TipoCampo::Texto, 60), Coluna("EMISSAO", TipoCampo::DataHora),
                               Coluna("LANCADA_EM", TipoCampo::DataHora), Coluna("USUARIO", TipoCampo::Texto, 60),
                               Coluna("COMPRA", TipoCampo::Texto, 10), Coluna("FORNECEDOR", TipoCampo::Texto, 10),
                               Coluna("NOME_FORNECEDOR", TipoCampo::Texto, 60), app::ColunaMoeda("TOTAL", 15, 2),
                               Coluna("ORIGEM", TipoCampo::Texto, 20), Coluna("ARQUIVO", TipoCampo::Texto, 255),
                               // The bytes as received: an ISO-8859-1 file is not UTF-8 text.
                               Coluna("XML", TipoCampo::Blob)},
                              {"CHAVE"},
                              {"NUMERO", "CNPJ_EMITENTE", "EMISSAO", "LANCADA_EM"}};
  }();
  return l;
}

// The order is a contract with Guardar: its values are bound by position, these 13 first, then
// NOME_BUSCA and XML. A column added here needs its value at the same place there, a further
// placeholder in the INSERT and its own entry in the UPDATE.
constexpr std::string_view kColunasSemChave =
    "NUMERO, SERIE, CNPJ_EMITENTE, NOME_EMITENTE, EMISSAO, LANCADA_EM, USUARIO, COMPRA, FORNECEDOR, "
    "NOME_FORNECEDOR, TOTAL, ORIGEM, ARQUIVO";
// What a listed row reads. XML is left out, so listing 500 invoices does not fetch 500 files.
const std::string kColunas = "CHAVE, " + std::string(kColunasSemChave);

// Keeps ASCII letters and digits, letters in upper case: "12.345/0001" becomes "123450001".
// Blanks, punctuation and accented characters drop out, so the result can be empty and callers
// that search test for that.
std::string SoAlfanumericos(std::string_view t) {
  std::string r;
  for (char c : t)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) r += nfe::texto::Maiuscula(c);
  return r;
}

// Makes a "contains" pattern: "SILVA" becomes "%SILVA%". An empty text would give "%%", which
// matches any name or key that is not null, so callers add the condition only when there is text.
std::string Like(std::string_view t) {
  std::string r = "%";
  for (char c : t) {
    // A typed % or _ would be a wildcard; names and keys do not need them.
    if (c != '%' && c != '_') r += c;
  }
  return r + "%";
}

// Reads the row the query stands on without moving it. Each field named here has to be in
// kColunas.
NotaLancada LerLinha(app::Consulta& q) {
  NotaLancada n;
  n.chave = q.FieldByName("CHAVE").AsString();
  n.numero = static_cast<int>(q.FieldByName("NUMERO").AsInteger());
  n.serie = static_cast<int>(q.FieldByName("SERIE").AsInteger());
  n.cnpjEmitente = q.FieldByName("CNPJ_EMITENTE").AsString();
  n.nomeEmitente = q.FieldByName("NOME_EMITENTE").AsString();
  n.emissao = q.FieldByName("EMISSAO").AsDateTime();
  n.lancadaEm = q.FieldByName("LANCADA_EM").AsDateTime();
  n.usuario = q.FieldByName("USUARIO").AsString();
  n.compra = q.FieldByName("COMPRA").AsString();
  n.fornecedorCodigo = q.FieldByName("FORNECEDOR").AsString();
  n.fornecedorNome = q.FieldByName("NOME_FORNECEDOR").AsString();
  n.total = q.FieldByName("TOTAL").AsMoeda();
  n.origem = q.FieldByName("ORIGEM").AsString();
  n.arquivo = q.FieldByName("ARQUIVO").AsString();
  return n;
}

}  // namespace

// Version 1 creates the table from the layout. The last function tells the version from the
// database itself: 1 when the table is there, 0 when not.
const app::GrupoTabelas& GrupoNotasLancadas() {
  static const app::GrupoTabelas g{
      "notas_lancadas",
      {{1, "notas lançadas com o XML recebido", [](app::Conexao& c) { app::CriarTabela(c, Leiaute()); }}},
      [](app::Conexao& c) { return c.ExisteTabela(kTabela) ? 1 : 0; }};
  return g;
}

// Used for the stored NOME_BUSCA and for the typed supplier alike. A change to the folding would
// leave rows already stored folded the old way, and searches could miss them.
std::string TextoDeBusca(std::string_view texto) {
  return nfe::texto::Maiusculas(nfe::TextoParaXML(true, texto, true));
}

// Any failure leaves by exception. With several invoices in one XML, a bad key in the second is
// found after the first was written, so it is the caller's transaction that undoes the first.
void Guardar(app::Conexao& conexao, const Lancamento& l) {
  const std::string falha = "Não foi possível guardar o XML da nota lançada; nada foi lançado. ";
  if (l.xml.empty()) throw nfe::Erro(falha + "A nota não trouxe o seu XML.");
  // Both are asked: a registered version does not prove that the table still exists, nor the table
  // that its version is the expected one.
  const int versao = app::VersaoRegistrada(conexao, GrupoNotasLancadas().nome);
  if (versao != GrupoNotasLancadas().VersaoAtual() || !conexao.ExisteTabela(kTabela))
    throw nfe::Erro(falha + "A tabela das notas lançadas (" + kTabela + ") não está na versão " +
                    std::to_string(GrupoNotasLancadas().VersaoAtual()) +
                    " que este programa conhece: feche e abra o programa para criá-la ou atualize o programa.");
  // The list's columns come from the invoice itself, read from the very
  // bytes kept.
  nfe::TComponenteNFe componente(conexao.Localidade());
  try {
    componente.NotasFiscais.CarregarDeTexto(l.xml, l.arquivo);
  } catch (const std::exception& e) {
    throw nfe::Erro(falha + "O XML não pôde ser lido (" + e.what() + ").");
  }
  if (componente.NotasFiscais.Count() == 0) throw nfe::Erro(falha + "O XML não contém uma NF-e.");
  // Each invoice gets its own row, and each row keeps the whole XML: a file with two invoices is
  // stored twice, under two keys.
  for (int i = 0; i < componente.NotasFiscais.Count(); ++i) {
    const nfe::TNFe& n = componente.NotasFiscais[i].NFe;
    const std::string chave = nfe::ChaveLimpa(n.infNFe.ID);
    if (!nfe::ChaveValida(chave)) throw nfe::Erro(falha + "A nota não tem uma chave de acesso válida.");
    const std::string cnpj = SoAlfanumericos(n.Emit.CNPJCPF);
    // The 15 values in the order of kColunasSemChave, then NOME_BUSCA and XML. The key is missing
    // because its place differs: first in the INSERT, last in the UPDATE.
    std::vector<app::Valor> valores = {n.Ide.nNF,         n.Ide.serie,         cnpj,       n.Emit.xNome,
                                       n.Ide.dEmi,        l.quando,            l.usuario,  l.compra,
                                       l.fornecedorCodigo, l.fornecedorNome,   n.Total.ICMSTot.vNF, l.origem,
                                       l.arquivo,         TextoDeBusca(n.Emit.xNome), l.xml};
    // Booked again (the suite undid the purchase and the invoice came back):
    // the latest booking is the one that stands. Asked first, as a refused
    // insert would spoil the booking's transaction on PostgreSQL.
    const app::Valor ja =
        conexao.ValorUnico(std::string("SELECT CHAVE FROM ") + kTabela + " WHERE CHAVE = ?", {chave});
    if (ja.Nulo()) {
      // CHAVE leads the column list, so the key goes in front and makes 16 values for the 16
      // placeholders.
      valores.insert(valores.begin(), chave);
      conexao.Executar(std::string("INSERT INTO ") + kTabela + " (CHAVE, " + std::string(kColunasSemChave) +
                           ", NOME_BUSCA, XML) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       valores);
    } else {
      // Here the key answers the last placeholder, the one in the WHERE.
      valores.push_back(chave);
      conexao.Executar(std::string("UPDATE ") + kTabela +
                           " SET NUMERO = ?, SERIE = ?, CNPJ_EMITENTE = ?, NOME_EMITENTE = ?, EMISSAO = ?, "
                           "LANCADA_EM = ?, USUARIO = ?, COMPRA = ?, FORNECEDOR = ?, NOME_FORNECEDOR = ?, TOTAL = ?, "
                           "ORIGEM = ?, ARQUIVO = ?, NOME_BUSCA = ?, XML = ? WHERE CHAVE = ?",
                       valores);
    }
  }
}

// Each filled field adds a condition and its named value together, so the text and the parameters
// stay in step. What the operator typed travels only as a parameter, not in the SQL text. "1 = 1"
// lets each condition begin with AND.
std::vector<NotaLancada> Procurar(app::Conexao& conexao, const Busca& b, std::size_t limite) {
  if (!conexao.ExisteTabela(kTabela)) return {};
  std::string sql = std::string("SELECT ") + kColunas + " FROM " + kTabela + " WHERE 1 = 1";
  std::vector<std::pair<std::string, app::Valor>> valores;
  if (const std::string chave = SoAlfanumericos(b.chave); !chave.empty()) {
    // A whole key is looked up; part of one (the digits a person reads out) is searched.
    if (chave.size() == 44) {
      sql += " AND CHAVE = :chave";
      valores.emplace_back("chave", chave);
    } else {
      sql += " AND CHAVE LIKE :chave";
      valores.emplace_back("chave", Like(chave));
    }
  }
  if (const std::string_view numero = nfe::texto::Aparar(b.numero); !numero.empty()) {
    long long n = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), n);
    // The whole text must be used up: "00123" gives 123, while "12a" stops at the "a" and is
    // refused, as are "-5" and a number too large for long long.
    if (erro != std::errc() || fim != numero.data() + numero.size() || n < 0)
      throw nfe::Erro("O número da nota deve ter só algarismos (recebeu \"" + std::string(numero) + "\").");
    sql += " AND NUMERO = :numero";
    valores.emplace_back("numero", n);
  }
  // The parentheses keep the OR inside this one condition; without them a CNPJ match would bypass
  // the conditions joined by AND.
  if (const std::string nome = TextoDeBusca(b.fornecedor); !nome.empty()) {
    // The same text is tried as a CNPJ: "12.345" searches names for "12.345" and CNPJs for
    // "12345". Text with no letter or digit skips the CNPJ part, which would otherwise match them
    // all.
    const std::string cnpj = SoAlfanumericos(b.fornecedor);
    sql += " AND (NOME_BUSCA LIKE :nome";
    valores.emplace_back("nome", Like(nome));
    if (!cnpj.empty()) {
      sql += " OR CNPJ_EMITENTE LIKE :cnpj";
      valores.emplace_back("cnpj", Like(cnpj));
    }
    sql += ")";
  }
  const char* coluna = b.periodoPorLancamento ? "LANCADA_EM" : "EMISSAO";
  if (b.de) {
    sql += std::string(" AND ") + coluna + " >= :de";
    // The time is cut off, so the first day counts from midnight.
    valores.emplace_back("de", b.de->SoData());
  }
  if (b.ate) {
    // The whole last day: before the next one begins.
    sql += std::string(" AND ") + coluna + " < :ate";
    // With a last day of 31/03 the bound is 01/04 at midnight, so a booking at 31/03 23:59 is
    // still found.
    valores.emplace_back("ate", b.ate->SoData().MaisDias(1));
  }
  // The key settles ties, so invoices booked at the same moment keep a steady order.
  sql += " ORDER BY LANCADA_EM DESC, CHAVE";
  app::Consulta q(conexao);
  q.SetSQL(sql);
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValor(valor);
  q.Open();
  std::vector<NotaLancada> r;
  // The SQL carries no limit; reading stops once `limite` rows are held, and the order above makes
  // those the newest.
  for (; !q.Eof() && r.size() < limite; q.Next()) r.push_back(LerLinha(q));
  return r;
}

// The key may come with blanks or punctuation; it is stripped before the lookup. A missing table
// and an unknown key both give nothing, so the caller cannot tell them apart.
std::optional<std::string> XmlGuardado(app::Conexao& conexao, std::string_view chave) {
  if (!conexao.ExisteTabela(kTabela)) return std::nullopt;
  app::Consulta q(conexao);
  q.SetSQL(std::string("SELECT XML FROM ") + kTabela + " WHERE CHAVE = :chave");
  q.ParamByName("chave").SetAsString(SoAlfanumericos(chave));
  q.Open();
  if (q.Eof()) return std::nullopt;
  return q.FieldByName("XML").AsString();
}

}  // namespace lancadas
