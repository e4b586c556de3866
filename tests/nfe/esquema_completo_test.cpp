// Completeness proven by the schema itself: documents built from each 4.00
// package's XSDs, using every element, attribute, choice branch and
// enumeration value, are read and regenerated; the regenerated XML keeps
// every value and is valid against the same package. An element that a new
// package adds fails here until the model, the reader and the writer carry it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/NFeW.h"
#include "tests/nfe/DocumentoDoEsquema.h"
#include "tests/nfe/EsquemaDeTeste.h"
#include "tests/nfe/ValoresMantidos.h"

using namespace nfe;

namespace teste {
namespace {

xmlNode* Achar(xmlNode* n, std::initializer_list<std::string_view> caminho) {
  for (std::string_view nome : caminho) {
    xmlNode* c = n ? n->children : nullptr;
    while (c && !(c->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(c->name) == nome)) c = c->next;
    n = c;
  }
  return n;
}

std::string Texto(xmlNode* n) {
  if (n == nullptr) return {};
  xmlChar* t = xmlNodeGetContent(n);
  std::string s(reinterpret_cast<const char*>(t));
  xmlFree(t);
  return s;
}

void Trocar(xmlNode* n, const std::string& v) {
  if (n != nullptr) xmlNodeSetContent(n, reinterpret_cast<const xmlChar*>(v.c_str()));
}

// The generated document with an access key made of its own fields (Id, cDV
// and the signature's reference), as an issuer's would be.
std::string ComChave(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
  xmlNode* raiz = xmlDocGetRootElement(doc);
  xmlNode* inf = Achar(raiz, {"infNFe"});
  auto ide = [&](std::string_view tag) { return Achar(inf, {"ide", tag}); };
  const std::string dh = Texto(ide("dhEmi"));
  PartesDataHora partes{};
  partes.ano = std::stoi(dh.substr(0, 4));
  partes.mes = std::stoi(dh.substr(5, 2));
  partes.dia = 1;
  const DataHora emissao = DataHora::DePartes(partes).value_or(DataHora());
  std::string emitente = Texto(Achar(inf, {"emit", "CNPJ"}));
  if (emitente.empty()) emitente = Texto(Achar(inf, {"emit", "CPF"}));
  const auto chave = MontarChaveNFe(std::stoi(Texto(ide("cUF"))), std::stoi(Texto(ide("cNF"))),
                                    std::stoi(Texto(ide("mod"))), std::stoi(Texto(ide("serie"))),
                                    std::stoi(Texto(ide("nNF"))), std::stoi(Texto(ide("tpEmis"))), emissao, emitente);
  std::string resultado = xml;
  if (chave) {
    xmlSetProp(inf, reinterpret_cast<const xmlChar*>("Id"), reinterpret_cast<const xmlChar*>(chave->c_str()));
    Trocar(ide("cDV"), chave->substr(chave->size() - 1));
    xmlNode* ref = Achar(raiz, {"Signature", "SignedInfo", "Reference"});
    if (ref) xmlSetProp(ref, reinterpret_cast<const xmlChar*>("URI"), reinterpret_cast<const xmlChar*>(("#" + *chave).c_str()));
    xmlChar* mem = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &n, "UTF-8");
    resultado.assign(reinterpret_cast<const char*>(mem), n);
    xmlFree(mem);
    resultado.erase(0, resultado.find("<NFe"));
  }
  xmlFreeDoc(doc);
  return resultado;
}

// What the writer changes on purpose in any document it regenerates.
bool PrevistaPeloGravador(const std::string& caminho, const std::string& original,
                          const std::vector<std::string>& novos, const std::string& xml) {
  auto novo = [&](std::string_view v) { return novos.size() == 1 && novos[0] == v; };
  // Items are numbered by their position.
  if (caminho == "NFe/infNFe/det/@nItem") return novo("1");
  // House numbers of fewer than three digits are zero-filled.
  if (caminho.ends_with("/nro") && original.size() < 3 && novos.size() == 1 &&
      AjustarNumero(true, original) == novos[0]) {
    return true;
  }
  // In the test environment the recipient's name is the environment's notice.
  if (caminho == "NFe/infNFe/dest/xNome" && xml.find("<tpAmb>2</tpAmb>") != std::string::npos) {
    return novo(kNomeHomologacao);
  }
  // An exempt recipient (indIEDest 2) is written without a state registration.
  if (caminho == "NFe/infNFe/dest/IE" && novos.empty() && xml.find("<indIEDest>2</indIEDest>") != std::string::npos) {
    return true;
  }
  // A recipient abroad gets the exterior's municipality.
  // (the writer writes these values for no one else).
  if (caminho == "NFe/infNFe/dest/enderDest/cMun" && novo("9999999")) return true;
  if (caminho == "NFe/infNFe/dest/enderDest/xMun" && novo("EXTERIOR")) return true;
  if (caminho == "NFe/infNFe/dest/enderDest/UF" && novo("EX")) return true;
  return false;
}

struct Resultado {
  std::map<std::string, std::string> perdidos;  // path -> its first loss
  std::set<std::string> invalidosGerados, invalidosRegenerados;
  int documentos = 0;
};

void Percorrer(const std::string& pacote, Resultado& r, GeradorDoEsquema& g) {
  const std::string pasta = std::string(KORVANE_SCHEMAS) + "/" + pacote;
  for (int d = 0; d < 600 && (d == 0 || !g.Completo()); ++d) {
    const std::string xml = ComChave(g.Documento());
    ++r.documentos;
    const std::string erros = ValidarNoEsquema(xml, pasta + "/nfe_v4.00.xsd");
    if (!erros.empty()) {
      r.invalidosGerados.insert(erros + "\n" + xml.substr(0, 4000));
      continue;
    }
    TComponenteNFe c(Localidade::Brasileira());
    c.Configuracoes.Geral.RetirarAcentos = false;
    try {
      c.NotasFiscais.CarregarDeTexto(xml, "gerado.xml", true);
    } catch (const std::exception& e) {
      r.perdidos.emplace(std::string("erro ao ler: ") + e.what(), "");
      continue;
    }
    if (c.NotasFiscais.Count() != 1) {
      r.perdidos.emplace("documento não lido", "");
      continue;
    }
    const std::string& novo = c.NotasFiscais[0].XML;
    // KORVANE_DESPEJO=<folder> keeps each document and its regeneration, to look at a loss.
    if (const char* pasta = std::getenv("KORVANE_DESPEJO")) {
      const std::string base = std::string(pasta) + "/" + pacote + "_" + std::to_string(r.documentos);
      std::ofstream(base + "_gerado.xml") << xml;
      std::ofstream(base + "_regenerado.xml") << novo;
    }
    const std::string perdidos = ValoresPerdidos(
        xml, novo, [&](const std::string& caminho, const std::string& v, const std::vector<std::string>& n) {
          return PrevistaPeloGravador(caminho, v, n, xml);
        });
    // One line per path (values differ from document to document).
    for (std::size_t i = 0, f; i < perdidos.size(); i = f + 1) {
      f = perdidos.find('\n', i);
      const std::string linha = perdidos.substr(i, f - i);
      r.perdidos.emplace(linha.substr(0, linha.find(": [")), linha);
    }
    const std::string errosNovo = ValidarNoEsquema(novo, pasta + "/nfe_v4.00.xsd");
    // One line per error, the value left out (it differs per document).
    for (std::size_t i = 0, f; i < errosNovo.size(); i = f + 1) {
      f = errosNovo.find('\n', i);
      std::string linha = errosNovo.substr(i, f - i);
      if (const auto v = linha.find("The value '"); v != std::string::npos) {
        const auto fim = linha.find('\'', v + 11);
        if (fim != std::string::npos) linha.replace(v + 11, fim - v - 11, "…");
      }
      if (!linha.empty()) r.invalidosRegenerados.insert(linha);
    }
  }
}

std::string Juntar(const std::set<std::string>& s) {
  std::string r;
  for (const auto& l : s) r += l + "\n";
  return r;
}

std::string Juntar(const std::map<std::string, std::string>& m) {
  std::string r;
  for (const auto& [caminho, linha] : m) r += (linha.empty() ? caminho : linha) + "\n";
  return r;
}

class EsquemaCompleto : public ::testing::TestWithParam<std::string> {};

struct Pendente {
  const char* pacote;
  const char* tipo;
  const char* texto;
};
constexpr Pendente kPendentes[] = {
#include "tests/nfe/PerdasDoEsquema400.inc"
};

std::set<std::string> Pendentes(const std::string& pacote, std::string_view tipo) {
  std::set<std::string> r;
  for (const auto& p : kPendentes) {
    if (p.pacote == pacote && p.tipo == tipo) r.insert(p.texto);
  }
  return r;
}

std::set<std::string> Chaves(const std::map<std::string, std::string>& m) {
  std::set<std::string> r;
  for (const auto& [k, v] : m) r.insert(k);
  return r;
}

TEST_P(EsquemaCompleto, CadaElementoLidoERegeneradoComSeuValor) {
  GeradorDoEsquema g(std::string(KORVANE_SCHEMAS) + "/" + GetParam());
  Resultado r;
  Percorrer(GetParam(), r, g);
  if (const char* pasta = std::getenv("KORVANE_DESPEJO")) {
    std::ofstream(std::string(pasta) + "/" + GetParam() + "_perdas.txt") << Juntar(r.perdidos);
    std::ofstream(std::string(pasta) + "/" + GetParam() + "_invalidos.txt") << Juntar(r.invalidosRegenerados);
  }
  EXPECT_TRUE(g.Completo()) << g.Documentos() << " documentos; faltam:\n" << g.Faltando();
  EXPECT_GT(g.Caminhos().size(), 800u);
  EXPECT_EQ(Juntar(r.invalidosGerados), "");
  // What is lost is exactly what is still listed as not carried.
  EXPECT_EQ(Juntar(Chaves(r.perdidos)), Juntar(Pendentes(GetParam(), "perdido")))
      << r.documentos << " documentos\n" << Juntar(r.perdidos);
  EXPECT_EQ(Juntar(r.invalidosRegenerados), Juntar(Pendentes(GetParam(), "inválido")));
}

INSTANTIATE_TEST_SUITE_P(Pacotes, EsquemaCompleto, ::testing::Values("4.00-PL_010", "4.00-PL_010e"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::erase_if(n, [](char c) { return c == '.' || c == '-'; });
                           return n;
                         });

}  // namespace
}  // namespace teste
