// Table structures read from the engine's catalog, and values as the engine
// binds and returns them.
#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/ConexaoInterna.h"
#include "app/ConversaoValor.h"
#include "nfe/Erro.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace app {
namespace {

bool Contem(const std::string& t, const char* p) { return t.find(p) != std::string::npos; }

// Reads the digits right after the first parenthesis and stops at any other character:
// "varchar(60)" gives 60. No parenthesis, or no digit after it, gives 0, which ParaBruto takes as
// no known width.
int LarguraEntreParenteses(const std::string& tipo) {
  const auto a = tipo.find('(');
  if (a == std::string::npos) return 0;
  int n = 0;
  for (std::size_t i = a + 1; i < tipo.size() && tipo[i] >= '0' && tipo[i] <= '9'; ++i) n = n * 10 + (tipo[i] - '0');
  return n;
}

// A declared type (SQLite) or format_type() text (PostgreSQL) as a field kind.
void TipoDeclarado(const std::string& declarado, ColunaInfo& c) {
  // The first match wins, so the order of the tests decides the kind. "character varying(60)"
  // matches "char" and becomes Texto with width 60, while "bigint" falls through to Inteiro.
  const std::string t = nfe::texto::Minusculas(declarado);
  if (t.empty()) {
    c.tipo = TipoCampo::Texto;
  } else if (Contem(t, "char") || Contem(t, "string")) {
    c.tipo = TipoCampo::Texto;
    c.tamanho = LarguraEntreParenteses(t);
  } else if (Contem(t, "text") || Contem(t, "clob") || Contem(t, "memo")) {
    c.tipo = TipoCampo::Memo;
  } else if (Contem(t, "timestamp") || Contem(t, "datetime") || t.rfind("time", 0) == 0) {
    // Must come before the "date" test: "datetime" contains "date" too and would lose its time of
    // day. Plain "time" counts just at the start of the name.
    c.tipo = TipoCampo::DataHora;
  } else if (Contem(t, "date")) {
    c.tipo = TipoCampo::Data;
  } else if (Contem(t, "bool") || Contem(t, "logical")) {
    c.tipo = TipoCampo::Logico;
  } else if (Contem(t, "int")) {
    c.tipo = TipoCampo::Inteiro;
  } else if (Contem(t, "real") || Contem(t, "floa") || Contem(t, "doub")) {
    c.tipo = TipoCampo::Float;
  } else if (Contem(t, "numeric") || Contem(t, "decimal") || Contem(t, "money") || Contem(t, "bcd")) {
    c.tipo = TipoCampo::Moeda;
  } else if (Contem(t, "blob") || Contem(t, "bytea") || Contem(t, "binary") || Contem(t, "graphic")) {
    c.tipo = TipoCampo::Blob;
  } else {
    c.tipo = TipoCampo::Texto;
  }
}

// Year-first, zero-padded text sorts by date even where the engine compares it as plain text, as
// SQLite does. Milliseconds appear only when they are not zero: "2024-03-05 14:07:09", but
// "2024-03-05 14:07:09.250" a quarter of a second later. Without comHora the time is dropped.
QString TextoData(nfe::DataHora d, bool comHora) {
  const auto p = d.Partes();
  char buf[40];
  if (!comHora) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.ano, p.mes, p.dia);
  else if (p.milissegundo == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.ano, p.mes, p.dia, p.hora, p.minuto,
                  p.segundo, p.milissegundo);
  return QString::fromLatin1(buf);
}

}  // namespace

