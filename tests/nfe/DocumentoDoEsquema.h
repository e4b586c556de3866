#pragma once
// Documents built from the official schema itself, for the tests that prove
// the reader and the writer carry every element of a layout package.
//
// GeradorDoEsquema reads the package's XSDs as XML (libxml2) and writes NFe
// documents that use every element and attribute the schema declares (each
// optional one included), every branch of every choice and every value of
// every enumeration at least once over the documents it makes. Values come
// from the types' own facets: an enumeration value, a text that the type's
// patterns (all of them, along the restriction chain) accept and that keeps
// its length limits, picked by a small generator of XSD regular expressions
// and checked with libxml2's own XSD regex engine. Values differ from leaf to
// leaf, so that a field read into the wrong place shows.
//
// ds:Signature is written as a fixed, schema-valid dummy; validity is the
// schema's, not the signature's.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlregexp.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace teste {

// --- XSD regular expressions: a generator of matching texts ---------------

// The subset the NF-e schemas use: alternation, groups, ? * + {m} {m,} {m,n},
// classes with ranges (UTF-8), \d, escapes and '.'.
class GeradorDeRegex {
 public:
  GeradorDeRegex(std::string_view padrao, std::mt19937& aleatorio, int comprimentoMinimo)
      : p_(padrao), r_(aleatorio), minimo_(comprimentoMinimo) {}

  std::string Gerar() {
    i_ = 0;
    std::string s = Alternativa();
    return s;
  }

 private:
  // One alternative of the alternation at this level, chosen at random; the
  // others are parsed and dropped.
  std::string Alternativa() {
    std::vector<std::string> opcoes;
    opcoes.push_back(Sequencia());
    while (i_ < p_.size() && p_[i_] == '|') {
      ++i_;
      opcoes.push_back(Sequencia());
    }
    return opcoes[Sorteio(0, static_cast<int>(opcoes.size()) - 1)];
  }

  std::string Sequencia() {
    std::string s;
    while (i_ < p_.size() && p_[i_] != '|' && p_[i_] != ')') {
      // An atom is generated as often as its quantifier says; each repetition
      // is parsed again from the same place.
      const std::size_t inicio = i_;
      std::string uma = Atomo();
      const std::size_t fimAtomo = i_;
      auto [minimo, maximo] = Quantificador();
      const std::size_t depois = i_;
      const int n = Sorteio(minimo, maximo);
      for (int k = 0; k < n; ++k) {
        if (k > 0) {
          i_ = inicio;
          uma = Atomo();
          i_ = fimAtomo;
        }
        s += uma;
      }
      i_ = depois;
    }
    return s;
  }

  std::pair<int, int> Quantificador() {
    if (i_ >= p_.size()) return {1, 1};
    const char c = p_[i_];
    const int folga = 3 + minimo_;
    if (c == '?') return ++i_, std::pair{0, 1};
    if (c == '*') return ++i_, std::pair{0, folga};
    if (c == '+') return ++i_, std::pair{1, folga};
    if (c != '{') return {1, 1};
    ++i_;
    int m = Numero();
    int n = m;
    if (p_[i_] == ',') {
      ++i_;
      n = p_[i_] == '}' ? m + folga : Numero();
    }
    ++i_;  // '}'
    return {m, std::min(n, m + folga)};
  }

  int Numero() {
    int v = 0;
    while (i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '9') v = v * 10 + (p_[i_++] - '0');
    return v;
  }

  // A code point of the pattern (UTF-8).
  char32_t Letra() {
    const unsigned char c = static_cast<unsigned char>(p_[i_]);
    if (c < 0x80) return ++i_, c;
    const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t v = c & (0x3F >> n);
    ++i_;
    for (int k = 0; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(p_[i_++]) & 0x3F);
    return v;
  }

