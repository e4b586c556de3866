// The road of an invoice from the file to the booking, on each engine: a
// file of several invoices booked one purchase each, the wrappers and
// protocols a file may come in, the file read and each document parsed
// once, and the program's hooks inside the booking's transaction.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "AmbienteImportacao.h"
#include "import/LeituraNotas.h"

using namespace importacao;
using namespace importacao::teste;

namespace {

// Drives the import window from choosing a file to booking, and checks the stored rows, the
// operator's messages and the summary handed to the booking hooks. Escolher reads a file and
// stages its first invoice in IMPORTA_XML; Importar books the staged invoice and stages the next
// one, and Pular moves on without booking. The window closes after the last invoice. The tests
// share the fixture's window, simulated operator and database, so the order of calls matters: the
// CFOP depends on the invoice staged at that moment, and a database dump is only comparable with
// one taken at the right step.
constexpr const char* kPernambuco = "v400_m55_proc_icms40_2dup.xml";
constexpr const char* kEnviNFe = "v310_m55_enviNFe_veiculo_icms60.xml";

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces only the first occurrence, and returns the text unchanged when `de` is absent.
std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  const std::size_t i = texto.find(de);
  if (i != std::string::npos) texto.replace(i, de.size(), para);
  return texto;
}

// From the first "<nfeProc" to the last "</nfeProc>": an invoice as it
// stands in a file.
std::string Envelope(const std::string& texto) {
  const std::size_t inicio = texto.find("<nfeProc");
  // The 10 is the length of "</nfeProc>", which keeps the closing tag in the result; text before
  // the first envelope and after the last is dropped.
  const std::size_t fim = texto.rfind("</nfeProc>") + 10;
  return texto.substr(inicio, fim - inicio);
}

class NotasDoArquivo : public AmbienteImportacao {
 protected:
  // The process id and the counter keep names apart between test processes and between calls in
  // one test. The unnamed stream is destroyed at the end of its statement, so the text is flushed
  // and the file closed before the path is returned.
  std::string Gravar(const std::string& nome, const std::string& texto) {
    const std::string caminho =
        ::testing::TempDir() + "/notas_" + std::to_string(::getpid()) + "_" + std::to_string(++arquivos_) + "_" + nome;
    std::ofstream(caminho, std::ios::binary) << texto;
    return caminho;
  }
  // The CFOP the state rule accepts for the staged invoice's issuer.
  void CFOPDaNota() {
    // Compares the issuer's state in the staged header with the shop's own: 1102 when they match,
    // 2102 otherwise. An invoice must already be staged, and the call is repeated when the next
    // one takes its place.
    janela->cfop = janela->TextoCabecalho("varUF") == dm->Parametros.FieldByName("UF").AsString() ? "1102" : "2102";
  }
  std::string Mensagens() {
    std::string r;
    for (const auto& m : operador.registros) r += m.tipo + ": " + m.texto + "\n";
    return r;
  }
  int arquivos_ = 0;
};

