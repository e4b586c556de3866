/*
 * Turns requests into the XML text the tax service expects and its answers back into plain
 * structs. Outgoing text is built by concatenation: the Montar functions write the inner element
 * and the Envelope functions wrap it in SOAP. Incoming text is parsed by xml::Ler, searched by
 * local name so that prefixes do not matter, and copied into strings before the document is freed.
 * LerRetornoDistribuicao yields DocZip entries, which InterpretarDocumento reads one at a time,
 * checking the key before anything is cut out of it. An unusable answer raises nfe::Erro, while a
 * docZip that does not unpack carries its own message.
 */
#include "dfe/Mensagens.h"

#include <algorithm>
#include <cctype>

#include "dfe/Compactacao.h"
#include "dfe/XmlDoc.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"

namespace dfe {
namespace xml {

// Parses without network access and with libxml2's own reporting silenced, so a failure shows only
// as the nfe::Erro, whose text opens with `oQue`. A text without a root element fails too. The
// caller owns the returned Doc, and nodes taken from it die with it.
Doc Ler(std::string_view texto, const std::string& oQue) {
  // libxml2 keeps the last error per thread; without this reset, a failure that records none would
  // quote an older document's message.
  xmlResetLastError();
  Doc d(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
  if (!d || !xmlDocGetRootElement(d.get())) {
    const xmlError* e = xmlGetLastError();
    std::string detalhe = e && e->message ? e->message : "";
    while (!detalhe.empty() && std::isspace(static_cast<unsigned char>(detalhe.back()))) detalhe.pop_back();
    throw nfe::Erro(oQue + " não é um XML válido" + (detalhe.empty() ? "" : " (" + detalhe + ")") + ".");
  }
  return d;
}

// Evaluates `xpath` from `contexto`, or from the document when that is null. The results point
// into `doc`, which must outlive them. No match, a malformed expression and a failed allocation
// give the same empty list.
std::vector<xmlNode*> Nos(xmlDoc* doc, const std::string& xpath, xmlNode* contexto) {
  std::vector<xmlNode*> r;
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc), xmlXPathFreeContext);
  if (!ctx) return r;
  if (contexto) ctx->node = contexto;
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> obj(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()), xmlXPathFreeObject);
  if (!obj || !obj->nodesetval) return r;
  for (int i = 0; i < obj->nodesetval->nodeNr; ++i) r.push_back(obj->nodesetval->nodeTab[i]);
  return r;
}

// Depth-first search in document order below `pai`, which is not tested itself. A deep match in an
// earlier child wins over a direct child that comes later, so callers narrow `pai` first when a
// name such as CNPJ occurs in several groups.
xmlNode* Primeiro(xmlNode* pai, std::string_view nome) {
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::string_view(reinterpret_cast<const char*>(n->name)) == nome) return n;
    if (xmlNode* f = Primeiro(n, nome)) return f;
  }
  return nullptr;
}

// A missing element, an empty one and a null `pai` all give "", so a lookup can take the result of
// Primeiro without a null check in between.
std::string Texto(xmlNode* pai, std::string_view nome) {
  xmlNode* n = Primeiro(pai, nome);
  if (!n) return {};
  xmlChar* t = xmlNodeGetContent(n);
  std::string r = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return r;
}

