// The portal window in the real embedded browser against the test portal:
// the captcha picture, a wrong answer, a new query, the key typed with
// punctuation, "Salvar XML", the XML in "XML Compras" and the hand-off to
// the import window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <functional>

#include "JanelasTeste.h"
#include "PortalTeste.h"
#include "nfe/NFeNotasFiscais.h"
#include "portal/ConversaoPortal.h"
#include "portal/ui/NavegadorWebEngine.h"
#include "portal/ui/RecuperarXML.h"
#include "portal/ui/TfrmSalvaXML.h"

using namespace portal;
using portal::teste::EsperarAte;
using portal::teste::kChave;
using portal::teste::LerTexto;
using portal::teste::PortalTeste;

namespace {

// Closes every message window TFMensagemErro that opens, keeping its text.
class Mensagens : public QObject {
 public:
  // Polls with a timer because a message window blocks its caller in exec(), whose nested event
  // loop still delivers timeouts.
  Mensagens() {
    connect(&vigia_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // Other modal windows are left alone, and so is a message window that is not visible yet.
      if (!modal || modal->objectName() != "TFMensagemErro" || !modal->isVisible()) return;
      const auto* titulo = modal->findChild<QLabel*>("titulo");
      const auto* texto = modal->findChild<QTextEdit*>("mensagem");
      // The text is taken before Return closes the window, as the widgets may not outlive it.
      textos << titulo->text() + "|" + texto->toPlainText();
      QTest::keyClick(modal, Qt::Key_Return);
    });
    vigia_.start(20);
  }
  QStringList textos;

 private:
  QTimer vigia_;
};

// Share of the pixels close to `cor`.
double Parcela(const QImage& imagem, const QColor& cor) {
  int perto = 0;
  for (int y = 0; y < imagem.height(); ++y)
    for (int x = 0; x < imagem.width(); ++x) {
      const QColor c = imagem.pixelColor(x, y);
      // The tolerance is on the sum of the three channel differences. Against (20, 60, 140), the
      // colour (35, 75, 155) differs by 45 and counts; white differs by 545 and does not.
      if (std::abs(c.red() - cor.red()) + std::abs(c.green() - cor.green()) + std::abs(c.blue() - cor.blue()) < 60)
        ++perto;
    }
  // The cast keeps the division from truncating to 0. The image must not be empty.
  return static_cast<double>(perto) / (imagem.width() * imagem.height());
}

}  // namespace

