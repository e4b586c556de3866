// The service's messages: the query against its schema, docZip, what a
// document says, the settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "dfe/Compactacao.h"
#include "dfe/Configuracao.h"
#include "dfe/Mensagens.h"
#include "nfe/Funcoes.h"
#include "nfe/Erro.h"

using ::testing::HasSubstr;

namespace {

// Each kind of query must fit the published schema and survive the SOAP envelope unchanged.
TEST(Mensagens, AsTresConsultasPassamNoEsquema) {
  const std::string esquema = std::string(KORVANE_SCHEMAS) + "/3.10/distDFeInt_v1.01.xsd";
  for (auto [tipo, valor] : {std::pair{dfe::TipoConsulta::UltimoNSU, "0"}, std::pair{dfe::TipoConsulta::UmNSU, "1234"},
                             std::pair{dfe::TipoConsulta::Chave, "35210258716523000119550000000573661346317847"}}) {
    const std::string xml = dfe::MontarDistDFeInt({dfe::Ambiente::Homologacao, "35", "11222333000181", tipo, valor});
    // ValidarEsquema returns the validation errors as text, so an empty string means that the XML
    // is valid.
    EXPECT_EQ(teste::ValidarEsquema(xml, esquema), "") << xml;
    EXPECT_EQ(dfe::ExtrairElemento(dfe::EnvelopeDistribuicao(xml), "distDFeInt"), xml);
  }
  EXPECT_THAT(dfe::MontarDistDFeInt({dfe::Ambiente::Homologacao, "", "11222333000181", dfe::TipoConsulta::UltimoNSU, "57"}),
              HasSubstr("<ultNSU>000000000000057</ultNSU>"));
  // A 16-digit number or one with a letter is refused, not cut or padded into another NSU that
  // would look right.
  EXPECT_THROW(dfe::Nsu15("1234567890123456"), nfe::Erro);
  EXPECT_THROW(dfe::Nsu15("12a"), nfe::Erro);
}

TEST(Mensagens, RespostaComDocumentosDaFixture) {
  const std::string nota = teste::Fixture("v400_m55_proc_icms40_2dup.xml");
  // The mock's answer holds the same invoice twice, as a summary and complete, so that what is
  // read from the two forms can be compared.
  const std::string resposta = teste::RetDist(138, "Documento(s) localizado(s)", "8", "9",
                                              {{"7", "resNFe_v1.01.xsd", teste::ResumoDe(nota)},
                                               {"8", "procNFe_v4.00.xsd", nota}});
  // The test's own answer is checked against the schema first; otherwise the reader could pass on
  // a form that the service never sends.
  EXPECT_EQ(teste::ValidarEsquema(dfe::ExtrairElemento(resposta, "retDistDFeInt"),
                                  std::string(KORVANE_SCHEMAS) + "/3.10/retDistDFeInt_v1.01.xsd"),
            "");
  EXPECT_EQ(teste::ValidarEsquema(teste::ResumoDe(nota), std::string(KORVANE_SCHEMAS) + "/3.10/resNFe_v1.01.xsd"), "");
  const auto ret = dfe::LerRetornoDistribuicao(resposta);
  EXPECT_EQ(ret.cStat, 138);
  // The NSU was given as "8" and comes back with 15 digits, the same width that Nsu15 gives to
  // queries.
  EXPECT_EQ(ret.ultNSU, "000000000000008");
  EXPECT_EQ(ret.maxNSU, "000000000000009");
  ASSERT_EQ(ret.documentos.size(), 2u);
  EXPECT_EQ(ret.documentos[1].xml, nota);  // byte for byte through gzip + base64

  const auto resumo = dfe::InterpretarDocumento(ret.documentos[0]);
  const auto completa = dfe::InterpretarDocumento(ret.documentos[1]);
  EXPECT_EQ(resumo.tipo, dfe::TipoDocumento::ResumoNFe);
  EXPECT_EQ(completa.tipo, dfe::TipoDocumento::NFeCompleta);
  // Both forms must give the same fields, since a summary is later replaced by the complete
  // invoice under the same key.
  for (const auto* d : {&resumo, &completa}) {
    EXPECT_EQ(d->chave.size(), 44u);
    EXPECT_EQ(d->cnpjEmitente, teste::Tag(nota, "CNPJ"));
    EXPECT_EQ(d->nomeEmitente, teste::Tag(nota, "xNome"));
    EXPECT_EQ(d->numero, teste::Tag(nota, "nNF"));
    // Checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(d->total);
    EXPECT_EQ(d->total->Texto(2), teste::Tag(nota, "vNF"));
    EXPECT_TRUE(d->emissao);
  }
  // The cancellation carries the invoice's own key, which is what ties it to the stored document.
  const auto canc = dfe::InterpretarDocumento({"9", "resEvento_v1.01.xsd", teste::CancelamentoDe(nota), {}});
  EXPECT_TRUE(canc.Cancelamento());
  EXPECT_EQ(canc.chave, completa.chave);
}

TEST(Mensagens, RespostaRuimDaErroClaro) {
  struct Caso {
    std::string resposta, esperado;
  } casos[] = {
      {"isto não é XML", "não é um XML válido"},
      {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Reason>"
       "<soap:Text>Server was unable to process request</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
       "sem o retorno esperado (Server was unable"},
  };
  // ADD_FAILURE catches an answer accepted without an exception. For the SOAP fault, the service's
  // own reason has to reach the message.
  for (const auto& c : casos) {
    try {
      dfe::LerRetornoDistribuicao(c.resposta);
      ADD_FAILURE() << c.resposta;
    } catch (const nfe::Erro& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.esperado));
    }
  }
}

