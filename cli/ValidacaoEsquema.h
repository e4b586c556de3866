#pragma once
// Validation of an XML text against an XML Schema file, with libxml2.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct ErroEsquema {
  int linha = 0;
  std::string elemento;  // path of the element at fault ("/nfeProc/NFe/infNFe/det[1]/prod/NCM"), may be empty
  std::string mensagem;
};

// Parses each schema file once and keeps it for later validations.
class ValidadorDeEsquemas {
 public:
  ValidadorDeEsquemas();
  ~ValidadorDeEsquemas();
  ValidadorDeEsquemas(const ValidadorDeEsquemas&) = delete;
  ValidadorDeEsquemas& operator=(const ValidadorDeEsquemas&) = delete;

  // The errors of `xml` against the schema file `esquema`; empty when valid.
  // A text that is not well-formed XML gives its parse errors. Raises
  // std::runtime_error when the schema file cannot be read or parsed.
  std::vector<ErroEsquema> Validar(std::string_view xml, const std::string& esquema);

 private:
  struct Esquema;
  std::map<std::string, std::unique_ptr<Esquema>> esquemas_;
};

// The packages of schemas for a layout version, newest first: for "4.00" the
// tax reform packages 4.00-PL_010e and 4.00-PL_010, then 4.00 (before the
// reform); for any other version its own folder.
std::vector<std::string> PacotesDoLeiaute(std::string_view versao);

// The result of validating against the packages of a layout.
struct ResultadoPacotes {
  std::string esquema;  // the schema file the document is valid against, else the newest one's
  std::string pacote;   // its folder ("4.00-PL_010e")
  std::vector<ErroEsquema> erros;  // empty when valid; else the errors of the newest package
};

// Validates `xml` against nfe_v<versao>.xsd (procNFe_v<versao>.xsd when
// `envelope`) of each package of the version under `pasta`, newest first,
// and stops at the first that accepts it. A document valid against none gets
// the newest package's errors. Raises std::runtime_error as Validar does when
// the newest package's schema cannot be read; an older package that is
// missing is skipped.
ResultadoPacotes ValidarNosPacotes(ValidadorDeEsquemas& validador, std::string_view xml, const std::string& pasta,
                                   const std::string& versao, bool envelope);

}  // namespace cli
