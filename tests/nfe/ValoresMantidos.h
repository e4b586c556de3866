#pragma once
// Whether a regenerated NF-e XML keeps every value of the XML it came from:
// every leaf element's text and every attribute of the original, by path from
// the root, must be found at the same path of the regenerated one (texts as
// texts, numbers by value, date-times by date and time of day). The two are
// read by libxml2, independently of the program's reader.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace teste {

struct Folha {
  std::string caminho, valor;
};

inline void JuntarFolhas(const xmlNode* n, const std::string& caminho, std::vector<Folha>& saida) {
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    saida.push_back({caminho + "/@" + reinterpret_cast<const char*>(a->name), reinterpret_cast<const char*>(v)});
    xmlFree(v);
  }
  bool temFilho = false;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    temFilho = true;
    JuntarFolhas(c, caminho + "/" + reinterpret_cast<const char*>(c->name), saida);
  }
  if (!temFilho) {
    xmlChar* v = xmlNodeGetContent(n);
    saida.push_back({caminho, reinterpret_cast<const char*>(v)});
    xmlFree(v);
  }
}

// Every leaf and attribute of `xml`, paths from its root element ("NFe/infNFe/@Id").
inline std::vector<Folha> FolhasDoXml(const std::string& xml) {
  std::vector<Folha> r;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return r;
  const xmlNode* raiz = xmlDocGetRootElement(doc);
  JuntarFolhas(raiz, reinterpret_cast<const char*>(raiz->name), r);
  xmlFreeDoc(doc);
  return r;
}

// A decimal number written with digits, an optional sign and point, as the
// digits of its value without leading or trailing zeros ("010.50" -> "10.5").
inline std::optional<std::string> ValorDecimal(const std::string& t) {
  std::string s = t;
  bool negativo = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negativo = s[0] == '-';
    s.erase(0, 1);
  }
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  if (std::count(s.begin(), s.end(), '.') > 1 || s == ".") return std::nullopt;
  std::string inteira = s.substr(0, s.find('.'));
  std::string fracao = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
  while (!inteira.empty() && inteira[0] == '0') inteira.erase(0, 1);
  while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
  std::string v = (inteira.empty() ? "0" : inteira) + (fracao.empty() ? "" : "." + fracao);
  return (negativo && v != "0" ? "-" : "") + v;
}

inline bool MesmoValor(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto da = ValorDecimal(a), db = ValorDecimal(b);
  if (da && db) return *da == *db;
  // A date-time keeps its date and time of day; its offset is the writer's.
  auto dataHora = [](const std::string& s) {
    return s.size() >= 19 && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':' && s[16] == ':';
  };
  return dataHora(a) && dataHora(b) && a.compare(0, 19, b, 0, 19) == 0;
}

// A difference that the writer makes on purpose: path, original value,
// the regenerated values at that path.
using Prevista = std::function<bool(const std::string& caminho, const std::string& original,
                                    const std::vector<std::string>& regenerados)>;

// The leaves of `original` whose value `regenerado` does not keep, one line
// each: "path: [value] -> [values found there]". A missing leaf whose value
// is zero is kept (an optional amount of zero is left out by the writer).
inline std::string ValoresPerdidos(const std::string& original, const std::string& regenerado,
                                   const Prevista& prevista = {}) {
  std::map<std::string, std::vector<std::pair<std::string, bool>>> novos;
  for (auto& f : FolhasDoXml(regenerado)) novos[f.caminho].emplace_back(f.valor, false);
  std::string r;
  for (const auto& f : FolhasDoXml(original)) {
    if (f.caminho.find("/@xmlns") != std::string::npos) continue;
    auto& la = novos[f.caminho];
    bool achou = false;
    for (auto& [v, usado] : la) {
      if (!usado && MesmoValor(f.valor, v)) {
        usado = achou = true;
        break;
      }
    }
    if (achou) continue;
    if (la.empty() && ValorDecimal(f.valor) == std::optional<std::string>("0")) continue;
    std::vector<std::string> la2;
    for (const auto& [v, usado] : la) la2.push_back(v);
    if (prevista && prevista(f.caminho, f.valor, la2)) continue;
    std::string lista;
    for (const auto& v : la2) lista += (lista.empty() ? "" : "|") + v;
    r += f.caminho + ": [" + f.valor + "] -> [" + lista + "]\n";
  }
  return r;
}

}  // namespace teste