// Looks in the cache by lower-case name without extension, then reads the catalog of the engine in
// use. The result is shared and read-only, so a caller can hold it after the call. A table that is
// not found gives nullptr and is not cached, so one created later is found by the next call.
std::shared_ptr<const EstruturaTabela> Conexao::Impl::EstruturaSeExistir(std::string_view tabela) {
  const std::string semExt = SemExtensao(tabela);
  const std::string chave = nfe::texto::Minusculas(semExt);
  if (auto it = estruturas.find(chave); it != estruturas.end()) return it->second;

  auto e = std::make_shared<EstruturaTabela>();
  // Catalog reads are the store's own: they bypass the fault hook.
  auto falhaGuardada = std::move(falha);
  // A moved-from std::function holds an unspecified value, so the hook is emptied explicitly
  // before the first Rodar.
  falha = nullptr;
  // The destructor puts the hook back on each way out: the early nullptr returns, an exception
  // from Rodar and the normal end. It holds references, so falhaGuardada has to be declared before
  // it and outlive it.
  struct Restaura {
    std::function<bool(std::string_view)>& alvo;
    std::function<bool(std::string_view)>& guardada;
    ~Restaura() { alvo = std::move(guardada); }
  } restaura{falha, falhaGuardada};

  const QString nome = QString::fromStdString(chave);
  if (motor == Motor::SQLite) {
    // A temporary table of this connection hides a permanent one of the same
    // name, as it does in the connection's statements.
    const auto nomes = Rodar(QStringLiteral("SELECT name, temp FROM (SELECT name, type, 1 AS temp FROM sqlite_temp_master "
                                            "UNION ALL SELECT name, type, 0 FROM sqlite_master) "
                                            "WHERE type IN ('table','view') AND lower(name) = ? "
                                            "ORDER BY temp DESC, name = ? DESC"),
                             {nome, QString::fromStdString(semExt)}, false);
    if (nomes.linhas.empty()) return nullptr;
    e->nome = nomes.linhas[0][0].toString().toStdString();
    e->temporaria = nomes.linhas[0][1].toInt() == 1;
    // The schema argument picks the temporary or the permanent table when both carry this name.
    const auto cols = Rodar(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?) ORDER BY cid"),
                            {QString::fromStdString(e->nome), e->temporaria ? QStringLiteral("temp") : QStringLiteral("main")},
                            false);
    std::vector<std::pair<int, int>> pk;
    for (const auto& l : cols.linhas) {
      ColunaInfo c;
      c.nome = l[0].toString().toStdString();
      TipoDeclarado(l[1].toString().toStdString(), c);
      c.anulavel = l[2].toInt() == 0;
      // Runs before the push_back, while the size still equals this column's index.
      if (l[3].toInt() > 0) pk.emplace_back(l[3].toInt(), static_cast<int>(e->colunas.size()));
      e->colunas.push_back(std::move(c));
    }
    std::sort(pk.begin(), pk.end());
    for (auto [ordem, col] : pk) e->chavePrimaria.push_back(col);
    // An INTEGER key is the row id itself, numbered by the engine.
    if (e->chavePrimaria.size() == 1 && e->colunas[static_cast<std::size_t>(e->chavePrimaria[0])].tipo == TipoCampo::Inteiro) {
      auto& c = e->colunas[static_cast<std::size_t>(e->chavePrimaria[0])];
      c.tipo = TipoCampo::Autoinc;
      c.anulavel = false;
    }
  } else {
    // The connection's own temporary schema comes first, as in its statements.
    const auto nomes = Rodar(QStringLiteral("SELECT c.oid, c.relname, c.relnamespace = pg_my_temp_schema() AS temp "
                                            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                            "WHERE c.relkind IN ('r','p','v') AND (n.nspname = ANY (current_schemas(false)) "
                                            "OR c.relnamespace = pg_my_temp_schema()) "
                                            "AND lower(c.relname) = ? ORDER BY 3 DESC, c.relname = ? DESC LIMIT 1"),
                             {nome, nome}, false);
    if (nomes.linhas.empty()) return nullptr;
    // The later queries go by oid, so they read exactly the relation chosen here without searching
    // for the name again. It is bound as text and cast on the server.
    const QVariant oid = nomes.linhas[0][0].toString();
    e->nome = nomes.linhas[0][1].toString().toStdString();
    // A boolean can arrive as a real bool or as the text "t", so both forms are accepted.
    const QVariant& temp = nomes.linhas[0][2];
    e->temporaria = temp.typeId() == QMetaType::Bool ? temp.toBool() : temp.toString() == QLatin1String("t");
    const auto cols = Rodar(QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                                           "a.attidentity, COALESCE(pg_get_expr(d.adbin, d.adrelid), '') "
                                           "FROM pg_attribute a LEFT JOIN pg_attrdef d "
                                           "ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                           "WHERE a.attrelid = CAST(? AS oid) AND a.attnum > 0 AND NOT a.attisdropped "
                                           "ORDER BY a.attnum"),
                            {oid}, false);
    for (const auto& l : cols.linhas) {
      ColunaInfo c;
      c.nome = l[0].toString().toStdString();
      TipoDeclarado(l[1].toString().toStdString(), c);
      const QVariant& nn = l[2];
      c.anulavel = !(nn.typeId() == QMetaType::Bool ? nn.toBool() : nn.toString() == QLatin1String("t"));
      // attidentity is "a" for GENERATED ALWAYS, "d" for BY DEFAULT and empty otherwise; a serial
      // column instead has a default that starts with nextval(. An integer column with either
      // becomes Autoinc.
      const QString identidade = l[3].toString();
      if (c.tipo == TipoCampo::Inteiro &&
          (identidade == QLatin1String("a") || identidade == QLatin1String("d") ||
           l[4].toString().startsWith(QLatin1String("nextval("))))
        c.tipo = TipoCampo::Autoinc;
      e->colunas.push_back(std::move(c));
    }
    const auto pk = Rodar(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a "
                                         "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                                         "WHERE i.indrelid = CAST(? AS oid) AND i.indisprimary "
                                         "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
                          {oid}, false);
    for (const auto& l : pk.linhas) {
      // Matched by name because colunas leaves out dropped columns, so attnum minus one need not
      // be the index. The order of the query keeps the fields in key order.
      const std::string n = l[0].toString().toStdString();
      for (std::size_t i = 0; i < e->colunas.size(); ++i)
        if (e->colunas[i].nome == n) e->chavePrimaria.push_back(static_cast<int>(i));
    }
  }
  // Done once colunas is complete, so the stored positions are final.
  for (std::size_t i = 0; i < e->colunas.size(); ++i)
    e->porNome.emplace(nfe::texto::Minusculas(e->colunas[i].nome), static_cast<int>(i));
  // Stored last: an exception while reading leaves no half-built structure in the cache.
  estruturas.emplace(chave, e);
  return e;
}

