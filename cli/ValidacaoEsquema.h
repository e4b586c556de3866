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

}  // namespace cli
