#pragma once
// The enveloped XML-DSig of the recipient's events, with xmlsec1 over
// OpenSSL: C14N, RSA-SHA1 and SHA-1 digest, the certificate in KeyInfo, as
// the NF-e event services require.

#include <string>
#include <string_view>

#include "dfe/Certificado.h"

namespace dfe {

// Signs every infEvento of `envEvento` with the certificate: a Signature
// after each infEvento, referring to its Id. Raises nfe::Erro when the XML
// is not an envEvento or the key cannot sign.
std::string AssinarEventos(std::string_view envEvento, const Certificado& certificado);

// Checks every signature of the events in `envEvento`: each evento carries
// one, over its own infEvento, valid, made with a certificate issued by the
// authorities in `autoridadesPem`. Returns "" when all hold, otherwise what
// failed (in Portuguese).
std::string VerificarAssinaturasEventos(std::string_view envEvento, const std::string& autoridadesPem);

}  // namespace dfe
