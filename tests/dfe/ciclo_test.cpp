// The query cycle against the mock services over real TLS, on both engines:
// what is stored, the NSU sequence, the wait rules, manifestation, two
// workstations at once, and the unattended command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "app/VersaoTabelas.h"
#include "tests/app/BancoDeTeste.h"
#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "dfe/CicloConsulta.h"
#include "app/Consulta.h"
#include "app/Esquema.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include <filesystem>
#include <regex>
#include "dfe/Transporte.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using teste::kNotaA;
using teste::kNotaB;
using teste::kNotaC;
using teste::ChaveDe;

// Fixture shared by the tests below, each run with an engine as its parameter. The usual path is
// to queue answers in servico_, set cfg_ or agora_, call Rodar(), then compare the result with
// what the mock received and what the database holds. Tests that start the command in its own
// process, or use leases, go by the real clock instead of agora_.
class Ciclo : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    // A skip raised in the base SetUp ends only that call, so without this check the rest would go
    // on to use a connection that may not be there. GoogleTest still calls TearDown after a skip,
    // when the pointers are null and resetting them does nothing.
    if (IsSkipped()) return;
    app::CriarBancoVazio(conexao());  // korvane-dfe works only on a shop's database
    const auto& c = teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.uf = "35";
    cfg_.ca = c.caPem;
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    // The order matters: the transport is built from the open certificate, and the client from
    // both. TearDown lets them go in the opposite direction.
    cert_ = std::make_unique<dfe::Certificado>(dfe::Certificado::Abrir(c.lojaPfx, c.senha));
    transporte_ = dfe::CriarTransporteTls(*cert_, c.caPem, cfg_.tempoLimiteSegundos);
    cliente_ = std::make_unique<dfe::ClienteDFe>(cfg_, c.cnpj, *cert_, *transporte_);
  }
  void TearDown() override {
    // Every test thus also checks its own requests: one that breaks a schema or carries a bad
    // signature fails here, even if the test's own checks passed.
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
    cliente_.reset();
    transporte_.reset();
    teste::TesteNosMotores::TearDown();
  }

  // The lambda reads agora_ anew at each call, so a test moves the cycle's clock by adding seconds
  // to agora_ between runs, with no real waiting.
  dfe::ResultadoCiclo Rodar(bool manifestar = false) {
    return dfe::ExecutarCiclo(conexao(), *cliente_, manifestar, [this] { return agora_; });
  }
  // A new repository at each call, so checks read what the database holds and not state kept by
  // the cycle's own object.
  dfe::Repositorio repo() { return dfe::Repositorio(conexao()); }
  std::optional<dfe::Documento> Doc(const std::string& fixture) {
    return repo().Buscar(teste::Certificados().cnpj, ChaveDe(fixture));
  }

  teste::ServicoSimulado servico_;
  dfe::Configuracao cfg_;
  std::unique_ptr<dfe::Certificado> cert_;
  std::unique_ptr<dfe::Transporte> transporte_;
  std::unique_ptr<dfe::ClienteDFe> cliente_;
  std::int64_t agora_ = 1772452800;  // 2026-03-02 12:00 UTC
};

