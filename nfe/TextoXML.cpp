#include "nfe/TextoXML.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "nfe/Erro.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

enum class Codificacao { utf8, latin1, windows1252 };

char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Minuscula(a[i]) != Minuscula(b[i])) return false;
  }
  return true;
}

bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

std::string LerBytes(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) {
    const int erro = errno;
    throw Erro("Não foi possível abrir o arquivo " + caminho + ": " + std::strerror(erro));
  }
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw Erro("Não foi possível ler o arquivo " + caminho);
  return bytes;
}

std::string DecodificarXML(std::string_view bytes, std::string_view nomeArquivo) {
  const auto comeca = [&bytes](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
  if (comeca("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (comeca(std::string_view("\xFF\xFE", 2)) || comeca(std::string_view("\xFE\xFF", 2)) ||
             comeca(std::string_view("\0\0\xFE\xFF", 4))) {
    throw Erro(Prefixo(nomeArquivo) + "codificação UTF-16 ou UTF-32 não suportada");
  } else {
    switch (Escolher(CodificacaoDeclarada(bytes), nomeArquivo)) {
      case Codificacao::latin1: return utf8::DeLatin1(bytes);
      case Codificacao::windows1252: return utf8::DeWindows1252(bytes);
      case Codificacao::utf8: break;
    }
  }
  if (!utf8::Valido(bytes)) {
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
  return std::string(bytes);
}

std::string JuntarLinhas(std::string_view texto) {
  std::string r;
  r.reserve(texto.size() + texto.size() / 32 + 2);
  std::size_t i = 0;
  const std::size_t n = texto.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && texto[j] != '\r' && texto[j] != '\n') ++j;
    r.append(texto.data() + i, j - i);
    r += "\r\n";
    if (j < n && texto[j] == '\r' && j + 1 < n && texto[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return r;
}

std::string LerTextoXML(const std::string& caminho) {
  return JuntarLinhas(DecodificarXML(LerBytes(caminho), caminho));
}

}  // namespace nfe