TEST_P(NotasDoArquivo, TresNotasNumArquivoSaoTresCompras) {
  const std::string textos[] = {Ler(Fixture(kPlotag)), Ler(Fixture(kSquareEnix)), Ler(Fixture(kPernambuco))};
  // Three whole documents one after the other, with no common root element around them.
  const std::string caminho = Gravar("tres.xml", textos[0] + "\n" + textos[1] + "\n" + textos[2]);
  // Every question of these samples is answered Yes.
  operador.aceitas = {"A ", "As "};
  std::vector<ResumoLancamento> vistos;
  // The summary is copied because the checks on it run after all three bookings are over.
  janela->AdicionarGancho([&](app::Conexao&, const ResumoLancamento& r) { vistos.push_back(r); });
  janela->Escolher(caminho);
  ASSERT_TRUE(operador.Textos("aviso").empty()) << Mensagens();
  struct Esperado {
    std::string numero;
    int itens, parcelas;
    double total;
  };
  const Esperado esperados[] = {{"992346", 5, 7, 689.91}, {"866051", 3, 1, 117.87}, {"001687", 3, 2, 5780.00}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    // rfind with position 0 is a prefix test: the label must begin "Nota 1 de 3 — nº " for the
    // first invoice.
    EXPECT_EQ(janela->NotaDoArquivo().rfind("Nota " + std::to_string(n + 1) + " de 3 — nº ", 0), 0u)
        << janela->NotaDoArquivo();
    // The staging table holds the current invoice alone: 5 rows, then 3, then 3, never a running
    // sum.
    EXPECT_EQ(Contar("IMPORTA_XML"), esperados[n].itens);
    CFOPDaNota();
    janela->Importar();
    ASSERT_TRUE(operador.Textos("erro").empty()) << Mensagens();
    ASSERT_EQ(janela->Lancadas(), n + 1) << Mensagens();
    // Only the booking of the third invoice closes the window; after the first two it stays open
    // with the next one staged.
    EXPECT_EQ(janela->Fechada(), n == 2);
  }
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(Contar("LCOMPRAS"), 3);
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 3);
  EXPECT_EQ(Contar("Log"), 3);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const Esperado& e = esperados[n];
    const ResumoLancamento& r = vistos[static_cast<std::size_t>(n)];
    EXPECT_EQ(r.numero, e.numero);
    // The purchase, its items and its instalments are looked up by invoice number together with
    // supplier code.
    const std::vector<app::Valor> chave = {app::Valor(e.numero), app::Valor(r.fornecedorCodigo)};
    EXPECT_DOUBLE_EQ(Numero("select TOT_NOTA from LCOMPRAS where NRO_NOTA = ? and COD_FORNEC = ?", chave), e.total);
    EXPECT_EQ(Numero("select count(*) from Compitem where NRO_NOTA = ? and COD_FORNEC = ?", chave), e.itens);
    EXPECT_EQ(Numero("select count(*) from Ctapagar where NRO_NOTA = ? and COD_FORNEC = ?", chave), e.parcelas);
    // The descending order brings up the last instalment, such as "992346/7" of seven. This is
    // text order, which works while an invoice has fewer than ten instalments: "/10" would sort
    // below "/9".
    EXPECT_EQ(Texto("select DOCUMENTO from Ctapagar where NRO_NOTA = ? and COD_FORNEC = ? order by DOCUMENTO desc",
                    chave),
              e.numero + "/" + std::to_string(e.parcelas));
    ASSERT_EQ(r.chaves.size(), 1u);
    EXPECT_EQ(Texto("select NRO_NOTA from NFE_IMPORTADA where CHAVE = ?", {app::Valor(r.chaves[0])}), e.numero);
    EXPECT_EQ(r.itens, e.itens);
    EXPECT_EQ(r.parcelas, e.parcelas);
    EXPECT_EQ(r.totalNota, nfe::Moeda(e.total));
    // The invoice as the file holds it, and nothing of its neighbours.
    EXPECT_EQ(r.xmlOriginal, Envelope(textos[n]));
    EXPECT_EQ(r.origem, kOrigemArquivo);
  }
  // One log row per invoice, each naming its own.
  EXPECT_EQ(Numero("select count(*) from Log where REGISTRO like ?", {app::Valor(std::string("866051 %"))}), 1);
}

TEST_P(NotasDoArquivo, PularDeixaANotaSemLancarEAProximaLanca) {
  const std::string caminho = Gravar("duas.xml", Ler(Fixture(kPlotag)) + "\n" + Ler(Fixture(kSquareEnix)));
  janela->Escolher(caminho);
  // Skipping stages the second invoice at once, so the header read next is already that of 866051.
  janela->Pular();
  EXPECT_EQ(janela->TextoCabecalho("varnNF"), "866051");
  CFOPDaNota();
  janela->Importar();
  // Lancadas counts bookings, not invoices passed: the skipped one adds nothing.
  ASSERT_EQ(janela->Lancadas(), 1) << Mensagens();
  EXPECT_TRUE(janela->Fechada());  // the last invoice of the file
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
  EXPECT_EQ(Texto("select NRO_NOTA from LCOMPRAS"), "866051");
  EXPECT_EQ(Contar("Compitem"), 3);
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 1);
}

