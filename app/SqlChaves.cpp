/*
 * Composes the SELECT texts that read rows of one table in a fixed order, with the values for
 * their placeholders. Filter and key tests are built as bare conditions, and SqlSelecao wraps them
 * into a whole statement; the neighbour reads and the plain search end there, while the isolated
 * search builds its own nested text. No state is kept between calls. Placeholders are matched by
 * position, so whoever joins two pieces of text must join their value lists in the same order. The
 * ORDER BY texts come ready in `forma`.
 */
#include "app/SqlChaves.h"

namespace app {
namespace {

bool Nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace

QString OrdemSql(const std::vector<TermoOrdem>& ordem, bool asc, bool nulosExplicitos) {
  QString r = QStringLiteral(" ORDER BY ");
  for (std::size_t i = 0; i < ordem.size(); ++i) {
    if (i) r += QStringLiteral(", ");
    // `idx` counts from 0 and SQL positions from 1: terms with idx 2 and 0 give "ORDER BY 3 ASC, 1
    // ASC". The SELECT list must therefore keep raw row order.
    r += QString::number(ordem[i].idx + 1);
    r += asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    if (nulosExplicitos && ordem[i].anulavel) r += asc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
  }
  return r;
}

QString CondicaoIgual(const QString& expr, const QString& marcador, const QVariant& valor,
                      std::vector<QVariant>& valores) {
  // IS NULL has no placeholder, so nothing is pushed; an extra value here would shift all the
  // later ones.
  if (Nulo(valor)) return expr + QStringLiteral(" IS NULL");
  valores.push_back(valor);
  // The marker appears once, so one value is enough. The parentheses keep this OR from splitting
  // the AND chain that callers build around it.
  if (valor.typeId() == QMetaType::QString && valor.toString().isEmpty())
    return QLatin1Char('(') + expr + QStringLiteral(" = ") + marcador + QStringLiteral(" OR ") + expr +
           QStringLiteral(" IS NULL)");
  return expr + QStringLiteral(" = ") + marcador;
}

SqlComValores CondicaoChave(const std::vector<TermoOrdem>& chave, const std::vector<QVariant>& linha) {
  SqlComValores r;
  for (const auto& t : chave) {
    if (!r.sql.isEmpty()) r.sql += QStringLiteral(" AND ");
    r.sql += t.expr + QStringLiteral(" = ") + t.marcador;
    // The comparison is a plain equality, so a key value that is null matches no row.
    r.valores.push_back(linha[static_cast<std::size_t>(t.idx)]);
  }
  return r;
}

SqlComValores CondicaoFiltro(const FiltroSelecao& filtro) {
  SqlComValores r;
  if (filtro.vazio) {
    r.sql = QStringLiteral("1=0");
    return r;
  }
  for (std::size_t i = 0; i < filtro.exprs.size(); ++i) {
    if (!r.sql.isEmpty()) r.sql += QStringLiteral(" AND ");
    r.sql += CondicaoIgual(filtro.exprs[i], QStringLiteral("?"), filtro.valores[i], r.valores);
  }
  // Always returning some condition lets callers append " AND (...)" without testing for an empty
  // WHERE.
  if (r.sql.isEmpty()) r.sql = QStringLiteral("1=1");
  return r;
}

SqlComValores SqlSelecao(const FormaSelecao& forma, const FiltroSelecao& filtro, const SqlComValores& condicao,
                         int dir, int limite) {
  SqlComValores r = CondicaoFiltro(filtro);
  r.sql = QStringLiteral("SELECT ") + forma.lista + QStringLiteral(" FROM ") + forma.from + QStringLiteral(" WHERE ") +
          r.sql;
  if (!condicao.sql.isEmpty()) {
    // Without the parentheses, an OR in `condicao` would let through rows that fail the filter.
    r.sql += QStringLiteral(" AND (") + condicao.sql + QLatin1Char(')');
    r.valores.insert(r.valores.end(), condicao.valores.begin(), condicao.valores.end());
  }
  r.sql += dir >= 0 ? forma.ordemAsc : forma.ordemDesc;
  r.sql += QStringLiteral(" LIMIT ") + QString::number(limite);
  return r;
}

SqlComValores SqlBusca(const FormaSelecao& forma, const FiltroSelecao& filtro, const std::vector<QString>& exprs,
                       const std::vector<QVariant>& valores, bool isolar) {
  SqlComValores cond;
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    if (!cond.sql.isEmpty()) cond.sql += QStringLiteral(" AND ");
    cond.sql += CondicaoIgual(exprs[i], QStringLiteral("?"), valores[i], cond.valores);
  }
  if (!isolar) return SqlSelecao(forma, filtro, cond, 1, 1);
  // OFFSET 0 keeps the inner query from being merged into the outer one.
  SqlComValores r = CondicaoFiltro(filtro);
  // The outer ORDER BY still works by position because SELECT * repeats the inner list. LIMIT 1
  // stays outside so that it applies after the matches are sorted.
  r.sql = QStringLiteral("SELECT * FROM (SELECT ") + forma.lista + QStringLiteral(" FROM ") + forma.from +
          QStringLiteral(" WHERE ") + r.sql + QStringLiteral(" AND (") + cond.sql + QStringLiteral(") OFFSET 0) s") +
          forma.ordemAsc + QStringLiteral(" LIMIT 1");
  r.valores.insert(r.valores.end(), cond.valores.begin(), cond.valores.end());
  return r;
}

// With free terms a and id, `ref` at (5, 9), dir 1 and not inclusive, the condition is "a >= ? AND
// (a > ? OR (a = ? AND (id > ? OR (id = ? AND 1=0))))" with the values 5, 5, 5, 9, 9.
std::vector<SqlComValores> SqlVizinhas(const FormaSelecao& forma, const FiltroSelecao& filtro,
                                       const std::vector<QVariant>& ref, int dir, bool inclusivo, int limite) {
  const auto& ordem = forma.ordem;
  if (forma.fixos >= ordem.size()) return {};
  auto valor = [&](const TermoOrdem& t) -> const QVariant& { return ref[static_cast<std::size_t>(t.idx)]; };

  // The terms after the leading free one, as nested conditions: "greater on
  // this term, or equal on it and the same test on the next", down to the
  // last term, where equal means `ref`'s own row. A blank is less than any
  // value, so a blank in `ref` and a nullable term in descending reads add
  // their IS [NOT] NULL alternatives.
  SqlComValores depois;
  // Parentheses left open by the terms so far; each term nests inside the one before, so they are
  // closed together after the last.
  int fechar = 0;
  for (std::size_t i = forma.fixos + 1; i < ordem.size(); ++i) {
    const TermoOrdem& x = ordem[i];
    const QVariant& v = valor(x);
    if (dir > 0) {
      if (Nulo(v)) {
        depois.sql += QLatin1Char('(') + x.expr + QStringLiteral(" IS NOT NULL OR (") + x.expr +
                      QStringLiteral(" IS NULL AND ");
      } else {
        depois.sql += QLatin1Char('(') + x.expr + QStringLiteral(" > ") + x.marcador + QStringLiteral(" OR (") +
                      x.expr + QStringLiteral(" = ") + x.marcador + QStringLiteral(" AND ");
        depois.valores.push_back(v);
        depois.valores.push_back(v);
      }
      fechar += 2;
    } else if (Nulo(v)) {
      // Nothing sorts before a blank, so only the equal case remains, with a single parenthesis
      // and no value.
      depois.sql += QLatin1Char('(') + x.expr + QStringLiteral(" IS NULL AND ");
      fechar += 1;
    } else {
      // "x < ?" is not true for a null, so a nullable term has to ask for blanks separately.
      depois.sql += QLatin1Char('(') + x.expr + QStringLiteral(" < ") + x.marcador +
                    (x.anulavel ? QStringLiteral(" OR ") + x.expr + QStringLiteral(" IS NULL") : QString()) +
                    QStringLiteral(" OR (") + x.expr + QStringLiteral(" = ") + x.marcador + QStringLiteral(" AND ");
      depois.valores.push_back(v);
      depois.valores.push_back(v);
      fechar += 2;
    }
  }
  // Reached only when every term equals `ref`, so this constant alone decides whether its own
  // position is read.
  depois.sql += inclusivo ? QStringLiteral("1=1") : QStringLiteral("1=0");
  depois.sql += QString(fechar, QLatin1Char(')'));

  const TermoOrdem& t1 = ordem[forma.fixos];
  const QVariant& v1 = valor(t1);
  std::vector<SqlComValores> r;
  if (Nulo(v1)) {
    depois.sql = t1.expr + QStringLiteral(" IS NULL AND ") + depois.sql;
    r.push_back(SqlSelecao(forma, filtro, depois, dir, limite));
    // Every value comes after the blanks.
    if (dir > 0) r.push_back(SqlSelecao(forma, filtro, {t1.expr + QStringLiteral(" IS NOT NULL"), {}}, dir, limite));
    return r;
  }
  SqlComValores cond;
  cond.sql = t1.expr + (dir > 0 ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + t1.marcador +
             QStringLiteral(" AND (") + t1.expr + (dir > 0 ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
             t1.marcador + QStringLiteral(" OR (") + t1.expr + QStringLiteral(" = ") + t1.marcador +
             QStringLiteral(" AND ") + depois.sql + QStringLiteral("))");
  // The three markers of the leading term precede those of `depois` in the text, hence this order.
  cond.valores = {v1, v1, v1};
  cond.valores.insert(cond.valores.end(), depois.valores.begin(), depois.valores.end());
  r.push_back(SqlSelecao(forma, filtro, cond, dir, limite));
  // Going back from a value, the blanks come last.
  if (dir < 0 && t1.anulavel)
    r.push_back(SqlSelecao(forma, filtro, {t1.expr + QStringLiteral(" IS NULL"), {}}, dir, limite));
  return r;
}

}  // namespace app
