// The logic of the "Notas Recebidas" window against the mock services over
// real TLS, on both engines: the list and its filter, a query refused
// locally while waiting (no request, no password asked), ciência for several
// summaries at once, the complete invoice written for the import, and the
// password's paths (asked once, taken from the environment, wrong, given up).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QTemporaryDir>

#include "CertificadosTeste.h"
#include "RespostasTeste.h"
#include "ServicoSimulado.h"
#include "app/Consulta.h"
#include "dfe/NotasRecebidas.h"
#include "dfe/Repositorio.h"
#include "nfe/Erro.h"
#include "tests/app/BancoDeTeste.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

using teste::kNotaA;
using teste::kNotaB;
using teste::kNotaC;
using teste::ChaveDe;

// Drives the window's logic without a window. The certificate password, the environment and the
// clock reach it through callbacks that read this fixture's members, so a test plays the user by
// changing senha_, senhaAmbiente_ or agora_ between calls. The database, the output folder and the
// mock service are shared by every session that a test creates with Nova.
class NotasRecebidas : public teste::TesteNosMotores {
 protected:
  void SetUp() override {
    teste::TesteNosMotores::SetUp();
    teste::GarantirAplicacao();
    const auto& c = teste::Certificados();
    cfg_.certificado = c.lojaPfx;
    cfg_.uf = "35";
    cfg_.ca = c.caPem;
    cfg_.urlDistribuicao = servico_.UrlDistribuicao();
    cfg_.urlEvento = servico_.UrlEvento();
    cfg_.tempoLimiteSegundos = 20;
    senha_ = c.senha;
    logica_ = Nova(cfg_);
  }
  void TearDown() override {
    EXPECT_THAT(servico_.Falhas(), IsEmpty());
    // The logic was built over conexao(), so it is released before the base class tears down.
    logica_.reset();
    teste::TesteNosMotores::TearDown();
  }
  // A second call gives a new session over the same database, as if the program had been opened
  // again: stored documents and waits are there, but no certificate is open yet.
  std::unique_ptr<dfe::NotasRecebidas> Nova(const dfe::Configuracao& cfg) {
    return std::make_unique<dfe::NotasRecebidas>(
        conexao(), cfg, pasta_.path().toStdString(),
        [this]() -> std::optional<std::string> {
          // Counts every time the password is asked for, even when senha_ is empty and the answer
          // is to give up.
          ++pedidosSenha_;
          return senha_;
        },
        [this](const char* nome) -> const char* {
          // Answers only for the password variable, and with null when senhaAmbiente_ is empty.
          // The pointer refers to the member's own text, so it holds only while that member is
          // unchanged.
          return std::string(nome) == dfe::kVariavelSenha && senhaAmbiente_ ? senhaAmbiente_->c_str() : nullptr;
        },
        [this] { return agora_; });
  }
  // A summary of A, the complete B and C, and C's cancellation.
  void Enfileirar138() {
    const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), c = teste::Fixture(kNotaC);
    servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "4", "4",
                                       {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                        {"2", "procNFe_v4.00.xsd", b},
                                        {"3", "procNFe_v4.00.xsd", c},
                                        {"4", "resEvento_v1.01.xsd", teste::CancelamentoDe(c)}}));
  }
  static std::vector<std::string> Chaves(const std::vector<dfe::Documento>& docs) {
    std::vector<std::string> r;
    for (const auto& d : docs) r.push_back(d.chave);
    return r;
  }

  teste::ServicoSimulado servico_;
  QTemporaryDir pasta_;
  dfe::Configuracao cfg_;
  // An empty value means that the user gave up at the password prompt.
  std::optional<std::string> senha_;
  std::optional<std::string> senhaAmbiente_;
  int pedidosSenha_ = 0;
  std::int64_t agora_ = 1772452800;  // 2026-03-02 12:00 UTC
  std::unique_ptr<dfe::NotasRecebidas> logica_;
};

