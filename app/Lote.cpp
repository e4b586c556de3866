/*
 * Reads and writes many rows of one table with few statements. The reading methods return Registro
 * objects holding the raw values twice, as read and as current; Definir changes the current side
 * and flags the column. Incluir then writes the non-null values of new rows, and Alterar writes
 * the flagged columns of rows read earlier, using the values as read to find each row and to
 * notice that someone else changed it. The cursor in forma_ supplies the SQL pieces: column list,
 * table, order, key and version column. A call may run several statements, and nothing here undoes
 * the earlier ones when a later one throws.
 */
#include "app/Lote.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/ConexaoInterna.h"
#include "app/ConversaoValor.h"
#include "app/SqlChaves.h"
#include "app/TabelaCursor.h"
#include "nfe/Erro.h"

namespace app {
namespace {

// Bound values per statement, well under the engines' limits (SQLite 32766,
// PostgreSQL 65535). SQLite looks each placeholder up among the earlier ones
// while preparing (Qt hands it named ones), so its preparation grows with the
// square of the parameters: a few hundred per statement measured fastest.
std::size_t LimiteParametros(Motor motor) { return motor == Motor::SQLite ? 500 : 5000; }
// Keys per read: one IN list of this size plans as well as a short one.
constexpr std::size_t kChavesPorLeitura = 1000;

// An empty text is a value, not a null, so it is written as such and takes part in key searches.
bool Nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// One raw value as JSON, for PostgreSQL's json_populate_recordset: texts
// (and the dates and amounts the store passes as text) as strings, numbers
// with every digit a double needs, blobs in bytea's hex form.
void AcrescentarJson(std::string& s, const QVariant& v) {
  // Tested before the type switch: an invalid variant would otherwise reach the text branch and be
  // written as an empty string.
  if (Nulo(v)) {
    s += "null";
    return;
  }
  switch (v.typeId()) {
    case QMetaType::Bool: s += v.toBool() ? "true" : "false"; return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: s += std::to_string(v.toLongLong()); return;
    case QMetaType::Double: {
      const double d = v.toDouble();
      // Seventeen significant digits bring back the same double, so 0.1 travels as
      // 0.10000000000000001. JSON has no literal for NaN or the infinities; they go as strings,
      // which PostgreSQL accepts as input for a floating-point column.
      if (std::isfinite(d)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        s += buf;
      } else {
        s += std::isnan(d) ? "\"NaN\"" : (d > 0 ? "\"Infinity\"" : "\"-Infinity\"");
      }
      return;
    }
    // The backslash is escaped once for C++ and once for JSON: bytes 01 FF are sent as "\\x01ff",
    // which the server decodes to \x01ff, the form bytea reads.
    case QMetaType::QByteArray: s += "\"\\\\x" + v.toByteArray().toHex().toStdString() + "\""; return;
    default: break;
  }
  const QByteArray t = v.toString().toUtf8();
  s += '"';
  for (const char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      s += buf;
    } else {
      s += c;
    }
  }
  s += '"';
}

}  // namespace

// Tells whether a column was set, not whether its value differs: Definir flags a column even when
// it stores the value already there.
bool Registro::Modificado() const { return std::find(alterado.begin(), alterado.end(), true) != alterado.end(); }

// The order fields go through Coluna, so a misspelt name raises here and not at the first read.
// est_ has to be filled before that, because Coluna searches it.
Lote::Lote(Conexao& conexao, std::string_view tabela, std::string_view ordem)
    : conexao_(conexao), est_(conexao.interno().Estrutura(SemExtensao(tabela))) {
  forma_ = std::make_unique<CursorTabela>(conexao_, est_);
  std::vector<int> colunas;
  for (const auto& nome : SepararCampos(ordem)) colunas.push_back(Coluna(nome));
  forma_->DefinirOrdem(colunas);
}

// Destroying forma_ needs the full definition of CursorTabela, which this source file includes.
Lote::~Lote() = default;

// Turns a negative index into an exception, so the callers can cast the result to an unsigned
// index without checking it.
int Lote::Coluna(std::string_view campo) const {
  const int i = est_->Coluna(campo);
  if (i < 0) throw nfe::Erro("Campo '" + std::string(campo) + "' não encontrado em " + est_->nome + ".");
  return i;
}

