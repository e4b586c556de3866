#pragma once
// Turning an XML file into the UTF-8 text the reader works on.
//
// The file is decoded from the encoding that its XML declaration names
// (UTF-8 when there is none; ISO-8859-1 and Windows-1252 are accepted too).
// A UTF-8 byte-order mark is dropped and takes precedence over the
// declaration. Line breaks (CR, LF or CR LF) are then rewritten as CR LF,
// every line, the last included, ending with one.

#include <cstdint>
#include <string>
#include <string_view>

namespace nfe {

// Files larger than this are not NF-e files (the largest real ones are a few
// megabytes).
inline constexpr std::uintmax_t kTamanhoMaximoArquivoPadrao = 64ull * 1024 * 1024;

// The bytes of a file. Raises Erro naming the file when it cannot be read,
// with the system's reason, and also, before reading anything, when the name
// is a folder, a device, a FIFO or a socket, or the file has more than
// `limite` bytes (also checked while reading, for a file that grows).
std::string LerBytes(const std::string& caminho, std::uintmax_t limite = kTamanhoMaximoArquivoPadrao);

// UTF-8 text of a file's bytes. Raises Erro naming `nomeArquivo` when the
// declared encoding is not supported, a UTF-16 or UTF-32 byte-order mark is
// found, or the bytes are not valid in the encoding (UTF-8 only; every byte
// is a character in the single-byte encodings).
std::string DecodificarXML(std::string_view bytes, std::string_view nomeArquivo);

// The text split into lines at CR, LF or CR LF and joined again with each
// line followed by CR LF. An empty text stays empty.
std::string JuntarLinhas(std::string_view texto);

// JuntarLinhas(DecodificarXML(bytes, nomeArquivo)), copying the text once.
std::string TextoDoArquivo(std::string_view bytes, std::string_view nomeArquivo);

// Position of the first `padrao` in `texto` at or after `desde`, or npos.
// A fast literal search (the text's '<' are too frequent for a search that
// stops at every first character).
std::size_t Buscar(std::string_view texto, std::string_view padrao, std::size_t desde = 0);

// LerBytes and TextoDoArquivo.
std::string LerTextoXML(const std::string& caminho, std::uintmax_t limite = kTamanhoMaximoArquivoPadrao);

}  // namespace nfe
