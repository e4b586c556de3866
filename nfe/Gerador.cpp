/*
 * Builds the XML text by appending to one string, with each value turned into its final text
 * before it is measured and written. EscreverGrupo keeps the tag path and the indentation level,
 * and EscreverCampo reads the level while RegistrarAlerta puts the path into every alert. A group
 * therefore has to be opened before its fields are written, or their alerts carry the wrong path.
 * EscreverDocumento picks the element for a taxpayer number and hands it to EscreverCampo.
 * Problems with a value become alerts and do not stop the run, so callers look at ListaDeAlertas
 * before using GravarEmArquivo's output.
 */
#include "nfe/Gerador.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "nfe/ArquivoAtomico.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {
namespace {

using texto::Aparar;
using texto::SubstituirTodos;

// Size limits are in characters, so an accented letter of two UTF-8 bytes must not count twice.
int Caracteres(std::string_view t) { return static_cast<int>(utf8::Contar(t)); }

// Shortest text that reads back as the same double ("1.5", "0.1").
std::string DoubleCurto(double v) {
  // The shortest form of a double needs well under 64 characters, which is why the conversion's
  // error code is not tested.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// `v` with exactly `casas` decimals, a point and no grouping, rounded half
// away from zero; the locale plays no part once the mark is fixed.
std::string DecimalDeDouble(double v, int casas) {
  return NumeroParaTexto(v, MascaraDecimal(casas), '.', Localidade::Brasileira());
}

std::string DoisDigitos(int n) {
  char buf[16];
  // The width is a minimum: 7 gives "07", while 123 stays "123". Sixteen bytes hold any 32-bit int
  // with its sign and terminator.
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string QuatroDigitos(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

DataHora ComoDataHora(const ValorCampo& valor) {
  return std::visit(
      [](const auto& v) -> DataHora {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DataHora>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          return DataHora(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return DataHora(static_cast<double>(v));
        } else {
          // Text and currency are not read as dates; both give a default DataHora, so a date
          // passed as text is not parsed.
          return DataHora();
        }
      },
      valor.Valor());
}

// An integer kind reads a text as a number; anything unreadable is 0.
std::int64_t ComoInteiro(const ValorCampo& valor) {
  return std::visit(
      [](const auto& v) -> std::int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The bound keeps the
          // value inside the 64-bit range, where llround's result is defined; NaN, infinities and
          // larger values give 0.
          return std::isfinite(v) && std::fabs(v) < 9e18 ? std::llround(v) : 0;
        } else if constexpr (std::is_same_v<T, Moeda>) {
          // Bruto is the amount times kEscala, so it is rounded to a whole amount first and then
          // divided back exactly.
          return v.Arredondada(0).Bruto() / Moeda::kEscala;
        } else if constexpr (std::is_same_v<T, DataHora>) {
          // The cast cuts the fraction instead of rounding it, which leaves the whole part of the
          // date-time number.
          return static_cast<std::int64_t>(v.Valor());
        } else {
          const std::string_view t = Aparar(v);
          std::int64_t n = 0;
          const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
          // The whole trimmed text must be consumed: "12" gives 12, but "12a", "1.5", "+5", an
          // empty text and an overflowing number all give 0.
          return (r.ec == std::errc() && r.ptr == t.data() + t.size()) ? n : 0;
        }
      },
      valor.Valor());
}

// Decimal text with `casas` places; `semFracao` tells whether the value is whole.
std::string ComoDecimal(const ValorCampo& valor, int casas, bool& nulo, bool& semFracao) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Moeda>) {
          nulo = v.Zero();
          semFracao = v.Bruto() % Moeda::kEscala == 0;
          if (casas <= 4) return v.Texto(casas, '.');
          // Currency is asked for four places at most and the rest are filled with zeros, six of
          // them for vtDec10. The amount never passes through a double, so no binary rounding
          // creeps in.
          return v.Texto(4, '.') + std::string(static_cast<std::size_t>(casas - 4), '0');
        } else {
          double d = 0;
          if constexpr (std::is_same_v<T, double>) {
            d = std::isfinite(v) ? v : 0;
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            d = static_cast<double>(v);
          } else if constexpr (std::is_same_v<T, DataHora>) {
            d = v.Valor();
          } else {
            const std::string_view t = Aparar(v);
            const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
            // Only a point is read as the decimal mark: "1,5" stops at the comma, is not fully
            // consumed and becomes 0.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d)) d = 0;
          }
          // Zero is judged before rounding: 0.001 with two places is written as 0.00, yet does not
          // count as null.
          nulo = d == 0;
          semFracao = std::trunc(d) == d;
          return DecimalDeDouble(d, casas);
        }
      },
      valor.Valor());
}