TEST_P(NotasDoArquivo, EnvelopeDeEnvioECarregado) {
  // An enviNFe (the batch sent to the authorities) holds its NF-e inside the
  // wrapper; the document's own element is what is checked.
  janela->Escolher(Fixture(kEnviNFe));
  EXPECT_TRUE(operador.Textos("aviso").empty()) << Mensagens();
  EXPECT_TRUE(janela->ImportarHabilitado());
  EXPECT_EQ(Contar("IMPORTA_XML"), 1);
  EXPECT_EQ(janela->TextoCabecalho("varnNF"), "82184");
}

TEST_P(NotasDoArquivo, UsoDenegadoRecusadoAntesDeQualquerDialogo) {
  const std::string plotag = Ler(Fixture(kPlotag));
  // Compared only in the refused cases, which stand first in the table. The accepted cases after
  // them book purchases, and their cleanup does not put Acadprod back.
  const std::string antes = Despejo();
  struct Caso {
    int cStat;
    const char* motivo;
    bool recusada;
    const char* pergunta;  // the protocol question asked at "Importar", if any
  };
  const Caso casos[] = {
      {110, "Uso Denegado", true, nullptr},
      {301, "Uso Denegado: Irregularidade fiscal do emitente", true, nullptr},
      {302, "Uso Denegado: Irregularidade fiscal do destinatario", true, nullptr},
      {303, "Uso Denegado: Destinatario nao habilitado a operar na UF", true, nullptr},
      {100, "Autorizado o uso da NF-e", false, nullptr},
      {150, "Autorizado o uso da NF-e, autorizacao fora de prazo", false, nullptr},
      {204, "Rejeicao: Duplicidade de NF-e", false, "traz um protocolo da SEFAZ que não autoriza o seu uso (situação 204"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cStat);
    operador.registros.clear();
    std::string texto = Trocar(plotag, "<cStat>100</cStat>", "<cStat>" + std::to_string(c.cStat) + "</cStat>");
    // The search starts at the protocol, so an xMotivo earlier in the document is not taken for
    // the protocol's.
    const std::size_t m = texto.find("<xMotivo>", texto.find("<protNFe"));
    const std::size_t fim = texto.find("</xMotivo>", m);
    ASSERT_NE(m, std::string::npos);
    // The 9 is the length of "<xMotivo>", so only the text between the tags is replaced. The
    // assertion above must come first: with npos the offset would wrap round to a small position.
    texto.replace(m + 9, fim - m - 9, c.motivo);
    janela->Escolher(Gravar("denegada.xml", texto));
    const auto avisos = operador.Textos("aviso");
    if (c.recusada) {
      ASSERT_EQ(avisos.size(), 1u) << Mensagens();
      EXPECT_EQ(avisos[0].rfind("Uso denegado: a SEFAZ registrou a nota 992346 com a situação " +
                                    std::to_string(c.cStat) + ": " + c.motivo,
                                0),
                0u)
          << avisos[0];
      EXPECT_FALSE(janela->ImportarHabilitado());
      EXPECT_EQ(Contar("IMPORTA_XML"), 0);
      EXPECT_EQ(janela->cfop, "");
      // And "Importar" has nothing to book.
      janela->Importar();
    } else {
      ASSERT_TRUE(avisos.empty()) << Mensagens();
      EXPECT_EQ(Contar("IMPORTA_XML"), 5);
      operador.respostas = {};
      janela->Importar();  // every question answered No but the accepted ones
      bool perguntou = false;
      // With no expected question the pointer is null and the flag stays false; for 204 one of the
      // questions must contain the given text.
      for (const auto& p : operador.Textos("pergunta"))
        perguntou = perguntou || (c.pergunta && p.find(c.pergunta) != std::string::npos);
      EXPECT_EQ(perguntou, c.pergunta != nullptr) << Mensagens();
      // Back to the shop as it was, for the next case.
      if (!c.pergunta) {
        EXPECT_EQ(Contar("LCOMPRAS"), 1) << Mensagens();
        // Cases 100 and 150 book the same invoice, so rows left by the first would spoil the count
        // of one purchase in the second.
        for (const char* t : {"LCOMPRAS", "Compitem", "Ctapagar", "NFE_IMPORTADA", "Log", "Mvtoprod"})
          conexao().Executar(std::string("delete from ") + t);
      }
      // Each accepted case ends with a fresh window. The fixed clock belonged to the old one and
      // has to be set again before the window is shown.
      janela = std::make_unique<JanelaImportacao>(*dm, operador, "operador");
      janela->relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
      janela->AoMostrar();
      continue;
    }
    // Importar was called on the refused invoice as well, yet neither the product registration nor
    // the import confirmation was reached.
    EXPECT_EQ(operador.cadastros, 0);
    EXPECT_EQ(operador.confirmacoesImportacao, 0);
    EXPECT_EQ(Despejo(), antes);
  }
}

