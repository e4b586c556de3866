/*
 * Sends a list of documents to a PDF in memory, a file, a printer or the preview. The PDF and the
 * printer each prepare their own device and then share DesenharTudo, which paginates a document
 * and draws its sheets. The file is written from the finished PDF bytes, and the preview draws
 * through the same path as the printer.
 */
#include "danfe/Impresso.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "danfe/Pintor.h"
#include "nfe/ArquivoAtomico.h"
#include "nfe/Erro.h"

namespace danfe {
namespace {

const QPageLayout& A4Retrato() {
  static const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter);
  return layout;
}

// Draws every sheet of every document; `novaFolha` advances the device.
template <class NovaFolha>
void DesenharTudo(const Impressos& documentos, QPainter& painter, NovaFolha novaFolha) {
  // Needs a painter already begun, since Pintor reads the device's resolution and size when it is
  // built.
  Pintor pintor(painter);
  bool primeira = true;
  for (const auto& doc : documentos) {
    const int folhas = doc->Paginar(pintor);
    for (int f = 0; f < folhas; ++f) {
      // A device starts with its first page open, so only later sheets ask for a new one:
      // documents of 2 and 1 sheets make two calls.
      if (!primeira) novaFolha();
      primeira = false;
      doc->DesenharFolha(pintor, f);
    }
  }
}

}  // namespace

std::string Pdf(const Impressos& documentos) {
  if (documentos.empty()) throw nfe::Erro("Nenhum documento para gerar o PDF.");
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter escritor(&buffer);
    // Set before the painter begins, because the drawing scale is taken from it.
    escritor.setResolution(300);
    escritor.setPageLayout(A4Retrato());
    escritor.setCreator(QStringLiteral("Korvane"));
    escritor.setTitle(Q(documentos.front()->Titulo()));
    QPainter painter;
    if (!painter.begin(&escritor)) throw nfe::Erro("Não foi possível iniciar o PDF.");
    DesenharTudo(documentos, painter, [&] { escritor.newPage(); });
    // Ending the painter completes the PDF; the bytes are read only after that.
    painter.end();
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void GravarPdf(const Impressos& documentos, const std::string& caminho) {
  // The PDF is built in full first, so a drawing error is raised before the file is touched.
  nfe::GravarArquivoAtomico(caminho, Pdf(documentos));
}

bool Imprimir(const Impressos& documentos, QPrinter& impressora) {
  if (documentos.empty()) return false;
  impressora.setFullPage(true);
  impressora.setPageLayout(A4Retrato());
  // A job name set by the caller is kept.
  if (impressora.docName().isEmpty()) impressora.setDocName(Q(documentos.front()->Titulo()));
  QPainter painter;
  if (!painter.begin(&impressora)) return false;
  DesenharTudo(documentos, painter, [&] { impressora.newPage(); });
  return painter.end();
}

void MostrarPrevia(const Impressos& documentos, QWidget* pai) {
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setFullPage(true);
  impressora.setPageLayout(A4Retrato());
  QPrintPreviewDialog dialogo(&impressora, pai);
  if (!documentos.empty()) dialogo.setWindowTitle(Q(documentos.front()->Titulo()));
  // The signal can come several times, with each repaint. Capturing by reference holds because
  // exec blocks until the dialog closes.
  QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                   [&documentos](QPrinter* p) { Imprimir(documentos, *p); });
  dialogo.exec();
}

}  // namespace danfe
