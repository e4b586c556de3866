// nfe never reports a success that was not one: lost output, files without
// an NF-e, documents that do not add up, inputs that are not files, pages
// in other encodings and failed writes, each with its status and message,
// and no partial file left behind. The inputs are made from the real files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RodarNfe.h"

namespace {

namespace fs = std::filesystem;

using teste::LerArquivo;
using teste::Saida;

const std::string kNota = std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml";
// Its two items say 49.50 and 439.00, its total 3,742.20: a real file that is not whole.
const std::string kDivergente = std::string(KORVANE_FIXTURES) + "/v200_m55_proc_icms00_ipi.xml";

void Gravar(const fs::path& caminho, const std::string& bytes) {
  std::ofstream f(caminho, std::ios::binary);
  f << bytes;
}

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  const std::size_t p = texto.find(de);
  if (p == std::string::npos) throw std::runtime_error("fixture sem \"" + de + "\"");
  return texto.replace(p, de.size(), para);
}

// The file's bytes up to (not including) `marca`, plus `mais` bytes.
std::string AteAntesDe(const std::string& texto, const std::string& marca, std::size_t mais = 0) {
  const std::size_t p = texto.find(marca);
  if (p == std::string::npos) throw std::runtime_error("fixture sem \"" + marca + "\"");
  return texto.substr(0, p + mais);
}

std::vector<std::string> Arquivos(const fs::path& pasta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(pasta)) r.push_back(e.path().filename().string());
  return r;
}

// UTF-8 text of characters below U+0100 as Latin-1 bytes.
std::string ParaLatin1(const std::string& utf8) {
  std::string r;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else {
      r += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return r;
}

class NfeVerdade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string modelo = (fs::temp_directory_path() / "nfe_verdade_XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
    const std::string nota = LerArquivo(kNota);
    Gravar(pasta_ / "vazio.xml", "");
    Gravar(pasta_ / "relatorio.txt", "Relatório de vendas de março\nTotal: 1.234,56\n");
    Gravar(pasta_ / "cortado.xml", AteAntesDe(nota, "</NFe>"));
    Gravar(pasta_ / "protocolo_cortado.xml", AteAntesDe(nota, "<nProt>", 9));
    Gravar(pasta_ / "sem_det.xml", Trocar(nota, "</det>", ""));
    Gravar(pasta_ / "sem_total.xml",
           nota.substr(0, nota.find("<total>")) + nota.substr(nota.find("</total>") + 8));
    Gravar(pasta_ / "xprod_longo.xml",
           Trocar(nota, "<xProd>PAPEL MAXPLOT- 170MX250MX56GRS 3\"</xProd>",
                  "<xProd>" + std::string(1 << 20, 'A') + "</xProd>"));
    // Three documents, the second without its Id.
    Gravar(pasta_ / "tres.xml", nota + "\n" + Trocar(nota, "Id=\"NFe", "Xd=\"NFe") + "\n" + nota);
    fs::create_directory(pasta_ / "pasta.xml");
    ASSERT_EQ(mkfifo((pasta_ / "fifo.xml").c_str(), 0600), 0);
    // Sparse: 65 MB on paper, nothing on the disk.
    Gravar(pasta_ / "grande.xml", "");
    fs::resize_file(pasta_ / "grande.xml", 65ull * 1024 * 1024);
  }
  static void TearDownTestSuite() { fs::remove_all(pasta_); }

  static std::string Em(const std::string& nome) { return "'" + (pasta_ / nome).string() + "'"; }

  static Saida Rodar(const std::string& args, const std::string& redirecao = "") {
    return teste::RodarComando("'" + std::string(NFE_EXE) + "' " + args + " " + redirecao);
  }

  static fs::path pasta_;
};

fs::path NfeVerdade::pasta_;

const std::string kEsquemas = "--esquemas '" + std::string(KORVANE_SCHEMAS) + "' ";

