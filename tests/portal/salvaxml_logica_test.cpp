// The portal window's logic with a scripted browser, screen and import
// window: commands, key and captcha checks, the table of completed
// documents, the capture and the hand-off of the converted invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "nfe/Erro.h"
#include "portal/LogicaSalvaXML.h"

using namespace portal;
namespace fs = std::filesystem;

namespace {

// A valid key (SP, 2015-03, CNPJ 12.345.678/0001-95, model 55).
constexpr const char* kChave = "35150312345678000195550010000001231000000012";

// One log shared by the false browser, screen and import window. Since the three write to the same
// list, a test can check the order of steps across them, which separate lists could not show.
struct Registro {
  std::vector<std::string> eventos;
  void operator()(std::string e) { eventos.push_back(std::move(e)); }
  bool Tem(const std::string& e) const { return std::find(eventos.begin(), eventos.end(), e) != eventos.end(); }
  std::string Texto() const {
    std::ostringstream s;
    for (const auto& e : eventos) s << e << " | ";
    return s.str();
  }
};

// Loads nothing and calls nobody back. A test sets the public fields to describe the page and then
// reports it through DocumentoCompleto itself, so it decides when a page arrives.
class NavegadorFalso : public NavegadorPortal {
 public:
  explicit NavegadorFalso(Registro& r) : r_(r) {}
  std::string endereco;
  // An empty string is a page with an empty body; no value is a page without a body, which the
  // logic must not convert.
  std::optional<std::string> corpo = "";
  bool documento = true;
  std::string motivo;
  bool falharImagem = false;
  // Makes the submission throw during the call. A failure that comes later goes through aoFalhar
  // instead.
  bool falharEnvioJa = false;
  std::vector<std::pair<std::string, std::string>> valores;
  std::string botao;
  std::function<void(const std::string&)> aoFalhar;

  // Only logs the request; endereco changes when a test sets it.
  void Navegar(const std::string& e) override { r_("navegar " + e); }
  void LimparCache() override { r_("limpar cache"); }
  bool TemDocumento() const override { return documento; }
  std::string EnderecoAtual() const override { return endereco; }
  std::optional<std::string> CorpoHTML() const override { return corpo; }
  std::string MotivoFalha() const override { return motivo; }
  void SalvarImagem(const RecorteImagem& recorte, const std::string& arquivo) override {
    // Checked for each image, before the planned failure, so a wrong clipping area shows in all
    // the tests that reach this point.
    EXPECT_EQ(recorte.origem, (Retangulo{150, 420, 390, 600}));
    if (falharImagem) throw nfe::Erro("falhou");
    r_("imagem " + arquivo);
  }
  void PreencherEClicar(const std::vector<std::pair<std::string, std::string>>& v, const std::string& b,
                        std::function<void(const std::string&)> f) override {
    // Throws before anything is stored or logged, so "enviar" in the log means that the form was
    // accepted.
    if (falharEnvioJa) throw nfe::Erro("sem documento");
    valores = v;
    botao = b;
    // Kept so that a test can report the failure after SalvarXML has returned, as a page would.
    aoFalhar = std::move(f);
    r_("enviar");
  }

 private:
  Registro& r_;
};

// The strings stand for the window's input fields: tests type by assigning them and read back what
// the logic wrote. Text setters and progress are stored without a log entry, so exact comparisons
// of the log cover the other actions alone.
class TelaFalsa : public TelaSalvaXML {
 public:
  explicit TelaFalsa(Registro& r) : r_(r) {}
  std::string chave, captcha, capturado;
  std::vector<std::vector<std::string>> mensagens;
  EstadoProgresso progresso;

  std::string TextoChave() const override { return chave; }
  void DefinirTextoChave(const std::string& t) override { chave = t; }
  std::string TextoCaptcha() const override { return captcha; }
  void DefinirTextoCaptcha(const std::string& t) override { captcha = t; }
  void Focar(CampoSalvaXML c) override { r_(c == CampoSalvaXML::Chave ? "foco chave" : "foco captcha"); }
  void CarregarImagem(const std::string& a) override { r_("mostrar imagem " + a); }
  void LimparImagem() override { r_("limpar imagem"); }
  void DefinirTextoCapturado(const std::string& t) override { capturado = t; }
  void MostrarXML(const std::string& a) override { r_("xml " + a); }
  void MostrarProgresso(const EstadoProgresso& e) override { progresso = e; }
  void MensagemErro(std::string_view titulo, const std::vector<std::string>& linhas) override {
    EXPECT_EQ(titulo, "ATENÇÃO");
    // The log gets just "mensagem"; the lines are kept here, and the list grows until a test
    // clears it.
    mensagens.push_back(linhas);
    r_("mensagem");
  }
  void Mensagem(std::string_view t) override { r_("caixa " + std::string(t)); }
  void MostrarErro(std::string_view t) override { r_("erro " + std::string(t)); }
  void Fechar() override { r_("fechar"); }
  // There is no event queue to run in a test.
  void ProcessarEventos() override {}

