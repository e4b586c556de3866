// "Notas Lançadas" with real widgets on the offscreen platform, on each
// engine: each search typed into its field and ended with Enter (as a
// scanner ends the key) finds its invoice; from the row, the DANFE and the
// receiving sheet open over the kept XML and the XML is saved as kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "AmostrasLancadas.h"
#include "JanelasTeste.h"
#include "app/VersaoTabelas.h"
#include "danfe/ui/TFrmDocumentoNota.h"
#include "lancadas/ui/TFrmNotasLancadas.h"
#include "tests/app/BancoDeTeste.h"

namespace {

using namespace lancadas;
using namespace lancadas::teste;

// Each test drives the real window over its own logic object, with three invoices kept beforehand.
// Digitar types into a field and presses Enter, the window searches through `logica`, and
// Mostradas reads the keys back from the table model. The window works on a reference to the
// logic, which in turn uses the engine's connection, so they are built in the order connection,
// logic, window and taken down in reverse.
class NotasLancadasJanela : public ::teste::TesteNosMotores {
 protected:
  void SetUp() override {
    TesteNosMotores::SetUp();
    if (IsSkipped()) return;
    app::AtualizarTabelas(conexao(), GrupoNotasLancadas());
    medicos = EmLatin1(LerFixture(kMedicos));
    Guardar(conexao(), {medicos, "001687", "000009", "TESTE PRODUTOS MEDICOS", "maria",
                        *nfe::DataHora::DePartes(2026, 3, 10, 9, 30), "arquivo", "/x/medicos.xml"});
    Guardar(conexao(), {LerFixture(kPlotag), "992346", "000001", "PLOTAG", "joao",
                        *nfe::DataHora::DePartes(2026, 3, 12, 14, 0), "notas recebidas", ""});
    Guardar(conexao(), {LerFixture(kMicroLine), "000488", "000010", "MICROLINE", "maria",
                        *nfe::DataHora::DePartes(2026, 4, 1, 8, 0), "arquivo", "/x/micro.xml"});
    // The states are fixed whatever keys are asked for. Médicos has none, so one row is left
    // without a state.
    logica = std::make_unique<JanelaNotasLancadas>(conexao(), [](const std::vector<std::string>&) {
      return std::map<std::string, std::string>{{kChavePlotag, "Cancelada"}, {kChaveMicroLine, "Confirmada"}};
    });
    janela = std::make_unique<ui::TFrmNotasLancadas>(*logica);
    janela->show();
    ::teste::Processar();
  }
  void TearDown() override {
    ::teste::DescartarModais();
    // Released here and not left to the member destructors, which run only after the base
    // TearDown. The window goes first because it refers to the logic. After a skipped SetUp both
    // pointers are null and reset does nothing.
    janela.reset();
    logica.reset();
    TesteNosMotores::TearDown();
  }
  // The keys shown, as in the table (groups of four, spaces dropped).
  std::vector<std::string> Mostradas() {
    std::vector<std::string> r;
    for (int i = 0; i < janela->Modelo()->rowCount(); ++i)
      r.push_back(janela->Modelo()->item(i, 0)->text().remove(QLatin1Char(' ')).toStdString());
    return r;
  }
  void Digitar(QLineEdit* campo, const QString& texto) {
    // All five text fields are emptied first, the target included, so that what an earlier search
    // typed does not narrow this one. The kind of period is not reset.
    for (auto* c : {janela->Chave(), janela->Numero(), janela->Fornecedor(), janela->De(), janela->Ate()}) c->clear();
    campo->setFocus();
    // Letter by letter, as typed (QTest's own helper knows ASCII only).
    for (const QChar c : texto) QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Enter alone starts the search; no button is pressed.
    QTest::keyClick(campo, Qt::Key_Return);
    ::teste::Processar();
  }
  std::string medicos;
  std::unique_ptr<JanelaNotasLancadas> logica;
  std::unique_ptr<ui::TFrmNotasLancadas> janela;
};

TEST_P(NotasLancadasJanela, CadaBuscaDigitadaAchaASuaNota) {
  // Shown: every booking, newest first, with its DF-e state.
  EXPECT_EQ(Mostradas(), (std::vector<std::string>{kChaveMicroLine, kChavePlotag, kChaveMedicos}));
  // Column 9 is the DF-e state, column 3 the issuer's name from the XML and column 8 the total.
  // Rows follow the booking order: 0 MicroLine, 1 Plotag, 2 Médicos.
  EXPECT_EQ(janela->Modelo()->item(1, 9)->text(), QStringLiteral("Cancelada"));
  EXPECT_EQ(janela->Modelo()->item(0, 9)->text(), QStringLiteral("Confirmada"));
  EXPECT_EQ(janela->Modelo()->item(2, 3)->text(), QStringLiteral("Teste Produtos Médicos Ltda - ME"));
  EXPECT_EQ(janela->Modelo()->item(2, 8)->text(), QStringLiteral("5.780,00"));
  EXPECT_TRUE(::teste::Capturar(*janela, QStringLiteral("notas-lancadas")));

  struct Caso {
    const char* nome;
    QLineEdit* campo;
    QString texto;
    std::vector<std::string> chaves;
  };
  // The search that finds nothing has to stay last: the message and the disabled DANFE button
  // checked after the loop are the state it leaves.
  const Caso casos[] = {
      {"chave lida pelo leitor", janela->Chave(), QString::fromLatin1(kChavePlotag), {kChavePlotag}},
      {"chave digitada em grupos", janela->Chave(), QStringLiteral("1110 1284 6134 3900 0180 5500 1000 0004 8810 9399 7017"),
       {kChaveMicroLine}},
      {"número", janela->Numero(), QStringLiteral("1687"), {kChaveMedicos}},
      {"nome do fornecedor", janela->Fornecedor(), QStringLiteral("médicos"), {kChaveMedicos}},
      {"CNPJ do fornecedor", janela->Fornecedor(), QStringLiteral("00.822.602/0001-24"), {kChavePlotag}},
      {"nenhuma", janela->Numero(), QStringLiteral("5"), {}},
  };
  for (const Caso& c : casos) {
    Digitar(c.campo, c.texto);
    EXPECT_EQ(Mostradas(), c.chaves) << c.nome;
  }
  EXPECT_EQ(janela->Mensagem()->text(), QStringLiteral("Nenhuma nota lançada encontrada."));
  EXPECT_FALSE(janela->BotaoDanfe()->isEnabled());

  // The period, by issue and by booking.
  for (auto* c : {janela->Chave(), janela->Numero(), janela->Fornecedor()}) c->clear();
  // Set directly because Digitar would clear the other end of the period. The kind of period still
  // has its initial value, issue date: Médicos was issued on 16/08/2018 but booked in 2026, so
  // only a search by issue finds it.
  janela->De()->setText(QStringLiteral("01/08/2018"));
  janela->Ate()->setText(QStringLiteral("31/08/2018"));
  QTest::keyClick(janela->Ate(), Qt::Key_Return);
  EXPECT_EQ(Mostradas(), std::vector<std::string>{kChaveMedicos});
  // Index 1 searches by booking date. Both ends are inclusive: Plotag was booked on 12/03 at 14:00
  // and MicroLine on 01/04 at 08:00, while Médicos, booked on 10/03, falls outside.
  janela->TipoPeriodo()->setCurrentIndex(1);
  janela->De()->setText(QStringLiteral("12/03/2026"));
  janela->Ate()->setText(QStringLiteral("01/04/2026"));
  QTest::keyClick(janela->Ate(), Qt::Key_Return);
  EXPECT_EQ(Mostradas(), (std::vector<std::string>{kChaveMicroLine, kChavePlotag}));
  // A date that is not one is told, in red, and the list stays.
  janela->De()->setText(QStringLiteral("32/03/2026"));
  QTest::keyClick(janela->Ate(), Qt::Key_Return);
  EXPECT_TRUE(janela->Mensagem()->text().contains(QStringLiteral("data inicial"))) << janela->Mensagem()->text().toStdString();
  EXPECT_EQ(Mostradas().size(), 2u);
}

TEST_P(NotasLancadasJanela, DaLinhaODanfeAConferenciaEOXml) {
  // No row is clicked afterwards: with a single result the buttons must already act on it.
  Digitar(janela->Numero(), QStringLiteral("1687"));
  ASSERT_EQ(Mostradas(), std::vector<std::string>{kChaveMedicos});
  ASSERT_TRUE(janela->BotaoDanfe()->isEnabled());

  // The real document window, over the kept XML.
  for (auto [botao, esperado] : {std::pair{janela->BotaoDanfe(), danfe::ui::Documento::Danfe},
                                 std::pair{janela->BotaoConferencia(), danfe::ui::Documento::Conferencia}}) {
    // Starts at 0, so the check for at least one page also fails if the handler never reached the
    // document window.
    int folhas = 0;
    danfe::ui::Documento mostrado{};
    ::teste::AoAbrirModal([&](QWidget& w) {
      // The handler is set before the click because it has to act while the document window is
      // open. A failed ASSERT leaves only this lambda, not the test.
      auto* doc = qobject_cast<danfe::ui::TFrmDocumentoNota*>(&w);
      ASSERT_NE(doc, nullptr);
      ::teste::EsperarAte([&] { return doc->Folhas() > 0; });
      // Pages and document kind are copied out before Escape closes the window; the checks after
      // the click use the copies.
      folhas = doc->Folhas();
      mostrado = doc->Mostrado();
      QTest::keyClick(doc, Qt::Key_Escape);
    });
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_TRUE(::teste::ModaisRespondidos());
    EXPECT_GE(folhas, 1);
    EXPECT_EQ(mostrado, esperado);
  }

  // The process id keeps test processes running at the same time from sharing the file.
  const std::string caminho = ::testing::TempDir() + "/janela_lancada_" + std::to_string(::getpid()) + ".xml";
  std::string sugerido;
  // Takes the place of the file dialog, which would wait for a user: it records the suggested name
  // and answers with the test's path.
  janela->escolherArquivo = [&](QWidget*, const std::string& s) -> std::optional<std::string> {
    sugerido = s;
    return caminho;
  };
  QTest::mouseClick(janela->BotaoSalvarXml(), Qt::LeftButton);
  EXPECT_EQ(sugerido, std::string(kChaveMedicos) + "-nfe.xml");
  std::ifstream f(caminho, std::ios::binary);
  // `medicos` is the ISO-8859-1 version, so any re-encoding on the way from the table to the file
  // would make this differ.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), medicos);
  std::remove(caminho.c_str());
}

KORVANE_NOS_MOTORES(NotasLancadasJanela);

}  // namespace