// Converts to the column's type first and to the stored form second. Search keys take this path as
// well as new values, so both sides of a comparison have the same form. Only text columns pass
// their width; the others pass 0.
QVariant Lote::Bruto(int coluna, const Valor& valor) const {
  auto& impl = conexao_.interno();
  const ColunaInfo& c = est_->colunas[static_cast<std::size_t>(coluna)];
  return impl.ParaBruto(ConverterValor(valor, c.tipo, impl.localidade), c.tipo,
                        c.tipo == TipoCampo::Texto ? c.tamanho : 0);
}

Registro Lote::Novo() const {
  Registro r;
  // `atual` has a slot for every raw column the cursor selects, which can be more than the table's
  // own, whereas `alterado` covers only the table's. The slots start as invalid variants, so a
  // field never set counts as null in Incluir.
  r.atual.resize(static_cast<std::size_t>(forma_->ColunasBrutas()));
  r.alterado.assign(est_->colunas.size(), false);
  return r;
}

Valor Lote::Ler(const Registro& r, int coluna) const {
  return conexao_.interno().DeBruto(r.atual[static_cast<std::size_t>(coluna)],
                                    est_->colunas[static_cast<std::size_t>(coluna)].tipo);
}

// `original` is left alone on purpose: Alterar needs the values as read to locate the row and
// check it.
void Lote::Definir(Registro& r, int coluna, const Valor& valor) const {
  QVariant bruto = Bruto(coluna, valor);  // raises before anything changes
  r.atual[static_cast<std::size_t>(coluna)] = std::move(bruto);
  r.alterado[static_cast<std::size_t>(coluna)] = true;
}

// `chaves` must already be raw and without nulls. They are split over several SELECTs, so the
// order holds only within each one, and a key repeated in two different batches returns its rows
// twice. With no keys, no statement runs and the result is empty.
std::vector<Registro> Lote::Ler(const QString& condicao, std::vector<QVariant> parametros, int colunaChave,
                                const std::vector<QVariant>& chaves, std::size_t porLote) {
  const auto& forma = forma_->Forma();
  const QString chave = Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(colunaChave)].nome);
  std::vector<Registro> r;
  for (std::size_t inicio = 0; inicio < chaves.size(); inicio += porLote) {
    const std::size_t fim = std::min(chaves.size(), inicio + porLote);
    QString marcas;
    std::vector<QVariant> p;
    for (std::size_t i = inicio; i < fim; ++i) {
      if (i > inicio) marcas += QLatin1Char(',');
      marcas += QLatin1Char('?');
      p.push_back(chaves[i]);
    }
    // The fixed parameters follow the keys because placeholders are bound by position and the
    // extra condition comes after the IN list in the text.
    p.insert(p.end(), parametros.begin(), parametros.end());
    QString sql = QStringLiteral("SELECT ") + forma.lista + QStringLiteral(" FROM ") + forma.from +
                  QStringLiteral(" WHERE ") + chave + QStringLiteral(" IN (") + marcas + QLatin1Char(')');
    // The parentheses matter: LerDesde passes a condition made of ORs, which would otherwise
    // escape the key filter and return rows of other keys.
    if (!condicao.isEmpty()) sql += QStringLiteral(" AND (") + condicao + QLatin1Char(')');
    sql += forma.ordemAsc;
    for (auto& linha : conexao_.interno().Rodar(sql, p, false).linhas) {
      Registro reg;
      // The copy has to come before the move on the next line, which empties `linha`.
      reg.original = linha;
      reg.atual = std::move(linha);
      reg.alterado.assign(est_->colunas.size(), false);
      r.push_back(std::move(reg));
    }
  }
  return r;
}

