/*
 * Opens a PKCS#12 file and turns its contents into PEM strings held by Certificado. Abrir reads
 * the file, decodes it, checks the password against the MAC where there is one, and extracts key,
 * certificate and chain, with a separate message for each stage that fails. OpenSSL objects live
 * in unique_ptrs during the call; what outlasts it are copies in strings. OpenSSL's error queue
 * belongs to the thread, so it is emptied when an OpenSSL failure is reported and again at the
 * end, to keep old entries out of later messages.
 */
#include "dfe/Certificado.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "nfe/Erro.h"

namespace dfe {
namespace {

template <typename T, void (*F)(T*)>
struct Liberar {
  void operator()(T* p) const { F(p); }
};
using Bio = std::unique_ptr<BIO, Liberar<BIO, BIO_free_all>>;
using P12 = std::unique_ptr<PKCS12, Liberar<PKCS12, PKCS12_free>>;
using Chave = std::unique_ptr<EVP_PKEY, Liberar<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Liberar<X509, X509_free>>;
void LiberarPilha(STACK_OF(X509) * p) { sk_X509_pop_free(p, X509_free); }

// Certificates sold before OpenSSL 3 are often encrypted with RC2/3DES, which
// OpenSSL 3 keeps in its legacy provider; load it beside the default one.
void CarregarProvedores() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");  // absent on some systems: the default suffices for newer files
  });
}

// Gives the newest queued error as " (text)", ready to be appended to a message, or "" when the
// queue is empty; the queue is cleared either way.
std::string ErroOpenSsl() {
  char texto[256] = {0};
  const unsigned long e = ERR_peek_last_error();
  ERR_clear_error();
  if (e == 0) return {};
  ERR_error_string_n(e, texto, sizeof texto);
  return std::string(" (") + texto + ")";
}

std::string Pem(BIO* bio) {
  char* dados = nullptr;
  // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO goes away.
  const long n = BIO_get_mem_data(bio, &dados);
  return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

std::string CnpjIcpBrasil(X509* x) {
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x, NID_subject_alt_name, nullptr, nullptr));
  if (!nomes) return {};
  std::string cnpj;
  for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && cnpj.empty(); ++i) {
    const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
    if (g->type != GEN_OTHERNAME) continue;
    char oid[64] = {0};
    // The last argument asks for dotted numbers instead of a registered name, which the comparison
    // below relies on.
    OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
    if (std::string(oid) != "2.16.76.1.3.3") continue;
    const ASN1_TYPE* v = g->d.otherName->value;
    const ASN1_STRING* s = nullptr;
    if (v->type == V_ASN1_OCTET_STRING || v->type == V_ASN1_PRINTABLESTRING || v->type == V_ASN1_UTF8STRING ||
        v->type == V_ASN1_IA5STRING)
      s = v->value.asn1_string;
    // ASN.1 strings carry a length and need not end in a zero byte, hence the explicit length. An
    // empty value lets the loop look further.
    if (s) cnpj.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), static_cast<std::size_t>(ASN1_STRING_length(s)));
  }
  GENERAL_NAMES_free(nomes);
  return cnpj;
}

}  // namespace

Certificado::~Certificado() {
  // The key leaves no copy behind in freed memory.
  if (!chavePem_.empty()) OPENSSL_cleanse(chavePem_.data(), chavePem_.size());
}

Certificado Certificado::Abrir(const std::string& arquivo, const std::string& senha) {
  CarregarProvedores();
  if (arquivo.empty())
    throw nfe::Erro("Nenhum certificado digital informado. Indique o arquivo .pfx do certificado A1 da loja "
                    "(--certificado ou KORVANE_DFE_CERTIFICADO).");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec))
    throw nfe::Erro("O arquivo do certificado digital não foi encontrado: " + arquivo +
                    ". Confira o caminho do arquivo .pfx.");
  std::ifstream f(arquivo, std::ios::binary);
  const std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.good() && !f.eof())
    throw nfe::Erro("Não foi possível ler o arquivo do certificado digital: " + arquivo + ".");

  // The BIO reads conteudo in place without copying it, so the string must outlive the BIO.
  Bio bio(BIO_new_mem_buf(conteudo.data(), static_cast<int>(conteudo.size())));
  P12 p12(d2i_PKCS12_bio(bio.get(), nullptr));
  if (!p12)
    throw nfe::Erro("O arquivo " + arquivo +
                    " não é um certificado A1 (PKCS#12, .pfx). Exporte o certificado com a chave privada "
                    "em formato .pfx." + ErroOpenSsl());
  // A file without a MAC can only be checked by decrypting it (below).
  if (PKCS12_mac_present(p12.get()) && !PKCS12_verify_mac(p12.get(), senha.c_str(), static_cast<int>(senha.size()))) {
    ERR_clear_error();
    throw nfe::Erro("Senha do certificado digital incorreta (" + arquivo +
                    "). Confira a senha e tente de novo.");
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  if (!PKCS12_parse(p12.get(), senha.c_str(), &chave, &cert, &cadeia))
    throw nfe::Erro("Não foi possível abrir o certificado digital " + arquivo +
                    ": a senha confere, mas o conteúdo não pôde ser decifrado." + ErroOpenSsl());
  // From here the unique_ptrs own the three objects; the raw pointers used below are only
  // borrowed.
  Chave chaveP(chave);
  X509Ptr certP(cert);
  std::unique_ptr<STACK_OF(X509), Liberar<STACK_OF(X509), LiberarPilha>> cadeiaP(cadeia);
  if (!chave || !cert)
    throw nfe::Erro("O arquivo " + arquivo +
                    " não contém a chave privada do certificado. Exporte-o novamente incluindo a chave privada.");

  Certificado c;
  Bio saida(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(saida.get(), cert);
  c.certificadoPem_ = Pem(saida.get());
  Bio saidaChave(BIO_new(BIO_s_mem()));
  // No cipher is given, so the PEM is unencrypted and AssinarEventos can load it without a
  // password.
  PEM_write_bio_PrivateKey(saidaChave.get(), chave, nullptr, nullptr, 0, nullptr, nullptr);
  c.chavePem_ = Pem(saidaChave.get());
  if (cadeia) {
    Bio saidaCadeia(BIO_new(BIO_s_mem()));
    for (int i = 0; i < sk_X509_num(cadeia); ++i) PEM_write_bio_X509(saidaCadeia.get(), sk_X509_value(cadeia, i));
    c.cadeiaPem_ = Pem(saidaCadeia.get());
  }
  c.cnpj_ = CnpjIcpBrasil(cert);
  // Zeroed so that a subject without a common name gives ""; a longer name is cut at 255 bytes.
  char cn[256] = {0};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
  c.titular_ = cn;
  ERR_clear_error();
  return c;
}

// Joins the lines between the BEGIN and END marks: "MIIC" and "AQ==" on two lines give "MIICAQ==".
// An empty PEM gives "".
std::string Certificado::CertificadoBase64() const {
  std::string r;
  bool dentro = false;
  std::size_t i = 0;
  while (i < certificadoPem_.size()) {
    std::size_t fim = certificadoPem_.find('\n', i);
    if (fim == std::string::npos) fim = certificadoPem_.size();
    const std::string linha = certificadoPem_.substr(i, fim - i);
    if (linha.rfind("-----BEGIN", 0) == 0) dentro = true;
    else if (linha.rfind("-----END", 0) == 0) break;
    else if (dentro) r += linha;
    i = fim + 1;
  }
  return r;
}

}  // namespace dfe
