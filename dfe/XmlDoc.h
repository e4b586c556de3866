#pragma once
// A small RAII over libxml2 documents for this folder: parse without network
// or entity expansion, XPath by local names, serialise.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dfe::xml {

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberarDoc>;

// Raises nfe::Erro "<oQue> não é um XML válido (...)" when not well-formed.
Doc Ler(std::string_view texto, const std::string& oQue);
// Nodes matching an XPath written with local names ("//*[local-name()='x']").
std::vector<xmlNode*> Nos(xmlDoc* doc, const std::string& xpath, xmlNode* contexto = nullptr);
// Text of the first child element named `nome` (local name) of `pai`, anywhere below; "" when none.
std::string Texto(xmlNode* pai, std::string_view nome);
std::string Atributo(xmlNode* no, const char* nome);
xmlNode* Primeiro(xmlNode* pai, std::string_view nome);  // first descendant element with that local name
std::string Serializar(xmlDoc* doc);  // without XML declaration
std::string Escapar(std::string_view texto);

}  // namespace dfe::xml
