// The kept invoices on each engine: the bytes as received come back as
// they were, every search finds its invoice and only it, an XML that is not
// an invoice keeps nothing, one booked again takes the new booking, and the window's logic (typed dates, the DF-e
// state, the XML saved to a file).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "AmostrasLancadas.h"
#include "app/VersaoTabelas.h"
#include "lancadas/JanelaNotasLancadas.h"
#include "lancadas/NotasLancadas.h"
#include "tests/app/BancoDeTeste.h"

namespace {

using namespace lancadas;
using namespace lancadas::teste;

// The suite's tests read and write the kept-invoice table through Guardar, Procurar and
// XmlGuardado, with Linhas counting rows straight from the table. GuardarTres supplies three real
// invoices whose booking order is the exact reverse of their issue order: Médicos was issued last
// (2018) and booked first, MicroLine issued first (2010) and booked last. A sort or a period
// filter on the wrong date therefore shows up. Tests that need another starting state skip
// GuardarTres and call Guardar themselves.
class NotasLancadasNoBanco : public ::teste::TesteNosMotores {
 protected:
  void SetUp() override {
    TesteNosMotores::SetUp();
    // A skip raised in the base SetUp ends only that function, so it has to be asked about here
    // before the connection is used.
    if (IsSkipped()) return;
    app::AtualizarTabelas(conexao(), GrupoNotasLancadas());
  }
  // The first invoice goes in as ISO-8859-1 and stays in `medicos` for the byte comparisons; the
  // other two go in as their files have them. The supplier names given here have no accents,
  // unlike the name inside the Médicos XML, so a test can tell which of the two came back.
  void GuardarTres() {
    medicos = EmLatin1(LerFixture(kMedicos));
    Guardar(conexao(), {medicos, "001687", "000009", "TESTE PRODUTOS MEDICOS", "maria",
                        *nfe::DataHora::DePartes(2026, 3, 10, 9, 30), "arquivo", "/x/medicos.xml"});
    Guardar(conexao(), {LerFixture(kPlotag), "992346", "000001", "PLOTAG", "joao",
                        *nfe::DataHora::DePartes(2026, 3, 12, 14, 0), "notas recebidas", ""});
    Guardar(conexao(), {LerFixture(kMicroLine), "000488", "000010", "MICROLINE", "maria",
                        *nfe::DataHora::DePartes(2026, 4, 1, 8, 0), "arquivo", "/x/micro.xml"});
  }
  std::vector<std::string> Chaves(const Busca& b) {
    std::vector<std::string> r;
    for (const auto& n : Procurar(conexao(), b)) r.push_back(n.chave);
    return r;
  }
  // COUNT(*) may come back as an integer, a double or text, and each form is turned into the same
  // integer.
  std::int64_t Linhas() {
    const app::Valor v = conexao().ValorUnico(std::string("SELECT COUNT(*) FROM ") + kTabela);
    if (const auto* i = std::get_if<std::int64_t>(&v.dado())) return *i;
    if (const auto* d = std::get_if<double>(&v.dado())) return static_cast<std::int64_t>(*d);
    return std::stoll(std::get<std::string>(v.dado()));
  }
  std::string medicos;
};

TEST_P(NotasLancadasNoBanco, GuardaOsBytesRecebidosEOsDadosDaPropriaNota) {
  GuardarTres();
  ASSERT_NE(medicos.find('\xE9'), std::string::npos);  // "Médicos" in one byte: not UTF-8
  EXPECT_EQ(XmlGuardado(conexao(), kChaveMedicos), medicos);
  EXPECT_EQ(XmlGuardado(conexao(), kChavePlotag), LerFixture(kPlotag));
  // "0000" occurs inside two of the kept keys, so this also shows that XmlGuardado wants the whole
  // key, while Procurar accepts a part of it.
  EXPECT_EQ(XmlGuardado(conexao(), "0000"), std::nullopt);

  const auto notas = Procurar(conexao(), {});
  ASSERT_EQ(notas.size(), 3u);
  // Newest booking first.
  EXPECT_EQ(notas[0].chave, kChaveMicroLine);
  // Médicos was booked on 10 March, before the other two, so it comes last. Number, series, CNPJ,
  // name, issue date and total are read from the XML; user, purchase, supplier code, booking time
  // and origin are what Guardar was given.
  const NotaLancada& m = notas[2];
  EXPECT_EQ(m.chave, kChaveMedicos);
  EXPECT_EQ(m.numero, 1687);
  EXPECT_EQ(m.serie, 1);
  EXPECT_EQ(m.cnpjEmitente, "75335849000115");
  EXPECT_EQ(m.nomeEmitente, "Teste Produtos Médicos Ltda - ME");  // read in its own encoding
  EXPECT_EQ(m.emissao.SoData(), *nfe::DataHora::DePartes(2018, 8, 16));
  EXPECT_EQ(m.lancadaEm, *nfe::DataHora::DePartes(2026, 3, 10, 9, 30));
  EXPECT_EQ(m.usuario, "maria");
  EXPECT_EQ(m.compra, "001687");
  EXPECT_EQ(m.fornecedorCodigo, "000009");
  EXPECT_EQ(m.total, nfe::Moeda(5780.0));
  EXPECT_EQ(m.origem, "arquivo");
}

TEST_P(NotasLancadasNoBanco, CadaBuscaAchaASuaNota) {
  GuardarTres();
  const auto dia = [](int a, int m, int d) { return nfe::DataHora::DePartes(a, m, d); };
  struct Caso {
    const char* nome;
    Busca busca;
    std::vector<std::string> chaves;
  };
  // The expected keys are compared in order as well as in content. Bookings of March 2026 give
  // Plotag (12th) before Médicos (10th) and leave out MicroLine (1 April). The search for 12 March
  // alone finds a booking made at 14:00, so the end date counts as a whole day. Criteria combine:
  // number 1687 with supplier "plotag" finds nothing. As a LIKE wildcard, "p%s" would match
  // "Produtos".
  const std::vector<Caso> casos = {
      {"chave inteira", {.chave = kChaveMedicos}, {kChaveMedicos}},
      {"chave lida do DANFE, em grupos",
       {.chave = "2618 0875 3358 4900 0115 5500 1000 0016 8711 9221 3331\n"},
       {kChaveMedicos}},
      {"parte da chave", {.chave = "99234610"}, {kChavePlotag}},
      {"número", {.numero = "1687"}, {kChaveMedicos}},
      {"número com zeros", {.numero = " 000488 "}, {kChaveMicroLine}},
      {"nome sem acento nem caixa", {.fornecedor = "produtos medicos"}, {kChaveMedicos}},
      {"nome com acento", {.fornecedor = "MÉDICOS"}, {kChaveMedicos}},
      {"CNPJ formatado", {.fornecedor = "00.822.602/0001-24"}, {kChavePlotag}},
      {"parte do CNPJ", {.fornecedor = "84613439"}, {kChaveMicroLine}},
      {"emissão em agosto de 2018", {.de = dia(2018, 8, 1), .ate = dia(2018, 8, 31)}, {kChaveMedicos}},
      {"emissão até o dia, inclusive", {.ate = dia(2010, 12, 2)}, {kChaveMicroLine}},
      {"lançadas em março de 2026",
       {.de = dia(2026, 3, 1), .ate = dia(2026, 3, 31), .periodoPorLancamento = true},
       {kChavePlotag, kChaveMedicos}},
      {"lançada no dia", {.de = dia(2026, 3, 12), .ate = dia(2026, 3, 12), .periodoPorLancamento = true},
       {kChavePlotag}},
      {"número e fornecedor de outra", {.numero = "1687", .fornecedor = "plotag"}, {}},
      {"ninguém", {.fornecedor = "inexistente"}, {}},
      {"curinga digitado não é curinga", {.fornecedor = "p%s"}, {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Chaves(c.busca), c.chaves) << c.nome;
  // A number with a letter in it is refused with an error, not answered with an empty list.
  EXPECT_THROW(Procurar(conexao(), {.numero = "12a"}), nfe::Erro);
}

TEST_P(NotasLancadasNoBanco, XmlQueNaoEhNotaNaoGuardaNada) {
  const std::string proc = LerFixture(kMedicos);
  struct Caso {
    const char* nome;
    std::string xml;
  };
  const Caso casos[] = {
      {"vazio", ""},
      {"outro XML", "<?xml version=\"1.0\"?><pedido><n>1</n></pedido>"},
      {"chave inválida", [&] {
         // Only the first occurrence of the key is replaced. 44 nines keep the length, but the
         // modulo 11 check digit over the first 43 is 7 (weights sum to 229, times 9 is 2061,
         // remainder 4, and 11 - 4 = 7), so the final 9 does not match.
         std::string x = proc;
         const auto p = x.find(kChaveMedicos);
         x.replace(p, 44, std::string(44, '9'));
         return x;
       }()},
  };
  for (const Caso& c : casos) {
    try {
      Guardar(conexao(), {c.xml, "1", "1", "F", "u", nfe::DataHora::Agora(), "arquivo", "a.xml"});
      ADD_FAILURE() << c.nome << ": guardou";
    } catch (const nfe::Erro& e) {
      // Only the start of the message is compared, so a cause may follow it. An exception of
      // another type is not caught here and fails the test.
      EXPECT_EQ(std::string(e.what()).rfind("Não foi possível guardar o XML da nota lançada; nada foi lançado.", 0), 0u)
          << c.nome << ": " << e.what();
    }
  }
  EXPECT_EQ(Linhas(), 0);
  // The same invoice booked again (the suite undid the purchase): the latest booking stands.
  Guardar(conexao(), {proc, "1", "1", "F", "u", nfe::DataHora::Agora(), "arquivo", "a.xml"});
  // Same key, but another purchase, supplier, user and origin: the second call must replace the
  // row, neither adding one nor failing on the duplicate.
  Guardar(conexao(), {proc, "2", "7", "G", "v", nfe::DataHora::Agora(), "portal", "b.xml"});
  const auto notas = Procurar(conexao(), {});
  ASSERT_EQ(notas.size(), 1u);
  EXPECT_EQ(notas[0].compra, "2");
  EXPECT_EQ(notas[0].usuario, "v");
  EXPECT_EQ(XmlGuardado(conexao(), kChaveMedicos), proc);
  EXPECT_EQ(Linhas(), 1);
}

TEST_P(NotasLancadasNoBanco, SemATabelaNadaSeGuardaENadaSeAcha) {
  // Without the table, reading answers as if nothing were kept, but Guardar must throw: a silent
  // return would let a booking go through without its XML.
  conexao().Executar(std::string("DROP TABLE ") + kTabela);
  EXPECT_TRUE(Procurar(conexao(), {}).empty());
  EXPECT_EQ(XmlGuardado(conexao(), kChaveMedicos), std::nullopt);
  EXPECT_THROW(Guardar(conexao(), {LerFixture(kMedicos), "1", "1", "F", "u", nfe::DataHora::Agora(), "a", ""}),
               nfe::Erro);
}

TEST_P(NotasLancadasNoBanco, JanelaLeOsCamposDigitadosEJuntaOEstadoDoDfe) {
  GuardarTres();
  std::vector<std::string> perguntadas;
  // The callback stands for the DF-e lookup and records the keys it was last given. Both keys are
  // expected in one call; asking row by row would leave just one in `perguntadas`. A key absent
  // from the returned map gives an empty state, as for Médicos.
  JanelaNotasLancadas janela(conexao(), [&](const std::vector<std::string>& chaves) {
    perguntadas = chaves;
    return std::map<std::string, std::string>{{kChavePlotag, "Cancelada"}};
  });
  janela.de = "01/03/2026";
  janela.ate = "31/03/2026";
  janela.periodoPorLancamento = true;
  ASSERT_EQ(janela.Procurar(), "");
  ASSERT_EQ(janela.Linhas().size(), 2u);
  EXPECT_EQ(perguntadas.size(), 2u);
  EXPECT_EQ(janela.Linhas()[0].nota.chave, kChavePlotag);
  EXPECT_EQ(janela.Linhas()[0].dfe, "Cancelada");
  EXPECT_EQ(janela.Linhas()[1].dfe, "");

  // A wrong field says which, and the rows stay.
  for (const auto& [de, ate, trecho] : {std::tuple{"31/02/2026", "", "data inicial"},
                                        std::tuple{"", "amanhã", "data final"},
                                        std::tuple{"10/03/2026", "01/03/2026", "termina antes de começar"}}) {
    // 31 February has the right form but is no date; in the third case both dates are valid and
    // only their order is wrong. The two rows checked after each failure are still those of the
    // March search.
    janela.de = de;
    janela.ate = ate;
    const std::string erro = janela.Procurar();
    EXPECT_NE(erro.find(trecho), std::string::npos) << erro;
    EXPECT_EQ(janela.Linhas().size(), 2u);
  }

  // The XML saved is the bytes kept.
  const std::string caminho = ::testing::TempDir() + "/lancada_" + std::to_string(::getpid()) + ".xml";
  // The window keeps its fields between searches, and the loop left a period that ends before it
  // begins; unless both dates are cleared, this search would be refused too.
  janela.de = janela.ate = "";
  janela.periodoPorLancamento = false;
  janela.numero = "1687";
  ASSERT_EQ(janela.Procurar(), "");
  ASSERT_EQ(janela.Linhas().size(), 1u);
  EXPECT_EQ(janela.NomeSugerido(0), std::string(kChaveMedicos) + "-nfe.xml");
  janela.SalvarXml(0, caminho);
  std::ifstream f(caminho, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), medicos);
  std::remove(caminho.c_str());
  EXPECT_THROW(janela.SalvarXml(0, "/nao/existe/pasta/x.xml"), nfe::Erro);
  // The last search left one row, so index 5 is out of range and must give an error.
  EXPECT_THROW(janela.Xml(5), nfe::Erro);
}

KORVANE_NOS_MOTORES(NotasLancadasNoBanco);

}  // namespace