// One lot with a summary, two complete notes and a cancellation. The counters add up to 4
// documents (1 + 2 + 1), yet only 3 rows remain, because the cancellation changes the row of note
// C instead of adding its own.
TEST_P(Ciclo, Com138GuardaOsDocumentosEAvancaONsu) {
  const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), c = teste::Fixture(kNotaC);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "4", "4",
                                     {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                      {"2", "procNFe_v4.00.xsd", b},
                                      {"3", "procNFe_v4.00.xsd", c},
                                      {"4", "resEvento_v1.01.xsd", teste::CancelamentoDe(c)}}));
  const auto r = Rodar();
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Consultado) << r.Resumo();
  EXPECT_EQ(r.documentos, 4);
  EXPECT_EQ(r.resumos, 1);
  EXPECT_EQ(r.completas, 2);
  EXPECT_EQ(r.cancelamentos, 1);
  // A shop never queried starts from NSU zero, padded to 15 digits. The single element also proves
  // that no second request followed, since ultNSU 4 had already reached maxNSU 4.
  EXPECT_THAT(servico_.NsusPedidos(), ElementsAre("000000000000000"));

  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Resumo);
  const auto docB = Doc(kNotaB);
  ASSERT_TRUE(docB);
  EXPECT_EQ(docB->situacao, dfe::Situacao::Completa);
  // The stored XML must equal the received text exactly, not just carry the same data.
  EXPECT_EQ(docB->xml, b);
  EXPECT_EQ(docB->nomeEmitente, teste::Tag(b, "xNome"));
  EXPECT_EQ(docB->numero, teste::Tag(b, "nNF"));
  EXPECT_EQ(docB->total->Texto(2), teste::Tag(b, "vNF"));
  EXPECT_EQ(docB->nsu, "000000000000002");
  // The note came as NSU 3 and its cancellation as NSU 4 in the same lot, so the later event must
  // win over Completa.
  EXPECT_EQ(Doc(kNotaC)->situacao, dfe::Situacao::Cancelada);
  EXPECT_EQ(repo().Documentos(teste::Certificados().cnpj).size(), 3u);

  // ultNSU reached maxNSU: one hour of wait, kept in the control row.
  const auto controle = repo().LerControle(teste::Certificados().cnpj);
  EXPECT_EQ(controle->ultNSU, "000000000000004");
  EXPECT_EQ(controle->proximaConsulta, agora_ + 3600);
}

// The first answer stops at 5 of 9, so the cycle asks again at once from 5; the second reaches 9
// of 9, which ends the loop and starts the hour of wait. Both requests belong to one Rodar(), with
// the clock standing still.
TEST_P(Ciclo, ContinuaDoUltNsuDevolvidoEnquantoHouverMais) {
  const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "5", "9", {{"5", "procNFe_v4.00.xsd", a}}));
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "9", "9", {{"9", "procNFe_v4.00.xsd", b}}));
  const auto r = Rodar();
  EXPECT_EQ(r.lotes, 2);
  EXPECT_THAT(servico_.NsusPedidos(), ElementsAre("000000000000000", "000000000000005"));
  EXPECT_EQ(r.ultNSU, "000000000000009");
  EXPECT_EQ(r.proximaConsulta, agora_ + 3600);
}

// Both answers impose the same hour, but 137 counts as a normal query and 656 as a block. The
// second round also depends on the first: it can query only because the clock has reached exactly
// the end of the first wait.
TEST_P(Ciclo, Depois137E656SoConsultaDepoisDeUmaHora) {
  for (int cStat : {137, 656}) {
    SCOPED_TRACE(cStat);
    servico_.Enfileirar(cStat == 137 ? teste::RetDist(137, "Nenhum documento localizado", "12", "12")
                                     : teste::RetDist(656, "Rejeicao: Consumo Indevido", "15", "0"));
    // Counted before the run, so that antes + 1 after the early attempt means only the first
    // Rodar() reached the service.
    const int antes = servico_.PedidosDistribuicao();
    const auto r = Rodar();
    EXPECT_EQ(r.estado, cStat == 137 ? dfe::EstadoCiclo::Consultado : dfe::EstadoCiclo::Bloqueado);
    EXPECT_EQ(r.proximaConsulta, agora_ + 3600);
    // Even the 656 rejection moves the sequence: its ultNSU 15 replaces the 12 kept from the round
    // before.
    EXPECT_EQ(r.ultNSU, cStat == 137 ? "000000000000012" : "000000000000015");

    agora_ += 3599;  // refused here, without a request
    const auto cedo = Rodar();
    EXPECT_EQ(cedo.estado, dfe::EstadoCiclo::Aguardando);
    EXPECT_THAT(cedo.Resumo(), HasSubstr(dfe::HoraLocal(r.proximaConsulta)));
    EXPECT_EQ(servico_.PedidosDistribuicao(), antes + 1);
    // 3599 + 1 brings the clock to exactly proximaConsulta, so the next query shows that the limit
    // itself is already allowed.
    agora_ += 1;
  }
  // The hour is over: the next query continues from the NSU kept.
  const auto r = Rodar();
  // The script is empty by now, so the mock answers 137, which gives Consultado.
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Consultado);
  EXPECT_EQ(servico_.NsusPedidos().back(), "000000000000015");
}

