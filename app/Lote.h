#pragma once
// Rows of one table read and written many at a time, for work that touches
// hundreds of rows in one transaction (the booking of an invoice). Where a
// dataset runs one statement per row, a Lote reads all the rows of a list of
// keys in one query and inserts rows in multi-row INSERTs, so a large invoice
// costs a few round trips to the database instead of thousands.
//
// It keeps the store's promises: values are bound parameters, converted to
// the column's kind with the connection's Localidade exactly as a dataset's
// field converts them, texts cut to the column width; an update is written
// only if the row still holds what was read (ErroRegistroAlterado otherwise,
// as a dataset's Post). Every statement counts in Conexao::ComandosExecutados
// and marks the table written, so open datasets drop the rows they cached.
// Failures raise nfe::Erro with the engine's text.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QVariant>

#include "app/Valor.h"

namespace app {

class Conexao;
class CursorTabela;
struct EstruturaTabela;

// One row held in memory: the raw values as the engine binds them (the
// table's columns, then the row key and version the store reads with them).
struct Registro {
  std::vector<QVariant> original;  // as read; empty for a row to insert
  std::vector<QVariant> atual;     // as it is to be stored
  std::vector<bool> alterado;      // columns written since it was read

  bool Novo() const { return original.empty(); }
  bool Modificado() const;
};

class Lote {
 public:
  // Over `tabela` (the suite's ".DB" is dropped). `ordem` lists the fields
  // (joined by ";") that order the rows a read returns, then the row key, as
  // a dataset with that IndexFieldNames shows them. Raises nfe::Erro when the
  // table or a field is missing. `conexao` must outlive the object.
  Lote(Conexao& conexao, std::string_view tabela, std::string_view ordem = {});
  ~Lote();
  Lote(const Lote&) = delete;
  Lote& operator=(const Lote&) = delete;

  // Position of a field; raises nfe::Erro "Campo 'X' não encontrado em T.".
  int Coluna(std::string_view campo) const;

  // A row to insert: every field null.
  Registro Novo() const;
  // The value of a field in its own kind (null when null).
  Valor Ler(const Registro& r, int coluna) const;
  Valor Ler(const Registro& r, std::string_view campo) const { return Ler(r, Coluna(campo)); }
  // Writes a field as a dataset's Campo::SetValor does: converted to the
  // field's kind (raises nfe::ErroConversao, leaving the row as it was), a
  // text cut to the column width, "" stored as null for a field not text.
  void Definir(Registro& r, int coluna, const Valor& valor) const;
  void Definir(Registro& r, std::string_view campo, const Valor& valor) const { Definir(r, Coluna(campo), valor); }

  // Every row whose `campo` equals one of `chaves`, in the order of the
  // constructor (rows of one key together when `campo` leads it). A few
  // statements whatever the number of keys.
  std::vector<Registro> LerPorChaves(std::string_view campo, const std::vector<Valor>& chaves);
  // The same among the rows whose `campoIgual` equals `igual` (an index
  // leading with both fields serves it).
  std::vector<Registro> LerPorChaves(std::string_view campoIgual, const Valor& igual, std::string_view campo,
                                     const std::vector<Valor>& chaves);
  // The same, limited to the rows a running balance from `desde` on needs:
  // those whose `campoData` is `desde` or later, blank, or the latest date
  // of their key before `desde`.
  std::vector<Registro> LerDesde(std::string_view campo, const std::vector<Valor>& chaves,
                                 std::string_view campoData, const Valor& desde);

  // Inserts the rows in multi-row INSERTs (the fields left null take the
  // database's default, as with a dataset). Raises the store's error; the
  // engine undoes the failed statement whole, and the rows of the statements
  // before it stay: `gravadas`, when given, receives every row stored.
  void Incluir(const std::vector<const Registro*>& linhas, std::vector<const Registro*>* gravadas = nullptr);
  // Stores the changed fields of each row read by this object: on PostgreSQL
  // the rows changing the same fields in one statement, elsewhere one reused
  // statement per row. Raises ErroRegistroAlterado when a row no longer
  // holds what was read (another connection changed or removed it); the
  // caller rolls the transaction back. Rows without changes are skipped.
  void Alterar(const std::vector<const Registro*>& linhas);

 private:
  void AlterarJuntos(const std::vector<const Registro*>& grupo);
  std::vector<Registro> Ler(const QString& condicao, std::vector<QVariant> parametros, int colunaChave,
                            const std::vector<QVariant>& chaves, std::size_t porLote);
  QVariant Bruto(int coluna, const Valor& valor) const;

  Conexao& conexao_;
  std::shared_ptr<const EstruturaTabela> est_;
  std::unique_ptr<CursorTabela> forma_;  // the SELECT list, row key, version and order a dataset uses
};

}  // namespace app