TEST_F(NfeVerdade, StatusEMensagemDeCadaCaso) {
  struct Caso {
    std::string args, redirecao;
    int status;
    std::string mensagem;  // in standard error (validar: or in standard output)
  };
  const std::string nota = "'" + kNota + "'";
  const std::string divergente = "'" + kDivergente + "'";
  const Caso casos[] = {
      // Output that cannot be written.
      {"ler " + nota, "> /dev/full", 2, "Erro ao gravar a saída padrão: disco cheio"},
      {"gerar " + nota, "> /dev/full", 2, "Erro ao gravar a saída padrão: disco cheio"},
      {"validar " + kEsquemas + nota, "> /dev/full", 2, "Erro ao gravar a saída padrão: disco cheio"},
      {"ler " + nota, ">&-", 2, "Erro ao gravar a saída padrão"},
      {"--help", "> /dev/full", 2, "Erro ao gravar a saída padrão"},
      // No NF-e in the file.
      {"ler " + Em("vazio.xml"), "", 2, "O arquivo não contém uma NF-e: " + (pasta_ / "vazio.xml").string()},
      {"gerar " + Em("vazio.xml"), "", 2, "O arquivo não contém uma NF-e: " + (pasta_ / "vazio.xml").string()},
      {"validar " + kEsquemas + Em("vazio.xml"), "", 2, "O arquivo não contém uma NF-e"},
      {"ler " + Em("relatorio.txt"), "", 2, "O arquivo não contém uma NF-e: " + (pasta_ / "relatorio.txt").string()},
      {"gerar " + Em("cortado.xml"), "", 2, "O arquivo não contém uma NF-e: " + (pasta_ / "cortado.xml").string()},
      {"validar " + kEsquemas + Em("cortado.xml"), "", 2, "O arquivo não contém uma NF-e"},
      // Items and total that disagree: a warning when reading, invalid when validating.
      {"ler " + divergente, "", 0, "aviso: A soma dos itens (488,50) difere do total dos produtos da nota (3.742,20)"},
      {"gerar " + divergente, "", 0, "[documento 1, chave 35140222257735000138552443253123071430458314]: aviso: A soma"},
      {"validar " + kEsquemas + divergente, "", 1, "  totais: A soma dos itens (488,50) difere"},
      {"ler " + Em("sem_total.xml"), "", 0, "aviso: A nota não tem o grupo de totais (total)"},
      {"validar " + kEsquemas + Em("sem_total.xml"), "", 1, "  totais: A nota não tem o grupo de totais"},
      // The file itself is validated, not what the writer makes of it.
      {"validar " + kEsquemas + Em("protocolo_cortado.xml"), "", 1, ": inválido (procNFe_v3.10.xsd)"},
      {"validar " + kEsquemas + Em("sem_det.xml"), "", 1, ": inválido (procNFe_v3.10.xsd)"},
      {"validar " + kEsquemas + nota, "", 0, "[documento 1, chave 35150300822602000124550010009923461099234656]: válido"},
      // A document's error names the document; those before it are still written.
      {"gerar " + Em("tres.xml"), "", 2, "tres.xml [documento 2]: Não encontrei o atributo: Id"},
      {"validar " + kEsquemas + Em("tres.xml"), "", 2, "tres.xml [documento 2]: Não encontrei o atributo: Id"},
      // Names that are not files, and files too big to be an NF-e.
      {"ler " + Em("pasta.xml"), "", 2, "pasta.xml: é uma pasta, não um arquivo"},
      {"ler /dev/zero", "", 2, "/dev/zero: não é um arquivo comum"},
      {"gerar " + Em("fifo.xml"), "", 2, "fifo.xml: não é um arquivo comum"},
      {"ler " + Em("grande.xml"), "", 2, "grande.xml: maior que o limite de 64 MB"},
      {"ler " + Em("nao_existe.xml"), "", 2, "nao_existe.xml: arquivo ou pasta inexistente (No such file"},
      // A huge value is echoed cut short.
      {"gerar " + Em("xprod_longo.xml"), "", 0, "[" + std::string(80, 'A') + "…]"},
  };
  for (const Caso& c : casos) {
    const Saida s = Rodar(c.args, c.redirecao);
    const std::string onde = c.args + " " + c.redirecao + "\n" + s.err.substr(0, 2000);
    EXPECT_EQ(s.status, c.status) << onde;
    const std::string texto = c.args.starts_with("validar") ? s.out + s.err : s.err;
    EXPECT_NE(texto.find(c.mensagem), std::string::npos) << onde << s.out.substr(0, 1000);
    EXPECT_EQ(s.err.find("std::"), std::string::npos) << onde;
    EXPECT_EQ(s.err.find("basic_"), std::string::npos) << onde;
    EXPECT_LT(s.err.size(), 4096u) << onde;
  }
}

TEST_F(NfeVerdade, DocumentosAntesDoErroSaoEscritos) {
  const Saida s = Rodar("gerar " + Em("tres.xml"));
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(std::count(s.out.begin(), s.out.end(), '\n'), 1) << "only the first document";
  EXPECT_NE(s.out.find("<nProt>135150001686732</nProt>"), std::string::npos);
}

