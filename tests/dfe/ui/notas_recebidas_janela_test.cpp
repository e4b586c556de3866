// The "Notas Recebidas" window through its widgets, on the mock services:
// the list sorted and filtered, a screenshot, the password asked in its own
// window and shown nowhere, ciência for two summaries at once, the waiting
// time said without a request, and "Importar" handing the complete invoice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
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

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using teste::kNotaA;
using teste::kNotaB;
using teste::kNotaC;

// Each test gets its own mock service, database, folder and window, so nothing carries over
// between tests. SetUp queues a single distribution answer but sends no request; a test decides
// when the window opens and when it is consumed. Handlers for modal windows have to be registered
// before the action that opens them.
class JanelaNotasRecebidas : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& c = teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.uf = "35";
    cfg_.ca = c.caPem;
    // Both addresses come from the mock, so the queries and the events of these tests end there.
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    conexao_ = banco_.Conectar();
    // The logic comes first because the window holds to it, yet its password callback needs the
    // window as parent. The lambda therefore reads janela_ when called, not now, while it is still
    // null. The clock lambda likewise returns the current agora_, which lets a test move time
    // forward.
    logica_ = std::make_unique<dfe::NotasRecebidas>(
        *conexao_, cfg_, pasta_.path().toStdString(),
        [this] {
          ++pedidosSenha_;
          return dfe::ui::PedirSenhaCertificado(janela_.get());
        },
        [](const char*) -> const char* { return nullptr; }, [this] { return agora_; });
    janela_ = std::make_unique<dfe::ui::TFrmNotasRecebidas>(*logica_);
    const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), cc = teste::Fixture(kNotaC);
    // Four documents for three invoices: A only as a summary, C only complete, and B twice, as
    // summary 2 and complete invoice 4. That is why the tests expect "4 documento(s)" but 3 rows.
    servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "4", "4",
                                       {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                        {"2", "resNFe_v1.01.xsd", teste::ResumoDe(b)},
                                        {"3", "procNFe_v4.00.xsd", cc},
                                        {"4", "procNFe_v4.00.xsd", b}}));
  }
  void TearDown() override {
    teste::DescartarModais();
    // Checked after every test, so a failure noted by the mock fails even a test whose own
    // expectations passed.
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
  }

  // The operator types the password in its window.
  void DigitarSenha(const std::string& senha) {
    // The handler runs later, when the window opens, so it keeps its own copy of the password. A
    // failed ASSERT in it leaves only the lambda, before OK is clicked.
    teste::AoAbrirModal([senha, this](QWidget& w) {
      EXPECT_EQ(w.objectName(), "senhaCertificado");
      auto* campo = w.findChild<QLineEdit*>();
      ASSERT_NE(campo, nullptr);
      EXPECT_EQ(campo->echoMode(), QLineEdit::Password);
      QTest::keyClicks(campo, QString::fromStdString(senha));
      telaComSenha_ = w.grab().toImage();
      teste::Clicar(w, "OK");
    });
  }
  // Goes through the view's model, so linha is the position on screen after sorting and filtering,
  // not the row in Modelo().
  QString Texto(int linha, int coluna) { return janela_->Tabela()->model()->index(linha, coluna).data().toString(); }
  int Linhas() { return janela_->Tabela()->model()->rowCount(); }
  // Finds an invoice by the nNF of its fixture. Rows move with each sort or filter, so look the
  // row up again instead of keeping the index; -1 means it is not currently listed.
  int LinhaDoNumero(const std::string& fixture) {
    for (int i = 0; i < Linhas(); ++i)
      if (Texto(i, 1).toStdString() == teste::Tag(teste::Fixture(fixture), "nNF")) return i;
    return -1;
  }
  // The flags add rows without clearing, so several can be selected together; the earlier
  // selection is dropped once, before the loop.
  void Selecionar(std::initializer_list<int> linhas) {
    janela_->Tabela()->clearSelection();
    for (int l : linhas)
      janela_->Tabela()->selectionModel()->select(janela_->Tabela()->model()->index(l, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Every text the window shows: cells, tooltips, the message line.
  QStringList TextosVisiveis() {
    QStringList t{janela_->Mensagem()->text()};
    // Reads the source model rather than the view's, so rows hidden by a filter are searched too,
    // along with the UserRole data behind each cell.
    auto* m = janela_->Modelo();
    for (int i = 0; i < m->rowCount(); ++i)
      for (int j = 0; j < m->columnCount(); ++j)
        t << m->item(i, j)->text() << m->item(i, j)->toolTip() << m->item(i, j)->data(Qt::UserRole).toString();
    return t;
  }

  // Members are destroyed in reverse order: the window goes before the logic it refers to, and the
  // logic before its configuration, folder and connection. Keep this order when adding fields.
  teste::ServicoSimulado servico_;
  teste::BancoDeTeste banco_{app::Motor::SQLite};
  std::unique_ptr<app::Conexao> conexao_;
  QTemporaryDir pasta_;
  dfe::Configuracao cfg_;
  int pedidosSenha_ = 0;
  std::int64_t agora_ = 1772452800;  // 2026-03-02 12:00 UTC
  std::unique_ptr<dfe::NotasRecebidas> logica_;
  std::unique_ptr<dfe::ui::TFrmNotasRecebidas> janela_;
  QImage telaComSenha_;
};

TEST_F(JanelaNotasRecebidas, ConsultaOrdenaFiltraManifestaEImporta) {
  const auto& c = teste::Certificados();
  // The CNPJ is the certificate's: the password is asked as the window opens.
  DigitarSenha(c.senha);
  janela_->show();
  ASSERT_TRUE(teste::ModaisRespondidos());
  // Opening the window asks for the password but queries nothing; the queued answer is still
  // waiting.
  EXPECT_EQ(Linhas(), 0);
  EXPECT_TRUE(janela_->windowTitle().startsWith("Notas Recebidas — SEFAZ homologação"));
  EXPECT_FALSE(janela_->Manifestar()->isEnabled());
  EXPECT_FALSE(janela_->BotaoImportar()->isEnabled());

  janela_->Consultar()->click();
  teste::Processar();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("4 documento(s) recebido(s)"));
  ASSERT_EQ(Linhas(), 3);
  // The query reuses the password given at opening.
  EXPECT_EQ(pedidosSenha_, 1);
  const QStringList titulos = {"Emitente", "Número", "Emissão", "Total R$", "Situação"};
  for (int i = 0; i < titulos.size(); ++i)
    EXPECT_EQ(janela_->Tabela()->model()->headerData(i, Qt::Horizontal).toString(), titulos[i]);
  const std::string b = teste::Fixture(kNotaB);
  const int linhaB = LinhaDoNumero(kNotaB);
  ASSERT_GE(linhaB, 0);
  EXPECT_EQ(Texto(linhaB, 0).toStdString(), teste::Tag(b, "xNome"));
  // Money the Brazilian way, with the thousands point (vNF 610.37 and 5780.00).
  EXPECT_EQ(Texto(linhaB, 3), "610,37");
  EXPECT_EQ(Texto(LinhaDoNumero(kNotaA), 3), "5.780,00");
  // B arrived first as a summary; the complete invoice takes over its row instead of adding
  // another.
  EXPECT_EQ(Texto(linhaB, 4), "Completa");
  EXPECT_THAT(Texto(linhaB, 2).toStdString(), ::testing::MatchesRegex("[0-9]{2}/[0-9]{2}/[0-9]{4}"));

  // Sorted by number as numbers, both ways.
  janela_->Tabela()->sortByColumn(1, Qt::AscendingOrder);
  // Compared as integers because text order would put "1000" before "999".
  for (int i = 1; i < Linhas(); ++i) EXPECT_LE(Texto(i - 1, 1).toLongLong(), Texto(i, 1).toLongLong());
  janela_->Tabela()->sortByColumn(1, Qt::DescendingOrder);
  for (int i = 1; i < Linhas(); ++i) EXPECT_GE(Texto(i - 1, 1).toLongLong(), Texto(i, 1).toLongLong());

  // Filtered by situation.
  janela_->Filtro()->setCurrentIndex(janela_->Filtro()->findText("Resumo"));
  // Only A is left: B was completed in the same answer and C came complete.
  ASSERT_EQ(Linhas(), 1);
  EXPECT_EQ(Texto(0, 4), "Resumo");
  janela_->Filtro()->setCurrentIndex(0);
  ASSERT_EQ(Linhas(), 3);
  EXPECT_TRUE(teste::Capturar(*janela_, "TFrmNotasRecebidas"));

  // Ciência for the summary and the complete invoice selected together: the
  // summary only.
  Selecionar({LinhaDoNumero(kNotaA), LinhaDoNumero(kNotaB)});
  ASSERT_TRUE(janela_->Manifestar()->isEnabled());
  EXPECT_FALSE(janela_->BotaoImportar()->isEnabled());  // one invoice at a time
  janela_->Manifestar()->click();
  teste::Processar();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("registrada para 1 nota(s)"));
  // Two rows were selected but one key was sent, A's.
  EXPECT_EQ(servico_.ChavesManifestadas().size(), 1u);
  EXPECT_EQ(Texto(LinhaDoNumero(kNotaA), 4).toStdString(), dfe::NomeSituacao(dfe::Situacao::Manifestada));

  // Too early: said with the time, no request.
  agora_ += 600;
  janela_->Consultar()->click();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("a partir de " + dfe::HoraLocal(agora_ - 600 + 3600)));
  EXPECT_EQ(servico_.PedidosDistribuicao(), 1);

  // The password appears nowhere the window shows.
  for (const auto& t : TextosVisiveis()) EXPECT_THAT(t.toStdString(), Not(HasSubstr(c.senha)));
  // Neither the ciência nor the refused query asked for the password again.
  EXPECT_EQ(pedidosSenha_, 1);

  // "Ver DANFE" for the complete invoice only, over the XML received.
  std::string vista;
  // Replaces the viewer with a capture, so the test can compare the XML handed over with the
  // fixture.
  janela_->verDocumento = [&](QWidget*, const std::string& xml) { vista = xml; };
  EXPECT_FALSE(janela_->BotaoNotasLancadas()->isVisible());  // none given
  Selecionar({LinhaDoNumero(kNotaA)});
  EXPECT_FALSE(janela_->BotaoDanfe()->isEnabled());
  Selecionar({LinhaDoNumero(kNotaB)});
  ASSERT_TRUE(janela_->BotaoDanfe()->isEnabled());
  janela_->BotaoDanfe()->click();
  EXPECT_EQ(vista, b);

  // The summary cannot be imported; the complete invoice is handed over.
  Selecionar({LinhaDoNumero(kNotaA)});
  QString aviso;
  teste::AoAbrirModal([&](QWidget& caixa) {
    aviso = teste::TextoDaCaixa(caixa);
    teste::Clicar(caixa, "OK");
  });
  // click() does nothing on a disabled button, so the warning also shows that "Importar" stays
  // enabled for a single summary and refuses only when pressed.
  janela_->BotaoImportar()->click();
  EXPECT_THAT(aviso.toStdString(), HasSubstr("ainda não chegou completa"));
  EXPECT_TRUE(janela_->isVisible());
  Selecionar({LinhaDoNumero(kNotaB)});
  janela_->BotaoImportar()->click();
  EXPECT_FALSE(janela_->isVisible());
  EXPECT_EQ(janela_->result(), QDialog::Accepted);
  ASSERT_TRUE(janela_->Entrega());
  // The delivery names a file, whose content must equal the received XML exactly.
  EXPECT_EQ(teste::LerArquivo(janela_->Entrega()->caminho), b);
}

