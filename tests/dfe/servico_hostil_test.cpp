// korvane-dfe against a hostile service of our own (real TLS on 127.0.0.1):
// whatever the service does, the command ends within its time limit plus
// two seconds, holds under 256 MB, says in Portuguese what happened, stores
// nothing wrong, leaves the control row consistent and writes no file. And
// while a cycle waits on a slow service, another workstation books.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QByteArray>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoHostil.h"
#include "ServicoSimulado.h"
#include "dfe/Certificado.h"
#include "dfe/Transporte.h"
#include "app/Conexao.h"
#include "app/Esquema.h"
#include "dfe/CicloConsulta.h"
#include "dfe/Compactacao.h"
#include "dfe/Mensagens.h"
#include "dfe/Repositorio.h"
#include "tests/app/BancoDeTeste.h"

// Runs the DF-e command as a child process against a scripted TLS server and judges it from
// outside: exit code, output, time, peak memory and the database left behind. Casos() pairs each
// server plan with the expected outcome, and one test body prepares a SQLite database, lets Filho
// spawn and wait for the command, then reopens the database to compare. A second test, run on each
// database engine, books a note while the child is still waiting for its answer. The last one
// needs no child: it calls the transport directly and compares the handshake error messages.
extern char** environ;

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;
using teste::ChaveDe;
using teste::kNotaA;
using teste::kNotaB;
using teste::Plano;

// Seconds, given to the command as its time limit and used again in the check of elapsed time: 2 +
// 2.0 allows 4 s.
constexpr int kTempoLimite = 2;

