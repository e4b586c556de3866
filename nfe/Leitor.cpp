#include "nfe/Leitor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

#include "nfe/Erro.h"
#include "nfe/Utf8.h"
#include "nfe/Funcoes.h"
#include "nfe/IndiceDeTags.h"
#include "nfe/Texto.h"
#include "nfe/TextoXML.h"

namespace nfe {

class TLeitor::Texto {
 public:
  std::shared_ptr<const std::string> dono;
  std::string_view dados;  // inside *dono
  // A region whose tags all occur in `resumo` too: left out of the index.
  std::size_t resumoInicio = std::string_view::npos;
  std::size_t resumoFim = std::string_view::npos;
  TextoCompartilhado resumo;

  // The piece a reader reads now (one invoice item of a shared section):
  // its tags are chained apart, so that searches inside it walk only them.
  std::size_t janelaInicio = 0, janelaFim = 0;

  // The last run of skips past an end tag, so that cutting the groups of one
  // name one after the other (item 1, 2, 3...) does not skip again from the
  // start each time.
  struct Pulo {
    std::string fim;
    std::size_t s = 0, e = 0, ate = 0;
    std::int64_t vezes = 0;
  };
  std::optional<Pulo> pulo;

  const IndiceDeTags* Indice() {
    if (!indexado_) {
      indice_.Construir(dados, resumoInicio, resumoFim);
      indexado_ = true;
    }
    if (!indice_.Valido()) return nullptr;
    if (janelaFim > janelaInicio && !indice_.JanelaE(janelaInicio, janelaFim)) indice_.Janela(janelaInicio, janelaFim);
    return &indice_;
  }
  void Reindexar() { indexado_ = false; }

 private:
  IndiceDeTags indice_;
  bool indexado_ = false;
};

namespace {

constexpr std::size_t npos = std::string_view::npos;

using texto::Aparar;
using texto::Branco;
using texto::Maiuscula;

// One searched pattern: "<" or "</", a name and a closing character.
struct Padrao {
  bool fechamento;
  std::string_view nome;
  char delimitador;

  std::size_t Tamanho() const { return (fechamento ? 2 : 1) + nome.size() + 1; }

  bool ConfereEm(std::string_view t, std::size_t p, bool semCaixa) const {
    std::size_t k = p + 1;
    if (fechamento && t[k++] != '/') return false;
    for (char c : nome) {
      const char x = t[k++];
      if (semCaixa ? Maiuscula(x) != Maiuscula(c) : x != c) return false;
    }
    return t[k] == delimitador;
  }
};

// First occurrence wholly inside [s, e), by plain scanning.
std::size_t AcharDireto(std::string_view t, const Padrao& padrao, std::size_t s, std::size_t e,
                        bool semCaixa) {
  const std::size_t tam = padrao.Tamanho();
  if (e > t.size() || s > e || e - s < tam) return npos;
  const std::size_t ultimo = e - tam;  // last possible start
  std::size_t p = s;
  while (p <= ultimo) {
    const void* achado = std::memchr(t.data() + p, '<', ultimo - p + 1);
    if (achado == nullptr) return npos;
    p = static_cast<std::size_t>(static_cast<const char*>(achado) - t.data());
    if (padrao.ConfereEm(t, p, semCaixa)) return p;
    ++p;
  }
  return npos;
}

bool TemDelimitador(std::string_view nome) { return indice::TemDelimitador(nome); }

bool TemQuebra(std::string_view nome) {
  for (char c : nome) {
    if (c == '\r' || c == '\n') return true;
  }
  return false;
}

// A pattern as the index knows it: "<" + "/x" + ">" is the end tag of "x".
// Patterns the index cannot answer (an empty name, one with a delimiter in
// it, a case-blind one not ending in '>') are searched directly.
struct Busca {
  Padrao padrao;
  std::string_view nome;  // the name the index groups it under
  bool fechamento;
  bool direta;

