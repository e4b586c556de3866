// Conclusive events, the 180-day deadline, key queries and cancellations
// after booking, against the mock services on both engines, and what the
// unattended command prints and returns for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "app/Esquema.h"
#include "dfe/CicloConsulta.h"
#include "dfe/ClienteDFe.h"
#include "dfe/ConsultaChave.h"
#include "dfe/FilaEventos.h"
#include "dfe/Pendencias.h"
#include "dfe/Transporte.h"
#include "nfe/Erro.h"
#include "tests/app/BancoDeTeste.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using teste::ChaveDe;
using teste::kNotaA;
using teste::kNotaB;
using teste::kNotaC;

// An empty message means the text is accepted, so each case compares emptiness with the expected
// verdict. The pairs 14/15 and 255/256 sit on both sides of each limit, and the "ação" case would
// be refused if the upper limit counted bytes.
TEST(Justificativa, DeQuinzeADuzentosECinquentaCaracteresAparados) {
  struct Caso {
    std::string texto;
    bool aceita;
  } casos[] = {{std::string(14, 'x'), false},
               {std::string(15, 'x'), true},
               {std::string(255, 'x'), true},
               {std::string(256, 'x'), false},
               {"   " + std::string(14, 'x') + "   ", false},  // spaces do not count
               {"não houve entrega", true},                     // characters, not bytes
               {std::string(250, 'x') + "ação", true},           // 254 characters in 256 bytes
               {"", false}};
  // The size in bytes tells the cases apart when one fails, since several are the same letter
  // repeated.
  for (const auto& c : casos)
    EXPECT_EQ(dfe::ProblemaNaJustificativa(c.texto).empty(), c.aceita) << c.texto.size() << " bytes";
  EXPECT_THAT(dfe::ProblemaNaJustificativa("curta"), HasSubstr("de 15 a 255 caracteres"));
}

TEST(Prazo, CentoEOitentaDiasDaAutorizacao) {
  // 2026-01-10 13:00:00 -03:00, as a protocol writes it.
  const std::string xml = "<protNFe><infProt><dhRecbto>2026-01-10T13:00:00-03:00</dhRecbto></infProt></protNFe>";
  // 13:00 at -03:00 is 16:00 UTC, so the offset has to be applied; reading the time as UTC would
  // come out 10800 seconds too low.
  const std::int64_t autorizada = dfe::AutorizacaoDoXml(xml);
  EXPECT_EQ(autorizada, 1768060800);  // 16:00 UTC
  struct Caso {
    std::int64_t depois;
    int dias;
  } casos[] = {{0, 180}, {86400 * 150, 30}, {86400 * 151, 29}, {86400 * 180 - 1, 0}, {86400 * 180 + 1, -1},
               {86400 * 200, -20}};
  // The days are rounded down, not towards zero. One second before the deadline leaves 0 days and
  // one second after it gives -1, so a negative number means the deadline has passed.
  for (const auto& c : casos) EXPECT_EQ(dfe::DiasRestantes(autorizada, autorizada + c.depois), c.dias) << c.depois;
  // Without a dhRecbto there is no date to count from, and the result tests false instead of
  // giving some day count.
  EXPECT_FALSE(dfe::DiasRestantes(dfe::AutorizacaoDoXml("<resNFe/>"), autorizada));
}

TEST(ChaveDigitada, LimpaEConfereAntesDeConsultar) {
  const std::string chave = ChaveDe(kNotaA);
  std::string comEspacos;
  // The 44 digits become 11 groups of four, each followed by a dot or a space by turns: i = 0
  // gives a dot, i = 4 a space, and i = 40 leaves a trailing dot.
  for (std::size_t i = 0; i < chave.size(); i += 4) comEspacos += chave.substr(i, 4) + (i % 8 ? " " : ".");
  EXPECT_EQ(dfe::ChaveDigitada(comEspacos), chave);
  std::string errada = chave;
  // The last digit is the check digit. Choosing between 0 and 1 guarantees that it differs from
  // the right one, whatever the fixture's key is.
  errada.back() = errada.back() == '0' ? '1' : '0';
  for (const std::string& ruim : {errada, chave.substr(0, 43), std::string("abc"), std::string("  ")})
    EXPECT_THROW(dfe::ChaveDigitada(ruim), nfe::Erro) << ruim;
  // The loop above has already required this key to throw, so this block only reads the message.
  try {
    dfe::ChaveDigitada(errada);
  } catch (const nfe::Erro& e) {
    EXPECT_THAT(e.what(), HasSubstr("dígito verificador"));
    EXPECT_THAT(e.what(), HasSubstr("nenhuma consulta foi feita"));
  }
}

