// The program's work around a booking, on each engine: the invoice's XML
// kept inside the booking's transaction (the file's bytes; nothing when the
// booking rolls back), and the invoice's own signature asked about before
// anything is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "AmbienteImportacao.h"
#include "AmostrasLancadas.h"
#include "app/VersaoTabelas.h"
#include "lancadas/NotasLancadas.h"
#include "programa/NotasLancadas.h"

namespace {

using namespace importacao::teste;
using lancadas::teste::EmLatin1;
using lancadas::teste::LerFixture;

class LancamentoGuardado : public AmbienteImportacao {
 protected:
  void SetUp() override {
    AmbienteImportacao::SetUp();
    if (IsSkipped()) return;
    app::AtualizarTabelas(conexao(), lancadas::GrupoNotasLancadas());
    janela->conferirAssinatura = &programa::ConferirAssinatura;
    janela->AdicionarGancho(programa::GanchoGuardarXml());
  }
  std::string Gravar(const std::string& nome, const std::string& bytes) {
    const std::string caminho = ::testing::TempDir() + "/guardado_" + std::to_string(::getpid()) + "_" + nome;
    std::ofstream(caminho, std::ios::binary) << bytes;
    arquivos_.push_back(caminho);
    return caminho;
  }
  void TearDown() override {
    for (const auto& a : arquivos_) std::remove(a.c_str());
    AmbienteImportacao::TearDown();
  }
  void CFOPDaNota() {
    janela->cfop = janela->TextoCabecalho("varUF") == dm->Parametros.FieldByName("UF").AsString() ? "1102" : "2102";
  }
  std::string Mensagens() {
    std::string r;
    for (const auto& m : operador.registros) r += m.tipo + ": " + m.texto + "\n";
    return r;
  }
  std::vector<std::string> Perguntas() {
    std::vector<std::string> r;
    for (const auto& m : operador.registros)
      if (m.tipo.rfind("pergunta", 0) == 0) r.push_back(m.texto);
    return r;
  }
  std::vector<std::string> arquivos_;
};

TEST_P(LancamentoGuardado, OXmlGuardadoEhOsBytesDoArquivo) {
  // An ISO-8859-1 file: what is kept is the bytes, not the text read from them.
  const std::string bytes = EmLatin1(LerFixture(lancadas::teste::kMedicos));
  operador.aceitas = {"A nota 1687"};
  janela->Escolher(Gravar("medicos.xml", bytes));
  CFOPDaNota();
  janela->Importar();
  ASSERT_EQ(janela->Lancadas(), 1) << Mensagens();
  EXPECT_EQ(lancadas::XmlGuardado(conexao(), lancadas::teste::kChaveMedicos), bytes);
  const auto notas = lancadas::Procurar(conexao(), {.numero = "1687"});
  ASSERT_EQ(notas.size(), 1u);
  EXPECT_EQ(notas[0].compra, janela->UltimoLancamento()->numero);
  EXPECT_EQ(notas[0].fornecedorCodigo, janela->UltimoLancamento()->fornecedorCodigo);
  EXPECT_EQ(notas[0].usuario, "operador");
  EXPECT_EQ(notas[0].lancadaEm, *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30));
  EXPECT_EQ(notas[0].origem, importacao::kOrigemArquivo);
}

