#pragma once
// The cursor of an open table dataset: reads the table's rows a window at a
// time in the dataset's order (keyset SQL, SqlChaves.h), keeps the
// neighbours of the current row so that Next and Prior rarely ask the
// database, and finds single rows. The dataset keeps the current row and
// hands it in where a move starts from it. Rows are raw: the table's columns,
// then the row key where it is not a column (SQLite's rowid; ctid on
// PostgreSQL for a table without a primary key), then, on PostgreSQL, the row
// version (xmin). Every failure of the engine raises nfe::Erro with its text.
// Only the store's own .cpp files include this.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/SqlChaves.h"

namespace app {

class Conexao;
struct EstruturaTabela;

class CursorTabela {
 public:
  using Linha = std::vector<QVariant>;

  // Over the table `est` describes, without a filter; `conexao` must outlive
  // the cursor. Call DefinirOrdem before the first read.
  CursorTabela(Conexao& conexao, std::shared_ptr<const EstruturaTabela> est);
  ~CursorTabela();

  const EstruturaTabela& Estrutura() const { return *est_; }
  const FormaSelecao& Forma() const { return forma_; }
  const FiltroSelecao& Filtro() const { return filtro_; }
  int ColunasBrutas() const { return colunasBrutas_; }
  int Versao() const { return versao_; }  // raw position of the row version; -1 without one

  // Orders the rows by the table columns `colunas` (the primary key when
  // empty), then by the row key. Drops the neighbours.
  void DefinirOrdem(const std::vector<int>& colunas);
  // Only rows whose `colunas` equal the values of DefinirValoresDoFiltro
  // show; they must be the leading columns of the order.
  void LigarFiltro(std::vector<int> colunas);
  // The values for LigarFiltro's columns, or `vazio`: no row shows.
  void DefinirValoresDoFiltro(bool vazio, std::vector<QVariant> valores);

  // Forgets the neighbours (after a write, a search or a change of order).
  void EsquecerVizinhos();
  // The first (last) row, its followers (predecessors) kept as neighbours;
  // none for an empty dataset.
  std::optional<Linha> Primeira();
  std::optional<Linha> Ultima();
  // Moves one row forward (dir > 0) or back from `atual`: returns true with
  // `atual` replaced by that row and the old one kept as a neighbour, or
  // false with `atual` untouched when there is none.
  bool Andar(int dir, Linha& atual);
  // The nearest row after (dir > 0) or before `ref` in the order;
  // `inclusivo` takes a row at `ref`'s own position too.
  std::optional<Linha> Vizinha(int dir, const Linha& ref, bool inclusivo);
  // The row of `linha`'s row key as the database holds it now.
  std::optional<Linha> PorChave(const Linha& linha);
  // The first row in the order whose `colunas` equal `valores` (see
  // CondicaoIgual). `isolar`: search on the index of those columns even
  // where the engine would rather walk the order's index.
  std::optional<Linha> PrimeiraQue(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                   bool isolar);
  std::int64_t Contar();

 private:
  std::vector<Linha> Rodar(const SqlComValores& sql);
  std::vector<Linha> Relativas(int dir, const Linha& ref, bool inclusivo, int limite);

  Conexao* conexao_;
  std::shared_ptr<const EstruturaTabela> est_;
  bool postgres_ = false;
  FormaSelecao forma_;
  FiltroSelecao filtro_;
  int colunasBrutas_ = 0;
  int versao_ = -1;

  std::deque<Linha> adiante_, atras_;  // neighbours, nearest first
  std::uint64_t geracao_ = 0;          // the connection's generation they were read at
  int janela_ = 0;                     // rows the next read asks for
};

}  // namespace app
