// Loading files: decoding, cutting into documents, the component's
// configuration and collection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"

using namespace nfe;

namespace {

// A minimal document: model, version, number and issuer name.
std::string Nfe(int nNF, const std::string& versao = "3.10", int modelo = 55, const std::string& xNome = "EMIT") {
  // Adding 100 keeps the number part at three digits for nNF from 0 to 899, so the key has its 44
  // digits: for nNF 1, 31 fixed digits, "101" and 10 more. The key does not follow the other
  // arguments; it says model 55 even when modelo is 65.
  return "<NFe><infNFe versao=\"" + versao + "\" Id=\"NFe3515061234567800019555001000000" + std::to_string(100 + nNF) +
         "1000000012\"><ide><mod>" + std::to_string(modelo) + "</mod><nNF>" + std::to_string(nNF) +
         "</nNF></ide><emit><xNome>" + xNome + "</xNome></emit></infNFe></NFe>";
}

// The protocol number 999 is the mark by which the tests see which document received the
// envelope's data.
std::string Proc(const std::string& nfe) {
  return "<nfeProc versao=\"3.10\">" + nfe +
         "<protNFe><infProt><nProt>999</nProt></infProt></protNFe></nfeProc>";
}

struct Componente {
  // Declared before notas, which refers to a member of it; members are initialised in this order.
  TComponenteNFe c{Localidade::Brasileira()};
  TNotasFiscais& notas = c.NotasFiscais;
};

}  // namespace

