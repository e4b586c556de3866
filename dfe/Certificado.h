#pragma once
// The shop's A1 certificate: a PKCS#12 (.pfx) file opened with its password.
// The password is used once, to open the file, and is not kept; what stays
// in memory is the certificate, its chain and the private key (PEM), which
// the TLS connection and the event signature need.

#include <string>

namespace dfe {

class Certificado {
 public:
  // Opens `arquivo` with `senha`. Raises nfe::Erro with a message for the
  // operator when the file is missing or unreadable, the password is wrong,
  // the file is not a PKCS#12 certificate or holds no private key. The
  // message never contains the password.
  static Certificado Abrir(const std::string& arquivo, const std::string& senha);

  const std::string& CertificadoPem() const { return certificadoPem_; }
  const std::string& CadeiaPem() const { return cadeiaPem_; }  // other certificates of the file, may be empty
  const std::string& ChavePem() const { return chavePem_; }
  // The holder's CNPJ from the ICP-Brasil field (otherName 2.16.76.1.3.3),
  // "" when the certificate has none.
  const std::string& Cnpj() const { return cnpj_; }
  const std::string& Titular() const { return titular_; }  // subject's common name
  // Base64 of the certificate's DER, as XML-DSig's X509Certificate holds it.
  std::string CertificadoBase64() const;

  Certificado(Certificado&&) noexcept = default;
  Certificado& operator=(Certificado&&) noexcept = default;
  ~Certificado();

 private:
  Certificado() = default;
  std::string certificadoPem_, cadeiaPem_, chavePem_, cnpj_, titular_;
};

}  // namespace dfe