  static std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  }

  // Letters and digits when the class holds any (texts the writer keeps as
  // they are), else any member.
  std::string DaClasse(const std::vector<std::pair<char32_t, char32_t>>& faixas) {
    std::vector<char32_t> preferidas, todas;
    for (auto [a, b] : faixas) {
      for (char32_t c = a; c <= b && todas.size() < 4096; ++c) {
        todas.push_back(c);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) preferidas.push_back(c);
      }
    }
    const auto& de = preferidas.empty() ? todas : preferidas;
    if (de.empty()) return {};
    return Utf8(de[Sorteio(0, static_cast<int>(de.size()) - 1)]);
  }

  std::string Atomo() {
    const char c = p_[i_];
    if (c == '(') {
      ++i_;
      std::string s = Alternativa();
      ++i_;  // ')'
      return s;
    }
    if (c == '[') {
      ++i_;
      std::vector<std::pair<char32_t, char32_t>> faixas;
      while (p_[i_] != ']') {
        char32_t a;
        if (p_[i_] == '\\') {
          ++i_;
          const char e = p_[i_++];
          if (e == 'd') {
            faixas.emplace_back('0', '9');
            continue;
          }
          a = static_cast<unsigned char>(e);
        } else {
          a = Letra();
        }
        char32_t b = a;
        if (p_[i_] == '-' && p_[i_ + 1] != ']') {
          ++i_;
          if (p_[i_] == '\\') ++i_;
          b = Letra();
        }
        faixas.emplace_back(a, b);
      }
      ++i_;
      return DaClasse(faixas);
    }
    if (c == '\\') {
      ++i_;
      const char e = p_[i_++];
      if (e == 'd') return DaClasse({{'0', '9'}});
      return std::string(1, e);
    }
    if (c == '.') {
      ++i_;
      return DaClasse({{'A', 'Z'}});
    }
    return Utf8(Letra());
  }

  int Sorteio(int a, int b) { return a >= b ? a : std::uniform_int_distribution<int>(a, b)(r_); }

  std::string_view p_;
  std::mt19937& r_;
  int minimo_;
  std::size_t i_ = 0;
};

// --- The schema ------------------------------------------------------------

inline std::string Atr(const xmlNode* n, const char* nome) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
  if (v == nullptr) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

inline bool EhXs(const xmlNode* n, std::string_view nome) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(n->name) == nome;
}

inline std::string SemPrefixo(const std::string& q) {
  const auto p = q.find(':');
  return p == std::string::npos ? q : q.substr(p + 1);
}

// What a simple type allows, collected along its restriction chain.
struct Faceta {
  std::vector<std::string> enumeracao;  // most derived
  // Per level of the chain, its patterns (a value matches one of each level).
  std::vector<std::vector<std::string>> padroes;
  std::optional<int> minimo, maximo;    // lengths, most derived
  std::string base;                     // the xs: base at the root of the chain
};

