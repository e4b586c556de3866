#pragma once
// docZip: the service hands every document as base64 of a gzip stream.

#include <string>
#include <string_view>

namespace dfe {

// The document inside a docZip. Raises nfe::Erro when the text is not base64
// or not a complete gzip stream, or when it would unpack to more than 64 MB
// (nothing the service sends comes near that).
std::string AbrirDocZip(std::string_view base64);

// The other way round (the test service builds its answers with it).
std::string MontarDocZip(std::string_view documento);

}  // namespace dfe
