#pragma once
// "Notas Lançadas": every invoice the import booked, newest booking first,
// searched by key (typed, or read by a scanner, which ends with Enter), by
// number, by supplier name or CNPJ and by period; from the chosen row its
// DANFE, its receiving sheet and its XML saved to a file. Everything it does
// is the logic's (lancadas/JanelaNotasLancadas.h).

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "lancadas/JanelaNotasLancadas.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace lancadas::ui {

class TFrmNotasLancadas : public QDialog {
  Q_OBJECT
 public:
  // `logica` must outlive the window. The newest bookings are listed when shown.
  explicit TFrmNotasLancadas(JanelaNotasLancadas& logica, QWidget* pai = nullptr);

  // Runs the search with the fields as typed.
  void Procurar();
  // The chosen row of the logic's list; nothing when none.
  std::optional<std::size_t> Escolhida() const;

  // Where "Salvar XML..." writes; nothing when cancelled. Replaceable (tests).
  std::function<std::optional<std::string>(QWidget* pai, const std::string& sugerido)> escolherArquivo;
  // What "Ver DANFE" and "Conferência" open for the XML of a row (the
  // document window by default). Replaceable (tests).
  std::function<void(QWidget* pai, const std::string& xml, bool conferencia)> verDocumento;

  QLineEdit* Chave() const { return chave_; }
  QLineEdit* Numero() const { return numero_; }
  QLineEdit* Fornecedor() const { return fornecedor_; }
  QLineEdit* De() const { return de_; }
  QLineEdit* Ate() const { return ate_; }
  QComboBox* TipoPeriodo() const { return tipoPeriodo_; }
  QTableView* Tabela() const { return tabela_; }
  QStandardItemModel* Modelo() const { return modelo_; }
  QLabel* Mensagem() const { return mensagem_; }
  QPushButton* BotaoDanfe() const { return danfe_; }
  QPushButton* BotaoConferencia() const { return conferencia_; }
  QPushButton* BotaoSalvarXml() const { return salvarXml_; }

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void Mostrar();
  void AtualizarBotoes();
  void VerDocumento(bool conferencia);
  void SalvarXml();
  void Limpar();

  JanelaNotasLancadas& logica_;
  bool mostrada_ = false;
  QLineEdit* chave_ = nullptr;
  QLineEdit* numero_ = nullptr;
  QLineEdit* fornecedor_ = nullptr;
  QLineEdit* de_ = nullptr;
  QLineEdit* ate_ = nullptr;
  QComboBox* tipoPeriodo_ = nullptr;
  QPushButton* procurar_ = nullptr;
  QPushButton* limpar_ = nullptr;
  QTableView* tabela_ = nullptr;
  QStandardItemModel* modelo_ = nullptr;
  QLabel* mensagem_ = nullptr;
  QPushButton* danfe_ = nullptr;
  QPushButton* conferencia_ = nullptr;
  QPushButton* salvarXml_ = nullptr;
  QPushButton* fechar_ = nullptr;
};

// The window over `dono`, modal, until it closes.
void AbrirNotasLancadas(QWidget* dono, JanelaNotasLancadas& logica);

}  // namespace lancadas::ui