TEST_P(LancamentoGuardado, LancamentoDesfeitoNaoGuardaNada) {
  operador.aceitas = {"A nota 1687"};
  const std::string caminho = Gravar("medicos.xml", LerFixture(lancadas::teste::kMedicos));
  // A later hook fails: the booking and the kept XML go back together.
  bool falhar = true;
  janela->AdicionarGancho([&](app::Conexao&, const importacao::ResumoLancamento&) {
    if (falhar) throw nfe::Erro("Falha depois de guardar.");
  });
  janela->Escolher(caminho);
  CFOPDaNota();
  const std::string antes = Despejo();
  janela->Importar();
  EXPECT_EQ(janela->Lancadas(), 0);
  EXPECT_NE(Mensagens().find("Falha depois de guardar."), std::string::npos) << Mensagens();
  EXPECT_EQ(Contar(lancadas::kTabela), 0);
  EXPECT_EQ(Despejo(), antes);

  // The kept row itself refused: nothing of the booking stays either.
  falhar = false;
  conexao().DefinirFalhaSimulada(
      [](std::string_view sql) { return sql.find(std::string("INSERT INTO ") + lancadas::kTabela) != sql.npos; });
  janela->Importar();
  EXPECT_EQ(janela->Lancadas(), 0) << Mensagens();
  EXPECT_NE(Mensagens().find("Falha simulada no banco de dados."), std::string::npos) << Mensagens();
  EXPECT_EQ(Contar(lancadas::kTabela), 0);
  EXPECT_EQ(Despejo(), antes);

  // Mended, the same invoice books and is kept.
  conexao().DefinirFalhaSimulada({});
  janela->Importar();
  EXPECT_EQ(janela->Lancadas(), 1) << Mensagens();
  EXPECT_EQ(Contar(lancadas::kTabela), 1);
}

// The signature as the import asks about it: a signed real invoice books
// without a word about it; one changed after signing, and one never signed,
// are asked about; "Não" writes nothing.
TEST_P(LancamentoGuardado, AssinaturaDaNota) {
  const std::string assinada = LerFixture(lancadas::teste::kMicroLine);
  const auto trocar = [](std::string x, const std::string& de, const std::string& para) {
    const auto p = x.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    return p == std::string::npos ? x : x.replace(p, de.size(), para);
  };
  const auto semAssinatura = [](std::string x) {
    const auto i = x.find("<Signature");
    const auto f = x.find("</Signature>");
    return x.erase(i, f + 12 - i);
  };
  struct Caso {
    const char* nome;
    std::string xml;
    std::string pergunta;  // the start of the signature's question; "" for none
  };
  const Caso casos[] = {
      {"valor mudado depois de assinar", trocar(assinada, "<vNF>540.00</vNF>", "<vNF>450.00</vNF>"),
       "A nota 488: O conteúdo da nota foi alterado depois de assinado pelo emitente"},
      {"sem assinatura", semAssinatura(assinada), "A nota 488: A nota não tem a assinatura digital do emitente"},
      {"assinatura de outra chave", trocar(assinada, "<digVal>DGTa", "<digVal>XGTa"),
       "A nota 488: A assinatura da nota não é a que a SEFAZ autorizou"},
      // Last: it books.
      {"assinada e intacta", assinada, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    operador.registros.clear();
    // Every other question of this sample is answered Yes; the signature's No.
    operador.aceitas = {"A nota 488 "};
    janela->Escolher(Gravar("micro.xml", c.xml));
    ASSERT_TRUE(janela->ImportarHabilitado()) << Mensagens();
    CFOPDaNota();
    const std::string antes = Despejo();
    janela->Importar();
    std::vector<std::string> daAssinatura;
    for (const auto& p : Perguntas())
      if (p.rfind("A nota 488:", 0) == 0) daAssinatura.push_back(p);
    if (c.pergunta.empty()) {
      EXPECT_TRUE(daAssinatura.empty()) << Mensagens();
      EXPECT_EQ(janela->Lancadas(), 1) << Mensagens();
      EXPECT_EQ(Contar(lancadas::kTabela), 1);
      continue;
    }
    ASSERT_EQ(daAssinatura.size(), 1u) << Mensagens();
    EXPECT_EQ(daAssinatura[0].rfind(c.pergunta, 0), 0u) << daAssinatura[0];
    EXPECT_NE(daAssinatura[0].find("\rImportar assim mesmo?"), std::string::npos);
    EXPECT_EQ(Despejo(), antes);
    EXPECT_EQ(Contar(lancadas::kTabela), 0);
  }
}

KORVANE_NOS_MOTORES(LancamentoGuardado);

}  // namespace