// The summary and the complete note arrive in separate cycles for the same key. The second must
// turn the Manifestada row into Completa, with the full XML and the newer NSU 2 in place of 1.
TEST_P(Ciclo, CienciaManifestadaDepoisChegaANotaCompleta) {
  const std::string a = teste::Fixture(kNotaA);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1", {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)}}));
  const auto r = Rodar(/*manifestarCiencia=*/true);
  EXPECT_EQ(r.manifestadas, 1) << r.Resumo();
  EXPECT_THAT(servico_.ChavesManifestadas(), ElementsAre(ChaveDe(kNotaA)));
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Manifestada);

  // Exactly the wait set by the first answer; any less and the second run would end in Aguardando
  // without a request.
  agora_ += 3600;
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "2", "2", {{"2", "procNFe_v4.00.xsd", a}}));
  Rodar();
  const auto doc = Doc(kNotaA);
  EXPECT_EQ(doc->situacao, dfe::Situacao::Completa);
  EXPECT_EQ(doc->xml, a);
  EXPECT_EQ(doc->nsu, "000000000000002");
}

// Two faults in one cycle: an unreadable document inside a good lot, which is only reported, and a
// second answer that is no XML, which ends the cycle in error. The second request happens because
// the first answer stopped at 3 of 8.
TEST_P(Ciclo, FalhaNoMeioGuardaOQueJaChegou) {
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "3", "8",
                                     {{"2", "resNFe_v1.01.xsd", "<resNFe><chNFe>corrompido"},
                                      {"3", "procNFe_v4.00.xsd", teste::Fixture(kNotaA)}}));
  servico_.Enfileirar("<html>Service Unavailable</html");
  const auto r = Rodar();
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Erro);
  EXPECT_THAT(r.Resumo(), HasSubstr("não é um XML válido"));
  EXPECT_EQ(r.ilegiveis, 1);
  EXPECT_THAT(r.Resumo(), HasSubstr("ilegível(is) nos NSU 000000000000002"));
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Completa);
  // The NSU is saved lot by lot, so the failure of the second request does not undo the first. It
  // also moves past the unreadable NSU 2, which is why the summary has to name it.
  EXPECT_EQ(repo().LerControle(teste::Certificados().cnpj)->ultNSU, "000000000000003");
  EXPECT_EQ(repo().LerControle(teste::Certificados().cnpj)->proximaConsulta, 0);  // may try again at once
}

TEST_P(Ciclo, ServidorRecusaCertificadoDeOutraAutoridade) {
  const auto& c = teste::Certificados();
  const auto estranho = dfe::Certificado::Abrir(c.estranhoPfx, c.senha);
  // The server's authority stays the right one here, so the connection can fail only over the
  // client's certificate.
  auto transporte = dfe::CriarTransporteTls(estranho, c.caPem, 10);
  dfe::ClienteDFe cliente(cfg_, c.cnpj, estranho, *transporte);
  const auto r = dfe::ExecutarCiclo(conexao(), cliente, false, [this] { return agora_; });
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Erro);
  EXPECT_THAT(r.erro, HasSubstr("Não foi possível falar com o serviço da SEFAZ"));
  // The refusal comes in the TLS layer, before any request is read, so the mock counts none; the
  // control row exists but keeps NSU zero.
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);
  EXPECT_EQ(repo().LerControle(c.cnpj)->ultNSU, "000000000000000");
}

