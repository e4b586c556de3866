// korvane-importar as a shop runs it: a folder of invoices of known
// suppliers booked by the command (a child process), on both engines.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

#include "dfe/Repositorio.h"
#include "import/Embalagens.h"
#include "import/NotasImportadas.h"
#include "lancadas/NotasLancadas.h"
#include "tests/import/BancoDemo.h"
#include "tests/lote/NotasGeradas.h"

namespace lote::teste {
namespace {

// Runs the importer through QProcess on the fixture's own database and judges it from two sides:
// its exit code and printed lines, and the rows read back over the test's own connection. SetUp
// makes the shop the invoices' recipient, Pasta writes the files and Rodar runs the command to its
// end. EsperarInteiras then compares several tables with the growth of LCOMPRAS, so that count has
// to be taken before the run. One test kills the process midway, and another feeds it from
// DFE_DOCUMENTO instead of files.
struct Saida {
  // -1 stands for a run that crashed, since Qt gives a meaningful exit code only after a normal
  // exit.
  int codigo = -1;
  std::string texto;
};

class Importar : public importacao::teste::BancoDemo {
 protected:
  void SetUp() override {
    BancoDemo::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before the connection is used.
    if (IsSkipped()) return;
    // The process id and the fixture's address keep test processes that run side by side out of
    // each other's folder.
    pasta_ = std::filesystem::temp_directory_path() / ("korvane-importar-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(pasta_);
    // The invoices are the shop's, and its supplier's packaging is known.
    conexao().Executar("UPDATE Parametr SET CGC = ?", {app::Valor(std::string(kCnpjDestinatario))});
    // Sold above what the supplier charges now.
    conexao().Executar("UPDATE Acadprod SET PRECO_VEND = 500 WHERE CODIGO IN ('000001', '000002')");
    importacao::GarantirEmbalagens(conexao());
    importacao::LembrarEmbalagem(conexao(), {"000001", "B17025056", "Rl", 1, "000001"});
    importacao::LembrarEmbalagem(conexao(), {"000001", "B17040056", "Rl", 1, "000002"});
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, so the folder does not outlive its test.
    std::filesystem::remove_all(pasta_);
    BancoDemo::TearDown();
  }

  // 18 ready invoices, one with items the shop lacks and one to another
  // recipient.
  std::vector<std::string> Pasta() {
    std::vector<Ajuste> a;
    for (int i = 0; i < 20; ++i) {
      Ajuste n;
      // The number follows the index: a[7] is invoice 7007 and a[13] is 7013. Tests that shorten
      // the list keep its front, where the invoices are ready ones.
      n.numero = 7000 + i;
      a.push_back(n);
    }
    a[7].itensDesconhecidos = true;
    a[13].destinatario = "45997418000153";
    return GravarNotas(pasta_, a);
  }

  QStringList Argumentos(const std::vector<std::string>& arquivos) {
    QStringList args;
    // The child opens the same database the test counts in.
    args << QString::fromStdString("--db=" + banco_->Local());
    for (const auto& a : arquivos) args << QString::fromStdString(a);
    return args;
  }

  Saida Rodar(const std::vector<std::string>& arquivos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(KORVANE_IMPORTAR, Argumentos(arquivos));
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
  }

  // Counts occurrences, not lines; the two agree while the phrase stands once in a line.
  static int Linhas(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
  }

  // Every booked invoice is whole: its key, its purchase, its 5 items and 7
  // payables; and nothing of one not booked.
  void EsperarInteiras(std::int64_t comprasAntes) {
    // Everything below is measured against this growth: 18 new purchases ask for 90 items and 126
    // payables.
    const std::int64_t compras = Contar("LCOMPRAS") - comprasAntes;
    // Compared without a starting count, so this table, DFE_EVENTO_FILA and lancadas::kTabela must
    // be empty before the first run. A purchase saved without its key shows here.
    EXPECT_EQ(Contar("NFE_IMPORTADA"), compras);
    EXPECT_EQ(Numero("select count(*) from Compitem i join NFE_IMPORTADA n on n.NRO_NOTA = i.NRO_NOTA"), compras * 5);
    // The slash ends the number, so 700 would not match the payables of 7000. The join leaves out
    // payables of purchases that were not imported.
    EXPECT_EQ(Numero("select count(*) from Ctapagar p join NFE_IMPORTADA n on n.COD_FORNEC = p.COD_FORNEC and "
                     "p.DOCUMENTO like n.NRO_NOTA || '/%'"),
              compras * 7);
    EXPECT_EQ(Numero("select count(*) from DFE_EVENTO_FILA"), compras);
    EXPECT_EQ(Numero(std::string("select count(*) from ") + lancadas::kTabela), compras);
  }

  std::filesystem::path pasta_;
};

TEST_P(Importar, LancaAsProntasEDeixaAsOutrasComOMotivo) {
  const auto arquivos = Pasta();
  const std::int64_t antes = Contar("LCOMPRAS");
  const Saida s = Rodar(arquivos);
  // Invoices left for the desk are no error: the code is still 0.
  ASSERT_EQ(s.codigo, 0) << s.texto;
  EXPECT_EQ(Linhas(s.texto, ": lançada ("), 18) << s.texto;
  EXPECT_EQ(Linhas(s.texto, "nota-7007.xml: nº 7007 de "), 1) << s.texto;
  EXPECT_NE(s.texto.find("nota-7007.xml: nº 7007 de Plotag Sistemas e Suprimentos Ltda: deixada para a mesa: 2 itens sem produto da loja"),
            std::string::npos)
      << s.texto;
  EXPECT_NE(s.texto.find("deixada para a mesa: pergunta: destinatário diferente"), std::string::npos) << s.texto;
  EXPECT_NE(s.texto.find("20 notas: 18 lançadas, 0 já importadas, 2 deixadas para a mesa, 0 com erro"),
            std::string::npos)
      << s.texto;
  EXPECT_EQ(Contar("LCOMPRAS") - antes, 18);
  EsperarInteiras(antes);
  // The sales prices stay as they were.
  EXPECT_DOUBLE_EQ(Numero("select PRECO_VEND from Acadprod where CODIGO = '000001'"), 500);

  // Again: nothing is booked twice, each invoice refused when picked.
  // (Acadmest is left out of the comparison.)
  const auto SemContador = [this] {
    // Cuts from the Acadmest heading up to the Parametr heading, so Parametr has to come later in
    // the dump. If the Acadmest heading is missing, erase throws.
    std::string d = Despejo();
    const auto i = d.find("Acadmest\n"), f = d.find("Parametr\n");
    return d.erase(i, f - i);
  };
  const std::string depois = SemContador();
  const Saida outra = Rodar(arquivos);
  ASSERT_EQ(outra.codigo, 0) << outra.texto;
  EXPECT_EQ(Linhas(outra.texto, ": já importada"), 18) << outra.texto;
  EXPECT_NE(outra.texto.find("20 notas: 0 lançadas, 18 já importadas, 2 deixadas para a mesa, 0 com erro"),
            std::string::npos)
      << outra.texto;
  // Covers the two invoices left for the desk as well: trying them again must leave no trace.
  EXPECT_EQ(SemContador(), depois);
}

TEST_P(Importar, MortoNoMeioCadaNotaFicaInteiraOuNada) {
  const auto arquivos = Pasta();
  const std::int64_t antes = Contar("LCOMPRAS");
  // Rodar would wait for the end, so the process is driven by hand here.
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(KORVANE_IMPORTAR, Argumentos(arquivos));
  std::string lido;
  // Killed while it books the invoices after the third.
  while (Linhas(lido, ": lançada") < 3 && p.waitForReadyRead(60000)) lido += p.readAll().toStdString();
  p.kill();
  // The rows are counted only once the process is gone.
  p.waitForFinished(60000);
  ASSERT_GE(Linhas(lido, ": lançada"), 3) << lido;
  EsperarInteiras(antes);
  // With all 18 booked, the kill would have come too late to prove anything.
  EXPECT_LT(Contar("LCOMPRAS") - antes, 18);

  // The next run books the rest.
  const Saida s = Rodar(arquivos);
  ASSERT_EQ(s.codigo, 0) << s.texto;
  // Still counted from before the killed run, so 18 is the sum of both runs.
  EXPECT_EQ(Contar("LCOMPRAS") - antes, 18);
  EsperarInteiras(antes);
}

TEST_P(Importar, ErrosDaLinhaDeComandoEDeUmaNota) {
  // A file that is no invoice is an error; the others still go.
  auto arquivos = Pasta();
  arquivos.resize(2);
  const auto lixo = pasta_ / "lixo.xml";
  {
    std::FILE* f = std::fopen(lixo.c_str(), "wb");
    std::fputs("<nada/>", f);
    std::fclose(f);
  }
  // Put first, so the run has to get past a failure to reach the good invoices.
  arquivos.insert(arquivos.begin(), lixo.string());
  // This path is never written; with lixo.xml it makes the 2 errors among 4.
  arquivos.push_back((pasta_ / "falta.xml").string());
  const Saida s = Rodar(arquivos);
  EXPECT_EQ(s.codigo, 2) << s.texto;
  EXPECT_EQ(Linhas(s.texto, ": lançada ("), 2) << s.texto;
  EXPECT_NE(s.texto.find("4 notas: 2 lançadas, 0 já importadas, 0 deixadas para a mesa, 2 com erro"), std::string::npos)
      << s.texto;

  for (const QStringList& args : {QStringList{}, QStringList{"--opcao"}, QStringList{"--db="},
                                  QStringList{"--notas-recebidas", "a.xml"}}) {
    QProcess p;
    p.start(KORVANE_IMPORTAR, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
  }
}

TEST_P(Importar, ArquivoComVariasNotas) {
  // After a file whose one invoice was booked, a file of three: each is
  // booked or left on its own.
  const std::string modelo = TextoModelo(5);
  std::string varias;
  for (int i = 0; i < 3; ++i) {
    Ajuste a;
    a.numero = 7300 + i;
    // The middle one is left, so the third shows that the run goes on within the same file.
    a.itensDesconhecidos = i == 1;
    std::string xml = GerarNota(modelo, a);
    // An XML declaration may stand only at the start of a text, so the second and third invoices
    // lose theirs.
    if (i > 0) xml.erase(0, xml.find("?>") + 2);
    varias += xml;
  }
  // Pasta runs only later, so the folder has to be made here.
  std::filesystem::create_directories(pasta_);
  const auto caminho = pasta_ / "varias.xml";
  {
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    std::fwrite(varias.data(), 1, varias.size(), f);
    std::fclose(f);
  }
  auto arquivos = Pasta();
  arquivos.resize(1);
  arquivos.push_back(caminho.string());
  const Saida s = Rodar(arquivos);
  ASSERT_EQ(s.codigo, 0) << s.texto;
  EXPECT_NE(s.texto.find("varias.xml: nº 7300 de Plotag Sistemas e Suprimentos Ltda: lançada"), std::string::npos) << s.texto;
  EXPECT_NE(s.texto.find("varias.xml: nº 7301 de Plotag Sistemas e Suprimentos Ltda: deixada para a mesa"), std::string::npos)
      << s.texto;
  EXPECT_NE(s.texto.find("varias.xml: nº 7302 de Plotag Sistemas e Suprimentos Ltda: lançada"), std::string::npos) << s.texto;
  EXPECT_NE(s.texto.find("4 notas: 3 lançadas"), std::string::npos) << s.texto;
}

TEST_P(Importar, NotasCompletasDaCaixaDeNotasRecebidas) {
  // Two complete invoices and a summary; the summary is not taken.
  dfe::Repositorio(conexao()).GarantirTabelas();
  const std::string modelo = TextoModelo(5);
  const std::string cnpj = "99999999000191";
  for (int i = 0; i < 3; ++i) {
    Ajuste a;
    a.numero = 7200 + i;
    const std::string xml = GerarNota(modelo, a);
    // Skips the 7 characters of Id="NFe and takes the 44 digits of the access key.
    const std::string chave = xml.substr(xml.find("Id=\"NFe") + 7, 44);
    const auto situacao = i == 2 ? dfe::Situacao::Resumo : dfe::Situacao::Completa;
    conexao().Executar(
        "INSERT INTO DFE_DOCUMENTO (CNPJ, CHAVE, NSU, ESQUEMA, CNPJ_EMITENTE, NOME_EMITENTE, NUMERO, SITUACAO, XML) "
        "VALUES (?, ?, ?, 'procNFe_v3.10.xsd', '00822602000124', 'PLOTAG', ?, ?, ?)",
        {app::Valor(cnpj), app::Valor(chave), app::Valor("00000000000000" + std::to_string(i + 1)),
         app::Valor(std::to_string(a.numero)), app::Valor(dfe::CodigoSituacao(situacao)),
         app::Valor(situacao == dfe::Situacao::Resumo ? std::string() : xml)});
  }
  const std::int64_t antes = Contar("LCOMPRAS");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(KORVANE_IMPORTAR, {QString::fromStdString("--db=" + banco_->Local()), "--notas-recebidas"});
  p.waitForFinished(120000);
  const std::string saida = p.readAll().toStdString();
  EXPECT_EQ(p.exitCode(), 0) << saida;
  // The table holds three rows, but the summary is not even counted.
  EXPECT_NE(saida.find("2 notas: 2 lançadas"), std::string::npos) << saida;
  EXPECT_EQ(Contar("LCOMPRAS") - antes, 2);
  EXPECT_EQ(Numero("select count(*) from DFE_DOCUMENTO where SITUACAO = ?",
                   {app::Valor(dfe::CodigoSituacao(dfe::Situacao::Lancada))}),
            2);
  EsperarInteiras(antes);
}

// TEST_P bodies run only for the parameters given to them, which this supplies.
KORVANE_NOS_MOTORES(Importar);

}  // namespace
}  // namespace lote::teste
