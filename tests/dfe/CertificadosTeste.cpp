/*
 * Builds a small set of keys and certificates by running the openssl command in a fresh temporary
 * folder, then hands out their paths. Criar first makes two authorities, then the server
 * certificates, then the client ones, since each signing step needs the authority's files on disk.
 * Certificados runs it once, keeps the result for the whole process and removes the folder at
 * exit.
 */
#include "CertificadosTeste.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace teste {
namespace {

// Runs one command inside the folder and appends its output to openssl.log, which the exception
// names. The command goes to the shell as it is, so callers quote their own arguments.
void Rodar(const std::string& pasta, const std::string& comando) {
  const std::string c = "cd '" + pasta + "' && " + comando + " >>'" + pasta + "/openssl.log' 2>&1";
  if (std::system(c.c_str()) != 0) throw std::runtime_error("openssl falhou: " + comando + " (veja " + pasta + "/openssl.log)");
}

CertificadosTeste Criar() {
  // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char modelo[] = "/tmp/korvane-dfe-cert.XXXXXX";
  if (!mkdtemp(modelo)) throw std::runtime_error("mkdtemp");
  CertificadosTeste c;
  c.pasta = modelo;
  c.senha = "Senha#Teste-7781";
  c.cnpj = "11222333000181";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // openssl reads it.
  std::ofstream(c.pasta + "/senha") << c.senha;
  std::ofstream(c.pasta + "/loja.ext")
      << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=clientAuth\n"
         "subjectAltName=otherName:2.16.76.1.3.3;OCTETSTRING:" + c.cnpj + "\n";
  std::ofstream(c.pasta + "/servidor.ext")
      << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n";
  const std::string req = "openssl req -new -newkey rsa:2048 -nodes -sha256 ";
  for (const char* ac : {"ca", "outra"})
    Rodar(c.pasta, std::string("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -keyout ") + ac + ".key -out " +
                       ac + ".pem -subj '/CN=AC Teste " + ac + "'");
  Rodar(c.pasta, req + "-keyout servidor.key -out servidor.csr -subj '/CN=127.0.0.1'");
  Rodar(c.pasta, "openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -sha256 "
                 "-extfile servidor.ext -out servidor.pem");
  // Signed by the same authority as the main server certificate but for another name, so a client
  // that trusts the authority can reject it only by the host name.
  std::ofstream(c.pasta + "/outro.ext")
      << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:outro.exemplo\n";
  Rodar(c.pasta, req + "-keyout outro.key -out outro.csr -subj '/CN=outro.exemplo'");
  Rodar(c.pasta, "openssl x509 -req -in outro.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -sha256 "
                 "-extfile outro.ext -out outro.pem");
  // Both get the same subject and extensions. "loja" is signed by "ca" and "estranho" by "outra",
  // so the issuer is what sets them apart for a server that trusts only "ca".
  for (const char* q : {"loja", "estranho"}) {
    const std::string ac = std::string(q) == "loja" ? "ca" : "outra";
    Rodar(c.pasta, req + "-keyout " + q + ".key -out " + q + ".csr -subj '/CN=LOJA TESTE LTDA:" + c.cnpj + "'");
    Rodar(c.pasta, "openssl x509 -req -in " + std::string(q) + ".csr -CA " + ac + ".pem -CAkey " + ac +
                       ".key -CAcreateserial -days 2 -sha256 -extfile loja.ext -out " + q + ".pem");
    Rodar(c.pasta, "openssl pkcs12 -export -inkey " + std::string(q) + ".key -in " + q + ".pem -out " + q +
                       ".pfx -passout file:senha");
  }
  c.caPem = c.pasta + "/ca.pem";
  c.servidorPem = c.pasta + "/servidor.pem";
  c.servidorChave = c.pasta + "/servidor.key";
  c.outroNomePem = c.pasta + "/outro.pem";
  c.outroNomeChave = c.pasta + "/outro.key";
  c.lojaPfx = c.pasta + "/loja.pfx";
  c.estranhoPfx = c.pasta + "/estranho.pfx";
  c.caTexto = LerArquivo(c.caPem);
  return c;
}

}  // namespace

// A file that cannot be opened gives an empty string, not an exception.
std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const CertificadosTeste& Certificados() {
  // The folder goes when the test process ends.
  struct Dono {
    CertificadosTeste c = Criar();
    ~Dono() {
      // The error_code form keeps a failed removal from throwing out of a destructor.
      std::error_code ec;
      std::filesystem::remove_all(c.pasta, ec);
    }
  };
  // A local static is initialised once even when the test and server threads arrive together. If
  // Criar throws, the next call tries again.
  static const Dono dono;
  return dono.c;
}

}  // namespace teste
