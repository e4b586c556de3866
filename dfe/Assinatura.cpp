#include "dfe/Assinatura.h"

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <string>
#include <mutex>

#include "dfe/XmlDoc.h"
#include "nfe/Erro.h"

namespace dfe {
namespace {

void IniciarXmlSec() {
  static std::once_flag uma;
  static bool ok = false;
  std::call_once(uma, [] {
    ok = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    // Failures are reported through our own messages, not printed by the library.
    xmlSecErrorsDefaultCallbackEnableOutput(0);
    // Digest, signature and certificate in one line each: the services refuse
    // line breaks in the message (rejection 588).
    xmlSecBase64SetDefaultLineSize(1 << 20);
  });
  if (!ok) throw nfe::Erro("Não foi possível iniciar a biblioteca de assinatura digital (xmlsec).");
}

using Ctx = std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)>;

// xmlsec finds the signed element by an attribute declared as an ID; the
// events carry no DTD, so each infEvento's Id is declared here.
void DeclararIds(xmlDoc* doc) {
  for (xmlNode* inf : xml::Nos(doc, "//*[local-name()='infEvento']")) {
    xmlAttr* a = xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id"));
    if (!a) continue;
    xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
    if (v && !xmlGetID(doc, v)) xmlAddID(nullptr, doc, v, a);
    xmlFree(v);
  }
}

// The template comes with line breaks between its tags; the event services
// refuse any whitespace between tags. Dropped before signing, since
// SignedInfo is signed as it stands.
void SemEspacosEntreTags(xmlNode* no) {
  for (xmlNode* n = no->children; n;) {
    xmlNode* proximo = n->next;
    if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    } else if (n->type == XML_ELEMENT_NODE) {
      SemEspacosEntreTags(n);
    }
    n = proximo;
  }
}

// xmlsec ends the certificate's base64 with a line break; KeyInfo is not
// signed, so the break is taken out after signing.
void CertificadoNumaLinha(xmlDoc* doc, xmlNode* sig) {
  for (xmlNode* cert : xml::Nos(doc, ".//*[local-name()='X509Certificate']", sig)) {
    xmlChar* v = xmlNodeGetContent(cert);
    std::string texto = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    std::erase_if(texto, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
    xmlNodeSetContent(cert, reinterpret_cast<const xmlChar*>(texto.c_str()));
  }
}

}  // namespace

std::string AssinarEventos(std::string_view envEvento, const Certificado& certificado) {
  IniciarXmlSec();
  auto doc = xml::Ler(envEvento, "O lote de eventos");
  DeclararIds(doc.get());
  auto eventos = xml::Nos(doc.get(), "//*[local-name()='evento']");
  if (eventos.empty()) throw nfe::Erro("O lote de eventos não tem nenhum evento para assinar.");
  for (xmlNode* evento : eventos) {
    xmlNode* inf = xml::Primeiro(evento, "infEvento");
    const std::string id = inf ? xml::Atributo(inf, "Id") : "";
    if (id.empty()) throw nfe::Erro("Evento sem o atributo Id: não é possível assiná-lo.");
    xmlNode* sig = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    xmlAddChild(evento, sig);
    const std::string uri = "#" + id;
    xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                   reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    xmlNode* x509 = xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr));
    xmlSecTmplX509DataAddCertificate(x509);
    SemEspacosEntreTags(sig);

    Ctx ctx(xmlSecDSigCtxCreate(nullptr), xmlSecDSigCtxDestroy);
    const auto& chave = certificado.ChavePem();
    ctx->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(chave.data()),
                                                static_cast<xmlSecSize>(chave.size()), xmlSecKeyDataFormatPem, nullptr,
                                                nullptr, nullptr);
    if (!ctx->signKey) throw nfe::Erro("A chave privada do certificado não pôde ser usada para assinar.");
    const auto& cert = certificado.CertificadoPem();
    if (xmlSecCryptoAppKeyCertLoadMemory(ctx->signKey, reinterpret_cast<const xmlSecByte*>(cert.data()),
                                         static_cast<xmlSecSize>(cert.size()), xmlSecKeyDataFormatPem) < 0)
      throw nfe::Erro("O certificado não pôde ser anexado à assinatura.");
    if (xmlSecDSigCtxSign(ctx.get(), sig) < 0) throw nfe::Erro("Falha ao assinar o evento " + id + ".");
    // Signing writes the values only; KeyInfo is outside what is signed.
    SemEspacosEntreTags(sig);
    CertificadoNumaLinha(doc.get(), sig);
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml::Serializar(doc.get());
}

std::string VerificarAssinaturasEventos(std::string_view envEvento, const std::string& autoridadesPem) {
  IniciarXmlSec();
  xml::Doc doc;
  try {
    doc = xml::Ler(envEvento, "O lote de eventos");
  } catch (const nfe::Erro& e) {
    return e.what();
  }
  DeclararIds(doc.get());
  auto eventos = xml::Nos(doc.get(), "//*[local-name()='evento']");
  if (eventos.empty()) return "Lote sem eventos.";
  // The manager holds the authorities as trusted roots; verification takes the signer's
  // certificate from KeyInfo and looks for a chain to one of them.
  std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> mngr(xmlSecKeysMngrCreate(), xmlSecKeysMngrDestroy);
  if (!mngr || xmlSecCryptoAppDefaultKeysMngrInit(mngr.get()) < 0 ||
      xmlSecCryptoAppKeysMngrCertLoadMemory(mngr.get(), reinterpret_cast<const xmlSecByte*>(autoridadesPem.data()),
                                            static_cast<xmlSecSize>(autoridadesPem.size()), xmlSecKeyDataFormatPem,
                                            xmlSecKeyDataTypeTrusted) < 0)
    return "Autoridades certificadoras inválidas.";
  for (xmlNode* evento : eventos) {
    xmlNode* inf = xml::Primeiro(evento, "infEvento");
    xmlNode* sig = nullptr;
    for (xmlNode* n = evento->children; n; n = n->next)
      if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("Signature"))) sig = n;
    if (!inf || !sig) return "Evento sem assinatura.";
    // The signature must cover this event's own infEvento, not another element.
    xmlNode* ref = xml::Primeiro(sig, "Reference");
    if (!ref || xml::Atributo(ref, "URI") != "#" + xml::Atributo(inf, "Id")) return "A assinatura não se refere ao infEvento do evento.";
    Ctx ctx(xmlSecDSigCtxCreate(mngr.get()), xmlSecDSigCtxDestroy);
    // Limits references to the document itself; a URI naming a file or a web address is refused.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    if (xmlSecDSigCtxVerify(ctx.get(), sig) < 0) return "Assinatura ilegível ou certificado não reconhecido.";
    // A signature that was processed but does not match gives no negative return above; the
    // verdict is in status.
    if (ctx->status != xmlSecDSigStatusSucceeded) return "Assinatura inválida.";
  }
  return {};
}

}  // namespace dfe
