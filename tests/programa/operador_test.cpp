// The operator's day through the real program (programa::Executar with the
// import window, offscreen): one whole trial import of the demo invoice, the
// price checks on the way, the summary after the booking and a fresh empty
// window for the next invoice. Built twice, run under LANG=C and under
// pt_BR.UTF-8 (LC_ALL; KORVANE_SUITE names each): the operator sees the same
// Brazilian texts and dates on both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "JanelasTeste.h"
#include "app/Conexao.h"
#include "app/Dm.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaPreco.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/Inicio.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/GradeDados.h"
#include "ui/ModeloConjunto.h"

namespace fs = std::filesystem;
using importacao::ui::TFCadastraProduto;
using importacao::ui::TFConfirmaPreco;
using importacao::ui::TFrmImportaXML;

namespace {

const std::string kPlotag = std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml";

int Rodar(std::vector<std::string> args, const programa::FabricaJanela& fabrica) {
  args.insert(args.begin(), "korvane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  return programa::Executar(argc, argv.data(), fabrica);
}

QString Campo(QWidget& janela, const char* nome) { return janela.findChild<QLineEdit*>(nome)->text(); }

// What the operator saw and answered on the way.
struct Diario {
  QStringList titulosCadastro, titulosPreco, caixas, inesperadas;
  QString resumo;
  QStringList perguntasNota;
  int confirmacoes = 0;
  bool focoNoPrecoAposRecusa = false, abertoAposRecusa = false, abertoAposNao = false;
};

TEST(KORVANE_SUITE, ImportacaoDeTesteComFormatosBrasileiros) {
  const char* lang = std::getenv("LC_ALL");
  ASSERT_NE(lang, nullptr);
  if (std::string(lang).rfind("pt_BR", 0) == 0 && !std::setlocale(LC_ALL, ""))
    GTEST_SKIP() << "the machine has no pt_BR.UTF-8 locale (scripts/setup creates it)";
  ::unsetenv("KORVANE_LOCALIDADE");
  // The smallest screen the window is made for: 1366x768.
  const std::string tela = std::string(::testing::TempDir()) + "/tela-1366x768.json";
  std::ofstream(tela) << R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + tela).c_str(), 1);
  ::unsetenv("KORVANE_DB");
  std::string modelo = (fs::temp_directory_path() / "korvane-operador-XXXXXX").string();
  ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
  const std::string banco = modelo + "/loja.db";
  ASSERT_EQ(Rodar({"--criar-banco", "demo", "--db", banco}, {}), 0);

  Diario d;
  TFConfirmaPreco* preco = nullptr;
  int precos = 0, perguntas = 0;
  std::function<void(QWidget&)> operador;
  operador = [&](QWidget& w) {
    teste::AoAbrirModal(operador);  // ready for the next one
    const QString nome = w.objectName();
    if (nome == "TFConfirmaImportacao") {
      ++d.confirmacoes;
      QTest::keyClick(w.focusWidget(), Qt::Key_F5);
    } else if (nome == "TFCadastraProduto") {
      d.titulosCadastro << w.windowTitle();
      QTest::keyClick(w.focusWidget(), Qt::Key_F5);
    } else if (nome == "TFConfirmaPreco") {
      d.titulosPreco << w.windowTitle();
      preco = &static_cast<TFConfirmaPreco&>(w);
      auto* venda = preco->precoVenda();
      if (++precos == 1) {
        venda->setText("0");  // refused: the box, then the dialog stays on the price
      } else if (preco->sugerido()->text() == "0,00") {
        venda->setText("999,99");  // a new product without margin suggests nothing
      } else {
        QTest::keyClick(w.focusWidget(), Qt::Key_F5);  // F5 copies the suggestion
      }
      venda->setModified(true);
      // Clicked once this answer has returned, so its boxes get answered too.
      QTimer::singleShot(0, preco, [preco] { preco->continuar()->click(); });
    } else if (nome == "caixaAviso" && preco && precos == 1) {
      d.caixas << teste::TextoDaCaixa(w);
      teste::Clicar(w, "OK");
      QTimer::singleShot(0, preco, [&d, preco] {
        d.abertoAposRecusa = preco->isVisible();
        d.focoNoPrecoAposRecusa = preco->focusWidget() == preco->precoVenda();
        preco->precoVenda()->setText("1,00");  // below the cost: asked
        preco->precoVenda()->setModified(true);
        preco->continuar()->click();
      });
    } else if (nome == "caixaPergunta" && !preco) {
      // Asked about the invoice before any dialog (a test-environment
      // invoice, instalments that do not add up): the operator goes on.
      d.perguntasNota << teste::TextoDaCaixa(w);
      teste::Clicar(w, "Sim");
    } else if (nome == "caixaParcelas") {
      d.perguntasNota << teste::TextoDaCaixa(w);
      teste::Clicar(w, QString::fromUtf8("Lançar as parcelas"));
    } else if (nome == "caixaPergunta") {
      d.caixas << teste::TextoDaCaixa(w);
      if (++perguntas == 1) {
        teste::Clicar(w, "Não");
        QTimer::singleShot(0, preco, [&d, preco] {
          d.abertoAposNao = preco->isVisible();
          preco->precoVenda()->setText("999,99");
          preco->precoVenda()->setModified(true);
          preco->continuar()->click();
        });
      } else {
        teste::Clicar(w, "Sim");
      }
    } else if (nome == "caixaResumo") {
      d.resumo = teste::TextoDaCaixa(w);
      teste::Clicar(w, "OK");
    } else {
      d.inesperadas << nome + ": " + teste::TextoDaCaixa(w);
      w.close();
    }
  };