TEST_P(NotasRecebidas, ConsultaListaFiltraESoConsultaDeNovoNoHorarioPermitido) {
  Enfileirar138();
  const auto r = logica_->ConsultarAgora();
  EXPECT_TRUE(r.ok) << r.mensagem;
  // Four documents were received but three invoices are listed, because the cancellation changes C
  // and does not appear as an item.
  EXPECT_THAT(r.mensagem, HasSubstr("4 documento(s) recebido(s)"));
  EXPECT_THAT(Chaves(logica_->Documentos()),
              UnorderedElementsAre(ChaveDe(kNotaA), ChaveDe(kNotaB), ChaveDe(kNotaC)));
  EXPECT_THAT(Chaves(logica_->Documentos(dfe::Situacao::Completa)), ElementsAre(ChaveDe(kNotaB)));
  EXPECT_THAT(Chaves(logica_->Documentos(dfe::Situacao::Cancelada)), ElementsAre(ChaveDe(kNotaC)));
  EXPECT_THAT(logica_->Documentos(dfe::Situacao::Lancada), IsEmpty());

  // ultNSU reached maxNSU: an hour of wait, said without a request.
  agora_ += 1800;
  const auto cedo = logica_->ConsultarAgora();
  EXPECT_FALSE(cedo.ok);
  EXPECT_THAT(cedo.mensagem, HasSubstr("a partir de " + dfe::HoraLocal(agora_ - 1800 + 3600)));
  EXPECT_EQ(servico_.PedidosDistribuicao(), 1);
  EXPECT_EQ(pedidosSenha_, 1);  // the certificate stayed open

  // A new session with the CNPJ set knows the wait without the password.
  auto cfg = cfg_;
  cfg.cnpj = teste::Certificados().cnpj;
  auto outra = Nova(cfg);
  EXPECT_FALSE(outra->ConsultarAgora().ok);
  EXPECT_EQ(outra->Documentos().size(), 3u);
  EXPECT_EQ(servico_.PedidosDistribuicao(), 1);
  EXPECT_EQ(pedidosSenha_, 1);

  // Completes the 3600 seconds, so the same session may query again.
  agora_ += 1800;
  EXPECT_TRUE(logica_->ConsultarAgora().ok);  // nothing queued: 137
  // Only two requests in the whole test, the second continuing from the NSU 4 that the first one
  // stored.
  EXPECT_THAT(servico_.NsusPedidos(), ElementsAre("000000000000000", "000000000000004"));
}

TEST_P(NotasRecebidas, CienciaEmVariasDeUmaVezEImportarSoANotaCompleta) {
  const std::string a = teste::Fixture(kNotaA), b = teste::Fixture(kNotaB), c = teste::Fixture(kNotaC);
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "3", "3",
                                     {{"1", "resNFe_v1.01.xsd", teste::ResumoDe(a)},
                                      {"2", "resNFe_v1.01.xsd", teste::ResumoDe(b)},
                                      {"3", "procNFe_v4.00.xsd", c}}));
  ASSERT_TRUE(logica_->ConsultarAgora().ok);

  const auto m = logica_->ManifestarCiencia({ChaveDe(kNotaA), ChaveDe(kNotaB), ChaveDe(kNotaC)});
  EXPECT_TRUE(m.ok) << m.mensagem;
  EXPECT_THAT(m.mensagem, HasSubstr("registrada para 2 nota(s)"));
  EXPECT_THAT(m.mensagem, HasSubstr("1 nota(s) selecionada(s) não eram resumos"));
  EXPECT_THAT(servico_.ChavesManifestadas(), UnorderedElementsAre(ChaveDe(kNotaA), ChaveDe(kNotaB)));
  EXPECT_EQ(logica_->Documentos(dfe::Situacao::Manifestada).size(), 2u);
  // Nothing left to manifest: no request at all.
  const int eventos = servico_.PedidosEvento();
  EXPECT_FALSE(logica_->ManifestarCiencia({ChaveDe(kNotaA), ChaveDe(kNotaC)}).ok);
  EXPECT_EQ(servico_.PedidosEvento(), eventos);

  // Only the complete invoice is handed over, as received, under its key.
  const auto entrega = logica_->Importar(ChaveDe(kNotaC));
  EXPECT_EQ(entrega.chave, ChaveDe(kNotaC));
  EXPECT_EQ(entrega.caminho, QDir(pasta_.path()).filePath(QString::fromStdString(ChaveDe(kNotaC)) + "-nfe.xml").toStdString());
  EXPECT_EQ(teste::LerArquivo(entrega.caminho), c);
  // An invoice is the shop's business: only its user reads the file.
  EXPECT_EQ(std::filesystem::status(entrega.caminho).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A key names a file only when it is a key: never a path.
  for (const std::string& hostil : {"../../../../tmp/" + ChaveDe(kNotaC).substr(0, 28), "/tmp/" + ChaveDe(kNotaC).substr(5),
                                   ChaveDe(kNotaC).substr(0, 40) + "/../"}) {
    EXPECT_THROW(logica_->Importar(hostil), nfe::Erro) << hostil;
  }
  try {
    logica_->Importar(ChaveDe(kNotaA));
    ADD_FAILURE() << "a summary was handed over";
  } catch (const nfe::Erro& e) {
    EXPECT_THAT(e.what(), HasSubstr("ainda não chegou completa"));
  }
  EXPECT_THROW(logica_->Importar(std::string(44, '9')), nfe::Erro);

  // The complete invoices of A and B arrive; the import books C.
  agora_ += 3600;
  servico_.Enfileirar(teste::RetDist(138, "Documento(s) localizado(s)", "5", "5",
                                     {{"4", "procNFe_v4.00.xsd", a}, {"5", "procNFe_v4.00.xsd", b}}));
  ASSERT_TRUE(logica_->ConsultarAgora().ok);
  EXPECT_EQ(logica_->Documentos(dfe::Situacao::Completa).size(), 3u);
  logica_->MarcarLancada(ChaveDe(kNotaC));
  EXPECT_THAT(Chaves(logica_->Documentos(dfe::Situacao::Lancada)), ElementsAre(ChaveDe(kNotaC)));

  // What "Notas Lançadas" reads of the keys it lists; unknown keys are left out.
  const auto situacoes =
      dfe::Repositorio(conexao()).Situacoes({ChaveDe(kNotaC), ChaveDe(kNotaA), std::string(44, '9')});
  EXPECT_EQ(situacoes.size(), 2u);
  EXPECT_EQ(situacoes.at(ChaveDe(kNotaC)), dfe::Situacao::Lancada);
  EXPECT_EQ(situacoes.at(ChaveDe(kNotaA)), dfe::Situacao::Completa);
}

