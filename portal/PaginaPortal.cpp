#include "portal/PaginaPortal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "nfe/Erro.h"
#include "nfe/Localidade.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace portal {
namespace {

using nfe::texto::Aparar;
using nfe::texto::Digito;
using nfe::texto::Minuscula;

bool DigitosEm(std::string_view t, std::size_t pos, std::size_t n) noexcept {
  if (pos + n > t.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!Digito(t[pos + i])) return false;
  return true;
}

int Dois(std::string_view t, std::size_t pos) noexcept { return (t[pos] - '0') * 10 + (t[pos + 1] - '0'); }

}  // namespace

std::string DecodificarPagina(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (nfe::utf8::Valido(bytes)) return std::string(bytes);
  return nfe::utf8::DeWindows1252(bytes);
}

std::string TextoEmCelulas(std::string_view pagina) {
  std::string r;
  r.reserve(pagina.size() + pagina.size() / 8);
  for (std::size_t i = 0; i < pagina.size(); ++i) {
    if (pagina[i] == '\r' && i + 1 < pagina.size() && pagina[i + 1] == '\n') {
      r += kSeparador;
      ++i;
    } else if (pagina[i] == '\n') {
      r += kSeparador;
    } else {
      r += pagina[i];
    }
  }
  return r;
}

std::size_t Procurar(std::string_view texto, std::string_view rotulo) noexcept {
  rotulo = Aparar(rotulo);
  if (rotulo.empty() || rotulo.size() > texto.size()) return std::string_view::npos;
  // Folding only ASCII letters keeps every byte of a multi-byte character as
  // it is, so a match always starts and ends on character boundaries.
  auto it = std::search(texto.begin(), texto.end(), rotulo.begin(), rotulo.end(),
                        [](char a, char b) { return Minuscula(a) == Minuscula(b); });
  return it == texto.end() ? std::string_view::npos : static_cast<std::size_t>(it - texto.begin());
}

bool Contem(std::string_view texto, std::string_view rotulo) noexcept {
  return Procurar(texto, rotulo) != std::string_view::npos;
}

bool CortarSecao(std::string_view titulo, std::string_view texto, std::string_view& resto,
                 std::string_view& antes) noexcept {
  const std::size_t p = Procurar(texto, titulo);
  if (p == std::string_view::npos) {
    antes = {};
    return false;
  }
  antes = texto.substr(0, p);
  resto = texto.substr(p);
  return true;
}

std::string_view MoverPara(std::string_view texto, std::string_view rotulo) noexcept {
  const std::size_t p = Procurar(texto, rotulo);
  return p == std::string_view::npos ? texto : texto.substr(p);
}

std::string ValorDoRotulo(std::string_view texto, std::string_view rotulo, int comprimento) {
  const std::size_t p = Procurar(texto, rotulo);
  if (p == std::string_view::npos) return {};
  const std::string_view depois = texto.substr(p + Aparar(rotulo).size());
  if (comprimento > 0) return std::string(Aparar(nfe::utf8::Primeiros(depois, static_cast<std::size_t>(comprimento))));
  const std::size_t fim = depois.find(kSeparador);
  if (fim == std::string_view::npos) return {};
  return std::string(Aparar(depois.substr(0, fim)));
}

double NumeroDaPagina(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (char c : Aparar(texto)) {
    if (c == '.') continue;
    s += c == ',' ? '.' : c;
  }
  // Only a plain decimal (optional sign and exponent) is a number; from_chars
  // alone would also take "inf" and "nan".
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digitos = 0;
  while (i < s.size() && Digito(s[i])) ++i, ++digitos;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && Digito(s[i])) ++i, ++digitos;
  }
  if (digitos == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !Digito(s[i])) return 0;
    while (i < s.size() && Digito(s[i])) ++i;
  }
  if (i != s.size()) return 0;
  const char* inicio = s.data() + (s[0] == '+' ? 1 : 0);
  double v = 0;
  const auto [fim, erro] = std::from_chars(inicio, s.data() + s.size(), v);
  if (erro != std::errc() || fim != s.data() + s.size()) return 0;
  return v;
}

