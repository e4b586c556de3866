// "Importar prontas" of the DF-e window opened from the import window: the
// complete invoices of the inbox that need nobody are booked, marked booked
// in the inbox, their Confirmação queued; the other stays with its reason.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "JanelasTeste.h"
#include "LojaDemo.h"
#include "app/Consulta.h"
#include "dfe/Repositorio.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "import/Embalagens.h"
#include "lancadas/NotasLancadas.h"
#include "import/ui/TFrmImportaXML.h"
#include "programa/NotasLancadas.h"
#include "programa/NotasRecebidas.h"
#include "programa/Tabelas.h"
#include "tests/lote/NotasGeradas.h"

namespace {

// Books a batch of received invoices through the DF-e window and checks what each table holds
// afterwards. Three invoices generated from one model are put in the inbox as complete; the items
// of two can be matched to shop products, while the third has unknown ones. Shop data, tables and
// product links must be in place before the batch starts, and the handler that works the modal
// window must be registered before the click that opens it. Valor reads the first field of the
// first row and gives "?" when there is none.
std::string Valor(app::Conexao& conexao, const std::string& sql) {
  app::Consulta q(conexao);
  q.SetSQL(sql);
  q.Open();
  return q.IsEmpty() ? "?" : q.Fields(0).AsString();
}

TEST(NotasRecebidasProntas, LancaAsCompletasQueNaoPrecisamDeNinguem) {
  // The inbox rows and the configuration must carry the same CNPJ for the window to find these
  // invoices.
  const std::string loja_cnpj = "99999999000191";
  teste::LojaDemo loja;
  app::Conexao& c = *loja.conexao;
  // Makes the shop the recipient of the generated invoices; one issued to somebody else would
  // raise a question.
  c.Executar("UPDATE Parametr SET CGC = ?", {app::Valor(std::string(lote::teste::kCnpjDestinatario))});
  // Gives the two products linked below a sale price, so nobody has to enter one.
  c.Executar("UPDATE Acadprod SET PRECO_VEND = 500 WHERE CODIGO IN ('000001', '000002')");
  // As the program starts: the tool's tables, and the invoices' signatures
  // checked and their XML kept by every booking.
  programa::PrepararTabelasDaFerramenta(c);
  // Links the codes B17025056 and B17040056 to products 000001 and 000002 in advance. An item
  // without a shop product keeps its invoice from being booked.
  importacao::LembrarEmbalagem(c, {"000001", "B17025056", "RL", 1, "000001"});
  importacao::LembrarEmbalagem(c, {"000001", "B17040056", "RL", 1, "000002"});
  const std::string modelo = lote::teste::TextoModelo(5);
  for (int i = 0; i < 3; ++i) {
    lote::teste::Ajuste a;
    a.numero = 7100 + i;
    // Only the last invoice, number 7102, gets unknown items.
    a.itensDesconhecidos = i == 2;
    const std::string xml = lote::teste::GerarNota(modelo, a);
    // Skips the seven characters of Id="NFe and takes the 44 digits of the access key after them.
    const std::string chave = xml.substr(xml.find("Id=\"NFe") + 7, 44);
    // The last digit of the NSU is '1' + i, so the rows get distinct values for up to nine
    // invoices.
    c.Executar("INSERT INTO DFE_DOCUMENTO (CNPJ, CHAVE, NSU, ESQUEMA, CNPJ_EMITENTE, NOME_EMITENTE, NUMERO, SITUACAO, "
               "XML) VALUES (?, ?, ?, 'procNFe_v3.10.xsd', '00822602000124', 'PLOTAG', ?, ?, ?)",
               {app::Valor(loja_cnpj), app::Valor(chave), app::Valor(std::string("00000000000000") + char('1' + i)),
                app::Valor(std::to_string(a.numero)), app::Valor(dfe::CodigoSituacao(dfe::Situacao::Completa)),
                app::Valor(xml)});
  }

  // No certificate is configured, so the confirmations can be queued but not sent, and they are
  // still counted in the queue at the end.
  auto cfg = std::make_shared<dfe::Configuracao>();
  cfg->cnpj = loja_cnpj;
  QTemporaryDir pasta;
  importacao::ui::TFrmImportaXML importacao(*loja.dm, "Maria");
  programa::LigarNotasLancadas(importacao, c);
  programa::LigarNotasRecebidas(importacao, c, cfg, pasta.path().toStdString());
  importacao.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&importacao));

  QString mensagem;
  bool aberta = false;
  teste::AoAbrirModal([&](QWidget& w) {
    auto* janela = qobject_cast<dfe::ui::TFrmNotasRecebidas*>(&w);
    // A failed ASSERT leaves only this lambda, which is why aberta is checked again outside.
    ASSERT_NE(janela, nullptr);
    aberta = true;
    QPushButton* prontas = janela->BotaoImportarProntas();
    ASSERT_TRUE(prontas->isVisible());
    prontas->setFocus();
    QTest::keyClick(prontas, Qt::Key_Space);
    mensagem = janela->Mensagem()->text();
    // Closes the modal window; until then the click that opened it does not return.
    QTest::keyClick(janela, Qt::Key_Escape);
  });
  importacao.NotasRecebidas()->click();
  teste::DescartarModais();
  ASSERT_TRUE(aberta);
  EXPECT_TRUE(mensagem.contains("3 notas: 2 lançadas, 0 já importadas, 1 deixada para a mesa, 0 com erro"))
      << mensagem.toStdString();
  EXPECT_TRUE(mensagem.contains("deixada para a mesa: 2 itens sem produto da loja")) << mensagem.toStdString();
  // Purchases, inbox rows marked booked, queued confirmations and kept invoices must all come to
  // 2, one for each booked invoice.
  EXPECT_EQ(Valor(c, "select count(*) from LCOMPRAS"), "2");
  EXPECT_EQ(Valor(c, "select count(*) from DFE_DOCUMENTO where SITUACAO = '" +
                         dfe::CodigoSituacao(dfe::Situacao::Lancada) + "'"),
            "2");
  EXPECT_EQ(Valor(c, "select count(*) from DFE_EVENTO_FILA"), "2");
  EXPECT_EQ(Valor(c, "select count(*) from " + std::string(lancadas::kTabela)), "2");
  // With two of the three rows booked, the one still complete must be 7100 + 2, the invoice with
  // unknown items.
  EXPECT_EQ(Valor(c, "select NUMERO from DFE_DOCUMENTO where SITUACAO = '" +
                         dfe::CodigoSituacao(dfe::Situacao::Completa) + "'"),
            "7102");
}

}  // namespace
