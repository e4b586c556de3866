#include "assinatura/AssinaturaNFe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <array>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "assinatura/XmlSec.h"
#include "nfe/Erro.h"

namespace assinatura {

// Concurrent first callers wait for the one start. The outcome is kept in a static, so after a
// failed start each later call raises again without retrying.
void IniciarXmlSec() {
  static std::once_flag uma;
  static bool ok = false;
  std::call_once(uma, [] {
    // The core starts before the crypto layers that depend on it, and && stops at the first
    // failure. xmlSecCheckVersion answers 1 for a compatible library, while the other calls signal
    // failure with a negative value.
    ok = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    xmlSecErrorsDefaultCallbackEnableOutput(0);
  });
  if (!ok) throw nfe::Erro("Não foi possível iniciar a biblioteca de assinatura digital (xmlsec).");
}

namespace {

constexpr const char* kDSig = "http://www.w3.org/2000/09/xmldsig#";

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberarCtx {
  void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

// Compares the local name only, whatever the namespace; a null node gives false, so a missing root
// needs no test of its own.
bool Nome(const xmlNode* n, const char* local) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(local));
}

// First child element with that local name; with `ns`, only in that namespace.
xmlNode* Filho(xmlNode* pai, const char* local, const char* ns = nullptr) {
  // A null parent gives null, which lets lookups be nested: a level missing anywhere in the chain
  // simply ends as null.
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (Nome(n, local) && (!ns || (n->ns && xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(ns)))))
      return n;
  return nullptr;
}

std::string Texto(xmlNode* n) {
  if (!n) return {};
  // The content comes back as a copy that has to be freed here. It works on attribute nodes too,
  // which is how the Id is read.
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

std::string SemEspacos(std::string s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') r += c;
  return r;
}

// Base64 as XML-DSig writes it (line breaks allowed); empty on any other character.
std::vector<unsigned char> Base64(std::string_view t) {
  std::array<int, 256> v;
  v.fill(-1);
  const char* alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alfabeto[i])] = i;
  std::vector<unsigned char> r;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : t) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    // Padding ends the data; the bits left over, fewer than 8, are dropped.
    if (c == '=') break;
    const int d = v[static_cast<unsigned char>(c)];
    if (d < 0) return {};
    // Each character adds 6 bits and a byte leaves once 8 are held. For "TWFu" the values are 19,
    // 22, 5 and 46: after "TW" there are 12 bits, 0x4D goes out and 4 remain, and the end result
    // is "Man". Old bits shift out of the unsigned accumulator, and the mask keeps just the byte
    // wanted.
    acumulado = (acumulado << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r.push_back(static_cast<unsigned char>((acumulado >> bits) & 0xFF));
    }
  }
  return r;
}

ResultadoAssinatura Resultado(SituacaoAssinatura s, std::string detalhe = {}) {
  return {s, MensagemAssinatura(s), std::move(detalhe)};
}

}  // namespace