// The unattended command, in a process of its own.
struct Saida {
  // Stays at -1 when the command was left running in parallel, which no exit code checked in these
  // tests equals.
  int codigo = -1;
  std::string texto;
};

// Runs the command with the database first and then the extra arguments, and waits up to 60
// seconds for its code and output. With emParalelo it returns an empty Saida right after starting;
// the caller owns that process and must wait for it and read it.
Saida RodarComando(const std::string& banco, const std::vector<std::string>& extras, const std::string& senha,
                   QProcess* emParalelo = nullptr) {
  const auto& c = teste::Certificados();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password travels in the environment and not among the arguments, which other processes can
  // usually list.
  env.insert("KORVANE_DFE_SENHA", QString::fromStdString(senha));
  QStringList args;
  args << QString::fromStdString("--db=" + banco);
  for (const auto& e : extras) args << QString::fromStdString(e);
  QProcess local;
  // A QProcess kills its child when destroyed, so a process meant to outlive this call has to be
  // the caller's object and not the local one.
  QProcess& p = emParalelo ? *emParalelo : local;
  p.setProcessEnvironment(env);
  // Standard error joins standard output, so the checks on the text, such as the single line and
  // the absent password, cover both.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(KORVANE_COMANDO_DFE, args);
  (void)c;
  if (emParalelo) return {};
  p.waitForFinished(60000);
  return {p.exitCode(), p.readAll().toStdString()};
}

std::vector<std::string> ArgsServico(const teste::ServicoSimulado& s) {
  const auto& c = teste::Certificados();
  // The certificate must stay first, as a test replaces element 0 to point at a file that is gone.
  // The command takes the state by its letters, SP, where the fixture's configuration holds the
  // code 35.
  return {"--dfe-certificado=" + c.lojaPfx, "--dfe-ca=" + c.caPem, "--dfe-uf=SP", "--dfe-url-distribuicao=" + s.UrlDistribuicao(),
          "--dfe-url-evento=" + s.UrlEvento()};
}

// A second process gets the lease and sits waiting for a slow answer while this one tries its own
// cycle. Whatever the timing, the service must see a single request.
TEST_P(Ciclo, DuasEstacoesAoMesmoTempoNaoConsultamAmbas) {
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1",
                                     {{"1", "procNFe_v4.00.xsd", teste::Fixture(kNotaA)}}));
  // Three seconds of held answer give this process time to start its cycle while the other is
  // still inside its own.
  servico_.DefinirAtraso(3000);
  QProcess outra;
  RodarComando(banco_->Local(), ArgsServico(servico_), teste::Certificados().senha, &outra);
  // Waits up to 15 seconds (300 times 50 ms) for the other process's request. Sleeping here does
  // not hold up the mock, which serves from its own thread.
  for (int i = 0; i < 300 && servico_.PedidosDistribuicao() == 0; ++i) QThread::msleep(50);
  ASSERT_EQ(servico_.PedidosDistribuicao(), 1) << outra.readAll().toStdString();

  // This workstation starts while the other waits for its answer.
  const auto r = dfe::ExecutarCiclo(conexao(), *cliente_, false, dfe::AgoraUtc);
  // Aguardando is also right if the other process finished first: its answer reached maxNSU, so
  // the hour of wait already applies.
  EXPECT_TRUE(r.estado == dfe::EstadoCiclo::Ocupado || r.estado == dfe::EstadoCiclo::Aguardando) << r.Resumo();
  if (GetParam() == app::Motor::PostgreSQL) {
    EXPECT_EQ(r.estado, dfe::EstadoCiclo::Ocupado);
  }
  ASSERT_TRUE(outra.waitForFinished(60000));
  EXPECT_EQ(outra.exitCode(), 0) << outra.readAll().toStdString();
  EXPECT_EQ(servico_.PedidosDistribuicao(), 1);
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Completa);
}