std::string ValorOuAlternativa(std::string_view alternativa, std::string_view valor) {
  const std::string_view v = Aparar(valor);
  return std::string(v.empty() ? alternativa : v);
}

std::string_view ProximaCelula(std::string_view& resto) noexcept {
  const std::size_t p = resto.find(kSeparador);
  std::string_view celula;
  if (p == std::string_view::npos) {
    celula = resto;
    resto = resto.substr(resto.size());
  } else {
    celula = resto.substr(0, p);
    resto.remove_prefix(p + kSeparador.size());
  }
  return celula;
}

std::optional<int> LerInteiro(std::string_view texto) noexcept {
  texto = Aparar(texto);
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  if (texto.empty()) return std::nullopt;
  int v = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return v;
}

int ComoInteiro(std::string_view texto) noexcept { return LerInteiro(texto).value_or(0); }

int InteiroEstrito(std::string_view texto) {
  if (auto v = LerInteiro(texto)) return *v;
  throw nfe::ErroConversao("'" + std::string(texto) + "' não é um valor inteiro válido");
}

std::string_view Caracteres(std::string_view texto, std::size_t inicio, std::size_t n) noexcept {
  if (inicio == 0) inicio = 1;
  return nfe::utf8::Trecho(texto, inicio - 1, n);
}

std::string_view SemOsPrimeiros(std::string_view texto, std::size_t n) noexcept {
  return texto.substr(nfe::utf8::Deslocamento(texto, n));
}

std::optional<nfe::DataHora> DataDaPagina(std::string_view texto) {
  return nfe::LerDataCurta(Aparar(texto), nfe::Localidade::Brasileira());
}

nfe::DataHora DataDeEmissao(std::string_view texto) {
  if (texto.empty()) return {};
  const int dia = InteiroEstrito(Caracteres(texto, 1, 2));
  const int mes = InteiroEstrito(Caracteres(texto, 4, 2));
  const int ano = InteiroEstrito(Caracteres(texto, 7, 4));
  if (auto d = nfe::DataHora::DePartes(ano, mes, dia)) return *d;
  throw nfe::ErroConversao("'" + std::string(texto) + "' não é uma data válida");
}

nfe::DataHora DataHoraDaPagina(std::string_view texto) {
  for (std::size_t i = 0; i + 10 <= texto.size(); ++i) {
    if (!(DigitosEm(texto, i, 2) && texto[i + 2] == '/' && DigitosEm(texto, i + 3, 2) && texto[i + 5] == '/' &&
          DigitosEm(texto, i + 6, 4)))
      continue;
    const int dia = Dois(texto, i), mes = Dois(texto, i + 3);
    const int ano = Dois(texto, i + 6) * 100 + Dois(texto, i + 8);
    int hora = 0, minuto = 0, segundo = 0;
    for (std::size_t j = i + 10; j + 8 <= texto.size(); ++j) {
      if (DigitosEm(texto, j, 2) && texto[j + 2] == ':' && DigitosEm(texto, j + 3, 2) && texto[j + 5] == ':' &&
          DigitosEm(texto, j + 6, 2)) {
        hora = Dois(texto, j);
        minuto = Dois(texto, j + 3);
        segundo = Dois(texto, j + 6);
        break;
      }
    }
    return nfe::DataHora::DePartes(ano, mes, dia, hora, minuto, segundo).value_or(nfe::DataHora());
  }
  return {};
}

Endereco DividirEndereco(std::string_view endereco) {
  Endereco e;
  std::string_view numero = endereco;
  if (const std::size_t virgula = endereco.find(','); virgula != std::string_view::npos) {
    e.xLgr = std::string(endereco.substr(0, virgula));
    numero = endereco.substr(virgula + 1);
  }
  numero = nfe::utf8::Primeiros(numero, 30);
  const std::string_view aparado = Aparar(numero);
  if (!aparado.empty() && aparado.back() == ',') numero = Caracteres(numero, 1, nfe::utf8::Contar(numero) - 1);
  e.nro = std::string(numero);
  return e;
}

}  // namespace portal
