// The import window as the program joins it, with real widgets offscreen:
// an invoice changed after it was signed is asked about first, with "Não" the
// button Enter presses; an unsigned one like an invoice without protocol;
// "Não" books nothing and keeps nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <iterator>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Conexao.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFrmImportaXML.h"
#include "lancadas/NotasLancadas.h"
#include "programa/NotasLancadas.h"
#include "ui/EditLookup.h"

namespace {

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(AssinaturaImportacao, PerguntaAntesDeGravarENaoNadaGrava) {
  const std::string assinada = Ler(std::string(KORVANE_FIXTURES) + "/v200_m55_proc_csosn500_issqn.xml");
  std::string alterada = assinada;
  alterada.replace(alterada.find("<vNF>540.00</vNF>"), 17, "<vNF>450.00</vNF>");
  std::string semAssinatura = assinada;
  const auto i = semAssinatura.find("<Signature");
  semAssinatura.erase(i, semAssinatura.find("</Signature>") + 12 - i);
  struct Caso {
    const char* nome;
    std::string xml;
    QString inicio;   // of the first question
    QString padrao;   // its default button
    Qt::Key tecla;    // the operator's answer: Enter takes the default, Escape is No
  };
  const Caso casos[] = {
      {"alterada depois de assinada", alterada,
       QStringLiteral("A nota 488: O conteúdo da nota foi alterado depois de assinado pelo emitente"),
       QStringLiteral("Não"), Qt::Key_Return},
      // Unsigned, it is asked like an invoice without protocol (after the
      // recipient question of the demo shop).
      {"sem assinatura", semAssinatura, QStringLiteral("A nota 488 foi emitida para outro destinatário"),
       QStringLiteral("Não"), Qt::Key_Escape},  // every question that can cost money defaults to No
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::LojaDemo loja;
    const std::string caminho = ::testing::TempDir() + "/assinatura_" + std::to_string(::getpid()) + ".xml";
    std::ofstream(caminho, std::ios::binary) << c.xml;
    importacao::ui::TFrmImportaXML janela(*loja.dm, "Maria");
    programa::LigarNotasLancadas(janela, *loja.conexao);
    janela.escolherArquivo = [&](QWidget*) { return std::optional<std::string>(caminho); };
    janela.show();
    QTest::mouseClick(janela.SpeedButton6(), Qt::LeftButton);
    ASSERT_TRUE(teste::EsperarAte([&] { return !janela.Processando() && janela.cxButton3()->isEnabled(); }));
    janela.wwDBLookupComboDlg3()->setText("2102");

    QStringList textos;
    QString padrao;
    std::function<void(QWidget&)> responder = [&](QWidget& caixa) {
      const QString t = teste::TextoDaCaixa(caixa);
      textos << t;
      auto* m = qobject_cast<QMessageBox*>(&caixa);
      if (textos.size() == 1 && m && m->defaultButton()) padrao = m->defaultButton()->text().remove(QLatin1Char('&'));
      if (t.startsWith(QStringLiteral("A nota 488:"))) {
        QTest::keyClick(&caixa, c.tecla);
      } else {
        teste::AoAbrirModal(responder);
        teste::Clicar(caixa, QStringLiteral("Sim"));
      }
    };
    teste::AoAbrirModal(responder);
    QTest::mouseClick(janela.cxButton3(), Qt::LeftButton);
    teste::Processar();
    teste::DescartarModais();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.front().startsWith(c.inicio)) << textos.front().toStdString();
    EXPECT_EQ(padrao, c.padrao);
    EXPECT_TRUE(textos.back().startsWith(QStringLiteral("A nota 488:"))) << textos.back().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // nothing asked after No
    EXPECT_EQ(janela.Logica().Lancadas(), 0);
    EXPECT_EQ(loja.conexao->ValorUnico("select count(*) from LCOMPRAS"), app::Valor(0LL));
    EXPECT_EQ(loja.conexao->ValorUnico(std::string("select count(*) from ") + lancadas::kTabela), app::Valor(0LL));
    std::remove(caminho.c_str());
  }
}

}  // namespace
