// The conclusive events, the deadline column, a cancellation after booking
// and "Buscar pela chave" in the "Notas Recebidas" window, pressed as an
// operator would (real widgets offscreen, the mock services judging the
// signed events). Leaves a screenshot of the inbox in capturas/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "CertificadosTeste.h"
#include "JanelasTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "tests/app/BancoDeTeste.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using teste::ChaveDe;
using teste::kNotaA;
using teste::kNotaB;
using teste::kNotaC;
using Col = dfe::ui::TFrmNotasRecebidas;

const std::string kNotaD = "v400_m55_proc_issqn_entrega.xml";

class JanelaEventosConclusivos : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& c = teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.cnpj = c.cnpj;
    cfg_.uf = "35";
    cfg_.ca = c.caPem;
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    conexao_ = banco_.Conectar();
    // C was booked as purchase 000123 before its cancellation arrived.
    conexao_->Executar("CREATE TABLE LCOMPRAS (NRO_NOTA VARCHAR(6), SER_NOTA VARCHAR(3), COD_FORNEC VARCHAR(6))");
    conexao_->Executar("CREATE TABLE NFE_IMPORTADA (CHAVE VARCHAR(44), NRO_NOTA VARCHAR(6), SER_NOTA VARCHAR(3), "
                       "COD_FORNEC VARCHAR(6), IMPORTADA_EM VARCHAR(20), USUARIO VARCHAR(20))");
    conexao_->Executar("INSERT INTO LCOMPRAS VALUES ('000123', 'NFE', '000007')");
    conexao_->Executar("INSERT INTO NFE_IMPORTADA VALUES (?, '000123', 'NFE', '000007', '', 'Maria')",
                       {ChaveDe(kNotaC)});
    logica_ = std::make_unique<dfe::NotasRecebidas>(
        *conexao_, cfg_, pasta_.path().toStdString(), [this] { return dfe::ui::PedirSenhaCertificado(janela_.get()); },
        [](const char*) -> const char* { return nullptr; }, [this] { return agora_; });
    janela_ = std::make_unique<dfe::ui::TFrmNotasRecebidas>(*logica_);
    const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), cc = teste::Fixture(kNotaC);
    servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "4", "4",
                                       {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                        {"2", "procNFe_v4.00.xsd", b},
                                        {"3", "procNFe_v4.00.xsd", cc},
                                        {"4", "resEvento_v1.01.xsd", teste::CancelamentoDe(cc)}}));
  }
  void TearDown() override {
    teste::DescartarModais();
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
  }
  QString Texto(int linha, int coluna) { return janela_->Tabela()->model()->index(linha, coluna).data().toString(); }
  int Linha(const std::string& fixture) {
    for (int i = 0; i < janela_->Tabela()->model()->rowCount(); ++i)
      if (Texto(i, Col::kNumero).toStdString() == teste::Tag(teste::Fixture(fixture), "nNF")) return i;
    return -1;
  }
  QString TextoDe(const std::string& fixture, int coluna) { return Texto(Linha(fixture), coluna); }
  void Selecionar(const std::string& fixture) {
    janela_->Tabela()->clearSelection();
    janela_->Tabela()->selectRow(Linha(fixture));
  }
  // The operator types `texto` in the small window that opens and presses `botao`.
  void Digitar(const QString& objeto, const QString& texto, const QString& botao = "OK") {
    teste::AoAbrirModal([=](QWidget& w) {
      EXPECT_EQ(w.objectName(), objeto);
      auto* campo = w.findChild<QLineEdit*>();
      ASSERT_NE(campo, nullptr);
      campo->clear();
      QTest::keyClicks(campo, texto);
      teste::Clicar(w, botao);
    });
  }

  teste::ServicoSimulado servico_;
  teste::BancoDeTeste banco_{app::Motor::SQLite};
  std::unique_ptr<app::Conexao> conexao_;
  QTemporaryDir pasta_;
  dfe::Configuracao cfg_;
  // 165 days after B's authorisation (2018-08-15 16:17:15 -03:00): 15 left.
  std::int64_t agora_ = 1534360635 + 165 * 86400;
  std::unique_ptr<dfe::NotasRecebidas> logica_;
  std::unique_ptr<dfe::ui::TFrmNotasRecebidas> janela_;
};

