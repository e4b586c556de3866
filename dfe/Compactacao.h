#pragma once
// docZip: the service hands every document as base64 of a gzip stream.

#include <cstddef>
#include <string>
#include <string_view>

#include "nfe/Erro.h"

namespace dfe {

// The document would unpack to more than the limit asked.
class ErroDocumentoGrande : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// The document inside a docZip, of at most `limite` bytes. Raises nfe::Erro
// when the text is not base64 or not a complete gzip stream, and
// ErroDocumentoGrande when it would unpack to more than `limite` (found
// without holding more than `limite` bytes: a small stream that unpacks to
// gigabytes costs time, not memory).
std::string AbrirDocZip(std::string_view base64, std::size_t limite);

// The other way round (the test service builds its answers with it).
std::string MontarDocZip(std::string_view documento);

}  // namespace dfe
