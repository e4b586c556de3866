#pragma once
// A printed document (the DANFE, the receiving sheet) and the ways out of
// the program: a PDF file, a printer, the print preview.

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace danfe {

class Pintor;

// Something laid out in A4 portrait sheets. Paginar lays it out for the
// device the painter draws on and returns the number of sheets (at least
// one); DesenharFolha(0..n-1) then draws one sheet. Paginar is called again
// whenever the device changes.
class Impresso {
 public:
  virtual ~Impresso() = default;
  virtual int Paginar(Pintor& pintor) = 0;
  virtual void DesenharFolha(Pintor& pintor, int folha) = 0;
  // "DANFE NF-e 000.001.234" and the like: the PDF's title, the preview's caption.
  virtual std::string Titulo() const = 0;
};

using Impressos = std::vector<std::unique_ptr<Impresso>>;

// The PDF of every document in order (each one's sheets numbered on their
// own), as bytes. Raises nfe::Erro when there is nothing to draw.
std::string Pdf(const Impressos& documentos);

// Writes that PDF to `caminho` at once (nfe::GravarArquivoAtomico): a failed
// write leaves no half file. Raises nfe::Erro with the reason.
void GravarPdf(const Impressos& documentos, const std::string& caminho);

// Draws the documents on a printer already set up (paper, copies, the
// device). The printer is put in full-page A4 portrait mode. Returns false
// when the printer could not start (no such device, cancelled job).
bool Imprimir(const Impressos& documentos, QPrinter& impressora);

// Opens Qt's print preview over `pai`, modal, for the documents; printing from
// it goes through Imprimir. Returns when the dialog closes.
void MostrarPrevia(const Impressos& documentos, QWidget* pai);

}  // namespace danfe
