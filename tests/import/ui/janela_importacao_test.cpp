// The import window through its widgets: layout and start, the timer of the
// portal, processing that cannot be interrupted, and one whole import of a
// real invoice on the demo shop, every dialog answered as an operator would.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Campo.h"
#include "app/Consulta.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "nfe/TextoXML.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConfirmaPreco.h"
#include "import/ui/TFrmImportaXML.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"
#include "ui/GradeDados.h"
#include "ui/ListaLookup.h"
#include "ui/ModeloConjunto.h"

using namespace importacao::ui;
using namespace ui;

namespace {

const std::string kPlotag = std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml";

class JanelaImportacao : public ::testing::Test {
 protected:
  void SetUp() override {
    janela = std::make_unique<TFrmImportaXML>(*loja.dm, "Maria");
    janela->UsarConferencia(false);  // these tests answer the dialogs one by one
    janela->Logica().relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    dialogoReal = janela->escolherArquivo;
    janela->escolherArquivo = [this](QWidget*) { return arquivo; };
    janela->show();
    Ativar();
  }
  // The offscreen platform has no window manager to give the focus back to
  // the window once a modal window has closed.
  void Ativar() {
    janela->activateWindow();
    teste::EsperarAte([&] { return janela->isActiveWindow(); });
    teste::Processar();
  }
  void TearDown() override { teste::DescartarModais(); }

  QString Cabecalho(const char* nome) { return janela->findChild<QLineEdit*>(nome)->text(); }
  ModeloConjunto& Modelo() { return janela->wwDBGrid1()->Modelo(); }
  QString Celula(int linha, const char* campo) {
    return QString::fromStdString(Modelo().Texto(linha, campo).value_or("?"));
  }
  int Linhas() {
    teste::Processar();
    return Modelo().rowCount();
  }
  std::string Valor(const std::string& sql) {
    app::Consulta q(*loja.conexao);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? "?" : q.Fields(0).AsString();
  }
  long long Contar(const char* tabela) { return std::stoll(Valor(std::string("select count(*) from ") + tabela)); }
  void Escolher() {
    janela->SpeedButton6()->click();
    teste::Processar();
  }

  teste::LojaDemo loja;
  std::optional<std::string> arquivo = kPlotag;
  std::unique_ptr<TFrmImportaXML> janela;
  std::function<std::optional<std::string>(QWidget*)> dialogoReal;
};

TEST_F(JanelaImportacao, ControlesLegendasEEstadoInicial) {
  EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Importação Nota Fiscal - XML    2016-02-26"));
  EXPECT_GE(janela->width(), 657);
  EXPECT_GE(janela->height(), 505);
  EXPECT_EQ(janela->cxButton4()->text(), "Recuperar &XML");
  EXPECT_EQ(janela->NotasRecebidas()->text(), "Notas &Recebidas");
  EXPECT_FALSE(janela->NotasRecebidas()->isEnabled());  // until the program joins the DF-e window
  EXPECT_EQ(janela->cxButton3()->text(), "&Importar");
  EXPECT_FALSE(janela->cxButton3()->isEnabled());
  EXPECT_EQ(janela->cxButton2()->text(), "&Sair");
  EXPECT_FALSE(janela->cxButton1()->isVisible());
  EXPECT_EQ(janela->cxButton1()->toolTip(), "Iniciar o Processamento");
  EXPECT_EQ(janela->SpeedButton6()->toolTip(),
            QString::fromUtf8("Pesquisa os Registro de Acordo com os Parâmetros Informados"));
  EXPECT_TRUE(janela->Edit2()->isReadOnly());
  EXPECT_FALSE(janela->GroupBox7()->isVisible());
  EXPECT_EQ(janela->GroupBox7()->title(), "Processando...");
  EXPECT_FALSE(janela->Pular()->isVisible());  // only for a file of several invoices
  EXPECT_EQ(janela->MaskEdit1()->text(), "26/02/2016");
  EXPECT_FALSE(janela->findChild<QGroupBox*>("GroupBox5")->isEnabled());
  EXPECT_FALSE(janela->findChild<QGroupBox*>("GroupBox3")->isEnabled());
  EXPECT_EQ(janela->findChild<QGroupBox*>("GroupBox2")->title(), "Nota Fiscal - Itens");
  ASSERT_EQ(janela->PopupMenu1()->actions().size(), 1);
  EXPECT_EQ(janela->PopupMenu1()->actions()[0]->text(), "Separar Quantidades");
  const QStringList titulos = {"Produto",  "Destino",  "Produto da loja", "Novo?",
                               "Unid",     "F.C.",     "CFOP",            "Quant.",
                               "Vl.Unit.", "Total R$", QString::fromUtf8("Descrição"), "Achado por"};
  for (int i = 0; i < titulos.size(); ++i)
    EXPECT_EQ(Modelo().headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), titulos[i]);
  EXPECT_TRUE(loja.conexao->ExisteTabela("IMPORTA_XML"));  // created when shown
  EXPECT_TRUE(loja.conexao->ExisteTabela("PARCELA_XML"));

