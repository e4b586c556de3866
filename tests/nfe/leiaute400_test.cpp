// Layout 4.00 and the tax reform package: every 4.00 file loads as ve400, its
// regenerated XML reads back as the same document and is valid against the
// 4.00-PL_010 schema (except where the file's own content breaks it), and the
// IBS/CBS groups the reader finds are those an independent parser (libxml2)
// finds.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"
#include "tests/nfe/EsquemaDeTeste.h"
#include "tests/nfe/ValoresMantidos.h"

using namespace nfe;

namespace {

using Campos = std::map<std::string, std::string>;

// Every field of a model object as "path" -> value; decimals as Moeda text.
struct Despejo {
  std::string prefixo;
  Campos* saida;

  template <class T>
  void operator()(std::string_view nome, const T& campo) {
    const std::string caminho = prefixo.empty() ? std::string(nome) : prefixo + "/" + std::string(nome);
    if constexpr (ClasseDoModelo<T>) {
      campo.Visitar(Despejo{caminho, saida});
    } else if constexpr (EhColecao<T>) {
      int i = 0;
      for (const auto& item : campo) item.Visitar(Despejo{caminho + "[" + std::to_string(i++) + "]", saida});
    } else if constexpr (std::is_enum_v<T>) {
      (*saida)[caminho] = std::string(NomeDoValor(campo));
    } else if constexpr (std::is_same_v<T, std::string>) {
      (*saida)[caminho] = campo;
    } else if constexpr (std::is_same_v<T, Moeda>) {
      (*saida)[caminho] = campo.Texto(4);
    } else if constexpr (std::is_same_v<T, DataHora>) {
      (*saida)[caminho] = std::to_string(campo.Valor());
    } else {
      (*saida)[caminho] = std::to_string(campo);
    }
  }
};

template <class T>
Campos Despejar(const T& objeto) {
  Campos r;
  objeto.Visitar(Despejo{"", &r});
  return r;
}

// A text as the writer puts it out by default: runs of blanks (line breaks
// included) as one space, a house number with at least three digits.
std::string ComoGravado(const std::string& caminho, std::string v) {
  std::string r;
  for (char c : v) {
    const bool branco = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (branco && (r.empty() || r.back() == ' ')) continue;
    r += branco ? ' ' : c;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  if (caminho.ends_with("/nro") && !r.empty() && r.size() < 3 && r.find_first_not_of("0123456789") == std::string::npos) {
    r.insert(0, 3 - r.size(), '0');
  }
  if (caminho == "signature/SignatureValue" || caminho == "signature/X509Certificate") std::erase(r, ' ');
  return r;
}

// The fields that differ, apart from the writer's documented normalisation of
// texts; "Dest/xNome" is replaced by the writer in the test environment.
std::string Diferencas(const Campos& a, const Campos& b, bool homologacao) {
  std::string r;
  for (const auto& [k, v] : a) {
    if (homologacao && k == "Dest/xNome") continue;
    const auto it = b.find(k);
    if (it == b.end() || ComoGravado(k, it->second) != ComoGravado(k, v)) {
      r += k + ": [" + v + "] != [" + (it == b.end() ? "?" : it->second) + "]\n";
    }
  }
  return r;
}

std::string Validar(const std::string& xml, const std::string& esquema) {
  return ::teste::ValidarNoEsquema(xml, esquema);
}

std::vector<std::string> Arquivos400() {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(KORVANE_FIXTURES)) {
    const std::string nome = e.path().filename().string();
    if (nome.starts_with("v400_") && e.path().extension() == ".xml") r.push_back(nome);
  }
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

TEST(Leiaute400, VersaoNasTabelasENaConfiguracao) {
  bool ok = false;
  EXPECT_EQ(CodigoParaEnumerado<TVersaoDF>("4.00", &ok), TVersaoDF::ve400);
  EXPECT_TRUE(ok);
  EXPECT_EQ(VersaoDoLeiaute(TModeloDF::moNFe, TVersaoDF::ve400), "4.00");
  EXPECT_EQ(VersaoDoLeiaute(TModeloDF::moNFCe, TVersaoDF::ve400), "4.00");
  EXPECT_EQ(CodigoParaEnumerado<TFinalidadeNFe>("5"), TFinalidadeNFe::fnNotaCredito);
  EXPECT_EQ(CodigoParaEnumerado<TFinalidadeNFe>("6"), TFinalidadeNFe::fnNotaDebito);
  EXPECT_EQ(EnumeradoParaCodigo(TFormaPagamento::fpPIXDinamico), "17");
  EXPECT_EQ(CodigoParaEnumerado<TFormaPagamento>("90"), TFormaPagamento::fpSemPagamento);
  // An absent optional indicator stays "not given" and is written as nothing.
  EXPECT_EQ(CodigoParaEnumerado<TindPag>(""), TindPag::ipNaoInformado);
  EXPECT_EQ(EnumeradoParaCodigo(TindPag::ipNaoInformado), "");

  TComponenteNFe c(Localidade::Brasileira());
  c.Configuracoes.Geral.VersaoDF = TVersaoDF::ve400;
  EXPECT_EQ(c.NotasFiscais.Add().NFe.infNFe.VersaoStr(), "versao=\"4.00\"");
}

TEST(Leiaute400, ArquivosReaisIdaEVoltaEValidosNoEsquemaPL010) {
  // Files whose own content breaks the schema, with the message that says why.
  const std::map<std::string, std::string> invalidos = {
      // Unsigned bare NFe; its ANVISA code has 9 digits (11 or 13 required).
      {"v400_m55_nfe_12items_med_comb_rastro_icms10.xml",
       "The value '123456789' is not accepted by the pattern '[0-9]{11}|[0-9]{13}|ISENTO'"},
      {"v400_m55_proc_import_DI_ipi_nosig.xml", "Missing child element(s). Expected is one of"},
  };
  // Differences the layout itself makes, by file (none left: an NFC-e's zero
  // PIS/COFINS group is kept with its CST).
  const std::map<std::string, std::string> previstas = {};
  const std::string pasta = std::string(KORVANE_SCHEMAS) + "/4.00-PL_010/";
  int arquivos = 0;
  for (const auto& nome : Arquivos400()) {
    SCOPED_TRACE(nome);
    TComponenteNFe c(Localidade::Brasileira());
    c.Configuracoes.Geral.RetirarAcentos = false;
    ASSERT_NO_THROW(c.NotasFiscais.CarregarDeArquivo(std::string(KORVANE_FIXTURES) + "/" + nome, true));
    ASSERT_GT(c.NotasFiscais.Count(), 0);
    EXPECT_EQ(c.Configuracoes.Geral.VersaoDF, TVersaoDF::ve400);
    ++arquivos;
    for (int i = 0; i < c.NotasFiscais.Count(); ++i) {
      const NotaFiscal& nota = c.NotasFiscais[i];
      EXPECT_EQ(nota.NFe.infNFe.VersaoStr(), "versao=\"4.00\"");
      EXPECT_NE(nota.XML.find("<infNFe versao=\"4.00\""), std::string::npos);

      // Read back and regenerated again: the writer's own completions (key
      // prefix, house number padding) are then on both sides.
      TComponenteNFe d(Localidade::Brasileira());
      d.Configuracoes.Geral.RetirarAcentos = false;
      d.NotasFiscais.CarregarDeTexto(nota.XML, nome, true);
      EXPECT_EQ(d.NotasFiscais[0].XML, nota.XML);
      ASSERT_EQ(d.NotasFiscais.Count(), 1);
      const auto p = previstas.find(nome);
      EXPECT_EQ(Diferencas(Despejar(nota.NFe), Despejar(d.NotasFiscais[0].NFe),
                           nota.NFe.Ide.tpAmb == TTipoAmbiente::taHomologacao),
                p == previstas.end() ? "" : p->second);

      const bool envelope = nota.XML.rfind("<?xml", 0) == 0 || nota.XML.rfind("<nfeProc", 0) == 0;
      const std::string erros =
          Validar(nota.XML, pasta + (envelope ? "procNFe_v4.00.xsd" : "nfe_v4.00.xsd"));
      const auto previsto = invalidos.find(nome);
      if (previsto == invalidos.end()) {
        EXPECT_EQ(erros, "") << nota.Alertas;
      } else {
        EXPECT_NE(erros.find(previsto->second), std::string::npos) << erros;
      }
    }
  }
  EXPECT_EQ(arquivos, 14);
}

namespace {

// Every leaf element under `n` as "a/b/c" -> text, paths relative to `n`.
void Folhas(const xmlNode* n, const std::string& prefixo, Campos& saida) {
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string caminho = prefixo + reinterpret_cast<const char*>(c->name);
    bool temFilho = false;
    for (const xmlNode* f = c->children; f; f = f->next) temFilho = temFilho || f->type == XML_ELEMENT_NODE;
    if (temFilho) {
      Folhas(c, caminho + "/", saida);
    } else {
      xmlChar* t = xmlNodeGetContent(c);
      saida[caminho] = reinterpret_cast<const char*>(t);
      xmlFree(t);
    }
  }
}

const xmlNode* Achar(const xmlNode* n, std::string_view nome) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(n->name) == nome) return n;
    if (const xmlNode* r = Achar(n->children, nome)) return r;
  }
  return nullptr;
}

