// The booking driven directly: the commit is its caller's, and it refuses
// to run outside a transaction.
#include <gtest/gtest.h>

#include "AmbienteImportacao.h"
#include "app/Conexao.h"
#include "import/Lancamento.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Fixture that stages one invoice through the window, then builds the booking over the same data
// module and operator, so that tests call it without going through the window's Importar.
class Lancamento : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    // A skip in the base only ends the base's SetUp, so it is tested again here before the window
    // is used.
    if (IsSkipped()) return;
    janela->Escolher(Fixture(kPlotag));
    ASSERT_TRUE(janela->ImportarHabilitado());
    lancamento = std::make_unique<LancamentoNota>(
        *dm, operador, LancamentoNota::Entrada{"operador", "1101", nfe::Moeda(), *nfe::DataHora::DePartes(2016, 2, 26),
                                                 janela->relogio, {}});
  }
  void TearDown() override {
    lancamento.reset();
    AmbienteImportacao::TearDown();
  }
  // Mvtoprod already holds 5 rows before any booking, so "nothing booked" means still 5 there and
  // 0 in the other three.
  bool NadaLancado() {
    return Contar("LCOMPRAS") == 0 && Contar("Compitem") == 0 && Contar("Ctapagar") == 0 && Contar("Mvtoprod") == 5;
  }

  std::unique_ptr<LancamentoNota> lancamento;
};

}  // namespace

TEST_P(Lancamento, SoOChamadorConfirmaATransacao) {
  // The questions store nothing; the booking stores all of it.
  lancamento->Perguntar(NotaEncenada::Ler(dm->ResultadoXML));
  EXPECT_EQ(Contar("Log"), 0);
  EXPECT_EQ(Contar("Acadprod"), 5);

  EXPECT_THROW((void)lancamento->Lancar(), nfe::Erro);
  EXPECT_TRUE(NadaLancado());

  {
    // The block ends without Confirmar, so the booking is undone although Lancar returned Lancada.
    app::Transacao transacao(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    EXPECT_EQ(lancamento->Lancar(), LancamentoNota::Resultado::Lancada);
  }
  lancamento->RecomporAposFalha();
  EXPECT_TRUE(NadaLancado());
  EXPECT_EQ(dm->Compras.RecordCount(), 0);

  app::Transacao transacao(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
  ASSERT_EQ(lancamento->Lancar(), LancamentoNota::Resultado::Lancada);
  // The second call already sees the first one's unconfirmed rows, and the counts below stay those
  // of a single booking.
  EXPECT_EQ(lancamento->Lancar(), LancamentoNota::Resultado::JaImportada);
  transacao.Confirmar();
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Contar("Compitem"), 5);
  EXPECT_EQ(Contar("Ctapagar"), 7);
}

KORVANE_NOS_MOTORES(Lancamento);