 private:
  Registro& r_;
};

class DestinoFalso : public DestinoXMLPortal {
 public:
  explicit DestinoFalso(Registro& r) : r_(r) {}
  std::string copia, gerado;
  // Keeps both paths for comparison and logs the moment, so the hand-off can be placed before the
  // closing of the window.
  void EntregarXML(const std::string& c, const std::string& g) override {
    copia = c;
    gerado = g;
    r_("entregar");
  }
  void LigarTemporizador() override { r_("temporizador"); }

 private:
  Registro& r_;
};

// Gives each test its own folder and joins the logic to the false browser, screen and import
// window. Tests usually call Enviar, which loads the consultation page and submits, then Chegar
// with the address of the portal's answer, and then look at the log, the messages and the files.
class SalvaXMLLogica : public ::testing::Test {
 protected:
  SalvaXMLLogica() {
    // The test's name is part of the path, so different tests do not share files; leftovers of an
    // earlier run are removed first.
    pasta_ =
        fs::temp_directory_path() / ("salvaxml_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    config_.host = "portal.teste";
    config_.pasta = pasta_.string();
  }
  ~SalvaXMLLogica() override { fs::remove_all(pasta_); }

  // Creates the logic on first use, so a test can prepare the fields of the browser and the screen
  // before the consultation starts. Later calls return the same object and do not start it again.
  LogicaSalvaXML& Logica() {
    if (!logica_) {
      logica_ = std::make_unique<LogicaSalvaXML>(
          config_, nav_, tela_, &destino_,
          [this](std::string_view pagina, const std::string& pasta) { return Converter(pagina, pasta); });
      logica_->IniciarConsulta();
    }
    return *logica_;
  }
  std::string Converter(std::string_view pagina, const std::string& pasta) {
    // Stored before the planned failure, so the text received is known in both cases.
    paginaConvertida_ = std::string(pagina);
    if (falharConversao_) throw nfe::ErroConversao("'' não é uma data válida");
    // Replaces the first four characters of the key with "9999", so the generated file and the
    // copy named after the key cannot be confused. The folder must already end in a slash.
    const std::string arquivo = pasta + "9999" + std::string(kChave).substr(4) + "-nfe.xml";
    // The running number tells which conversion wrote a file: the first one writes "<NFe>1</NFe>".
    std::ofstream(arquivo) << "<NFe>" << ++conversoes_ << "</NFe>";
    return arquivo;
  }
  // The consultation page loaded and the operator typed key and answer.
  void PaginaCarregada() {
    nav_.endereco = config_.PaginaConsulta();
    Logica().DocumentoCompleto();
  }
  void Enviar(const std::string& chave = kChave, const std::string& captcha = "K7Q2") {
    // The page comes first: the first call to Logica() starts the consultation, which empties the
    // captcha field, and before the page is loaded nothing would be submitted.
    PaginaCarregada();
    tela_.chave = chave;
    tela_.captcha = captcha;
    Logica().SalvarXML();
  }
  void Chegar(const std::string& endereco) {
    nav_.endereco = endereco;
    Logica().DocumentoCompleto();
  }
  static std::string Ler(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  fs::path pasta_;
  ConfiguracaoPortal config_;
  // Declared before the three objects below because they take a reference to it when they are
  // built.
  Registro reg_;
  NavegadorFalso nav_{reg_};
  TelaFalsa tela_{reg_};
  DestinoFalso destino_{reg_};
  // Comes after the settings and the objects it refers to, so it is destroyed before them.
  std::unique_ptr<LogicaSalvaXML> logica_;
  std::string paginaConvertida_;
  bool falharConversao_ = false;
  int conversoes_ = 0;
};

}  // namespace

TEST_F(SalvaXMLLogica, AberturaCarregaAConsultaComCacheLimpo) {
  tela_.captcha = "velho";
  Logica();
  // The whole log is compared: the cache is cleared before the page is requested, and nothing else
  // happens.
  EXPECT_EQ(reg_.eventos, (std::vector<std::string>{"limpar cache", "navegar " + config_.PaginaConsulta()}));
  EXPECT_EQ(tela_.captcha, "");
  EXPECT_EQ(Logica().Estado(), (Comandos{false, false, true, false}));

  // Before the page is there, "Salvar XML" submits nothing.
  tela_.chave = kChave;
  tela_.captcha = "K7Q2";
  // Key and captcha are filled in, so the page that has not arrived is the only reason left for
  // not submitting.
  Logica().SalvarXML();
  EXPECT_FALSE(reg_.Tem("enviar"));

  PaginaCarregada();
  EXPECT_TRUE(Logica().Estado().consultar);
  EXPECT_TRUE(reg_.Tem("imagem " + config_.PastaDados() + "captcha2.jpg"));
  // The same file is saved by the browser and then shown by the screen, so both must use one path.
  EXPECT_TRUE(reg_.Tem("mostrar imagem " + config_.PastaDados() + "captcha2.jpg"));
}

TEST_F(SalvaXMLLogica, ChaveComPontuacaoEEnvioDoFormulario) {
  Enviar("3515 0312.3456 7800-0195 5500 1000 0001 2310 0000 0012", " a ");
  // Spaces, dots and the hyphen are removed and the result goes back into the field. The captcha
  // is submitted exactly as typed, with its spaces.
  EXPECT_EQ(tela_.chave, kChave);
  EXPECT_TRUE(fs::is_directory(pasta_ / "XML Compras"));
  EXPECT_EQ(nav_.valores, (std::vector<std::pair<std::string, std::string>>{
                              {"ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta", kChave},
                              {"ctl00$ContentPlaceHolder1$txtCaptcha", " a "}}));
  EXPECT_EQ(nav_.botao, "ctl00$ContentPlaceHolder1$btnConsultar");
  // All the commands are off while the portal's answer is awaited.
  EXPECT_EQ(Logica().Estado(), Comandos{});
  EXPECT_TRUE(tela_.mensagens.empty());
}

TEST_F(SalvaXMLLogica, ChaveComCNPJAlfanumerico) {
  // A lower-case letter is named, not silently dropped.
  Enviar("35260712abc34501DE35550010000001231000000017", "K7Q2");
  EXPECT_FALSE(reg_.Tem("enviar"));
  ASSERT_EQ(tela_.mensagens.size(), 1u);
  // Positions count from one: "35260712" takes the first eight, so the "a" is the ninth. This
  // refusal has a second line with the reason, which those in the next test do not have.
  EXPECT_EQ(tela_.mensagens[0],
            (std::vector<std::string>{"Chave Inválida!",
                                      "Chave de acesso \"35260712abc34501DE35550010000001231000000017\": a letra "
                                      "\"a\" na posição 9 está em minúscula; as letras de uma chave de acesso são "
                                      "maiúsculas"}));
  EXPECT_EQ(reg_.eventos.back(), "foco chave");

  // In upper case it is a key (check digit worked out in
  // tests/nfe/funcoes_chave_test.cpp), submitted with its letters.
  const std::string chave = "35260712ABC34501DE35550010000001231000000017";
  // Messages pile up, so the earlier refusal has to go before the check for none.
  tela_.mensagens.clear();
  Enviar("3526 0712 ABC3 4501 DE35 5500 1000 0001 2310 0000 0017", "K7Q2");
  EXPECT_EQ(tela_.chave, chave);
  EXPECT_TRUE(tela_.mensagens.empty());
  EXPECT_EQ(nav_.valores, (std::vector<std::pair<std::string, std::string>>{
                              {"ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta", chave},
                              {"ctl00$ContentPlaceHolder1$txtCaptcha", "K7Q2"}}));
}

TEST_F(SalvaXMLLogica, ChaveOuCaptchaRecusadosNaoEnviamNada) {
  const struct {
    std::string chave, captcha, mensagem, foco;
  } casos[] = {
      {"35150312345678000195550010000001231000000013", "K7Q2", "Chave Inválida!", "foco chave"},  // check digit
      {"3515031234567800019555001000000123100000001", "K7Q2", "Chave Inválida!", "foco chave"},   // 43 digits
      {"", "K7Q2", "Chave Inválida!", "foco chave"},
      {kChave, "  \t", "Digite o Valor da Imagem!", "foco captcha"},
  };
  // The cases share one window, so log and messages are cleared each time; Enviar loads the page
  // again before it submits.
  for (const auto& c : casos) {
    reg_.eventos.clear();
    tela_.mensagens.clear();
    Enviar(c.chave, c.captcha);
    EXPECT_FALSE(reg_.Tem("enviar")) << c.chave;
    ASSERT_EQ(tela_.mensagens.size(), 1u);
    EXPECT_EQ(tela_.mensagens[0], std::vector<std::string>{c.mensagem});
    // The focus comes last, on the field to be corrected, and Salvar stays enabled for another
    // try.
    EXPECT_EQ(reg_.eventos.back(), c.foco);
    EXPECT_TRUE(Logica().Estado().salvar);
  }
}

TEST_F(SalvaXMLLogica, FalhaAoEnviarLiberaNovaConsulta) {
  nav_.falharEnvioJa = true;
  PaginaCarregada();
  tela_.chave = kChave;
  tela_.captcha = "x";
  // The exception reaches the caller, yet the commands have already changed, so the operator is
  // not left with a window where everything is off.
  EXPECT_THROW(Logica().SalvarXML(), nfe::Erro);
  EXPECT_EQ(Logica().Estado(), (Comandos{false, false, false, true}));

  // A failure the page reports later (an element missing).
  nav_.falharEnvioJa = false;
  Logica().NovaConsulta();
  Enviar();
  // Calling an empty std::function would throw, hence the fatal check first.
  ASSERT_TRUE(nav_.aoFalhar);
  nav_.aoFalhar("Elemento não encontrado");
  EXPECT_TRUE(Logica().Estado().novaConsulta);
  EXPECT_EQ(reg_.eventos.back(), "erro Elemento não encontrado");
}

TEST_F(SalvaXMLLogica, RespostasDoPortal) {
  Enviar();
  reg_.eventos.clear();

  Chegar(config_.PaginaVisualizacao());
  // The visualisation page is no error: it leads on to the printable version without a message.
  EXPECT_EQ(reg_.eventos.back(), "navegar " + config_.PaginaImpressao());
  EXPECT_TRUE(tela_.mensagens.empty());

  Chegar(config_.PaginaInexistente());
  ASSERT_EQ(tela_.mensagens.size(), 1u);
  EXPECT_EQ(tela_.mensagens[0], std::vector<std::string>{"NF-e INEXISTENTE na base nacional, favor consultar esta "
                                                         "NF-e no site da SEFAZ de origem."});
  EXPECT_EQ(reg_.eventos.back(), "limpar imagem");
  EXPECT_EQ(Logica().Estado(), (Comandos{false, true, false, true}));

  // The printable page is no answer the window knows.
  Chegar(config_.PaginaImpressao());
  EXPECT_EQ(tela_.mensagens.back(), (std::vector<std::string>{"Erro Carregando XML!", config_.PaginaImpressao()}));

  // A page the browser could not load, even under a known address.
  Logica().NovaConsulta();
  nav_.endereco = config_.PaginaConsulta();
  // false says that the load failed. The address is the right one, so this shows that the result
  // of the load is checked before the address.
  Logica().DocumentoCompleto(false);
  EXPECT_EQ(tela_.mensagens.back(), (std::vector<std::string>{"Erro Carregando XML!", config_.PaginaConsulta()}));
  EXPECT_TRUE(Logica().Estado().novaConsulta);

  // With the network's reason when the browser knows it.
  nav_.motivo = "Sem acesso ao portal: o computador está sem conexão com a internet (net::ERR_INTERNET_DISCONNECTED)";
  // The browser's reason becomes a third line; with an empty reason the message has two.
  Logica().DocumentoCompleto(false);
  EXPECT_EQ(tela_.mensagens.back(),
            (std::vector<std::string>{"Erro Carregando XML!", config_.PaginaConsulta(), nav_.motivo}));
}

TEST_F(SalvaXMLLogica, ConsultaComIdentificadorEscapadoRecomeca) {
  Enviar();
  reg_.eventos.clear();
  // The browser writes the escape in capitals.
  std::string escapada = config_.PaginaConsultaEscapada();
  // Turns the final "%3d" into "%3D". The address is recognised all the same, because case does
  // not count inside an escape.
  escapada.replace(escapada.size() - 3, 3, "%3D");
  Chegar(escapada);
  EXPECT_EQ(tela_.mensagens.back(), (std::vector<std::string>{"Erro Carregando XML!", "Tente Novamente!"}));
  // The consultation starts again by itself: the old image goes, the cache is cleared, the page is
  // requested, and the focus waits on the captcha, since the key can be used again.
  const std::vector<std::string> fim(reg_.eventos.end() - 4, reg_.eventos.end());
  EXPECT_EQ(fim, (std::vector<std::string>{"limpar imagem", "limpar cache", "navegar " + config_.PaginaConsulta(),
                                           "foco captcha"}));
  EXPECT_EQ(Logica().Estado(), (Comandos{false, false, true, false}));
}

TEST_F(SalvaXMLLogica, PaginaDeResultadoGeraCopiaEEntrega) {
  // An earlier copy of the same key is replaced.
  fs::create_directories(pasta_ / "XML Compras");
  std::ofstream(pasta_ / "XML Compras" / (std::string(kChave) + "-nfe.xml")) << "antigo";

  Enviar();
  // The copy must be named after the key that was submitted, not after what the field holds when
  // the answer arrives.
  tela_.chave = "editada depois do envio";
  nav_.corpo =
      "<div>Chave de acesso<span>3515</span></div>\n<script>\nfunction x() {}\n</script>\n<p>Número&nbsp;12</p>";
  reg_.eventos.clear();
  Chegar(config_.PaginaResultado());

  // The converter gets the captured text, without tags and script, and the screen shows that same
  // text.
  EXPECT_EQ(paginaConvertida_, "Chave de acesso3515\r\nNúmero12\r\n");
  EXPECT_EQ(tela_.capturado, paginaConvertida_);
  const fs::path copia = pasta_ / "XML Compras" / (std::string(kChave) + "-nfe.xml");
  // The content shows two things: the old copy was replaced, and the page was converted once.
  EXPECT_EQ(Ler(copia), "<NFe>1</NFe>");
  EXPECT_EQ(destino_.copia, fs::absolute(copia).string());
  EXPECT_EQ(destino_.gerado, Logica().ArquivoXMLGerado());
  EXPECT_EQ(fs::path(destino_.gerado).parent_path(), pasta_);
  // Hand-off, then the window closes, then the import window's timer.
  const std::vector<std::string> fim(reg_.eventos.end() - 5, reg_.eventos.end());
  EXPECT_EQ(
      fim, (std::vector<std::string>{"limpar imagem", "xml " + destino_.gerado, "entregar", "fechar", "temporizador"}));
  EXPECT_EQ(Logica().Estado(), (Comandos{true, true, false, true}));
}

TEST_F(SalvaXMLLogica, FalhasNaConversaoOuNaCopiaNaoEntregamNada) {
  falharConversao_ = true;
  Enviar();
  // The conversion error leaves DocumentoCompleto unchanged in type, and neither the hand-off nor
  // the closing happens.
  EXPECT_THROW(Chegar(config_.PaginaResultado()), nfe::ErroConversao);
  EXPECT_FALSE(reg_.Tem("fechar"));
  EXPECT_FALSE(reg_.Tem("entregar"));

  // "XML Compras" is a file: the folder cannot be made, the copy fails.
  falharConversao_ = false;
  Logica().IniciarConsulta();
  // The submission above created this folder; it has to go before a file can take its name.
  fs::remove_all(pasta_ / "XML Compras");
  std::ofstream(pasta_ / "XML Compras") << "x";
  // Submitting still works with the folder blocked; the failure appears when the copy is written.
  Enviar();
  EXPECT_THROW(Chegar(config_.PaginaResultado()), nfe::Erro);
  EXPECT_FALSE(reg_.Tem("entregar"));
  EXPECT_FALSE(reg_.Tem("fechar"));

  // A result page with no body is no page to convert.
  fs::remove(pasta_ / "XML Compras");
  Logica().IniciarConsulta();
  Enviar();
  // With no body the result page is treated like an unknown answer: a message with its address,
  // and no exception.
  nav_.corpo.reset();
  Chegar(config_.PaginaResultado());
  EXPECT_EQ(tela_.mensagens.back(), (std::vector<std::string>{"Erro Carregando XML!", config_.PaginaResultado()}));
  EXPECT_FALSE(reg_.Tem("entregar"));
}

TEST_F(SalvaXMLLogica, ImagemDoCaptcha) {
  Logica();
  nav_.documento = false;
  reg_.eventos.clear();
  Logica().MostrarImagem();
  // Without a document there is no image to fetch, and the call does nothing, not even show a
  // message.
  EXPECT_TRUE(reg_.eventos.empty());

  nav_.documento = true;
  nav_.falharImagem = true;
  Logica().MostrarImagem();
  // The browser's error does not escape: it becomes a plain message box, and no image is shown.
  EXPECT_EQ(reg_.eventos,
            (std::vector<std::string>{"caixa Erro ao carregar imagem,\nVisualize a imagem pelo Site ...."}));
}
