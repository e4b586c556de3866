// The XML generator: field kinds, sizes and occurrences, alerts, groups, documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nfe/Erro.h"
#include "nfe/Gerador.h"

using nfe::DataHora;
using nfe::Moeda;
using nfe::TGerador;
using nfe::TTipoValor;
using nfe::ValorCampo;

namespace {

// Drives the XML generator through its public calls and checks the text it builds, the alerts it
// lists and the path of open tags it keeps. Calls append to the same text and list, so table cases
// each get a fresh generator. An alert about size does not stop the writing: the field is still
// put out in full, which is why the tables compare text and alerts together. The date helper
// dereferences its result directly, so its arguments must form a real date.
DataHora Data(int a, int m, int d, int h = 0, int mi = 0, int s = 0) { return *DataHora::DePartes(a, m, d, h, mi, s); }

struct Campo {
  const char* nome;
  TTipoValor tipo;
  // Occurrence 0 marks an optional field, left out when its value is zero or blank; 1 keeps the
  // tag even then.
  int minimo, maximo, ocorrencia;
  ValorCampo valor;
  std::string xml;     // what is appended
  std::string alerta;  // the alert message, "" when none
};

}  // namespace

TEST(Gerador, EscreverCampoPorTipoTamanhoEOcorrencia) {
  using enum TTipoValor;
  const DataHora dh = Data(2015, 3, 5, 8, 7, 6);
  const std::string longo(61, 'x');
  // Text is trimmed first and measured in characters before escaping, so a&b counts three although
  // seven are written. A single character below the minimum raises no alert, but ABC under a
  // minimum of 4 does. DeBruto counts ten-thousandths, so 26750 is 2.6750 and rounds to 2.68. For
  // 1e13 the decimals count towards the limit, as its 14 whole digits alone would fit in 15.
  // Unreadable numbers are written as zero without an alert, and midnight counts as no value for
  // an optional time.
  const Campo casos[] = {
      {"dec2 opcional zero", vtDec2, 1, 15, 0, Moeda(0), "", ""},
      {"dec2 obrigatorio zero", vtDec2, 1, 15, 1, Moeda(0), "<v>0.00</v>", ""},
      {"dec2 meio para cima sem double", vtDec2, 1, 15, 1, Moeda::DeBruto(26750), "<v>2.68</v>", ""},
      {"dec2 de double meio para cima", vtDec2, 1, 15, 1, 2.675, "<v>2.68</v>", ""},
      {"dec2 negativo", vtDec2, 1, 15, 1, Moeda(-1.005), "<v>-1.01</v>", ""},
      {"dec3", vtDec3, 1, 15, 1, Moeda(12.5), "<v>12.500</v>", ""},
      {"dec4 de double", vtDec4, 1, 15, 1, 1.23456, "<v>1.2346</v>", ""},
      {"dec6 de moeda", vtDec6, 1, 15, 1, Moeda(1.5), "<v>1.500000</v>", ""},
      {"dec10 de double", vtDec10, 0, 21, 1, 1.23456789015, "<v>1.2345678902</v>", ""},
      {"dec10 de moeda", vtDec10, 0, 21, 1, Moeda(3.1416), "<v>3.1416000000</v>", ""},
      {"dec de texto ilegivel conta zero", vtDec2, 1, 15, 1, "abc", "<v>0.00</v>", ""},
      {"dec longo demais", vtDec2, 1, 15, 1, Moeda(1e13), "<v>10000000000000.00</v>",
       "Tamanho maior que o máximo permitido [10000000000000]"},
      {"int obrigatorio zero preenchido", vtInteiro, 2, 2, 1, 0, "<v>00</v>", ""},
      {"int opcional zero", vtInteiro, 1, 7, 0, 0, "", ""},
      {"int cep com zero a esquerda", vtInteiro, 8, 8, 1, 1001000, "<v>01001000</v>", ""},
      {"int de texto", vtInteiro, 3, 3, 1, " 12 ", "<v>012</v>", ""},
      {"int de texto ilegivel", vtInteiro, 1, 3, 1, "1a", "<v>0</v>", ""},
      {"int longo demais", vtInteiro, 1, 3, 1, 12345, "<v>12345</v>", "Tamanho maior que o máximo permitido [12345]"},
      {"texto aparado", vtTexto, 1, 60, 1, "  abc  ", "<v>abc</v>", ""},
      {"texto vazio obrigatorio", vtTexto, 1, 60, 1, "", "<v/>", "Nenhum valor informado"},
      {"texto branco obrigatorio", vtTexto, 1, 60, 1, "   ", "<v/>", "Nenhum valor informado"},
      {"texto vazio minimo zero", vtTexto, 0, 14, 1, "", "<v/>", ""},
      {"texto vazio opcional", vtTexto, 1, 60, 0, "", "", ""},
      {"texto de um caractere abaixo do minimo", vtTexto, 2, 60, 1, "A", "<v>A</v>", ""},
      {"texto abaixo do minimo", vtTexto, 4, 60, 1, "ABC", "<v>ABC</v>",
       "Tamanho menor que o mínimo permitido [ABC]"},
      {"texto acima do maximo", vtTexto, 1, 60, 1, longo, "<v>" + longo + "</v>",
       "Tamanho maior que o máximo permitido [" + longo + "]"},
      {"texto conta caracteres e nao bytes", vtTexto, 1, 8, 1, "Serviços", "<v>Servicos</v>", ""},
      {"texto escapado e dobrado", vtTexto, 1, 60, 1, "  P\xC3\xA3o  & Cia <b>\t\"'",
       "<v>Pao &amp; Cia &lt;b&gt; &quot;&#39;</v>", ""},
      {"tamanho antes do escape", vtTexto, 1, 3, 1, "a&b", "<v>a&amp;b</v>", ""},
      {"digitos", vtDigitos, 4, 4, 1, "5102", "<v>5102</v>", ""},
      {"digitos invalidos", vtDigitos, 4, 4, 1, "51a2", "<v>51a2</v>", "Conteúdo inválido"},
      {"digitos vazios", vtDigitos, 44, 44, 1, "", "<v/>", "Nenhum valor informado"},
      {"data", vtData, 10, 10, 1, dh, "<v>2015-03-05</v>", ""},
      {"data zero obrigatoria", vtData, 10, 10, 1, DataHora(), "<v/>", "Nenhum valor informado"},
      {"data zero opcional", vtData, 10, 10, 0, DataHora(), "", ""},
      {"data e hora", vtDataHora, 19, 19, 1, dh, "<v>2015-03-05T08:07:06</v>", ""},
      {"hora", vtHora, 8, 8, 1, dh, "<v>08:07:06</v>", ""},
      {"hora zero opcional", vtHora, 8, 8, 0, Data(2015, 3, 5), "", ""},
      {"data compacta", vtDataCompacta, 8, 8, 1, dh, "<v>20150305</v>", ""},
      {"hora compacta", vtHoraCompacta, 6, 6, 1, dh, "<v>080706</v>", ""},
      {"data dia mes ano", vtDataDMA, 10, 10, 1, dh, "<v>05/03/2015</v>", ""},
  };
  for (const auto& c : casos) {
    TGerador g;
    // Cut down to the message, so that the cases need not repeat IDs and tags.
    g.Opcoes.FormatoAlerta = "%MSG%";
    g.EscreverCampo(c.tipo, "X01", "v", c.minimo, c.maximo, c.ocorrencia, c.valor, "d");
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml) << c.nome;
    const std::string alertas = c.alerta.empty() ? "" : c.alerta + "\n";
    EXPECT_EQ(g.AlertasComoTexto(), alertas) << c.nome;
  }
}