// korvane-dfe in a process of its own, in an empty working folder, its
// output in a file beside it; its own peak memory as medir-pico saw it.
class Filho {
 public:
  // Both file names are the folder's name plus a suffix, so they lie outside the folder that must
  // stay empty. The folder has to be an absolute path: the child receives pico_ as an argument but
  // runs in another working directory.
  Filho(const std::vector<std::string>& args, const std::string& pasta)
      : saida_(pasta + ".saida"), pico_(pasta + ".pico") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      // Inherited values of these two are dropped because they are appended again below; a name
      // listed twice would leave the choice to the child.
      if (v.rfind("KORVANE_DFE_SENHA=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("KORVANE_DFE_SENHA=" + teste::Certificados().senha);
    // The sanitizer's quarantine would keep freed memory for itself and
    // count as the program's.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=8:thread_local_quarantine_size_kb=64");
    // The process spawned is the measuring program; the peak file, the command and the command's
    // own arguments follow as its arguments.
    std::vector<std::string> argv{KORVANE_MEDIR_PICO, pico_, KORVANE_COMANDO_DFE};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn wants null-terminated arrays of mutable pointers. These point into argv and env,
    // so neither vector may change from here until the spawn.
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // The actions run in this order in the child: descriptor 1 is opened first, then copied to 2,
    // so both streams share one file and one write position.
    posix_spawn_file_actions_addopen(&acoes, 1, saida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    // Taken before the spawn, so process start-up counts against the time limit too.
    inicio_ = std::chrono::steady_clock::now();
    if (posix_spawn(&pid_, a[0], &acoes, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acoes);
  }
  ~Filho() {
    // Reached with a live child when an ASSERT leaves the test before Esperar. The guard matters:
    // kill with -1 would signal every process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // codigo stays -1 when a signal ended the child, and picoMb is -1 when no peak was written, so
  // neither can pass for a good result.
  struct Fim {
    int codigo = -1;
    std::string texto;
    double segundos = 0;
    long picoMb = 0;
  };
  // Polls every 10 ms instead of blocking, so that a hung child can be given up. Call it once: it
  // reaps the child, clears pid_ and deletes both files.
  Fim Esperar() {
    Fim f;
    int estado = 0;
    rusage uso{};
    for (;;) {
      const pid_t r = wait4(pid_, &estado, WNOHANG, &uso);
      if (r == pid_) break;
      // Far above the limits the tests assert. A child killed here comes out with codigo -1 and
      // fails the test instead of hanging the suite.
      if (std::chrono::steady_clock::now() - inicio_ > std::chrono::seconds(60)) {
        kill(pid_, SIGKILL);
        wait4(pid_, &estado, 0, &uso);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    f.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
    f.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    const std::string pico = teste::LerArquivo(pico_);
    // Integer division by 1024: 262143 gives 255 and passes the "under 256" check, 262144 gives
    // 256 and fails it.
    f.picoMb = pico.empty() ? -1 : std::stol(pico) / 1024;
    f.texto = teste::LerArquivo(saida_);
    // Removed here because they are siblings of the working folder: deleting that folder would
    // leave them behind.
    fs::remove(saida_);
    fs::remove(pico_);
    return f;
  }

 private:
  std::string saida_, pico_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point inicio_;
};

// Both service addresses lead to the same hostile server. The certificate's password is not among
// the arguments; Filho passes it in the environment.
std::vector<std::string> Args(const std::string& banco, const teste::ServicoHostil& s, int tempo = kTempoLimite) {
  const auto& c = teste::Certificados();
  return {"--db=" + banco, "--dfe-certificado=" + c.lojaPfx, "--dfe-ca=" + c.caPem, "--dfe-uf=SP",
          "--dfe-url-distribuicao=" + s.Url(), "--dfe-url-evento=" + s.Url("/evento"),
          "--dfe-tempo-limite=" + std::to_string(tempo)};
}

// nsu is written short, as "1"; Resposta pads it to fifteen digits, "000000000000001".
struct DocBruto {
  std::string nsu, schema, docZip;  // docZip as it travels (base64 of gzip, or whatever a hostile one sends)
};

// Joins plain text without escaping, so a hostile docZip travels exactly as the case wrote it.
// With no documents the whole lote element is left out.
std::string Resposta(int cStat, const std::string& ult, const std::string& max, const std::vector<DocBruto>& docs = {}) {
  std::string r = std::string("<retDistDFeInt xmlns=\"") + dfe::kNsNFe + "\" versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>" +
                  std::to_string(cStat) + "</cStat><xMotivo>Documento(s) localizado(s)</xMotivo><dhResp>2026-03-02T10:00:00-03:00</dhResp><ultNSU>" +
                  dfe::Nsu15(ult) + "</ultNSU><maxNSU>" + dfe::Nsu15(max) + "</maxNSU>";
  if (!docs.empty()) {
    r += "<loteDistDFeInt>";
    for (const auto& d : docs) r += "<docZip NSU=\"" + dfe::Nsu15(d.nsu) + "\" schema=\"" + d.schema + "\">" + d.docZip + "</docZip>";
    r += "</loteDistDFeInt>";
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
         "<nfeDistDFeInteresseResponse xmlns=\"" + std::string(dfe::kNsDistribuicao) + "\"><nfeDistDFeInteresseResult>" + r +
         "</retDistDFeInt></nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body></soap:Envelope>";
}

// For documents that must decode properly; cases that need a broken docZip fill DocBruto by hand.
DocBruto Doc(const std::string& nsu, const std::string& schema, const std::string& xml) {
  return {nsu, schema, dfe::MontarDocZip(xml)};
}

// base64 of a gzip stream of `n` zero bytes, made a megabyte at a time.
std::string BombaGzip(std::size_t n) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string gz;
  char saida[1 << 16];
  for (std::size_t feito = 0; feito < n;) {
    const std::size_t agora = std::min(zeros.size(), n - feito);
    // Advanced before the flush is chosen, so that the last piece sees feito == n and closes the
    // stream. For 200 MB that is 200 pieces, the last one with Z_FINISH.
    feito += agora;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(agora);
    const int flush = feito == n ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer may mean more output is pending, so the same piece is drained
    // until some room is left over.
    do {
      z.next_out = reinterpret_cast<Bytef*>(saida);
      z.avail_out = sizeof saida;
      deflate(&z, flush);
      gz.append(saida, sizeof saida - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return QByteArray(gz.data(), static_cast<qsizetype>(gz.size())).toBase64().toStdString();
}

// Text without `de` comes back unchanged and without a warning, so a changed fixture could turn a
// hostile case into an ordinary one.
std::string TrocarPrimeiro(std::string texto, const std::string& de, const std::string& para) {
  const auto p = texto.find(de);
  if (p != std::string::npos) texto.replace(p, de.size(), para);
  return texto;
}

Plano Responder(std::string corpo, int status = 200) {
  Plano p;
  p.status = status;
  p.corpo = std::move(corpo);
  return p;
}

// The defaults describe a run that stored nothing: NSU at zero, no wait, no documents, none
// unreadable. Cases that fail before any document is read give only the first four fields.
struct Caso {
  const char* nome;
  // Receives the server because its address is not known when the table is built; the redirect
  // case needs it.
  std::function<Plano(const teste::ServicoHostil&)> plano;
  int saida;
  std::string mensagem;
  std::string ultNSU = "000000000000000";  // in the control row afterwards
  bool espera = false;                     // the hour of wait was set
  std::vector<std::pair<std::string, dfe::Situacao>> guardadas = {};
  std::vector<std::string> ilegiveis = {};
  // Starts the control row at NSU 100. The answer then claims 5, so the row must stay at 100 and
  // even the valid note sent with it must not be stored.
  bool nsuInicial100 = false;
};

// The lambdas copy the strings they use, since they are called after this function has returned.
std::vector<Caso> Casos() {
  const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB);
  const std::string chaveA = ChaveDe(kNotaA), chaveB = ChaveDe(kNotaB);
  const std::string resumoB = teste::ResumoDe(b);
  std::string digitoErrado = chaveB;
  // Position 43 is the last of the key's 44 digits, the check digit. Changing it keeps the length
  // right, so only the digit calculation can refuse the key.
  digitoErrado[43] = digitoErrado[43] == '0' ? '1' : '0';
  std::string grandes;
  return {
      {"GotejamentoLento", [](auto&) { auto p = Responder(Resposta(137, "0", "0")); p.msPorByte = 150; return p; }, 2,
       "tempo limite"},
      {"Silencio", [](auto&) { Plano p; p.silencio = true; return p; }, 2, "tempo limite"},
      {"GigabyteComTamanho", [](auto&) { Plano p; p.enchimento = 1ll << 30; return p; }, 2, "maior que 16 MB"},
      {"GigabyteSemTamanho", [](auto&) { Plano p; p.enchimento = 1ll << 30; p.comTamanho = false; return p; }, 2,
       "maior que 16 MB"},
      {"BombaGzip",
       [](auto&) {
         // Built at the first request and kept, so runs that skip this case do not pay for the
         // compression.
         static const std::string bomba = BombaGzip(200u << 20);
         return Responder(Resposta(138, "1", "1", {{"1", "resNFe_v1.01.xsd", bomba}}));
       },
       2, "ilegível(is) nos NSU 000000000000001", "000000000000001", true, {}, {"000000000000001"}},
      {"CinquentaDocumentosGrandes",
       [a](auto&) {
         std::vector<DocBruto> docs;
         // Each document carries 1,433,600 bytes of padding inside an XML comment; fifty make
         // 71,680,000, over the 67,108,864 of 64 MB. The repeated letter compresses so well that
         // the answer itself stays small, so it is the unpacked total that must be limited.
         const std::string enorme = TrocarPrimeiro(a, "<NFe", "<!--" + std::string(1400u << 10, 'x') + "--><NFe");
         const std::string zip = dfe::MontarDocZip(enorme);
         for (int i = 1; i <= 50; ++i) docs.push_back({std::to_string(i), "procNFe_v4.00.xsd", zip});
         return Responder(Resposta(138, "50", "50", docs));
       },
       2, "passam de 64 MB", "000000000000000", true},
      {"DocZipQueNaoEBase64",
       [a](auto&) {
         // The unreadable first document must not hold back the second: NSU 1 is noted as
         // unreadable, the note is stored and the row moves on to 2.
         return Responder(Resposta(138, "2", "2", {{"1", "procNFe_v4.00.xsd", "@@@ isto não é base64 @@@"},
                                                    Doc("2", "procNFe_v4.00.xsd", a)}));
       },
       2, "ilegível(is) nos NSU 000000000000001", "000000000000002", true, {{chaveA, dfe::Situacao::Completa}},
       {"000000000000001"}},
      {"ChavesRuinsEHostis",
       [=](auto&) {
         // The first false key is 30 characters of path plus 14 of the real key, 44 in all, so a
         // length check alone would accept it. The second has 64 characters and the third a wrong
         // check digit; only the fourth may be stored.
         return Responder(Resposta(
             138, "4", "4",
             {Doc("1", "resNFe_v1.01.xsd", TrocarPrimeiro(resumoB, chaveB, "../../../../tmp/korvane-hostil" + chaveB.substr(0, 14))),
              Doc("2", "resNFe_v1.01.xsd", TrocarPrimeiro(resumoB, chaveB, chaveB + "12345678901234567890")),
              Doc("3", "resNFe_v1.01.xsd", TrocarPrimeiro(resumoB, chaveB, digitoErrado)),
              Doc("4", "resNFe_v1.01.xsd", resumoB)}));
       },
       2, "ilegível(is) nos NSU 000000000000001, 000000000000002, 000000000000003", "000000000000004", true,
       {{chaveB, dfe::Situacao::Resumo}}, {"000000000000001", "000000000000002", "000000000000003"}},
      {"ProtocoloDeOutraChave",
       [=](auto&) {
         // The protocol names B while the note inside is still A. B's summary, stored from NSU 1,
         // must not be replaced by it.
         return Responder(Resposta(138, "2", "2",
                                   {Doc("1", "resNFe_v1.01.xsd", resumoB),
                                    Doc("2", "procNFe_v4.00.xsd",
                                        TrocarPrimeiro(a, "<chNFe>" + chaveA + "</chNFe>", "<chNFe>" + chaveB + "</chNFe>"))}));
       },
       2, "ilegível(is) nos NSU 000000000000002", "000000000000002", true, {{chaveB, dfe::Situacao::Resumo}},
       {"000000000000002"}},
      {"NsuParaTras",
       [a](auto&) { return Responder(Resposta(138, "5", "200", {Doc("5", "procNFe_v4.00.xsd", a)})); }, 2,
       "que não avança", "000000000000100", true, {}, {}, true},
      {"Redirecionamento",
       [](const teste::ServicoHostil& s) {
         Plano p;
         p.status = 302;
         // Points back at this same server, so a client that followed it would show up as a second
         // request in Pedidos().
         p.cabecalhos = "Location: " + s.Url("/outro") + "\r\n";
         return p;
       },
       2, "redirecionamento"},
      {"FalhaSoap",
       [](auto&) {
         // Also HTTP 500, like the next case, but here the reason inside the SOAP fault must reach
         // the operator.
         return Responder("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                          "<soap:Reason><soap:Text>Servico em manutencao</soap:Text></soap:Reason></soap:Fault></soap:Body>"
                          "</soap:Envelope>",
                          500);
       },
       2, "sem o retorno esperado (Servico em manutencao)"},
      {"Http500", [](auto&) { return Responder("<html><body>Internal Server Error</body></html>", 500); }, 2,
       "erro HTTP 500"},
  };
}

// Shares its name with the server class, which therefore has to be written teste::ServicoHostil
// inside the tests.
class ServicoHostil : public ::testing::TestWithParam<Caso> {};

TEST_P(ServicoHostil, TerminaNoPrazoSemGuardarNadaErrado) {
  const Caso& caso = GetParam();
  const auto& c = teste::Certificados();
  teste::BancoDeTeste banco(app::Motor::SQLite);
  {
    // The inner scope closes this connection before the child opens the same database.
    auto conexao = banco.Conectar("preparo");
    app::CriarBancoVazio(*conexao);
    dfe::Repositorio repo(*conexao);
    repo.GarantirTabelas();
    if (caso.nsuInicial100) {
      // The row is written under a lease held by "teste", which is released afterwards so that the
      // child can take it.
      ASSERT_TRUE(repo.TomarControle(c.cnpj, "teste", dfe::AgoraUtc(), dfe::AgoraUtc() + 60));
      dfe::Controle k = *repo.LerControle(c.cnpj);
      k.ultNSU = dfe::Nsu15("100");
      ASSERT_TRUE(repo.GravarControle(k, "teste"));
      repo.LiberarControle(c.cnpj, "teste");
    }
  }
  teste::ServicoHostil servico;
  servico.DefinirPlano([&](const std::string&) { return caso.plano(servico); });
  const std::string pasta = banco.Pasta() + "/trabalho";
  fs::create_directories(pasta);
  const auto fim = Filho(Args(banco.Local(), servico), pasta).Esperar();

  EXPECT_EQ(fim.codigo, caso.saida) << fim.texto;
  EXPECT_THAT(fim.texto, HasSubstr(caso.mensagem));
  // Exactly one line of output: a second message or a stack trace would fail here.
  EXPECT_EQ(std::count(fim.texto.begin(), fim.texto.end(), '\n'), 1) << fim.texto;
  EXPECT_LE(fim.segundos, kTempoLimite + 2.0) << fim.texto;
  EXPECT_GT(fim.picoMb, 0);
  EXPECT_LT(fim.picoMb, 256) << fim.texto;
  EXPECT_EQ(servico.Pedidos(), 1);  // never the same distNSU twice, never a redirect followed
  EXPECT_TRUE(fs::is_empty(pasta));
  // Where the path-shaped key of ChavesRuinsEHostis would lead if it were used as a file name.
  EXPECT_FALSE(fs::exists("/tmp/korvane-hostil" + ChaveDe(kNotaB).substr(0, 14)));

  auto conexao = banco.Conectar("conferencia");
  dfe::Repositorio repo(*conexao);
  const auto controle = repo.LerControle(c.cnpj);
  ASSERT_TRUE(controle);
  EXPECT_EQ(controle->ultNSU, caso.ultNSU);
  // An hour is 3600 s; the 100 s of slack cover the time between the child's write and this check.
  if (caso.espera) EXPECT_GT(controle->proximaConsulta, dfe::AgoraUtc() + 3500);
  else EXPECT_EQ(controle->proximaConsulta, 0);
  const app::Valor dono = conexao->ValorUnico("SELECT DONO FROM DFE_CONTROLE WHERE CNPJ = ?", {c.cnpj});
  EXPECT_TRUE(dono.Nulo() || std::get<std::string>(dono.dado()).empty());  // the lease was given back

  const auto docs = repo.Documentos(c.cnpj);
  // With the count equal and each expected key found below, nothing beyond the expected documents
  // can be stored.
  ASSERT_EQ(docs.size(), caso.guardadas.size());
  for (const auto& [chave, situacao] : caso.guardadas) {
    const auto d = repo.Buscar(c.cnpj, chave);
    ASSERT_TRUE(d) << chave;
    EXPECT_EQ(d->situacao, situacao);
    // B is the only note the cases leave as a summary, so its text can be compared directly; a
    // forged note stored over it would show.
    if (situacao == dfe::Situacao::Resumo) {
      EXPECT_EQ(d->xml, teste::ResumoDe(teste::Fixture(kNotaB)));
    }
  }
  std::vector<std::string> ilegiveis;
  for (const auto& i : repo.Ilegiveis(c.cnpj)) {
    ilegiveis.push_back(i.nsu);
    EXPECT_FALSE(i.motivo.empty());
  }
  // Compares the order too: the list must come back by ascending NSU.
  EXPECT_EQ(ilegiveis, caso.ilegiveis);
}

// The name becomes part of the test's name, so nome must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, ServicoHostil, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A booking on another connection while a cycle waits on a silent service
// finishes at once: no transaction of the cycle is open meanwhile.
class LancamentoDuranteCiclo : public teste::TesteNosMotores {};

TEST_P(LancamentoDuranteCiclo, NaoEspera) {
  const auto& c = teste::Certificados();
  app::CriarBancoVazio(conexao());
  dfe::Repositorio repo(conexao());
  repo.GarantirTabelas();
  const std::string a = teste::Fixture(kNotaA);
  // The note is stored beforehand so that the booking below has a row to mark.
  ASSERT_TRUE(repo.Registrar(c.cnpj, {"1", "procNFe_v4.00.xsd", a, {}}, dfe::InterpretarDocumento({"1", "procNFe_v4.00.xsd", a, {}})));
  conexao().Executar("CREATE TABLE RESERVA_TESTE (N INTEGER)");

  teste::ServicoHostil servico;
  servico.DefinirPlano([](const std::string&) {
    auto p = Responder(Resposta(137, "0", "0"));
    // Even 100 bytes would take 20 s at this pace, well past the limit of 3 s, yet no single pause
    // is long: the limit has to cover the whole answer.
    p.msPorByte = 200;
    return p;
  });
  // An array and not a literal, because mkdtemp writes the final name into it.
  char modelo[] = "/tmp/korvane-dfe-lanc.XXXXXX";
  ASSERT_TRUE(mkdtemp(modelo));
  Filho filho(Args(banco_->Local(), servico, 3), modelo);
  // Waits up to 5 s for the request to arrive. Booking earlier would prove nothing, as the cycle
  // might not have reached the network yet.
  for (int i = 0; i < 500 && servico.Pedidos() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(servico.Pedidos(), 1);

  const auto inicio = std::chrono::steady_clock::now();
  {
    app::Transacao t(conexao());
    conexao().Executar("INSERT INTO RESERVA_TESTE (N) VALUES (?)", {1});
    repo.MarcarLancada(c.cnpj, ChaveDe(kNotaA));
    t.Confirmar();
  }
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  // A booking blocked until the cycle gave up would take about 3 s, so 1 s tells the two apart.
  EXPECT_LT(segundos, 1.0);

  const auto fim = filho.Esperar();
  fs::remove_all(modelo);
  EXPECT_EQ(fim.codigo, 2) << fim.texto;
  EXPECT_THAT(fim.texto, HasSubstr("tempo limite"));
  EXPECT_LE(fim.segundos, 5.0);
  // Read after the child has ended: the cycle's own closing writes must not undo the booking.
  EXPECT_EQ(repo.Buscar(c.cnpj, ChaveDe(kNotaA))->situacao, dfe::Situacao::Lancada);
}

KORVANE_NOS_MOTORES(LancamentoDuranteCiclo);

}  // namespace

namespace {

// Each way the TLS handshake fails gets its own message, saying what to check.
TEST(FalhaTls, UmaMensagemPorCausa) {
  const auto& c = teste::Certificados();
  teste::ServicoHostil certo, outroNome(/*outroNome=*/true);
  teste::ServicoSimulado exigente;  // asks for a certificate of its authority
  const auto loja = dfe::Certificado::Abrir(c.lojaPfx, c.senha);
  const auto estranho = dfe::Certificado::Abrir(c.estranhoPfx, c.senha);
  // Holds the certificate by reference; loja and estranho are declared before the table and
  // outlive it.
  struct CasoTls {
    const char* nome;
    const dfe::Certificado& certificado;
    std::string autoridades, url, mensagem;
  };
  // Each row spoils one thing: the certificate we present, the authorities we accept, or the name
  // the server answers under.
  const CasoTls casos[] = {
      {"recusou o nosso", estranho, c.caPem, exigente.UrlDistribuicao(), "O serviço recusou o certificado da loja"},
      {"autoridade desconhecida", loja, "", certo.Url(), "não é de uma autoridade confiável"},
      {"outro nome", loja, c.caPem, outroNome.Url(), "é de outro endereço"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto transporte = dfe::CriarTransporteTls(caso.certificado, caso.autoridades, 10);
    try {
      // Must throw ErroComunicacao. A handshake that passes is recorded as a failure without
      // stopping the loop, so the remaining causes are still tried.
      transporte->Postar(caso.url, dfe::kAcaoDistribuicao, "<x/>");
      ADD_FAILURE() << "the handshake passed";
    } catch (const dfe::ErroComunicacao& e) {
      EXPECT_THAT(e.what(), HasSubstr(caso.mensagem));
    }
  }
}

}  // namespace
