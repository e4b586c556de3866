// The invoice's documents on screen with real widgets offscreen: the DANFE
// and the receiving sheet in the preview, the PDF saved from it, an NFC-e
// (no DANFE) shown on its sheet; and the import window's "Ver DANFE" (F7)
// over the invoice it staged.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "JanelasTeste.h"
#include "LeituraPdf.h"
#include "LojaDemo.h"
#include "danfe/ui/TFrmDocumentoNota.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFrmImportaXML.h"
#include "nfe/NFeNotasFiscais.h"

namespace {

using danfe::ui::Documento;
using danfe::ui::TFrmDocumentoNota;

std::string Fixture(const std::string& nome) { return std::string(KORVANE_FIXTURES) + "/" + nome; }

nfe::TNFe Carregar(const std::string& arquivo) {
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(Fixture(arquivo));
  return c.NotasFiscais[0].NFe;
}

// Waits for the preview to have pages, then reads the count again, so a wait that ends without any
// reaches the caller as 0 and fails its check.
int Folhas(TFrmDocumentoNota& janela) {
  teste::EsperarAte([&] { return janela.Folhas() > 0; });
  return janela.Folhas();
}

// Walks one window through both documents and saves each one. The saved PDF must follow what is on
// screen at that moment, not the document the window was opened with.
TEST(DocumentoNota, DanfeEConferenciaNaPreviaEOPdfDoQueSeVe) {
  const nfe::TNFe nota = Carregar("v400_m55_proc_41items_icms00_20_40_70_st.xml");
  TFrmDocumentoNota janela(nota, Documento::Danfe);
  janela.show();
  EXPECT_FALSE(janela.Aviso()->isVisible());
  // Kept to compare with the page count of the DANFE saved at the end.
  const int folhasDanfe = Folhas(janela);
  EXPECT_GT(folhasDanfe, 1);  // 41 items go over the first sheet

  // The operator picks the sheet in the combo.
  janela.Escolha()->setFocus();
  // One step down in the combo leaves the DANFE entry and selects the receiving sheet.
  QTest::keyClick(janela.Escolha(), Qt::Key_Down);
  teste::Processar();
  EXPECT_EQ(janela.Mostrado(), Documento::Conferencia);
  EXPECT_GE(Folhas(janela), 1);

  teste::PastaTemporaria pasta("documento_nota");
  std::string sugerido;
  // Takes the place of the file dialog: it receives the suggested name and returns the path to
  // write, or nullopt for a cancelled choice.
  janela.escolherPdf = [&](QWidget*, const std::string& s) -> std::optional<std::string> {
    sugerido = s;
    return pasta / "conferencia.pdf";
  };
  QTest::mouseClick(janela.BotaoSalvarPdf(), Qt::LeftButton);
  // rfind with position 0 can match only at the start, so this is a "starts with" check.
  EXPECT_EQ(sugerido.rfind("Conferencia-", 0), 0u) << sugerido;
  const std::string texto = teste::TextoDoPdf(pasta / "conferencia.pdf");
  EXPECT_NE(texto.find("CONTADO"), std::string::npos) << texto.substr(0, 400);
  // The DANFE's own heading must be absent, which shows that the receiving sheet was saved and not
  // the document first opened.
  EXPECT_EQ(texto.find("Documento Auxiliar"), std::string::npos);

  janela.Mostrar(Documento::Danfe);
  janela.escolherPdf = [&](QWidget*, const std::string&) -> std::optional<std::string> { return pasta / "danfe.pdf"; };
  QTest::mouseClick(janela.BotaoSalvarPdf(), Qt::LeftButton);
  EXPECT_EQ(teste::PaginasDoPdf(pasta / "danfe.pdf"), folhasDanfe);
  // Cancelled: nothing written, nothing said.
  janela.escolherPdf = [](QWidget*, const std::string&) -> std::optional<std::string> { return std::nullopt; };
  QTest::mouseClick(janela.BotaoSalvarPdf(), Qt::LeftButton);
}

// The window is asked for the DANFE of an NFC-e. It must fall back to the receiving sheet, show a
// notice with the reason and still have pages to preview.
TEST(DocumentoNota, NfceNaoTemDanfeEMostraAConferencia) {
  TFrmDocumentoNota janela(Carregar("v400_m65_nfe_nfce_icms60_qrcode.xml"), Documento::Danfe);
  janela.show();
  EXPECT_EQ(janela.Mostrado(), Documento::Conferencia);
  EXPECT_TRUE(janela.Aviso()->isVisible());
  EXPECT_TRUE(janela.Aviso()->text().startsWith(QStringLiteral("Sem DANFE: "))) << janela.Aviso()->text().toStdString();
  // QComboBox hands out its model as an abstract type. The cast reaches the items, whose enabled
  // flag is what tells a blocked entry from a normal one.
  auto* modelo = qobject_cast<QStandardItemModel*>(janela.Escolha()->model());
  ASSERT_NE(modelo, nullptr);
  // Entry 0, the DANFE, stays in the list but cannot be chosen.
  EXPECT_FALSE(modelo->item(0)->isEnabled());
  EXPECT_GE(Folhas(janela), 1);
}

TEST(DocumentoNota, XmlQueNaoEhNotaDizOQueHouve) {
  QString texto;
  // The answer to the message box is set up first, because VerNotaDoXml does not return until the
  // modal box is closed.
  teste::AoAbrirModal([&](QWidget& caixa) {
    texto = teste::TextoDaCaixa(caixa);
    teste::Clicar(caixa, QStringLiteral("OK"));
  });
  danfe::ui::VerNotaDoXml(nullptr, "<pedido/>");
  EXPECT_TRUE(teste::ModaisRespondidos());
  EXPECT_TRUE(texto.contains(QStringLiteral("não contém uma NF-e"))) << texto.toStdString();
}

TEST(DocumentoNota, F7NaJanelaDeImportacaoAbreODanfeDaNotaNaJanela) {
  teste::LojaDemo loja;
  importacao::ui::TFrmImportaXML janela(*loja.dm, "Maria");
  // Optional because the hook's return type is; the lambda below reads it by reference each time
  // the window asks for a file.
  std::optional<std::string> arquivo = Fixture("v310_m55_proc_sn101_5items_7dup.xml");
  janela.escolherArquivo = [&](QWidget*) { return arquivo; };
  janela.show();
  janela.activateWindow();
  // Key shortcuts depend on the active window, so F7 is not sent before activation.
  teste::EsperarAte([&] { return janela.isActiveWindow(); });
  // Nothing staged: nothing to show.
  EXPECT_FALSE(janela.VerDanfe()->isEnabled());
  QTest::keyClick(&janela, Qt::Key_F7);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  QTest::mouseClick(janela.SpeedButton6(), Qt::LeftButton);
  // The import goes on after the click returns. The test waits until processing has ended and the
  // button is enabled, otherwise F7 would find nothing staged.
  ASSERT_TRUE(teste::EsperarAte([&] { return !janela.Processando() && janela.VerDanfe()->isEnabled(); }));
  // Runs the same checks for the shortcut and for the button. Each lambda has its own type, so
  // both are wrapped in std::function to share one list.
  for (auto abrir : {std::function<void()>([&] { QTest::keyClick(&janela, Qt::Key_F7); }),
                     std::function<void()>([&] { QTest::mouseClick(janela.VerDanfe(), Qt::LeftButton); })}) {
    int folhas = 0;
    QString titulo;
    // Starts as the other document, so the later check for Danfe passes only if the modal handler
    // really read the window.
    Documento mostrado = Documento::Conferencia;
    teste::AoAbrirModal([&](QWidget& w) {
      auto* doc = qobject_cast<TFrmDocumentoNota*>(&w);
      // A failed ASSERT here leaves only the lambda. The values outside keep their starting state
      // and the checks after abrir() fail too.
      ASSERT_NE(doc, nullptr);
      folhas = Folhas(*doc);
      titulo = doc->windowTitle();
      mostrado = doc->Mostrado();
      QTest::keyClick(doc, Qt::Key_Escape);
    });
    abrir();
    EXPECT_TRUE(teste::ModaisRespondidos());
    EXPECT_GE(folhas, 1);
    EXPECT_EQ(mostrado, Documento::Danfe);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Nota 992346"))) << titulo.toStdString();
    // The closed dialog had taken the focus; the window must be active again before the next round
    // sends its key.
    janela.activateWindow();
    teste::EsperarAte([&] { return janela.isActiveWindow(); });
  }
}

}  // namespace
