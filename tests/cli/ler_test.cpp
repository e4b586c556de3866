// nfe ler as other programs use it: run the built tool, read its JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "RodarNfe.h"

namespace {

using teste::LerArquivo;
using teste::Saida;

// Runs nfe with the arguments (each quoted); stderr goes to `erros` when given.
Saida Rodar(const std::string& args, const std::string& erros = "/dev/null") {
  // The redirection belongs to the nfe command itself, so the messages go to this file and the err
  // member of the result stays empty. The arguments are pasted in as shell text, which is why
  // paths must come already quoted.
  return teste::RodarComando(std::string("'") + NFE_EXE + "' " + args + " 2>'" + erros + "'");
}

std::string Fixture(const std::string& nome) { return "'" + std::string(KORVANE_FIXTURES) + "/" + nome + "'"; }

}  // namespace

// Checks the names and value kinds that other programs depend on: enumerations come out as their
// names, amounts as numbers, dates as text.
TEST(NfeLer, JsonComOsNomesDoModelo) {
  const Saida s = Rodar("ler " + Fixture("v310_m55_proc_sn101_5items_7dup.xml"));
  ASSERT_EQ(s.status, 0);
  const auto j = nlohmann::json::parse(s.out);
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["arquivo"], std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml");
  const auto& n = j[0]["nfe"];
  // The plain 44-digit key, without the "NFe" prefix; it comes back when --regenerar is used, as
  // the last test shows.
  EXPECT_EQ(n["infNFe"]["ID"], "35150300822602000124550010009923461099234656");
  EXPECT_EQ(n["infNFe"]["Versao"], 3.1);
  EXPECT_EQ(n["Ide"]["modelo"], 55);
  EXPECT_EQ(n["Ide"]["tpNF"], "tnSaida");
  EXPECT_TRUE(n["Ide"]["dEmi"].get<std::string>().starts_with("2015-03-"));
  // Nineteen characters are a date and a time down to the second, with no fraction or zone.
  EXPECT_EQ(n["Ide"]["dEmi"].get<std::string>().size(), 19u);
  EXPECT_EQ(n["Ide"]["hSaiEnt"], "");  // zero date
  EXPECT_EQ(n["Emit"]["CRT"], "crtSimplesNacional");
  EXPECT_TRUE(n["Emit"]["EnderEmit"].is_object());
  ASSERT_EQ(n["Det"].size(), 5u);
  EXPECT_EQ(n["Det"][0]["Prod"]["nItem"], 1);
  EXPECT_EQ(n["Det"][0]["Imposto"]["ICMS"]["CSOSN"], "csosn101");
  EXPECT_TRUE(n["Det"][0]["Prod"]["qCom"].is_number());
  EXPECT_EQ(n["Cobr"]["Dup"].size(), 7u);
  EXPECT_TRUE(n["Total"]["ICMSTot"]["vNF"].is_number());
  EXPECT_EQ(n["Total"]["ICMSTot"]["vNF"], 689.91);
  EXPECT_FALSE(n["procNFe"]["nProt"].get<std::string>().empty());
  // Every currency value prints with four decimals at most (the doubles of
  // the model, unit values and version, may have more).
  int numeros = 0;
  // Held in a std::function captured by reference because the lambda calls itself.
  const std::function<void(const nlohmann::json&, const std::string&)> conferir = [&](const nlohmann::json& v,
                                                                                      const std::string& chave) {
    if (v.is_structured()) {
      // Elements of an array inherit the array's name, so the exemptions by name and the failure
      // messages still work inside lists.
      for (auto it = v.begin(); it != v.end(); ++it) conferir(*it, v.is_object() ? it.key() : chave);
    } else if (v.is_number_float() && chave != "vUnCom" && chave != "vUnTrib") {
      const std::string t = v.dump();
      // For 689.91 the point is at 3 in a text of 6, leaving 6 - 3 - 1 = 2 decimals. A text with
      // no point passes.
      const std::size_t ponto = t.find('.');
      EXPECT_TRUE(ponto == std::string::npos || t.size() - ponto - 1 <= 4) << chave << " " << t;
      // An exponent could hide small decimals from the count above, so it is refused separately.
      EXPECT_EQ(t.find('e'), std::string::npos) << chave << " " << t;
      ++numeros;
    }
  };
  conferir(n, "");
  // Guards against a walk that passes because it met hardly any numbers.
  EXPECT_GT(numeros, 100);
}