// "" stands for a missing attribute as well as an empty one. The value is libxml2's allocation, so
// it is copied and then released with xmlFree, which accepts null.
std::string Atributo(xmlNode* no, const char* nome) {
  xmlChar* v = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// Writes the root element alone, without XML declaration or indentation: added whitespace would
// become part of the content a signature covers.
std::string Serializar(xmlDoc* doc) {
  xmlBuffer* buf = xmlBufferCreate();
  xmlNodeDump(buf, doc, xmlDocGetRootElement(doc), 0, 0);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return r;
}

// Covers element content and attributes in double quotes; the apostrophe stays as it is. A second
// pass would escape the ampersands of the first, so a value goes through once.
std::string Escapar(std::string_view texto) {
  std::string r;
  for (char c : texto) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

}  // namespace xml

namespace {

// An empty text is not a number here, so callers can treat a missing element like a malformed one.
bool SoDigitos(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "000001234" gives "1234" and "000" gives "0", but an empty text stays empty, so a missing number
// does not turn into zero.
std::string SemZerosAEsquerda(std::string t) {
  const auto p = t.find_first_not_of('0');
  return p == std::string::npos ? (t.empty() ? t : "0") : t.substr(p);
}

// At most six digits are converted, which std::stoi cannot overflow; anything else, a missing
// status included, reads as 0.
int Numero(const std::string& t) {
  if (!SoDigitos(t) || t.size() > 6) return 0;
  return std::stoi(t);
}

// `corpo` goes in as markup, not as escaped text, so it must already be well-formed and carry no
// XML declaration of its own.
std::string Soap(std::string_view corpo) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>") +
         std::string(corpo) + "</soap12:Body></soap12:Envelope>";
}

// A SOAP fault's reason, for the message when the answer is not the expected one.
std::string Falha(xmlDoc* doc) {
  auto nos = xml::Nos(doc, "//*[local-name()='Fault']");
  if (nos.empty()) return {};
  // SOAP 1.2 puts the reason in Text, SOAP 1.1 in faultstring; both are tried.
  std::string t = xml::Texto(nos[0], "Text");
  if (t.empty()) t = xml::Texto(nos[0], "faultstring");
  return t;
}

}  // namespace

// "123" becomes twelve zeros followed by "123". The length test must come before the subtraction,
// which is unsigned and would wrap for a longer text.
std::string Nsu15(std::string_view nsu) {
  if (!SoDigitos(nsu) || nsu.size() > 15) throw nfe::Erro("NSU inválido: \"" + std::string(nsu) + "\" (até 15 dígitos).");
  return std::string(15 - nsu.size(), '0') + std::string(nsu);
}

std::string MontarDistDFeInt(const PedidoDistribuicao& p) {
  std::string r = std::string("<distDFeInt xmlns=\"") + kNsNFe + "\" versao=\"1.01\"><tpAmb>" +
                  std::to_string(static_cast<int>(p.ambiente)) + "</tpAmb>";
  if (!p.uf.empty()) r += "<cUFAutor>" + xml::Escapar(p.uf) + "</cUFAutor>";
  // Eleven characters mean a CPF; any other length is sent as a CNPJ.
  r += (p.cnpj.size() == 11 ? "<CPF>" + xml::Escapar(p.cnpj) + "</CPF>" : "<CNPJ>" + xml::Escapar(p.cnpj) + "</CNPJ>");
  // `valor` is read according to `tipo`: the two NSU forms go through Nsu15, which pads them or
  // raises, while the key is only escaped.
  switch (p.tipo) {
    case TipoConsulta::UltimoNSU: r += "<distNSU><ultNSU>" + Nsu15(p.valor) + "</ultNSU></distNSU>"; break;
    case TipoConsulta::UmNSU: r += "<consNSU><NSU>" + Nsu15(p.valor) + "</NSU></consNSU>"; break;
    case TipoConsulta::Chave: r += "<consChNFe><chNFe>" + xml::Escapar(p.valor) + "</chNFe></consChNFe>"; break;
  }
  return r + "</distDFeInt>";
}

std::string EnvelopeDistribuicao(std::string_view distDFeInt) {
  return Soap(std::string("<nfeDistDFeInteresse xmlns=\"") + kNsDistribuicao + "\"><nfeDadosMsg>" +
              std::string(distDFeInt) + "</nfeDadosMsg></nfeDistDFeInteresse>");
}

// Reads the status fields first, then unpacks each docZip in the order of the answer and checks
// the running size after each one. A malformed status or NSU falls back to 0 or "" instead of
// raising.
RetornoDistribuicao LerRetornoDistribuicao(std::string_view resposta, const LimitesDocumentos& limites) {
  auto doc = xml::Ler(resposta, "A resposta do serviço de distribuição");
  auto nos = xml::Nos(doc.get(), "//*[local-name()='retDistDFeInt']");
  if (nos.empty()) {
    const std::string f = Falha(doc.get());
    throw nfe::Erro("O serviço de distribuição respondeu sem o retorno esperado" + (f.empty() ? "" : " (" + f + ")") + ".");
  }
  xmlNode* ret = nos[0];
  RetornoDistribuicao r;
  r.cStat = Numero(xml::Texto(ret, "cStat"));
  r.xMotivo = xml::Texto(ret, "xMotivo");
  // The reason is shown and stored: a service's text is short.
  if (r.xMotivo.size() > 255) r.xMotivo.resize(255);
  r.dhResp = xml::Texto(ret, "dhResp");
  const std::string ult = xml::Texto(ret, "ultNSU"), max = xml::Texto(ret, "maxNSU");
  // Tested before the call because Nsu15 raises: one odd field would otherwise lose all the
  // documents of the answer.
  if (SoDigitos(ult) && ult.size() <= 15) r.ultNSU = Nsu15(ult);
  if (SoDigitos(max) && max.size() <= 15) r.maxNSU = Nsu15(max);
  std::size_t total = 0;
  // The leading dot keeps the search inside this retDistDFeInt; without it the expression would
  // cover the whole document.
  for (xmlNode* z : xml::Nos(doc.get(), ".//*[local-name()='docZip']", ret)) {
    DocZip d;
    const std::string nsu = xml::Atributo(z, "NSU");
    d.nsu = SoDigitos(nsu) && nsu.size() <= 15 ? Nsu15(nsu) : "";
    d.schema = xml::Atributo(z, "schema");
    if (d.schema.size() > 40) d.schema.resize(40);
    xmlChar* t = xmlNodeGetContent(z);
    std::string_view b64 = t ? reinterpret_cast<const char*>(t) : "";
    try {
      // The smaller of the two limits applies, so the sum can pass `limites.total` by at most one
      // document before the check below stops the loop.
      d.xml = AbrirDocZip(b64, std::min(limites.porDocumento, limites.total));
    } catch (const nfe::Erro& e) {
      d.erro = e.what();
    }
    // `b64` only points into this buffer, so it can be released only after AbrirDocZip has
    // finished with it.
    xmlFree(t);
    total += d.xml.size();
    // Stands outside the try because ErroRespostaGrande is itself an nfe::Erro and would be taken
    // for the fault of a single document. With the default limit the message says 64 MB.
    if (total > limites.total)
      throw ErroRespostaGrande("Os documentos desta resposta passam de " + std::to_string(limites.total >> 20) +
                               " MB ao descompactar; a resposta não foi guardada.");
    r.documentos.push_back(std::move(d));
  }
  return r;
}

// The first check that fails gives the reason. The length is tested before the model, since
// substr(20, 2) relies on it. The result is a fragment without a final period, which callers build
// into their own sentence.
std::string ProblemaNaChave(std::string_view chave) {
  if (chave.empty()) return "sem chave de acesso";
  if (chave.size() != 44) return "chave de acesso com " + std::to_string(chave.size()) + " caracteres (deve ter 44)";
  // A key that ChaveLimpa would change is refused, not corrected, so the text that passes is
  // exactly the text the caller holds.
  if (nfe::ChaveLimpa(chave) != chave || !nfe::CaractereInvalidoNaChave(chave, "chave").empty())
    return "chave de acesso com caracteres que uma chave não tem";
  const std::string_view modelo = chave.substr(20, 2);
  if (modelo != "55" && modelo != "65") return "chave de acesso de modelo " + std::string(modelo) + " (só NF-e 55 ou NFC-e 65)";
  if (!nfe::ChaveValida(chave)) return "chave de acesso inválida (dígito verificador, UF, data ou CNPJ do emitente)";
  return {};
}

// A date of ten characters gives midnight; the same date followed by T10:20:30-03:00 gives
// 10:20:30. The size test comes first because t[4] and t[7] are read without any other guard.
std::optional<nfe::DataHora> LerDataHoraXml(std::string_view t) {
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  // Reads exactly `k` digits from position `i`. A non-digit or the end of the text gives -1, which
  // no run of digits can produce.
  auto n = [&](std::size_t i, std::size_t k) -> int {
    int v = 0;
    for (std::size_t j = i; j < i + k; ++j) {
      if (j >= t.size() || !std::isdigit(static_cast<unsigned char>(t[j]))) return -1;
      v = v * 10 + (t[j] - '0');
    }
    return v;
  };
  int h = 0, m = 0, s = 0;
  if (t.size() >= 19 && t[10] == 'T') {
    h = n(11, 2);
    m = n(14, 2);
    s = n(17, 2);
  }
  if (h < 0 || m < 0 || s < 0) return std::nullopt;
  return nfe::DataHora::DePartes(n(0, 4), n(5, 2), n(8, 2), h, m, s);
}

namespace {

// The emitter of a document is the one its key names (positions 7-20: the
// CNPJ, or a CPF after three zeros).
void ConferirEmitente(const DadosDocumento& d, const std::string& nsu) {
  const std::string noDocumento = d.cnpjEmitente.size() == 11 ? "000" + d.cnpjEmitente : d.cnpjEmitente;
  // substr relies on a key of full length, so ConferirChave has to run before this function.
  if (noDocumento != d.chave.substr(6, 14))
    throw nfe::Erro("O documento do NSU " + nsu + " tem um emitente diferente do que a sua chave de acesso indica.");
}

void ConferirChave(const std::string& chave, const std::string& nsu) {
  if (const std::string p = ProblemaNaChave(chave); !p.empty()) throw nfe::Erro("O documento do NSU " + nsu + " tem " + p + ".");
}

}  // namespace

// The name of the root element decides the kind. The key is taken and checked before the emitter
// is compared with it or the number cut out of it. Absent texts stay empty and absent amounts
// nullopt. An unknown root returns the defaults, without a key, so callers must look at `tipo`
// before using `chave`.
DadosDocumento InterpretarDocumento(const DocZip& z) {
  // A failure noted while unpacking becomes an exception here; parsing the empty `xml` would only
  // give a vaguer message.
  if (!z.erro.empty()) throw nfe::Erro(z.erro);
  auto doc = xml::Ler(z.xml, "O documento do NSU " + z.nsu);
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  const std::string nomeRaiz = reinterpret_cast<const char*>(raiz->name);
  DadosDocumento d;
  auto valor = [](const std::string& t) { return t.empty() ? std::nullopt : nfe::Moeda::DeTexto(t); };
  if (nomeRaiz == "resNFe") {
    d.tipo = TipoDocumento::ResumoNFe;
    d.chave = xml::Texto(raiz, "chNFe");
    ConferirChave(d.chave, z.nsu);
    d.cnpjEmitente = xml::Texto(raiz, "CNPJ");
    if (d.cnpjEmitente.empty()) d.cnpjEmitente = xml::Texto(raiz, "CPF");
    ConferirEmitente(d, z.nsu);
    d.nomeEmitente = xml::Texto(raiz, "xNome");
    d.emissao = LerDataHoraXml(xml::Texto(raiz, "dhEmi"));
    d.total = valor(xml::Texto(raiz, "vNF"));
    // The summary has no nNF; the key carries it (9 digits after model and series).
    d.numero = SemZerosAEsquerda(d.chave.substr(25, 9));
  } else if (nomeRaiz == "nfeProc" || nomeRaiz == "NFe") {
    d.tipo = TipoDocumento::NFeCompleta;
    xmlNode* inf = xml::Primeiro(raiz, "infNFe");
    if (!inf) throw nfe::Erro("O documento do NSU " + z.nsu + " é uma NF-e sem o grupo infNFe.");
    const std::string id = xml::Atributo(inf, "Id");
    // The Id is "NFe" followed by the 44 characters of the key, 47 in all; an Id without that
    // prefix is taken whole and left to ConferirChave.
    d.chave = id.rfind("NFe", 0) == 0 ? id.substr(3) : id;
    ConferirChave(d.chave, z.nsu);
    if (nomeRaiz == "nfeProc") {
      // The authorization must be this invoice's: a protocol of another key
      // would pass another invoice off as authorized.
      const std::string protocolo = xml::Texto(xml::Primeiro(raiz, "protNFe"), "chNFe");
      if (protocolo != d.chave)
        throw nfe::Erro("O documento do NSU " + z.nsu +
                        (protocolo.empty() ? " é uma NF-e sem a chave no protocolo de autorização."
                                           : " traz um protocolo de autorização de outra chave que a da nota."));
    }
    // The recipient has a CNPJ and an xNome too, so both are looked up inside the emitter's group.
    xmlNode* emit = xml::Primeiro(inf, "emit");
    d.cnpjEmitente = xml::Texto(emit, "CNPJ");
    if (d.cnpjEmitente.empty()) d.cnpjEmitente = xml::Texto(emit, "CPF");
    ConferirEmitente(d, z.nsu);
    d.nomeEmitente = xml::Texto(emit, "xNome");
    xmlNode* ide = xml::Primeiro(inf, "ide");
    d.numero = SemZerosAEsquerda(xml::Texto(ide, "nNF"));
    // Nine digits is the width nNF has in the key; this bounds what a malformed element can put in
    // the field.
    if (d.numero.size() > 9) d.numero.resize(9);
    std::string dh = xml::Texto(ide, "dhEmi");
    // Older invoice layouts carry dEmi, a date without time, which LerDataHoraXml reads as
    // midnight.
    if (dh.empty()) dh = xml::Texto(ide, "dEmi");
    d.emissao = LerDataHoraXml(dh);
    d.total = valor(xml::Texto(xml::Primeiro(inf, "ICMSTot"), "vNF"));
  } else if (nomeRaiz == "resEvento" || nomeRaiz == "procEventoNFe" || nomeRaiz == "evento") {
    d.tipo = TipoDocumento::Evento;
    // In a procEventoNFe the evento comes before its retEvento, so the first chNFe found is the
    // event's own; the registration's is compared with it below.
    d.chave = xml::Texto(raiz, "chNFe");
    ConferirChave(d.chave, z.nsu);
    // The service's registration must be of this event's invoice.
    if (xmlNode* ret = nomeRaiz == "procEventoNFe" ? xml::Primeiro(raiz, "retEvento") : nullptr;
        ret && !xml::Texto(ret, "chNFe").empty() && xml::Texto(ret, "chNFe") != d.chave)
      throw nfe::Erro("O documento do NSU " + z.nsu + " traz o registro de um evento de outra chave que a do evento.");
    d.tpEvento = xml::Texto(raiz, "tpEvento");
  }
  return d;
}

std::string CodigoEvento(TipoManifestacao t) {
  switch (t) {
    case TipoManifestacao::Confirmacao: return "210200";
    case TipoManifestacao::Ciencia: return "210210";
    case TipoManifestacao::Desconhecimento: return "210220";
    case TipoManifestacao::NaoRealizada: return "210240";
  }
  return {};
}

// Sent verbatim as descEvento: these are protocol values, not wording, and stay without accents.
std::string DescricaoEvento(TipoManifestacao t) {
  switch (t) {
    case TipoManifestacao::Confirmacao: return "Confirmacao da Operacao";
    case TipoManifestacao::Ciencia: return "Ciencia da Operacao";
    case TipoManifestacao::Desconhecimento: return "Desconhecimento da Operacao";
    case TipoManifestacao::NaoRealizada: return "Operacao nao Realizada";
  }
  return {};
}

// Ciencia with sequence 1 gives "ID", "210210", the 44 characters of the key and "01", 54 in all.
// The added zero keeps that width for sequences 1 to 99, and MontarEnvEvento admits only 1 to 20.
std::string IdEvento(const PedidoEvento& e) {
  const std::string seq = (e.nSeqEvento < 10 ? "0" : "") + std::to_string(e.nSeqEvento);
  return "ID" + CodigoEvento(e.tipo) + e.chave + seq;
}

// One bad request raises for the whole lot and no text is returned, so callers sort out bad keys
// beforehand. The key goes in unescaped because ProblemaNaChave has passed it; the identifier, the
// date and the justification are escaped.
std::string MontarEnvEvento(const std::vector<PedidoEvento>& eventos, std::string_view idLote) {
  if (eventos.empty() || eventos.size() > 20) throw nfe::Erro("Um lote de manifestação leva de 1 a 20 notas.");
  std::string r = std::string("<envEvento xmlns=\"") + kNsNFe + "\" versao=\"1.00\"><idLote>" + std::string(idLote) + "</idLote>";
  for (const auto& e : eventos) {
    if (const std::string p = ProblemaNaChave(e.chave); !p.empty())
      throw nfe::Erro("Manifestação não enviada: " + p + ".");
    if (e.nSeqEvento < 1 || e.nSeqEvento > 20) throw nfe::Erro("Sequência de evento inválida.");
    if (e.tipo == TipoManifestacao::NaoRealizada) {
      std::size_t letras = 0;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "não" has
      // four bytes and counts as 3.
      for (unsigned char c : e.justificativa) letras += (c & 0xC0) != 0x80;
      if (letras < 15 || letras > 255)
        throw nfe::Erro("A justificativa de \"Operação não realizada\" deve ter de 15 a 255 caracteres.");
    }
    r += "<evento versao=\"1.00\"><infEvento Id=\"" + IdEvento(e) + "\"><cOrgao>91</cOrgao><tpAmb>" +
         std::to_string(static_cast<int>(e.ambiente)) + "</tpAmb>" +
         (e.cnpj.size() == 11 ? "<CPF>" + xml::Escapar(e.cnpj) + "</CPF>" : "<CNPJ>" + xml::Escapar(e.cnpj) + "</CNPJ>") +
         "<chNFe>" + e.chave + "</chNFe><dhEvento>" + xml::Escapar(e.dhEvento) + "</dhEvento><tpEvento>" +
         CodigoEvento(e.tipo) + "</tpEvento><nSeqEvento>" + std::to_string(e.nSeqEvento) +
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>" + DescricaoEvento(e.tipo) +
         "</descEvento>";
    // A justification given with any other type is left out.
    if (e.tipo == TipoManifestacao::NaoRealizada) r += "<xJust>" + xml::Escapar(e.justificativa) + "</xJust>";
    r += "</detEvento></infEvento></evento>";
  }
  return r + "</envEvento>";
}

std::string EnvelopeEvento(std::string_view envEvento) {
  return Soap(std::string("<nfeDadosMsg xmlns=\"") + kNsEvento + "\">" + std::string(envEvento) + "</nfeDadosMsg>");
}

// Walks only the direct children of retEnvEvento: cStat and xMotivo exist for the lot and again
// inside each retEvento, and a deep search could take an event's for the lot's.
RetornoLoteEvento LerRetornoEvento(std::string_view resposta) {
  auto doc = xml::Ler(resposta, "A resposta do serviço de eventos");
  auto nos = xml::Nos(doc.get(), "//*[local-name()='retEnvEvento']");
  if (nos.empty()) {
    const std::string f = Falha(doc.get());
    throw nfe::Erro("O serviço de eventos respondeu sem o retorno esperado" + (f.empty() ? "" : " (" + f + ")") + ".");
  }
  RetornoLoteEvento r;
  for (xmlNode* n = nos[0]->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string nome = reinterpret_cast<const char*>(n->name);
    xmlChar* t = xmlNodeGetContent(n);
    const std::string texto = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    if (nome == "cStat") r.cStat = Numero(texto);
    else if (nome == "xMotivo") r.xMotivo = texto;
    else if (nome == "retEvento") {
      // Without an infEvento the entry gets an empty key and status 0, which does not count as
      // registered.
      xmlNode* inf = xml::Primeiro(n, "infEvento");
      r.eventos.push_back({xml::Texto(inf, "chNFe"), Numero(xml::Texto(inf, "cStat")), xml::Texto(inf, "xMotivo")});
    }
  }
  return r;
}

// `nomeLocal` is placed between apostrophes in the XPath, so it must be a plain element name.
std::string ExtrairElemento(std::string_view texto, std::string_view nomeLocal) {
  auto doc = xml::Ler(texto, "A mensagem");
  auto nos = xml::Nos(doc.get(), "//*[local-name()='" + std::string(nomeLocal) + "']");
  if (nos.empty()) return {};
  // Moved, not copied: a copy would re-declare the default namespaces under
  // made-up prefixes, which changes the canonical form a signature covers.
  xmlNode* no = nos[0];
  xmlUnlinkNode(no);
  // The namespaces in use may be declared on ancestors left behind. This declares them on the
  // element itself and must run before the old tree, which owns those declarations, is freed.
  xmlDOMWrapReconcileNamespaces(nullptr, no, 0);
  xmlNode* antiga = xmlDocSetRootElement(doc.get(), no);
  // If the element was already the root, unlinking it left that place empty and there is no old
  // tree to free.
  if (antiga && antiga != no) xmlFreeNode(antiga);
  return xml::Serializar(doc.get());
}

}  // namespace dfe