// A result of -1 marks a kind that is not decimal; EscreverCampo relies on it to decide whether to
// widen the length limits. A new decimal kind needs a case here, since the switch there sends
// unlisted kinds to ComoDecimal with this number.
int CasasDoTipo(TTipoValor tipo) {
  switch (tipo) {
    case TTipoValor::vtDec2: return 2;
    case TTipoValor::vtDec3: return 3;
    case TTipoValor::vtDec4: return 4;
    case TTipoValor::vtDec6: return 6;
    case TTipoValor::vtDec10: return 10;
    default: return -1;
  }
}

}  // namespace

std::string ValorCampo::ComoTexto() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return DoubleCurto(v);
        } else if constexpr (std::is_same_v<T, Moeda>) {
          return v.TextoCurto('.');
        } else {
          const PartesDataHora p = v.Partes();
          return QuatroDigitos(p.ano) + "-" + DoisDigitos(p.mes) + "-" + DoisDigitos(p.dia) + " " +
                 DoisDigitos(p.hora) + ":" + DoisDigitos(p.minuto) + ":" + DoisDigitos(p.segundo);
        }
      },
      v_);
}

void TGerador::EscreverGrupo(std::string_view tagBruta, std::string_view id, bool identar) {
  const std::string_view tag = Aparar(tagBruta);
  // In place: a group is written for every item, and the id is short.
  const std::string_view idNivel = Aparar(id);
  IDNivel.assign(idNivel);
  for (char& c : IDNivel) c = texto::Maiuscula(c);
  const bool fechamento = !tag.empty() && tag.front() == '/';

  if (!ComecaComItemDaLista(tag, TagsForaDoCaminho)) {
    if (!fechamento) {
      CaminhoDeTags += '<';
      CaminhoDeTags += tag;
      CaminhoDeTags += '>';
    } else if (tag.substr(1, 3) == "det") {
      // Closing any det... group drops the item's whole path (the item and what it holds).
      const auto pos = CaminhoDeTags.find("<det");
      // Cutting to the end also removes a det tag that holds attributes, which the exact match
      // below would not find. Closing "/det" turns <NFe><det nItem="1"><prod> into <NFe>.
      if (pos != std::string::npos) CaminhoDeTags.erase(pos);
    } else {
      // The first "<name>" of the path, found without building it.
      const std::string_view nome = tag.substr(1);
      const std::string_view caminho = CaminhoDeTags;
      for (std::size_t pos = caminho.find(nome); pos != std::string_view::npos; pos = caminho.find(nome, pos + 1)) {
        // Only a name enclosed by its own brackets counts, so closing "ide" leaves "<ide2>" alone.
        // The test for position 0 must come first, as the next one reads the character before.
        if (pos == 0 || caminho[pos - 1] != '<' || pos + nome.size() >= caminho.size() ||
            caminho[pos + nome.size()] != '>') {
          continue;
        }
        // In "<NFe><ide>" the name "ide" is found at 6, so five characters go from 5 on and
        // "<NFe>" remains. The loop must end here because the erase makes the view of the path
        // stale.
        CaminhoDeTags.erase(pos - 1, nome.size() + 2);
        break;
      }
    }
  }

  // A closing tag steps back before its indentation is written and an opening tag steps forward
  // after its own, so both line up with the content one level deeper.
  if (identar && fechamento) --Opcoes.NivelAtual;
  if (ComecaComItemDaLista(tag, TagsSemRecuo)) --Opcoes.NivelAtual;
  if (Opcoes.IdentarXML) {
    const int espacos = Opcoes.NivelAtual * Opcoes.TamanhoIdentacao;
    // The level can drop below zero when closings outnumber openings; the test keeps a negative
    // count from becoming a huge unsigned one.
    if (espacos > 0) ArquivoFormatoXML.append(static_cast<std::size_t>(espacos), ' ');
  }
  ArquivoFormatoXML += '<';
  ArquivoFormatoXML += tag;
  ArquivoFormatoXML += '>';
  if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
  if (identar && !fechamento) ++Opcoes.NivelAtual;
}