// Each test gets a fresh mock service, an empty database on the engine under test and a client
// that reaches the mock over TLS. Library calls take the time from agora_, so tests move the clock
// by hand; the command runs as a separate process and uses the real time instead.
class Manifestacao : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    // The base goes first because the steps below already use conexao().
    teste::TesteNosMotores::SetUp();
    teste::GarantirAplicacao();
    app::CriarBancoVazio(conexao());
    const auto& c = teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.uf = "35";
    cfg_.ca = c.caPem;
    // Both addresses point at the mock, so no request of these tests goes to the default service
    // addresses.
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    cert_ = std::make_unique<dfe::Certificado>(dfe::Certificado::Abrir(c.lojaPfx, c.senha));
    transporte_ = dfe::CriarTransporteTls(*cert_, c.caPem, cfg_.tempoLimiteSegundos);
    cliente_ = std::make_unique<dfe::ClienteDFe>(cfg_, c.cnpj, *cert_, *transporte_);
    // Tests insert into the event queue and register documents before any command has run, so the
    // tables have to exist from the start.
    dfe::GarantirTabelasManifestacao(conexao());
    dfe::Repositorio(conexao()).GarantirTabelas();
  }
  void TearDown() override {
    // Whatever the mock noted as wrong in a request fails the test here, even if the test's own
    // checks passed.
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
    // The client was built with the transport, so it is released first; the base's TearDown runs
    // last, mirroring SetUp.
    cliente_.reset();
    transporte_.reset();
    teste::TesteNosMotores::TearDown();
  }
  // The import's record of a booking, as it writes it.
  void Lancada(const std::string& chave, const std::string& compra) {
    // The table is created on the first booking only, so a test can call this more than once.
    if (!conexao().ExisteTabela("NFE_IMPORTADA"))
      conexao().Executar("CREATE TABLE NFE_IMPORTADA (CHAVE VARCHAR(44), NRO_NOTA VARCHAR(6), SER_NOTA VARCHAR(3), "
                         "COD_FORNEC VARCHAR(6), IMPORTADA_EM VARCHAR(20), USUARIO VARCHAR(20))");
    // The two rows share number, series and supplier. The purchase number must fit the 6
    // characters of NRO_NOTA, as "000321" does.
    conexao().Executar("INSERT INTO LCOMPRAS (NRO_NOTA, SER_NOTA, COD_FORNEC) VALUES (?, 'NFE', '000007')", {compra});
    conexao().Executar("INSERT INTO NFE_IMPORTADA VALUES (?, ?, 'NFE', '000007', '', 'Maria')", {chave, compra});
  }
  const std::string& Cnpj() { return teste::Certificados().cnpj; }

  teste::ServicoSimulado servico_;
  dfe::Configuracao cfg_;
  std::unique_ptr<dfe::Certificado> cert_;
  std::unique_ptr<dfe::Transporte> transporte_;
  std::unique_ptr<dfe::ClienteDFe> cliente_;
  std::int64_t agora_ = 1772452800;  // 2026-03-02 12:00 UTC
};

