#pragma once
// The import window, the program's main window: file group and the buttons
// "Notas Recebidas", "Recuperar XML", "Importar", "Pular" (a file of several
// invoices), "Ver DANFE" (F7), "Notas Lançadas" and "Sair" on top, the invoice group with the
// CFOP, freight and entry-date fields on its right, the supplier group, and
// the items group (grid, progress box) that grows with the window.
//
// Everything the window does is the logic's (JanelaImportacao): this class
// lays out the controls, hands the operator's actions to the logic and shows
// the logic's state again after each one. The header fields and the grid read
// the staging table through the data module (dsAbreXML).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "import/ui/OperadorQt.h"

class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace app {
class TDm;
}
namespace importacao {
class JanelaImportacao;
}

namespace ui {
class EditLookup;
class GradeDados;
class ModeloConjunto;
}  // namespace ui

namespace importacao::ui {

class TFrmImportaXML : public QWidget, private PainelImportacao {
  Q_OBJECT
 public:
  // `usuario` is the operator's name (the command line's last argument).
  // `dm` must outlive the window.
  TFrmImportaXML(app::TDm& dm, std::string usuario, QWidget* pai = nullptr);
  ~TFrmImportaXML() override;

  // "Importar" reviews the invoice in "Conferência da Nota" (the setting
  // importacao/conferencia, on unless set off) or, with false, asks the
  // confirmation list and the two dialogs per item.
  void UsarConferencia(bool usar) { operador_.UsarConferencia(usar); }

  JanelaImportacao& Logica() { return *logica_; }

  // Set when the window closes after booking the file's last invoice: the
  // summary of what it booked (number, supplier, items, total, instalments,
  // new products), for the program to show over the next window. A booking
  // with more invoices of the file to go shows its summary over this window.
  static constexpr const char* kPropriedadeResumo = "resumoLancamento";

  // The open-file dialog ("Selecione a NFE"); returns the chosen path or
  // nothing when cancelled. Replaceable (tests answer it).
  std::function<std::optional<std::string>(QWidget* pai)> escolherArquivo;
  // The portal window of "Recuperar XML", shown modally; returns whether it
  // handed an invoice over and, then, its text, which the window processes
  // at once. "Recuperar XML" is disabled while none is set.
  struct ResultadoPortal {
    bool gerou = false;
    std::optional<std::string> caminho;  // the archive copy in "XML Compras" (shown, not read)
    std::string gerado;                  // the conversion's own file
    std::string texto;                   // the invoice's bytes as handed over
    std::string origem;                  // importacao::kOrigemPortal, kOrigemNotasRecebidas
  };
  void DefinirPortal(std::function<ResultadoPortal(QWidget* pai)> portal);
  // "Notas Recebidas" (the invoices fetched from the DF-e distribution),
  // shown modally; hands its invoice over the same way as the portal.
  // The button is disabled while none is set.
  void DefinirNotasRecebidas(std::function<ResultadoPortal(QWidget* pai)> notas);
  // "Notas Lançadas" (every invoice booked), shown modally. The button is
  // disabled while none is set.
  void DefinirNotasLancadas(std::function<void(QWidget* pai)> notas);

  // Controls, by the names other parts and the tests use.
  QLineEdit* Edit2() const { return edit2_; }
  QToolButton* SpeedButton6() const { return speedButton6_; }
  QPushButton* cxButton1() const { return processar_; }
  QPushButton* cxButton2() const { return sair_; }
  QPushButton* cxButton3() const { return importar_; }
  QPushButton* cxButton4() const { return recuperar_; }
  QPushButton* NotasRecebidas() const { return recebidas_; }
  // "Ver DANFE" (F7): the staged invoice's DANFE and receiving sheet.
  QPushButton* VerDanfe() const { return danfe_; }
  QPushButton* NotasLancadas() const { return lancadas_; }
  // "Pular" and the line "Nota 2 de 5 — ...", shown for a file of several invoices.
  QPushButton* Pular() const { return pular_; }
  QLabel* RotuloNotaDoArquivo() const { return notaDoArquivo_; }
  ::ui::EditLookup* wwDBLookupComboDlg3() const { return cfop_; }
  QLineEdit* edt_frete() const { return frete_; }
  QLineEdit* MaskEdit1() const { return dataEntrada_; }
  QGroupBox* GroupBox7() const { return progresso_; }
  QProgressBar* Gauge1() const { return gauge_; }
  ::ui::GradeDados* wwDBGrid1() const { return grade_; }
  QMenu* PopupMenu1() const { return menu_; }
  bool Processando() const { return ocupado_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  // PainelImportacao
  void MostrarProgresso() override;
  void MaximoProgresso(int maximo) override;
  void PosicaoProgresso(int posicao) override;
  void EsconderProgresso() override;
  void Focar(Controle controle) override;

  void MontarTopo(QWidget* pai, QGridLayout* layout);
  void MontarNota(QWidget* pai, QGridLayout* layout);
  void MontarFornecedor(QWidget* pai, QGridLayout* layout);
  void MontarItens(QWidget* pai, QGridLayout* layout);

  // Runs one action of the logic: the operator's inputs go in first, the
  // logic's state is shown after, errors the logic lets through are shown.
  void Executar(const std::function<void()>& acao, bool processa = false);
  void Colher();
  void Mostrar();
  bool Tecla(QKeyEvent& evento, QWidget* alvo);

  void Escolher();
  void Recuperar();
  void AbrirNotasRecebidas();
  void AbrirDanfe();
  // What the portal or the inbox handed over, processed at once.
  void Receber(const ResultadoPortal& r);
  void Importar();
  // The opening size: every grid column and twelve rows within the screen.
  void AbrirNoTamanho();
  std::optional<QString> ListaProdutos(const QString& digitado);

  app::TDm& dm_;
  OperadorQt operador_;
  std::unique_ptr<JanelaImportacao> logica_;
  std::unique_ptr<::ui::ModeloConjunto> modelo_;
  std::function<ResultadoPortal(QWidget*)> portal_;
  std::function<ResultadoPortal(QWidget*)> notasRecebidas_;
  // Whether the operator asks before leaving an unbooked invoice.
  bool ConfirmarSaida();

  std::function<void(QWidget*)> notasLancadas_;
  bool mostrada_ = false;
  bool ocupado_ = false;
  bool editada_ = false;    // the operator changed the staged invoice since it loaded
  bool restaurada_ = false; // the window's size and place came from the settings

  QLineEdit* edit2_ = nullptr;
  QToolButton* speedButton6_ = nullptr;
  QPushButton* processar_ = nullptr;
  QPushButton* sair_ = nullptr;
  QPushButton* importar_ = nullptr;
  QPushButton* recuperar_ = nullptr;
  QPushButton* recebidas_ = nullptr;
  QPushButton* danfe_ = nullptr;
  QPushButton* lancadas_ = nullptr;
  QPushButton* pular_ = nullptr;
  QLabel* notaDoArquivo_ = nullptr;
  ::ui::EditLookup* cfop_ = nullptr;
  QLineEdit* frete_ = nullptr;
  QLineEdit* dataEntrada_ = nullptr;
  QGroupBox* progresso_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  ::ui::GradeDados* grade_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace importacao::ui
