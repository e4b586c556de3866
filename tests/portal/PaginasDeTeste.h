#pragma once
// The saved portal pages of the tests and the forms their values are compared in.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace portal::teste {

// A page text of tests/fixtures/portal.
inline std::string Pagina(const std::string& nome) {
  std::ifstream f(std::string(KORVANE_TEST_FIXTURES) + "/portal/" + nome, std::ios::binary);
  EXPECT_TRUE(f) << nome;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline nfe::Moeda M(const char* texto) { return *nfe::Moeda::DeTexto(texto); }

// "yyyy-mm-dd hh:mm:ss".
inline std::string Data(nfe::DataHora d) {
  const auto p = d.Partes();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
  return buf;
}

}  // namespace portal::teste
