// "Recuperar XML" from the import window, end to end: the portal window in
// the real embedded browser against the test portal, the invoice written
// into "XML Compras" as the archive copy, and the import window staging the
// text handed over as soon as the portal window has closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "LojaDemo.h"
#include "PortalTeste.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFrmImportaXML.h"
#include "portal/ui/TfrmSalvaXML.h"
#include "programa/Portal.h"
#include "ui/GradeDados.h"
#include "ui/ModeloConjunto.h"

using portal::teste::EsperarAte;
using portal::teste::kChave;
using portal::teste::LerTexto;

TEST(RecuperarXML, NavegadorComoRootSoSemSandbox) {
  struct Caso {
    bool root;
    const char* semSandbox;
    const char* opcoes;
    bool impedido;
  };
  const Caso casos[] = {
      {false, nullptr, nullptr, false}, {true, nullptr, nullptr, true},         {true, "", nullptr, true},
      {true, "1", nullptr, false},      {true, nullptr, "--no-sandbox", false}, {true, nullptr, "--disable-gpu", true},
  };
  for (const auto& c : casos) {
    const auto r = programa::NavegadorImpedido(c.root, c.semSandbox, c.opcoes);
    EXPECT_EQ(r.has_value(), c.impedido) << c.root << " " << (c.semSandbox ? c.semSandbox : "-");
    if (r) {
      EXPECT_NE(r->find("QTWEBENGINE_DISABLE_SANDBOX=1"), std::string::npos);
    }
  }
}

TEST(RecuperarXML, OPortalEntregaANotaQueAJanelaDeImportacaoProcessa) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  portal::teste::PortalTeste servidor(kChave, LerTexto(KORVANE_TEST_FIXTURES "/portal/pagina_310.txt"));
  portal::ConfiguracaoPortal config = servidor.Configuracao();
  config.pasta = pasta.path().toStdString();

  teste::LojaDemo loja;
  importacao::ui::TFrmImportaXML importacao(*loja.dm, "Maria");
  importacao.DefinirPortal([&](QWidget* dono) { return programa::AbrirPortal(dono, &config); });
  importacao.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&importacao));

  // The operator's part inside the modal portal window.
  bool aberta = false, gradeVaziaDurante = false;
  QTimer::singleShot(0, [&] {
    auto* janela = qobject_cast<portal::ui::TfrmSalvaXML*>(QApplication::activeModalWidget());
    if (!janela) return;
    aberta = true;
    gradeVaziaDurante = !loja.dm->ResultadoXML.Active();
    if (!EsperarAte([&] { return janela->Logica().Estado().consultar && !servidor.RespostaCaptcha().isEmpty(); }))
      return;
    QTest::keyClicks(janela->edtChaveNFe(), kChave);
    QTest::keyClicks(janela->edtCaptcha(), servidor.RespostaCaptcha());
    QTest::mouseClick(janela->btnSalvar(), Qt::LeftButton);
    // The window closes itself once the invoice is written.
    if (!EsperarAte([&] { return !janela->isVisible(); })) janela->reject();
  });
  importacao.cxButton4()->click();  // returns when the portal window has closed
  ASSERT_TRUE(aberta);
  EXPECT_TRUE(gradeVaziaDurante);

  const QString copia = QDir(pasta.path()).filePath(QString("XML Compras/") + kChave + "-nfe.xml");
  ASSERT_TRUE(QFile::exists(copia));
  EXPECT_EQ(importacao.Edit2()->text(), copia);
  EXPECT_EQ(importacao.Logica().ArquivoXMLPortal, QDir(pasta.path()).filePath(QString(kChave) + "-nfe.xml").toStdString());
  // Staged at once, from the text handed over.
  EXPECT_TRUE(importacao.cxButton3()->isEnabled());
  EXPECT_EQ(importacao.Logica().Contagem().arquivos, 0);
  auto& modelo = importacao.wwDBGrid1()->Modelo();
  EsperarAte([&] { return modelo.rowCount() > 0; }, 2000);
  EXPECT_GT(modelo.rowCount(), 0);
  EXPECT_EQ(importacao.findChild<QLineEdit*>("DBEdit14")->text(), "123");
  EXPECT_EQ(importacao.findChild<QLineEdit*>("dbedtvarXnome")->text(), "COMERCIAL ALFA & BETA LTDA");
}
