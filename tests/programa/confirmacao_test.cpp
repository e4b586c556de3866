// Confirmação da Operação of a booked invoice, on each engine: queued by the
// program's hook inside the booking (one per booking, none when the booking
// is rolled back or the setting is off), sent once over the mock service,
// kept for the next try when the service cannot be reached, kept with its
// text when refused, ended by 573.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AmbienteImportacao.h"
#include "CertificadosTeste.h"
#include "ServicoSimulado.h"
#include <fstream>

#include "RespostasTeste.h"
#include "dfe/ClienteDFe.h"
#include "dfe/ConsultaChave.h"
#include "dfe/FilaEventos.h"
#include "dfe/Transporte.h"
#include "programa/Confirmacao.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using namespace importacao;
using namespace importacao::teste;

// A mock service, a real client and the import window are wired together so that booking one
// invoice with Lancar leaves an entry in the event queue. Enviar then works through that queue
// with a given client and returns a summary text, and the tests compare the queue, the stored
// manifestation and the mock's request count after each step. The hook has to be added before the
// booking, because it is the booking that queues the entry. Sending is a separate, later step, so
// a test can change the service's answer or the client in between.
const std::string kChavePlotag = "35150300822602000124550010009923461099234656";

class Confirmacao : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    // A skip in the base SetUp leaves only that function, so without this return the setup would
    // go on for an engine that is not available.
    if (IsSkipped()) return;
    dfe::GarantirTabelasManifestacao(conexao());
    const auto& c = ::teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.ca = c.caPem;
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    cert_ = std::make_unique<dfe::Certificado>(dfe::Certificado::Abrir(c.lojaPfx, c.senha));
    transporte_ = dfe::CriarTransporteTls(*cert_, c.caPem, cfg_.tempoLimiteSegundos);
    cliente_ = std::make_unique<dfe::ClienteDFe>(cfg_, c.cnpj, *cert_, *transporte_);
    // The lambda reads ligada_ through this when the hook asks, so a test can still switch the
    // setting off after SetUp.
    janela->AdicionarGancho(programa::GanchoConfirmacao([this] { return ligada_; }));
  }
  void TearDown() override {
    // Checked after every test, so a failure noted by the mock counts even when the test's own
    // expectations held.
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
    AmbienteImportacao::TearDown();
  }
  // Does not check the outcome itself, since one test expects the booking to fail.
  void Lancar() {
    janela->Escolher(Fixture(kPlotag));
    janela->Importar();
  }
  dfe::Repositorio Repositorio() { return dfe::Repositorio(conexao()); }
  // A null client stands for a certificate that was not opened. The returned text is empty when
  // there was nothing to send.
  std::string Enviar(dfe::ClienteDFe* cliente) {
    return programa::EnviarConfirmacoes(conexao(), [cliente] { return cliente; });
  }

  ::teste::ServicoSimulado servico_;
  dfe::Configuracao cfg_;
  // Members are destroyed in reverse order, so cliente_ goes before the transporte_ and cert_ it
  // was built with.
  std::unique_ptr<dfe::Certificado> cert_;
  std::unique_ptr<dfe::Transporte> transporte_;
  std::unique_ptr<dfe::ClienteDFe> cliente_;
  bool ligada_ = true;
};

TEST_P(Confirmacao, UmLancamentoEnfileiraUmaConfirmacaoEnviadaUmaVez) {
  Lancar();
  ASSERT_EQ(janela->Lancadas(), 1);
  const auto fila = dfe::EventosNaFila(conexao());
  ASSERT_EQ(fila.size(), 1u);
  EXPECT_EQ(fila[0].chave, kChavePlotag);
  EXPECT_EQ(fila[0].tipo, dfe::TipoManifestacao::Confirmacao);
  // The same number stands in the access key, padded to nine digits as 000992346.
  EXPECT_EQ(fila[0].compra, "992346");

  // Without the password nothing is sent and nothing is lost.
  EXPECT_THAT(Enviar(nullptr), HasSubstr("ficou na fila"));
  EXPECT_EQ(servico_.PedidosEvento(), 0);
  EXPECT_EQ(dfe::EventosNaFila(conexao()).size(), 1u);

  EXPECT_THAT(Enviar(cliente_.get()), HasSubstr("1 registrado(s)"));
  EXPECT_THAT(servico_.EventosRegistrados(kChavePlotag), ElementsAre("210200/1"));
  EXPECT_THAT(dfe::EventosNaFila(conexao()), IsEmpty());
  const auto m = dfe::LerManifestacao(conexao(), cliente_->Cnpj(), kChavePlotag);
  EXPECT_EQ(m.estado, dfe::EstadoManifestacao::Confirmada);
  EXPECT_EQ(m.conclusivos, 1);
  // Sent once: a second run has nothing to send.
  EXPECT_EQ(Enviar(cliente_.get()), "");
  EXPECT_EQ(servico_.PedidosEvento(), 1);
}