std::vector<Registro> Lote::LerPorChaves(std::string_view campo, const std::vector<Valor>& chaves) {
  const int coluna = Coluna(campo);
  std::vector<QVariant> brutos;
  for (const auto& c : chaves) {
    QVariant b = Bruto(coluna, c);
    if (!Nulo(b)) brutos.push_back(std::move(b));
  }
  // Gives 500 keys per SELECT on SQLite and 1000 on PostgreSQL. Null keys were dropped above,
  // since IN never matches a null.
  return Ler({}, {}, coluna, brutos, std::min(kChavesPorLeitura, LimiteParametros(conexao_.motor())));
}

std::vector<Registro> Lote::LerPorChaves(std::string_view campoIgual, const Valor& igual, std::string_view campo,
                                         const std::vector<Valor>& chaves) {
  const int coluna = Coluna(campo);
  const int fixa = Coluna(campoIgual);
  std::vector<QVariant> brutos;
  for (const auto& c : chaves) {
    QVariant b = Bruto(coluna, c);
    if (!Nulo(b)) brutos.push_back(std::move(b));
  }
  std::vector<QVariant> p;
  const QString condicao = CondicaoIgual(Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(fixa)].nome),
                                         QStringLiteral("?"), Bruto(fixa, igual), p);
  // One place is kept for the fixed value: 499 keys plus 1 makes 500 on SQLite.
  return Ler(condicao, p, coluna, brutos, std::min(kChavesPorLeitura, LimiteParametros(conexao_.motor())) - 1);
}

// For each key, returns the rows dated `desde` or later, those without a date, and all rows of the
// last date before `desde`. With `desde` on the 10th and rows on the 2nd, 7th, 7th and 12th, both
// rows of the 7th and the one of the 12th come back, and the one of the 2nd does not.
std::vector<Registro> Lote::LerDesde(std::string_view campo, const std::vector<Valor>& chaves,
                                     std::string_view campoData, const Valor& desde) {
  const int coluna = Coluna(campo);
  const int data = Coluna(campoData);
  std::vector<QVariant> brutos;
  for (const auto& c : chaves) {
    QVariant b = Bruto(coluna, c);
    if (!Nulo(b)) brutos.push_back(std::move(b));
  }
  const QString tabela = Conexao::Impl::Aspas(est_->nome);
  const QString k = Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(coluna)].nome);
  const QString d = Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(data)].nome);
  // Inside the subquery the outer key is qualified with the table name; unqualified, it would
  // resolve to `anterior` itself, and the maximum would be taken over all keys.
  const QString condicao = d + QStringLiteral(" >= ? OR ") + d + QStringLiteral(" IS NULL OR ") + d +
                           QStringLiteral(" = (SELECT MAX(anterior.") + d + QStringLiteral(") FROM ") + tabela +
                           QStringLiteral(" AS anterior WHERE anterior.") + k + QStringLiteral(" = ") + tabela +
                           QLatin1Char('.') + k + QStringLiteral(" AND anterior.") + d + QStringLiteral(" < ?)");
  const QVariant limite = Bruto(data, desde);
  // The limit is bound twice, once for each comparison, hence the two places taken off the batch:
  // 498 keys on SQLite.
  return Ler(condicao, {limite, limite}, coluna, brutos, std::min(kChavesPorLeitura, LimiteParametros(conexao_.motor())) - 2);
}

