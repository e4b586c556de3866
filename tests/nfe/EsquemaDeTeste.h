#pragma once
// Validation of an XML text against an official schema file with libxml2,
// for the tests that check the writer's output.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <string>

namespace teste {

inline void ColetarErroEsquema(void* destino, xmlErrorPtr erro) {
  if (erro != nullptr && erro->message != nullptr) static_cast<std::string*>(destino)->append(erro->message);
}

// libxml2's errors for `xml` against the schema file; "" when valid.
inline std::string ValidarNoEsquema(const std::string& xml, const std::string& esquema) {
  std::string erros;
  xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(esquema.c_str());
  xmlSchemaPtr s = xmlSchemaParse(pctx);
  xmlSchemaFreeParserCtxt(pctx);
  if (s == nullptr) return "esquema ilegível: " + esquema;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
  if (doc == nullptr) {
    xmlSchemaFree(s);
    return "XML mal formado";
  }
  xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(s);
  xmlSchemaSetValidStructuredErrors(v, ColetarErroEsquema, &erros);
  xmlSchemaValidateDoc(v, doc);
  xmlSchemaFreeValidCtxt(v);
  xmlFreeDoc(doc);
  xmlSchemaFree(s);
  return erros;
}

}  // namespace teste
