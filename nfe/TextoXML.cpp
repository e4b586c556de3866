#include "nfe/TextoXML.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "nfe/ArquivoAtomico.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

enum class Codificacao { utf8, latin1, windows1252 };

using texto::IguaisSemCaixa;

bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// utf8::Valido, skipping plain ASCII eight bytes at a time: a file is
// mostly ASCII.
bool Utf8Valido(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    std::uint64_t bloco;
    if (i + 8 <= t.size() && (std::memcpy(&bloco, t.data() + i, 8), (bloco & 0x8080808080808080ULL) == 0)) {
      i += 8;
    } else if (static_cast<unsigned char>(t[i]) < 0x80) {
      ++i;
    } else {
      const utf8::Caractere c = utf8::Ler(t, i);
      if (!c.valido) return false;
      i += c.bytes;
    }
  }
  return true;
}

std::string Prefixo(std::string_view nomeArquivo) { return "Arquivo " + std::string(nomeArquivo) + ": "; }

// The encoding named by the XML declaration at the start of the text, or
// empty when there is no declaration or it names none.
std::string_view CodificacaoDeclarada(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && Espaco(t[i])) ++i;
  if (t.substr(i, 5) != "<?xml") return {};
  const std::size_t fimDecl = t.find("?>", i);
  if (fimDecl == std::string_view::npos) return {};
  const std::string_view decl = t.substr(i, fimDecl - i);
  const std::size_t k = decl.find("encoding");
  if (k == std::string_view::npos) return {};
  std::size_t j = k + 8;
  while (j < decl.size() && Espaco(decl[j])) ++j;
  if (j >= decl.size() || decl[j] != '=') return {};
  ++j;
  while (j < decl.size() && Espaco(decl[j])) ++j;
  if (j >= decl.size() || (decl[j] != '"' && decl[j] != '\'')) return {};
  const char aspas = decl[j++];
  const std::size_t f = decl.find(aspas, j);
  if (f == std::string_view::npos) return {};
  return decl.substr(j, f - j);
}

Codificacao Escolher(std::string_view nome, std::string_view nomeArquivo) {
  if (nome.empty()) return Codificacao::utf8;
  for (std::string_view n : {"utf-8", "utf8", "us-ascii", "ascii"}) {
    if (IguaisSemCaixa(nome, n)) return Codificacao::utf8;
  }
  for (std::string_view n : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1"}) {
    if (IguaisSemCaixa(nome, n)) return Codificacao::latin1;
  }
  for (std::string_view n : {"windows-1252", "cp1252", "x-cp1252"}) {
    if (IguaisSemCaixa(nome, n)) return Codificacao::windows1252;
  }
  throw Erro(Prefixo(nomeArquivo) + "codificação não suportada: " + std::string(nome));
}

}  // namespace

std::string LerBytes(const std::string& caminho, std::uintmax_t limite) {
  namespace fs = std::filesystem;
  const std::string nome = "o arquivo " + caminho;
  // What the name points at is checked first: a folder, a device (/dev/zero
  // never ends) or a FIFO (it would block) is not an XML file.
  std::error_code ec;
  const fs::file_status estado = fs::status(caminho, ec);
  if (ec) throw Erro("Não foi possível abrir " + nome + ": " + MotivoDoSistema(ec.value()));
  if (fs::is_directory(estado)) throw Erro("Não foi possível ler " + nome + ": é uma pasta, não um arquivo");
  if (!fs::is_regular_file(estado)) {
    throw Erro("Não foi possível ler " + nome + ": não é um arquivo comum (dispositivo, FIFO ou soquete)");
  }
  const auto grande = [&] {
    constexpr std::uintmax_t kMB = 1024 * 1024;
    return Erro("Não foi possível ler " + nome + ": maior que o limite de " +
                (limite >= kMB ? std::to_string(limite / kMB) + " MB" : std::to_string(limite) + " bytes") +
                " (não parece um XML de NF-e)");
  };
  const std::uintmax_t tamanho = fs::file_size(caminho, ec);
  if (!ec && tamanho > limite) throw grande();

  std::ifstream f(caminho, std::ios::binary);
  if (!f) {
    const int erro = errno;
    throw Erro("Não foi possível abrir " + nome + ": " + MotivoDoSistema(erro));
  }
  // Read in blocks up to the limit whatever the size said: a file may grow
  // while it is read.
  std::string bytes;
  if (!ec) bytes.reserve(static_cast<std::size_t>(tamanho));
  char bloco[65536];
  while (f) {
    f.read(bloco, sizeof bloco);
    const auto n = static_cast<std::size_t>(f.gcount());
    if (bytes.size() + n > limite) throw grande();
    bytes.append(bloco, n);
  }
  if (f.bad()) {
    const int erro = errno;
    throw Erro("Não foi possível ler " + nome + ": " + MotivoDoSistema(erro != 0 ? erro : EIO));
  }
  return bytes;
}

