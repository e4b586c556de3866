// The import window with a certificate configured: "Recuperar XML" fetches
// the invoice by its key from the mock service (no portal), and an invoice
// cancelled after its booking is told as the window opens until someone
// marks it as seen. Real widgets, offscreen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "CertificadosTeste.h"
#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "dfe/Pendencias.h"
#include "import/NotasImportadas.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/NotasRecebidas.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class RecuperarPelaChave : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& c = teste::Certificados();
    cfg_ = std::make_shared<dfe::Configuracao>();
    cfg_->certificado = c.lojaPfx;
    cfg_->cnpj = c.cnpj;
    cfg_->uf = "35";
    cfg_->ca = c.caPem;
    cfg_->urlDistribuicao = servico_.UrlDistribuicao();
    cfg_->urlEvento = servico_.UrlEvento();
    cfg_->tempoLimiteSegundos = 20;
  }
  void TearDown() override {
    teste::DescartarModais();
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
  }
  std::unique_ptr<importacao::ui::TFrmImportaXML> Janela() {
    auto j = std::make_unique<importacao::ui::TFrmImportaXML>(*loja_.dm, "Maria");
    j->UsarConferencia(false);  // the dialogs one by one
    programa::LigarNotasRecebidas(*j, loja_.dm->conexao(), cfg_, pasta_.path().toStdString());
    return j;
  }

  teste::ServicoSimulado servico_;
  teste::LojaDemo loja_;
  QTemporaryDir pasta_;
  std::shared_ptr<dfe::Configuracao> cfg_;
};

TEST_F(RecuperarPelaChave, CanceladaAposLancamentoAvisadaAteSerMarcadaComoVista) {
  const auto& c = teste::Certificados();
  auto& conexao = loja_.dm->conexao();
  dfe::Repositorio repo(conexao);
  repo.GarantirTabelas();
  const std::string nota = teste::Fixture(teste::kNotaC);
  const dfe::DocZip completa{"000000000000001", "procNFe_v4.00.xsd", nota, ""};
  repo.Registrar(c.cnpj, completa, dfe::InterpretarDocumento(completa));
  importacao::GarantirNotasImportadas(conexao);
  conexao.Executar("INSERT INTO LCOMPRAS (NRO_NOTA, SER_NOTA, COD_FORNEC) VALUES ('000321', 'NFE', '000007')");
  conexao.Executar("INSERT INTO NFE_IMPORTADA (CHAVE, NRO_NOTA, SER_NOTA, COD_FORNEC, IMPORTADA_EM, USUARIO) VALUES "
                   "(?, '000321', 'NFE', '000007', NULL, 'Maria')",
                   {teste::ChaveDe(teste::kNotaC)});
  const dfe::DocZip cancelamento{"000000000000002", "resEvento_v1.01.xsd", teste::CancelamentoDe(nota), ""};
  repo.Registrar(c.cnpj, cancelamento, dfe::InterpretarDocumento(cancelamento));

  for (const char* resposta : {"Não", "Sim"}) {
    QString aviso;
    teste::AoAbrirModal([&](QWidget& caixa) {
      aviso = teste::TextoDaCaixa(caixa);
      teste::Clicar(caixa, resposta);
    });
    auto janela = Janela();
    janela->show();
    ASSERT_TRUE(teste::EsperarAte([&] { return teste::ModaisRespondidos(); }));
    EXPECT_THAT(aviso.toStdString(), HasSubstr("foi cancelada pelo emitente depois de lançada (compra 000321)"));
  }
  // Marked as seen: the next opening says nothing.
  auto janela = Janela();
  janela->show();
  teste::Processar();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_THAT(dfe::CanceladasAposLancamento(conexao, c.cnpj, true), IsEmpty());
}

TEST_F(RecuperarPelaChave, RecuperarXmlBuscaPelaChaveEEntregaAImportacao) {
  const auto& c = teste::Certificados();
  const std::string kPlotag = "v310_m55_proc_sn101_5items_7dup.xml";
  const std::string nota = teste::Fixture(kPlotag);
  const std::string chave = dfe::InterpretarDocumento({"1", "procNFe_v3.10.xsd", nota}).chave;
  servico_.DefinirNotaPorChave(chave, {"9", "procNFe_v3.10.xsd", nota});
  auto janela = Janela();
  janela->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
  teste::AoAbrirModal([&](QWidget& w) {
    EXPECT_EQ(w.objectName(), "chaveAcesso");
    QTest::keyClicks(w.findChild<QLineEdit*>(), QString::fromStdString(chave.substr(0, 22) + " " + chave.substr(22)));
    teste::Clicar(w, "Buscar");
  });
  teste::AoAbrirModal([&](QWidget& w) {
    EXPECT_EQ(w.objectName(), "senhaCertificado");
    QTest::keyClicks(w.findChild<QLineEdit*>(), QString::fromStdString(c.senha));
    teste::Clicar(w, "OK");
  });
  janela->cxButton4()->click();
  ASSERT_TRUE(teste::ModaisRespondidos());
  EXPECT_EQ(servico_.ConsultasChave(), 1);
  const std::string arquivo = QDir(pasta_.path()).filePath(QString::fromStdString(chave) + "-nfe.xml").toStdString();
  EXPECT_EQ(janela->Edit2()->text().toStdString(), arquivo);
  ASSERT_TRUE(teste::EsperarAte([&] { return janela->cxButton3()->isEnabled(); }));
}

}  // namespace
