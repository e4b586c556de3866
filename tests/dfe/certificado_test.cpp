// The certificate file and the events' signature.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CertificadosTeste.h"
#include "ServicoSimulado.h"
#include "dfe/Assinatura.h"
#include "dfe/Certificado.h"
#include "dfe/Mensagens.h"
#include "nfe/Erro.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each case must end in nfe::Erro with its own message; a normal return lands in ADD_FAILURE. The
// cases get further one by one: no path, a path with no file, the shop's real file with a wrong
// password, and a file that exists but holds no A1 certificate.
TEST(Certificado, ArquivoRuimDizOQueFazer) {
  const auto& c = teste::Certificados();
  struct Caso {
    std::string arquivo, senha, esperado;
  } casos[] = {
      {"", c.senha, "Nenhum certificado digital informado"},
      {c.pasta + "/nao-existe.pfx", c.senha, "não foi encontrado"},
      {c.lojaPfx, "senha-errada", "Senha do certificado digital incorreta"},
      {c.caPem, c.senha, "não é um certificado A1"},
  };
  for (const auto& caso : casos) {
    try {
      dfe::Certificado::Abrir(caso.arquivo, caso.senha);
      ADD_FAILURE() << caso.arquivo << " abriu";
    } catch (const nfe::Erro& e) {
      EXPECT_THAT(e.what(), HasSubstr(caso.esperado)) << caso.arquivo;
      // Three of the four cases pass the real password, so an error text that echoed its argument
      // would be caught here.
      EXPECT_THAT(e.what(), Not(HasSubstr(c.senha)));
    }
  }
}

TEST(Certificado, AbreELeOCnpjDoCampoIcpBrasil) {
  const auto& c = teste::Certificados();
  const auto cert = dfe::Certificado::Abrir(c.lojaPfx, c.senha);
  EXPECT_EQ(cert.Cnpj(), c.cnpj);
  EXPECT_THAT(cert.Titular(), HasSubstr("LOJA TESTE"));
  EXPECT_THAT(cert.ChavePem(), HasSubstr("PRIVATE KEY"));
}

// One unsigned batch with two events for the same key: a Ciencia with an empty justification and a
// NaoRealizada with a 30-character one, so signing and validation meet both shapes.
std::string LoteCiencia(const std::string& chave) {
  return dfe::MontarEnvEvento({{dfe::Ambiente::Homologacao, teste::Certificados().cnpj, chave,
                                dfe::TipoManifestacao::Ciencia, "", "2026-03-02T10:00:00-03:00", 1},
                               {dfe::Ambiente::Homologacao, teste::Certificados().cnpj, chave,
                                dfe::TipoManifestacao::NaoRealizada, "Mercadoria nunca chegou a loja", "2026-03-02T10:00:00-03:00", 1}},
                              "1");
}

TEST(Assinatura, EventoAssinadoPassaNoEsquemaENaVerificacao) {
  const auto& c = teste::Certificados();
  const auto cert = dfe::Certificado::Abrir(c.lojaPfx, c.senha);
  const std::string assinado = dfe::AssinarEventos(LoteCiencia("35210258716523000119550000000573661346317847"), cert);
  EXPECT_EQ(teste::ValidarEsquema(assinado, std::string(KORVANE_SCHEMAS) + "/2.00/envConfRecebto_v1.00.xsd"), "");
  EXPECT_EQ(dfe::VerificarAssinaturasEventos(assinado, c.caTexto), "");
  EXPECT_THAT(assinado, HasSubstr("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
  EXPECT_THAT(assinado, HasSubstr("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));

  // Tampering with a signed field, or a certificate of another authority, fails.
  std::string alterado = assinado;
  // Both texts have 19 characters, so only signed content changes, not the length or the XML
  // structure. The searched text must exist: with npos, replace would throw std::out_of_range.
  alterado.replace(alterado.find("Ciencia da Operacao"), 19, "Confirmacao da Oper");
  EXPECT_NE(dfe::VerificarAssinaturasEventos(alterado, c.caTexto), "");
  // This batch is signed and left untouched, so the refusal has to come from checking the signer
  // against caTexto.
  const auto estranho = dfe::Certificado::Abrir(c.estranhoPfx, c.senha);
  EXPECT_NE(dfe::VerificarAssinaturasEventos(dfe::AssinarEventos(LoteCiencia("35210258716523000119550000000573661346317847"), estranho),
                                             c.caTexto),
            "");
}

// Five characters are refused while the batch is being built, before any certificate or signature
// is involved.
TEST(Assinatura, JustificativaForaDoTamanhoERecusada) {
  EXPECT_THROW(dfe::MontarEnvEvento({{dfe::Ambiente::Homologacao, "11222333000181",
                                      "35210258716523000119550000000573661346317847",
                                      dfe::TipoManifestacao::NaoRealizada, "curta", "2026-03-02T10:00:00-03:00", 1}},
                                    "1"),
               nfe::Erro);
}

}  // namespace