// A document that cannot be unpacked is that document's fault: the others
// of the answer are read, and the answer's size is bounded as a whole.
TEST(Mensagens, DocumentoRuimNaoDerrubaAResposta) {
  // A good docZip is the base for the cases: NSU 1 has characters outside base64, and NSU 2 is cut
  // at 16 characters, which is valid base64 for 12 bytes but an incomplete gzip stream. NSU 3
  // unpacks to 5000 bytes, over the limit of 4096.
  const std::string bom = dfe::MontarDocZip("<resNFe/>");
  const std::string resposta =
      "<retDistDFeInt><cStat>138</cStat><loteDistDFeInt>"
      "<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">H4sI***</docZip>"
      "<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">" + bom.substr(0, 16) + "</docZip>"
      "<docZip NSU=\"3\" schema=\"resNFe_v1.01.xsd\">" + dfe::MontarDocZip(std::string(5000, 'x')) + "</docZip>"
      "<docZip NSU=\"4\" schema=\"resNFe_v1.01.xsd\">" + bom + "</docZip>"
      "<docZip NSU=\"5\" schema=\"resNFe_v1.01.xsd\">" + bom + "</docZip></loteDistDFeInt></retDistDFeInt>";
  // The first limit is for one unpacked document, the second for all of them together.
  const auto ret = dfe::LerRetornoDistribuicao(resposta, {4096, 1u << 20});
  // A document that fails keeps its place in the list with its error filled in, so its NSU is not
  // lost.
  ASSERT_EQ(ret.documentos.size(), 5u);
  EXPECT_THAT(ret.documentos[0].erro, HasSubstr("base64"));
  EXPECT_THAT(ret.documentos[1].erro, HasSubstr("gzip"));
  EXPECT_THAT(ret.documentos[2].erro, HasSubstr("maior que o limite"));
  // Over the limit, no partial text is kept that could be mistaken for the document.
  EXPECT_TRUE(ret.documentos[2].xml.empty());
  EXPECT_EQ(ret.documentos[3].xml, "<resNFe/>");
  EXPECT_TRUE(ret.documentos[3].erro.empty());
  // Two documents of 9 bytes pass 12 together.
  EXPECT_THROW(dfe::LerRetornoDistribuicao(resposta, {4096, 12}), dfe::ErroRespostaGrande);
}