// Opens of one file by anyone in this process, seen by the kernel.
class AberturasDoArquivo {
 public:
  // The watch sees only what happens after it is added, so the object is built once the file has
  // been written; the test's own writing is then not counted. Non-blocking mode lets Contar stop
  // at an empty queue instead of waiting for another event.
  explicit AberturasDoArquivo(const std::string& caminho) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, caminho.c_str(), IN_OPEN);
  }
  ~AberturasDoArquivo() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Drains the pending events and adds them to a running total, so a second call returns the
  // earlier opens too.
  int Contar() {
    // The events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
        if (e->mask & IN_OPEN) ++aberturas_;
        // Records vary in size: the fixed header is followed by `len` bytes of name, and both must
        // be skipped to reach the next event.
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return aberturas_;
  }
  bool Valido() const { return fd_ >= 0; }

 private:
  int fd_;
  int aberturas_ = 0;
};

TEST_P(NotasDoArquivo, UmaEscolhaLeOArquivoUmaVezEAnalisaCadaDocumentoUmaVez) {
  const std::string caminho = Gravar("contadas.xml", Ler(Fixture(kPlotag)) + "\n" + Ler(Fixture(kSquareEnix)));
  AberturasDoArquivo aberturas(caminho);
  ASSERT_TRUE(aberturas.Valido());
  janela->Escolher(caminho);
  ASSERT_TRUE(operador.Textos("aviso").empty()) << Mensagens();
  janela->Importar();  // the first invoice booked, the second staged
  ASSERT_EQ(janela->Lancadas(), 1) << Mensagens();
  CFOPDaNota();
  janela->Importar();
  ASSERT_EQ(janela->Lancadas(), 2) << Mensagens();
  // Counted after both bookings, so that staging the second invoice is covered too: it must come
  // from what was already read.
  EXPECT_EQ(aberturas.Contar(), 1);
  EXPECT_EQ(janela->Contagem().arquivos, 1);
  EXPECT_EQ(janela->Contagem().documentos, 2);
  EXPECT_EQ(janela->Contagem().conferencias, 2);
  // The writer did not run to complete the documents: they keep the text
  // they were read from, and no writer's alerts.
  auto& notas = janela->Componente().NotasFiscais;
  ASSERT_EQ(notas.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(notas[i].Alertas.empty());
    EXPECT_NE(notas[i].XML.find(std::string(notas[i].XMLOriginal())), std::string::npos);
  }
}