TEST_P(Manifestacao, DesconhecimentoENaoRealizadaComSuasRegras) {
  const std::string a = ChaveDe(kNotaA), b = ChaveDe(kNotaB);
  // EnviarConclusivo returns how many events were registered and adds one message to erros for a
  // refusal. It is cleared between steps so that each check sees only its own messages.
  std::vector<std::string> erros;
  // A short justification: nothing sent at all.
  EXPECT_EQ(dfe::EnviarConclusivo(conexao(), *cliente_, {a}, dfe::TipoManifestacao::NaoRealizada, "curta", erros, agora_), 0);
  EXPECT_THAT(erros, ElementsAre(HasSubstr("de 15 a 255 caracteres")));
  EXPECT_EQ(servico_.PedidosEvento(), 0);

  erros.clear();
  EXPECT_EQ(dfe::EnviarConclusivo(conexao(), *cliente_, {a}, dfe::TipoManifestacao::NaoRealizada,
                                  "  Mercadoria não entregue pelo transportador  ", erros, agora_),
            1);
  EXPECT_THAT(erros, IsEmpty());
  // The spaces typed around the text are gone from what the service received, matching the trimmed
  // text that was measured.
  EXPECT_THAT(servico_.Recebido(), HasSubstr("<xJust>Mercadoria não entregue pelo transportador</xJust>"));
  EXPECT_EQ(dfe::EnviarConclusivo(conexao(), *cliente_, {b}, dfe::TipoManifestacao::Desconhecimento, "", erros, agora_), 1);
  // This event carries no justification, and an empty one must not go out as an empty pair of
  // tags.
  EXPECT_THAT(servico_.Recebido(), Not(HasSubstr("<xJust></xJust>")));
  EXPECT_EQ(dfe::LerManifestacao(conexao(), Cnpj(), a).estado, dfe::EstadoManifestacao::NaoRealizada);
  EXPECT_EQ(dfe::LerManifestacao(conexao(), Cnpj(), b).estado, dfe::EstadoManifestacao::Desconhecida);

  // Each key judged on its own: B's correction to Confirmação goes (sequence
  // 2), A's same event again is refused here, a bad key alone.
  erros.clear();
  EXPECT_EQ(dfe::EnviarConclusivo(conexao(), *cliente_, {b, std::string(44, '1')},
                                  dfe::TipoManifestacao::Confirmacao, "", erros, agora_),
            1);
  EXPECT_EQ(erros.size(), 1u);
  // Each entry is event type and sequence: B's first conclusive event went as 1 and its correction
  // as 2. The bad key in the same call did not stop it.
  EXPECT_THAT(servico_.EventosRegistrados(b), ElementsAre("210220/1", "210200/2"));
  EXPECT_EQ(dfe::LerManifestacao(conexao(), Cnpj(), b).estado, dfe::EstadoManifestacao::Confirmada);
  erros.clear();
  // The mock's count is cumulative, so the difference matters: one more request means that A was
  // sent and B was refused locally.
  const int antes = servico_.PedidosEvento();
  EXPECT_EQ(dfe::EnviarConclusivo(conexao(), *cliente_, {a, b}, dfe::TipoManifestacao::Desconhecimento, "", erros, agora_),
            1);  // A's correction; B had its one already
  EXPECT_THAT(erros, ElementsAre(HasSubstr("única retificação")));
  EXPECT_EQ(servico_.PedidosEvento(), antes + 1);
  // Ciência after a conclusive event is not sent.
  EXPECT_THAT(dfe::ProibicaoEvento(dfe::LerManifestacao(conexao(), Cnpj(), a), dfe::TipoManifestacao::Ciencia),
              Not(IsEmpty()));
}

