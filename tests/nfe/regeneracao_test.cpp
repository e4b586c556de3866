// Loading with regeneration, and the round trip on the real files: the
// regenerated XML read again gives the same document.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"

#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"

using namespace nfe;

namespace {

// Every field of a document as "path = value", in model order.
struct Despejo {
  std::string prefixo;
  std::vector<std::pair<std::string, std::string>>* saida;

  template <class T>
  void operator()(std::string_view nome, const T& campo) {
    const std::string caminho = prefixo + "." + std::string(nome);
    if constexpr (ClasseDoModelo<T>) {
      campo.Visitar(Despejo{caminho, saida});
    } else if constexpr (EhColecao<T>) {
      int i = 0;
      for (const auto& item : campo) item.Visitar(Despejo{caminho + "[" + std::to_string(i++) + "]", saida});
    } else if constexpr (std::is_enum_v<T>) {
      saida->emplace_back(caminho, std::string(NomeDoValor(campo)));
    } else if constexpr (std::is_same_v<T, std::string>) {
      saida->emplace_back(caminho, campo);
    } else if constexpr (std::is_same_v<T, Moeda>) {
      saida->emplace_back(caminho, campo.Texto(4));
    } else if constexpr (std::is_same_v<T, DataHora>) {
      saida->emplace_back(caminho, std::to_string(campo.Valor()));
    } else {
      saida->emplace_back(caminho, std::to_string(campo));
    }
  }
};

std::vector<std::pair<std::string, std::string>> Campos(const TNFe& nfe) {
  std::vector<std::pair<std::string, std::string>> r;
  nfe.Visitar(Despejo{"NFe", &r});
  return r;
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(KORVANE_FIXTURES)) {
    if (e.path().extension() == ".xml") r.push_back(e.path().filename().string());
  }
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

TEST(Regeneracao, IdComPrefixoECodigoNumericoDaChave) {
  // A cNF of zeros is read as -2; regeneration takes 0 from the key.
  const std::string chave = "35150311222333000181550010000001231000000000";
  std::string digitos = chave.substr(0, 43);
  const std::string nfe = "<NFe><infNFe versao=\"3.10\" Id=\"NFe" + chave +
                          "\"><ide><cUF>35</cUF><cNF>00000000</cNF><mod>55</mod></ide></infNFe></NFe>";
  TComponenteNFe c(Localidade::Brasileira());
  ASSERT_TRUE(c.NotasFiscais.CarregarDeTexto(nfe, "x.xml", false));
  EXPECT_EQ(c.NotasFiscais[0].NFe.Ide.cNF, -2);
  EXPECT_EQ(c.NotasFiscais[0].XML, nfe);
  EXPECT_EQ(c.NotasFiscais[0].Alertas, "");

  TComponenteNFe r(Localidade::Brasileira());
  ASSERT_TRUE(r.NotasFiscais.CarregarDeTexto(nfe, "x.xml", true));
  const auto& nota = r.NotasFiscais[0];
  EXPECT_EQ(nota.NFe.Ide.cNF, 0);
  EXPECT_EQ(nota.NFe.infNFe.ID.substr(0, 3), "NFe");
  EXPECT_EQ(nota.XML.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\" Id=\"NFe", 0), 0u);
  EXPECT_NE(nota.Alertas.find("TAG:<ide> ID:B04/natOp(Descrição da Natureza da Operação) - Nenhum valor informado.\n"),
            std::string::npos)
      << nota.Alertas;
}

