// The import window's events, the processing's edge cases and the editing of
// the item mapping.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AmbienteImportacao.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

class Janela : public AmbienteImportacao {};

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST_P(Janela, MostrarRecriaAsTabelasEEscolherCanceladoNaoProcessa) {
  EXPECT_EQ(janela->dataEntrada, "26/02/2016");
  EXPECT_EQ(janela->Usuario(), "operador");
  EXPECT_EQ(JanelaImportacao::kTitulo, "Importação Nota Fiscal - XML    2016-02-26");
  janela->Escolher(Fixture(kPlotag));
  ASSERT_EQ(Contar("IMPORTA_XML"), 5);

  // Cancelled pick: file field and grid empty, Importar as it was.
  janela->Escolher(std::nullopt);
  EXPECT_EQ(janela->arquivo, "");
  EXPECT_FALSE(dm->ResultadoXML.Active());
  EXPECT_TRUE(janela->ImportarHabilitado());
  EXPECT_EQ(janela->TextoCabecalho("varnNF"), "");

  // A later start drops what the last run left.
  JanelaImportacao outra(*dm, operador, "");
  outra.AoMostrar();
  EXPECT_EQ(Contar("IMPORTA_XML"), 0);
  EXPECT_EQ(Contar("PARCELA_XML"), 0);
  EXPECT_FALSE(outra.ImportarHabilitado());
  EXPECT_TRUE(operador.registros.empty());
}

TEST_P(Janela, ArquivoQueNaoENFeOuNaoExiste) {
  for (const auto& caminho : std::vector<std::string>{Fixture("nao-existe.xml"), KORVANE_SCHEMAS}) {
    operador.registros.clear();
    janela->Escolher(caminho);
    ASSERT_EQ(operador.Textos("aviso").size(), 1u) << caminho;
    EXPECT_EQ(operador.Textos("aviso").front().rfind("Erro durante a Conversão do XML!\r", 0), 0u);
    EXPECT_FALSE(janela->ImportarHabilitado());
    EXPECT_FALSE(operador.progressoVisivel);
    EXPECT_EQ(Contar("IMPORTA_XML"), 0);
    EXPECT_TRUE(dm->ResultadoXML.Active());
    EXPECT_TRUE(dm->ResultadoXML.IsEmpty());
  }
}

TEST_P(Janela, DoisDocumentosNumArquivoUmaNotaDeCadaVez) {
  const std::string texto = Ler(Fixture(kPlotag)) + "\n" + Ler(Fixture(kSquareEnix));
  janela->frete = "5";
  janela->AntesDoPortal();
  EXPECT_FALSE(dm->ResultadoXML.Active());
  // Handed over as text (the portal's way): staged at once.
  janela->ReceberNota(texto, "dois.xml", std::string(kOrigemPortal));
  ASSERT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
  EXPECT_EQ(janela->arquivo, "dois.xml");
  // Only the first invoice is staged: its items and its instalments.
  EXPECT_EQ(Contar("IMPORTA_XML"), 5);
  EXPECT_EQ(Contar("PARCELA_XML"), 7);
  EXPECT_EQ(operador.maximoProgresso, 5);
  EXPECT_EQ(janela->frete, "5");  // an invoice handed over leaves the freight as typed
  EXPECT_EQ(janela->NotaDoArquivo().rfind("Nota 1 de 2 — nº 992346, ", 0), 0u) << janela->NotaDoArquivo();
  EXPECT_TRUE(janela->PularHabilitado());
  auto p = Consultar("select * from PARCELA_XML");
  EXPECT_EQ(p->FieldByName("varcNF").AsString(), "992346");
  EXPECT_EQ(p->FieldByName("varDVenc").AsString(), "24/04/2015");
  EXPECT_EQ(p->FieldByName("varVDupl").AsString(), "689,91");

  // "Pular": the second invoice alone.
  janela->Pular();
  EXPECT_EQ(Contar("IMPORTA_XML"), 3);
  EXPECT_EQ(Contar("PARCELA_XML"), 1);
  EXPECT_EQ(janela->cfop, "2.102");
  EXPECT_EQ(janela->NotaDoArquivo().rfind("Nota 2 de 2 — nº ", 0), 0u) << janela->NotaDoArquivo();
  EXPECT_EQ(Texto("select varcNF from PARCELA_XML"), janela->TextoCabecalho("varnNF"));
  dm->ResultadoXML.Last();
  EXPECT_EQ(dm->ResultadoXML.FieldByName("varCProd").AsString(), "11191602002");
  // No third one.
  EXPECT_FALSE(janela->PularHabilitado());
  janela->Pular();
  EXPECT_EQ(Contar("IMPORTA_XML"), 3);
  EXPECT_FALSE(janela->Fechada());
}

