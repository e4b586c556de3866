// State codes, text and number helpers, and the file helpers.
#include "nfe/Funcoes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

// Gives the state lookups, the text and number conversions and the path and file writing their
// bodies. The conversions hand their result back as a new value, while GravarTexto changes a file
// on disk. The state checks all rest on one table, scanned from the top, and TextoParaNumeroPadrao
// is TextoParaNumero with its conversion error turned into a default. GravarTexto depends on
// order: open, lock, empty if asked, move to the end, write, close, with Descritor owning the
// descriptor throughout.
struct UF {
  std::string_view sigla;
  int codigo;
};

// Lookup order matters only for the codes: 53, 90 and 91 all give "DF".
constexpr UF kUFs[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32},
    {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41},
    {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42},
    {"SP", 35}, {"SE", 28}, {"TO", 17}, {"DF", 90}, {"DF", 91},
};

using texto::Aparar;
using texto::Digito;

}  // namespace

// ---- States ----------------------------------------------------------------

std::string SiglaDaUF(int codigo) {
  for (const UF& uf : kUFs) {
    if (uf.codigo == codigo) return std::string(uf.sigla);
  }
  return {};
}

// The first match wins: "DF" gives 53 because that entry stands before the ones for 90 and 91.
int CodigoDaUF(std::string_view sigla) {
  for (const UF& uf : kUFs) {
    if (uf.sigla == sigla) return uf.codigo;
  }
  return 0;
}

bool UFCodigoValido(int codigo) { return !SiglaDaUF(codigo).empty(); }

// "EX" has no row in the table, so it needs its own test; CodigoDaUF gives 0 for it.
bool UFSiglaValida(std::string_view sigla) { return sigla == "EX" || CodigoDaUF(sigla) != 0; }

// ---- Text and numbers ------------------------------------------------------

std::string ApenasDigitos(std::string_view texto) {
  std::string r;
  for (char c : texto) {
    if (Digito(c)) r += c;
  }
  return r;
}

std::string ApenasLetrasEDigitos(std::string_view texto) {
  std::string r;
  for (char c : texto) {
    if (Digito(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) r += c;
  }
  return r;
}

bool TextoNumerico(std::string_view texto) {
  for (char c : texto) {
    if (!Digito(c)) return false;
  }
  return true;
}

std::string ZerosAEsquerda(std::int64_t numero, int largura) {
  if (largura <= 0) return {};
  const auto l = static_cast<std::size_t>(largura);
  const std::string s = texto::CompletarComZeros(std::to_string(numero), l);
  // The padding leaves at least `l` characters, so the subtraction cannot wrap: "12345" with l = 3
  // starts at 2 and gives "345".
  return s.substr(s.size() - l);
}

std::string PreencherComZeros(int largura, std::int64_t numero) {
  if (largura < 0) return {};
  const auto l = static_cast<std::size_t>(largura);
  std::string s = texto::CompletarComZeros(std::to_string(numero), l);
  // Cuts the tail, where ZerosAEsquerda cuts the head.
  s.resize(l);
  return s;
}

std::string CompletarAEsquerda(std::string_view texto, int largura, char32_t preenchimento) {
  if (largura <= 0) return {};
  const auto l = static_cast<std::size_t>(largura);
  // Counted in characters, not bytes, so an accented letter takes one place of the width.
  const std::size_t n = utf8::Contar(texto);
  if (n >= l) return std::string(utf8::Primeiros(texto, l));
  std::string r;
  for (std::size_t i = n; i < l; ++i) utf8::Acrescentar(r, preenchimento);
  r += texto;
  return r;
}

std::string MascaraDecimal(int casas) {
  if (casas <= 0) return "0";
  return "0." + std::string(static_cast<std::size_t>(casas), '0');
}

std::string NumeroParaTexto(double valor, std::string_view mascara, char marcaDecimal, const Localidade& loc) {
  const std::string formatado = FormatarNumero(valor, mascara, loc);
  std::string r;
  r.reserve(formatado.size());
  for (char c : formatado) {
    // One pass over the formatted text, so a mark just written is not taken for a separator: with
    // "." for thousands and "," for decimals, "1.234,50" and marcaDecimal '.' give "1234.50".
    if (c == loc.separadorMilhar) continue;
    r += c == loc.separadorDecimal ? marcaDecimal : c;
  }
  return r;
}

double TextoParaNumero(std::string_view texto, const Localidade& loc) {
  const std::string_view aparado = Aparar(texto);
  auto falha = [&] { return ErroConversao("\"" + utf8::Resumo(texto) + "\" não é um número válido"); };
  // Every decimal mark becomes '.', then the text must be a plain number:
  // sign, digits with at most one mark, optional exponent.
  std::string t;
  t.reserve(aparado.size());
  // "1.234,5" becomes "1.234.5" here; the scan below stops at the second point and the text is
  // refused as not fully read.
  for (char c : aparado) t += (c == ',' || c == loc.separadorDecimal) ? '.' : c;
  std::size_t i = 0;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
  const std::size_t inicio = i;
  bool viuDigito = false, viuPonto = false;
  for (; i < t.size(); ++i) {
    if (Digito(t[i])) viuDigito = true;
    else if (t[i] == '.' && !viuPonto) viuPonto = true;
    else break;
  }
  // Refuses "", "-", "." and words such as "inf" or "nan", which from_chars would otherwise
  // accept.
  if (!viuDigito) throw falha();
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // An exponent needs at least one digit: "1e" and "1e+" fail.
    if (j >= t.size() || !Digito(t[j])) throw falha();
    while (j < t.size() && Digito(t[j])) ++j;
    i = j;
  }
  if (i != t.size()) throw falha();
  // from_chars takes no sign: it was read above.
  std::string_view numero(t.data() + inicio, t.size() - inicio);
  double valor = 0;
  const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
  // Catches what the scan cannot see, such as "1e999", which is well formed but too large for a
  // double.
  if (r.ec != std::errc() || r.ptr != numero.data() + numero.size() || !std::isfinite(valor)) throw falha();
  return negativo ? -valor : valor;
}