// nfe portal writes its file whole or not at all.
class NfePortalGravacao : public NfeVerdade {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "nfe_portal_gravacao_XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    destino_ = modelo;
  }
  void TearDown() override {
    if (montado_) umount(cheio_.c_str());
    fs::remove_all(destino_);
  }

  // A folder on a small file system with no space left, holding `antigo` as
  // the file the conversion will replace; /dev/full as the folder when this
  // machine cannot mount one (writing into it fails without a file as well).
  fs::path PastaCheia(const std::string& antigo) {
    cheio_ = destino_ / "cheio";
    fs::create_directory(cheio_);
    if (mount("tmpfs", cheio_.c_str(), "tmpfs", 0, "size=64k") != 0) return "/dev/full";
    montado_ = true;
    Gravar(cheio_ / kArquivo, antigo);
    std::ofstream enchimento(cheio_ / "enchimento", std::ios::binary);
    const std::string bloco(4096, 'x');
    for (int i = 0; i < 64 && enchimento.write(bloco.data(), bloco.size()); ++i) {
    }
    enchimento.close();
    return cheio_;
  }

  static std::string Pagina(const std::string& nome) {
    return LerArquivo(std::string(KORVANE_TEST_FIXTURES) + "/portal/" + nome);
  }

  Saida Portal(const fs::path& pagina, const fs::path& pasta, const std::string& redirecao = "") {
    return Rodar("portal --pasta '" + pasta.string() + "' '" + pagina.string() + "'", redirecao);
  }

  static constexpr const char* kArquivo = "35150312345678000195550010000001231000000012-nfe.xml";
  fs::path destino_, cheio_;
  bool montado_ = false;
};

TEST_F(NfePortalGravacao, DiscoCheioDeixaOArquivoAntigo) {
  const fs::path pagina = destino_ / "pagina.txt";
  Gravar(pagina, Pagina("pagina_310.txt"));
  const fs::path pasta = PastaCheia("antigo");
  const Saida s = Portal(pagina, pasta);
  EXPECT_EQ(s.status, 2);
  EXPECT_NE(s.err.find("Erro ao gravar o arquivo " + (pasta / kArquivo).string() + ": "), std::string::npos)
      << s.err;
  EXPECT_EQ(s.out, "");
  if (montado_) {
    EXPECT_EQ(LerArquivo(pasta / kArquivo), "antigo");
    EXPECT_EQ(Arquivos(pasta).size(), 2u) << "no temporary file left";
  }
}

TEST_F(NfePortalGravacao, PaginasRecusadasNaoGravamNada) {
  const std::string pagina = Pagina("pagina_310.txt");
  const std::string chave = "3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 0012";
  struct Caso {
    std::string texto, mensagem;
  };
  const Caso casos[] = {
      {Trocar(pagina, chave, "3515 0312 3456 7800 0195 5500 1000 0001 2310 0000"),
       "Chave de acesso inválida na página (\"3515031234567800019555001000000123100000\"): tem 40 caracteres"},
      {Trocar(pagina, chave, chave + " 12345"),
       "(\"35150312345678000195550010000001231000000012" "12345\"): tem 49 caracteres"},
      {Trocar(pagina, chave, "3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 001"), "tem 43 caracteres"},
      {"", "O arquivo da página está vazio"},
  };
  for (const Caso& c : casos) {
    const fs::path arquivo = destino_ / "pagina.txt";
    Gravar(arquivo, c.texto);
    const fs::path pasta = destino_ / "xml";
    fs::create_directory(pasta);
    const Saida s = Portal(arquivo, pasta);
    EXPECT_EQ(s.status, 2) << c.mensagem;
    EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << s.err;
    EXPECT_TRUE(Arquivos(pasta).empty()) << c.mensagem;
    fs::remove_all(pasta);
  }
  // The file is written, but its path could not be printed.
  const fs::path arquivo = destino_ / "pagina.txt";
  Gravar(arquivo, pagina);
  const Saida s = Portal(arquivo, destino_, "> /dev/full");
  EXPECT_EQ(s.status, 2);
  EXPECT_NE(s.err.find("Erro ao gravar a saída padrão"), std::string::npos) << s.err;
}

// A page saved as Latin-1 converts to the same file as the UTF-8 page.
TEST_F(NfePortalGravacao, PaginaEmLatin1) {
  const std::string utf8 = Pagina("pagina_310.txt");
  const std::string latin1 = ParaLatin1(utf8);
  ASSERT_NE(latin1, utf8);
  std::string arquivos[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path pasta = destino_ / std::to_string(i);
    fs::create_directory(pasta);
    Gravar(destino_ / "pagina.txt", i == 0 ? utf8 : latin1);
    const Saida s = Portal(destino_ / "pagina.txt", pasta);
    ASSERT_EQ(s.status, 0) << s.err;
    arquivos[i] = LerArquivo(pasta / kArquivo);
  }
  EXPECT_NE(arquivos[0].find("<cUF>35</cUF>"), std::string::npos);
  EXPECT_EQ(arquivos[1], arquivos[0]);
}

}  // namespace