// Exit codes seen here: 0 when the query was made, 1 when it is too early, 2 when the certificate
// or its password is wrong. All the runs share one database, so the first leaves behind the wait
// the second meets.
TEST_P(Ciclo, ComandoUmaLinhaECodigosDeSaida) {
  const auto& c = teste::Certificados();
  const std::string a = teste::Fixture(kNotaA);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1", {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)}}));
  const auto ok = RodarComando(banco_->Local(), [&] {
    auto v = ArgsServico(servico_);
    v.push_back("--manifestar-ciencia");
    return v;
  }(), c.senha);
  EXPECT_EQ(ok.codigo, 0) << ok.texto;
  EXPECT_THAT(ok.texto, HasSubstr("1 resumo(s)"));
  EXPECT_THAT(ok.texto, HasSubstr("ciência manifestada em 1 nota(s)"));
  // One newline in all: the whole result has to fit on a single line, even with a summary and a
  // manifestation to report.
  EXPECT_EQ(std::count(ok.texto.begin(), ok.texto.end(), '\n'), 1);

  const auto cedo = RodarComando(banco_->Local(), ArgsServico(servico_), c.senha);
  EXPECT_EQ(cedo.codigo, 1) << cedo.texto;
  EXPECT_THAT(cedo.texto, HasSubstr("só permite nova consulta a partir de"));

  // The wait from the first run still holds, yet the code is 2 and not 1: the certificate problem
  // is reported ahead of the wait.
  const auto senhaErrada = RodarComando(banco_->Local(), ArgsServico(servico_), "nao-e-esta");
  EXPECT_EQ(senhaErrada.codigo, 2);
  EXPECT_THAT(senhaErrada.texto, HasSubstr("Senha do certificado digital incorreta"));
  auto semArquivo = ArgsServico(servico_);
  // Element 0 is the certificate argument built by ArgsServico.
  semArquivo[0] = "--dfe-certificado=" + c.pasta + "/sumiu.pfx";
  const auto faltando = RodarComando(banco_->Local(), semArquivo, c.senha);
  EXPECT_EQ(faltando.codigo, 2);
  EXPECT_THAT(faltando.texto, HasSubstr("não foi encontrado"));

  // The password shows nowhere: not in any output, request or table.
  for (const auto* t : {&ok.texto, &cedo.texto, &senhaErrada.texto, &faltando.texto}) EXPECT_THAT(*t, Not(HasSubstr(c.senha)));
  EXPECT_THAT(servico_.Recebido(), Not(HasSubstr(c.senha)));
  for (const char* tabela : {"DFE_DOCUMENTO", "DFE_CONTROLE"}) {
    app::Consulta q(conexao());
    q.SetSQL(std::string("SELECT * FROM ") + tabela);
    q.Open();
    int linhas = 0;
    for (; !q.Eof(); q.Next(), ++linhas)
      for (int i = 0; i < q.FieldCount(); ++i) EXPECT_THAT(q.Fields(i).AsString(), Not(HasSubstr(c.senha))) << tabela;
    // Without this, an empty table would pass the search above without a single field having been
    // looked at.
    EXPECT_GT(linhas, 0) << tabela;
  }
}

// An access key with an alphanumeric CNPJ (valid since July 2026).
std::string ChaveAlfanumerica() {
  const std::string cnpj = "12ABC34501DE35";
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_TRUE(nfe::CNPJValido(cnpj));
  const auto k = nfe::MontarChaveNFe(35, 12345678, 55, 1, 4242, 1, *nfe::DataHora::DePartes(2026, 8, 3, 10, 0, 0), cnpj);
  EXPECT_TRUE(k);
  // Drops the three-character prefix to leave the bare key. If the key could not be built, the
  // empty string stops the caller at its ChaveAceita check.
  return k ? k->substr(3) : std::string();
}