namespace {

// The UTF-8 text of the bytes: a view of them when they are UTF-8 already,
// else the decoded text kept in `convertido`.
std::string_view Decodificado(std::string_view bytes, std::string_view nomeArquivo, std::string& convertido) {
  const auto comeca = [&bytes](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
  if (comeca("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (comeca(std::string_view("\xFF\xFE", 2)) || comeca(std::string_view("\xFE\xFF", 2)) ||
             comeca(std::string_view("\0\0\xFE\xFF", 4))) {
    throw Erro(Prefixo(nomeArquivo) + "codificação UTF-16 ou UTF-32 não suportada");
  } else {
    switch (Escolher(CodificacaoDeclarada(bytes), nomeArquivo)) {
      case Codificacao::latin1: return convertido = utf8::DeLatin1(bytes);
      case Codificacao::windows1252: return convertido = utf8::DeWindows1252(bytes);
      case Codificacao::utf8: break;
    }
  }
  if (!Utf8Valido(bytes)) {
    std::size_t posicao = 0;
    for (auto it = utf8::Caracteres(bytes).begin(); it != utf8::Caracteres(bytes).end(); ++it) {
      if (!it->valido) {
        posicao = it.Posicao();
        break;
      }
    }
    throw Erro(Prefixo(nomeArquivo) + "o texto não é UTF-8 válido (byte " + std::to_string(posicao + 1) +
               "); declare a codificação do arquivo no cabeçalho XML");
  }
  return bytes;
}

}  // namespace

std::string DecodificarXML(std::string_view bytes, std::string_view nomeArquivo) {
  std::string convertido;
  return std::string(Decodificado(bytes, nomeArquivo, convertido));
}

std::string TextoDoArquivo(std::string_view bytes, std::string_view nomeArquivo) {
  std::string convertido;
  return JuntarLinhas(Decodificado(bytes, nomeArquivo, convertido));
}

namespace {

// The first CR or LF in [p, fim), sixteen bytes at a time where the vector
// unit is there (always on x86-64), else eight, or fim.
const char* ProximaQuebra(const char* p, const char* fim) {
#ifdef __SSE2__
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i crs = _mm_set1_epi8('\r');
  while (fim - p >= 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto marcas =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, lfs), _mm_cmpeq_epi8(w, crs))));
    if (marcas != 0) return p + __builtin_ctz(marcas);
    p += 16;
  }
#endif
  constexpr std::uint64_t kUns = 0x0101010101010101ULL, kAltos = 0x8080808080808080ULL;
  while (fim - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t lf = w ^ (kUns * '\n'), cr = w ^ (kUns * '\r');
    const std::uint64_t zeros = ((lf - kUns) & ~lf & kAltos) | ((cr - kUns) & ~cr & kAltos);
    // A borrow can only mark a byte after a true match, so the lowest mark is one.
    if (zeros != 0) return p + (__builtin_ctzll(zeros) >> 3);
    p += 8;
  }
  while (p < fim && *p != '\n' && *p != '\r') ++p;
  return p;
}

}  // namespace

