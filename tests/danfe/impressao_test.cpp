// Printing and the print preview, with real widgets on the offscreen
// platform: a printer set to a PDF file gets every sheet; the preview shows
// them and closes with Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include "LeituraPdf.h"
#include "danfe/Danfe.h"
#include "danfe/Formatos.h"
#include "danfe/Impresso.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"

namespace {

// The component is local to this function, so the invoice goes back by value. Index 0 is read
// without a check, so the fixture must hold at least one invoice.
nfe::TNFe Carregar(const std::string& arquivo) {
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(std::string(KORVANE_FIXTURES) + "/" + arquivo);
  return c.NotasFiscais[0].NFe;
}

const char* kLonga = "v400_m55_proc_41items_icms00_20_40_70_st.xml";

// Prints one long invoice to a PDF through QPrinter, then compares the sheet count with a PDF
// written directly by GravarPdf. No exact count is fixed here, only that there is more than one
// sheet and that both routes agree.
TEST(Impressao, ImpressoraRecebeTodasAsFolhas) {
  const nfe::TNFe n = Carregar(kLonga);
  danfe::Impressos docs;
  docs.push_back(danfe::Danfe(n));
  teste::PastaTemporaria pasta("danfe_impressora");
  const std::string pdf = pasta / "impressora.pdf";
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setOutputFormat(QPrinter::PdfFormat);
  impressora.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_TRUE(danfe::Imprimir(docs, impressora));
  const int folhas = teste::PaginasDoPdf(pdf);
  EXPECT_GT(folhas, 1);
  EXPECT_EQ(folhas, teste::PaginasDoPdf([&] {
              const std::string direto = pasta / "direto.pdf";
              danfe::GravarPdf(docs, direto);
              return direto;
            }()));
  EXPECT_NE(teste::TextoDoPdf(pdf).find(danfe::ChaveEmGrupos(nfe::ChaveLimpa(n.infNFe.ID))), std::string::npos);
  // With no documents there is nothing to print, and Imprimir must answer false.
  EXPECT_FALSE(danfe::Imprimir({}, impressora));
}

TEST(Impressao, PreviaMostraAsFolhasEFechaComEscape) {
  danfe::Impressos docs;
  docs.push_back(danfe::Danfe(Carregar(kLonga)));
  // Stays -1 if the preview never shows a page, so the check after the dialog closes fails.
  int folhas = -1;
  QString titulo;
  int tentativas = 0;
  QTimer relogio;
  // The dialog is modal: look at it from the event loop it runs.
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    auto* dialogo = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    auto* previa = dialogo ? dialogo->findChild<QPrintPreviewWidget*>() : nullptr;
    // The page count may still be zero on the first ticks, so the timer keeps looking. After 200
    // such ticks of 20 ms, about 4 seconds, the dialog is rejected so that the test fails instead
    // of hanging.
    if (previa && previa->pageCount() > 0) {
      folhas = previa->pageCount();
      titulo = dialogo->windowTitle();
      QTest::keyClick(dialogo, Qt::Key_Escape);
    } else if (++tentativas > 200 && dialogo) {
      dialogo->reject();
    }
  });
  // Must start before MostrarPrevia, which returns only once the dialog has closed.
  relogio.start(20);
  danfe::MostrarPrevia(docs, nullptr);
  relogio.stop();
  EXPECT_GT(folhas, 1);
  EXPECT_TRUE(titulo.startsWith("DANFE NF-e")) << titulo.toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