void TGerador::EscreverCampo(TTipoValor tipo, std::string_view idBruto, std::string_view tagBruta, int minimo,
                             int maximo, int ocorrencia, const ValorCampo& valor, std::string_view descricao) {
  const std::string_view id = Aparar(idBruto);
  const std::string_view tag = Aparar(tagBruta);
  const int casas = CasasDoTipo(tipo);
  // With vtDec2 and a maximum of 15, the result may have 16 characters: 13 digits, the point and 2
  // decimals.
  if (casas >= 0) {
    // The decimal point counts as one character.
    ++minimo;
    ++maximo;
  }

  std::string s;
  bool vazio = false;
  switch (tipo) {
    case TTipoValor::vtTexto: {
      s = valor.ComoTexto();
      const std::string_view aparado = Aparar(s);
      // The trimmed view points into s, so a separate string is built from it before s is
      // replaced.
      if (aparado.size() != s.size()) s = std::string(aparado);
      vazio = s.empty();
      break;
    }
    case TTipoValor::vtInteiro: {
      const std::int64_t n = ComoInteiro(valor);
      s = std::to_string(n);
      if (minimo > 0) s = texto::CompletarComZeros(s, static_cast<std::size_t>(minimo));
      // Zero counts as empty only in an optional field, which is then left out; a required field
      // writes its zero and raises no missing-value alert. The decimal kinds follow the same rule.
      vazio = n == 0 && ocorrencia == 0;
      break;
    }
    case TTipoValor::vtData:
    case TTipoValor::vtDataHora:
    case TTipoValor::vtDataCompacta:
    case TTipoValor::vtDataDMA: {
      const DataHora d = ComoDataHora(valor);
      // Only the whole part matters, so a value holding just a time is an empty date, even for
      // vtDataHora.
      vazio = std::trunc(d.Valor()) == 0;
      if (vazio) break;
      const PartesDataHora p = d.Partes();
      const std::string ano = QuatroDigitos(p.ano), mes = DoisDigitos(p.mes), dia = DoisDigitos(p.dia);
      if (tipo == TTipoValor::vtData) {
        s = ano + "-" + mes + "-" + dia;
      } else if (tipo == TTipoValor::vtDataHora) {
        s = ano + "-" + mes + "-" + dia + "T" + DoisDigitos(p.hora) + ":" + DoisDigitos(p.minuto) + ":" +
            DoisDigitos(p.segundo);
      } else if (tipo == TTipoValor::vtDataCompacta) {
        s = ApenasDigitos(ano + mes + dia);
      } else {
        s = dia + "/" + mes + "/" + ano;
      }
      break;
    }
    case TTipoValor::vtHora:
    case TTipoValor::vtHoraCompacta: {
      const PartesDataHora p = ComoDataHora(valor).Partes();
      // Midnight cannot be told from a missing time: 00:00:00 is left out when optional and
      // written as an empty element when required.
      vazio = p.hora == 0 && p.minuto == 0 && p.segundo == 0;
      if (vazio) break;
      s = DoisDigitos(p.hora) + ":" + DoisDigitos(p.minuto) + ":" + DoisDigitos(p.segundo);
      if (tipo == TTipoValor::vtHoraCompacta) s = ApenasDigitos(s);
      break;
    }
    case TTipoValor::vtDigitos: {
      const std::string bruto = valor.ComoTexto();
      s = std::string(Aparar(bruto));
      vazio = bruto.empty();
      // The alert does not hold the value back; the trimmed text still goes on to the size checks
      // and the output.
      if (!TextoNumerico(s)) RegistrarAlerta(id, tag, descricao, kMsgConteudoInvalido);
      break;
    }
    default: {  // the five decimal kinds
      bool nulo = false, semFracao = false;
      s = ComoDecimal(valor, casas, nulo, semFracao);
      if (Opcoes.SuprimirDecimais && semFracao) s = std::to_string(ComoInteiro(valor));
      // The number is ASCII: one as long as the minimum needs no zeros.
      if (minimo > 0 && s.size() < static_cast<std::size_t>(minimo)) {
        s = texto::CompletarComZeros(s, static_cast<std::size_t>(minimo));
      }
      vazio = nulo && ocorrencia == 0;
      break;
    }
  }

  // Measured before escaping, so an ampersand counts as one character however long its escaped
  // form is.
  const int tamanho = Caracteres(s);
  std::string alerta;
  if (ocorrencia == 1 && vazio && minimo > 0) alerta = kMsgNenhumValor;
  // Values of zero or one character are exempt from this alert. With limits 3 to 10, "ab" is
  // reported as too short with " [ab]" added, while "a" passes silently.
  if (tamanho < minimo && alerta.empty() && tamanho > 1) alerta = kMsgTamanhoMenor;
  if (tamanho > maximo) alerta = kMsgTamanhoMaior;
  if (!alerta.empty() && alerta != kMsgNenhumValor && !vazio) alerta += " [" + utf8::Resumo(valor.ComoTexto()) + "]";
  // Called even without a problem, since RegistrarAlerta ignores a blank message.
  RegistrarAlerta(id, tag, descricao, alerta);

  // Leaving only after the alert lets validation report the same problems as a real run.
  if (Opcoes.SomenteValidar) return;

  const bool obrigatorio = ocorrencia == 1;
  if (!obrigatorio && vazio) return;
  if (Opcoes.IdentarXML) {
    const int espacos = Opcoes.NivelAtual * Opcoes.TamanhoIdentacao;
    if (espacos > 0) ArquivoFormatoXML.append(static_cast<std::size_t>(espacos), ' ');
  }
  ArquivoFormatoXML += '<';
  ArquivoFormatoXML += tag;
  if (vazio) {
    if (Opcoes.TagVaziaNoFormatoResumido) {
      ArquivoFormatoXML += "/>";
    } else {
      ArquivoFormatoXML += "></";
      ArquivoFormatoXML += tag;
      ArquivoFormatoXML += '>';
    }
  } else {
    ArquivoFormatoXML += '>';
    AcrescentarTextoXML(ArquivoFormatoXML, Opcoes.RetirarEspacos, s, Opcoes.RetirarAcentos);
    ArquivoFormatoXML += "</";
    ArquivoFormatoXML += tag;
    ArquivoFormatoXML += '>';
  }
  if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
}