// One malformed key among three must cost only itself: two are registered, in the order given, and
// one error tells its length.
TEST_P(Ciclo, LoteComChaveRuimManifestaAsOutrasSemEspacosEntreTags) {
  const std::string a = ChaveDe(kNotaA), alfa = ChaveAlfanumerica();
  ASSERT_TRUE(dfe::ChaveAceita(alfa)) << alfa;
  // ManifestarEMarcar is called here without a cycle before it, so the tables are created by hand.
  repo().GarantirTabelas();
  std::vector<std::string> erros;
  const int n = dfe::ManifestarEMarcar(conexao(), *cliente_, {a, "3526", alfa}, dfe::TipoManifestacao::Ciencia, erros);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(erros.size(), 1u) << ::testing::PrintToString(erros);
  EXPECT_THAT(erros[0], HasSubstr("4 caracteres"));
  EXPECT_THAT(servico_.ChavesManifestadas(), ElementsAre(a, alfa));
  // The services refuse any whitespace between tags (rejection 588).
  const std::string recebido = servico_.Recebido();
  const auto ini = recebido.find("<envEvento");
  ASSERT_NE(ini, std::string::npos);
  // Recebido() joins every body, so the slice keeps only the event lot; the second search starts
  // at ini to find the closing tag that follows this opening one.
  const std::string env = recebido.substr(ini, recebido.find("</envEvento>", ini) - ini);
  EXPECT_FALSE(std::regex_search(env, std::regex(">\\s+<"))) << env;
  // Wider than the pattern above, which sees only blanks between two tags: this also catches a
  // line break inside a text value, such as a wrapped signature.
  EXPECT_THAT(env, Not(HasSubstr("\n")));
}

TEST_P(Ciclo, CienciaQueFalhouEEnviadaNaProximaConsulta) {
  const std::string a = teste::Fixture(kNotaA);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1", {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)}}));
  // Changed after the client was built, so the test counts on the client reading cfg_ itself and
  // not a copy. The distribution address stays good, so the summary arrives and only the
  // manifestation fails.
  cfg_.urlEvento = "https://127.0.0.1:1/evento";  // the event service is down
  const auto falhou = Rodar(/*manifestarCiencia=*/true);
  EXPECT_EQ(falhou.manifestadas, 0);
  EXPECT_THAT(falhou.erro, HasSubstr("ciência não registrada"));
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Resumo);

  cfg_.urlEvento = servico_.UrlEvento();
  agora_ += 3600;
  // Nothing is queued, so the answer is 137 with no documents: the key sent now comes from the
  // summary stored in the earlier cycle.
  const auto r = Rodar(true);
  EXPECT_EQ(r.manifestadas, 1) << r.Resumo();
  EXPECT_THAT(servico_.ChavesManifestadas(), ElementsAre(ChaveDe(kNotaA)));
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Manifestada);
}

// Three summaries, three outcomes: A answers 573, which counts as done; B is refused with 596 and
// stays Resumo; C was cancelled in the same lot, so its key is never sent. Hence two keys sent and
// one counted as manifested.
TEST_P(Ciclo, CienciaNemParaCanceladaNemRepetidaDepoisDeRecusada) {
  const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), c = teste::Fixture(kNotaC);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "4", "4",
                                     {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                      {"2", "resNFe_v1.01.xsd", teste::ResumoDe(b)},
                                      {"3", "resNFe_v1.01.xsd", teste::ResumoDe(c)},
                                      {"4", "resEvento_v1.01.xsd", teste::CancelamentoDe(c)}}));
  servico_.DefinirResultadoEvento(ChaveDe(kNotaA), 573);  // already registered: done
  servico_.DefinirResultadoEvento(ChaveDe(kNotaB), 596);
  const auto r = Rodar(true);
  EXPECT_EQ(r.manifestadas, 1) << r.Resumo();
  EXPECT_THAT(servico_.ChavesEnviadas(), ElementsAre(ChaveDe(kNotaA), ChaveDe(kNotaB)));
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Manifestada);
  EXPECT_EQ(Doc(kNotaB)->situacao, dfe::Situacao::Resumo);
  EXPECT_EQ(Doc(kNotaC)->situacao, dfe::Situacao::Cancelada);

  agora_ += 3600;
  Rodar(true);
  EXPECT_EQ(servico_.ChavesEnviadas().size(), 2u);  // the refused one is not sent again
}