double TextoParaNumeroPadrao(std::string_view texto, double padrao, const Localidade& loc) {
  try {
    return TextoParaNumero(texto, loc);
  } catch (const ErroConversao&) {
    return padrao;
  }
}

std::string TextoEntre(std::string_view texto, std::string_view abre, std::string_view fecha) {
  if (abre.empty() || fecha.empty()) return {};
  const auto a = texto.find(abre);
  if (a == std::string_view::npos) return {};
  const std::size_t inicio = a + abre.size();
  // The search starts after the opening mark, so both marks may be equal: "|a|" between "|" and
  // "|" gives "a".
  const auto f = texto.find(fecha, inicio);
  if (f == std::string_view::npos) return {};
  return std::string(texto.substr(inicio, f - inicio));
}

bool ComecaComItemDaLista(std::string_view tag, std::string_view lista) {
  // Only the items that begin with the tag's first character can match: the
  // writer asks this for every group it writes.
  if (tag.empty()) return false;
  for (std::size_t i = lista.find(tag.front()); i != std::string_view::npos; i = lista.find(tag.front(), i + 1)) {
    // A hit counts only at the start of an item; the "o" inside "|infoCpl|" is passed over.
    if (i > 0 && lista[i - 1] != '|') continue;
    const std::size_t barra = lista.find('|', i);
    const std::string_view item = lista.substr(i, barra == std::string_view::npos ? barra : barra - i);
    // The item is the prefix, not the tag: "obsContX" matches the item "obsCont", but "obs" does
    // not.
    if (tag.starts_with(item)) return true;
  }
  return false;
}

std::string AjustarNumero(bool ajustar, std::string_view numero) {
  const std::string_view t = Aparar(numero);
  // TextoNumerico also accepts "", but neither size test matches it, so an empty number stays
  // empty.
  if (ajustar && TextoNumerico(t)) {
    if (t.size() == 1) return "00" + std::string(t);
    if (t.size() == 2) return "0" + std::string(t);
  }
  return std::string(t);
}

// ---- Files -----------------------------------------------------------------

std::string CaminhoComBarra(std::string_view pasta) {
  std::string r(Aparar(pasta));
  if (!r.empty() && r.back() != '/') r += '/';
  return r;
}

namespace {

// Closes the descriptor on every path.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  // Closes early so the caller can see the result, which the destructor discards. The -1 keeps the
  // destructor from closing the same number again, by then perhaps reused for another file.
  int Fechar() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Receives the error code as a value, so building the message cannot alter it. It never returns,
// so GravarTexto needs no exit after a failed step.
[[noreturn]] void FalhaArquivo(const std::string& acao, const std::string& arquivo, int erro) {
  throw Erro("Não foi possível " + acao + " o arquivo \"" + arquivo + "\": " + std::strerror(erro));
}

}  // namespace

void GravarTexto(const std::string& arquivo, std::string_view texto, bool acrescentar, bool quebraDeLinha) {
  // Truncation waits until the lock is held, so a file another writer holds
  // is never emptied under it.
  Descritor f(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (f.fd() < 0) FalhaArquivo("abrir", arquivo, errno);
  // LOCK_NB makes a busy file fail at once instead of waiting. The lock is advisory: it only holds
  // back writers that also call flock.
  if (::flock(f.fd(), LOCK_EX | LOCK_NB) != 0) FalhaArquivo("bloquear", arquivo, errno);
  if (!acrescentar && ::ftruncate(f.fd(), 0) != 0) FalhaArquivo("esvaziar", arquivo, errno);
  // Done after locking, so the end found includes what the previous lock holder appended.
  if (::lseek(f.fd(), 0, SEEK_END) < 0) FalhaArquivo("posicionar", arquivo, errno);
  std::string dados(texto);
  if (quebraDeLinha) dados += "\r\n";
  std::string_view resto = dados;
  while (!resto.empty()) {
    // write may take only part of the data; the loop goes on with the rest and repeats a call
    // interrupted by a signal.
    const ssize_t n = ::write(f.fd(), resto.data(), resto.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      FalhaArquivo("gravar", arquivo, errno);
    }
    resto.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing can report a write error that came late, so its result is checked; it also releases
  // the lock.
  if (f.Fechar() != 0) FalhaArquivo("gravar", arquivo, errno);
}

}  // namespace nfe