TEST(TextoXML, JuntarLinhas) {
  // "\r\n", "\n" and "\r" each count as one break and come out as "\r\n", and a last line without
  // a break gains one. "\n\r" counts as two breaks, which is why "a\n\rb" has an empty line in the
  // middle. Empty text stays empty.
  const std::pair<std::string, std::string> casos[] = {
      {"", ""},          {"a", "a\r\n"},         {"a\r\n", "a\r\n"},         {"a\nb", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"}, {"a\n\rb", "a\r\n\r\nb\r\n"}, {"\r\n\r\n", "\r\n\r\n"},
  };
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(JuntarLinhas(entrada), saida) << entrada;
}

TEST(TextoXML, DecodificaPelaDeclaracao) {
  struct Caso {
    std::string bytes;
    std::string texto;  // empty: an error naming the file
  };
  const std::string jose = "JOS\xC3\x89";
  // Byte 0x80 separates the two single-byte encodings: it is the euro sign in windows-1252 and the
  // control character U+0080 in ISO-8859-1. The declaration stays in the text as written, even
  // though the result is UTF-8. The UTF-16 case gives its length of 10 explicitly because the zero
  // bytes would otherwise end the string.
  const Caso casos[] = {
      {"<a>" + jose + "</a>", "<a>" + jose + "</a>"},
      {"\xEF\xBB\xBF<a>" + jose + "</a>", "<a>" + jose + "</a>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>JOS\xC9</a>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>" + jose + "</a>"},
      {"\n<?xml version='1.0' encoding = 'windows-1252' ?><a>\x80</a>",
       "\n<?xml version='1.0' encoding = 'windows-1252' ?><a>\xE2\x82\xAC</a>"},
      {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\x80</a>",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xC2\x80</a>"},
      // The byte-order mark wins over the declaration.
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>" + jose + "</a>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>" + jose + "</a>"},
      {"<a>JOS\xC9</a>", ""},  // Latin-1 bytes without a declaration
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3</a>", ""},
      {"<?xml version=\"1.0\" encoding=\"EBCDIC\"?><a/>", ""},
      {std::string("\xFF\xFE<\0a\0/\0>\0", 10), ""},
  };
  for (const Caso& c : casos) {
    if (c.texto.empty()) {
      try {
        DecodificarXML(c.bytes, "/tmp/nota.xml");
        ADD_FAILURE() << c.bytes;
      } catch (const Erro& e) {
        // Only the file name is looked for, as the wording differs from one failure to another.
        EXPECT_NE(std::string(e.what()).find("/tmp/nota.xml"), std::string::npos) << e.what();
      }
    } else {
      EXPECT_EQ(DecodificarXML(c.bytes, "x"), c.texto);
    }
  }
}

TEST(TNotasFiscais, CortaODocumentoPorDocumento) {
  Componente k;
  const std::string arquivo = "<?xml version=\"1.0\"?>\n" + Nfe(1) + "\n\n  " + Nfe(2) + "\n";
  EXPECT_TRUE(k.notas.CarregarDeTexto(arquivo, "dois.xml"));
  ASSERT_EQ(k.notas.Count(), 2);
  // The first document keeps the declaration in front of it, with its line break turned into
  // "\r\n". The blank lines and spaces between the two documents belong to neither.
  EXPECT_EQ(k.notas[0].XML, "<?xml version=\"1.0\"?>\r\n" + Nfe(1));
  EXPECT_EQ(k.notas[1].XML, Nfe(2));
  EXPECT_EQ(k.notas[1].NFe.Ide.nNF, 2);
  EXPECT_EQ(k.notas[0].XMLArquivo(), JuntarLinhas(arquivo));
  // Compares addresses, not contents: both documents of one load refer to a single stored copy of
  // the whole file text.
  EXPECT_EQ(&k.notas[0].XMLArquivo(), &k.notas[1].XMLArquivo());
  EXPECT_EQ(k.notas[1].NomeArquivo, "dois.xml");
  EXPECT_EQ(k.notas[1].Alertas, "");
}

// An nfeProc ends at "</nfeProc>".
TEST(TNotasFiscais, NfeProcTerminaNoFimDoEnvelope) {
  Componente k;
  k.notas.CarregarDeTexto(Proc(Nfe(3)) + Nfe(4), "proc.xml");
  ASSERT_EQ(k.notas.Count(), 2);
  EXPECT_EQ(k.notas[0].XML, Proc(Nfe(3)));
  EXPECT_EQ(k.notas[0].NFe.procNFe.nProt, "999");
  // The bare NFe after the envelope must stay without a protocol, so nothing carries over from the
  // document before it.
  EXPECT_EQ(k.notas[1].NFe.procNFe.nProt, "");
}

// An NFe followed by an nfeProc is cut at the first "</nfeProc>", so both end
// up in one document.
TEST(TNotasFiscais, NFeSeguidaDeNfeProcFicamNumDocumento) {
  Componente k;
  k.notas.CarregarDeTexto(Nfe(5) + Proc(Nfe(6)), "junto.xml");
  ASSERT_EQ(k.notas.Count(), 1);
  // The invoice number comes from the first note, while the protocol comes from the envelope
  // around the second.
  EXPECT_EQ(k.notas[0].NFe.Ide.nNF, 5);
  EXPECT_EQ(k.notas[0].NFe.procNFe.nProt, "999");
}

TEST(TNotasFiscais, SemDocumentoNadaCarregaESemErro) {
  Componente k;
  // Loading reports success even when it finds no document, so only Count tells a caller that
  // nothing came in.
  EXPECT_TRUE(k.notas.CarregarDeTexto("<nfeProc/>", "vazio.xml"));
  EXPECT_EQ(k.notas.Count(), 0);
}

TEST(TNotasFiscais, ConfiguracaoSegueODocumentoLidoEDaOsPadroesDosNovos) {
  Componente k;
  // A reference into the component, so each check below sees what the latest load left in the
  // configuration.
  TConfiguracoesGeral& g = k.c.Configuracoes.Geral;
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFe);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve200);
  // Set by hand because the test documents carry no emission type; its presence in the new item
  // below shows that loading left it alone.
  g.FormaEmissao = TTipoEmissao::teContingencia;

  k.notas.CarregarDeTexto(Nfe(1, "3.10", 65), "nfce.xml");
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFCe);
  EXPECT_EQ(g.ModeloDFCodigo(), 65);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve310);

  // Add fills the new item from the configuration as it stands at that moment, so model 65 and
  // version 3.10 come from the document loaded just before.
  const NotaFiscal& nova = k.notas.Add();
  EXPECT_EQ(nova.NFe.Ide.modelo, 65);
  EXPECT_DOUBLE_EQ(nova.NFe.infNFe.Versao(), 3.1);
  EXPECT_EQ(nova.NFe.Ide.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(nova.NFe.Ide.verProc, "ImportaNFe2");
  EXPECT_EQ(nova.NFe.Ide.tpEmis, TTipoEmissao::teContingencia);
  EXPECT_EQ(nova.NFe.Ide.tpAmb, TTipoAmbiente::taHomologacao);

  // A document without "ide" keeps the model of its creation; 4.00 is a
  // known version, an unknown one falls back to 2.00.
  k.notas.CarregarDeTexto("<NFe><infNFe versao=\"4.00\" Id=\"NFe1\"></infNFe></NFe>", "x.xml");
  // Model 65 is still the configured one from the earlier load, and this document says nothing to
  // change it.
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFCe);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve400);
  k.notas.CarregarDeTexto("<NFe><infNFe versao=\"9.99\" Id=\"NFe1\"></infNFe></NFe>", "x.xml");
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve200);
  k.notas.CarregarDeTexto(Nfe(2, "3.10", 55), "nfe.xml");
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFe);
  EXPECT_EQ(g.ModeloDFCodigo(), 55);
  // Checked only once the configuration is back at model 55, so the default house number is tied
  // here to that model.
  EXPECT_EQ(k.notas.Add().NFe.Dest.EnderDest.nro, "SEM NUMERO");

  // The print layout of new items comes from the DANFE assigned to the component.
  k.c.DANFE = TDANFE{TTipoImpressao::tiPaisagem};
  EXPECT_EQ(k.notas.Add().NFe.Ide.tpImp, TTipoImpressao::tiPaisagem);
}

