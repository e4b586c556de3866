/*
 * Turns an invoice's XML text into the same invoice signed, working on one libxml2 tree from parse
 * to dump. AssinarNota finds the nodes with Filho and Procurar, drops an earlier signature, adds
 * an empty signature template and lets xmlSec fill it in. The digest can be copied to the protocol
 * only after that. Signing has to be the last step for a caller: a later change inside infNFe
 * breaks the digest.
 */
#pragma once
// Signs a generated invoice as its issuer would (XML-DSig over infNFe with
// the tests' certificate, the protocol's digVal set to the new digest), so
// the import's signature check holds for it.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <string>

#include "CertificadosTeste.h"
#include "assinatura/XmlSec.h"
#include "dfe/Certificado.h"
#include "nfe/Erro.h"

namespace lote::teste {

// Looks at direct children only. A null parent gives null, so a missing NFe ends in the same error
// as a missing infNFe.
inline xmlNode* Filho(xmlNode* pai, const char* nome) {
  for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome))) return n;
  return nullptr;
}

// Depth first over the node, its descendants and its following siblings; the first match in
// document order wins.
inline xmlNode* Procurar(xmlNode* no, const char* nome) {
  for (xmlNode* n = no; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome))) return n;
    if (xmlNode* f = Procurar(n->children, nome)) return f;
  }
  return nullptr;
}

inline std::string AssinarNota(const std::string& xml) {
  // Opened once and shared by every later call.
  static const dfe::Certificado cert =
      dfe::Certificado::Abrir(::teste::Certificados().lojaPfx, ::teste::Certificados().senha);
  assinatura::IniciarXmlSec();
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "nota.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) throw nfe::Erro("nota gerada ilegível");
  xmlNode* nfe = Procurar(xmlDocGetRootElement(doc.get()), "NFe");
  xmlNode* inf = Filho(nfe, "infNFe");
  if (!inf) throw nfe::Erro("nota gerada sem infNFe");
  if (xmlNode* velha = Filho(nfe, "Signature")) {
    xmlUnlinkNode(velha);
    xmlFreeNode(velha);
  }
  xmlAttr* id = xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id"));
  xmlChar* valor = xmlNodeListGetString(doc.get(), id->children, 1);
  const std::string uri = std::string("#") + reinterpret_cast<const char*>(valor);
  // Without a DTD the parser does not know that Id is an identifier; unless it is registered,
  // xmlSec cannot resolve the "#NFe..." reference.
  xmlAddID(nullptr, doc.get(), valor, id);
  xmlFree(valor);
  xmlNode* sig = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  // Attached before signing, since inclusive canonicalization takes in the namespaces in scope at
  // the signature's place.
  xmlAddChild(nfe, sig);
  xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                 reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
  // An empty place for the certificate, filled during signing from the one loaded onto the key
  // below.
  xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
  std::unique_ptr<xmlSecDSigCtx, decltype(&xmlSecDSigCtxDestroy)> ctx(xmlSecDSigCtxCreate(nullptr),
                                                                       xmlSecDSigCtxDestroy);
  const auto& chave = cert.ChavePem();
  ctx->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(chave.data()),
                                              static_cast<xmlSecSize>(chave.size()), xmlSecKeyDataFormatPem, nullptr,
                                              nullptr, nullptr);
  const auto& pem = cert.CertificadoPem();
  if (!ctx->signKey ||
      xmlSecCryptoAppKeyCertLoadMemory(ctx->signKey, reinterpret_cast<const xmlSecByte*>(pem.data()),
                                       static_cast<xmlSecSize>(pem.size()), xmlSecKeyDataFormatPem) < 0 ||
      xmlSecDSigCtxSign(ctx.get(), sig) < 0)
    throw nfe::Erro("nota gerada não assinada");
  // The protocol names the signature it authorised.
  xmlNode* digest = Procurar(sig->children, "DigestValue");
  xmlChar* d = xmlNodeGetContent(digest);
  // digVal lies outside infNFe, so changing it leaves the signature valid. An invoice without a
  // protocol skips this.
  if (xmlNode* digVal = Procurar(xmlDocGetRootElement(doc.get()), "digVal")) xmlNodeSetContent(digVal, d);
  xmlFree(d);
  xmlChar* saida = nullptr;
  int tamanho = 0;
  // Written without indentation: added whitespace inside infNFe would change its digest.
  xmlDocDumpMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8");
  std::string r(reinterpret_cast<const char*>(saida), static_cast<std::size_t>(tamanho));
  xmlFree(saida);
  return r;
}

}  // namespace lote::teste
