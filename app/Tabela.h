#pragma once
// A dataset over one table of the database, read a few rows at a time: the
// table is never loaded whole. Rows come in the order of IndexFieldNames
// (then the row key, so equal values keep a fixed order); blanks (null) sort
// first. Searches run as indexed queries of one row.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConjuntoDados.h"
#include "app/TabelaFrescor.h"

namespace app {

class CursorTabela;
struct SqlComValores;

class Tabela : public ConjuntoDados {
 public:
  // `tabela` may carry the suite's file extension ("Acadforn.DB"); it is dropped.
  explicit Tabela(Conexao& conexao, std::string tabela = {}, std::string nome = {});
  ~Tabela() override;

  void SetTableName(std::string tabela);  // only while closed
  const std::string& TableName() const { return tabela_; }

  // Fields joined by ";" giving the order of the rows and the key of FindKey.
  // Empty means the primary key (or the order the rows were stored in, for a
  // table without one). Changing it keeps the current row.
  void SetIndexFieldNames(std::string campos);
  const std::string& IndexFieldNames() const { return indice_; }

  // Makes this a detail of `mestre`: only the rows whose leading index fields
  // equal the master's `camposMestre` (joined by ";") of the master's current
  // row show, and a new row starts with them. The detail follows the master as
  // it moves (also while the master row is being edited); while the detail
  // itself is being edited it stays on its row. With the master closed or
  // empty the detail is empty. Pass nullptr to remove the link.
  void SetMasterSource(ConjuntoDados* mestre, std::string camposMestre);

  // Searches the leading index fields (the primary key when IndexFieldNames
  // is empty) for exactly `valores`; the first matching row in index order
  // becomes current. Returns false and leaves the row when none matches.
  bool FindKey(const std::vector<Valor>& valores);

  // Deletes every row of the table (of the detail's rows, for a detail).
  void EmptyTable();

 protected:
  void AbrirCursor() override;
  void FecharCursor() override;
  void IrPrimeiro() override;
  void IrUltimo() override;
  bool IrProximo() override;
  bool IrAnterior() override;
  bool LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) override;
  std::optional<QVariant> BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                      int colunaResultado) override;
  void Recarregar() override;
  std::int64_t Contar() override;
  void PrepararEdicao() override;
  void PrepararInclusao(Linha& nova) override;
  void GravarAlteracao(const Linha& original, const Linha& nova, const std::vector<bool>& alterados) override;
  void GravarInclusao(const Linha& nova, const std::vector<bool>& alterados) override;
  void ExcluirLinha() override;
  void Sincronizar() override;

 private:
  void Mostrar(Linha linha);
  void PosicionarEm(const Linha& ref);
  void AposGravar(Linha gravada);
  void MontarOrdem();
  bool AtualizarFiltro();
  bool Andar(int dir);
  void MarcarFresca();
  bool Fresca() const;
  // The current row is the only one that can match: `colunas` are the
  // table's primary key and the row holds `valores`.
  bool LinhaAtualPelaChave(const std::vector<int>& colunas, const std::vector<QVariant>& valores) const;
  SqlComValores CondicaoVersao(const Linha& original) const;

  std::string tabela_;
  std::string indice_;
  ConjuntoDados* mestre_ = nullptr;
  std::string camposMestre_;
  std::unique_ptr<CursorTabela> cursor_;  // while open
  std::vector<Valor> ultimoMestre_;       // the master's values the filter holds
  bool sincronizado_ = false;             // the filter was set since Open
  FrescorDaLinha fresca_;
};

}  // namespace app
