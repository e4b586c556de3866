/*
 * Checks XML against schema files with libxml2 and turns the library's error callbacks into a list
 * of ErroEsquema. Validar takes the compiled schema from a cache keyed by file path, parses the
 * text into a tree and then validates that tree; Coletar receives the errors of the schema, the
 * parse and the validation through a pointer to the vector being filled. ValidarNosPacotes runs
 * Validar over the schema folders of a version until one accepts the text.
 */
#include "cli/ValidacaoEsquema.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <stdexcept>

namespace cli {
namespace {

// "/nfeProc/NFe/infNFe/det[2]/prod/NCM": local names, with the position among
// siblings of the same name where there are several.
std::string Caminho(xmlNodePtr no) {
  // Walks from the node up to the root and puts each step in front, so the path reads from the
  // root down. The loop ends at the document node, which is not an element; an attribute node
  // gives an empty path.
  std::string caminho;
  for (; no != nullptr && no->type == XML_ELEMENT_NODE; no = no->parent) {
    std::string passo = reinterpret_cast<const char*>(no->name);
    int antes = 0, total = 0;
    for (xmlNodePtr irmao = no->parent != nullptr ? no->parent->children : nullptr; irmao != nullptr;
         irmao = irmao->next) {
      if (irmao->type != XML_ELEMENT_NODE || xmlStrcmp(irmao->name, no->name) != 0) continue;
      ++total;
      if (irmao == no) antes = total;
    }
    if (total > 1) passo += "[" + std::to_string(antes) + "]";
    caminho = "/" + passo + caminho;
  }
  return caminho;
}

void Coletar(void* destino, xmlErrorPtr erro) {
  if (erro == nullptr) return;
  ErroEsquema e;
  e.linha = erro->line;
  std::string msg = erro->message != nullptr ? erro->message : "";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  e.mensagem = std::move(msg);
  if (erro->node != nullptr) {
    auto* no = static_cast<xmlNodePtr>(erro->node);
    // Falls back on the node's line when the error itself carries none.
    if (e.linha == 0) e.linha = static_cast<int>(xmlGetLineNo(no));
    e.elemento = Caminho(no);
  }
  static_cast<std::vector<ErroEsquema>*>(destino)->push_back(std::move(e));
}

// libxml2 also prints some errors through its generic handler; keep them quiet.
void Silencio(void*, const char*, ...) {}

}  // namespace

struct ValidadorDeEsquemas::Esquema {
  xmlSchemaPtr esquema = nullptr;
  ~Esquema() {
    if (esquema != nullptr) xmlSchemaFree(esquema);
  }
};

ValidadorDeEsquemas::ValidadorDeEsquemas() {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, Silencio);
}

// Defined here because Esquema is complete only in this file, and unique_ptr needs the complete
// type to delete it.
ValidadorDeEsquemas::~ValidadorDeEsquemas() = default;

std::vector<ErroEsquema> ValidadorDeEsquemas::Validar(std::string_view xml, const std::string& arquivo) {
  auto& slot = esquemas_[arquivo];
  if (!slot) {
    std::vector<ErroEsquema> erros;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(arquivo.c_str());
    if (pctx == nullptr) throw std::runtime_error("Esquema não encontrado: " + arquivo);
    xmlSchemaSetParserStructuredErrors(pctx, Coletar, &erros);
    auto novo = std::make_unique<Esquema>();
    novo->esquema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (novo->esquema == nullptr) {
      // This destroys the entry that slot refers to, so slot must not be touched between here and
      // the throw.
      esquemas_.erase(arquivo);
      throw std::runtime_error("Esquema inválido ou ausente: " + arquivo +
                               (erros.empty() ? std::string() : " (" + erros.front().mensagem + ")"));
    }
    slot = std::move(novo);
  }

  std::vector<ErroEsquema> erros;
  xmlParserCtxtPtr pctx = xmlNewParserCtxt();
  xmlSetStructuredErrorFunc(&erros, Coletar);
  xmlDocPtr doc = xmlCtxtReadMemory(pctx, xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr,
                                    XML_PARSE_NONET);
  // The handler points at the local vector erros, so it is removed before the function can return.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlFreeParserCtxt(pctx);
  if (doc == nullptr) {
    // An empty list means valid to the callers, so a failure without a message still gets an
    // entry.
    if (erros.empty()) erros.push_back({0, "", "XML mal formado"});
    return erros;
  }
  xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(slot->esquema);
  xmlSchemaSetValidStructuredErrors(vctx, Coletar, &erros);
  const int r = xmlSchemaValidateDoc(vctx, doc);
  xmlSchemaFreeValidCtxt(vctx);
  xmlFreeDoc(doc);
  if (r != 0 && erros.empty()) erros.push_back({0, "", "documento inválido"});
  return erros;
}

std::vector<std::string> PacotesDoLeiaute(std::string_view versao) {
  if (versao == "4.00") return {"4.00-PL_010e", "4.00-PL_010", "4.00"};
  return {std::string(versao)};
}

ResultadoPacotes ValidarNosPacotes(ValidadorDeEsquemas& validador, std::string_view xml, const std::string& pasta,
                                   const std::string& versao, bool envelope) {
  const std::string arquivo = (envelope ? "procNFe_v" : "nfe_v") + versao + ".xsd";
  ResultadoPacotes primeiro;
  bool temPrimeiro = false;
  for (const std::string& pacote : PacotesDoLeiaute(versao)) {
    const std::string esquema = (std::filesystem::path(pasta) / pacote / arquivo).string();
    // An older package missing from the folder is no reason to fail.
    if (temPrimeiro && !std::filesystem::exists(esquema)) continue;
    ResultadoPacotes r{esquema, pacote, validador.Validar(xml, esquema)};
    if (r.erros.empty()) return r;
    // Only the first failure is kept: if 4.00-PL_010e, 4.00-PL_010 and 4.00 all reject the text,
    // the caller gets the errors of 4.00-PL_010e.
    if (!temPrimeiro) {
      primeiro = std::move(r);
      temPrimeiro = true;
    }
  }
  return primeiro;
}

}  // namespace cli