TEST_F(JanelaNotasRecebidas, SenhaErradaDizOQueHouveEPedeDeNovo) {
  DigitarSenha("nao-e-esta-senha");
  QString erro;
  // Second handler in line: the first answers the password window, this one the error box that
  // follows it.
  teste::AoAbrirModal([&](QWidget& caixa) {
    erro = teste::TextoDaCaixa(caixa);
    teste::Clicar(caixa, "OK");
  });
  janela_->show();
  ASSERT_TRUE(teste::ModaisRespondidos());
  EXPECT_THAT(erro.toStdString(), HasSubstr("Senha do certificado digital incorreta"));
  // A wrong password is not asked for again at once; that waits for the next action that needs it.
  EXPECT_EQ(pedidosSenha_, 1);
  EXPECT_THAT(erro.toStdString(), Not(HasSubstr("nao-e-esta-senha")));
  EXPECT_EQ(Linhas(), 0);

  // Cancelled the second time: nothing is queried.
  teste::AoAbrirModal([](QWidget& w) { teste::Clicar(w, "Cancelar"); });
  janela_->Consultar()->click();
  EXPECT_THAT(janela_->Mensagem()->text().toStdString(), HasSubstr("senha do certificado não foi informada"));
  // Without a password the query stops before the network, so the answer queued in SetUp is never
  // fetched.
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);
  // The rejected password was not kept: "Consultar" had to ask a second time.
  EXPECT_EQ(pedidosSenha_, 2);
}

}  // namespace
