// "Conferência da Nota" with real widgets and real keys: an invoice booked
// through the one window in a handful of actions stores the same rows as the
// two dialogs per item answered the same way; the dialogs' rules hold in the
// table; Cancelar writes nothing; Enter on a row opens that item's dialogs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Consulta.h"
#include "app/Leiautes.h"
#include "import/JanelaImportacao.h"
#include "import/ui/TFCadastraProduto.h"
#include "import/ui/TFConferenciaNota.h"
#include "import/ui/TFConfirmaPreco.h"
#include "import/ui/TFrmImportaXML.h"
#include "ui/CampoDados.h"
#include "ui/EditLookup.h"

using namespace importacao::ui;

namespace {

const std::string kPlotag = std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml";
const std::string k41Itens = std::string(KORVANE_FIXTURES) + "/v400_m55_proc_41items_ipi_12dup.xml";

// One shop and its import window, driven from "Importar" on.
struct Mesa {
  explicit Mesa(bool conferencia, std::string arquivo) : arquivo(std::move(arquivo)) {
    janela = std::make_unique<TFrmImportaXML>(*loja.dm, "Maria");
    janela->UsarConferencia(conferencia);
    janela->Logica().relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
    janela->escolherArquivo = [this](QWidget*) { return this->arquivo; };
    janela->show();
    Ativar();
    janela->SpeedButton6()->click();
    teste::Processar();
    Ativar();
  }
  void Ativar() {
    janela->activateWindow();
    teste::EsperarAte([&] { return janela->isActiveWindow(); });
    teste::Processar();
  }
  void DigitarCFOP(const QString& cfop) {
    ++acoes;
    QLineEdit* e = janela->wwDBLookupComboDlg3()->edit();
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, cfop);
    teste::Processar();
  }
  // Presses "Importar" (one action) and answers every modal window with
  // `responder` until the booking is over.
  void Importar(const std::function<void(QWidget&)>& responder) {
    ++acoes;
    std::function<void(QWidget&)> proximo;
    proximo = [&](QWidget& w) {
      teste::AoAbrirModal(proximo);  // whatever opens next, also from inside this one
      responder(w);
    };
    teste::AoAbrirModal(proximo);
    janela->cxButton3()->click();
    teste::Processar();
    teste::DescartarModais();
  }
  // The booking's questions on these samples, answered as an operator would.
  bool Pergunta(QWidget& w) {
    if (w.objectName() == "caixaParcelas") {
      ++acoes;
      teste::Clicar(w, QString::fromUtf8("Lançar as parcelas"));
      return true;
    }
    if (teste::TextoDaCaixa(w).contains("?")) {
      ++acoes;
      teste::Clicar(w, "Sim");
      return true;
    }
    return false;
  }
  std::string Valor(const std::string& sql) {
    app::Consulta q(*loja.conexao);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? "?" : q.Fields(0).AsString();
  }
  // Every row of every table the booking can write, sorted per table.
  std::string Despejo() {
    std::vector<std::string> tabelas;
    for (const app::LeiauteTabela& l : app::LeiautesDaSuite()) tabelas.push_back(l.tabela);
    if (loja.conexao->ExisteTabela("NFE_IMPORTADA")) tabelas.push_back("NFE_IMPORTADA");
    std::string r;
    for (const auto& t : tabelas) {
      app::Consulta q(*loja.conexao);
      q.SetSQL("select * from " + t);
      q.Open();
      std::vector<std::string> linhas;
      for (q.First(); !q.Eof(); q.Next()) {
        std::string linha;
        for (int i = 0; i < q.FieldCount(); ++i) linha += q.Fields(i).AsString() + "|";
        linhas.push_back(std::move(linha));
      }
      std::sort(linhas.begin(), linhas.end());
      r += t + "\n";
      for (const auto& l : linhas) r += l + "\n";
    }
    return r;
  }

  teste::LojaDemo loja;
  std::string arquivo;
  std::unique_ptr<TFrmImportaXML> janela;
  int acoes = 0;
};

// The same answers through the dialogs: `grupo` typed in every "Cadastro
// Produto Novo" of a new product, `margem` typed in every "Confirmação Preço
// Venda" and its suggestion copied with F5.
void PelosDialogos(Mesa& m, const QString& grupo, const QString& margem) {
  m.Importar([&](QWidget& w) {
    if (m.Pergunta(w)) return;
    if (w.objectName() == "TFConfirmaImportacao") {
      QTest::keyClick(w.focusWidget(), Qt::Key_F5);
    } else if (w.objectName() == "TFCadastraProduto") {
      auto& d = static_cast<TFCadastraProduto&>(w);
      if (!grupo.isEmpty() && m.loja.dm->Produtos.State() == app::EstadoConjunto::Inserindo &&
          d.grupo()->text().isEmpty()) {
        QTest::keyClicks(d.grupo()->edit(), grupo);
        QTest::keyClick(d.grupo()->edit(), Qt::Key_Return);
        teste::Processar();
      }
      QTest::keyClick(d.focusWidget(), Qt::Key_F5);
    } else if (w.objectName() == "TFConfirmaPreco") {
      auto& d = static_cast<TFConfirmaPreco&>(w);
      d.margem()->setFocus();
      d.margem()->selectAll();
      QTest::keyClicks(d.margem(), margem);
      QTest::keyClick(d.margem(), Qt::Key_Tab);
      QTest::keyClick(d.focusWidget(), Qt::Key_F5);
      d.continuar()->click();
    } else {
      ADD_FAILURE() << "inesperada: " << w.objectName().toStdString() << " " << teste::TextoDaCaixa(w).toStdString();
      w.close();
    }
  });
}