class GeradorDoEsquema {
 public:
  // `pasta` holds leiauteNFe_v4.00.xsd and the files it includes.
  explicit GeradorDoEsquema(const std::string& pasta) {
    for (const char* f : {"tiposBasico_v4.00.xsd", "DFeTiposBasicos_v1.00.xsd", "leiauteNFe_v4.00.xsd"}) {
      xmlDocPtr d = xmlReadFile((pasta + "/" + f).c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
      if (d == nullptr) throw std::runtime_error(std::string("esquema ilegível: ") + f);
      docs_.push_back(d);
      for (xmlNode* c = xmlDocGetRootElement(d)->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        const std::string nome = Atr(c, "name");
        if (EhXs(c, "simpleType") || EhXs(c, "complexType")) tipos_[nome] = c;
        if (EhXs(c, "group")) grupos_[nome] = c;
      }
    }
  }
  ~GeradorDoEsquema() {
    for (xmlDocPtr d : docs_) xmlFreeDoc(d);
    for (auto& [k, r] : regex_) xmlRegFreeRegexp(r);
  }
  GeradorDoEsquema(const GeradorDoEsquema&) = delete;
  GeradorDoEsquema& operator=(const GeradorDoEsquema&) = delete;

  // One document (the root "NFe", text without XML declaration). Each call
  // takes the next branch of every choice and the next value of every
  // enumeration it meets.
  std::string Documento() {
    ++documentos_;
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr raiz = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("NFe"));
    xmlDocSetRootElement(doc, raiz);
    xmlNsPtr ns = xmlNewNs(raiz, reinterpret_cast<const xmlChar*>("http://www.portalfiscal.inf.br/nfe"), nullptr);
    xmlSetNs(raiz, ns);
    ns_ = ns;
    caminho_ = "NFe";
    Conteudo(tipos_.at("TNFe"), raiz);
    xmlChar* mem = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &n, "UTF-8");
    std::string s(reinterpret_cast<const char*>(mem), n);
    xmlFree(mem);
    xmlFreeDoc(doc);
    const auto p = s.find("?>");
    if (s.rfind("<?xml", 0) == 0 && p != std::string::npos) s.erase(0, s.find('<', p));
    return s;
  }

  // True once every branch of every choice and every enumeration value met
  // so far has been used.
  bool Completo() const {
    for (const auto& [no, usados] : escolhas_) {
      if (usados.size() < static_cast<std::size_t>(Ramos(no).size())) return false;
    }
    for (const auto& [chave, usados] : enumeracoes_) {
      if (usados.first < usados.second) return false;
    }
    return true;
  }
  // What is not yet used, for a failure message.
  std::string Faltando() const {
    std::string r;
    for (const auto& [chave, usados] : enumeracoes_) {
      if (usados.first < usados.second) r += chave + "\n";
    }
    for (const auto& [no, usados] : escolhas_) {
      if (usados.size() < static_cast<std::size_t>(Ramos(no).size())) r += "escolha em " + caminhoEscolha_.at(no) + "\n";
    }
    return r;
  }
  int Documentos() const { return documentos_; }
  // Every element and attribute path the documents used ("NFe/infNFe/@Id").
  const std::set<std::string>& Caminhos() const { return caminhos_; }
  // The paths whose values come from an enumeration (codes).
  const std::set<std::string>& CaminhosEnumerados() const { return enumerados_; }

 private:
  static std::vector<const xmlNode*> Filhos(const xmlNode* n) {
    std::vector<const xmlNode*> r;
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE && !EhXs(c, "annotation")) r.push_back(c);
    }
    return r;
  }
  static std::vector<const xmlNode*> Ramos(const xmlNode* escolha) { return Filhos(escolha); }

  // The content model of a complex type or of an element's anonymous type.
  void Conteudo(const xmlNode* tipo, xmlNodePtr pai) {
    for (const xmlNode* c : Filhos(tipo)) Particula(c, pai);
  }

  void Particula(const xmlNode* c, xmlNodePtr pai) {
    if (EhXs(c, "sequence") || EhXs(c, "complexType") || EhXs(c, "complexContent") || EhXs(c, "all")) {
      for (const xmlNode* f : Filhos(c)) Particula(f, pai);
    } else if (EhXs(c, "choice")) {
      const auto ramos = Ramos(c);
      auto& usados = escolhas_[c];
      caminhoEscolha_[c] = caminho_;
      int k = 0;
      while (k < static_cast<int>(ramos.size()) && usados.count(k)) ++k;
      if (k == static_cast<int>(ramos.size())) k = (documentos_ + static_cast<int>(usados.size())) % ramos.size();
      usados.insert(k);
      Particula(ramos[k], pai);
    } else if (EhXs(c, "group")) {
      Conteudo(grupos_.at(SemPrefixo(Atr(c, "ref"))), pai);
    } else if (EhXs(c, "element")) {
      Elemento(c, pai);
    } else if (EhXs(c, "attribute")) {
      const std::string nome = Atr(c, "name");
      const std::string caminho = caminho_ + "/@" + nome;
      caminhos_.insert(caminho);
      const std::string v = Valor(c, Atr(c, "type"), caminho);
      xmlSetProp(pai, reinterpret_cast<const xmlChar*>(nome.c_str()), reinterpret_cast<const xmlChar*>(v.c_str()));
    } else if (EhXs(c, "extension") || EhXs(c, "restriction")) {
      const std::string base = SemPrefixo(Atr(c, "base"));
      if (const auto t = tipos_.find(base); t != tipos_.end() && EhXs(t->second, "complexType")) {
        Conteudo(t->second, pai);
      }
      for (const xmlNode* f : Filhos(c)) Particula(f, pai);
    } else if (EhXs(c, "simpleContent")) {
      for (const xmlNode* f : Filhos(c)) {
        // The text of an element with attributes: the extension's base type.
        if (EhXs(f, "extension")) {
          const std::string v = Valor(f, Atr(f, "base"), caminho_);
          xmlNodeAddContent(pai, reinterpret_cast<const xmlChar*>(v.c_str()));
          for (const xmlNode* a : Filhos(f)) Particula(a, pai);
        }
      }
    }
  }

  void Elemento(const xmlNode* e, xmlNodePtr pai) {
    const std::string ref = Atr(e, "ref");
    if (ref == "ds:Signature") {
      caminhos_.insert(caminho_ + "/Signature");
      AssinaturaFicticia(pai);
      return;
    }
    const std::string nome = Atr(e, "name");
    const std::string anterior = caminho_;
    caminho_ += "/" + nome;
    caminhos_.insert(caminho_);
    xmlNodePtr n = xmlNewChild(pai, ns_, reinterpret_cast<const xmlChar*>(nome.c_str()), nullptr);
    const std::string tipo = SemPrefixo(Atr(e, "type"));
    const xmlNode* anonimo = nullptr;
    for (const xmlNode* f : Filhos(e)) {
      if (EhXs(f, "complexType") || EhXs(f, "simpleType")) anonimo = f;
    }
    const xmlNode* complexo = nullptr;
    if (anonimo != nullptr && EhXs(anonimo, "complexType")) complexo = anonimo;
    if (const auto t = tipos_.find(tipo); anonimo == nullptr && t != tipos_.end() && EhXs(t->second, "complexType")) {
      complexo = t->second;
    }
    if (complexo != nullptr) {
      Conteudo(complexo, n);
    } else {
      const std::string v = Valor(e, Atr(e, "type"), caminho_);
      xmlNodeAddContent(n, reinterpret_cast<const xmlChar*>(v.c_str()));
    }
    caminho_ = anterior;
  }

  // The facets of a simple type: an anonymous one under `no`, else `tipo`.
  Faceta Facetas(const xmlNode* no, std::string tipo) {
    Faceta f;
    bool primeiro = true;
    const xmlNode* st = nullptr;
    for (const xmlNode* c : Filhos(no)) {
      if (EhXs(c, "simpleType")) st = c;
    }
    for (int nivel = 0; nivel < 20; ++nivel) {
      if (st == nullptr) {
        const auto t = tipos_.find(SemPrefixo(tipo));
        if (t == tipos_.end() || !EhXs(t->second, "simpleType")) {
          f.base = SemPrefixo(tipo);
          break;
        }
        st = t->second;
      }
      const xmlNode* res = nullptr;
      for (const xmlNode* c : Filhos(st)) {
        if (EhXs(c, "restriction")) res = c;
      }
      if (res == nullptr) break;
      std::vector<std::string> en, padroes;
      for (const xmlNode* c : Filhos(res)) {
        const std::string v = Atr(c, "value");
        if (EhXs(c, "enumeration")) en.push_back(v);
        if (EhXs(c, "pattern")) padroes.push_back(v);
        if (EhXs(c, "minLength") && !f.minimo) f.minimo = std::stoi(v);
        if (EhXs(c, "maxLength") && !f.maximo) f.maximo = std::stoi(v);
        if (EhXs(c, "length") && !f.minimo) f.minimo = f.maximo = std::stoi(v);
      }
      if (!padroes.empty()) f.padroes.push_back(padroes);
      if (primeiro || f.enumeracao.empty()) {
        if (f.enumeracao.empty()) f.enumeracao = en;
      }
      primeiro = false;
      tipo = Atr(res, "base");
      st = nullptr;
      for (const xmlNode* c : Filhos(res)) {
        if (EhXs(c, "simpleType")) st = c;
      }
    }
    return f;
  }

  xmlRegexpPtr Regex(const std::string& padrao) {
    auto it = regex_.find(padrao);
    if (it == regex_.end()) {
      it = regex_.emplace(padrao, xmlRegexpCompile(reinterpret_cast<const xmlChar*>(padrao.c_str()))).first;
    }
    return it->second;
  }

  static int Comprimento(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }

  bool Aceita(const Faceta& f, const std::string& v) {
    const int n = Comprimento(v);
    if (f.minimo && n < *f.minimo) return false;
    if (f.maximo && n > *f.maximo) return false;
    for (const auto& nivel : f.padroes) {
      bool algum = false;
      for (const auto& p : nivel) {
        xmlRegexpPtr r = Regex(p);
        algum = algum || (r != nullptr && xmlRegexpExec(r, reinterpret_cast<const xmlChar*>(v.c_str())) == 1);
      }
      if (!algum) return false;
    }
    return true;
  }

  // A value for an element or attribute `no` of type `tipo`, at `caminho`.
  std::string Valor(const xmlNode* no, const std::string& tipo, const std::string& caminho) {
    const Faceta f = Facetas(no, tipo);
    if (!f.enumeracao.empty()) {
      enumerados_.insert(caminho);
      // Per list of values (an enumeration shared by several elements is
      // covered once), the next value not used yet.
      std::string chave;
      for (const auto& v : f.enumeracao) chave += v + ",";
      auto& [usados, total] = enumeracoes_[chave];
      total = static_cast<int>(f.enumeracao.size());
      const int k = (usados < total) ? usados++ : (documentos_ % total);
      return f.enumeracao[k];
    }
    std::mt19937 r(static_cast<std::uint32_t>(std::hash<std::string>{}(caminho) + 7919u * ++folhas_));
    if (!f.padroes.empty()) {
      std::string qualquer;
      for (int tentativa = 0; tentativa < 400; ++tentativa) {
        const auto& nivel = f.padroes.front();
        const std::string& p = nivel[tentativa % nivel.size()];
        std::string v = GeradorDeRegex(p, r, f.minimo.value_or(0)).Gerar();
        if (!Aceita(f, v)) continue;
        // A value with a digit other than 0, or a letter: zero amounts are
        // what a writer may leave out.
        if (v.find_first_of("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos) {
          return v;
        }
        if (qualquer.empty()) qualquer = v;
      }
      if (!qualquer.empty()) return qualquer;
      throw std::runtime_error("nenhum valor aceito pelos padrões de " + caminho);
    }
    // No pattern: by base type and lengths.
    const int n = f.minimo.value_or(1) > 0 ? std::max(f.minimo.value_or(1), std::min(f.maximo.value_or(8), 8)) : 1;
    if (f.base == "base64Binary") {
      // Lengths count decoded octets.
      const int octetos = f.minimo.value_or(4);
      static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      std::string v;
      for (int i = 0; i + 3 <= octetos; i += 3) {
        for (int k = 0; k < 4; ++k) v += kB64[(folhas_ * 7 + i + k) % 64];
      }
      const int resto = octetos % 3;
      if (resto == 1) v += std::string("QQ==");
      if (resto == 2) v += std::string("QUI=");
      return v;
    }
    if (f.base == "gYearMonth") return "2026-0" + std::to_string(1 + folhas_ % 9);
    if (f.base == "anyURI") return "https://exemplo.gov.br/nfe";
    std::string v;
    for (int i = 0; i < n; ++i) v += static_cast<char>('A' + (folhas_ + i) % 26);
    return v;
  }

  // The signature's elements in the NFe schema's own restricted form.
  void AssinaturaFicticia(xmlNodePtr pai) {
    xmlNsPtr ds = nullptr;
    auto no = [&](xmlNodePtr p, const char* nome, const char* texto = nullptr) {
      xmlNodePtr n = xmlNewChild(p, ds, reinterpret_cast<const xmlChar*>(nome),
                                 texto ? reinterpret_cast<const xmlChar*>(texto) : nullptr);
      return n;
    };
    auto atr = [](xmlNodePtr n, const char* nome, const char* v) {
      xmlSetProp(n, reinterpret_cast<const xmlChar*>(nome), reinterpret_cast<const xmlChar*>(v));
    };
    xmlNodePtr s = xmlNewChild(pai, nullptr, reinterpret_cast<const xmlChar*>("Signature"), nullptr);
    ds = xmlNewNs(s, reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/09/xmldsig#"), nullptr);
    xmlSetNs(s, ds);
    xmlNodePtr si = no(s, "SignedInfo");
    atr(no(si, "CanonicalizationMethod"), "Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    atr(no(si, "SignatureMethod"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    xmlNodePtr ref = no(si, "Reference");
    atr(ref, "URI", "#NFe");
    xmlNodePtr tr = no(ref, "Transforms");
    atr(no(tr, "Transform"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    atr(no(tr, "Transform"), "Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    atr(no(ref, "DigestMethod"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#sha1");
    no(ref, "DigestValue", "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=");
    no(s, "SignatureValue", "c2lnbmF0dXJlc2lnbmF0dXJlc2lnbmF0dXJl");
    no(no(no(s, "KeyInfo"), "X509Data"), "X509Certificate", "Y2VydGlmaWNhZG9jZXJ0aWZpY2Fkbw==");
  }

  std::vector<xmlDocPtr> docs_;
  std::map<std::string, const xmlNode*> tipos_, grupos_;
  std::map<std::string, xmlRegexpPtr> regex_;
  std::map<const xmlNode*, std::set<int>> escolhas_;
  std::map<const xmlNode*, std::string> caminhoEscolha_;
  std::map<std::string, std::pair<int, int>> enumeracoes_;  // path -> (used, total)
  std::set<std::string> caminhos_, enumerados_;
  std::string caminho_;
  xmlNsPtr ns_ = nullptr;
  int documentos_ = 0;
  unsigned folhas_ = 0;
};

}  // namespace teste