TEST_P(Janela, DocumentoSemItensEItemRecusadoPeloBanco) {
  nfe::TNFe semItens;
  semItens.Ide.nNF = 77;
  auto& dup = semItens.Cobr.Dup.Add();
  dup.nDup = "77/1";
  dup.vDup = nfe::Moeda(10);
  janela->ProcessarDocumentos({&semItens});
  EXPECT_TRUE(janela->ImportarHabilitado());
  EXPECT_EQ(Contar("PARCELA_XML"), 1);
  EXPECT_EQ(Contar("IMPORTA_XML"), 0);

  // The store refuses the second item's row: reported, the others staged.
  // The rows go in one statement first; refused, they go one by one, and
  // the store then refuses the second.
  nfe::TNFe doc;
  doc.Ide.nNF = 78;
  for (const char* c : {"A", "B", "C"}) doc.Det.Add().Prod.cProd = c;
  int insercoes = 0;
  conexao().DefinirFalhaSimulada([&](std::string_view sql) {
    std::string t(sql);
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (t.find("insert") == std::string::npos || t.find("importa_xml") == std::string::npos) return false;
    ++insercoes;
    return insercoes == 1 || insercoes == 3;
  });
  janela->ProcessarDocumentos({&doc});
  conexao().DefinirFalhaSimulada({});
  ASSERT_EQ(operador.Textos("erro").size(), 1u);
  EXPECT_EQ(operador.Textos("erro").front().rfind("Erro durante a inserção do Registro!\r", 0), 0u);
  EXPECT_EQ(Contar("IMPORTA_XML"), 2);
  EXPECT_TRUE(janela->ImportarHabilitado());
  EXPECT_EQ(Texto("select varCProd from IMPORTA_XML where varCProd = 'C'"), "C");
}

TEST_P(Janela, FornecedorPeloCNPJAlfanumerico) {
  // Supplier 000001 with an alphanumeric CNPJ (check digits worked out in
  // tests/nfe/funcoes_chave_test.cpp), stored laid out as the suite does.
  conexao().Executar("update Acadforn set CGC = ? where CODIGO = ?",
                     {std::string("12.ABC.345/01DE-35"), std::string("000001")});
  nfe::TNFe doc;
  doc.Ide.nNF = 79;
  doc.Emit.CNPJCPF = "12ABC34501DE35";
  doc.Det.Add().Prod.cProd = "B17025056";  // its code at supplier 000001
  janela->ProcessarDocumentos({&doc});
  ASSERT_TRUE(operador.Textos("aviso").empty()) << operador.Textos("aviso").front();
  EXPECT_EQ(Texto("select ProdDestino from IMPORTA_XML where varCProd = 'B17025056'"), "000001");
  EXPECT_EQ(Texto("select ProdutoNovo from IMPORTA_XML where varCProd = 'B17025056'"), "N");

  // With a lower-case letter it would never find its supplier: refused,
  // naming the field, before anything is staged.
  auto& dup = doc.Cobr.Dup.Add();
  dup.nDup = "79/1";
  dup.vDup = nfe::Moeda(10);
  doc.Emit.CNPJCPF = "12abc34501de35";
  janela->ProcessarDocumentos({&doc});
  EXPECT_EQ(operador.Textos("aviso"),
            std::vector<std::string>{"Erro durante a Conversão do XML!\rCNPJ do emitente \"12abc34501de35\": a letra "
                                     "\"a\" na posição 3 está em minúscula; as letras do CNPJ são maiúsculas"});
  EXPECT_EQ(Contar("PARCELA_XML"), 0);
  EXPECT_EQ(Contar("IMPORTA_XML"), 0);
  EXPECT_FALSE(janela->ImportarHabilitado());
}