TEST_P(Manifestacao, ChaveBuscadaGuardadaELimiteDeVintePorHora) {
  const std::string b = teste::Fixture(kNotaB), chaveB = ChaveDe(kNotaB);
  // The mock hands this document over only for B's key; the test later asks for B again and relies
  // on the same answer.
  servico_.DefinirNotaPorChave(chaveB, {"7", "procNFe_v4.00.xsd", b});
  const auto r = dfe::BuscarPelaChave(conexao(), *cliente_, chaveB, agora_, "caixa1");
  EXPECT_TRUE(r.ok) << r.mensagem;
  EXPECT_TRUE(r.completa);
  const auto doc = dfe::Repositorio(conexao()).Buscar(Cnpj(), chaveB);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->situacao, dfe::Situacao::Completa);
  // The XML is stored exactly as the service sent it, not rebuilt from the fields read out of it.
  EXPECT_EQ(doc->xml, b);

  // The service's refusals, in Portuguese.
  struct Caso {
    int cStat;
    const char* texto;
  } casos[] = {{632, "passou o prazo"}, {640, "não pode consultar"}, {653, "cancelada"}, {654, "denegado"}};
  const std::string chaveA = ChaveDe(kNotaA);
  for (const auto& c : casos) {
    // A refusal by the service still uses up one of the hour's queries: the one for B and these
    // four make 5.
    servico_.DefinirRespostaChave(chaveA, c.cStat);
    agora_ += 60;
    // Even codes go as caixa2 and odd ones as caixa1, so the limit is shown to be shared by the
    // desks, not kept for each.
    const auto x = dfe::BuscarPelaChave(conexao(), *cliente_, chaveA, agora_, c.cStat % 2 ? "caixa1" : "caixa2");
    EXPECT_FALSE(x.ok);
    EXPECT_EQ(x.cStat, c.cStat);
    EXPECT_THAT(x.mensagem, HasSubstr(c.texto)) << c.cStat;
  }
  // Fifteen more from another desk fill the hour (20 in all).
  const std::int64_t primeira = agora_ - 4 * 60;
  // With the first query at T, the four refusals fall at T+60 to T+240 and these at T+300 to
  // T+1140, all inside the same hour.
  for (int i = 0; i < 15; ++i) {
    agora_ += 60;
    dfe::BuscarPelaChave(conexao(), *cliente_, chaveA, agora_, "caixa2");
  }
  ASSERT_EQ(servico_.ConsultasChave(), 20);
  agora_ += 60;
  const auto recusada = dfe::BuscarPelaChave(conexao(), *cliente_, chaveB, agora_, "caixa1");
  EXPECT_FALSE(recusada.ok);
  // A cStat of 0 means that the service was never asked; the refusal came from the local count at
  // T+1200.
  EXPECT_EQ(recusada.cStat, 0);
  // The window slides: the next query is allowed when the oldest of the 20 turns an hour old, not
  // at the next full hour.
  EXPECT_EQ(recusada.proximaPermitida, primeira + 3600);
  EXPECT_THAT(recusada.mensagem, HasSubstr("a partir de " + dfe::HoraLocal(primeira + 3600)));
  EXPECT_EQ(servico_.ConsultasChave(), 20);
  // An hour after the first, one is allowed again.
  agora_ = primeira + 3600 + 1;
  EXPECT_TRUE(dfe::BuscarPelaChave(conexao(), *cliente_, chaveB, agora_, "caixa1").ok);
  EXPECT_EQ(servico_.ConsultasChave(), 21);
}

TEST_P(Manifestacao, CanceladaDepoisDoLancamentoEVistaUmaVez) {
  const std::string c = teste::Fixture(kNotaC);
  dfe::Repositorio repo(conexao());
  const dfe::DocZip nota{"000000000000001", "procNFe_v4.00.xsd", c, ""};
  // InterpretarDocumento reads the fields and Registrar stores them under the shop's CNPJ; the
  // same pair of calls later records the cancellation.
  repo.Registrar(Cnpj(), nota, dfe::InterpretarDocumento(nota));
  Lancada(ChaveDe(kNotaC), "000321");
  // A booking alone raises no notice; it takes a booking and a cancellation of the same key.
  EXPECT_THAT(dfe::CanceladasAposLancamento(conexao(), Cnpj(), true), IsEmpty());
  const dfe::DocZip cancelamento{"000000000000002", "resEvento_v1.01.xsd", teste::CancelamentoDe(c), ""};
  repo.Registrar(Cnpj(), cancelamento, dfe::InterpretarDocumento(cancelamento));

  const auto linhas = dfe::LinhasDaCaixa(conexao(), Cnpj(), agora_);
  // The cancellation is matched to its invoice by key and changes that row's state, so there is
  // still one row, not two.
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(dfe::TextoEstado(linhas[0]), "Cancelada após o lançamento (compra 000321)");
  auto avisos = dfe::CanceladasAposLancamento(conexao(), Cnpj(), true);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].compra, "000321");
  dfe::MarcarCancelamentoVisto(conexao(), Cnpj(), ChaveDe(kNotaC), "Maria", agora_);
  dfe::MarcarCancelamentoVisto(conexao(), Cnpj(), ChaveDe(kNotaC), "João", agora_);  // twice: no error
  EXPECT_THAT(dfe::CanceladasAposLancamento(conexao(), Cnpj(), true), IsEmpty());
  // The last argument limits the list to notices not yet seen. Marking one as seen hides it there,
  // but it stays in the full list.
  EXPECT_EQ(dfe::CanceladasAposLancamento(conexao(), Cnpj(), false).size(), 1u);
}

