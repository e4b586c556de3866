// nfe gerar and nfe validar run as programs, on the real files and the
// official schemas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RodarNfe.h"

namespace {

using teste::Saida;

// Runs nfe with the arguments (already quoted) and the environment prefix.
Saida Rodar(const std::string& args, const std::string& ambiente = "") {
  return teste::RodarComando(ambiente + " '" + std::string(NFE_EXE) + "' " + args);
}

std::string Fixture(const std::string& nome) { return "'" + std::string(KORVANE_FIXTURES) + "/" + nome + "'"; }
std::string Esquemas() { return "'" + std::string(KORVANE_SCHEMAS) + "'"; }

std::vector<std::string> Linhas(const std::string& t) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t f = t.find('\n', i);
    if (f == std::string::npos) f = t.size();
    r.push_back(t.substr(i, f - i));
    i = f + 1;
  }
  return r;
}

}  // namespace

TEST(NfeGerar, UmaLinhaPorDocumentoEAlertasNaSaidaDeErros) {
  const Saida s = Rodar("gerar " + Fixture("v310_m55_proc_icms00.xml") + " " +
                        Fixture("v310_m55_enviNFe_veiculo_icms60.xml"));
  EXPECT_EQ(s.status, 0);
  const auto linhas = Linhas(s.out);
  ASSERT_EQ(linhas.size(), 2u) << s.out.substr(0, 300);
  EXPECT_EQ(linhas[0].rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"3.10\"", 0), 0u);
  EXPECT_EQ(linhas[0].substr(linhas[0].size() - 20), "</protNFe></nfeProc>") << linhas[0].substr(linhas[0].size() - 60);
  EXPECT_EQ(linhas[1].rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\"", 0), 0u);
  for (unsigned char c : s.out) ASSERT_LT(c, 0x80) << "accents are folded by default";
  EXPECT_NE(s.err.find("TAG:<det nItem=\"1\"><prod><veicProd> ID:J06/pot(Potência Motor) - Tamanho menor que o "
                       "mínimo permitido [7,6].\n"),
            std::string::npos)
      << s.err;

  const Saida ruim = Rodar("gerar '/nao/existe.xml' " + Fixture("v310_m55_proc_icms00.xml"));
  EXPECT_EQ(ruim.status, 2);
  EXPECT_EQ(Linhas(ruim.out).size(), 1u);  // the readable file is still written
  EXPECT_NE(ruim.err.find("/nao/existe.xml"), std::string::npos);
}

TEST(NfeLer, RegenerarAcrescentaAlertasEXml) {
  const Saida s = Rodar("ler --regenerar " + Fixture("v310_m55_enviNFe_veiculo_icms60.xml"));
  ASSERT_EQ(s.status, 0) << s.err;
  const auto j = nlohmann::json::parse(s.out);
  ASSERT_EQ(j.size(), 1u);
  const std::string xml = j[0]["xml"];
  EXPECT_EQ(xml.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"NFe", 0), 0u);
  EXPECT_EQ(j[0]["nfe"]["infNFe"]["ID"].get<std::string>().substr(0, 3), "NFe");  // taken after regeneration
  ASSERT_TRUE(j[0]["alertas"].is_array());
  EXPECT_EQ(j[0]["alertas"][0], "TAG:<dest> ID:E03/CPF(CPF) - Conteúdo inválido.");

  const auto semRegenerar = nlohmann::json::parse(Rodar("ler " + Fixture("v310_m55_enviNFe_veiculo_icms60.xml")).out);
  EXPECT_FALSE(semRegenerar[0].contains("xml"));
  EXPECT_FALSE(semRegenerar[0].contains("alertas"));
}