std::string JuntarLinhas(std::string_view texto) {
  // Written through a pointer, growing only when a line would not fit: the
  // lines of an indented file are short, and the text may be tens of MB.
  std::string r;
  std::size_t capacidade = texto.size() + texto.size() / 16 + 2;
  r.resize(capacidade);
  char* saida = r.data();
  std::size_t usado = 0;
  const char* p = texto.data();
  const char* const fim = p + texto.size();
  while (p < fim) {
    const char* corte = ProximaQuebra(p, fim);
    const auto n = static_cast<std::size_t>(corte - p);
    if (usado + n + 2 > capacidade) {
      capacidade = std::max(capacidade * 3 / 2, usado + n + 2);
      r.resize(capacidade);
      saida = r.data();
    }
    std::memcpy(saida + usado, p, n);
    saida[usado + n] = '\r';
    saida[usado + n + 1] = '\n';
    usado += n + 2;
    if (corte < fim && *corte == '\r' && corte + 1 < fim && corte[1] == '\n') ++corte;
    p = corte + 1;
  }
  r.resize(usado);
  return r;
}

namespace {

// The pattern at p, its first character already matched. Patterns are short.
bool Confere(const char* p, std::string_view padrao) {
  for (std::size_t i = 1; i < padrao.size(); ++i) {
    if (p[i] != padrao[i]) return false;
  }
  return true;
}

}  // namespace

// Finds the pattern's first and last characters together eight bytes at a
// time and compares the rest there: cheap however often either occurs alone.
std::size_t Buscar(std::string_view texto, std::string_view padrao, std::size_t desde) {
  if (desde > texto.size()) return std::string_view::npos;
  if (padrao.empty()) return desde;
  if (texto.size() - desde < padrao.size()) return std::string_view::npos;
  constexpr std::uint64_t kUns = 0x0101010101010101ULL, kAltos = 0x8080808080808080ULL;
  const std::size_t ultimoDoPadrao = padrao.size() - 1;
  const std::uint64_t primeiro = kUns * static_cast<unsigned char>(padrao[0]);
  const std::uint64_t derradeiro = kUns * static_cast<unsigned char>(padrao[ultimoDoPadrao]);
  const char* p = texto.data() + desde;
  const char* const ultimo = texto.data() + texto.size() - padrao.size();  // last possible start
#ifdef __SSE2__
  // Sixteen candidates at a time where the vector unit is there (always on
  // x86-64).
  const __m128i primeiros = _mm_set1_epi8(padrao[0]);
  const __m128i derradeiros = _mm_set1_epi8(padrao[ultimoDoPadrao]);
  while (ultimo - p >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ultimoDoPadrao));
    auto marcas = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, primeiros), _mm_cmpeq_epi8(b, derradeiros))));
    while (marcas != 0) {
      const char* c = p + __builtin_ctz(marcas);
      if (Confere(c, padrao)) return static_cast<std::size_t>(c - texto.data());
      marcas &= marcas - 1;
    }
    p += 16;
  }
#endif
  while (p <= ultimo) {
    if (ultimo - p >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + ultimoDoPadrao, 8);
      a ^= primeiro;
      b ^= derradeiro;
      // A byte is zero in both: a candidate. A borrow may also mark the byte
      // after a true one (one that differs from the character in its last
      // bit), never hide one: each mark is checked whole.
      std::uint64_t marcas = ((a - kUns) & ~a & kAltos) & ((b - kUns) & ~b & kAltos);
      while (marcas != 0) {
        const char* c = p + (__builtin_ctzll(marcas) >> 3);
        if (*c == padrao[0] && Confere(c, padrao)) return static_cast<std::size_t>(c - texto.data());
        marcas &= marcas - 1;
      }
      p += 8;
    } else {
      if (*p == padrao[0] && Confere(p, padrao)) return static_cast<std::size_t>(p - texto.data());
      ++p;
    }
  }
  return std::string_view::npos;
}

std::string LerTextoXML(const std::string& caminho, std::uintmax_t limite) {
  return TextoDoArquivo(LerBytes(caminho, limite), caminho);
}

}  // namespace nfe