// ---- the unattended command ----------------------------------------------

struct Saida {
  int codigo = -1;
  std::string texto;
};

// Runs the real command in a process of its own, against the same database and mock as the test,
// and returns its exit code with all it printed.
Saida Comando(const std::string& banco, std::vector<std::string> extras) {
  const auto& c = teste::Certificados();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password goes through the environment because the settings refuse --dfe-senha as an
  // argument.
  env.insert("KORVANE_DFE_SENHA", QString::fromStdString(c.senha));
  QStringList args{QString::fromStdString("--db=" + banco)};
  for (const auto& e : extras) args << QString::fromStdString(e);
  QProcess p;
  p.setProcessEnvironment(env);
  // Normal output and errors are joined, so a test can look for a message without knowing which
  // stream carried it.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(KORVANE_COMANDO_DFE, args);
  p.waitForFinished(60000);
  return {p.exitCode(), p.readAll().toStdString()};
}

// An empty urlEvento means the mock's own address. Another address breaks only the event service
// while distribution keeps working.
std::vector<std::string> Args(const teste::ServicoSimulado& s, const std::string& urlEvento = {}) {
  const auto& c = teste::Certificados();
  return {"--dfe-certificado=" + c.lojaPfx, "--dfe-ca=" + c.caPem, "--dfe-uf=SP",
          "--dfe-url-distribuicao=" + s.UrlDistribuicao(), "--dfe-url-evento=" + (urlEvento.empty() ? s.UrlEvento() : urlEvento)};
}

// A summary of `fixture` authorised `dias` days before now.
std::string ResumoHa(const std::string& fixture, int dias) {
  std::string r = teste::ResumoDe(teste::Fixture(fixture));
  // The tag is 10 characters long, so i points at the first character of the date.
  const auto i = r.find("<dhRecbto>") + 10;
  // The three hours are taken off by hand because gmtime_r gives UTC while the text is written
  // with -03:00.
  const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(dias) * 86400 - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return r.replace(i, r.find('<', i) - i, b);
}