// `gravadas`, when given, receives the rows in the order they were written, which follows the
// groups and not `linhas`. Rows are added only after their statement returned, so after an
// exception it lists those whose statements succeeded.
void Lote::Incluir(const std::vector<const Registro*>& linhas, std::vector<const Registro*>* gravadas) {
  auto& impl = conexao_.interno();
  const std::size_t n = est_->colunas.size();
  // Rows with the same fields set share one statement; a field left null is
  // left out, so the database's default applies as with a dataset's insert.
  std::map<std::vector<bool>, std::vector<const Registro*>> grupos;
  // Remembers the order in which the groups first appear, as the map sorts by its flags. If rows A
  // and C set the same fields and B others, A and C are written first, then B.
  std::vector<std::vector<bool>> ordem;
  for (const Registro* r : linhas) {
    std::vector<bool> presentes(n);
    for (std::size_t i = 0; i < n; ++i) presentes[i] = !Nulo(r->atual[i]);
    auto [it, novo] = grupos.try_emplace(presentes);
    if (novo) ordem.push_back(presentes);
    it->second.push_back(r);
  }
  const std::size_t limite = LimiteParametros(impl.motor);
  for (const auto& presentes : ordem) {
    const auto& grupo = grupos[presentes];
    std::vector<std::size_t> usadas;
    QString colunas;
    for (std::size_t i = 0; i < n; ++i) {
      if (!presentes[i]) continue;
      if (!usadas.empty()) colunas += QStringLiteral(", ");
      colunas += Conexao::Impl::Aspas(est_->colunas[i].nome);
      usadas.push_back(i);
    }
    const auto Gravadas = [&](std::size_t inicio, std::size_t fim) {
      if (gravadas) gravadas->insert(gravadas->end(), grupo.begin() + static_cast<std::ptrdiff_t>(inicio),
                                     grupo.begin() + static_cast<std::ptrdiff_t>(fim));
    };
    // A row with nothing set cannot name any column, and DEFAULT VALUES inserts just one row, so
    // each takes its own statement.
    if (usadas.empty()) {
      for (std::size_t l = 0; l < grupo.size(); ++l) {
        impl.Rodar(QStringLiteral("INSERT INTO ") + forma_->Forma().from + QStringLiteral(" DEFAULT VALUES"), {}, true,
                   &est_->nome);
        Gravadas(l, l + 1);
      }
      continue;
    }
    // A group of one row gains nothing from JSON and takes the VALUES form below. In the JSON form
    // the column list stands in both INSERT and SELECT, so unset columns still get their defaults
    // and not the nulls of the populated record.
    if (impl.motor == Motor::PostgreSQL && grupo.size() > 1) {
      // PostgreSQL: the rows travel as one JSON parameter the server turns
      // into rows of the table's own type. Thousands of separate parameters
      // would each be formatted and parsed, and the plan of a statement with
      // thousands of them costs more than the insert.
      const QString sql = QStringLiteral("INSERT INTO ") + forma_->Forma().from + QStringLiteral(" (") + colunas +
                          QStringLiteral(") SELECT ") + colunas + QStringLiteral(" FROM json_populate_recordset(NULL::") +
                          forma_->Forma().from + QStringLiteral(", ?)");
      constexpr std::size_t kLinhasPorJson = 2000;
      for (std::size_t inicio = 0; inicio < grupo.size(); inicio += kLinhasPorJson) {
        const std::size_t fim = std::min(grupo.size(), inicio + kLinhasPorJson);
        std::string json = "[";
        for (std::size_t l = inicio; l < fim; ++l) {
          json += l > inicio ? ",{" : "{";
          for (const std::size_t i : usadas) {
            if (i != usadas.front()) json += ',';
            AcrescentarJson(json, QString::fromStdString(est_->colunas[i].nome));
            json += ':';
            AcrescentarJson(json, grupo[l]->atual[i]);
          }
          json += '}';
        }
        json += ']';
        impl.Rodar(sql, {QString::fromStdString(json)}, true, &est_->nome);
        Gravadas(inicio, fim);
      }
      continue;
    }
    QString marcas = QStringLiteral("(?");
    for (std::size_t k = 1; k < usadas.size(); ++k) marcas += QStringLiteral(",?");
    marcas += QLatin1Char(')');
    // With 30 fields on SQLite, 500 / 30 gives 16 rows and 480 values per statement. The minimum
    // of 1 covers a row with more fields than the limit; a step of 0 would keep the loop below
    // from advancing.
    const std::size_t linhasPorComando = std::max<std::size_t>(1, limite / usadas.size());
    for (std::size_t inicio = 0; inicio < grupo.size(); inicio += linhasPorComando) {
      const std::size_t fim = std::min(grupo.size(), inicio + linhasPorComando);
      QString sql = QStringLiteral("INSERT INTO ") + forma_->Forma().from + QStringLiteral(" (") + colunas +
                    QStringLiteral(") VALUES ");
      std::vector<QVariant> p;
      p.reserve((fim - inicio) * usadas.size());
      for (std::size_t l = inicio; l < fim; ++l) {
        if (l > inicio) sql += QLatin1Char(',');
        sql += marcas;
        // Walks `usadas` in the same order that built the column list, which is what pairs each
        // value with its column.
        for (const std::size_t i : usadas) p.push_back(grupo[l]->atual[i]);
      }
      impl.Rodar(sql, p, true, &est_->nome);
      Gravadas(inicio, fim);
    }
  }
}