// Walks one window through a whole session: load, wrong answer, right answer, hand-off. The stages
// depend on each other, since the key typed in the first attempt is used again in the second.
TEST(SalvaXMLJanela, DoCaptchaAteAEntregaDoXML) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  PortalTeste servidor(kChave, LerTexto(KORVANE_TEST_FIXTURES "/portal/pagina_310.txt"));
  ConfiguracaoPortal config = servidor.Configuracao();
  // The portal leaves the data folder empty; the temporary one receives the captcha picture and
  // both XML files, and is removed at the end.
  config.pasta = pasta.path().toStdString();

  portal::ui::DestinoPorFuncoes destino;
  QStringList entregas;
  bool temporizador = false;
  // Stands for the import window: its one-second timer loads the file of
  // the file field with the NF-e reader.
  std::string arquivo;
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  // Keeps both paths in order, copy first, and remembers the copy for the timer below.
  destino.aoEntregar = [&](const std::string& copia, const std::string& gerado) {
    entregas << QString::fromStdString(copia) << QString::fromStdString(gerado);
    arquivo = copia;
  };
  destino.aoLigarTemporizador = [&] {
    temporizador = true;
    // Captures by reference, so `arquivo` and `componente` must still exist when the timer fires;
    // the wait for Count() == 1 near the end sees to that.
    QTimer::singleShot(1000, [&] { componente.NotasFiscais.CarregarDeArquivo(arquivo); });
  };

  // Created before the portal window, so that a message is already being watched for when the
  // first page loads.
  Mensagens mensagens;
  portal::ui::TfrmSalvaXML janela(config, &destino, &GerarXMLDaPagina);
  EXPECT_EQ(janela.windowTitle(), "Recuperar XML NF-e");
  EXPECT_EQ(janela.size(), QSize(602, 196));
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

  // The consultation page loads and its captcha shows as the picture.
  const QString captcha = pasta.filePath("captcha2.jpg");
  // Waits for both the state and the file, because the picture is read from disk right afterwards.
  ASSERT_TRUE(EsperarAte([&] { return janela.Logica().Estado().consultar && QFile::exists(captcha); }));
  const QImage imagem(captcha);
  ASSERT_EQ(imagem.size(), QSize(351, 200));
  // The captcha's background must fill most of the picture, which a blank or misplaced cut would
  // not give. The tolerance in Parcela absorbs the small colour shifts of JPEG.
  EXPECT_GT(Parcela(imagem, PortalTeste::CorCaptcha()), 0.6);
  EXPECT_FALSE(janela.imgCaptcha()->pixmap().isNull());
  EXPECT_TRUE(janela.lblStatus()->isHidden());
  EXPECT_TRUE(::teste::Capturar(janela, "TfrmSalvaXML"));

  // A wrong answer: the portal sends the escaped consultation page back,
  // the window says so and starts over with a new captcha.
  const QString primeira = servidor.RespostaCaptcha();
  // Typed in groups of four with spaces; the field is later expected to hold the 44 digits alone.
  QTest::keyClicks(janela.edtChaveNFe(), "3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 0012");
  QTest::keyClicks(janela.edtCaptcha(), "errado");
  QTest::mouseClick(janela.btnSalvar(), Qt::LeftButton);
  ASSERT_TRUE(EsperarAte([&] { return !mensagens.textos.isEmpty(); }));
  EXPECT_EQ(mensagens.textos.value(0).toStdString(), "ATENÇÃO|Erro Carregando XML!\nTente Novamente!");
  // `consultar` alone could still be left over from the first load; the changed answer proves that
  // the page was served again.
  ASSERT_TRUE(EsperarAte([&] { return janela.Logica().Estado().consultar && servidor.RespostaCaptcha() != primeira; }));
  // After a failure the key stays, the captcha is emptied and takes the focus, so the user retypes
  // only the answer.
  EXPECT_EQ(janela.edtChaveNFe()->text(), kChave);
  EXPECT_EQ(janela.edtCaptcha()->text(), "");
  EXPECT_EQ(janela.focusWidget(), janela.edtCaptcha());

  // The right answer: viewer page, printable page, result page, XML.
  QTest::keyClicks(janela.edtCaptcha(), servidor.RespostaCaptcha());
  QTest::keyClick(janela.edtCaptcha(), Qt::Key_Return);  // Enter moves to "Salvar XML"
  EXPECT_EQ(janela.focusWidget(), janela.btnSalvar());
  QTest::keyClick(janela.btnSalvar(), Qt::Key_Return);  // and presses it
  // On a timeout the collected messages are printed, as they tell why the window gave up.
  ASSERT_TRUE(EsperarAte([&] { return temporizador; })) << mensagens.textos.join("\n").toStdString();
  EXPECT_FALSE(janela.isVisible());
  // Still just the message of the wrong answer: the second attempt raised none.
  EXPECT_EQ(mensagens.textos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos().contains("GET /PORTAL/visualizacaoNFe/completa/impressao.aspx"));
  EXPECT_TRUE(
      servidor.UltimoFormulario().contains(QString("ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta=") + kChave));

  const QString copia = QDir(pasta.path()).filePath(QString("XML Compras/") + kChave + "-nfe.xml");
  ASSERT_EQ(entregas.size(), 2);
  EXPECT_EQ(entregas[0], copia);
  EXPECT_EQ(entregas[1], QDir(pasta.path()).filePath(QString(kChave) + "-nfe.xml"));
  const QString xml = LerTexto(copia);
  EXPECT_TRUE(xml.contains(QString("NFe") + kChave)) << xml.left(400).toStdString();
  EXPECT_EQ(xml, LerTexto(entregas[1]));
  // The page begins with a script and has blank paragraphs between its lines; the text starting
  // right at the first title shows that they were dropped.
  EXPECT_TRUE(janela.textoCapturado()->toPlainText().startsWith("Consulta Completa\nNF-e\nChave de acesso3515"));

  // The file is loaded a second after the hand-off, so the first note may be indexed only once the
  // count is 1.
  ASSERT_TRUE(EsperarAte([&] { return componente.NotasFiscais.Count() == 1; }));
  const nfe::TNFe& nota = componente.NotasFiscais[0].NFe;
  EXPECT_EQ(nota.Ide.nNF, 123);
  EXPECT_EQ(nota.Emit.xNome, "COMERCIAL ALFA & BETA LTDA");
  EXPECT_GT(nota.Det.Count(), 0);
}

TEST(MotivoFalhaRede, DizARazaoEmPortuguesComOTextoDoNavegador) {
  struct Caso {
    QWebEngineLoadingInfo::ErrorDomain dominio;
    int codigo;
    const char* esperado;
  };
  // Negative codes are the browser engine's network errors; in the HTTP domain the code is the
  // status itself and appears in the sentence, as 503 does. The "texto" passed in comes back in
  // parentheses at the end.
  const Caso casos[] = {
      {QWebEngineLoadingInfo::ConnectionErrorDomain, -106,
       "Sem acesso ao portal: o computador está sem conexão com a internet (texto)"},
      {QWebEngineLoadingInfo::ConnectionErrorDomain, -102,
       "Sem acesso ao portal: o portal recusou a conexão; tente mais tarde (texto)"},
      {QWebEngineLoadingInfo::ConnectionErrorDomain, -118,
       "Sem acesso ao portal: o portal não respondeu a tempo; tente mais tarde (texto)"},
      {QWebEngineLoadingInfo::DnsErrorDomain, -105,
       "Sem acesso ao portal: o endereço do portal não foi encontrado; confira a conexão com a internet (texto)"},
      {QWebEngineLoadingInfo::HttpStatusCodeDomain, 503,
       "Sem acesso ao portal: o portal respondeu com o erro HTTP 503; tente mais tarde (texto)"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(portal::ui::MotivoFalhaRede(static_cast<int>(c.dominio), c.codigo, "texto"), c.esperado);
}