// A lot the service refuses is not sent again (the same lot would earn the
// same refusal, and twenty of them the service's block), unless the service
// was out of order.
TEST_P(Ciclo, LoteRecusadoNaoEReenviadoSalvoServicoForaDoAr) {
  // The count of keys sent tells the story: 1 after the 109, 2 after the 588 because the first try
  // stayed pending, and still 2 in the third cycle.
  const std::string a = teste::Fixture(kNotaA);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "1", "1", {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)}}));
  servico_.DefinirResultadoLote(109);  // out of order
  EXPECT_EQ(Rodar(true).manifestadas, 0);
  EXPECT_EQ(servico_.ChavesEnviadas().size(), 1u);

  servico_.DefinirResultadoLote(588);
  agora_ += 3600;
  const auto recusado = Rodar(true);
  EXPECT_THAT(recusado.erro, HasSubstr("recusou o lote (588"));
  EXPECT_EQ(servico_.ChavesEnviadas().size(), 2u);

  // The service would now accept the lot, so a count still at 2 shows that the client remembered
  // the refusal and did not merely fail again.
  servico_.DefinirResultadoLote(0);
  agora_ += 3600;
  Rodar(true);
  EXPECT_EQ(servico_.ChavesEnviadas().size(), 2u);
  EXPECT_EQ(Doc(kNotaA)->situacao, dfe::Situacao::Resumo);
}

// Three wrong targets, an empty --db, a mistyped path and another program's database, must all end
// with code 2 and without a request.
TEST_P(Ciclo, ComandoSoAbreUmBancoDaLojaQueExiste) {
  const auto& c = teste::Certificados();
  const auto args = ArgsServico(servico_);
  const auto vazio = RodarComando("", args, c.senha);
  EXPECT_EQ(vazio.codigo, 2);
  EXPECT_THAT(vazio.texto, HasSubstr("--db= sem valor"));

  if (GetParam() == app::Motor::SQLite) {
    const std::string digitado = banco_->Pasta() + "/lojaa.db";
    const auto errado = RodarComando(digitado, args, c.senha);
    EXPECT_EQ(errado.codigo, 2);
    EXPECT_THAT(errado.texto, HasSubstr("não existe"));
    // SQLite normally creates a missing file on opening, so a typing mistake could leave an empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(digitado));
  }
  // Another program's database: refused, and given no table.
  teste::BancoDeTeste alheio(GetParam());
  {
    // The inner block closes this connection before the command opens the same database from its
    // own process.
    auto cx = alheio.Conectar("alheio");
    cx->Executar("CREATE TABLE CLIENTES (ID INTEGER)");
  }
  const auto outro = RodarComando(alheio.Local(), args, c.senha);
  EXPECT_EQ(outro.codigo, 2);
  EXPECT_THAT(outro.texto, HasSubstr("não é um banco deste sistema"));
  EXPECT_FALSE(alheio.Conectar("alheio2")->ExisteTabela("DFE_CONTROLE"));
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);
}