// What the model holds at each leaf libxml2 found: decimals compared as
// currency values, the rest as text.
void ConferirFolhas(const Campos& xml, const Campos& modelo, std::string_view grupo) {
  ASSERT_FALSE(xml.empty()) << grupo;
  for (const auto& [caminho, texto] : xml) {
    const auto it = modelo.find(caminho);
    ASSERT_NE(it, modelo.end()) << grupo << "/" << caminho << " não está no modelo";
    const auto decimal = Moeda::DeTexto(texto);
    if (decimal && it->second.find('.') != std::string::npos) {
      EXPECT_EQ(it->second, decimal->Texto(4)) << grupo << "/" << caminho;
    } else {
      EXPECT_EQ(it->second, texto) << grupo << "/" << caminho;
    }
  }
}

}  // namespace

TEST(Leiaute400, GruposIBSCBSETotaisComoOLibxml2OsLe) {
  const std::string arquivo = std::string(KORVANE_FIXTURES) + "/v400_m55_proc_PL010_ibscbs.xml";
  TComponenteNFe c(Localidade::Brasileira());
  c.NotasFiscais.CarregarDeArquivo(arquivo);
  ASSERT_EQ(c.NotasFiscais.Count(), 1);
  const TNFe& nfe = c.NotasFiscais[0].NFe;

  xmlDocPtr doc = xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  const xmlNode* raiz = xmlDocGetRootElement(doc);
  struct Grupo {
    const char* tag;
    Campos modelo;
  };
  const Grupo grupos[] = {
      {"IBSCBS", Despejar(nfe.Det[0].Imposto.IBSCBS)},
      {"IS", Despejar(nfe.Det[0].Imposto.IS)},
      {"IBSCBSTot", Despejar(nfe.Total.IBSCBSTot)},
      {"ISTot", Despejar(nfe.Total.ISTot)},
  };
  for (const auto& g : grupos) {
    Campos xml;
    const xmlNode* n = Achar(raiz, g.tag);
    ASSERT_NE(n, nullptr) << g.tag;
    Folhas(n, "", xml);
    ConferirFolhas(xml, g.modelo, g.tag);
  }
  Campos xml;
  Folhas(Achar(raiz, "total"), "", xml);
  EXPECT_EQ(Moeda::DeTexto(xml.at("vNFTot")), nfe.Total.vNFTot);
  EXPECT_EQ(Moeda::DeTexto(xml.at("ICMSTot/vFCPST")), nfe.Total.ICMSTot.vFCPST);
  EXPECT_EQ(Moeda::DeTexto(xml.at("ICMSTot/vIPIDevol")), nfe.Total.ICMSTot.vIPIDevol);
  xmlFreeDoc(doc);
}

