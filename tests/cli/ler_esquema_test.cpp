// `nfe ler` shows every value of a document: documents built from each 4.00
// package's XSDs (every element, attribute and choice branch) are read by the
// program, and each value of each document is looked for among the values of
// its JSON (texts as texts, numbers by value, dates by date and time). Codes
// of enumerations show as the names of their values; the regeneration test
// proves those. What is still not shown is listed with the other losses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "RodarNfe.h"
#include "tests/nfe/DocumentoDoEsquema.h"
#include "tests/nfe/ValoresMantidos.h"

namespace {

struct Pendente {
  const char* pacote;
  const char* tipo;
  const char* texto;
};
constexpr Pendente kPendentes[] = {
#include "tests/nfe/PerdasDoEsquema400.inc"
};

// Every scalar of a JSON value, as text (and a number also by its value).
void Escalares(const nlohmann::ordered_json& j, std::set<std::string>& saida) {
  if (j.is_object() || j.is_array()) {
    for (const auto& v : j) Escalares(v, saida);
    return;
  }
  const std::string s = j.is_string() ? j.get<std::string>() : j.dump();
  saida.insert(s);
  if (const auto d = teste::ValorDecimal(s)) saida.insert(*d);
  if (s.size() >= 10) saida.insert(s.substr(0, 10));  // the date of a date-time
  if (s.size() >= 19) saida.insert(s.substr(0, 19));
}

bool Mostrado(const std::set<std::string>& valores, const std::string& v) {
  if (valores.count(v)) return true;
  if (const auto d = teste::ValorDecimal(v); d && valores.count(*d)) return true;
  if (v.size() >= 19 && valores.count(v.substr(0, 19))) return true;
  // The access key shows without its "NFe" prefix.
  return v.starts_with("NFe") && valores.count(v.substr(3));
}

class LerEsquema : public ::testing::TestWithParam<std::string> {};

TEST_P(LerEsquema, CadaValorAparecenoJson) {
  const std::string pacote = GetParam();
  teste::GeradorDoEsquema g(std::string(KORVANE_SCHEMAS) + "/" + pacote);
  std::vector<std::string> documentos;
  for (int d = 0; d < 600 && (d == 0 || !g.Completo()); ++d) documentos.push_back(g.Documento());
  ASSERT_TRUE(g.Completo());
  const auto arquivo =
      std::filesystem::temp_directory_path() / ("korvane_ler_esquema_" + std::to_string(getpid()) + ".xml");
  {
    std::ofstream f(arquivo, std::ios::binary);
    for (const auto& d : documentos) f << d;
  }
  const teste::Saida s = teste::RodarComando("'" + std::string(NFE_EXE) + "' ler '" + arquivo.string() + "'");
  std::filesystem::remove(arquivo);
  ASSERT_EQ(s.status, 0) << s.err.substr(0, 2000);
  const auto json = nlohmann::ordered_json::parse(s.out);
  ASSERT_EQ(json.size(), documentos.size());

  std::map<std::string, std::string> faltando;  // path -> a value not shown
  for (std::size_t i = 0; i < documentos.size(); ++i) {
    std::set<std::string> valores;
    Escalares(json[i]["nfe"], valores);
    for (const auto& f : teste::FolhasDoXml(documentos[i])) {
      if (f.caminho.find("/@xmlns") != std::string::npos || g.CaminhosEnumerados().count(f.caminho)) continue;
      // Codes the layout gives as a pattern but the model holds as values.
      if (f.caminho == "NFe/infNFe/pag/detPag/tPag" || f.caminho == "NFe/infNFe/pag/detPag/card/tBand") continue;
      // The items are numbered by their position.
      if (f.caminho == "NFe/infNFe/det/@nItem") continue;
      // The signature's fixed parts (methods, transforms) are not the document's.
      if (f.caminho.find("NFe/Signature/") == 0 && f.caminho.find("/@Algorithm") != std::string::npos) continue;
      if (!Mostrado(valores, f.valor)) faltando.emplace(f.caminho, f.valor);
    }
  }
  std::string obtido, previsto;
  for (const auto& [caminho, valor] : faltando) obtido += caminho + "\n";
  for (const auto& p : kPendentes) {
    if (p.pacote == pacote && std::string_view(p.tipo) == "não mostrado") previsto += std::string(p.texto) + "\n";
  }
  std::string exemplos;
  for (const auto& [caminho, valor] : faltando) exemplos += caminho + ": [" + valor + "]\n";
  EXPECT_EQ(obtido, previsto) << exemplos;
}

INSTANTIATE_TEST_SUITE_P(Pacotes, LerEsquema, ::testing::Values("4.00-PL_010", "4.00-PL_010e"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::erase_if(n, [](char c) { return c == '.' || c == '-'; });
                           return n;
                         });

}  // namespace