  // The operator cancels the file dialog: nothing is processed.
  arquivo.reset();
  Escolher();
  EXPECT_EQ(janela->Edit2()->text(), "");
  EXPECT_EQ(Linhas(), 0);
  EXPECT_FALSE(janela->cxButton3()->isEnabled());
}

TEST_F(JanelaImportacao, DialogoDeArquivoMostraXMLEmMinusculasEProcessaOEscolhido) {
  janela->escolherArquivo = dialogoReal;
  const QString pasta = QString::fromStdString(KORVANE_FIXTURES);
  bool listouMinusculas = false;
  teste::AoAbrirModal([&](QWidget& w) {
    auto& dialogo = static_cast<QFileDialog&>(w);
    EXPECT_EQ(dialogo.windowTitle(), "Selecione a NFE");
    EXPECT_EQ(dialogo.nameFilters(), QStringList({"Arquivos XML (*.XML)", "Arquivos NFE (*-nfe.XML)",
                                                  "Todos os Arquivos (*.*)"}));
    dialogo.setDirectory(pasta);
    // The fixtures are named "*.xml": the "*.XML" filter must still list them.
    auto* arquivos = dialogo.findChild<QFileSystemModel*>();
    listouMinusculas = arquivos && teste::EsperarAte([&] {
      const QModelIndex raiz = arquivos->index(pasta);
      for (int i = 0; i < arquivos->rowCount(raiz); ++i)
        if (const QModelIndex a = arquivos->index(i, 0, raiz);
            arquivos->fileName(a) == "v310_m55_proc_sn101_5items_7dup.xml")
          return (arquivos->flags(a) & Qt::ItemIsEnabled) != 0;  // filtered names are hidden or disabled
      return false;
    });
    // The operator types the name and presses Enter.
    auto* nome = dialogo.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nome, nullptr);
    nome->setText("v310_m55_proc_sn101_5items_7dup.xml");
    QTest::keyClick(nome, Qt::Key_Return);
  });
  Escolher();
  EXPECT_TRUE(listouMinusculas);
  EXPECT_EQ(janela->Edit2()->text(), QString::fromStdString(kPlotag));
  EXPECT_EQ(Linhas(), 5);
  // How each row found its product: two by the supplier's code, the others new.
  QStringList achados;
  for (int i = 0; i < 5; ++i) achados << Modelo().data(Modelo().index(i, Modelo().ColunaDoCampo("Mapeamento")), Qt::DisplayRole).toString();
  EXPECT_EQ(achados, QStringList({QString::fromUtf8("código do fornecedor"), "novo", QString::fromUtf8("código do fornecedor"),
                                  QString::fromUtf8("código do fornecedor"), "novo"}));
}

// The locks this process holds on the shop's database file (POSIX locks
// of /proc/locks whose owner is this process and whose inode is the file's).
int TravamentosDoBanco(const QString& arquivo) {
  struct stat st {};
  if (::stat(arquivo.toLocal8Bit().constData(), &st) != 0) return -1;
  std::ifstream locks("/proc/locks");
  const std::string pid = std::to_string(::getpid());
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  int n = 0;
  for (std::string linha; std::getline(locks, linha);)
    if (linha.find("POSIX") != std::string::npos && linha.find(" " + pid + " ") != std::string::npos &&
        linha.find(inode) != std::string::npos)
      ++n;
  return n;
}