// A database of the earlier version: its DF-e tables get the new columns and
// keep their rows.
TEST_P(Ciclo, TabelasAntigasGanhamAsColunasNovas) {
  // Laid down before any cycle runs, in the old shape without DONO and ARRENDADO_ATE, so that the
  // cycle itself has to do the upgrade.
  conexao().Executar("CREATE TABLE DFE_CONTROLE (CNPJ VARCHAR(14), ULTNSU VARCHAR(15), PROXIMA_CONSULTA VARCHAR(20), "
                     "ULTIMO_CSTAT INTEGER, ULTIMO_MOTIVO VARCHAR(255), PRIMARY KEY (CNPJ))");
  // The empty PROXIMA_CONSULTA means no wait, so the query goes out at once; the 7 must be the NSU
  // it starts from, which proves the old row was kept and used.
  conexao().Executar("INSERT INTO DFE_CONTROLE (CNPJ, ULTNSU, PROXIMA_CONSULTA, ULTIMO_CSTAT, ULTIMO_MOTIVO) VALUES (?, ?, ?, ?, ?)",
                     {teste::Certificados().cnpj, std::string("000000000000007"), std::string(), 137, std::string("x")});
  servico_.Enfileirar(teste::RetDist(137, "Nenhum documento localizado", "7", "7"));
  const auto r = Rodar();
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Consultado) << r.Resumo();
  EXPECT_THAT(servico_.NsusPedidos(), ElementsAre("000000000000007"));
  for (const char* coluna : {"DONO", "ARRENDADO_ATE"}) {
    bool tem = false;
    // Compared without regard to case, because engines differ in how they report unquoted names;
    // PostgreSQL folds them to lower case.
    for (const auto& n : conexao().ColunasDaTabela("DFE_CONTROLE")) tem = tem || nfe::texto::Minusculas(n) == nfe::texto::Minusculas(coluna);
    EXPECT_TRUE(tem) << coluna;
  }
  EXPECT_TRUE(conexao().ExisteTabela("DFE_ILEGIVEL"));
  EXPECT_EQ(app::VersaoRegistrada(conexao(), "dfe"), 2);
}

// A database whose DF-e tables were upgraded by a newer program is left alone:
// no request, nothing written, both versions named.
TEST_P(Ciclo, TabelasDeVersaoMaisNovaSaoRecusadas) {
  // Creates the tables and registers their version first, so that the UPDATE has a row to change.
  dfe::Repositorio(conexao()).GarantirTabelas();
  conexao().Executar("UPDATE KORVANE_VERSAO SET VERSAO = 9 WHERE GRUPO = 'dfe'");
  servico_.Enfileirar(teste::RetDist(137, "Nenhum documento localizado", "7", "7"));
  const auto r = Rodar();
  EXPECT_EQ(r.estado, dfe::EstadoCiclo::Erro);
  EXPECT_THAT(r.Resumo(), HasSubstr("versão 9, mais nova que a versão 2"));
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);
  // Null means there is no control row at all: the refusal comes before the cycle writes its first
  // record.
  EXPECT_TRUE(conexao().ValorUnico("SELECT CNPJ FROM DFE_CONTROLE").Nulo());
}

// A stale lease (a cycle that died) frees itself; a live one is respected.
TEST_P(Ciclo, ArrendamentoVencidoLibera) {
  dfe::Repositorio r(conexao());
  r.GarantirTabelas();
  const auto& cnpj = teste::Certificados().cnpj;
  // The lease is dated by the real clock although Rodar() passes agora_, so both halves of this
  // test hold only if the cycle judges leases by real time.
  ASSERT_TRUE(r.TomarControle(cnpj, "outra", dfe::AgoraUtc(), dfe::AgoraUtc() + 600));
  const auto ocupado = Rodar();
  EXPECT_EQ(ocupado.estado, dfe::EstadoCiclo::Ocupado);
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);
  // The same owner takes the control again, now with an end one second in the past. At the time it
  // gives, its first lease was still live, so an owner must be able to replace its own.
  ASSERT_TRUE(r.TomarControle(cnpj, "outra", dfe::AgoraUtc() - 1000, dfe::AgoraUtc() - 1));
  const auto livre = Rodar();
  EXPECT_EQ(livre.estado, dfe::EstadoCiclo::Consultado) << livre.Resumo();
  // One request in total, so the run that found the control taken sent nothing.
  EXPECT_EQ(servico_.PedidosDistribuicao(), 1);
}

KORVANE_NOS_MOTORES(Ciclo);

}  // namespace