// For callers that cannot go on without the table: nullptr becomes an nfe::Erro, so the returned
// pointer is never null.
std::shared_ptr<const EstruturaTabela> Conexao::Impl::Estrutura(std::string_view tabela) {
  auto e = EstruturaSeExistir(tabela);
  if (!e) throw nfe::Erro("Tabela não encontrada: " + SemExtensao(tabela));
  return e;
}

// Expects a value already converted to the column's kind, as Lote::Bruto does; any other
// alternative makes std::get throw std::bad_variant_access. An invalid QVariant stands for null.
QVariant Conexao::Impl::ParaBruto(const Valor& tipado, TipoCampo tipo, int largura) const {
  if (tipado.Nulo()) return {};
  const auto& d = tipado.dado();
  switch (tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo: {
      const std::string& t = std::get<std::string>(d);
      // Width 0: no width known, nothing is cut.
      const std::string_view cortado = largura > 0 ? nfe::utf8::Primeiros(t, static_cast<std::size_t>(largura)) : t;
      return QString::fromUtf8(cortado.data(), static_cast<qsizetype>(cortado.size()));
    }
    case TipoCampo::Blob: {
      const auto& s = std::get<std::string>(d);
      return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    }
    case TipoCampo::Float: return std::get<double>(d);
    case TipoCampo::Inteiro:
    case TipoCampo::Autoinc: return static_cast<qlonglong>(std::get<std::int64_t>(d));
    case TipoCampo::Data: return TextoData(std::get<nfe::DataHora>(d), false);
    case TipoCampo::DataHora: return TextoData(std::get<nfe::DataHora>(d), true);
    case TipoCampo::Logico:
      // SQLite has no boolean type, so it gets 1 or 0.
      if (motor == Motor::PostgreSQL) return std::get<bool>(d);
      return static_cast<qlonglong>(std::get<bool>(d) ? 1 : 0);
    // Passed as text, so the amount is not rounded by going through a double.
    case TipoCampo::Moeda: return QString::fromStdString(std::get<nfe::Moeda>(d).Texto(4));
  }
  return {};
}