// Every file of layout 2.00 or 3.10 regenerates valid against the schema of
// its layout, unless the file itself breaks the schema in a way the writer
// keeps and names in an alert (or, unsigned, cannot sign), or its items do
// not add up to its total.
TEST(NfeValidar, ArquivosReaisRegeneradosContraOsEsquemas) {
  struct Caso {
    const char* arquivo;
    int status;
    const char* motivo;  // for an invalid one: the alert (or output) that names why
  };
  const Caso casos[] = {
      {"v200_m55_nfe_unsigned_sn102_5dup.xml", 1, "Expected is ( {http://www.w3.org/2000/09/xmldsig#}Signature )"},
      {"v200_m55_proc_15items_dup_nItem.xml", 1, "totais: A soma dos itens (1.659.528,00) difere"},
      {"v200_m55_proc_csosn500_issqn.xml", 0, ""},
      {"v200_m55_proc_icms00_ipi.xml", 1, "totais: A soma dos itens (488,50) difere"},
      {"v200_m55_proc_icms00_ipi_fci.xml", 0, ""},
      {"v200_m55_proc_ipi_3items_badcPais.xml", 1, "alerta: TAG:<nfeProc versao=\"2.00\" "
                                                   "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><dest><enderDest> "
                                                   "ID:E14/cPais(Código do País) - Conteúdo inválido."},
      {"v200_m55_proc_no_namespace_icms90.xml", 0, ""},
      {"v310_m55_enviNFe_veiculo_icms60.xml", 0, ""},
      {"v310_m55_nfe_50items_all_csosn_st.xml", 1, "alerta: TAG:<det nItem=\"1\"><prod> ID:I05/NCM(Código NCM) - "
                                                   "Nenhum valor informado."},
      {"v310_m55_proc_csosn500_issqn_same_note_as_v200.xml", 0, ""},
      // Its item says 1,000,000.00 and its total 2,799.60: well-formed, not whole.
      {"v310_m55_proc_icms00.xml", 1, "totais: A soma dos itens (1.000.000,00) difere do total dos produtos"},
      {"v310_m55_proc_icms00_hom.xml", 0, ""},
      {"v310_m55_proc_sn101_5items_7dup.xml", 0, ""},
      {"v310_m65_proc_nfce_sn102.xml", 0, ""},
  };
  std::string todos;
  for (const auto& c : casos) {
    const Saida s = Rodar("validar --regenerado --esquemas " + Esquemas() + " " + Fixture(c.arquivo));
    EXPECT_EQ(s.status, c.status) << c.arquivo << "\n" << s.out.substr(0, 2000) << s.err;
    if (c.status == 0) {
      EXPECT_NE(s.out.find(": válido ("), std::string::npos) << c.arquivo;
    } else {
      EXPECT_NE(s.out.find(": inválido ("), std::string::npos) << c.arquivo;
      EXPECT_NE(s.out.find(c.motivo), std::string::npos) << c.arquivo << "\n" << s.out.substr(0, 2000);
    }
    todos += " " + Fixture(c.arquivo);
  }
  // Several files at once: the worst status wins; the folder may come from NFE_ESQUEMAS.
  const Saida varios = Rodar("validar --regenerado" + todos, "NFE_ESQUEMAS=" + Esquemas());
  EXPECT_EQ(varios.status, 1);
}

TEST(NfeValidar, ErrosDeUso) {
  EXPECT_EQ(Rodar("validar " + Fixture("v310_m55_proc_icms00.xml"), "env -u NFE_ESQUEMAS").status, 2);
  EXPECT_EQ(Rodar("validar --esquemas").status, 2);
  const Saida semArquivo = Rodar("validar --esquemas " + Esquemas() + " '/nao/existe.xml'");
  EXPECT_EQ(semArquivo.status, 2);
  const Saida semEsquema = Rodar("validar --esquemas /tmp " + Fixture("v310_m55_proc_icms00.xml"));
  EXPECT_EQ(semEsquema.status, 2);
  EXPECT_NE(semEsquema.err.find("procNFe_v3.10.xsd"), std::string::npos) << semEsquema.err;
}

// A 4.00 document is valid when one of the layout's packages accepts it, the
// newest tried first; the output names the package. One valid against none
// gets the newest package's messages.
TEST(NfeValidar, Leiaute400ContraCadaPacoteDoMaisNovo) {
  const auto pasta = std::filesystem::temp_directory_path() / ("korvane_pacotes_" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  // The tax reform invoice of PL_010 with its specific rate as PL_010e names it.
  std::string pl010e = teste::LerArquivo(std::string(KORVANE_FIXTURES) + "/v400_m55_proc_PL010_ibscbs.xml");
  const auto p = pl010e.find("<pISEspec>");
  ASSERT_NE(p, std::string::npos);
  const auto f = pl010e.find("</pISEspec>", p);
  pl010e.replace(p, f + 11 - p, "<adRemIS>1.5000</adRemIS>");
  {
    std::ofstream(pasta / "pl010e.xml", std::ios::binary) << pl010e;
  }
  const struct {
    std::string arquivo, saida;
    int status;
  } casos[] = {
      {Fixture("v400_m55_proc_icms40_2dup.xml"), ": válido (4.00-PL_010e/procNFe_v4.00.xsd)", 0},
      // This invoice's totals disagree with its items (its own fault): the
      // schema errors would come before that line.
      {Fixture("v400_m55_proc_PL010_ibscbs.xml"), ": inválido (4.00-PL_010/procNFe_v4.00.xsd)\n  totais:", 1},
      {"'" + (pasta / "pl010e.xml").string() + "'", ": inválido (4.00-PL_010e/procNFe_v4.00.xsd)\n  totais:", 1},
      {Fixture("v400_m55_proc_plus_cancel_retEvento.xml"), ": inválido (4.00-PL_010e/procNFe_v4.00.xsd)", 1},
      {Fixture("v310_m55_proc_icms00.xml"), ": inválido (procNFe_v3.10.xsd)\n  totais:", 1},
  };
  for (const auto& c : casos) {
    const Saida s = Rodar("validar --esquemas " + Esquemas() + " " + c.arquivo);
    EXPECT_EQ(s.status, c.status) << c.arquivo << "\n" << s.out << s.err;
    EXPECT_NE(s.out.find(c.saida), std::string::npos) << c.arquivo << "\n" << s.out;
  }
  const Saida invalido = Rodar("validar --esquemas " + Esquemas() + " " + Fixture("v400_m55_proc_plus_cancel_retEvento.xml"));
  EXPECT_NE(invalido.out.find("retEvento': This element is not expected"), std::string::npos) << invalido.out;
  std::filesystem::remove_all(pasta);
}