namespace {

// What regeneration changes on purpose in a real file, by path (the texts
// compared as the writer normalises them: blanks, house numbers, the test
// environment's recipient name, the signature's line breaks).
bool MudancaDoGravador(const std::string& caminho, const std::string& original, const std::vector<std::string>& novos) {
  for (const auto& n : novos) {
    if (ComoGravado(caminho, original) == n) return true;
    std::string semQuebras = original;
    std::erase_if(semQuebras, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
    if ((caminho.ends_with("SignatureValue") || caminho.ends_with("X509Certificate")) && semQuebras == n) return true;
    if (caminho.ends_with("/nro") && original.size() < 3 && n == std::string(3 - original.size(), '0') + original) {
      return true;
    }
  }
  if (caminho.ends_with("/dest/xNome") && novos.size() == 1 && novos[0] == "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") {
    return true;
  }
  return false;
}

}  // namespace

// Every value of every real 4.00 file, read by libxml2, is in its regenerated
// XML at the same place, but for what the writer changes on purpose.
TEST(Leiaute400, ArquivosReaisRegeneradosMantemCadaValor) {
  for (const auto& nome : Arquivos400()) {
    SCOPED_TRACE(nome);
    const std::string original = LerBytes(std::string(KORVANE_FIXTURES) + "/" + nome);
    TComponenteNFe c(Localidade::Brasileira());
    c.Configuracoes.Geral.RetirarAcentos = false;
    c.NotasFiscais.CarregarDeTexto(original, nome, true);
    ASSERT_GT(c.NotasFiscais.Count(), 0);
    std::string xml;
    for (int i = 0; i < c.NotasFiscais.Count(); ++i) xml += c.NotasFiscais[i].XML;
    // The file's own text, without the appended event a file may carry.
    std::string texto = original;
    if (const auto p = texto.find("<retEvento"); p != std::string::npos) {
      texto.erase(p, texto.rfind("</retEvento>") + 12 - p);
    }
    // The writer rebuilds the access key from the fields when the given one is
    // not a valid key, and takes the check digit and numeric code from the key.
    const std::string& novo = c.NotasFiscais[0].XML;
    const auto inicio = novo.find("Id=\"NFe") + 7;
    const std::string chave = novo.substr(inicio, 44);
    auto prevista = [&](const std::string& caminho, const std::string& v, const std::vector<std::string>& n) {
      if (MudancaDoGravador(caminho, v, n)) return true;
      if (n.size() != 1) return false;
      if (caminho.ends_with("NFe/infNFe/@Id")) return n[0] == "NFe" + chave;
      if (caminho.ends_with("Signature/SignedInfo/Reference/@URI")) return n[0] == "#NFe" + chave;
      if (caminho.ends_with("infNFe/ide/cDV")) return n[0] == chave.substr(43);
      if (caminho.ends_with("infNFe/ide/cNF")) return n[0] == chave.substr(35, 8);
      return false;
    };
    EXPECT_EQ(::teste::ValoresPerdidos(texto, novo, prevista), "");
  }
}