TEST_F(JanelaEventosConclusivos, ConfirmaRecusaCorrigeUmaVezEBuscaPelaChave) {
  const auto& c = teste::Certificados();
  janela_->show();
  EXPECT_TRUE(janela_->windowTitle().contains("homologação"));
  EXPECT_TRUE(janela_->Faixa()->isVisible());
  EXPECT_THAT(janela_->Faixa()->text().toStdString(), HasSubstr("HOMOLOGAÇÃO"));

  Digitar("senhaCertificado", QString::fromStdString(c.senha));
  janela_->Consultar()->click();
  teste::Processar();
  ASSERT_EQ(janela_->Tabela()->model()->rowCount(), 3) << janela_->Mensagem()->text().toStdString();
  EXPECT_EQ(janela_->Tabela()->model()->headerData(Col::kManifestacao, Qt::Horizontal).toString(), "Manifestação");
  EXPECT_EQ(janela_->Tabela()->model()->headerData(Col::kPrazo, Qt::Horizontal).toString(), "Prazo");

  // Days left, highlighted under 30; sorted as numbers.
  EXPECT_EQ(TextoDe(kNotaB, Col::kPrazo), "15 dias");
  EXPECT_EQ(TextoDe(kNotaA, Col::kPrazo), "16 dias");
  const auto fundo = janela_->Tabela()->model()->index(Linha(kNotaB), Col::kPrazo).data(Qt::BackgroundRole);
  EXPECT_TRUE(fundo.isValid());
  janela_->Tabela()->sortByColumn(Col::kPrazo, Qt::AscendingOrder);
  EXPECT_EQ(Linha(kNotaB), 0);
  EXPECT_TRUE(teste::Capturar(*janela_, "TFrmNotasRecebidas-eventos"));
  // The cancellation after booking has a state of its own, with the purchase.
  EXPECT_EQ(TextoDe(kNotaC, Col::kSituacaoCol), "Cancelada após o lançamento (compra 000123)");
  EXPECT_EQ(TextoDe(kNotaC, Col::kPrazo), "");
  Selecionar(kNotaC);
  EXPECT_FALSE(janela_->Confirmar()->isEnabled());
  EXPECT_FALSE(janela_->Desconhecer()->isEnabled());

  // Confirmação for B.
  Selecionar(kNotaB);
  ASSERT_TRUE(janela_->Confirmar()->isEnabled());
  janela_->Confirmar()->click();
  teste::Processar();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("Confirmação da Operação registrada para 1 nota(s)"));
  EXPECT_THAT(servico_.EventosRegistrados(ChaveDe(kNotaB)), ElementsAre("210200/1"));
  EXPECT_EQ(TextoDe(kNotaB, Col::kManifestacao), "Confirmada");
  EXPECT_EQ(TextoDe(kNotaB, Col::kPrazo), "");
  // The same again is not offered; the one correction is.
  Selecionar(kNotaB);
  EXPECT_FALSE(janela_->Confirmar()->isEnabled());
  EXPECT_TRUE(janela_->Desconhecer()->isEnabled());

  // Operação não realizada for A: a short justification is refused, said,
  // and asked again before anything is sent.
  Selecionar(kNotaA);
  const int eventosAntes = servico_.PedidosEvento();
  QString segundaPergunta;
  Digitar("justificativa", "curta");
  teste::AoAbrirModal([&](QWidget& w) {
    segundaPergunta = w.findChild<QLabel*>() ? w.findChild<QLabel*>()->text() : QString();
    // What was typed stays, to be completed.
    auto* campo = w.findChild<QLineEdit*>();
    EXPECT_EQ(campo->text(), "curta");
    QTest::keyClick(campo, Qt::Key_End);
    QTest::keyClicks(campo, " demais, mercadoria devolvida na entrega");
    teste::Clicar(w, "OK");
  });
  janela_->NaoRealizada()->click();
  teste::Processar();
  EXPECT_THAT(segundaPergunta.toStdString(), HasSubstr("de 15 a 255 caracteres"));
  EXPECT_EQ(servico_.PedidosEvento(), eventosAntes + 1);
  EXPECT_THAT(servico_.EventosRegistrados(ChaveDe(kNotaA)), ElementsAre("210240/1"));
  EXPECT_THAT(servico_.Recebido(), HasSubstr("<xJust>curta demais, mercadoria devolvida na entrega</xJust>"));
  EXPECT_EQ(TextoDe(kNotaA, Col::kManifestacao), "Operação não realizada");
  // Still a summary, but concluded: no ciência offered any more.
  Selecionar(kNotaA);
  EXPECT_FALSE(janela_->Manifestar()->isEnabled());

  // B's correction to Desconhecimento (sequence 2); then nothing more.
  Selecionar(kNotaB);
  janela_->Desconhecer()->click();
  teste::Processar();
  EXPECT_THAT(servico_.EventosRegistrados(ChaveDe(kNotaB)), ElementsAre("210200/1", "210220/2"));
  EXPECT_EQ(TextoDe(kNotaB, Col::kManifestacao), "Desconhecida");
  Selecionar(kNotaB);
  EXPECT_FALSE(janela_->Confirmar()->isEnabled());
  EXPECT_FALSE(janela_->Desconhecer()->isEnabled());
  EXPECT_FALSE(janela_->NaoRealizada()->isEnabled());

  // A key with a wrong check digit: refused without a request.
  std::string errada = ChaveDe(kNotaD);
  errada.back() = errada.back() == '0' ? '1' : '0';
  Digitar("chaveAcesso", QString::fromStdString(errada), "Buscar");
  janela_->BuscarChave()->click();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("dígito verificador"));
  EXPECT_EQ(servico_.ConsultasChave(), 0);

  // Typed with spaces and dots: fetched, stored and handed to the import.
  const std::string d = teste::Fixture(kNotaD), chaveD = ChaveDe(kNotaD);
  servico_.DefinirNotaPorChave(chaveD, {"5", "procNFe_v4.00.xsd", d});
  QString digitada;
  for (std::size_t i = 0; i < chaveD.size(); i += 4) digitada += QString::fromStdString(chaveD.substr(i, 4)) + (i % 8 ? " " : ".");
  Digitar("chaveAcesso", digitada, "Buscar");
  janela_->BuscarChave()->click();
  EXPECT_EQ(servico_.ConsultasChave(), 1);
  EXPECT_FALSE(janela_->isVisible());
  ASSERT_TRUE(janela_->Entrega()) << janela_->Mensagem()->text().toStdString();
  EXPECT_EQ(janela_->Entrega()->chave, chaveD);
  EXPECT_EQ(teste::LerArquivo(janela_->Entrega()->caminho), d);
}

}  // namespace