TEST_P(Confirmacao, LancamentoDesfeitoNaoEnfileiraNada) {
  // Added after the fixture's hook, so the error comes when the confirmation is already queued.
  // The queue ends up empty only if the entry is undone together with the booking.
  janela->AdicionarGancho([](app::Conexao&, const ResumoLancamento&) { throw nfe::Erro("Falha depois da fila."); });
  Lancar();
  EXPECT_EQ(janela->Lancadas(), 0);
  EXPECT_THAT(dfe::EventosNaFila(conexao()), IsEmpty());
  EXPECT_EQ(Contar("LCOMPRAS"), 0);
}

TEST_P(Confirmacao, DesligadaNaoEnfileira) {
  ligada_ = false;
  Lancar();
  ASSERT_EQ(janela->Lancadas(), 1);
  EXPECT_THAT(dfe::EventosNaFila(conexao()), IsEmpty());
}

TEST_P(Confirmacao, FalhaDeRedeFicaParaAProximaRecusaFicaComOTexto573Encerra) {
  Lancar();
  ASSERT_EQ(janela->Lancadas(), 1);
  // The service cannot be reached: kept, one try counted.
  auto cfgFora = cfg_;
  // Only the event address differs from the working client. Nothing is expected to listen on port
  // 1, so the attempt fails without touching the mock.
  cfgFora.urlEvento = "https://127.0.0.1:1/evento";
  dfe::ClienteDFe fora(cfgFora, cliente_->Cnpj(), *cert_, *transporte_);
  EXPECT_THAT(Enviar(&fora), HasSubstr("1 sem resposta"));
  auto fila = dfe::EventosNaFila(conexao());
  ASSERT_EQ(fila.size(), 1u);
  // Not marked as refused, so the next run picks the entry up again without any reset.
  EXPECT_FALSE(fila[0].recusado);
  EXPECT_EQ(fila[0].tentativas, 1);
  EXPECT_FALSE(fila[0].motivo.empty());

  // Refused: kept with the service's text and not sent again by itself.
  servico_.DefinirResultadoEvento(kChavePlotag, 596);
  EXPECT_THAT(Enviar(cliente_.get()), HasSubstr("1 recusado(s)"));
  fila = dfe::EventosNaFila(conexao());
  ASSERT_EQ(fila.size(), 1u);
  EXPECT_TRUE(fila[0].recusado);
  EXPECT_EQ(fila[0].cStat, 596);
  EXPECT_THAT(fila[0].motivo, HasSubstr("manifestacao conclusiva"));
  EXPECT_EQ(Enviar(cliente_.get()), "");
  // One request in all: the unreachable try never got to the mock, the refused one did, and the
  // run after it sent nothing.
  EXPECT_EQ(servico_.PedidosEvento(), 1);

  // Already registered (573) ends an entry as a registration does.
  conexao().Executar("UPDATE DFE_EVENTO_FILA SET SITUACAO = 'pendente'");
  // The refused entry had to be set back to pending first, because a run passes over refused ones.
  servico_.DefinirResultadoEvento(kChavePlotag, 573);
  EXPECT_THAT(Enviar(cliente_.get()), HasSubstr("1 registrado(s)"));
  EXPECT_THAT(dfe::EventosNaFila(conexao()), IsEmpty());
}

TEST_P(Confirmacao, NotaBuscadaPelaChaveELancada) {
  const std::string nota = ::teste::Fixture(kPlotag);
  servico_.DefinirNotaPorChave(kChavePlotag, {"3", "procNFe_v3.10.xsd", nota});
  // The tables have to be there before the search by key stores the invoice in them.
  Repositorio().GarantirTabelas();
  const auto r = dfe::BuscarPelaChave(conexao(), *cliente_, kChavePlotag, 1772452800, "caixa1");
  ASSERT_TRUE(r.completa) << r.mensagem;
  const auto doc = Repositorio().Buscar(cliente_->Cnpj(), kChavePlotag);
  ASSERT_TRUE(doc);
  const std::string arquivo = ::testing::TempDir() + "/chave_" + std::to_string(::getpid()) + "-nfe.xml";
  // The temporary stream closes at the end of this statement, so the whole XML is on disk before
  // the window reads it.
  std::ofstream(arquivo, std::ios::binary) << doc->xml;
  janela->Escolher(arquivo);
  janela->Importar();
  EXPECT_EQ(janela->Lancadas(), 1);
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(dfe::EventosNaFila(conexao()).size(), 1u);
}

}  // namespace

// TEST_P cases run only once their suite is instantiated, which happens here for each engine.
KORVANE_NOS_MOTORES(Confirmacao);