TEST(NfeLer, ErroParaEmStatus2MantendoOsDocumentosAnteriores) {
  const std::string erros = ::testing::TempDir() + "nfe_ler_erros.txt";
  // The unreadable path sits between two good files: the first must still be printed, and the
  // third, although it exists, must not be, since work stops at the failure.
  Saida s = Rodar("ler " + Fixture("v400_m55_proc_sn101_hom.xml") + " /nao/existe.xml " +
                      Fixture("v400_m55_proc_sn202_st.xml"),
                  erros);
  EXPECT_EQ(s.status, 2);
  const auto j = nlohmann::json::parse(s.out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_NE(LerArquivo(erros).find("/nao/existe.xml"), std::string::npos);

  // A reader error: its message on standard error; the document is not printed.
  const std::string ruim = ::testing::TempDir() + "nfe_ler_ruim.xml";
  if (FILE* f = std::fopen(ruim.c_str(), "wb")) {
    // Two documents in one file. The first can be read and the second cannot, so exactly one is
    // expected in the output.
    std::fputs("<NFe><infNFe versao=\"3.10\" Id=\"NFe1\"></infNFe></NFe><NFe><infNFe Id=\"x\"></infNFe></NFe>", f);
    std::fclose(f);
  }
  // The shell truncates the error file on each run, so the search below sees this run's messages
  // and none from the previous one.
  s = Rodar("ler '" + ruim + "'", erros);
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(nlohmann::json::parse(s.out).size(), 1u);
  EXPECT_NE(LerArquivo(erros).find("Não encontrei o atributo: Id"), std::string::npos);

  // Usage errors, here no file at all and then an unknown option, share status 2 with reading
  // errors.
  EXPECT_EQ(Rodar("ler").status, 2);
  EXPECT_EQ(Rodar("ler --nada x.xml").status, 2);
}

TEST(NfeLer, AjudaEmPortugues) {
  const Saida s = Rodar("--help");
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find("nfe ler"), std::string::npos);
}

TEST(NfeLer, RegenerarAcrescentaXmlEAlertas) {
  const std::string erros = ::testing::TempDir() + "nfe_ler_regenerar.txt";
  const Saida s = Rodar("ler --regenerar " + Fixture("v310_m55_proc_icms00.xml"), erros);
  // The tool's own messages are in the error file, so a failure prints that file and not the
  // result's err.
  ASSERT_EQ(s.status, 0) << LerArquivo(erros);
  const auto j = nlohmann::json::parse(s.out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_TRUE(j[0]["alertas"].is_array());
  EXPECT_NE(j[0]["xml"].get<std::string>().find("<infNFe"), std::string::npos);
  // Regeneration puts the prefix back on the key.
  EXPECT_EQ(j[0]["nfe"]["infNFe"]["ID"].get<std::string>().rfind("NFe", 0), 0u);
}

// The output is written document by document as the file is read; it must
// still be the one JSON text a single dump of the whole array gives, for a
// file of several documents and for two files, with and without
// regeneration.
TEST(NfeLer, SaidaEscritaAosPoucosIgualAoTextoInteiro) {
  const std::string lote = ::testing::TempDir() + "nfe_ler_lote.xml";
  {
    std::ofstream f(lote, std::ios::binary);
    for (const char* nome : {"v400_m55_proc_icms40_2dup.xml", "v310_m55_proc_sn101_5items_7dup.xml",
                             "v400_m65_proc_nfce_sn102.xml"}) {
      f << LerArquivo(std::string(KORVANE_FIXTURES) + "/" + nome) << "\n";
    }
  }
  for (const std::string opcao : {"", "--regenerar "}) {
    const Saida s = Rodar("ler " + opcao + "'" + lote + "' " + Fixture("v200_m55_proc_icms00_ipi.xml"));
    ASSERT_EQ(s.status, 0) << opcao;
    // Keys in the model's order, as the tool writes them.
    const auto j = nlohmann::ordered_json::parse(s.out);
    ASSERT_EQ(j.size(), 4u) << opcao;
    EXPECT_EQ(j[2]["nfe"]["Ide"]["modelo"], 65) << opcao;
    EXPECT_EQ(s.out, j.dump(2) + "\n") << opcao;
  }
  std::remove(lote.c_str());
}