TEST_P(Manifestacao, ComandoEnviaAFilaAvisaPrazosECanceladas) {
  const std::string chaveA = ChaveDe(kNotaA), chaveB = ChaveDe(kNotaB);
  // A booked invoice whose Confirmação waits; the first run cannot reach
  // the event service.
  conexao().Executar("INSERT INTO DFE_EVENTO_FILA (CHAVE, TPEVENTO, JUSTIFICATIVA, COMPRA, SITUACAO, TENTATIVAS, CSTAT, "
                     "MOTIVO, CRIADO) VALUES (?, '210200', '', '000321', 'pendente', 0, 0, '', '')",
                     {ChaveDe(kNotaC)});
  // The last NSU equals the highest one, so the service has nothing more and the next run has to
  // wait before querying again.
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "2", "2",
                                     {{"1", "resNFe_v1.01.xsd", ResumoHa(kNotaA, 160)},
                                      {"2", "resNFe_v1.01.xsd", ResumoHa(kNotaB, 185)}}));
  // Nothing is expected to listen on port 1, so the event fails to connect while the distribution
  // query still reaches the mock.
  auto args = Args(servico_, "https://127.0.0.1:1/evento");
  const auto primeira = Comando(banco_->Local(), args);
  EXPECT_EQ(primeira.codigo, 2) << primeira.texto;
  EXPECT_THAT(primeira.texto, HasSubstr("serão enviados de novo"));
  // A failed send must leave the event queued, since the next run has to find it there.
  ASSERT_EQ(dfe::EventosNaFila(conexao()).size(), 1u);
  EXPECT_EQ(servico_.PedidosEvento(), 0);

  // Next run (no query due yet): the queue goes, the summaries get ciência,
  // the deadlines are told.
  args = Args(servico_);
  args.push_back("--manifestar-ciencia");
  const auto segunda = Comando(banco_->Local(), args);
  EXPECT_THAT(segunda.texto, HasSubstr("1 registrado(s)"));
  EXPECT_THAT(servico_.EventosRegistrados(ChaveDe(kNotaC)), ElementsAre("210200/1"));
  EXPECT_THAT(dfe::EventosNaFila(conexao()), IsEmpty());

  // Ciência for both (the cycle marks them), then: A has 20 days, B is past.
  conexao().Executar("UPDATE DFE_DOCUMENTO SET SITUACAO = 'manifestada'");
  // A was authorised 160 days ago and has 20 days left, or 19 once some seconds have gone by,
  // under the 30 of the notice. B, at 185 days, is past the 180.
  const auto terceira = Comando(banco_->Local(), Args(servico_));
  // Exit code 1 says that something needs attention though the run worked; 2, as in the first run,
  // says that something failed.
  EXPECT_EQ(terceira.codigo, 1) << terceira.texto;
  EXPECT_THAT(terceira.texto, HasSubstr("1 nota(s) com a manifestação conclusiva vencendo em menos de 30 dias"));
  EXPECT_THAT(terceira.texto, HasSubstr("1 nota(s) passaram dos 180 dias"));

  // A cancellation after booking: printed, exit 1, until marked seen.
  const std::string c = teste::Fixture(kNotaC);
  dfe::Repositorio repo(conexao());
  const dfe::DocZip nota{"000000000000003", "procNFe_v4.00.xsd", c, ""};
  repo.Registrar(Cnpj(), nota, dfe::InterpretarDocumento(nota));
  Lancada(ChaveDe(kNotaC), "000321");
  const dfe::DocZip canc{"000000000000004", "resEvento_v1.01.xsd", teste::CancelamentoDe(c), ""};
  repo.Registrar(Cnpj(), canc, dfe::InterpretarDocumento(canc));
  conexao().Executar("DELETE FROM DFE_DOCUMENTO WHERE CHAVE = ?", {chaveB});  // only the cancellation says 1
  const auto quarta = Comando(banco_->Local(), Args(servico_));
  EXPECT_EQ(quarta.codigo, 1) << quarta.texto;
  EXPECT_THAT(quarta.texto, HasSubstr("cancelada pelo emitente após o lançamento (compra 000321)"));

  // A key with a wrong check digit: refused before anything is opened.
  std::string errada = chaveA;
  errada.back() = errada.back() == '0' ? '1' : '0';
  // Taken before the run, so that an equal count afterwards proves that the wrong key was never
  // sent.
  const int consultas = servico_.ConsultasChave();
  auto comChave = Args(servico_);
  comChave.push_back("--chave=" + errada);
  const auto ruim = Comando(banco_->Local(), comChave);
  EXPECT_EQ(ruim.codigo, 2);
  EXPECT_THAT(ruim.texto, HasSubstr("dígito verificador"));
  EXPECT_EQ(servico_.ConsultasChave(), consultas);
}

}  // namespace

// TEST_P only defines the tests; this line instantiates them for the engines, and without it none
// of them would run.
KORVANE_NOS_MOTORES(Manifestacao);