TEST(Gerador, OpcoesMudamAEscrita) {
  TGerador g;
  // Applies to whole amounts alone: 5 is written as 5, but 5.5 keeps both places as 5.50.
  g.Opcoes.SuprimirDecimais = true;
  g.EscreverCampo(TTipoValor::vtDec2, "X", "a", 0, 15, 1, Moeda(5));
  g.EscreverCampo(TTipoValor::vtDec2, "X", "b", 0, 15, 1, Moeda(5.5));
  g.Opcoes.SuprimirDecimais = false;
  // Options take effect at each call, so a change touches the fields written after it and not
  // those before.
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.EscreverCampo(TTipoValor::vtTexto, "X", "c", 0, 15, 1, "");
  g.Opcoes.RetirarAcentos = false;
  g.Opcoes.RetirarEspacos = false;
  g.EscreverCampo(TTipoValor::vtTexto, "X", "d", 0, 15, 1, "a\xC3\xA7  b");
  EXPECT_EQ(g.ArquivoFormatoXML, "<a>5</a><b>5.50</b><c></c><d>a\xC3\xA7  b</d>");
}

TEST(Gerador, SomenteValidarGeraOsMesmosAlertasSemCampos) {
  // Two alerts are provoked: an empty required text, and 155, which has three digits where two are
  // allowed.
  auto escrever = [](TGerador& g) {
    g.EscreverGrupo("ide", "B01");
    g.EscreverCampo(TTipoValor::vtTexto, "B04", "natOp", 1, 60, 1, "");
    g.EscreverCampo(TTipoValor::vtInteiro, "B06", "mod", 2, 2, 1, 155);
    g.EscreverGrupo("/ide");
  };
  TGerador normal, validar;
  validar.Opcoes.SomenteValidar = true;
  escrever(normal);
  escrever(validar);
  EXPECT_EQ(normal.ListaDeAlertas, validar.ListaDeAlertas);
  // The count guards against two empty lists comparing equal.
  EXPECT_EQ(normal.ListaDeAlertas.size(), 2u);
  // Validation alone still writes the groups and leaves out the fields.
  EXPECT_EQ(validar.ArquivoFormatoXML, "<ide></ide>");
}

