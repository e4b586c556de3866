#pragma once
// Certificates made with the openssl command once per test process, in a
// temporary folder: a test authority, the mock server's certificate for
// 127.0.0.1, the shop's A1 (.pfx, CNPJ in the ICP-Brasil field) and a second
// .pfx issued by another authority, which the mock server must refuse.

#include <string>

namespace teste {

struct CertificadosTeste {
  std::string pasta;
  std::string caPem;             // the test authority (file)
  std::string servidorPem, servidorChave;
  std::string outroNomePem, outroNomeChave;  // server certificate for "outro.exemplo", same authority
  std::string lojaPfx;           // issued by caPem
  std::string estranhoPfx;       // issued by another authority
  std::string senha;             // of both .pfx
  std::string cnpj;              // in lojaPfx
  std::string caTexto;           // contents of caPem
};

// Made on first call; raises std::runtime_error when openssl fails.
const CertificadosTeste& Certificados();

std::string LerArquivo(const std::string& caminho);

}  // namespace teste