// A key to the window with the focus, as one operator action.
void Tecla(Mesa& m, Qt::Key tecla, Qt::KeyboardModifiers mod = {}) {
  ++m.acoes;
  QTest::keyClick(QApplication::focusWidget(), tecla, mod);
  teste::Processar();
}
void Digitar(Mesa& m, const QString& texto) {
  ++m.acoes;
  QTest::keyClicks(QApplication::focusWidget(), texto);
}

TEST(ConferenciaNota, NotaDeTesteEmOitoAcoesGravaOQueOsDialogosGravam) {
  std::string pelaConferencia;
  {
  Mesa conferencia(true, kPlotag);
  const std::string antes = conferencia.Despejo();

  // Cancelar (Escape) after looking writes nothing, and Importar opens the window again.
  int janelas = 0;
  conferencia.Importar([&](QWidget& w) {
    if (conferencia.Pergunta(w)) return;
    ASSERT_EQ(w.objectName(), "TFConferenciaNota");
    ++janelas;
    auto& j = static_cast<TFConferenciaNota&>(w);
    EXPECT_EQ(j.itens()->rowCount(), 5);
    EXPECT_EQ(j.parcelas()->rowCount(), 7);
    EXPECT_TRUE(j.totais()->text().contains("689,91")) << j.totais()->text().toStdString();
    EXPECT_TRUE(j.totais()->text().contains("IBS/CBS"));
    // Every row starts selected, the sales price editable.
    EXPECT_EQ(j.itens()->selectionModel()->selectedRows().size(), 5);
    EXPECT_TRUE(j.itens()->item(0, TFConferenciaNota::ColPreco)->flags() & Qt::ItemIsEditable);
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  EXPECT_EQ(janelas, 1);
  EXPECT_EQ(conferencia.Despejo(), antes);
  EXPECT_TRUE(conferencia.janela->isVisible());

  // Booked: Importar, the three questions of this sample, then Alt+M, "40",
  // Enter (the margin to every row and the price to its suggestion) and
  // Ctrl+Enter.
  conferencia.acoes = 0;
  conferencia.Ativar();
  conferencia.Importar([&](QWidget& w) {
    if (conferencia.Pergunta(w)) return;
    ASSERT_EQ(w.objectName(), "TFConferenciaNota");
    auto& j = static_cast<TFConferenciaNota&>(w);
    Tecla(conferencia, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), j.margem());
    Digitar(conferencia, "40");
    Tecla(conferencia, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(j.itens()->item(i, TFConferenciaNota::ColMargem)->text(), "40,00") << i;
      EXPECT_EQ(j.itens()->item(i, TFConferenciaNota::ColPreco)->text(),
                j.itens()->item(i, TFConferenciaNota::ColSugerido)->text())
          << i;
    }
    EXPECT_TRUE(teste::Capturar(w, "conferencia-nota"));
    Tecla(conferencia, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_LE(conferencia.acoes, 8);
  EXPECT_EQ(conferencia.Valor("select count(*) from LCOMPRAS"), "1");
  pelaConferencia = conferencia.Despejo();
  }
  // One shop at a time (one connection per program), each from the demo.
  Mesa dialogos(false, kPlotag);
  PelosDialogos(dialogos, {}, "40");
  EXPECT_EQ(dialogos.Valor("select count(*) from LCOMPRAS"), "1");
  EXPECT_EQ(pelaConferencia, dialogos.Despejo());
}

TEST(ConferenciaNota, NotaDe41ProdutosNovosComGrupoEMargemParaTodos) {
  std::string pelaConferencia;
  {
  Mesa conferencia(true, k41Itens);
  // The CFOP this purchase takes, typed: one action.
  conferencia.DigitarCFOP("1102");
  conferencia.Importar([&](QWidget& w) {
    if (conferencia.Pergunta(w)) return;
    ASSERT_EQ(w.objectName(), "TFConferenciaNota");
    auto& j = static_cast<TFConferenciaNota&>(w);
    ASSERT_EQ(j.itens()->rowCount(), 41);
    for (int i = 0; i < 41; ++i) EXPECT_EQ(j.itens()->item(i, TFConferenciaNota::ColNovo)->text(), "S") << i;
    Tecla(conferencia, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), j.grupo()->edit());
    Digitar(conferencia, "1");
    Tecla(conferencia, Qt::Key_Return);
    Tecla(conferencia, Qt::Key_M, Qt::AltModifier);
    Digitar(conferencia, "35,5");
    Tecla(conferencia, Qt::Key_Return);
    for (int i = 0; i < 41; ++i) EXPECT_EQ(j.itens()->item(i, TFConferenciaNota::ColGrupo)->text(), "000001") << i;
    Tecla(conferencia, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_LE(conferencia.acoes, 15);
  EXPECT_EQ(conferencia.Valor("select count(*) from Compitem"), "41");
  EXPECT_EQ(conferencia.Valor("select count(*) from Acadprod where GRUPO = '000001' and MARGEM_LUCRO = 35.5"), "41");
  pelaConferencia = conferencia.Despejo();
  }
  Mesa dialogos(false, k41Itens);
  dialogos.DigitarCFOP("1102");
  PelosDialogos(dialogos, "1", "35,5");
  EXPECT_EQ(pelaConferencia, dialogos.Despejo());
}

TEST(ConferenciaNota, RegrasDosDialogosNaTabelaEEnterAbreOsDialogosDoItem) {
  Mesa m(true, kPlotag);
  const std::string antes = m.Despejo();
  QString recusa, titulo;
  std::string produtoNovo;
  m.Importar([&](QWidget& w) {
    if (m.Pergunta(w)) return;
    if (w.objectName() != "TFConferenciaNota") {
      // The boxes and dialogs the window opens while the test drives it.
      if (w.objectName() == "TFCadastraProduto") {
        titulo = w.windowTitle();
        auto& d = static_cast<TFCadastraProduto&>(w);
        const int i = d.situacaoICMS()->findText("Tributado");
        d.situacaoICMS()->setCurrentIndex(i);
        emit d.situacaoICMS()->activated(i);
        QTest::keyClick(d.focusWidget(), Qt::Key_F5);
      } else if (w.objectName() == "TFConfirmaPreco") {
        auto& d = static_cast<TFConfirmaPreco&>(w);
        d.precoVenda()->setFocus();
        d.precoVenda()->selectAll();
        QTest::keyClicks(d.precoVenda(), "99,9");
        d.continuar()->click();
      } else {
        recusa = teste::TextoDaCaixa(w);
        teste::Clicar(w, "OK");
      }
      return;
    }
    auto& j = static_cast<TFConferenciaNota&>(w);
    QTableWidget* t = j.itens();
    int novo = -1;
    for (int i = 0; i < t->rowCount(); ++i)
      if (t->item(i, TFConferenciaNota::ColNovo)->text() == "S" && novo < 0) novo = i;
    ASSERT_GE(novo, 0);
    produtoNovo = t->item(novo, TFConferenciaNota::ColProduto)->text().toStdString();
    // A new product's price starts at 0: Lançar refuses it, naming the item.
    QTest::keyClick(t, Qt::Key_Return, Qt::ControlModifier);
    teste::Processar();
    EXPECT_TRUE(recusa.contains(QString::fromUtf8("maior que zero"))) << recusa.toStdString();
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Item %1").arg(novo + 1))) << recusa.toStdString();
    // Enter on that row: its dialogs, with the table's entries; the tax
    // situation chosen there shows in the row.
    t->setFocus();
    t->setCurrentCell(novo, TFConferenciaNota::ColDescricao);
    QTest::keyClick(t, Qt::Key_Return);
    teste::Processar();
    EXPECT_TRUE(titulo.startsWith("Cadastro Produto Novo")) << titulo.toStdString();
    EXPECT_EQ(t->item(novo, TFConferenciaNota::ColSituacao)->text(), "Tributado");
    EXPECT_EQ(t->item(novo, TFConferenciaNota::ColPreco)->text(), "99,90");
    // Typing on every row's price: the typed figure is the price.
    for (int i = 0; i < t->rowCount(); ++i) {
      t->setCurrentCell(i, TFConferenciaNota::ColPreco);
      QTest::keyClick(t, Qt::Key_2);  // typing opens the cell's editor
      QTest::keyClicks(QApplication::focusWidget(), "50,5");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      teste::Processar();
      EXPECT_EQ(t->item(i, TFConferenciaNota::ColPreco)->text(), "250,50") << i;
    }
    QTest::keyClick(t, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_NE(m.Despejo(), antes);
  EXPECT_EQ(m.Valor("select count(*) from Compitem"), "5");
  EXPECT_EQ(m.Valor("select count(*) from Acadprod where CODIGO in (select COD_PRODUTO from Compitem) and "
                    "PRECO_VEND <> 250.5"),
            "0");
  EXPECT_EQ(m.Valor("select TRIBUTO from Aprdtrib where COD_PROD = '" + produtoNovo + "'"), "Tributado");
}

}  // namespace