TEST(Gerador, AlertaUsaOModeloEOCaminhoDeTags) {
  TGerador g;
  // Groups whose text starts with a listed item stay out of the path shown in alerts, so just ide
  // appears below although NFe and infNFe are open too.
  g.TagsForaDoCaminho = "|NFe xmlns|infNFe versao|";
  g.EscreverGrupo("NFe xmlns=\"x\"");
  g.EscreverGrupo("infNFe versao=\"3.10\"");
  g.EscreverGrupo("ide", "b01");
  EXPECT_EQ(g.IDNivel, "B01");
  g.RegistrarAlerta(" B02 ", "cUF", " Código do UF (Unidade da Federação) ", "Conteúdo inválido");
  g.RegistrarAlerta("B03", "cNF", "x", "  ");  // a blank message records nothing
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<ide> ID:B02/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido.");
  g.EscreverCampo(TTipoValor::vtInteiro, " B02 ", " cUF ", 2, 2, 1, 351);
  EXPECT_EQ(g.ListaDeAlertas[1], "TAG:<ide> ID:B02/cUF() - Tamanho maior que o máximo permitido [351].");
  EXPECT_EQ(g.ArquivoFormatoXML, "<NFe xmlns=\"x\"><infNFe versao=\"3.10\"><ide><cUF>351</cUF>");
}

TEST(Gerador, CaminhoDeTagsAcompanhaGrupos) {
  TGerador g;
  g.EscreverGrupo("det nItem=\"1\"");
  g.EscreverGrupo("prod");
  g.EscreverGrupo("DI");
  // The path holds the opening text with its attributes, while a closing tag has the bare name;
  // /DI therefore cuts at the DI entry and leaves det and prod in place.
  EXPECT_EQ(g.CaminhoDeTags, "<det nItem=\"1\"><prod><DI>");
  g.EscreverGrupo("/DI");
  EXPECT_EQ(g.CaminhoDeTags, "<det nItem=\"1\"><prod>");
  g.EscreverGrupo("/prod");
  g.EscreverGrupo("/det");  // cuts at the item, attributes and all
  EXPECT_EQ(g.CaminhoDeTags, "");
  g.EscreverGrupo("obsCont xCampo=\"a\"");
  EXPECT_EQ(g.CaminhoDeTags, "<obsCont xCampo=\"a\">");  // carries attributes: its closing tag leaves it
  g.EscreverGrupo("/obsCont");
  EXPECT_EQ(g.CaminhoDeTags, "<obsCont xCampo=\"a\">");
}