  int janelas = 0;
  QStringList vistos;
  QString cancelar, mascara;
  bool vazia = false, telaGrande = false, cabe = false;
  app::Valor compras, semPreco;
  const int codigo = Rodar({"--db", banco, "Maria"}, [&](app::TDm& dm, const programa::Argumentos& a) {
    auto janela = std::make_unique<TFrmImportaXML>(dm, a.operador);
    auto* j = janela.get();
    j->UsarConferencia(false);  // the dialogs one by one
    j->Logica().relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    j->escolherArquivo = [](QWidget*) { return std::optional<std::string>(kPlotag); };
    j->DefinirPortal([](QWidget*) { return TFrmImportaXML::ResultadoPortal{}; });  // as the program has it
    j->DefinirNotasRecebidas([](QWidget*) { return TFrmImportaXML::ResultadoPortal{}; });
    if (++janelas == 1) {
      QTimer::singleShot(0, j, [&, j] {
        // Qt's own buttons speak Portuguese too.
        cancelar = QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text();
        j->SpeedButton6()->click();
        teste::Processar();
        mascara = j->MaskEdit1()->inputMask();
        for (const char* c : {"DBEdit15", "DBEdit16", "dbedtvarTotal_vNF", "MaskEdit1", "dbedtvarCNPJCPF",
                              "dbedtvarCEP"})
          vistos << Campo(*j, c);
        auto& m = j->wwDBGrid1()->Modelo();
        // By field: the grid's columns move as columns are added.
        for (const char* campo : {"varQCom", "varVunCom", "varVProd"})
          vistos << m.index(0, m.ColunaDoCampo(campo)).data().toString();
        // Every column and twelve rows in sight at 1366x768.
        auto* grade = j->wwDBGrid1();
        telaGrande = j->screen()->geometry().size() == QSize(1366, 768);
        int colunas = 0;
        for (int c = 0; c < m.columnCount(); ++c) colunas += grade->columnWidth(c);
        cabe = grade->viewport()->width() >= colunas && grade->viewport()->height() >= 12 * grade->rowHeight(0);
        teste::Capturar(*j, QStringLiteral("janela-importacao-") + QString::fromLatin1(KORVANE_LOCAL));
        j->wwDBLookupComboDlg3()->setText("1101");
        j->edt_frete()->setText("10,00");
        teste::AoAbrirModal(operador);
        j->cxButton3()->click();
      });
    } else {
      QTimer::singleShot(0, j, [&, j] {
        teste::EsperarAte([&] { return !d.resumo.isEmpty(); });
        teste::Processar();
        vazia = j->isVisible() && j->Edit2()->text().isEmpty() && j->wwDBGrid1()->Modelo().rowCount() == 0 &&
                Campo(*j, "DBEdit14").isEmpty();
        auto& c = dm.conexao();
        compras = c.ValorUnico("select count(*) from LCOMPRAS");
        semPreco = c.ValorUnico("select count(*) from Acadprod where PRECO_VEND <= 0 and CODIGO in "
                                "(select COD_PRODUTO from Compitem)");
        teste::DescartarModais();
        j->cxButton2()->click();  // "Sair" ends the program
      });
    }
    return janela;
  });
  teste::DescartarModais();

  EXPECT_EQ(codigo, 0);
  EXPECT_TRUE(d.inesperadas.isEmpty()) << d.inesperadas.join("; ").toStdString();
  EXPECT_EQ(cancelar.remove('&'), "Cancelar");
  // Dates dd/mm/yyyy, amounts with a decimal comma, CNPJ and CEP as written.
  EXPECT_EQ(vistos.join(" | ").toStdString(),
            "27/03/2015 | 27/03/2015 | 689,91 | 26/02/2016 | 00.822.602/0001-24 | 01127-010 | 1,00 | 138,30 | 138,30");
  EXPECT_EQ(mascara, "99/99/9999;_");  // the entry date's mask fits the date it holds
  EXPECT_TRUE(telaGrande);
  EXPECT_TRUE(cabe);
  EXPECT_FALSE(d.perguntasNota.isEmpty());
  EXPECT_EQ(d.confirmacoes, 1);
  ASSERT_EQ(d.titulosCadastro.size(), 5);
  EXPECT_EQ(d.titulosCadastro[0], "Cadastro Produto Novo (item 1 de 5)");
  EXPECT_EQ(d.titulosCadastro[4], "Cadastro Produto Novo (item 5 de 5)");
  ASSERT_EQ(d.titulosPreco.size(), 5);
  EXPECT_EQ(d.titulosPreco[2], "Confirmação Preço Venda (item 3 de 5)");
  ASSERT_GE(d.caixas.size(), 2);
  EXPECT_EQ(d.caixas[0], "O preço de venda precisa ser maior que zero. Informe o preço de venda (F5 copia o preço "
                         "sugerido).");
  EXPECT_TRUE(d.caixas[1].startsWith("O preço de venda (1,00) está abaixo do preço de custo (")) << d.caixas[1].toStdString();
  EXPECT_TRUE(d.abertoAposRecusa);
  EXPECT_TRUE(d.focoNoPrecoAposRecusa);
  EXPECT_TRUE(d.abertoAposNao);

  // The booking, its summary, and the next window empty.
  EXPECT_EQ(janelas, 2);
  EXPECT_TRUE(d.resumo.startsWith("Nota fiscal 992346 lançada.\n\nFornecedor: Plotag Sistemas e Suprimentos Ltda\n"
                                  "Itens: 5\nValor total: R$ 689,91\nParcelas: 7\nProdutos novos: "))
      << d.resumo.toStdString();
  EXPECT_TRUE(vazia);
  EXPECT_EQ(compras, app::Valor(std::int64_t{1}));
  EXPECT_EQ(semPreco, app::Valor(std::int64_t{0}));  // no product of the invoice kept a price of 0
  fs::remove_all(modelo);
}

}  // namespace