// Skips new rows and rows with nothing flagged. The records are const, so `original` still holds
// the old values afterwards: read a row again before changing it a second time, or the check may
// reject it. Joint updates run first and single ones after them, whatever their order in `linhas`.
void Lote::Alterar(const std::vector<const Registro*>& linhas) {
  auto& impl = conexao_.interno();
  const auto& forma = forma_->Forma();
  std::vector<const Registro*> umAUm;
  if (impl.motor == Motor::PostgreSQL && forma_->Versao() >= 0) {
    // PostgreSQL: the rows that change the same columns go in one UPDATE
    // joined with a JSON parameter (new values, key, version of each), as
    // the inserts do; one statement per row cost more than the rows.
    std::map<std::vector<bool>, std::vector<const Registro*>> grupos;
    std::vector<std::vector<bool>> ordem;
    for (const Registro* r : linhas) {
      if (r->Novo() || !r->Modificado()) continue;
      auto [it, novo] = grupos.try_emplace(r->alterado);
      if (novo) ordem.push_back(r->alterado);
      it->second.push_back(r);
    }
    for (const auto& alterado : ordem) {
      const auto& grupo = grupos[alterado];
      // Lone rows go to the one-by-one loop, where a plain UPDATE does the same check without
      // JSON.
      if (grupo.size() == 1) {
        umAUm.push_back(grupo.front());
        continue;
      }
      AlterarJuntos(grupo);
    }
  } else {
    for (const Registro* r : linhas)
      if (!r->Novo() && r->Modificado()) umAUm.push_back(r);
  }
  for (const Registro* r : umAUm) {
    std::vector<QVariant> p;
    QString sets;
    for (std::size_t i = 0; i < est_->colunas.size(); ++i) {
      if (!r->alterado[i]) continue;
      if (!sets.isEmpty()) sets += QStringLiteral(", ");
      sets += Conexao::Impl::Aspas(est_->colunas[i].nome) + QStringLiteral(" = ?");
      p.push_back(r->atual[i]);
    }
    // Built from the values as read, so a row whose key column is itself being changed is still
    // found.
    const SqlComValores chave = CondicaoChave(forma.chave, r->original);
    p.insert(p.end(), chave.valores.begin(), chave.valores.end());
    // Written only if the row still holds what was read: its version (xmin)
    // on PostgreSQL; every column on SQLite, which keeps no row version.
    QString versao;
    if (const int v = forma_->Versao(); v >= 0) {
      versao = QStringLiteral(" AND xmin = CAST(? AS xid)");
      p.push_back(r->original[static_cast<std::size_t>(v)]);
    } else {
      for (std::size_t i = 0; i < est_->colunas.size(); ++i) {
        // IS treats two nulls as equal; with = a row holding any null column would never match and
        // would look changed.
        versao += QStringLiteral(" AND ") + Conexao::Impl::Aspas(est_->colunas[i].nome) + QStringLiteral(" IS ?");
        p.push_back(r->original[i]);
      }
    }
    const QString sql = QStringLiteral("UPDATE ") + forma.from + QStringLiteral(" SET ") + sets +
                        QStringLiteral(" WHERE ") + chave.sql + versao;
    // No row affected means it was changed or deleted since it was read.
    if (impl.Rodar(sql, p, true, &est_->nome).afetadas == 0) throw ErroRegistroAlterado();
  }
}