TEST(Gerador, IndentacaoComRecuo) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.Opcoes.TamanhoIdentacao = 2;
  g.TagsSemRecuo = "|irmao|";
  // With false as third argument the declaration does not raise the level, so the next group
  // starts at column 0.
  g.EscreverGrupo("?xml version=\"1.0\"?", "", false);
  g.EscreverGrupo("a");
  g.EscreverGrupo("vazio x=\"1\"/");
  g.EscreverGrupo("irmao y=\"2\"/");
  g.EscreverGrupo("/a");
  g.EscreverCampo(TTipoValor::vtTexto, "X", "c", 0, 9, 1, "v");
  // Level 0 holds the opening of a, level 1 the two self-closed groups. Together these add one
  // level that no closing tag takes back, so /a returns to level 1 instead of 0 and stands two
  // blanks in, and c follows there.
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<?xml version=\"1.0\"?>\r\n<a>\r\n  <vazio x=\"1\"/>\r\n  <irmao y=\"2\"/>\r\n  </a>\r\n  <c>v</c>\r\n");
  EXPECT_EQ(g.Opcoes.NivelAtual, 1);  // the caller closes what it opens; the generator does not check
}

TEST(Gerador, EscreverDocumento) {
  struct Caso {
    const char* documento;
    int pais;
    std::string xml, alerta;
  };
  // Punctuation is stripped and the length picks the tag: 11 characters for CPF, 14 for CNPJ,
  // while 13 or none writes nothing and alerts under both IDs. Numbers with wrong check digits are
  // written and reported. For 123456789 the first CPF sum, weights 10 to 2, is 210, remainder 1
  // modulo 11, giving 0; the second, weights 11 to 2 with that 0 added, is 255, remainder 2,
  // giving 9, hence 09. Country 249 yields an empty CNPJ without an alert.
  const Caso casos[] = {
      {"123.456.789-09", 1058, "<CPF>12345678909</CPF>", ""},
      {"123.456.789-00", 1058, "<CPF>12345678900</CPF>", "C02a|CPF|CPF|Conteúdo inválido"},
      {" 11.222.333/0001-81 ", 1058, "<CNPJ>11222333000181</CNPJ>", ""},
      {"11222333000182", 1058, "<CNPJ>11222333000182</CNPJ>", "C02|CNPJ|CNPJ|Conteúdo inválido"},
      {"1122233300018", 1058, "", "C02-C02a|CNPJ-CPF|CNPJ/CPF|Nenhum valor informado"},
      {"", 1058, "", "C02-C02a|CNPJ-CPF|CNPJ/CPF|Nenhum valor informado"},
      {"11222333000181", 249, "<CNPJ/>", ""},
      // Alphanumeric CNPJ (check digits worked out in funcoes_chave_test.cpp).
      {"12.ABC.345/01DE-35", 1058, "<CNPJ>12ABC34501DE35</CNPJ>", ""},
      {"12ABC34501DE36", 1058, "<CNPJ>12ABC34501DE36</CNPJ>", "C02|CNPJ|CNPJ|Conteúdo inválido"},
      {"12abc34501de35", 1058, "<CNPJ>12abc34501de35</CNPJ>",
       "C02|CNPJ|CNPJ|Conteúdo inválido: CNPJ \"12abc34501de35\": a letra \"a\" na posição 3 está em minúscula; as "
       "letras do CNPJ são maiúsculas"},
  };
  for (const auto& c : casos) {
    TGerador g;
    g.Opcoes.FormatoAlerta = "%ID%|%TAG%|%DESCRICAO%|%MSG%";
    g.EscreverDocumento("C02", "C02a", c.documento, c.pais);
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml) << c.documento;
    EXPECT_EQ(g.AlertasComoTexto(), c.alerta.empty() ? "" : c.alerta + "\n") << c.documento;
  }
}

TEST(Gerador, GravarEmArquivo) {
  const auto pasta = std::filesystem::temp_directory_path() / "korvane_gerador_test";
  std::filesystem::create_directories(pasta);
  TGerador g;
  g.EscreverTexto("<a>b</a>");
  const auto arquivo = (pasta / "saida.xml").string();
  EXPECT_TRUE(g.GravarEmArquivo(arquivo));
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream lido;
  lido << f.rdbuf();
  // The line break comes on top of the text passed in.
  EXPECT_EQ(lido.str(), "<a>b</a>\r\n");
  // A missing directory raises an exception instead of returning false, so a caller must not rely
  // on the result alone.
  EXPECT_THROW(g.GravarEmArquivo((pasta / "nao" / "existe.xml").string()), nfe::Erro);
  std::filesystem::remove_all(pasta);
}
