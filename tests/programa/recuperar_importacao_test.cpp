// "Recuperar XML" from the import window, end to end: the portal window in
// the real embedded browser against the test portal, the invoice written
// into "XML Compras" as the archive copy, and the import window staging the
// text handed over as soon as the portal window has closed. Like the program,
// this test does not link the portal window: its library (and the browser) is
// loaded when the window first opens, from KORVANE_BIBLIOTECAS (the build's
// libraries).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "PortalTeste.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/Portal.h"
#include "ui/GradeDados.h"
#include "ui/ModeloConjunto.h"

using portal::teste::EsperarAte;
using portal::teste::kChave;
using portal::teste::LerTexto;

namespace {

// Whether the embedded browser's library is mapped into this process.
bool NavegadorCarregado() {
  std::ifstream mapas("/proc/self/maps");
  const std::string texto((std::istreambuf_iterator<char>(mapas)), std::istreambuf_iterator<char>());
  return texto.find("libQt6WebEngineCore.so") != std::string::npos;
}

// Sets an environment variable for one scope, then puts back what it was.
class Variavel {
 public:
  Variavel(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antes_ = v;
    setenv(nome, valor.c_str(), 1);
  }
  ~Variavel() {
    if (antes_) setenv(nome_, antes_->c_str(), 1);
    else unsetenv(nome_);
  }

 private:
  const char* nome_;
  std::optional<std::string> antes_;
};

QString Gravar(const QString& caminho, const QByteArray& conteudo) {
  QFile f(caminho);
  if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
  return caminho;
}

}  // namespace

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
  importacao.UsarConferencia(false);  // the dialogs one by one
  importacao.DefinirPortal([&](QWidget* dono) { return programa::AbrirPortal(dono, &config); });
  importacao.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&importacao));

  // Nothing of the browser until the portal window opens.
  EXPECT_FALSE(NavegadorCarregado());

  // The operator's part inside the modal portal window.
  bool aberta = false, gradeVaziaDurante = false, navegadorDurante = false;
  QTimer::singleShot(0, [&] {
    QWidget* janela = QApplication::activeModalWidget();
    // The window's class is in the library loaded meanwhile, not linked
    // here: it is known by its class name and its widgets by theirs.
    if (!janela || qstrcmp(janela->metaObject()->className(), "portal::ui::TfrmSalvaXML") != 0) return;
    aberta = true;
    navegadorDurante = NavegadorCarregado();
    gradeVaziaDurante = !loja.dm->ResultadoXML.Active();
    auto* captcha = janela->findChild<QLabel*>("imgCaptcha");
    // The captcha picture shows once the consultation page has loaded.
    if (!captcha || !EsperarAte([&] { return !captcha->pixmap().isNull() && !servidor.RespostaCaptcha().isEmpty(); }))
      return;
    QTest::keyClicks(janela->findChild<QLineEdit*>("edtChaveNFe"), kChave);
    QTest::keyClicks(janela->findChild<QLineEdit*>("edtCaptcha"), servidor.RespostaCaptcha());
    QTest::mouseClick(janela->findChild<QPushButton*>("btnSalvarXML"), Qt::LeftButton);
    // The window closes itself once the invoice is written.
    if (!EsperarAte([&] { return !janela->isVisible(); })) janela->close();
  });
  importacao.cxButton4()->click();  // returns when the portal window has closed
  ASSERT_TRUE(aberta);
  EXPECT_TRUE(navegadorDurante);
  EXPECT_TRUE(gradeVaziaDurante);

  const QString copia = QDir(pasta.path()).filePath(QString("XML Compras/") + kChave + "-nfe.xml");
  ASSERT_TRUE(QFile::exists(copia));
  EXPECT_EQ(importacao.Edit2()->text(), copia);
  EXPECT_EQ(importacao.Logica().ArquivoXMLPortal(), QDir(pasta.path()).filePath(QString(kChave) + "-nfe.xml").toStdString());
  // Staged at once, from the text handed over.
  EXPECT_TRUE(importacao.cxButton3()->isEnabled());
  EXPECT_EQ(importacao.Logica().Contagem().arquivos, 0);
  auto& modelo = importacao.wwDBGrid1()->Modelo();
  EsperarAte([&] { return modelo.rowCount() > 0; }, 2000);
  EXPECT_GT(modelo.rowCount(), 0);
  EXPECT_EQ(importacao.findChild<QLineEdit*>("DBEdit14")->text(), "123");
  EXPECT_EQ(importacao.findChild<QLineEdit*>("dbedtvarXnome")->text(), "COMERCIAL ALFA & BETA LTDA");
}

