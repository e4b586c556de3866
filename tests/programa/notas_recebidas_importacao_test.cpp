// "Notas Recebidas" from the import window, end to end: an invoice fetched
// from the mock distribution service, chosen in the DF-e window, handed to
// the import window, staged by its timer, booked with every dialog answered
// as an operator would, and then marked booked in the DF-e tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "CertificadosTeste.h"
#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "app/Consulta.h"
#include "dfe/Repositorio.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFConfirmaPreco.h"
#include "ui/CampoDados.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/NotasRecebidas.h"

using ::testing::IsEmpty;

namespace {

const std::string kPlotag = "v310_m55_proc_sn101_5items_7dup.xml";

std::string Valor(app::Conexao& conexao, const std::string& sql) {
  app::Consulta q(conexao);
  q.SetSQL(sql);
  q.Open();
  return q.IsEmpty() ? "?" : q.Fields(0).AsString();
}

TEST(NotasRecebidasImportacao, ANotaBuscadaEImportadaEFicaLancada) {
  const auto& c = teste::Certificados();
  teste::ServicoSimulado servico;
  const std::string nota = teste::Fixture(kPlotag);
  const std::string chave = dfe::InterpretarDocumento({"1", "procNFe_v3.10.xsd", nota}).chave;
  servico.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1", {{"1", "procNFe_v3.10.xsd", nota}}));

  auto cfg = std::make_shared<dfe::Configuracao>();
  cfg->certificado = c.lojaPfx;
  cfg->cnpj = c.cnpj;  // the password is then asked at the first query
  cfg->uf = "35";
  cfg->ca = c.caPem;
  cfg->urlDistribuicao = servico.UrlDistribuicao();
  cfg->urlEvento = servico.UrlEvento();
  cfg->tempoLimiteSegundos = 20;

  teste::LojaDemo loja;
  QTemporaryDir pasta;
  importacao::ui::TFrmImportaXML importacao(*loja.dm, "Maria");
  importacao.UsarConferencia(false);  // the dialogs one by one
  programa::LigarNotasRecebidas(importacao, loja.dm->conexao(), cfg, pasta.path().toStdString());
  ASSERT_EQ(importacao.NotasRecebidas()->text(), "Notas &Recebidas");
  ASSERT_TRUE(importacao.NotasRecebidas()->isEnabled());
  importacao.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&importacao));

  // In the DF-e window: the password, a query, the invoice chosen.
  bool escolhida = false;
  teste::AoAbrirModal([&](QWidget& w) {
    auto* janela = qobject_cast<dfe::ui::TFrmNotasRecebidas*>(&w);
    ASSERT_NE(janela, nullptr);
    teste::AoAbrirModal([&](QWidget& senha) {
      QTest::keyClicks(senha.findChild<QLineEdit*>(), QString::fromStdString(c.senha));
      teste::Clicar(senha, "OK");
    });
    janela->Consultar()->click();
    teste::Processar();
    ASSERT_EQ(janela->Tabela()->model()->rowCount(), 1) << janela->Mensagem()->text().toStdString();
    janela->Tabela()->selectRow(0);
    janela->BotaoImportar()->click();
    escolhida = true;
  });
  importacao.NotasRecebidas()->click();  // returns when the DF-e window has closed
  ASSERT_TRUE(escolhida);
  const std::string arquivo = QDir(pasta.path()).filePath(QString::fromStdString(chave) + "-nfe.xml").toStdString();
  EXPECT_EQ(importacao.Edit2()->text().toStdString(), arquivo);
  ASSERT_TRUE(teste::EsperarAte([&] { return importacao.cxButton3()->isEnabled(); }));
  EXPECT_EQ(importacao.findChild<QLineEdit*>("DBEdit14")->text(), "992346");

  // "Importar": the confirmation, then per item the product and the price.
  QStringList inesperadas, perguntas;
  std::function<void(QWidget&)> operador = [&](QWidget& w) {
    const QString nome = w.objectName();
    if (nome == "TFConfirmaImportacao" || nome == "TFCadastraProduto") {
      QTest::keyClick(w.focusWidget(), Qt::Key_F5);
    } else if (nome == "TFConfirmaPreco") {
      auto& d = static_cast<importacao::ui::TFConfirmaPreco&>(w);
      // A price of our own: new products without a margin suggest none, and
      // a price of 0 is refused.
      d.precoVenda()->setText("999,99");
      d.precoVenda()->setModified(true);
      // Clicked once this handler has returned, as an operator would.
      QTimer::singleShot(0, &d, [&d] { d.continuar()->click(); });
    } else if (nome == "caixaPergunta") {
      // The demo invoice is a test-environment one, issued to another company,
      // whose instalments do not add up: the operator books it anyway.
      perguntas << teste::TextoDaCaixa(w);
      teste::Clicar(w, "Sim");
    } else if (nome == "caixaParcelas") {
      perguntas << teste::TextoDaCaixa(w);
      teste::Clicar(w, QString::fromUtf8("Lançar as parcelas"));
    } else {
      inesperadas << nome + ": " + teste::TextoDaCaixa(w);
      w.close();
    }
  };
  for (int i = 0; i < 14; ++i) teste::AoAbrirModal(operador);
  importacao.cxButton3()->click();
  teste::Processar();
  teste::DescartarModais();
  EXPECT_TRUE(inesperadas.isEmpty()) << inesperadas.join("; ").toStdString();
  EXPECT_EQ(perguntas.size(), 3) << perguntas.join("; ").toStdString();
  EXPECT_FALSE(importacao.isVisible());  // booked: the window closed

  EXPECT_EQ(Valor(*loja.conexao, "select count(*) from LCOMPRAS"), "1");
  EXPECT_EQ(Valor(*loja.conexao, "select NRO_NOTA from LCOMPRAS"), "992346");
  const auto doc = dfe::Repositorio(*loja.conexao).Buscar(c.cnpj, chave);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->situacao, dfe::Situacao::Lancada);
  // The booking's Confirmação da Operação goes once it committed, with the
  // certificate already open (no second password).
  EXPECT_TRUE(teste::EsperarAte([&] { return !servico.EventosRegistrados(chave).empty(); }));
  EXPECT_THAT(servico.EventosRegistrados(chave), ::testing::ElementsAre("210200/1"));
  EXPECT_EQ(Valor(*loja.conexao, "select count(*) from DFE_EVENTO_FILA"), "0");
  EXPECT_THAT(servico.Falhas(), IsEmpty());
}

}  // namespace