TEST(Regeneracao, ChaveDeEmitenteComCPFOuCNPJAlfanumericoEMantida) {
  // Keys as the authorities issue them (check digits worked out in
  // funcoes_chave_test.cpp): a CPF after three zeros, an alphanumeric CNPJ,
  // and one whose CNPJ holds "NFE". Each must come back as it was read.
  const struct {
    std::string chave, emitente;
  } casos[] = {
      {"35150300012345678909550010000001231000000015", "<CPF>12345678909</CPF>"},
      {"35260712ABC34501DE35550010000001231000000017", "<CNPJ>12ABC34501DE35</CNPJ>"},
      {"35150312NFE345000194550010000001231000000010", "<CNPJ>12NFE345000194</CNPJ>"},
  };
  for (const auto& c : casos) {
    const std::string nfe = "<NFe><infNFe versao=\"3.10\" Id=\"NFe" + c.chave +
                            "\"><ide><cUF>35</cUF><cNF>00000001</cNF><mod>55</mod><serie>1</serie><nNF>123</nNF>"
                            "</ide><emit>" + c.emitente + "</emit></infNFe></NFe>";
    TComponenteNFe r(Localidade::Brasileira());
    ASSERT_TRUE(r.NotasFiscais.CarregarDeTexto(nfe, "x.xml", true)) << c.chave;
    const auto& nota = r.NotasFiscais[0];
    EXPECT_EQ(nota.NFe.infNFe.ID, "NFe" + c.chave);
    EXPECT_NE(nota.XML.find("Id=\"NFe" + c.chave + "\""), std::string::npos) << c.chave;
    EXPECT_NE(nota.XML.find("<emit>" + c.emitente), std::string::npos) << c.chave;
    EXPECT_EQ(nota.NFe.Ide.cDV, c.chave.back() - '0') << c.chave;
    EXPECT_EQ(nota.NFe.Ide.cNF, 1) << c.chave;
  }
}

TEST(Regeneracao, CadaDocumentoDoArquivoERegenerado) {
  const std::string um = "<NFe><infNFe versao=\"2.00\" Id=\"NFe35150311222333000181550010000001231000000000\">"
                         "<ide><mod>55</mod><nNF>123</nNF></ide></infNFe></NFe>";
  const std::string dois = "<nfeProc versao=\"3.10\"><NFe><infNFe versao=\"3.10\" "
                           "Id=\"NFe35150311222333000181550010000001241000000000\"><ide><mod>55</mod><nNF>124</nNF>"
                           "</ide></infNFe></NFe><protNFe><infProt><nProt>135</nProt></infProt></protNFe></nfeProc>";
  TComponenteNFe c(Localidade::Brasileira());
  // The envelope first: a file is cut at its first </nfeProc>.
  c.NotasFiscais.CarregarDeTexto(dois + "\r\n" + um, "dois.xml", true);
  ASSERT_EQ(c.NotasFiscais.Count(), 2);
  // Every document is regenerated in the layout of the last one read: the
  // envelope is rewritten as 2.00 too.
  EXPECT_EQ(c.NotasFiscais[0].XML.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"2.00\"", 0), 0u);
  EXPECT_NE(c.NotasFiscais[0].XML.find("<nProt>135</nProt>"), std::string::npos);
  EXPECT_EQ(c.NotasFiscais[1].XML.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"2.00\"", 0), 0u);
  EXPECT_NE(c.NotasFiscais[1].XML.find("<nNF>123</nNF>"), std::string::npos);
  EXPECT_FALSE(c.NotasFiscais[1].Alertas.empty());
}