TEST_F(JanelaImportacao, DialogoDeArquivoNaPastaDoBancoNaoSoltaSeusTravamentos) {
  janela->escolherArquivo = dialogoReal;
  const QString pasta = loja.pasta.path();
  const QString banco = pasta + "/loja.db";
  // A write in progress: the connection holds the file's locks.
  loja.conexao->IniciarTransacao(app::Conexao::ModoTransacao::TudoOuNada);
  app::Consulta escrita(*loja.conexao);
  escrita.SetSQL("update Acadforn set NOME = NOME");
  escrita.ExecSQL();
  const int antes = TravamentosDoBanco(banco);
  ASSERT_GT(antes, 0);
  bool listou = false;
  int durante = -1;
  teste::AoAbrirModal([&](QWidget& w) {
    auto& dialogo = static_cast<QFileDialog&>(w);
    dialogo.setDirectory(pasta);
    dialogo.selectNameFilter(QString::fromUtf8("Todos os Arquivos (*.*)"));
    auto* arquivos = dialogo.findChild<QFileSystemModel*>();
    // Listed with each file's type: the files were looked at.
    listou = arquivos && teste::EsperarAte([&] {
      const QModelIndex raiz = arquivos->index(pasta);
      int vistos = 0;
      for (int i = 0; i < arquivos->rowCount(raiz); ++i) {
        const QModelIndex a = arquivos->index(i, 0, raiz);
        if (arquivos->fileName(a).startsWith("loja.db") && !arquivos->type(a).isEmpty()) ++vistos;
      }
      return vistos >= 2;  // the database and its write-ahead log
    });
    for (int i = 0; i < 20; ++i) teste::Processar();
    durante = TravamentosDoBanco(banco);
    dialogo.reject();
  });
  Escolher();
  EXPECT_TRUE(listou);
  EXPECT_EQ(durante, antes);
  EXPECT_EQ(TravamentosDoBanco(banco), antes);
  loja.conexao->DesfazerTransacao();
}

TEST_F(JanelaImportacao, PortalEntregaOTextoQueAJanelaProcessaNaHora) {
  const std::string texto = nfe::LerBytes(kPlotag);
  janela->DefinirPortal([&](QWidget*) {
    EXPECT_FALSE(loja.dm->ResultadoXML.Active());  // the grid is empty while the portal is open
    // The archive copy's name is shown, never read: the text is what counts.
    return TFrmImportaXML::ResultadoPortal{true, std::string("XML Compras/copia-que-nao-existe.xml"), {}, texto,
                                           std::string(importacao::kOrigemPortal)};
  });
  ASSERT_TRUE(janela->cxButton4()->isEnabled());
  janela->cxButton4()->click();
  // Staged when the portal window returns: no timer to wait for.
  EXPECT_EQ(janela->Edit2()->text(), "XML Compras/copia-que-nao-existe.xml");
  EXPECT_TRUE(janela->cxButton3()->isEnabled());
  EXPECT_EQ(Linhas(), 5);
  EXPECT_EQ(Cabecalho("DBEdit14"), "992346");
  EXPECT_EQ(janela->edt_frete()->text(), "");  // the portal's invoice leaves the freight alone
  EXPECT_EQ(janela->Logica().Contagem().arquivos, 0);
}

TEST_F(JanelaImportacao, ProcessamentoNaoPodeSerInterrompido) {
  bool visivelDurante = false, progressoDurante = false;
  QTimer::singleShot(0, janela.get(), [&] {
    // Runs while the file is being processed (the window repaints then).
    visivelDurante = janela->Processando();
    progressoDurante = janela->GroupBox7()->isVisible();
    janela->close();
    janela->SpeedButton6()->click();
  });
  Escolher();
  EXPECT_TRUE(visivelDurante);
  EXPECT_TRUE(progressoDurante);
  EXPECT_TRUE(janela->isVisible());
  EXPECT_FALSE(janela->GroupBox7()->isVisible());
  EXPECT_EQ(Linhas(), 5);
  EXPECT_EQ(Contar("IMPORTA_XML"), 5);  // processed once
}