// The portal window's library missing, damaged (not a library, cut short),
// or without the entry point: a Portuguese reason naming the file, the
// loader's text in parentheses when it had one; nothing is loaded.
TEST(RecuperarXML, BibliotecaDoPortalAusenteOuDanificada) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString real = programa::ArquivoDoPortal();
  QFile original(real);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << real.toStdString();
  const QByteArray comeco = original.read(8192);
  struct Caso {
    const char* nome;
    QString arquivo;
    const char* doCarregador;  // part of the loader's text ("" any), or null when it has none
  };
  const Caso casos[] = {
      {"ausente", pasta.filePath("libkorvane_portal_ui.so"), nullptr},
      {"pasta", pasta.path(), nullptr},
      {"texto", Gravar(pasta.filePath("texto.so"), "isto não é uma biblioteca\n"), ""},
      {"cortada", Gravar(pasta.filePath("cortada.so"), comeco), ""},
      {"sem a função", QFileInfo(real).dir().filePath("libkorvane_nfe.so"), "korvane_abrir_portal"},
  };
  for (const auto& c : casos) {
    const auto r = programa::CarregarPortal(c.arquivo);
    const auto* erro = std::get_if<std::string>(&r);
    ASSERT_NE(erro, nullptr) << c.nome;
    const std::string nosso = "A janela do portal não pôde ser aberta: a biblioteca dela (" + c.arquivo.toStdString() +
                              ") falta ou está danificada. Reinstale o programa; a importação de arquivos XML "
                              "continua disponível.";
    ASSERT_EQ(erro->substr(0, nosso.size()), nosso) << c.nome;
    const std::string resto = erro->substr(nosso.size());
    if (c.doCarregador) {
      EXPECT_TRUE(resto.size() > 3 && resto.rfind(" (", 0) == 0 && resto.back() == ')') << *erro;
      EXPECT_NE(resto.find(c.doCarregador), std::string::npos) << *erro;
    } else {
      EXPECT_EQ(resto, "") << *erro;
    }
  }
  EXPECT_FALSE(NavegadorCarregado());
}

// "Recuperar XML" with the library damaged: the reason in an error box over
// the import window, nothing handed over; once the library is back the
// window opens.
TEST(RecuperarXML, BibliotecaDanificadaMostraOMotivoEDepoisAbre) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  Gravar(pasta.filePath("libkorvane_portal_ui.so"), "danificada");
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  QString texto;
  {
    Variavel bibliotecas("KORVANE_BIBLIOTECAS", pasta.path().toStdString());
    QWidget dono;
    teste::AoAbrirModal([&](QWidget& caixa) {
      texto = teste::TextoDaCaixa(caixa);
      teste::Clicar(caixa, "OK");
    });
    r = programa::AbrirPortal(&dono);
    EXPECT_TRUE(teste::ModaisRespondidos());
  }
  EXPECT_FALSE(r.gerou);
  EXPECT_FALSE(r.caminho.has_value());
  EXPECT_TRUE(texto.startsWith("A janela do portal não pôde ser aberta")) << texto.toStdString();
  EXPECT_TRUE(texto.contains(pasta.filePath("libkorvane_portal_ui.so"))) << texto.toStdString();
  EXPECT_FALSE(NavegadorCarregado());

  // The failure is not remembered: with the real library the window opens.
  portal::teste::PortalTeste servidor(kChave, LerTexto(KORVANE_TEST_FIXTURES "/portal/pagina_310.txt"));
  portal::ConfiguracaoPortal config = servidor.Configuracao();
  config.pasta = pasta.path().toStdString();
  QWidget dono;
  bool aberta = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    aberta = modal && qstrcmp(modal->metaObject()->className(), "portal::ui::TfrmSalvaXML") == 0;
    if (modal) modal->close();
  });
  r = programa::AbrirPortal(&dono, &config);
  EXPECT_TRUE(aberta);
  EXPECT_FALSE(r.gerou);
}