// Keys as they arrive: only one that is a key exactly as stored passes.
TEST(Mensagens, ChaveConferidaNaEntrada) {
  const std::string boa = "35210258716523000119550000000573661346317847";
  ASSERT_TRUE(nfe::ChaveValida(boa));
  EXPECT_TRUE(dfe::ChaveAceita(boa));
  std::string digito = boa;
  // Only the check digit changes, so the length and the other 43 digits are still those of a good
  // key.
  digito[43] = digito[43] == '0' ? '1' : '0';
  std::string modelo57 = boa;
  modelo57.replace(20, 2, "57");
  // Several bad keys are exactly 44 characters long, so counting characters is not enough: the
  // path is 16 plus 28, and "NFe" takes the place of three digits. The last digits of one are
  // dropped, and another has 20 zeros too many.
  for (const std::string& ruim : {std::string(), boa + "00000000000000000000", boa.substr(0, 43), digito,
                                  std::string("../../../../tmp/") + boa.substr(0, 28), "NFe" + boa.substr(3),
                                  boa.substr(0, 10) + "." + boa.substr(11), std::string("/tmp/x"), modelo57})
    EXPECT_FALSE(dfe::ChaveAceita(ruim)) << ruim;
}

// A cancellation whose registration by the service names another invoice
// cancels neither.
TEST(Mensagens, EventoRegistradoParaOutraChaveERecusado) {
  const std::string a = teste::ChaveDe(teste::kNotaA), b = teste::ChaveDe(teste::kNotaB);
  // Builds an event whose two halves, the event itself and the service's registration of it, can
  // name different keys.
  auto proc = [](const std::string& doEvento, const std::string& doRegistro) {
    return "<procEventoNFe xmlns=\"" + std::string(dfe::kNsNFe) + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento>"
           "<chNFe>" + doEvento + "</chNFe><tpEvento>110111</tpEvento></infEvento></evento><retEvento versao=\"1.00\">"
           "<infEvento><cStat>135</cStat><chNFe>" + doRegistro + "</chNFe></infEvento></retEvento></procEventoNFe>";
  };
  // With the same key in both halves the event is accepted, so the refusal below can only come
  // from the mismatch.
  EXPECT_TRUE(dfe::InterpretarDocumento({"1", "procEventoNFe_v1.00.xsd", proc(a, a), {}}).Cancelamento());
  try {
    dfe::InterpretarDocumento({"2", "procEventoNFe_v1.00.xsd", proc(a, b), {}});
    ADD_FAILURE() << "accepted";
  } catch (const nfe::Erro& e) {
    EXPECT_THAT(e.what(), HasSubstr("evento de outra chave"));
  }
}

TEST(Configuracao, PadroesEErros) {
  // The environment is read through a function passed in, so variables set on the machine cannot
  // change the result.
  auto semAmbiente = [](const char*) -> const char* { return nullptr; };
  const auto padrao = dfe::LerConfiguracao({}, semAmbiente);
  EXPECT_EQ(padrao.ambiente, dfe::Ambiente::Homologacao);
  EXPECT_THAT(padrao.UrlDistribuicao(), HasSubstr("https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe"));
  const auto prod = dfe::LerConfiguracao({"--dfe-ambiente=producao", "--dfe-uf=sp", "--dfe-cnpj=11.222.333/0001-81"},
                                         [](const char* v) -> const char* {
                                           return std::string(v) == "KORVANE_DFE_AMBIENTE" ? "homologacao" : nullptr;
                                         });
  EXPECT_EQ(prod.ambiente, dfe::Ambiente::Producao);  // the command line wins over the environment
  // The state is given as letters in either case and kept as its numeric code; the CNPJ below
  // loses its punctuation.
  EXPECT_EQ(prod.uf, "35");
  EXPECT_EQ(prod.cnpj, "11222333000181");
  EXPECT_THAT(prod.UrlDistribuicao(), HasSubstr("https://www1.nfe.fazenda.gov.br/"));
  // Each argument is tried alone, so each must fail by itself. They cover unknown values, a short
  // CNPJ, an address without TLS, a zero timeout, a password on the command line and an option
  // without its value.
  for (const char* ruim : {"--dfe-ambiente=teste", "--dfe-uf=XX", "--dfe-cnpj=123", "--dfe-url-distribuicao=http://x",
                           "--dfe-tempo-limite=0", "--dfe-senha=abc", "--dfe-certificado"})
    EXPECT_THROW(dfe::LerConfiguracao({ruim}, semAmbiente), nfe::Erro) << ruim;
}

}  // namespace