TEST_P(Janela, F4DuploCliqueEListaDeProdutos) {
  janela->F4();
  janela->SepararQuantidades();
  EXPECT_EQ(operador.Textos("erro").size(), 2u);  // nothing loaded yet

  janela->Escolher(Fixture(kPlotag));
  IrParaItem("B18525056");
  janela->F4();
  EXPECT_EQ(dm->ResultadoXML.FieldByName("ProdDestino").AsString(), "B18525056");
  EXPECT_EQ(Texto("select ProdDestino from IMPORTA_XML where varCProd = 'B18525056'"), "B18525056");
  janela->DuploClique();
  EXPECT_EQ(operador.Textos("mensagem").back(), "B18525056 1");

  janela->AbrirListaProdutos();
  EXPECT_EQ(dm->Produtos.IndexFieldNames(), "NOME");
  dm->Produtos.First();
  EXPECT_EQ(dm->Produtos.FieldByName("NOME").AsString(), "CAIXA ARQUIVO MORTO (PACOTE C/ 10)");
  EXPECT_EQ(JanelaImportacao::F5ListaProdutos("123"), "000123");
  EXPECT_EQ(JanelaImportacao::F5ListaProdutos("1234567"), "1234567");
}

TEST_P(Janela, SepararQuantidades) {
  janela->Escolher(Fixture(kPlotag));
  IrParaItem("B17040056");
  Digitar("varQCom", "3");
  Digitar("varVunCom", "2,33335");
  Digitar("FatorConversao", "4");
  auto& r = dm->ResultadoXML;
  const std::string destino = r.FieldByName("ProdDestino").AsString();
  const std::string novo = r.FieldByName("ProdutoNovo").AsString();
  // Asked first; No leaves the row as it is.
  janela->SepararQuantidades();
  ASSERT_EQ(operador.Textos("pergunta").size(), 1u);
  EXPECT_EQ(operador.Textos("pergunta")[0].rfind("Separar a quantidade 3 do item B17040056 em linhas de quantidade 1?", 0), 0u);
  EXPECT_EQ(Contar("IMPORTA_XML"), 5);
  operador.respostas = {true};
  janela->SepararQuantidades();
  ASSERT_TRUE(operador.Textos("erro").empty());
  EXPECT_EQ(Contar("IMPORTA_XML"), 7);
  r.Last();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.FieldByName("varCProd").AsString(), "B17040056");
    EXPECT_EQ(r.FieldByName("varQCom").AsString(), "1");
    EXPECT_EQ(r.FieldByName("varVunCom").AsString(), "2,3334");  // half to even at four places
    EXPECT_DOUBLE_EQ(r.FieldByName("varVProd").AsFloat(), 2.3334);
    // Each row keeps the mapping (destination, new mark, factor).
    EXPECT_EQ(r.FieldByName("FatorConversao").AsFloat(), 4.0);
    EXPECT_EQ(r.FieldByName("ProdDestino").AsString(), destino);
    EXPECT_EQ(r.FieldByName("ProdutoNovo").AsString(), novo);
    EXPECT_EQ(r.FieldByName("varxProd").AsString(), "PAPEL MAXPLOT - 1.700X400MX 56 GRS 3\"");
    EXPECT_EQ(r.FieldByName("varnNF").AsString(), "992346");
    r.Prior();
  }
  EXPECT_EQ(r.FieldByName("varCProd").AsString(), "B18525056");  // the others keep their order

  // A quantity that is not whole is refused and the row stays.
  IrParaItem("B17025056");
  Digitar("varQCom", "2,5");
  operador.respostas = {true};
  janela->SepararQuantidades();
  ASSERT_EQ(operador.Textos("erro").size(), 1u);
  EXPECT_EQ(Contar("IMPORTA_XML"), 7);
  EXPECT_EQ(Texto("select varQCom from IMPORTA_XML where varQCom = '2,5'"), "2,5");

  // Quantity 0: the row goes and none comes.
  Digitar("varQCom", "0");
  operador.respostas = {true};
  janela->SepararQuantidades();
  EXPECT_EQ(Contar("IMPORTA_XML"), 6);
}

KORVANE_NOS_MOTORES(Janela);