TEST_P(NotasDoArquivo, GanchoRodaDentroDaTransacaoComOResumo) {
  const std::string texto = Ler(Fixture(kPlotag));
  const std::string caminho = Gravar("gancho.xml", texto);
  std::optional<ResumoLancamento> visto;
  // No count can be -1, so a hook that never ran cannot pass for one that saw an empty table.
  std::int64_t comprasNoGancho = -1;
  janela->AdicionarGancho([&](app::Conexao& c, const ResumoLancamento& r) {
    visto = r;
    EXPECT_TRUE(c.EmTransacao());
    comprasNoGancho = static_cast<std::int64_t>(Numero("select count(*) from LCOMPRAS"));
  });
  janela->Escolher(caminho);
  janela->Importar();
  ASSERT_TRUE(visto) << Mensagens();
  EXPECT_EQ(comprasNoGancho, 1);  // the booking's rows, seen before the commit
  EXPECT_EQ(visto->numero, "992346");
  EXPECT_EQ(visto->serie, "NFE");
  EXPECT_EQ(visto->itens, 5);
  EXPECT_EQ(visto->parcelas, 7);
  EXPECT_EQ(visto->totalNota, nfe::Moeda(689.91));
  // The seven instalments of this sample add up to seven times the invoice total: 689.91 * 7 =
  // 4829.37.
  EXPECT_EQ(visto->totalParcelas, nfe::Moeda(689.91) * 7);
  // The query counts each product once, however many items point to it. Both sides are cast to the
  // same signed type for the comparison.
  EXPECT_EQ(static_cast<std::int64_t>(visto->produtosNovos.size()),
            static_cast<std::int64_t>(Numero("select count(*) from Acadprod where CODIGO in (select COD_PRODUTO from "
                                             "Compitem)")) -
                2);  // two of the five items go to products the shop had
  ASSERT_EQ(visto->chaves.size(), 1u);
  EXPECT_EQ(visto->chaves[0], "35150300822602000124550010009923461099234656");
  // With a single invoice the original is the whole file; in a file of several it is only the
  // invoice's own envelope.
  EXPECT_EQ(visto->xmlOriginal, texto);  // the file as received
  EXPECT_EQ(visto->arquivo, caminho);
  EXPECT_EQ(visto->usuario, "operador");
  EXPECT_TRUE(janela->Fechada());
}

TEST_P(NotasDoArquivo, GanchoQueFalhaDesfazOLancamentoInteiro) {
  janela->Escolher(Fixture(kPlotag));
  // Taken after staging, so the later comparison covers what the booking attempt did and not what
  // Escolher wrote.
  const std::string antes = Despejo();
  bool falhar = true;
  janela->AdicionarGancho([&](app::Conexao&, const ResumoLancamento&) {
    // The flag is captured by reference, so the same registered hook lets the second attempt
    // through.
    if (falhar) throw nfe::Erro("A fila de eventos recusou a nota.");
  });
  janela->Importar();
  ASSERT_EQ(operador.Textos("erro").size(), 1u) << Mensagens();
  EXPECT_EQ(operador.Textos("erro")[0], "A fila de eventos recusou a nota. Nada foi lançado.");
  EXPECT_EQ(janela->Lancadas(), 0);
  EXPECT_FALSE(janela->Fechada());
  EXPECT_EQ(Despejo(), antes);
  EXPECT_EQ(Contar("NFE_IMPORTADA"), 0);
  // Mended, the same window books it.
  falhar = false;
  // No new Escolher is needed: the staged invoice outlives the rolled back booking.
  janela->Importar();
  EXPECT_EQ(janela->Lancadas(), 1) << Mensagens();
  EXPECT_EQ(Contar("LCOMPRAS"), 1);
}

}  // namespace

// TEST_P only defines the tests; gtest runs them for the engines this line supplies as parameters.
KORVANE_NOS_MOTORES(NotasDoArquivo);