TEST_P(NotasRecebidas, CanceladaNaoEImportada) {
  Enfileirar138();
  ASSERT_TRUE(logica_->ConsultarAgora().ok);
  try {
    // C's complete XML did arrive, at NSU 3, so the refusal rests on the cancellation at NSU 4 and
    // not on missing content.
    logica_->Importar(ChaveDe(kNotaC));
    ADD_FAILURE() << "a cancelled invoice was handed over";
  } catch (const nfe::Erro& e) {
    EXPECT_THAT(e.what(), HasSubstr("cancelada pelo emitente"));
  }
  // The refusal must come before anything is written: no file may be left in the output folder.
  EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(NotasRecebidas, SenhaPedidaUmaVezOuDoAmbienteENuncaGuardada) {
  const auto& c = teste::Certificados();
  // Given up: nothing happens, no request.
  senha_.reset();
  // Giving up is an ordinary outcome, returned as ok = false with a message, whereas the wrong
  // password below throws nfe::Erro.
  const auto desistiu = logica_->ConsultarAgora();
  EXPECT_FALSE(desistiu.ok);
  EXPECT_THAT(desistiu.mensagem, HasSubstr("senha do certificado não foi informada"));
  EXPECT_THAT(logica_->Documentos(), IsEmpty());

  // Wrong: a clear message without the password typed; asked again next time.
  senha_ = "senha-errada-123";
  try {
    logica_->ConsultarAgora();
    ADD_FAILURE() << "a wrong password opened the certificate";
  } catch (const nfe::Erro& e) {
    EXPECT_THAT(e.what(), HasSubstr("Senha do certificado digital incorreta"));
    EXPECT_THAT(e.what(), Not(HasSubstr(*senha_)));
  }
  // Covers both attempts so far: neither the one given up nor the wrong password reached the
  // service.
  EXPECT_EQ(servico_.PedidosDistribuicao(), 0);

  senha_ = c.senha;
  Enfileirar138();
  const auto ok = logica_->ConsultarAgora();
  EXPECT_TRUE(ok.ok) << ok.mensagem;
  // One prompt for each attempt: given up, wrong, right. A failed password is not kept, so it had
  // to be asked for again.
  EXPECT_EQ(pedidosSenha_, 3);
  // Messages are gathered through the test and searched for the password together at the end. The
  // manifestation here runs on the certificate already open, so the count of prompts stays at 3.
  std::vector<std::string> textos = {desistiu.mensagem, ok.mensagem,
                                     logica_->ManifestarCiencia({ChaveDe(kNotaA)}).mensagem};

  // Unattended: the environment's password, never asked.
  auto cfg = cfg_;
  cfg.certificado = c.lojaPfx;
  senhaAmbiente_ = c.senha;
  auto ambiente = Nova(cfg);
  EXPECT_THAT(ambiente->Documentos(), IsEmpty());  // the CNPJ is not known before the certificate opens
  // Asking for the CNPJ makes the session open the certificate with the environment's password,
  // which is why the same list is empty on the line before and has three items on the next.
  EXPECT_EQ(ambiente->Cnpj(), c.cnpj);
  EXPECT_EQ(ambiente->Documentos().size(), 3u);
  EXPECT_EQ(pedidosSenha_, 3);

  // Missing file: says so.
  cfg.certificado = pasta_.filePath("nao-existe.pfx").toStdString();
  try {
    // The environment's password is still set, so the missing file is the only thing wrong, and
    // the message must name it.
    Nova(cfg)->ConsultarAgora();
    ADD_FAILURE() << "a missing certificate opened";
  } catch (const nfe::Erro& e) {
    textos.push_back(e.what());
    EXPECT_THAT(e.what(), HasSubstr("nao-existe.pfx"));
  }

  for (const auto& t : textos) EXPECT_THAT(t, Not(HasSubstr(c.senha)));
  EXPECT_THAT(servico_.Recebido(), Not(HasSubstr(c.senha)));
  // Looks at every column of every row in both tables, so a password stored in any field would be
  // found.
  for (const char* tabela : {"DFE_DOCUMENTO", "DFE_CONTROLE"}) {
    app::Consulta q(conexao());
    q.SetSQL(std::string("select * from ") + tabela);
    q.Open();
    for (; !q.Eof(); q.Next())
      for (int i = 0; i < q.FieldCount(); ++i) EXPECT_THAT(q.Fields(i).AsString(), Not(HasSubstr(c.senha))) << tabela;
  }
}

}  // namespace

KORVANE_NOS_MOTORES(NotasRecebidas);
