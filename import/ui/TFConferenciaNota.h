#pragma once
// "Conferência da Nota": every item of the invoice in one table, the
// instalments and the totals, instead of the two dialogs per item. The
// computed columns are what the dialogs' rules give for the operator's
// entries (ConferenciaNota); "Lançar" (Ctrl+Enter) books exactly that,
// "Cancelar" (Escape) writes nothing. Enter or a double click on a row shows
// that item's dialogs for the fields the table has not.

#include <QDialog>

#include "import/ConferenciaNota.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QLabel;

namespace ui {
class EditLookup;
}

namespace importacao::ui {

class TFConferenciaNota : public QDialog {
  Q_OBJECT
 public:
  // Columns of the items table.
  enum Coluna {
    ColCodForn,
    ColDescricao,
    ColProduto,
    ColNome,
    ColNovo,
    ColQuantidade,
    ColCustoEntrada,
    ColCustoMedio,
    ColCustoMedioNovo,
    ColMargem,
    ColSugerido,
    ColPreco,
    ColGrupo,
    ColSituacao,
    NColunas
  };

  // `conferencia` was rehearsed once; it must outlive the window.
  TFConferenciaNota(ConferenciaNota& conferencia, app::TDm& dm, QWidget* pai = nullptr);

  QTableWidget* itens() const { return itens_; }
  QTableWidget* parcelas() const { return parcelas_; }
  QTabWidget* abas() const { return abas_; }
  ::ui::EditLookup* grupo() const { return grupo_; }
  QComboBox* situacao() const { return situacao_; }
  QLineEdit* margem() const { return margem_; }
  QPushButton* aplicar() const { return aplicar_; }
  QPushButton* lancar() const { return lancar_; }
  QPushButton* cancelar() const { return cancelar_; }
  QLabel* totais() const { return totais_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  void Preencher();
  std::vector<int> Selecionadas() const;
  void Aplicar();
  void Editado(int linha, int coluna);
  void AbrirItem(int linha);
  void Lancar();
  // Runs `acao` (an entry and its rehearsal), telling what it raised.
  void Executar(const std::function<void()>& acao);

  ConferenciaNota& conferencia_;
  app::TDm& dm_;
  QTabWidget* abas_;
  QTableWidget* itens_;
  QTableWidget* parcelas_;
  QLabel* totais_;
  ::ui::EditLookup* grupo_;
  QComboBox* situacao_;
  QLineEdit* margem_;
  QPushButton* aplicar_;
  QPushButton* lancar_;
  QPushButton* cancelar_;
  bool preenchendo_ = false;
  bool ocupado_ = false;
  // The due dates as staged, per instalment row.
  std::vector<std::string> vencimentos_;
};

}  // namespace importacao::ui
