// The PostgreSQL connection text against the tests' real server: a value
// reaches libpq as the one value it was written as (a space, a quote, a
// "dbname=" inside it never becomes a keyword of its own), a text that
// cannot travel whole is refused, and no message shows any piece of a
// password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "app/Conexao.h"
#include "nfe/Erro.h"
#include "tests/app/BancoDeTeste.h"

using ::testing::HasSubstr;

namespace {

constexpr const char* kSenha = "Segr3do9x";

struct CasoTexto {
  const char* nome;
  // The connection text from the server's "host=... port=..." part and the
  // test database's name.
  std::string (*texto)(const std::string& servidor, const std::string& porta, const std::string& banco);
  const char* aplicacao;  // application_name seen by the server; nullptr: the text is refused
  const char* mensagem;   // part of the refusal
};

std::string Senha() { return kSenha; }

const CasoTexto kCasos[] = {
    {"AspasComEspaco",
     [](const std::string& s, const std::string&, const std::string& b) { return s + " dbname=" + b + " application_name='caixa 2'"; },
     "caixa 2", nullptr},
    {"AspaEBarraDentroDoValor",
     [](const std::string& s, const std::string&, const std::string& b) {
       return s + " dbname=" + b + " application_name='o\\'brien \\\\ x'";
     },
     "o'brien \\ x", nullptr},
    {"DbnameDentroDeUmValorEntreAspas",
     [](const std::string& s, const std::string&, const std::string& b) {
       return s + " dbname=" + b + " application_name='x dbname=postgres'";
     },
     "x dbname=postgres", nullptr},
    {"PontoEVirgulaNoValor",
     [](const std::string& s, const std::string&, const std::string& b) {
       return s + " dbname=" + b + " application_name=x;dbname=postgres";
     },
     nullptr, "\";\""},
    {"AspasSemFecharDepoisDaSenha",
     [](const std::string& s, const std::string&, const std::string& b) {
       return s + " dbname=" + b + " password=" + Senha() + " application_name='caixa";
     },
     nullptr, "abre aspas e não as fecha"},
    {"SenhaSemOIgual",
     [](const std::string& s, const std::string&, const std::string& b) {
       return "password " + Senha() + " " + s + " dbname=" + b;
     },
     nullptr, "não é chave=valor"},
    {"EnderecoComSenhaCodificadaEOpcaoComEspaco",
     [](const std::string&, const std::string& p, const std::string& b) {
       return "postgresql://postgres:Segr%403do9x@127.0.0.1:" + p + "/" + b + "?application_name=caixa%202";
     },
     "caixa 2", nullptr},
    {"EnderecoComArrobaNaSenha",
     [](const std::string&, const std::string& p, const std::string& b) {
       return "postgresql://postgres:Segr@3do9x@127.0.0.1:" + p + "/" + b;
     },
     nullptr, "%40 para @"},
    {"EnderecoComPontoEVirgulaNaOpcao",
     [](const std::string&, const std::string& p, const std::string& b) {
       return "postgresql://postgres@127.0.0.1:" + p + "/" + b + "?application_name=x%3Bdbname%3Dpostgres";
     },
     nullptr, "\";\""},
    {"EnderecoComAspaEDbnameNaOpcao",
     [](const std::string&, const std::string& p, const std::string& b) {
       return "postgresql://postgres@127.0.0.1:" + p + "/" + b + "?application_name=x%27%20dbname%3Dpostgres";
     },
     "x' dbname=postgres", nullptr},
    {"PortaQueNaoENumero",
     [](const std::string&, const std::string& p, const std::string& b) {
       return "host=127.0.0.1 port=" + p + "x user=postgres dbname=" + b;
     },
     nullptr, "a porta deve ser um número"},
    {"ServidorForaDoArComSenha",
     [](const std::string&, const std::string&, const std::string& b) {
       return "host=127.0.0.1 port=1 user=postgres password=" + Senha() + " dbname=" + b;
     },
     nullptr, "Não foi possível abrir o banco de dados"},
};

class TextoDeConexaoPg : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(TextoDeConexaoPg, ChegaComAsOpcoesPedidasOuERecusado) {
  const CasoTexto& caso = GetParam();
  teste::BancoDeTeste banco(app::Motor::PostgreSQL);
  // "host=127.0.0.1 port=N user=postgres dbname=kteste_..."
  const std::string& local = banco.Local();
  const std::string servidor = local.substr(0, local.find(" dbname="));
  const std::string nomeBanco = local.substr(local.find(" dbname=") + 8);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(servidor, m, std::regex("port=([0-9]+)")));
  const std::string texto = caso.texto(servidor, m[1], nomeBanco);

  if (caso.aplicacao) {
    app::Conexao conexao(texto, "texto_pg");
    EXPECT_EQ(std::get<std::string>(conexao.ValorUnico("SELECT current_database()").dado()), nomeBanco);
    EXPECT_EQ(std::get<std::string>(conexao.ValorUnico("SELECT current_setting('application_name')").dado()),
              caso.aplicacao);
    EXPECT_EQ(conexao.Descricao().find("Segr"), std::string::npos);
    return;
  }
  try {
    app::Conexao conexao(texto, "texto_pg");
    ADD_FAILURE() << "connected to " << std::get<std::string>(conexao.ValorUnico("SELECT current_database()").dado());
  } catch (const nfe::Erro& e) {
    const std::string msg = e.what();
    EXPECT_THAT(msg, HasSubstr(caso.mensagem));
    // No four characters in a row of the password.
    const std::string senha = kSenha;
    for (std::size_t i = 0; i + 4 <= senha.size(); ++i)
      EXPECT_EQ(msg.find(senha.substr(i, 4)), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, TextoDeConexaoPg, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

}  // namespace