// Regenerating once after the last document gives what regenerating every
// document after each one read gave: the writer's second pass over its own
// result changes nothing. A failing document leaves the ones before it
// regenerated and itself as read.
TEST(Regeneracao, UmaVezAoFimComoACadaDocumento) {
  const std::string nota = LerBytes(std::string(KORVANE_FIXTURES) + "/v310_m55_proc_sn101_5items_7dup.xml");
  const std::string outra = LerBytes(std::string(KORVANE_FIXTURES) + "/v200_m55_proc_icms00_ipi.xml");
  const std::string texto = nota + "\n" + outra + "\n" + nota;
  TComponenteNFe uma(Localidade::Brasileira());
  uma.NotasFiscais.CarregarDeTexto(texto, "tres.xml", true);
  TComponenteNFe varias(Localidade::Brasileira());
  varias.NotasFiscais.CarregarDeTexto(texto, "tres.xml", false);
  for (int passada = 0; passada < 3; ++passada) varias.NotasFiscais.RegenerarTodas();
  ASSERT_EQ(uma.NotasFiscais.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(uma.NotasFiscais[i].XML, varias.NotasFiscais[i].XML) << i;
    EXPECT_EQ(uma.NotasFiscais[i].Alertas, varias.NotasFiscais[i].Alertas) << i;
    EXPECT_TRUE(uma.NotasFiscais[i].XMLOriginal().starts_with("<nfeProc")) << i;
    EXPECT_TRUE(uma.NotasFiscais[i].XMLOriginal().ends_with("</nfeProc>")) << i;
  }

  std::string quebrado = nota;
  quebrado.replace(quebrado.find("Id=\"NFe"), 2, "Xd");
  TComponenteNFe falha(Localidade::Brasileira());
  EXPECT_THROW(falha.NotasFiscais.CarregarDeTexto(nota + "\n" + quebrado, "dois.xml", true), Erro);
  ASSERT_EQ(falha.NotasFiscais.Count(), 2);
  EXPECT_EQ(falha.NotasFiscais[0].XML.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc", 0), 0u);
  EXPECT_EQ(falha.NotasFiscais[1].XML, "");
}

TEST(Regeneracao, AcentosRetiradosOuMantidos) {
  const std::string nfe = "<NFe><infNFe versao=\"3.10\" Id=\"NFe35150311222333000181550010000001231000000000\">"
                          "<ide><natOp>VENDA DE MERCADORIA ADQUIRIDA \xC3\x80 VISTA</natOp><mod>55</mod></ide>"
                          "</infNFe></NFe>";
  TComponenteNFe ascii(Localidade::Brasileira());
  ascii.NotasFiscais.CarregarDeTexto(nfe, "x.xml", true);
  EXPECT_NE(ascii.NotasFiscais[0].XML.find("<natOp>VENDA DE MERCADORIA ADQUIRIDA A VISTA</natOp>"), std::string::npos);
  for (unsigned char ch : ascii.NotasFiscais[0].XML) ASSERT_LT(ch, 0x80);

  TComponenteNFe utf8(Localidade::Brasileira());
  utf8.Configuracoes.Geral.RetirarAcentos = false;
  utf8.NotasFiscais.CarregarDeTexto(nfe, "x.xml", true);
  EXPECT_NE(utf8.NotasFiscais[0].XML.find("<natOp>VENDA DE MERCADORIA ADQUIRIDA \xC3\x80 VISTA</natOp>"),
            std::string::npos);
}

namespace {

std::string Espacos(std::string_view t) {
  std::string r;
  for (char c : t) {
    const bool branco = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (branco && (r.empty() || r.back() == ' ')) continue;
    r += branco ? ' ' : c;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Differences the writer makes on purpose to any document: runs of blanks in
// a value become one space, short house numbers are zero-filled, the
// recipient's name in the test environment, and a foreign recipient's
// address written as abroad.
bool DiferencaPrevista(const TNFe& a, const std::string& campo, const std::string& va, const std::string& vb) {
  if (Espacos(va) == vb) return true;
  if (campo.ends_with(".nro") && AjustarNumero(true, va) == vb) return true;
  if (campo == "NFe.Dest.xNome" && a.Ide.tpAmb == TTipoAmbiente::taHomologacao && vb == kNomeHomologacao) return true;
  if (a.Dest.EnderDest.cPais != 1058) {
    if (campo == "NFe.Dest.EnderDest.cMun" && vb == "9999999") return true;
    if (campo == "NFe.Dest.EnderDest.xMun" && vb == "EXTERIOR") return true;
    if (campo == "NFe.Dest.EnderDest.UF" && vb == "EX") return true;
    if (campo == "NFe.Dest.CNPJCPF" && vb.empty()) return true;  // a foreign recipient has an empty CNPJ
  }
  return false;
}

// The fields of `a` and `b` that differ beyond DiferencaPrevista, as
// "path: [a] != [b]" lines.
std::string DiferencasNaoPrevistas(const TNFe& a, const TNFe& b) {
  const auto ca = Campos(a), cb = Campos(b);
  std::string d;
  for (std::size_t i = 0; i < std::max(ca.size(), cb.size()); ++i) {
    if (i >= ca.size() || i >= cb.size() || ca[i].first != cb[i].first) {
      d += "the field lists part at " + (i < ca.size() ? ca[i].first : "(end)") + "\n";
      break;
    }
    if (ca[i].second != cb[i].second && !DiferencaPrevista(a, ca[i].first, ca[i].second, cb[i].second)) {
      d += ca[i].first + ": [" + ca[i].second + "] != [" + cb[i].second + "]\n";
    }
  }
  return d;
}

}  // namespace

// Each real file is loaded with regeneration (accents kept, so text survives)
// and its regenerated XML read again. Files of layout 2.00 and 3.10 give the
// same document, field by field, but for what the writer changes on purpose
// and, in one file, what the layout leaves out. Files of layout 4.00 are
// compared field by field in leiaute400_test.cpp; for every file a second
// regeneration gives the same XML.
TEST(Regeneracao, IdaEVoltaNosArquivosReais) {
  // Differences of the layout itself, by file.
  const std::map<std::string, std::string> previstas = {
      // ICMS 90 without base nor value: the layout writes no modBC/modBCST.
      {"v200_m55_proc_no_namespace_icms90.xml",
       "NFe.Det[0].Imposto.ICMS.modBC: [dbiValorOperacao] != [dbiMargemValorAgregado]\n"
       "NFe.Det[0].Imposto.ICMS.modBCST: [dbisMargemValorAgregado] != [dbisPrecoTabelado]\n"
       "NFe.Det[1].Imposto.ICMS.modBC: [dbiValorOperacao] != [dbiMargemValorAgregado]\n"
       "NFe.Det[1].Imposto.ICMS.modBCST: [dbisMargemValorAgregado] != [dbisPrecoTabelado]\n"
       "NFe.Det[2].Imposto.ICMS.modBC: [dbiValorOperacao] != [dbiMargemValorAgregado]\n"
       "NFe.Det[2].Imposto.ICMS.modBCST: [dbisMargemValorAgregado] != [dbisPrecoTabelado]\n"},
  };
  int arquivos = 0;
  for (const auto& nome : Fixtures()) {
    TComponenteNFe c(Localidade::Brasileira());
    c.Configuracoes.Geral.RetirarAcentos = false;
    try {
      c.NotasFiscais.CarregarDeArquivo(std::string(KORVANE_FIXTURES) + "/" + nome, true);
    } catch (const std::exception& e) {
      ADD_FAILURE() << nome << ": " << e.what();
      continue;
    }
    ASSERT_GT(c.NotasFiscais.Count(), 0) << nome;
    ++arquivos;
    for (int i = 0; i < c.NotasFiscais.Count(); ++i) {
      const auto& nota = c.NotasFiscais[i];
      TComponenteNFe d(Localidade::Brasileira());
      d.Configuracoes.Geral.RetirarAcentos = false;
      d.NotasFiscais.CarregarDeTexto(nota.XML, nome, true);
      ASSERT_EQ(d.NotasFiscais.Count(), 1) << nome;
      const auto& outra = d.NotasFiscais[0];
      EXPECT_EQ(nota.XML, outra.XML) << nome;
      if (nome.starts_with("v400")) continue;
      const auto p = previstas.find(nome);
      EXPECT_EQ(DiferencasNaoPrevistas(nota.NFe, outra.NFe), p == previstas.end() ? "" : p->second) << nome;
    }
  }
  EXPECT_EQ(arquivos, 28);
}
