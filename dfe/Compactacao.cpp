/*
 * Converts between a document and its docZip text, gzip inside base64. Opening runs the same
 * inflate loop twice, first to measure and then to fill the result, so size and integrity are
 * settled before the output is allocated. Building does the reverse in a single deflate call.
 */
#include "dfe/Compactacao.h"

#include <zlib.h>

#include <QByteArray>

namespace dfe {
namespace {

// Inflates `gz` into `saida` when given, else only counts. Returns the size
// unpacked, or stops past `limite` (returning limite + 1); -1 when the stream
// is broken or incomplete.
long long Inflar(const QByteArray& gz, std::size_t limite, std::string* saida) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; a bare zlib stream
  // is refused.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return -1;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::size_t total = 0;
  char bloco[16384];
  int r = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    r = inflate(&z, Z_NO_FLUSH);
    // A truncated stream ends here too: with no input left inflate makes no progress and returns
    // Z_BUF_ERROR, which becomes -1 below.
    if (r != Z_OK && r != Z_STREAM_END) break;
    const std::size_t n = sizeof bloco - z.avail_out;
    total += n;
    // Checked before the append, so `saida` never grows past the limit. With a limit of 10 and 25
    // bytes unpacked, the result is 11.
    if (total > limite) break;
    if (saida) saida->append(bloco, n);
  } while (r != Z_STREAM_END);
  inflateEnd(&z);
  if (total > limite) return static_cast<long long>(limite) + 1;
  if (r != Z_STREAM_END) return -1;
  return static_cast<long long>(total);
}

}  // namespace

std::string AbrirDocZip(std::string_view base64, std::size_t limite) {
  const auto dec = QByteArray::fromBase64Encoding(QByteArray(base64.data(), static_cast<qsizetype>(base64.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  // Empty input passes this test and is refused by the next one, as an incomplete gzip stream.
  if (!dec || (dec.decoded.isEmpty() && !base64.empty()))
    throw nfe::Erro("Documento recebido com conteúdo inválido (base64 corrompido).");
  // Counted first, then unpacked into a buffer of the right size: the
  // memory held is the document's, never a growing guess.
  const long long tamanho = Inflar(*dec, limite, nullptr);
  if (tamanho < 0) throw nfe::Erro("Documento recebido com conteúdo inválido (compactação gzip incompleta ou corrompida).");
  if (static_cast<unsigned long long>(tamanho) > limite)
    throw ErroDocumentoGrande("Documento recebido maior que o limite de " + std::to_string(limite >> 20) +
                              " MB ao descompactar; não foi lido.");
  std::string saida;
  saida.reserve(static_cast<std::size_t>(tamanho));
  Inflar(*dec, limite, &saida);
  return saida;
}

std::string MontarDocZip(std::string_view documento) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The output is sized for the worst case so that one Z_FINISH call can complete the stream;
  // total_out then gives the real length.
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