TEST_F(JanelaImportacao, ImportacaoCompletaPelasJanelas) {
  Escolher();
  ASSERT_TRUE(janela->cxButton3()->isEnabled());
  EXPECT_FALSE(janela->GroupBox7()->isVisible());
  ASSERT_EQ(Linhas(), 5);
  EXPECT_EQ(janela->Edit2()->text(), QString::fromStdString(kPlotag));
  EXPECT_EQ(Cabecalho("DBEdit14"), "992346");
  EXPECT_EQ(Cabecalho("DBEdit15"), "27/03/2015");
  EXPECT_EQ(Cabecalho("dbedtvarTotal_vNF"), "689,91");
  EXPECT_EQ(Cabecalho("DBEdit1"), "Venda prod. do estab.");
  EXPECT_EQ(Cabecalho("dbedtvarXnome"), "Plotag Sistemas e Suprimentos Ltda");
  EXPECT_EQ(Cabecalho("dbedtvarcUF"), "SP");
  EXPECT_EQ(janela->wwDBLookupComboDlg3()->text(), "1101");
  EXPECT_EQ(janela->edt_frete()->text(), "0");
  EXPECT_EQ(Celula(1, "varCProd"), "1070100752");
  EXPECT_EQ(Celula(1, "ProdutoNovo"), "S");
  EXPECT_TRUE(teste::Capturar(*janela, "TFrmImportaXML"));

  auto* grade = janela->wwDBGrid1();
  grade->setFocus();
  // F4 on the second item: the supplier's code becomes the destination.
  grade->setCurrentIndex(Modelo().index(1, 0));
  QTest::keyClick(grade, Qt::Key_F4);
  EXPECT_EQ(Linhas(), 5);
  EXPECT_EQ(Celula(1, "ProdDestino"), "1070100752");

  // Double click: code and quantity in a message box.
  QString duplo;
  teste::AoAbrirModal([&](QWidget& caixa) {
    duplo = teste::TextoDaCaixa(caixa);
    teste::Clicar(caixa, "OK");
  });
  QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(Modelo().index(0, 0)).center());
  EXPECT_EQ(duplo, "B17025056 1");
  Ativar();

  // "Separar Quantidades" on the fourth, once asked: one row of quantity 1 at
  // the end, with the row's mapping.
  grade->setCurrentIndex(Modelo().index(3, 0));
  const QString destino = Celula(3, "ProdDestino");
  teste::AoAbrirModal([](QWidget& caixa) { teste::Clicar(caixa, "Sim"); });
  janela->PopupMenu1()->actions()[0]->trigger();
  Ativar();
  ASSERT_EQ(Linhas(), 5);
  EXPECT_EQ(Celula(4, "varCProd"), "B17040056");
  EXPECT_EQ(Celula(4, "ProdDestino"), destino);
  EXPECT_EQ(Celula(4, "FatorConversao"), "1");

  // Its destination typed in the grid: "2" and F5 in the product lookup pad it.
  grade->setCurrentIndex(Modelo().index(4, 1));
  QTest::keyClick(grade, Qt::Key_2);
  teste::Processar();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_EQ(editor->text(), "000002");
  QTest::keyClick(editor, Qt::Key_Return);
  teste::Processar();
  EXPECT_EQ(Celula(4, "ProdDestino"), "000002");

  // The product list of "Destino" opens by name; cancelled, nothing changes.
  grade->setCurrentIndex(Modelo().index(4, 1));
  QTest::keyClick(grade, Qt::Key_F2);
  teste::Processar();
  EditLookup* lookup = nullptr;
  for (auto* e : grade->findChildren<EditLookup*>("editorLookup"))
    if (e->isVisible()) lookup = e;  // earlier editors may await deletion
  ASSERT_NE(lookup, nullptr);
  QString listaTitulo;
  teste::AoAbrirModal([&](QWidget& w) {
    listaTitulo = w.windowTitle();
    EXPECT_LE(w.height(), 209);
    teste::Clicar(w, "Cancelar");
  });
  lookup->botao()->click();
  Ativar();
  EXPECT_EQ(listaTitulo, "Produtos");
  EXPECT_EQ(loja.dm->Produtos.IndexFieldNames(), "NOME");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

  // The CFOP chosen from its list, the freight typed.
  teste::AoAbrirModal([](QWidget& w) {
    auto& lista = static_cast<ListaLookup&>(w);
    EXPECT_EQ(lista.windowTitle(), "Codigos Fiscais");
    lista.Procurar("CODIGO", "1101");
    teste::Clicar(lista, "OK");
  });
  janela->wwDBLookupComboDlg3()->botao()->click();
  EXPECT_EQ(janela->wwDBLookupComboDlg3()->text(), "1101");
  janela->edt_frete()->setText("10,00");

  // "Importar": the questions on this sample (issued to another company, in
  // the test environment, instalments that do not add up), the confirmation,
  // then per item the product and the price.
  int cadastros = 0, precos = 0, confirmacoes = 0, perguntas = 0;
  QStringList inesperadas;
  std::function<void(QWidget&)> operador = [&](QWidget& w) {
    const QString nome = w.objectName();
    if (nome == "TFConfirmaImportacao") {
      ++confirmacoes;
      QTest::keyClick(w.focusWidget(), Qt::Key_F5);
    } else if (nome == "TFCadastraProduto") {
      auto& d = static_cast<TFCadastraProduto&>(w);
      if (++cadastros == 2) {  // the new product 1070100752: group 2, taxed
        QTest::keyClicks(d.grupo()->edit(), "2");
        QTest::keyClick(d.grupo()->edit(), Qt::Key_Return);
        teste::Processar();
        const int i = d.situacaoICMS()->findText("Tributado");
        d.situacaoICMS()->setCurrentIndex(i);
        emit d.situacaoICMS()->activated(i);
      }
      QTest::keyClick(d.focusWidget(), Qt::Key_F5);
    } else if (teste::TextoDaCaixa(w).contains("Importar assim mesmo")) {
      ++perguntas;
      teste::Clicar(w, "Sim");
    } else if (nome == "caixaParcelas") {
      ++perguntas;
      teste::Clicar(w, QString::fromUtf8("Lançar as parcelas"));
    } else if (nome == "TFConfirmaPreco") {
      ++precos;
      auto& d = static_cast<TFConfirmaPreco&>(w);
      QTest::keyClick(d.focusWidget(), Qt::Key_F5);
      if (d.sugerido()->text() == "0,00") {  // no margin, no suggestion: a sales price of 0 is refused
        d.precoVenda()->setText("250,00");
        d.precoVenda()->setModified(true);
      }
      d.continuar()->click();
    } else {
      inesperadas << nome + ": " + teste::TextoDaCaixa(w);
      w.close();
    }
  };
  for (int i = 0; i < 14; ++i) teste::AoAbrirModal(operador);
  janela->cxButton3()->click();
  teste::Processar();
  EXPECT_TRUE(inesperadas.isEmpty()) << inesperadas.join("; ").toStdString();
  EXPECT_EQ(perguntas, 3);
  EXPECT_EQ(confirmacoes, 1);
  EXPECT_EQ(cadastros, 5);
  EXPECT_EQ(precos, 5);
  EXPECT_FALSE(janela->isVisible());  // booked: the window closed

  // The booking.
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Valor("select NRO_NOTA from LCOMPRAS"), "992346");
  EXPECT_EQ(Valor("select VLR_FRETE from LCOMPRAS"), "10");
  EXPECT_EQ(Valor("select CFOP from LCOMPRAS"), "1101");
  EXPECT_EQ(Contar("Compitem"), 5);
  EXPECT_EQ(Valor("select COD_PRODUTO from Compitem where SEQ_PRODUTO = 5"), "000002");
  EXPECT_EQ(Valor("select GRUPO from Acadprod where CODIGO = '1070100752'"), "000002");
  EXPECT_EQ(Valor("select COD_STRIB from Aprdtrib where COD_PROD = '1070100752'"), "000");
  EXPECT_EQ(Contar("Ctapagar"), 7);
  EXPECT_EQ(Valor("select USUARIO from Log"), "Maria");
}

}  // namespace
