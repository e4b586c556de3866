#pragma once
// A Qt table model over a dataset of the store, for the windows' grids (the
// import's staged items and confirmation list, the lookup lists).
//
// Rows are read through a private reader over the same table or query (same
// order), a few hundred at a time as the view scrolls, so that showing the
// grid never moves the dataset the logic works on. Only the operator's own
// moves position it: IrPara makes a row the dataset's current row (storing a
// pending edit of another row on the way, as every move of the store does).
//
// The rows shown are re-read, on the next turn of the event loop, whenever
// the dataset opens, stores or deletes a row; closing it empties the grid.
// Cells show each field as text in the connection's locale (AsString).
//
// Which cells can be edited: none with DefinirSomenteLeitura, only the
// columns named by DefinirEditaveis once it is called, otherwise all. A
// column that cannot be edited refuses every write (typing, pasting, a
// delegate's setData).
//
// Editing a cell puts the dataset's current row (moved to that row) in edit
// mode and writes the text into the field; the row stays in edit mode until
// the operator leaves it (Gravar). A text that does not convert, or a failed
// store, is handed to the error callback and the field keeps its value.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "app/Valor.h"

namespace app {
class ConjuntoDados;
}

namespace ui {

struct ColunaGrade {
  std::string campo;
  QString titulo;
  int largura = 10;  // characters
  Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
  // How the cell shows the field's text (money with two places); editing
  // starts from the field's own text. None: shown as it is.
  std::function<QString(const QString&)> formato = {};
};

class ModeloConjunto : public QAbstractTableModel {
  Q_OBJECT
 signals:
  // The operator wrote `campo` of row `linha` (the dataset's current row, in
  // edit mode): a listener may set other fields of the pending row, which
  // the grid then shows.
  void campoEditado(int linha, const QString& campo);

 public:
  // `campoChave` names a field whose value tells the rows apart (IMPORTA_XML's
  // `chave`); it lets the grid follow the dataset's current row. Without it
  // rows are reached by their position. The dataset must be a table or a
  // query of the store and outlive the model.
  ModeloConjunto(app::ConjuntoDados& conjunto, std::vector<ColunaGrade> colunas, std::string campoChave = {},
                 QObject* pai = nullptr);
  ~ModeloConjunto() override;

  const std::vector<ColunaGrade>& Colunas() const { return colunas_; }
  app::ConjuntoDados& Conjunto() const { return conjunto_; }
  // Column of a field, -1 when the grid does not show it.
  int ColunaDoCampo(std::string_view campo) const;

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
  bool canFetchMore(const QModelIndex& pai) const override;
  void fetchMore(const QModelIndex& pai) override;

  void DefinirSomenteLeitura(bool somenteLeitura) { somenteLeitura_ = somenteLeitura; }
  // Only the columns of these fields can be edited (names as in ColunaGrade,
  // case-insensitive); the invoice's own figures stay as they were read.
  void DefinirEditaveis(const std::vector<std::string>& campos);
  // Whether the cells of `coluna` can be edited.
  bool Editavel(int coluna) const;
  // Called with the message of a failed write (conversion, store).
  // (The operator's own edits are also signalled: campoEditado.)
  void DefinirAoFalhar(std::function<void(const std::string&)> aoFalhar) { aoFalhar_ = std::move(aoFalhar); }

  // Re-reads the rows now (the grid shows the table as it is).
  void Recarregar();
  // Makes row `linha` the dataset's current row; false when it failed (the
  // error callback got the message) or the row does not exist.
  bool IrPara(int linha);
  // Row shown for the dataset's current row; -1 when it is closed, empty,
  // inserting a new row, or when rows have no key and the grid cannot know.
  int LinhaAtual();
  // Stores the dataset's pending edit, if any. False when storing failed.
  bool Gravar();
  // The text of the shown field `campo` in row `linha` (reading rows as
  // needed); empty when there is no such row or column.
  std::optional<std::string> Texto(int linha, std::string_view campo);
  // First row whose shown field `campo` begins with `prefixo`
  // (case-insensitive), reading further rows as needed; -1 when none.
  int ProcurarPrefixo(std::string_view campo, const QString& prefixo);

 signals:
  // The dataset moved to another row (by the logic or the operator).
  void LinhaAtualMudou(int linha);

 private:
  struct Linha {
    app::Valor chave;
    std::vector<QString> textos;  // one per column
  };
  void Evento(int evento);
  void AgendarRecarga();
  void AbrirLeitor();
  bool LerMais(int quantas);
  void AtualizarLinhaAtualDoConjunto();
  int LinhaDaChave(const app::Valor& chave);
  void Falhou(const std::string& mensagem);

  app::ConjuntoDados& conjunto_;
  std::vector<ColunaGrade> colunas_;
  std::string campoChave_;
  std::unique_ptr<app::ConjuntoDados> leitor_;
  std::vector<Linha> linhas_;
  bool fim_ = true;
  bool recargaAgendada_ = false;
  std::uint64_t geracaoLida_ = 0;  // the connection's write count when the rows were read
  bool somenteLeitura_ = false;
  std::optional<std::vector<bool>> editaveis_;  // per column, once DefinirEditaveis ran
  int observador_ = 0;
  std::function<void(const std::string&)> aoFalhar_;
};

}  // namespace ui
