#pragma once
// The printed documents of one invoice on screen: the DANFE or the
// receiving sheet ("Conferência de recebimento") in a preview, with
// "Imprimir...", "Salvar PDF..." and "Fechar". The import window, the DF-e
// inbox and "Notas Lançadas" open it. An NFC-e has no DANFE here: its
// receiving sheet is shown, the choice says why.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QDialog>

#include "danfe/Impresso.h"
#include "nfe/NFe.h"

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace danfe::ui {

enum class Documento { Danfe, Conferencia };

class TFrmDocumentoNota : public QDialog {
  Q_OBJECT
 public:
  // Draws from a copy of `nota`.
  TFrmDocumentoNota(const nfe::TNFe& nota, Documento inicial, QWidget* pai = nullptr);
  ~TFrmDocumentoNota() override;

  // Shows `d` (the DANFE of a document that has none stays on the sheet).
  void Mostrar(Documento d);
  Documento Mostrado() const { return mostrado_; }
  // The sheets of what is shown.
  int Folhas() const;

  // Where "Salvar PDF..." writes; nothing when the operator cancelled.
  // Replaceable (tests answer it).
  std::function<std::optional<std::string>(QWidget* pai, const std::string& sugerido)> escolherPdf;

  QComboBox* Escolha() const { return escolha_; }
  QPrintPreviewWidget* Previa() const { return previa_; }
  QPushButton* BotaoImprimir() const { return imprimir_; }
  QPushButton* BotaoSalvarPdf() const { return salvarPdf_; }
  QLabel* Aviso() const { return aviso_; }

 private:
  void Imprimir();
  void SalvarPdf();

  nfe::TNFe nota_;
  Impressos danfe_, conferencia_;
  Documento mostrado_ = Documento::Conferencia;
  std::unique_ptr<QPrinter> impressora_;
  QComboBox* escolha_ = nullptr;
  QPrintPreviewWidget* previa_ = nullptr;
  QPushButton* imprimir_ = nullptr;
  QPushButton* salvarPdf_ = nullptr;
  QPushButton* fechar_ = nullptr;
  QLabel* aviso_ = nullptr;
};

// The window over `pai`, modal, until it closes.
void VerNota(QWidget* pai, const nfe::TNFe& nota, Documento inicial = Documento::Danfe);
// The same for an invoice's XML (as kept or received): its first document.
// An XML that does not read as an NF-e gets an error box saying so.
void VerNotaDoXml(QWidget* pai, std::string_view xml, Documento inicial = Documento::Danfe);

}  // namespace danfe::ui