// For values with no known column: the alternative the value holds decides the raw form, and no
// text is cut.
QVariant Conexao::Impl::BrutoNatural(const Valor& valor) const {
  struct V {
    Motor motor;
    QVariant operator()(std::monostate) const { return {}; }
    QVariant operator()(const std::string& t) const { return QString::fromStdString(t); }
    QVariant operator()(double x) const { return x; }
    QVariant operator()(std::int64_t i) const { return static_cast<qlonglong>(i); }
    QVariant operator()(nfe::Moeda m) const { return QString::fromStdString(m.TextoCurto()); }
    // A midnight value is written as a date alone: 2024-03-05 00:00 gives "2024-03-05".
    QVariant operator()(nfe::DataHora dh) const { return TextoData(dh, dh.SoHora().Valor() != 0); }
    QVariant operator()(bool b) const {
      if (motor == Motor::PostgreSQL) return b;
      return static_cast<qlonglong>(b ? 1 : 0);
    }
  };
  return std::visit(V{motor}, valor.dado());
}

// The reverse of ParaBruto. The driver's type is checked beside the column's kind, because SQLite
// can keep a value of one type in a column declared as another. Date and amount texts that cannot
// be read come back as null instead of raising.
Valor Conexao::Impl::DeBruto(const QVariant& bruto, TipoCampo tipo) const {
  if (!bruto.isValid() || bruto.isNull()) return {};
  const int id = bruto.typeId();
  const bool texto = id == QMetaType::QString;
  switch (tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
      if (id == QMetaType::Double) return nfe::FormatarNumero(bruto.toDouble(), "", localidade);
      return bruto.toString().toStdString();
    case TipoCampo::Blob: {
      const QByteArray b = bruto.toByteArray();
      return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    case TipoCampo::Float:
      if (texto) {
        const std::string s = bruto.toString().toStdString();
        // from_chars ignores the locale and expects a point as the decimal mark. It stops at the
        // first character that does not fit, so "12.5 kg" gives 12.5, and text without a leading
        // number leaves 0.
        double v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
      }
      return bruto.toDouble();
    case TipoCampo::Inteiro:
    case TipoCampo::Autoinc:
      // The cast drops the fraction toward zero: 7.9 gives 7.
      if (id == QMetaType::Double) return static_cast<std::int64_t>(bruto.toDouble());
      return static_cast<std::int64_t>(bruto.toLongLong());
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
      if (id == QMetaType::QDate) {
        const QDate q = bruto.toDate();
        // DePartes returns nothing for parts that form no date, and the value is then null.
        if (auto d = nfe::DataHora::DePartes(q.year(), q.month(), q.day())) return *d;
        return {};
      }
      if (id == QMetaType::QDateTime) {
        const QDateTime q = bruto.toDateTime();
        const QDate dd = q.date();
        const QTime t = q.time();
        if (auto d = nfe::DataHora::DePartes(dd.year(), dd.month(), dd.day(), t.hour(), t.minute(), t.second(),
                                             t.msec()))
          return tipo == TipoCampo::Data ? Valor(d->SoData()) : Valor(*d);
        return {};
      }
      if (texto) {
        try {
          const auto d = ValorParaDataHora(Valor(bruto.toString().toStdString()), localidade);
          if (d.Vazia()) return {};
          return tipo == TipoCampo::Data ? Valor(d.SoData()) : Valor(d);
        } catch (const nfe::ErroConversao&) {
          return {};  // a date another program wrote in a form we do not read
        }
      }
      return nfe::DataHora(bruto.toDouble());
    }
    case TipoCampo::Logico:
      if (texto) {
        const QString s = bruto.toString().toLower();
        // Text other than these three, compared in lower case, reads as false.
        return s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1");
      }
      return bruto.toBool();
    case TipoCampo::Moeda:
      if (texto) {
        if (auto m = nfe::Moeda::DeTexto(bruto.toString().toStdString())) return *m;
        return {};
      }
      // Doubles and integers go in separately, so a large integer is not rounded by passing
      // through a double.
      if (id == QMetaType::Double) return nfe::Moeda(bruto.toDouble());
      return nfe::Moeda(static_cast<std::int64_t>(bruto.toLongLong()));
  }
  return {};
}

}  // namespace app
