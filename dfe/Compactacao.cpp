/*
 * Converts between a document and its docZip text, through zlib for the gzip layer and Qt for
 * base64. Reading decodes first and then unpacks block by block with a ceiling on the result;
 * writing compresses in one go and then encodes.
 */
#include "dfe/Compactacao.h"

#include <zlib.h>

#include <QByteArray>

#include "nfe/Erro.h"

namespace dfe {
namespace {
// 64 shifted left by 20 is 67,108,864 bytes, counted on the unpacked side.
constexpr std::size_t kLimite = 64u << 20;
}

std::string AbrirDocZip(std::string_view base64) {
  // Without the abort flag Qt skips bad characters and decodes the rest.
  const auto dec = QByteArray::fromBase64Encoding(QByteArray(base64.data(), static_cast<qsizetype>(base64.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  if (!dec) throw nfe::Erro("Documento recebido com conteúdo inválido (base64 corrompido).");
  const QByteArray& gz = *dec;
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw nfe::Erro("Falha ao preparar a descompactação do documento.");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::string saida;
  char bloco[16384];
  int r = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    r = inflate(&z, Z_NO_FLUSH);
    // A truncated stream ends here too: with no input left inflate returns Z_BUF_ERROR.
    if (r != Z_OK && r != Z_STREAM_END) break;
    saida.append(bloco, sizeof bloco - z.avail_out);
    if (saida.size() > kLimite) break;
  } while (r != Z_STREAM_END);
  inflateEnd(&z);
  // Both tests are needed, since the stream can end in the very block that crosses the limit.
  if (r != Z_STREAM_END || saida.size() > kLimite)
    throw nfe::Erro("Documento recebido com conteúdo inválido (compactação gzip incompleta ou corrompida).");
  return saida;
}

std::string MontarDocZip(std::string_view documento) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case, so a single Z_FINISH call has room for everything; the
  // resize then trims to the bytes written.
  std::string gz(deflateBound(&z, static_cast<uLong>(documento.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(documento.data()));
  z.avail_in = static_cast<uInt>(documento.size());
  z.next_out = reinterpret_cast<Bytef*>(gz.data());
  z.avail_out = static_cast<uInt>(gz.size());
  deflate(&z, Z_FINISH);
  gz.resize(z.total_out);
  deflateEnd(&z);
  const QByteArray b = QByteArray(gz.data(), static_cast<qsizetype>(gz.size())).toBase64();
  return b.toStdString();
}

}  // namespace dfe
