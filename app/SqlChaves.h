#pragma once
// The SQL text of a table dataset's reads, built without a database: the
// ordered SELECT of a window of rows, the keyset conditions that read the
// rows next to a given one, and the search of one row. Texts carry "?"
// placeholders; every value goes into the returned list, in text order, never
// into the text. Only the store's own .cpp files (and their tests) include
// this.

#include <QString>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace app {

// One field of a dataset's order or of its row key.
struct TermoOrdem {
  QString expr;       // SQL expression of the column
  int idx = 0;        // position of its value in a raw row (and in the SELECT list)
  bool anulavel = true;
  QString marcador;   // placeholder, with a cast where the engine needs one
};

// A statement or condition and the values of its placeholders, in text order.
struct SqlComValores {
  QString sql;
  std::vector<QVariant> valores;
};

// What every SELECT of one open dataset shares.
struct FormaSelecao {
  QString lista;  // the selected columns, in raw row order
  QString from;   // the table
  std::vector<TermoOrdem> chave;  // the row key
  // The index fields followed by the key terms not among them: a total order.
  std::vector<TermoOrdem> ordem;
  std::size_t fixos = 0;  // leading order terms that the filter fixes (master link)
  QString ordemAsc, ordemDesc;  // OrdemSql of `ordem`, both ways
};

// The master link: each column equal to its value.
struct FiltroSelecao {
  std::vector<int> colunas;  // raw positions
  std::vector<QString> exprs;
  std::vector<QVariant> valores;  // one per column, unless `vazio`
  bool vazio = false;             // no master row: no row passes
};

// " ORDER BY" of `ordem` by SELECT-list position: ascending with blanks
// (null) first, or descending, its exact reverse. `nulosExplicitos` adds
// NULLS FIRST/LAST to nullable terms, for engines that sort blanks last.
QString OrdemSql(const std::vector<TermoOrdem>& ordem, bool asc, bool nulosExplicitos);

// `expr` equal to `valor` (appended to `valores`): null means IS NULL, and
// an empty text also matches null, as the suite's blanks do.
QString CondicaoIgual(const QString& expr, const QString& marcador, const QVariant& valor,
                      std::vector<QVariant>& valores);

// The row key of `linha`: "k1 = ? AND k2 = ?".
SqlComValores CondicaoChave(const std::vector<TermoOrdem>& chave, const std::vector<QVariant>& linha);

// The filter as a condition: "1=0" when empty, "1=1" without terms.
SqlComValores CondicaoFiltro(const FiltroSelecao& filtro);

// SELECT of the filtered rows that also meet `condicao` (none when its text
// is empty), in the dataset's order (dir >= 0) or the reverse, `limite` rows
// at most.
SqlComValores SqlSelecao(const FormaSelecao& forma, const FiltroSelecao& filtro, const SqlComValores& condicao,
                         int dir, int limite);

// The first filtered row in the dataset's order whose `exprs` equal
// `valores` (CondicaoIgual). `isolar` runs the search as an inner query that
// the engine plans on its own (PostgreSQL), so it always uses the index of
// the searched fields instead of walking the order's index until a match.
SqlComValores SqlBusca(const FormaSelecao& forma, const FiltroSelecao& filtro, const std::vector<QString>& exprs,
                       const std::vector<QVariant>& valores, bool isolar);

// The SELECTs that read, nearest first, the filtered rows after (dir > 0) or
// before (dir < 0) the raw row `ref` in the dataset's order; `inclusivo`
// takes `ref`'s own position too. Each has LIMIT `limite`; the answer is the
// first `limite` rows of their results joined in order, so a later one is
// needed only while the earlier ones gave fewer. Blanks sort first, so the
// rows on the other side of the blanks of the leading free order term need a
// second SELECT; the first one gives that term a plain range condition, so
// the engine walks its index from `ref` on instead of from the start. Empty
// when the filter fixes the whole order (at most one row can pass).
std::vector<SqlComValores> SqlVizinhas(const FormaSelecao& forma, const FiltroSelecao& filtro,
                                       const std::vector<QVariant>& ref, int dir, bool inclusivo, int limite);

}  // namespace app
