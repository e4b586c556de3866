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
  return "<NFe><infNFe versao=\"" + versao + "\" Id=\"NFe3515061234567800019555001000000" + std::to_string(100 + nNF) +
         "1000000012\"><ide><mod>" + std::to_string(modelo) + "</mod><nNF>" + std::to_string(nNF) +
         "</nNF></ide><emit><xNome>" + xNome + "</xNome></emit></infNFe></NFe>";
}

std::string Proc(const std::string& nfe) {
  return "<nfeProc versao=\"3.10\">" + nfe +
         "<protNFe><infProt><nProt>999</nProt></infProt></protNFe></nfeProc>";
}

struct Componente {
  TComponenteNFe c{Localidade::Brasileira()};
  TNotasFiscais& notas = c.NotasFiscais;
};

}  // namespace

TEST(TextoXML, JuntarLinhas) {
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
  EXPECT_EQ(k.notas[0].XML, "<?xml version=\"1.0\"?>\r\n" + Nfe(1));
  EXPECT_EQ(k.notas[1].XML, Nfe(2));
  EXPECT_EQ(k.notas[1].NFe.Ide.nNF, 2);
  EXPECT_EQ(k.notas[0].XMLArquivo(), JuntarLinhas(arquivo));
  EXPECT_EQ(&k.notas[0].XMLArquivo(), &k.notas[1].XMLArquivo());
  EXPECT_EQ(k.notas[1].NomeArquivo, "dois.xml");
  EXPECT_EQ(k.notas[1].Alertas, "");

  // An nfeProc ends at "</nfeProc>"; an NFe followed by an nfeProc is cut at
  // the first "</nfeProc>", so both end up in one document.
  k.notas.Clear();
  k.notas.CarregarDeTexto(Proc(Nfe(3)) + Nfe(4), "proc.xml");
  ASSERT_EQ(k.notas.Count(), 2);
  EXPECT_EQ(k.notas[0].XML, Proc(Nfe(3)));
  EXPECT_EQ(k.notas[0].NFe.procNFe.nProt, "999");
  EXPECT_EQ(k.notas[1].NFe.procNFe.nProt, "");
  k.notas.Clear();
  k.notas.CarregarDeTexto(Nfe(5) + Proc(Nfe(6)), "junto.xml");
  ASSERT_EQ(k.notas.Count(), 1);
  EXPECT_EQ(k.notas[0].NFe.Ide.nNF, 5);
  EXPECT_EQ(k.notas[0].NFe.procNFe.nProt, "999");

  // Nothing to cut: nothing loaded, and no error.
  k.notas.Clear();
  EXPECT_TRUE(k.notas.CarregarDeTexto("<nfeProc/>", "vazio.xml"));
  EXPECT_EQ(k.notas.Count(), 0);
}

TEST(TNotasFiscais, ConfiguracaoSegueODocumentoLidoEDaOsPadroesDosNovos) {
  Componente k;
  TConfiguracoesGeral& g = k.c.Configuracoes.Geral;
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFe);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve200);
  g.FormaEmissao = TTipoEmissao::teContingencia;

  k.notas.CarregarDeTexto(Nfe(1, "3.10", 65), "nfce.xml");
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFCe);
  EXPECT_EQ(g.ModeloDFCodigo(), 65);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve310);

  const NotaFiscal& nova = k.notas.Add();
  EXPECT_EQ(nova.NFe.Ide.modelo, 65);
  EXPECT_DOUBLE_EQ(nova.NFe.infNFe.Versao(), 3.1);
  EXPECT_EQ(nova.NFe.Ide.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(nova.NFe.Ide.verProc, "ImportaNFe2");
  EXPECT_EQ(nova.NFe.Ide.tpEmis, TTipoEmissao::teContingencia);
  EXPECT_EQ(nova.NFe.Ide.tpAmb, TTipoAmbiente::taHomologacao);

  // A document without "ide" keeps the model of its creation; 4.00 is no
  // known version and falls back to 2.00.
  k.notas.CarregarDeTexto("<NFe><infNFe versao=\"4.00\" Id=\"NFe1\"></infNFe></NFe>", "x.xml");
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFCe);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve200);
  k.notas.CarregarDeTexto(Nfe(2, "3.10", 55), "nfe.xml");
  EXPECT_EQ(g.ModeloDF, TModeloDF::moNFe);
  EXPECT_EQ(g.ModeloDFCodigo(), 55);
  EXPECT_EQ(k.notas.Add().NFe.Dest.EnderDest.nro, "SEM NUMERO");

  k.c.DANFE = TDANFE{TTipoImpressao::tiPaisagem};
  EXPECT_EQ(k.notas.Add().NFe.Ide.tpImp, TTipoImpressao::tiPaisagem);
}

TEST(TNotasFiscais, FormatoAlertaComValorPadrao) {
  TConfiguracoesGeral g;
  const std::string padrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  EXPECT_EQ(g.FormatoAlerta(), padrao);
  g.FormatoAlerta("%MSG%");
  EXPECT_EQ(g.FormatoAlerta(), "%MSG%");
  g.FormatoAlerta("sem marcas");
  EXPECT_EQ(g.FormatoAlerta(), padrao);
  g.FormatoAlerta("");
  EXPECT_EQ(g.FormatoAlerta(), padrao);
}

TEST(TNotasFiscais, Erros) {
  try {
    TNotasFiscais semDono(nullptr);
    FAIL();
  } catch (const Erro& e) {
    EXPECT_STREQ(e.what(), "AOwner deve ser do tipo TComponenteNFe");
  }

  Componente k;
  k.notas.CarregarDeTexto(Nfe(1), "um.xml");
  EXPECT_THROW(k.notas.CarregarDeArquivo("/nao/existe.xml"), Erro);
  EXPECT_EQ(k.notas.Count(), 1);
  EXPECT_THROW(k.notas.Items(1), Erro);

  if (!TNotasFiscais::RegeneracaoDisponivel()) {
    EXPECT_THROW(k.notas.CarregarDeTexto(Nfe(2), "dois.xml", true), Erro);
    EXPECT_EQ(k.notas.Count(), 1);
  }

  // A reader error stops the load; the failing document's item stays,
  // filled as far as the reader got.
  const std::string ruim = "<NFe><infNFe versao=\"3.10\" Id=\"sem digitos\"></infNFe></NFe>";
  try {
    k.notas.CarregarDeTexto(Nfe(3) + ruim + Nfe(4), "tres.xml");
    FAIL();
  } catch (const Erro& e) {
    EXPECT_STREQ(e.what(), "Não encontrei o atributo: Id");
  }
  ASSERT_EQ(k.notas.Count(), 3);
  EXPECT_EQ(k.notas[1].NFe.Ide.nNF, 3);
  EXPECT_EQ(k.notas[2].NFe.infNFe.ID, "sem digitos");
}

TEST(TNotasFiscais, CarregarDeArquivoDecodificaOArquivo) {
  const auto pasta = std::filesystem::temp_directory_path() / ("korvane_carregar_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string caminho = (pasta / "latin1.xml").string();
  {
    std::ofstream f(caminho, std::ios::binary);
    f << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" << Nfe(7, "2.00", 55, "JOS\xC9");
  }
  Componente k;
  EXPECT_TRUE(k.notas.CarregarDeArquivo(caminho));
  ASSERT_EQ(k.notas.Count(), 1);
  EXPECT_EQ(k.notas[0].NFe.Emit.xNome, "JOS\xC3\x89");
  EXPECT_EQ(k.notas[0].NomeArquivo, caminho);
  std::filesystem::remove_all(pasta);
}