std::string MensagemAssinatura(SituacaoAssinatura s) {
  switch (s) {
    case SituacaoAssinatura::Valida:
      return "A assinatura digital do emitente confere com o conteúdo da nota.";
    case SituacaoAssinatura::ConteudoAlterado:
      return "O conteúdo da nota foi alterado depois de assinado pelo emitente: a assinatura digital não confere "
             "com os dados do arquivo.";
    case SituacaoAssinatura::NaoConfereCertificado:
      return "A assinatura digital da nota não confere com o certificado que ela traz: a nota pode ter sido "
             "adulterada ou assinada de forma incorreta.";
    case SituacaoAssinatura::SemAssinatura:
      return "A nota não tem a assinatura digital do emitente.";
    case SituacaoAssinatura::DigestDiferenteProtocolo:
      return "A assinatura da nota não é a que a SEFAZ autorizou: o resumo da assinatura difere do informado no "
             "protocolo de autorização.";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return {};
}

ResultadoAssinatura VerificarAssinaturaNFe(std::string_view xml) {
  IniciarXmlSec();
  const auto naoConfere = [](std::string d) { return Resultado(SituacaoAssinatura::NaoConfereCertificado, std::move(d)); };
  // xmlReadMemory takes the length as an int, so a larger size would not survive the cast below.
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) return naoConfere("O XML é grande demais.");
  // No network, no external entities, no DTD: the invoice is untrusted input.
  // Blanks stay, as canonicalisation counts them.
  std::unique_ptr<xmlDoc, LiberarDoc> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                                     XML_PARSE_NOWARNING));
  if (!doc) return naoConfere("O texto da nota não é um XML bem formado.");
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  // A root that is itself NFe is used directly; otherwise NFe is looked for among the direct
  // children of the root, as in an nfeProc.
  xmlNode* nfe = Nome(raiz, "NFe") ? raiz : Filho(raiz, "NFe");
  xmlNode* inf = Filho(nfe, "infNFe");
  if (!nfe || !inf) return naoConfere("O XML não contém uma NFe com infNFe.");

  xmlNode* sig = Filho(nfe, "Signature", kDSig);
  // A Signature outside the XML-DSig namespace gets its own reason, leaving SemAssinatura for an
  // NFe with no such child at all.
  if (!sig && Filho(nfe, "Signature"))
    return naoConfere("O elemento Signature não está no espaço de nomes do XML-DSig: não é uma assinatura verificável.");
  if (!sig) return Resultado(SituacaoAssinatura::SemAssinatura);

  // The signature must cover this invoice's infNFe, by its Id.
  xmlAttr* atributoId = xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id"));
  const std::string id = atributoId ? Texto(reinterpret_cast<xmlNode*>(atributoId)) : "";
  xmlNode* signedInfo = Filho(sig, "SignedInfo", kDSig);
  xmlNode* referencia = Filho(signedInfo, "Reference", kDSig);
  if (id.empty() || !referencia) return naoConfere("A assinatura não tem referência ao infNFe.");
  int referencias = 0;
  // Counted by local name in any namespace, so a second Reference that the lookup above would pass
  // over still makes the count 2 and is refused.
  for (xmlNode* n = signedInfo->children; n; n = n->next) referencias += Nome(n, "Reference") ? 1 : 0;
  xmlChar* uri = xmlGetProp(referencia, reinterpret_cast<const xmlChar*>("URI"));
  // A missing URI becomes empty text, which cannot equal "#" plus a non-empty Id. An Id of
  // "NFe123" needs exactly "#NFe123".
  const std::string uriTexto = uri ? reinterpret_cast<const char*>(uri) : "";
  xmlFree(uri);
  if (referencias != 1 || uriTexto != "#" + id)
    return naoConfere("A assinatura se refere a \"" + uriTexto + "\", não ao infNFe \"" + id + "\" desta nota.");
  // Without a DTD declaration libxml2 does not treat a plain Id attribute as an ID, and xmlsec
  // would not find the target of "#...".
  if (!xmlGetID(doc.get(), reinterpret_cast<const xmlChar*>(id.c_str())))
    xmlAddID(nullptr, doc.get(), reinterpret_cast<const xmlChar*>(id.c_str()), atributoId);

  // The key is the one of the certificate the signature carries.
  xmlNode* x509 = Filho(Filho(Filho(sig, "KeyInfo", kDSig), "X509Data", kDSig), "X509Certificate", kDSig);
  const auto der = Base64(Texto(x509));
  // Also covers an absent certificate: the nested lookups give null, Texto gives empty text and
  // Base64 gives no bytes.
  if (der.empty()) return naoConfere("A assinatura não traz um certificado X509 legível.");
  xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoadMemory(der.data(), static_cast<xmlSecSize>(der.size()),
                                                    xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr);
  if (!chave) return naoConfere("O certificado da assinatura não pôde ser lido.");

  // Declared after doc, so it is destroyed first, while the nodes it worked on still exist.
  std::unique_ptr<xmlSecDSigCtx, LiberarCtx> ctx(xmlSecDSigCtxCreate(nullptr));
  if (!ctx) {
    // No context has taken the key yet, so it must be released by hand before raising.
    xmlSecKeyDestroy(chave);
    throw nfe::Erro("Não foi possível preparar a verificação da assinatura digital (xmlsec).");
  }
  ctx->signKey = chave;  // owned by the context from here on
  // References resolve only inside this document: an empty URI or one that starts with "#".
  ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
  // Only what an NF-e signature uses: anything else (XSLT, XPath, other
  // documents) is refused rather than run.
  for (auto t : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformSha1Id, xmlSecTransformSha256Id})
    xmlSecDSigCtxEnableReferenceTransform(ctx.get(), t);
  for (auto t : {xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id})
    xmlSecDSigCtxEnableSignatureTransform(ctx.get(), t);

  // A negative return means the processing itself failed. A signature that was processed but does
  // not match returns normally and shows only in ctx->status, so both tests are needed.
  if (xmlSecDSigCtxVerify(ctx.get(), sig) < 0)
    return naoConfere("A assinatura não pôde ser processada (métodos ou estrutura fora do padrão da NF-e).");
  if (ctx->status != xmlSecDSigStatusSucceeded) {
    // A digest that no longer matches means infNFe changed after signing;
    // matching digests with a bad SignatureValue mean the signature itself is wrong.
    const xmlSecSize n = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    for (xmlSecSize i = 0; i < n; ++i) {
      auto* r = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
      if (r && r->status != xmlSecDSigStatusSucceeded)
        return Resultado(SituacaoAssinatura::ConteudoAlterado, "O resumo (DigestValue) do infNFe não confere.");
    }
    return naoConfere("O valor da assinatura (SignatureValue) não confere com a chave do certificado.");
  }

  // An authorised invoice: the protocol names the digest the service received.
  xmlNode* infProt = Filho(Filho(raiz, "protNFe"), "infProt");
  // A bare NFe has no protNFe below its root, so digVal comes out empty and the comparison is
  // skipped. Both digests lose their blanks first, because Base64 text may be wrapped over lines
  // and they are compared as text.
  const std::string digVal = SemEspacos(Texto(Filho(infProt, "digVal")));
  const std::string digest = SemEspacos(Texto(Filho(referencia, "DigestValue", kDSig)));
  if (!digVal.empty() && digVal != digest)
    return Resultado(SituacaoAssinatura::DigestDiferenteProtocolo,
                     "DigestValue da assinatura " + digest + ", digVal do protocolo " + digVal + ".");
  return Resultado(SituacaoAssinatura::Valida);
}

}  // namespace assinatura
