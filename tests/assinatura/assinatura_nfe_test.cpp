// The invoice's own signature checked against the certificate it carries,
// and against the protocol's digest: real signed files, and the same files
// changed after signing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "assinatura/AssinaturaNFe.h"
#include "nfe/NFeNotasFiscais.h"

namespace {

using assinatura::SituacaoAssinatura;

// Signed by a real issuer and untouched since (most public fixtures had their
// content or certificate edited, and report so).
const char* kAssinada = "v200_m55_proc_csosn500_issqn.xml";
const char* kAssinada2 = "v200_m55_proc_icms00_ipi_fci.xml";

std::string Ler(const std::string& arquivo) {
  std::ifstream f(std::string(KORVANE_FIXTURES) + "/" + arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// `xml` with its first `de` replaced by `para` (the test fails when absent).
std::string Trocar(std::string xml, const std::string& de, const std::string& para) {
  const auto p = xml.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  return p == std::string::npos ? xml : xml.replace(p, de.size(), para);
}

// The bare NFe element cut out of the envelope, without protocol.
std::string SoNFe(const std::string& proc) {
  const auto i = proc.find("<NFe");
  const auto f = proc.find("</NFe>");
  return proc.substr(i, f + 6 - i);
}

struct Caso {
  const char* nome;
  std::string xml;
  SituacaoAssinatura esperada;
};

}  // namespace

TEST(AssinaturaNFe, CasosReaisEAlterados) {
  const std::string proc = Ler(kAssinada);
  const Caso casos[] = {
      {"assinada com protocolo", proc, SituacaoAssinatura::Valida},
      {"outra assinada", Ler(kAssinada2), SituacaoAssinatura::Valida},
      {"NFe sem envelope", SoNFe(proc), SituacaoAssinatura::Valida},
      {"valor da nota mudado", Trocar(proc, "<vNF>540.00</vNF>", "<vNF>450.00</vNF>"),
       SituacaoAssinatura::ConteudoAlterado},
      {"um espaço a mais no nome", Trocar(proc, "<natOp>", "<natOp> "), SituacaoAssinatura::ConteudoAlterado},
      {"valor da assinatura mudado", Trocar(proc, "<SignatureValue>pSDF", "<SignatureValue>pSDG"),
       SituacaoAssinatura::NaoConfereCertificado},
      {"certificado de outra nota", Trocar(proc, "<X509Certificate>", "<X509Certificate>AAAA"),
       SituacaoAssinatura::NaoConfereCertificado},
      {"assinatura de outro elemento",
       Trocar(proc, "URI=\"#NFe11101284613439000180550010000004881093997017\"", "URI=\"#outro\""),
       SituacaoAssinatura::NaoConfereCertificado},
      {"protocolo de outra assinatura", Trocar(proc, "<digVal>DGTa", "<digVal>XGTa"),
       SituacaoAssinatura::DigestDiferenteProtocolo},
      {"sem assinatura", Ler("v200_m55_nfe_unsigned_sn102_5dup.xml"), SituacaoAssinatura::SemAssinatura},
      {"sem assinatura, com protocolo", Ler("v400_m55_proc_import_DI_ipi_nosig.xml"),
       SituacaoAssinatura::SemAssinatura},
      {"Signature fora do espaço de nomes", Ler("v200_m55_proc_no_namespace_icms90.xml"),
       SituacaoAssinatura::NaoConfereCertificado},
      {"certificado retirado", Ler("v310_m55_proc_icms00.xml"), SituacaoAssinatura::NaoConfereCertificado},
      {"não é XML", proc.substr(0, proc.size() / 2), SituacaoAssinatura::NaoConfereCertificado},
      {"vazio", "", SituacaoAssinatura::NaoConfereCertificado},
  };
  for (const auto& c : casos) {
    const auto r = assinatura::VerificarAssinaturaNFe(c.xml);
    EXPECT_EQ(r.situacao, c.esperada) << c.nome << ": " << r.detalhe;
    EXPECT_EQ(r.mensagem, assinatura::MensagemAssinatura(c.esperada)) << c.nome;
    EXPECT_EQ(r.Valida(), c.esperada == SituacaoAssinatura::Valida) << c.nome;
  }
}

// The import hands over the document as loading keeps it (decoded, CR LF).
TEST(AssinaturaNFe, TextoDoCarregamento) {
  nfe::TComponenteNFe c(nfe::Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(std::string(KORVANE_FIXTURES) + "/" + kAssinada);
  ASSERT_EQ(c.NotasFiscais.Count(), 1);
  EXPECT_EQ(assinatura::VerificarAssinaturaNFe(c.NotasFiscais[0].XMLOriginal()).situacao, SituacaoAssinatura::Valida);
}

TEST(AssinaturaNFe, MensagensDizemOQueAconteceu) {
  EXPECT_EQ(assinatura::MensagemAssinatura(SituacaoAssinatura::ConteudoAlterado).rfind(
                "O conteúdo da nota foi alterado depois de assinado pelo emitente", 0),
            0u);
  for (auto s : {SituacaoAssinatura::Valida, SituacaoAssinatura::ConteudoAlterado,
                 SituacaoAssinatura::NaoConfereCertificado, SituacaoAssinatura::SemAssinatura,
                 SituacaoAssinatura::DigestDiferenteProtocolo})
    EXPECT_FALSE(assinatura::MensagemAssinatura(s).empty());
}