TEST(TNotasFiscais, FormatoAlertaComValorPadrao) {
  TConfiguracoesGeral g;
  const std::string padrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  EXPECT_EQ(g.FormatoAlerta(), padrao);
  g.FormatoAlerta("%MSG%");
  EXPECT_EQ(g.FormatoAlerta(), "%MSG%");
  // A format without any marker is not stored as such: the getter gives the default again, as it
  // does for an empty one. "%MSG%" alone is enough to be accepted.
  g.FormatoAlerta("sem marcas");
  EXPECT_EQ(g.FormatoAlerta(), padrao);
  g.FormatoAlerta("");
  EXPECT_EQ(g.FormatoAlerta(), padrao);
}

TEST(TNotasFiscais, SemDonoLevanta) {
  try {
    TNotasFiscais semDono(nullptr);
    FAIL();
  } catch (const Erro& e) {
    EXPECT_STREQ(e.what(), "AOwner deve ser do tipo TComponenteNFe");
  }
}

TEST(TNotasFiscais, ArquivoIlegivelOuIndiceForaNaoMudamAColecao) {
  Componente k;
  k.notas.CarregarDeTexto(Nfe(1), "um.xml");
  // Reading fails before the collection is touched, so the one document loaded earlier is still
  // there.
  EXPECT_THROW(k.notas.CarregarDeArquivo("/nao/existe.xml"), Erro);
  EXPECT_EQ(k.notas.Count(), 1);
  // With one item the only valid index is 0.
  EXPECT_THROW(k.notas.Items(1), Erro);
}

// A reader error stops the load; the failing document's item stays, filled as
// far as the reader got.
TEST(TNotasFiscais, ErroDoLeitorGuardaOsDocumentosAnteriores) {
  Componente k;
  const std::string ruim = "<NFe><infNFe versao=\"3.10\" Id=\"sem digitos\"></infNFe></NFe>";
  try {
    k.notas.CarregarDeTexto(Nfe(3) + ruim + Nfe(4), "tres.xml");
    FAIL();
  } catch (const Erro& e) {
    EXPECT_STREQ(e.what(), "Não encontrei o atributo: Id");
  }
  // Note 3 and the failing document are in the list; note 4 was never reached. The ID is checked
  // because it is stored before the search for its digits fails.
  ASSERT_EQ(k.notas.Count(), 2);
  EXPECT_EQ(k.notas[0].NFe.Ide.nNF, 3);
  EXPECT_EQ(k.notas[1].NFe.infNFe.ID, "sem digitos");
}

// Loading with regeneration hands every document to the writer: its XML and
// the key's prefix replace what was read.
TEST(TNotasFiscais, CarregarRegenerandoGuardaOXMLDoGravador) {
  Componente k;
  // The third argument asks for regeneration.
  ASSERT_TRUE(k.notas.CarregarDeTexto(Nfe(2), "dois.xml", true));
  ASSERT_EQ(k.notas.Count(), 1);
  const std::string inicio = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"NFe";
  // Only the beginning is compared, where the namespace shows that the text came from the writer,
  // since the loaded document has none.
  EXPECT_EQ(k.notas[0].XML.rfind(inicio, 0), 0u) << k.notas[0].XML;
  EXPECT_EQ(k.notas[0].NFe.infNFe.ID.rfind("NFe", 0), 0u);
  // The minimal document leaves out most of an invoice, so the writer has something to report.
  EXPECT_NE(k.notas[0].Alertas, "");
}

