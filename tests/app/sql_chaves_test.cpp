// The keyset SQL of table datasets: the text and values built for each shape
// of order, reference row and filter, and, on both engines, that the rows
// those statements read are exactly the neighbours of every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "BancoDeTeste.h"
#include "app/ConexaoInterna.h"
#include "app/SqlChaves.h"

using app::FiltroSelecao;
using app::FormaSelecao;
using app::SqlComValores;

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// GoogleTest finds this through the argument's namespace, so it must stay in the global one, where
// QVariant lives, and not move into the unnamed namespace below. Null prints differently from an
// empty text.
void PrintTo(const QVariant& v, std::ostream* os) { *os << (v.isNull() ? "null" : v.toString().toStdString()); }

namespace {

// t(a text, b integer, k integer key), in the order a, b, k.
FormaSelecao Forma(std::size_t fixos, bool nulosExplicitos) {
  // Each term carries its expression, its position in the selected row, whether it can be null,
  // and its placeholder. Only k is never null, so it gets no blank handling in the SQL. fixos says
  // how many leading terms of the order the filter already pins to one value.
  FormaSelecao f;
  f.lista = "a, b, k";
  f.from = "t";
  f.chave = {{"k", 2, false, "?"}};
  f.ordem = {{"a", 0, true, "?"}, {"b", 1, true, "?"}, {"k", 2, false, "?"}};
  f.fixos = fixos;
  f.ordemAsc = app::OrdemSql(f.ordem, true, nulosExplicitos);
  f.ordemDesc = app::OrdemSql(f.ordem, false, nulosExplicitos);
  return f;
}

FiltroSelecao FiltroEmA(std::optional<QVariant> valor) {
  FiltroSelecao f;
  // No value at all means no filter, which is different from a value that is null.
  if (!valor) return f;
  f.colunas = {0};
  f.exprs = {"a"};
  f.valores = {*valor};
  return f;
}

const QVariant kNulo;

TEST(SqlChaves, OrdemComBrancosPrimeiro) {
  const auto f = Forma(0, false);
  EXPECT_EQ(f.ordemAsc, " ORDER BY 1 ASC, 2 ASC, 3 ASC");
  EXPECT_EQ(f.ordemDesc, " ORDER BY 1 DESC, 2 DESC, 3 DESC");
  const auto pg = Forma(0, true);
  // PostgreSQL puts nulls last in ascending order unless told otherwise, while SQLite puts them
  // first, so the explicit form gives both the same order. Descending is the exact reverse, and k
  // needs no clause because it is never null.
  EXPECT_EQ(pg.ordemAsc, " ORDER BY 1 ASC NULLS FIRST, 2 ASC NULLS FIRST, 3 ASC");
  EXPECT_EQ(pg.ordemDesc, " ORDER BY 1 DESC NULLS LAST, 2 DESC NULLS LAST, 3 DESC");
}

TEST(SqlChaves, VizinhasPorFormaDaLinhaEFiltro) {
  const QString asc = " ORDER BY 1 ASC, 2 ASC, 3 ASC LIMIT 4";
  const QString desc = " ORDER BY 1 DESC, 2 DESC, 3 DESC LIMIT 4";
  // ref holds a whole row in the order a, b, k. dir is 1 for the rows after it and -1 for those
  // before, and esperado lists the statements in the order they are to be read.
  struct Caso {
    const char* nome;
    std::vector<QVariant> ref;
    int dir;
    bool inclusivo;
    std::size_t fixos;
    FiltroSelecao filtro;
    std::vector<SqlComValores> esperado;
  };
  // Going forward from x, 2, 7 binds x three times (the outer bound, the greater-than and the
  // equality), then 2 and 7 twice each. The final 1=0 or 1=1 leaves out or admits the reference
  // row itself. A second statement appears when the range crosses between blanks and values of the
  // first free term: backwards from x the blank rows still follow, but backwards from a blank
  // nothing comes earlier, so one is enough.
  const Caso casos[] = {
      {"adiante de valores",
       {"x", 2, 7},
       1,
       false,
       0,
       {},
       {{"SELECT a, b, k FROM t WHERE 1=1 AND (a >= ? AND (a > ? OR (a = ? AND (b > ? OR (b = ? AND "
         "(k > ? OR (k = ? AND 1=0)))))))" + asc,
         {"x", "x", "x", 2, 2, 7, 7}}}},
      // Going back, the blanks of a nullable term come before its values.
      {"atrás de valores",
       {"x", 2, 7},
       -1,
       false,
       0,
       {},
       {{"SELECT a, b, k FROM t WHERE 1=1 AND (a <= ? AND (a < ? OR (a = ? AND (b < ? OR b IS NULL OR (b = ? AND "
         "(k < ? OR (k = ? AND 1=0)))))))" + desc,
         {"x", "x", "x", 2, 2, 7, 7}},
        {"SELECT a, b, k FROM t WHERE 1=1 AND (a IS NULL)" + desc, {}}}},
      {"adiante de brancos, inclusive",
       {kNulo, kNulo, 7},
       1,
       true,
       0,
       {},
       {{"SELECT a, b, k FROM t WHERE 1=1 AND (a IS NULL AND (b IS NOT NULL OR (b IS NULL AND "
         "(k > ? OR (k = ? AND 1=1)))))" + asc,
         {7, 7}},
        {"SELECT a, b, k FROM t WHERE 1=1 AND (a IS NOT NULL)" + asc, {}}}},
      {"atrás de branco",
       {kNulo, 2, 7},
       -1,
       false,
       0,
       {},
       {{"SELECT a, b, k FROM t WHERE 1=1 AND (a IS NULL AND (b < ? OR b IS NULL OR (b = ? AND "
         "(k < ? OR (k = ? AND 1=0)))))" + desc,
         {2, 2, 7, 7}}}},
      // The filter's values come first; its term is not part of the range.
      {"detalhe",
       {"x", 2, 7},
       1,
       false,
       1,
       FiltroEmA("x"),
       {{"SELECT a, b, k FROM t WHERE a = ? AND (b >= ? AND (b > ? OR (b = ? AND (k > ? OR (k = ? AND 1=0)))))" + asc,
         {"x", 2, 2, 2, 7, 7}}}},
      {"detalhe de mestre com texto vazio",
       {"", 2, 7},
       -1,
       false,
       1,
       FiltroEmA(QString("")),
       {{"SELECT a, b, k FROM t WHERE (a = ? OR a IS NULL) AND (b <= ? AND (b < ? OR (b = ? AND "
         "(k < ? OR (k = ? AND 1=0)))))" + desc,
         {QString(""), 2, 2, 2, 7, 7}},
        {"SELECT a, b, k FROM t WHERE (a = ? OR a IS NULL) AND (b IS NULL)" + desc, {QString("")}}}},
      {"mestre sem linha",
       {"x", 2, 7},
       1,
       false,
       1,
       [] {
         auto f = FiltroEmA(kNulo);
         // With no master row the filter binds nothing and becomes 1=0, so the values start
         // directly with those of the range.
         f.valores.clear();
         f.vazio = true;
         return f;
       }(),
       {{"SELECT a, b, k FROM t WHERE 1=0 AND (b >= ? AND (b > ? OR (b = ? AND (k > ? OR (k = ? AND 1=0)))))" + asc,
         {2, 2, 2, 7, 7}}}},
      {"filtro fixa a ordem inteira", {"x", 2, 7}, 1, false, 3, FiltroEmA("x"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = app::SqlVizinhas(Forma(c.fixos, false), c.filtro, c.ref, c.dir, c.inclusivo, 4);
    // Must stop the case on a mismatch, because the loop below indexes both lists by the same
    // position. When the filter fixes all three terms, both are empty.
    ASSERT_EQ(r.size(), c.esperado.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].sql, c.esperado[i].sql);
      EXPECT_EQ(r[i].valores, c.esperado[i].valores);
    }
  }
}

TEST(SqlChaves, BuscaEChave) {
  const auto forma = Forma(0, true);
  const auto filtro = FiltroEmA("x");
  const std::vector<QVariant> linha = {"x", 2, 7};

  // The whole row is passed, but only the key's position is taken from it, so 7 is bound after the
  // filter's x.
  auto r = app::SqlSelecao(forma, filtro, app::CondicaoChave(forma.chave, linha), 1, 1);
  EXPECT_EQ(r.sql, "SELECT a, b, k FROM t WHERE a = ? AND (k = ?) ORDER BY 1 ASC NULLS FIRST, 2 ASC NULLS FIRST, "
                   "3 ASC LIMIT 1");
  EXPECT_EQ(r.valores, (std::vector<QVariant>{"x", 7}));

  // A null searches blanks; an empty text also matches null.
  r = app::SqlBusca(forma, filtro, {"b", "a"}, {kNulo, QString("")}, false);
  EXPECT_EQ(r.sql, "SELECT a, b, k FROM t WHERE a = ? AND (b IS NULL AND (a = ? OR a IS NULL)) ORDER BY 1 ASC NULLS "
                   "FIRST, 2 ASC NULLS FIRST, 3 ASC LIMIT 1");
  EXPECT_EQ(r.valores, (std::vector<QVariant>{"x", QString("")}));

  // The last argument wraps the search in a subquery. On PostgreSQL OFFSET 0 keeps the planner
  // from merging it with the outer query, so the match is made first and only its rows are sorted.
  // SQLite does not accept OFFSET without LIMIT.
  r = app::SqlBusca(forma, {}, {"b"}, {2}, true);
  EXPECT_EQ(r.sql, "SELECT * FROM (SELECT a, b, k FROM t WHERE 1=1 AND (b = ?) OFFSET 0) s ORDER BY 1 ASC NULLS "
                   "FIRST, 2 ASC NULLS FIRST, 3 ASC LIMIT 1");
  EXPECT_EQ(r.valores, (std::vector<QVariant>{2}));
}

// Every row of a table full of blanks and repeated values as the reference,
// both ways, with and without its own position, several limits, with and
// without a master filter: the statements read exactly the rows a sort of
// the whole table puts next to it.
class VizinhasNoBanco : public teste::TesteNosMotores {};

TEST_P(VizinhasNoBanco, LeemOsVizinhosDeCadaLinha) {
  auto& impl = conexao().interno();
  conexao().Executar("CREATE TABLE t (a varchar(5), b integer, k integer, primary key (k))");
  const QVariant as[] = {kNulo, QString("x"), QString("y")};
  const QVariant bs[] = {kNulo, 1, 2};
  // Counts up to 18 over two rounds of nine combinations, giving keys from 99 down to 82, so each
  // pair of a and b occurs twice and the keys run against the order of insertion.
  int k = 0;
  for (int vez = 0; vez < 2; ++vez)
    for (const auto& a : as)
      for (const auto& b : bs) impl.Rodar("INSERT INTO t (a, b, k) VALUES (?, ?, ?)", {a, b, 100 - ++k}, true);

  const bool pg = GetParam() == app::Motor::PostgreSQL;
  auto todas = impl.Rodar("SELECT a, b, k FROM t", {}, false).linhas;
  // Null sorts below any value, and two nulls are equal, which std::sort needs for a consistent
  // order. The texts are single letters, so the engine's text order cannot disagree with this one.
  auto menor = [](const QVariant& x, const QVariant& y) {
    if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
    return x.typeId() == QMetaType::QString ? x.toString() < y.toString() : x.toLongLong() < y.toLongLong();
  };
  // Compares a, then b, then k. As k is unique no two rows tie, and each row has exactly one
  // correct list of neighbours.
  std::sort(todas.begin(), todas.end(), [&](const auto& l, const auto& r) {
    for (int i = 0; i < 3; ++i) {
      if (menor(l[i], r[i])) return true;
      if (menor(r[i], l[i])) return false;
    }
    return false;
  });

  // No master leaves all 18 rows; x and null leave six each, with the null master selecting the
  // rows whose a is blank.
  for (const std::optional<QVariant>& mestre : {std::optional<QVariant>{}, std::optional<QVariant>{QString("x")},
                                                std::optional<QVariant>{kNulo}}) {
    const auto forma = Forma(mestre ? 1 : 0, pg);
    const auto filtro = FiltroEmA(mestre);
    std::vector<std::vector<QVariant>> linhas;
    for (const auto& l : todas)
      if (!mestre || (mestre->isNull() ? l[0].isNull() : l[0] == *mestre)) linhas.push_back(l);
    ASSERT_EQ(linhas.size(), mestre ? 6u : 18u);
    for (std::size_t i = 0; i < linhas.size(); ++i)
      for (int dir : {1, -1})
        for (bool inclusivo : {false, true})
          for (int limite : {1, 3, 40}) {
            std::vector<int> esperado;
            // Signed, so that walking backwards can step to -1 and end the loop.
            const auto n = static_cast<std::ptrdiff_t>(linhas.size());
            for (auto j = static_cast<std::ptrdiff_t>(i) + (inclusivo ? 0 : dir);
                 j >= 0 && j < n && static_cast<int>(esperado.size()) < limite; j += dir)
              esperado.push_back(linhas[static_cast<std::size_t>(j)][2].toInt());
            std::vector<int> lido;
            // Each statement has its own limit, so two together may return more than asked. With a
            // limit of 3, one row from the first leaves room for two from the second, and the rest
            // is dropped. The limit of 40 exceeds the table and checks reading up to its end.
            for (const auto& sql : app::SqlVizinhas(forma, filtro, linhas[i], dir, inclusivo, limite)) {
              if (static_cast<int>(lido.size()) >= limite) break;
              for (const auto& l : impl.Rodar(sql.sql, sql.valores, false).linhas)
                if (static_cast<int>(lido.size()) < limite) lido.push_back(l[2].toInt());
            }
            EXPECT_EQ(lido, esperado) << "linha " << i << " dir " << dir << " inclusivo " << inclusivo << " limite "
                                      << limite << " mestre " << (mestre ? mestre->toString().toStdString() : "-");
          }
  }
}

KORVANE_NOS_MOTORES(VizinhasNoBanco);

}  // namespace