  Busca(const Padrao& p, bool semCaixa) : Busca(p, semCaixa, NomeDireto(p.nome)) {}
  // `nomeDireto`: NomeDireto(p.nome), known already.
  Busca(const Padrao& p, bool semCaixa, bool nomeDireto) : padrao(p), nome(p.nome), fechamento(p.fechamento) {
    if (!fechamento && !nome.empty() && nome.front() == '/') {
      fechamento = true;
      nome.remove_prefix(1);
    }
    direta = nomeDireto || nome.empty() || nome.size() > IndiceDeTags::kMaxNome ||
             (semCaixa && p.delimitador != '>');
  }
  // Whether the index cannot answer for a name whatever the pattern.
  static bool NomeDireto(std::string_view n) {
    return n.empty() || n.size() > IndiceDeTags::kMaxNome + 1 || TemDelimitador(n);
  }
  std::uint8_t Tipo() const { return IndiceDeTags::Tipo(fechamento, padrao.delimitador); }
  // Whether the occurrence at p is spelt as the pattern.
  bool Grafia(std::string_view t, std::size_t p) const {
    return std::memcmp(t.data() + p + (fechamento ? 2 : 1), nome.data(), nome.size()) == 0;
  }
};

// The first occurrence of the pattern that starts at or after s and lies
// wholly inside [s, e), from the index: npos when there is none.
std::size_t PeloIndice(const IndiceDeTags& indice, std::string_view t, std::int32_t id, const Busca& b,
                       std::size_t s, std::size_t e, bool semCaixa) {
  if (id < 0) return npos;
  const std::uint8_t tipo = b.Tipo();
  if ((indice.Tipos(id) & IndiceDeTags::Bit(tipo)) == 0) return npos;
  const std::size_t tam = b.padrao.Tamanho();
  std::size_t achado = npos;
  indice.Percorrer(id, s, e, [&](std::size_t p, std::uint8_t k) {
    if (p + tam > e) return false;
    if (k != tipo || (!semCaixa && !b.Grafia(t, p))) return true;
    achado = p;
    return false;
  });
  return achado;
}

// Whether the summary of the text's region may hold the pattern: it holds
// every tag that starts and ends inside the region, so a pattern it lacks is
// not wholly in the region. A name with a line break may lose it in the
// summary: then it may.
bool ResumoPodeTer(TLeitor::Texto& texto, const Busca& b) {
  if (b.direta || TemQuebra(b.padrao.nome)) return true;
  const IndiceDeTags* indice = texto.resumo->Indice();
  if (indice == nullptr) return true;
  const std::int32_t id = indice->Id(b.nome);
  return id >= 0 && (indice->Tipos(id) & IndiceDeTags::Bit(b.Tipo())) != 0;
}

// The first occurrence that starts in the region and lies in [s, e): the
// region is searched only where the summary cannot rule it out (always
// among its last characters, where a tag may run past its end).
std::size_t AcharNaRegiao(TLeitor::Texto& texto, const Busca& b, std::size_t s, std::size_t e, bool semCaixa) {
  const std::size_t tam = b.padrao.Tamanho();
  const std::size_t rs = std::max(s, texto.resumoInicio);
  const std::size_t re = std::min(e, texto.resumoFim - 1 + tam);  // starting inside the region
  if (rs >= texto.resumoFim || rs >= re) return npos;
  const std::size_t ultimos = texto.resumoFim - std::min(texto.resumoFim, tam - 1);
  const std::size_t de = ResumoPodeTer(texto, b) ? rs : std::max(rs, ultimos);
  return AcharDireto(texto.dados, b.padrao, de, re, semCaixa);
}

// A name resolved once against a text's index, for the several patterns of
// one cut or read.
struct Nome {
  const IndiceDeTags* indice = nullptr;
  std::int32_t id = -1;
};

// `padrao` is one of the patterns of the name; they all share its id.
Nome Resolver(TLeitor::Texto& texto, const Padrao& padrao, bool nomeDireto) {
  Nome n;
  n.indice = texto.Indice();
  if (n.indice != nullptr) n.id = n.indice->Id(Busca(padrao, false, nomeDireto).nome);
  return n;
}


// Resolver, and NomeDireto(padrao.nome) into `direto`, from one probe when
// the name is an ordinary one.
Nome ResolverNome(TLeitor::Texto& texto, const Padrao& padrao, bool& direto) {
  const std::string_view n = padrao.nome;
  if (n.empty() || n.front() == '/') {
    direto = Busca::NomeDireto(n);
    return Resolver(texto, padrao, direto);
  }
  Nome r;
  r.indice = texto.Indice();
  if (r.indice == nullptr) {
    direto = Busca::NomeDireto(n);
    return r;
  }
  bool simples = false;
  r.id = r.indice->Id(n, simples);
  // A name too long for the index but free of delimiters is searched
  // directly as well.
  direto = !simples;
  return r;
}

// The first occurrence in [s, e) (wholly inside it), or npos.
std::size_t Achar(TLeitor::Texto& texto, const Nome& nome, const Padrao& padrao, bool nomeDireto, std::size_t s,
                  std::size_t e, bool semCaixa = false) {
  const Busca b(padrao, semCaixa, nomeDireto);
  if (b.direta || nome.indice == nullptr) return AcharDireto(texto.dados, padrao, s, e, semCaixa);
  const std::size_t candidato = PeloIndice(*nome.indice, texto.dados, nome.id, b, s, e, semCaixa);
  if (texto.resumo && (candidato == npos || candidato >= texto.resumoInicio)) {
    // The index leaves the region out: an occurrence there would come first.
    const std::size_t r = AcharNaRegiao(texto, b, s, e, semCaixa);
    if (r != npos) return r;
  }
  return candidato;
}

std::size_t Achar(TLeitor::Texto& texto, const Nome& nome, const Padrao& padrao, std::size_t s, std::size_t e,
                  bool semCaixa = false) {
  return Achar(texto, nome, padrao, Busca::NomeDireto(padrao.nome), s, e, semCaixa);
}

std::size_t Achar(TLeitor::Texto& texto, const Padrao& padrao, std::size_t s, std::size_t e,
                  bool semCaixa = false) {
  const bool direto = Busca::NomeDireto(padrao.nome);
  return Achar(texto, Resolver(texto, padrao, direto), padrao, direto, s, e, semCaixa);
}

// Skips `vezes` times past the first "</fim>" of [s, e); when there is none,
// drops length(fim) + 2 characters instead. Returns the new start.
std::size_t Pular(TLeitor::Texto& texto, const Nome& nome, const Padrao& fechamento, std::size_t s, std::size_t e,
                  std::int64_t vezes) {
  const std::size_t tam = fechamento.Tamanho();
  std::int64_t pulados = 0;
  const std::size_t inicio = s;
  if (texto.pulo && texto.pulo->s == s && texto.pulo->e == e && texto.pulo->vezes <= vezes &&
      texto.pulo->fim == fechamento.nome) {
    pulados = texto.pulo->vezes;
    s = texto.pulo->ate;
  }
  while (pulados < vezes) {
    const std::size_t p = Achar(texto, nome, fechamento, s, e);
    if (p == npos) break;
    s = p + tam;
    ++pulados;
  }
  if (pulados == vezes) texto.pulo = TLeitor::Texto::Pulo{std::string(fechamento.nome), inicio, e, s, vezes};
  const std::int64_t resto = vezes - pulados;
  if (resto > 0) {
    const auto passo = static_cast<std::int64_t>(fechamento.nome.size() + 2);
    const auto disponivel = static_cast<std::int64_t>(e - s);
    s += static_cast<std::size_t>(std::min(disponivel, resto > disponivel / passo ? disponivel : resto * passo));
  }
  return s;
}

// Values are echoed cut short: a file may hold a huge one.
std::string Copia(std::string_view s) { return utf8::Resumo(s); }

[[noreturn]] void FalhaConversao(std::string_view tag, std::string_view valor, const char* oQue) {
  throw ErroConversao("'" + Copia(valor) + "' não é " + oQue + " válida (" + Copia(tag) + ")");
}

// A number of the text at 1-based position `pos`, `tam` characters long (cut
// short at the end of the text); every character must be a digit.
int ParteNumerica(std::string_view tag, std::string_view s, std::size_t pos, std::size_t tam,
                  const char* oQue) {
  const std::string_view parte = pos - 1 < s.size() ? s.substr(pos - 1, tam) : std::string_view{};
  if (parte.empty()) FalhaConversao(tag, s, oQue);
  int v = 0;
  for (char c : parte) {
    if (c < '0' || c > '9') FalhaConversao(tag, s, oQue);
    v = v * 10 + (c - '0');
  }
  return v;
}

DataHora Montar(std::string_view tag, std::string_view s, const PartesDataHora& p, const char* oQue) {
  const auto d = DataHora::DePartes(p);
  if (!d) FalhaConversao(tag, s, oQue);
  return *d;
}

// A decimal number whose mark is `separador`: [+-]digits[sep digits][e[+-]digits].
std::optional<double> NumeroLocal(std::string_view s, char separador) {
  std::string normal;
  normal.reserve(s.size());
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normal += '-';
    ++i;
  }
  std::size_t digitos = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') normal += s[i++], ++digitos;
  if (i < s.size() && s[i] == separador) {
    normal += '.';
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') normal += s[i++], ++digitos;
  }
  if (digitos == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    std::size_t expoente = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') normal += s[i++], ++expoente;
    if (expoente == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), v);
  if (r.ec != std::errc() || r.ptr != normal.data() + normal.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string_view TLeitor::Trecho::Vista() const {
  if (!texto) return {};
  return texto->dados.substr(inicio, fim - inicio);
}

TLeitor::TLeitor(const Localidade& localidade) : localidade_(localidade) { DefinirArquivo(std::string()); }

TLeitor::TextoCompartilhado TLeitor::Compartilhar(std::shared_ptr<const std::string> texto, std::size_t inicio,
                                                  std::size_t tamanho) {
  if (!texto) texto = std::make_shared<const std::string>();
  const std::string_view vista = std::string_view(*texto).substr(std::min(inicio, texto->size()), tamanho);
  if (vista.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw Erro("Texto grande demais para o leitor de XML");
  }
  auto novo = std::make_shared<Texto>();
  novo->dono = std::move(texto);
  novo->dados = vista;
  return novo;
}

std::string_view TLeitor::Arquivo() const { return arquivo_.Vista(); }

void TLeitor::DefinirArquivo(std::string texto) {
  const std::size_t tamanho = texto.size();
  const TextoCompartilhado novo = Compartilhar(std::make_shared<const std::string>(std::move(texto)), 0, tamanho);
  DefinirArquivo(novo, 0, tamanho);
}

void TLeitor::DefinirArquivo(const TextoCompartilhado& texto, std::size_t inicio, std::size_t tamanho) {
  // Levels still cutting from an old text keep it alive through their own reference.
  const std::size_t total = texto->dados.size();
  inicio = std::min(inicio, total);
  arquivo_ = Trecho{texto, static_cast<std::uint32_t>(inicio),
                    static_cast<std::uint32_t>(inicio + std::min(tamanho, total - inicio))};
  if (arquivo_.fim - arquivo_.inicio < total) {
    texto->janelaInicio = arquivo_.inicio;
    texto->janelaFim = arquivo_.fim;
  }
}

TLeitor::TextoGuardado TLeitor::GuardarArquivo() const { return TextoGuardado{arquivo_}; }

void TLeitor::RestaurarArquivo(const TextoGuardado& guardado) {
  if (guardado.trecho.texto) arquivo_ = guardado.trecho;
}

void TLeitor::DefinirRegiaoResumida(std::size_t inicio, std::size_t fim, const TextoCompartilhado& resumo) {
  Texto& t = *arquivo_.texto;
  inicio = std::min<std::size_t>(arquivo_.inicio + inicio, arquivo_.fim);
  fim = std::min<std::size_t>(arquivo_.inicio + fim, arquivo_.fim);
  if (!resumo || inicio >= fim) return;
  t.resumoInicio = inicio;
  t.resumoFim = fim;
  t.resumo = resumo;
  t.Reindexar();
}

std::string_view TLeitor::Grupo() const { return grupo_.Vista(); }

void TLeitor::GrupoIgualArquivo() { grupo_ = arquivo_; }

std::string_view TLeitor::Nivel(int n) const {
  if (n < 0 || n >= kNiveis) throw Erro("Nível de grupo fora do intervalo 0 a 9: " + std::to_string(n));
  return niveis_[static_cast<std::size_t>(n)].Vista();
}

std::string_view TLeitor::ExtrairGrupo(int nivel, std::string_view tagInicio, std::string_view tagFim,
                                       int item) {
  if (nivel < 1 || nivel >= kNiveis) {
    throw Erro("Nível de grupo fora do intervalo 1 a 9: " + std::to_string(nivel));
  }
  niveis_[0] = arquivo_;
  const std::string_view inicio = Aparar(tagInicio);
  std::string_view fim = Aparar(tagFim);
  if (fim.empty()) fim = inicio;
  grupo_ = Trecho{};

  const Trecho& base = niveis_[static_cast<std::size_t>(nivel - 1)];
  if (!base.texto) return {};
  Texto& texto = *base.texto;
  std::size_t s = base.inicio;
  std::size_t e = base.fim;
  const Padrao fecha{true, fim, '>'};
  const Padrao fechaPrefixado{true, fim, ':'};
  const Padrao abre{false, inicio, '>'};
  // Each name is checked and resolved once for the several searches below.
  bool fimDireto = false, inicioDireto = false;
  const Nome nomeFim = ResolverNome(texto, fecha, fimDireto);
  const Nome ni = inicio == fim ? nomeFim : ResolverNome(texto, abre, inicioDireto);
  if (inicio == fim) inicioDireto = fimDireto;
  const Busca buscaAbre(abre, false, inicioDireto);

  // A name the text never holds as a tag: no group, whatever the rest.
  if (ni.indice != nullptr && ni.id < 0 && !texto.resumo && !buscaAbre.direta) return {};

  if (item > 1) s = Pular(texto, nomeFim, fecha, s, e, static_cast<std::int64_t>(item) - 1);

  // The working text ends one character after the first end tag (or after
  // length(fim) + 3 characters when there is none).
  std::size_t p = Achar(texto, nomeFim, fecha, fimDireto, s, e);
  if (p == npos) p = Achar(texto, nomeFim, fechaPrefixado, fimDireto, s, e);
  e = std::min(e, p == npos ? s + fim.size() + 3 : p + fim.size() + 4);

  std::size_t a = Achar(texto, ni, abre, inicioDireto, s, e);
  if (a == npos) a = Achar(texto, ni, Padrao{false, inicio, ' '}, inicioDireto, s, e);
  if (a == npos) a = Achar(texto, ni, Padrao{false, inicio, ':'}, inicioDireto, s, e);
  if (a == npos) return {};

  std::size_t j = Achar(texto, nomeFim, fecha, fimDireto, a, e);
  if (j == npos) j = Achar(texto, nomeFim, fechaPrefixado, fimDireto, a, e);
  std::size_t b = std::min(e, j == npos ? a + fim.size() + 2 : j + fim.size() + 3);
  while (b > a && Branco(texto.dados[b - 1])) --b;

  Trecho grupo{base.texto, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
  niveis_[static_cast<std::size_t>(nivel)] = grupo;
  grupo_ = std::move(grupo);
  return grupo_.Vista();
}

std::string_view TLeitor::Conteudo(std::string_view tag, std::string_view tagParada) const {
  if (!grupo_.texto) return {};
  Texto& texto = *grupo_.texto;
  const std::size_t s = grupo_.inicio;
  const std::size_t e = grupo_.fim;
  const std::string_view nome = Aparar(tag);
  std::size_t a = npos, b = npos;
  // The index answers alone for a group that does not reach into the region
  // it leaves out.
  const bool foraDaRegiao = !texto.resumo || e <= texto.resumoInicio || s >= texto.resumoFim;
  const IndiceDeTags* indice = foraDaRegiao ? texto.Indice() : nullptr;
  // One probe for the name, one walk for both tags. A name the index holds
  // is a plain one (no delimiter in it), so only a miss needs the check.
  std::int32_t id = -1;
  if (indice != nullptr && !nome.empty() && nome.front() != '/') {
    bool simples = false;
    id = indice->Id(nome, simples);
    if (id < 0 && simples) return {};
  }
  if (id >= 0) {
    const std::size_t tamAbre = nome.size() + 2, tamFecha = nome.size() + 3;
    constexpr std::uint8_t kAbre = IndiceDeTags::Tipo(false, '>'), kFecha = IndiceDeTags::Tipo(true, '>');
    indice->Percorrer(id, s, e, [&](std::size_t p, std::uint8_t k) {
      if (p + tamAbre > e) return false;
      if (k == kAbre) {
        if (a == npos) a = p;
      } else if (k == kFecha && b == npos && p + tamFecha <= e) {
        b = p;
      }
      return a == npos || b == npos;
    });
  } else {
    a = Achar(texto, Padrao{false, nome, '>'}, s, e, true);
    if (a == npos) return {};
    b = Achar(texto, Padrao{true, nome, '>'}, s, e, true);
  }
  if (a == npos) return {};
  const std::size_t conteudo = a + nome.size() + 2;
  if (b == npos || b < conteudo) return {};
  const std::string_view parada = Aparar(tagParada);
  if (!parada.empty()) {
    const std::size_t k = Achar(texto, Padrao{false, parada, '>'}, s, e, true);
    if (k != npos && k < a) return {};
  }
  return Aparar(texto.dados.substr(conteudo, b - conteudo));
}

std::string TLeitor::LerTexto(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return {};
  return DecodificarEntidades(c);
}

std::string TLeitor::LerDigitos(std::string_view tag, std::string_view tagParada) const {
  return std::string(Conteudo(tag, tagParada));
}

int TLeitor::LerInteiro(std::string_view tag, std::string_view tagParada) const {
  std::int64_t v = 0;
  bool algum = false;
  for (char c : Conteudo(tag, tagParada)) {
    if (c < '0' || c > '9') continue;
    algum = true;
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return algum ? static_cast<int>(v) : 0;
}

DataHora TLeitor::LerData(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return {};
  const char* oQue = "uma data";
  PartesDataHora p;
  p.ano = ParteNumerica(tag, c, 1, 4, oQue);
  p.mes = ParteNumerica(tag, c, 6, 2, oQue);
  p.dia = ParteNumerica(tag, c, 9, 2, oQue);
  return Montar(tag, c, p, oQue);
}

DataHora TLeitor::LerDataHora(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return {};
  const char* oQue = "uma data e hora";
  PartesDataHora p;
  p.ano = ParteNumerica(tag, c, 1, 4, oQue);
  p.mes = ParteNumerica(tag, c, 6, 2, oQue);
  p.dia = ParteNumerica(tag, c, 9, 2, oQue);
  p.hora = ParteNumerica(tag, c, 12, 2, oQue);
  p.minuto = ParteNumerica(tag, c, 15, 2, oQue);
  p.segundo = ParteNumerica(tag, c, 18, 2, oQue);
  return Montar(tag, c, p, oQue);
}

DataHora TLeitor::LerHora(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return {};
  const char* oQue = "uma hora";
  PartesDataHora p;  // the zero date
  p.hora = ParteNumerica(tag, c, 1, 2, oQue);
  p.minuto = ParteNumerica(tag, c, 4, 2, oQue);
  p.segundo = ParteNumerica(tag, c, 7, 2, oQue);
  return Montar(tag, c, p, oQue);
}

double TLeitor::LerDecimal(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return 0;
  std::string local(c);
  std::replace(local.begin(), local.end(), '.', localidade_.separadorDecimal);
  return NumeroLocal(local, localidade_.separadorDecimal).value_or(0.0);
}

namespace {

// The common money text, [+-]digits[.digits] with at most four decimals and
// fourteen whole digits (the point or `separador` as the mark), read
// exactly; nullopt for anything else.
std::optional<Moeda> MoedaSimples(std::string_view c, char separador) {
  std::size_t i = 0;
  bool negativo = false;
  if (i < c.size() && (c[i] == '-' || c[i] == '+')) negativo = c[i++] == '-';
  std::int64_t inteiro = 0;
  std::size_t inteiros = 0;
  while (i < c.size() && c[i] >= '0' && c[i] <= '9') {
    inteiro = inteiro * 10 + (c[i++] - '0');
    if (++inteiros > 14) return std::nullopt;
  }
  std::int64_t fracao = 0;
  std::size_t decimais = 0;
  if (i < c.size() && (c[i] == '.' || c[i] == separador)) {
    ++i;
    while (i < c.size() && c[i] >= '0' && c[i] <= '9') {
      fracao = fracao * 10 + (c[i++] - '0');
      if (++decimais > 4) return std::nullopt;
    }
  }
  if (i != c.size() || inteiros + decimais == 0) return std::nullopt;
  static constexpr std::int64_t kEscalas[] = {10000, 1000, 100, 10, 1};
  const std::int64_t bruto = inteiro * Moeda::kEscala + fracao * kEscalas[decimais];
  return Moeda::DeBruto(negativo ? -bruto : bruto);
}

}  // namespace

Moeda TLeitor::LerMoeda(std::string_view tag, std::string_view tagParada) const {
  const std::string_view c = Conteudo(tag, tagParada);
  if (c.empty()) return {};
  const char separador = localidade_.separadorDecimal;
  if (const auto simples = MoedaSimples(c, separador)) return *simples;
  std::string local(c);
  std::replace(local.begin(), local.end(), '.', separador);
  try {
    // Plain decimals from their digits; other numbers (an exponent) through
    // a double, as LerDecimal reads them.
    if (const auto exato = Moeda::DeTexto(local, separador)) return *exato;
    return Moeda(NumeroLocal(local, separador).value_or(0.0));
  } catch (const std::range_error&) {
    throw ErroConversao("Valor fora do limite da moeda: '" + Copia(c) + "' (" + Copia(tag) + ")");
  }
}

std::string TLeitor::LerCNPJCPF(std::string_view tagParada) const {
  std::string r = LerTexto("CNPJ", tagParada);
  if (Aparar(r).empty()) r = LerTexto("CPF", tagParada);
  return r;
}

std::string TLeitor::LerAtributo(std::string_view atributo) const {
  const std::string_view g = grupo_.Vista();
  if (atributo.empty()) return {};
  const std::size_t k = Buscar(g, atributo);
  if (k == npos) return {};
  const std::string_view resto = Aparar(g.substr(k + atributo.size()));
  const char aspas = resto.find('"') != npos ? '"' : '\'';
  const std::size_t i = resto.find(aspas);
  const std::string_view depois = i == npos ? resto : Aparar(resto.substr(i + 1));
  const std::size_t j = depois.find(aspas);
  if (j == npos || j == 0) return {};
  return DecodificarEntidades(depois.substr(0, j));
}

bool TLeitor::CarregarArquivo(const std::string& caminho) {
  DefinirArquivo(LerTextoXML(caminho));
  return true;
}

}  // namespace nfe