// Needs a non-empty group whose rows all flag the same columns, since the SET list comes from the
// first one, and a version column, whose index is used unchecked. The same row must not appear
// twice: PostgreSQL updates it once, the count falls short and the call raises.
void Lote::AlterarJuntos(const std::vector<const Registro*>& grupo) {
  auto& impl = conexao_.interno();
  const auto& forma = forma_->Forma();
  const auto versao = static_cast<std::size_t>(forma_->Versao());
  // Here the row is addressed by its physical position, ctid, instead of by key columns. An update
  // moves the row, which is one more reason to use the value only together with the version.
  const bool porCtid = forma.chave.size() == 1 && forma.chave.front().expr == QStringLiteral("ctid");
  const auto& alterado = grupo.front()->alterado;
  QString sets;
  for (std::size_t i = 0; i < est_->colunas.size(); ++i) {
    if (!alterado[i]) continue;
    if (!sets.isEmpty()) sets += QStringLiteral(", ");
    const QString c = Conexao::Impl::Aspas(est_->colunas[i].nome);
    // The parentheses around v.n are required by PostgreSQL to reach a field of a composite value.
    sets += c + QStringLiteral(" = (v.n).") + c;
  }
  QString onde;
  if (porCtid) {
    onde = QStringLiteral("t.ctid = v.c");
  } else {
    for (const auto& k : forma.chave) {
      if (!onde.isEmpty()) onde += QStringLiteral(" AND ");
      onde += QStringLiteral("t.") + k.expr + QStringLiteral(" = (v.k).") + k.expr;
    }
  }
  // Written only where the row still has the version that was read.
  const QString sql = QStringLiteral("UPDATE ") + forma.from + QStringLiteral(" AS t SET ") + sets +
                      QStringLiteral(" FROM (SELECT json_populate_record(NULL::") + forma.from +
                      QStringLiteral(", j->'n') AS n, json_populate_record(NULL::") + forma.from +
                      QStringLiteral(", j->'k') AS k, CAST(j->>'c' AS tid) AS c, CAST(j->>'v' AS xid) AS x "
                                     "FROM json_array_elements(CAST(? AS json)) AS j) AS v WHERE ") +
                      onde + QStringLiteral(" AND t.xmin = v.x");
  constexpr std::size_t kLinhasPorJson = 2000;
  for (std::size_t inicio = 0; inicio < grupo.size(); inicio += kLinhasPorJson) {
    const std::size_t fim = std::min(grupo.size(), inicio + kLinhasPorJson);
    std::string json = "[";
    for (std::size_t l = inicio; l < fim; ++l) {
      const Registro& r = *grupo[l];
      // Each element has four parts: n the new values, k the key as read, c the ctid or null, v
      // the version. For example {"n":{"SALDO_ATU":7},"k":{"CODIGO":"12"},"c":null,"v":"815"}.
      json += l > inicio ? ",{\"n\":{" : "{\"n\":{";
      bool primeiro = true;
      for (std::size_t i = 0; i < est_->colunas.size(); ++i) {
        if (!alterado[i]) continue;
        if (!primeiro) json += ',';
        // A flag is needed because the first changed column need not be column 0.
        primeiro = false;
        AcrescentarJson(json, QString::fromStdString(est_->colunas[i].nome));
        json += ':';
        AcrescentarJson(json, r.atual[i]);
      }
      json += "},\"k\":{";
      if (!porCtid) {
        for (std::size_t k = 0; k < forma.chave.size(); ++k) {
          if (k) json += ',';
          const auto idx = static_cast<std::size_t>(forma.chave[k].idx);
          AcrescentarJson(json, QString::fromStdString(est_->colunas[idx].nome));
          json += ':';
          AcrescentarJson(json, r.original[idx]);
        }
      }
      json += "},\"c\":";
      // When the key is made of columns, c is null and the WHERE does not use it; with ctid it is
      // k that stays an empty object.
      AcrescentarJson(json, porCtid ? r.original[static_cast<std::size_t>(forma.chave.front().idx)] : QVariant());
      json += ",\"v\":";
      // The statement reads this with ->>, which yields text for a JSON number or string alike, so
      // the cast to xid works with either.
      AcrescentarJson(json, r.original[versao]);
      json += '}';
    }
    json += ']';
    // Every row must have been found with its version: one changed by
    // another workstation since it was read fails the whole booking.
    if (impl.Rodar(sql, {QString::fromStdString(json)}, true, &est_->nome).afetadas !=
        static_cast<int>(fim - inicio))
      throw ErroRegistroAlterado();
  }
}

}  // namespace app