// Every way a file can be broken raises with a message that says what and
// where; a file that cannot be decoded adds nothing.
TEST(TNotasFiscais, EntradasMalformadasDaoSuaMensagem) {
  // A full key of 44 digits, so that a case fails for its own fault and not for the Id.
  const std::string id = "Id=\"NFe35150612345678000195550010000001231000000012\"";
  auto documento = [&](const std::string& corpo, const std::string& versao = "versao=\"3.10\"") {
    return "<NFe><infNFe " + versao + " " + id + ">" + corpo + "</infNFe></NFe>";
  };
  const std::string ide = "<ide><mod>55</mod><nNF>1</nNF></ide>";
  struct Caso {
    const char* nome;
    std::string bytes;
    std::string mensagem;
  };
  // In the first case the reported byte is counted from 1. The opening tags up to the end of
  // infNFe take 80 bytes, "<emit><xNome>" 13 and "JOS" 3, so the lone 0xC9 is byte 97. The UTF-16
  // text passes its length of 12 because of the zero bytes inside it.
  const Caso casos[] = {
      {"latin1 sem declaração", documento("<emit><xNome>JOS\xC9</xNome></emit>"),
       "Arquivo ruim.xml: o texto não é UTF-8 válido (byte 97); declare a codificação do arquivo no cabeçalho XML"},
      {"codificação desconhecida", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?>" + documento(ide),
       "Arquivo ruim.xml: codificação não suportada: EBCDIC"},
      {"UTF-16", std::string("\xFF\xFE<\0N\0F\0e\0>\0", 12),
       "Arquivo ruim.xml: codificação UTF-16 ou UTF-32 não suportada"},
      {"Id sem dígitos", "<NFe><infNFe versao=\"3.10\" Id=\"NFe\">" + ide + "</infNFe></NFe>",
       "Não encontrei o atributo: Id"},
      {"sem Id", "<NFe><infNFe versao=\"3.10\">" + ide + "</infNFe></NFe>", "Não encontrei o atributo: Id"},
      {"sem versao", documento(ide, ""), "Não encontrei o atributo: versao"},
      {"versao não numérica", documento(ide, "versao=\"x\""), "Não encontrei o atributo: versao"},
      {"data de emissão", documento("<ide><mod>55</mod><dhEmi>2015-13-01T10:00:00-03:00</dhEmi></ide>"),
       "'2015-13-01T10:00:00-03:00' não é uma data e hora válida (dhEmi)"},
      {"número do item", documento(ide + "<det nItem=\"x\"><prod/></det><total/>"),
       "'x' não é um número inteiro válido (nItem)"},
      {"data de validade do item",
       documento(ide + "<det nItem=\"1\"><prod><med><dVal>2016-02-30</dVal></med></prod></det><total/>"),
       "'2016-02-30' não é uma data válida (dVal)"},
      {"moeda fora do limite", documento(ide + "<total><ICMSTot><vNF>1e30</vNF></ICMSTot></total>"),
       "Valor fora do limite da moeda: '1e30' (vNF)"},
      {"município da retenção", documento(ide + "<transp><retTransp><cMunFG>35A</cMunFG></retTransp></transp>"),
       "'35A' não é um número inteiro válido (cMunFG)"},
      {"dia do fornecimento", documento(ide + "<cana><forDia dia=\"1x\"><qtde>1</qtde></forDia></cana>"),
       "'1x' não é um número inteiro válido (dia)"},
      {"referência de caractere", documento(ide + "<emit><xNome>A&#xZZ;</xNome></emit>"),
       "Referência hexadecimal inválida: \"&#xZZ;\""},
  };
  for (const Caso& c : casos) {
    // A new component for each case, so that an item left by one failure is not counted in the
    // next.
    Componente k;
    try {
      k.notas.CarregarDeTexto(c.bytes, "ruim.xml");
      ADD_FAILURE() << c.nome << ": carregou sem erro";
    } catch (const Erro& e) {
      EXPECT_EQ(e.what(), c.mensagem) << c.nome;
      // Messages with this prefix come from decoding, which runs before the text is cut into
      // documents, so the collection must be empty. Reader errors may leave a partly filled item
      // behind, so the count is not checked for them.
      if (c.mensagem.starts_with("Arquivo ")) {
        EXPECT_EQ(k.notas.Count(), 0) << c.nome;
      }
    }
  }
}

TEST(TNotasFiscais, CarregarDeArquivoDecodificaOArquivo) {
  // The process id keeps test runs at the same time from sharing a folder.
  const auto pasta = std::filesystem::temp_directory_path() / ("korvane_carregar_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string caminho = (pasta / "latin1.xml").string();
  {
    // The inner block closes the stream, and so flushes it, before the file is loaded. Binary mode
    // keeps the "\r\n" and the Latin-1 byte exactly as written.
    std::ofstream f(caminho, std::ios::binary);
    f << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" << Nfe(7, "2.00", 55, "JOS\xC9");
  }
  Componente k;
  EXPECT_TRUE(k.notas.CarregarDeArquivo(caminho));
  ASSERT_EQ(k.notas.Count(), 1);
  // The single byte 0xC9 of the file has become the two UTF-8 bytes of the same letter.
  EXPECT_EQ(k.notas[0].NFe.Emit.xNome, "JOS\xC3\x89");
  EXPECT_EQ(k.notas[0].NomeArquivo, caminho);
  std::filesystem::remove_all(pasta);
}