void TGerador::EscreverDocumento(std::string_view idCNPJ, std::string_view idCPF, std::string_view documento,
                                 int pais) {
  if (pais != 1058) {
    // The document text is ignored here, and a minimum of 0 keeps the empty required element from
    // raising an alert.
    EscreverCampo(TTipoValor::vtTexto, idCNPJ, "CNPJ", 0, 0, 1, std::string());
    return;
  }
  // Separators go; letters stay, as a CNPJ may hold them (and a lower-case
  // one must be reported, not dropped).
  const std::string x = ApenasLetrasEDigitos(Aparar(documento));
  if (x.size() == 11) {
    EscreverCampo(TTipoValor::vtTexto, idCPF, "CPF", 11, 11, 1, x);
    // The element is already written by now, so a number that fails its check stays in the XML and
    // is only reported.
    if (!CPFValido(x)) RegistrarAlerta(idCPF, "CPF", "CPF", kMsgConteudoInvalido);
  } else if (x.size() == 14) {
    EscreverCampo(TTipoValor::vtTexto, idCNPJ, "CNPJ", 14, 14, 1, x);
    if (!CNPJValido(x)) {
      const std::string caractere = CaractereInvalidoNoCNPJ(x, "CNPJ");
      RegistrarAlerta(idCNPJ, "CNPJ", "CNPJ",
                      caractere.empty() ? std::string(kMsgConteudoInvalido)
                                        : std::string(kMsgConteudoInvalido) + ": " + caractere);
    }
  } else {
    // Any other length, such as 12 characters, writes no element at all; the alert joins both ids
    // because neither kind could be chosen.
    RegistrarAlerta(std::string(Aparar(idCNPJ)) + "-" + std::string(Aparar(idCPF)), "CNPJ-CPF", "CNPJ/CPF",
                    kMsgNenhumValor);
  }
}

void TGerador::RegistrarAlerta(std::string_view id, std::string_view tag, std::string_view descricao,
                               std::string_view mensagem) {
  if (Aparar(mensagem).empty()) return;
  // A copy is filled in so the template survives for the next alert. The path is taken as it
  // stands at this moment, and a marker absent from the template simply drops that detail.
  std::string linha = Opcoes.FormatoAlerta;
  SubstituirTodos(linha, "%TAGNIVEL%", CaminhoDeTags);
  SubstituirTodos(linha, "%TAG%", Aparar(tag));
  SubstituirTodos(linha, "%ID%", Aparar(id));
  SubstituirTodos(linha, "%MSG%", mensagem);
  SubstituirTodos(linha, "%DESCRICAO%", Aparar(descricao));
  ListaDeAlertas.push_back(std::move(linha));
}

bool TGerador::GravarEmArquivo(const std::string& arquivo, bool txt) const {
  // The line end goes onto a temporary copy, so the text in memory is unchanged and saving twice
  // does not add a second one.
  GravarArquivoAtomico(arquivo, (txt ? ArquivoFormatoTXT : ArquivoFormatoXML) + "\r\n");
  return true;
}

// Without alerts the result is an empty string.
std::string TGerador::AlertasComoTexto() const {
  std::string texto;
  for (const auto& a : ListaDeAlertas) {
    texto += a;
    texto += '\n';
  }
  return texto;
}

}  // namespace nfe
