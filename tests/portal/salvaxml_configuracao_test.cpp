// The portal's settings, its addresses and how addresses are compared.
#include <gtest/gtest.h>

#include <map>

#include "nfe/Erro.h"
#include "portal/ConfiguracaoPortal.h"

using namespace portal;

namespace {

// Replaces the process environment with a map, so that settings of the machine running the tests
// cannot change a result.
struct Ambiente {
  std::map<std::string, std::string> valores;
  std::function<const char*(const char*)> Funcao() const {
    // Captures this, and the pointers it returns lead into the map: the object must outlive the
    // function, and the map must not change while a pointer is in use.
    return [this](const char* nome) -> const char* {
      auto i = valores.find(nome);
      // nullptr stands for an unset variable, as getenv does.
      return i == valores.end() ? nullptr : i->second.c_str();
    };
  }
};

}  // namespace

TEST(SalvaXMLConfiguracao, EnderecosDoPortalNacional) {
  // The temporary Ambiente lives until the end of this statement, so the function is valid only
  // during the call.
  const ConfiguracaoPortal c = LerConfiguracaoPortal({}, Ambiente{}.Funcao());
  EXPECT_EQ(c.PaginaConsulta(),
            "http://www.nfe.fazenda.gov.br/portal/consulta.aspx?tipoConsulta=completa&tipoConteudo=XbSeqxE8pl8=");
  // Differs from the address above only in its last character, written as "%3d".
  EXPECT_EQ(c.PaginaConsultaEscapada(),
            "http://www.nfe.fazenda.gov.br/portal/consulta.aspx?tipoConsulta=completa&tipoConteudo=XbSeqxE8pl8%3d");
  EXPECT_EQ(c.PaginaResultado(),
            "http://www.nfe.fazenda.gov.br/portal/consultaCompleta.aspx?tipoConteudo=XbSeqxE8pl8=");
  EXPECT_EQ(c.PaginaVisualizacao(), "https://www.nfe.fazenda.gov.br/portal/visualizacaoNFe/completa/Default.aspx");
  EXPECT_EQ(c.PaginaImpressao(), "https://www.nfe.fazenda.gov.br/PORTAL/visualizacaoNFe/completa/impressao.aspx");
  EXPECT_EQ(c.PaginaInexistente(), "https://www.nfe.fazenda.gov.br/portal/inexistente_completa.aspx");
  EXPECT_EQ(c.PastaDados(), "");
}

TEST(SalvaXMLConfiguracao, LinhaDeComandoSobreAmbiente) {
  Ambiente amb;
  amb.valores = {{"KORVANE_PORTAL_HOST", "portal.teste"},
                 {"KORVANE_PORTAL_CONTEUDO", "AAAAAAAAAAA="},
                 {"KORVANE_PORTAL_HTTPS", "http"},
                 {"KORVANE_PORTAL_PASTA", "/tmp/dados"}};
  // An argument wins over the variable, so the host comes from the command line and the rest from
  // the environment. Arguments that do not begin with "--portal-" are passed over.
  const ConfiguracaoPortal c =
      LerConfiguracaoPortal({"--db=x.db", "--portal-host=127.0.0.1:8080", "Maria"}, amb.Funcao());
  EXPECT_EQ(c.host, "127.0.0.1:8080");
  EXPECT_EQ(c.conteudo, "AAAAAAAAAAA=");
  EXPECT_EQ(c.esquemaHttp, "http");
  EXPECT_EQ(c.PaginaInexistente(), "http://127.0.0.1:8080/portal/inexistente_completa.aspx");
  // The closing slash is added, so a file name can be appended directly.
  EXPECT_EQ(c.PastaDados(), "/tmp/dados/");
}

TEST(SalvaXMLConfiguracao, ValoresRecusados) {
  // A setting may point at another portal but never change what kind of
  // address is loaded.
  const std::vector<std::vector<std::string>> casos = {
      {"--portal-host=evil.test/x?"},
      {"--portal-host=a@b"},
      {"--portal-host="},
      {"--portal-host=h:"},
      {"--portal-host=h:123456"},
      {"--portal-conteudo=curto="},
      {"--portal-conteudo=XbSeqxE8pl8X"},
      {"--portal-conteudo=Xb&eqxE8pl8="},
      {"--portal-http=file"},
      {"--portal-https=javascript"},
      {"--portal-host", "www.x"},
      {"--portal-outra=1"},
  };
  // Besides bad values, this covers a value given as a separate argument and an unknown
  // "--portal-" name: both raise an error instead of being ignored like "--db".
  for (const auto& args : casos) {
    EXPECT_THROW(LerConfiguracaoPortal(args, Ambiente{}.Funcao()), nfe::Erro) << args[0];
  }
  Ambiente amb;
  // Variables go through the same check as arguments.
  amb.valores = {{"KORVANE_PORTAL_HTTP", "ftp"}};
  EXPECT_THROW(LerConfiguracaoPortal({}, amb.Funcao()), nfe::Erro);
}

TEST(SalvaXMLConfiguracao, MesmoEndereco) {
  EXPECT_TRUE(MesmoEndereco("http://h/a?x=Y%3d", "http://h/a?x=Y%3D"));
  EXPECT_TRUE(MesmoEndereco("http://h/a", "http://h/a"));
  EXPECT_FALSE(MesmoEndereco("http://h/A", "http://h/a"));  // exact case outside escapes
  // Escapes are compared, not decoded: "=" and "%3d" are different addresses.
  EXPECT_FALSE(MesmoEndereco("http://h/a?x=Y=", "http://h/a?x=Y%3d"));
  EXPECT_FALSE(MesmoEndereco("http://h/a/", "http://h/a"));
  EXPECT_FALSE(MesmoEndereco("http://h/%3d", "http://h/%3e"));
  EXPECT_TRUE(MesmoEndereco("a%", "a%"));
  // "%zz" is no hexadecimal escape, so its letters are compared exactly.
  EXPECT_FALSE(MesmoEndereco("a%zz", "a%ZZ"));
}
