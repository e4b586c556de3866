#pragma once
// The tag reader: cuts groups out of raw XML text and reads simple tags and
// attributes from the current group. It does not parse XML into a tree; it
// searches the text literally, so it accepts any text and never fails on
// malformed XML (a missing tag reads as empty).
//
// Groups and levels are views into the text being read, never copies: every
// search is answered from an index of the text's tags built once per text,
// so reading a document costs time linear in its size.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace nfe {

class TLeitor {
 public:
  static constexpr int kNiveis = 10;

  // Decimal tags are read with the decimal separator of `localidade`.
  explicit TLeitor(const Localidade& localidade = Localidade::Sistema());

  // A text that readers share without copying it or indexing it again.
  class Texto;
  using TextoCompartilhado = std::shared_ptr<Texto>;
  // A shared text over texto[inicio, inicio + tamanho) (texto is kept alive).
  // Raises Erro for a text of 4 GiB or more.
  static TextoCompartilhado Compartilhar(std::shared_ptr<const std::string> texto, std::size_t inicio,
                                         std::size_t tamanho);

  // The whole text being read. A new reader has an empty text, an empty group
  // and ten empty levels.
  std::string_view Arquivo() const;
  void DefinirArquivo(std::string texto);
  // The text is texto[inicio, inicio + tamanho) of a shared text (a view; its
  // index is the shared text's).
  void DefinirArquivo(const TextoCompartilhado& texto, std::size_t inicio, std::size_t tamanho);

  // The current text, to be put back later without copying it.
  struct TextoGuardado;
  TextoGuardado GuardarArquivo() const;
  void RestaurarArquivo(const TextoGuardado& guardado);

  // Tells the reader that every tag that starts and ends inside the current
  // text's region [inicio, fim) also occurs in `resumo` (such as the region
  // without its CR LF pairs), for names without line breaks. Searches then
  // skip the region for a tag that `resumo` lacks, and the region is left
  // out of the index. Results do not change.
  void DefinirRegiaoResumida(std::size_t inicio, std::size_t fim, const TextoCompartilhado& resumo);

  // The current group: the text that field and attribute reads search.
  std::string_view Grupo() const;
  // Makes the whole text the current group.
  void GrupoIgualArquivo();
  // The text of level n (0..9): level 0 is the whole text as of the last cut,
  // level n the last group cut at that level. The view lives until the reader
  // is destroyed or the level is cut again. Raises Erro for n outside 0..9.
  std::string_view Nivel(int n) const;

  // Cuts the item-th group (from 1) named tagInicio out of level nivel-1 and
  // makes it the current group and level nivel (1..9). tagFim blank means
  // tagInicio; both are trimmed. The start tag may be "<tag>", "<tag " or
  // "<tag:"; the group ends at the first "</tagFim>" (or "</tagFim:").
  // Letter case counts. When no group is found the result and the current
  // group are empty and level nivel keeps its text. Raises Erro for nivel
  // outside 1..9.
  std::string_view ExtrairGrupo(int nivel, std::string_view tagInicio, std::string_view tagFim = {},
                                int item = 1);

  // Content of the first "<tag>" of the current group up to the group's first
  // "</tag>", ignoring letter case, trimmed; empty when either is missing,
  // the end tag comes first, or "<tagParada>" (when given) comes first.
  std::string_view Conteudo(std::string_view tag, std::string_view tagParada = {}) const;

  // The value kinds of a field (each: absent or empty tag gives the empty or
  // zero result).
  // Text with XML references decoded, trimmed. Raises ErroConversao on a
  // malformed hexadecimal reference.
  std::string LerTexto(std::string_view tag, std::string_view tagParada = {}) const;
  // Digits kept as text: the content unchanged, not decoded.
  std::string LerDigitos(std::string_view tag, std::string_view tagParada = {}) const;
  // Whole number from the digits of the content (every other character
  // dropped); 0 when none or when it does not fit in 32 bits.
  int LerInteiro(std::string_view tag, std::string_view tagParada = {}) const;
  // YYYY-MM-DD. YYYY-MM-DDTHH:MM:SS (anything after it ignored). HH:MM:SS with
  // a zero date. Raise ErroConversao when the digits at those positions are
  // not digits or do not form a real date or time.
  DataHora LerData(std::string_view tag, std::string_view tagParada = {}) const;
  DataHora LerDataHora(std::string_view tag, std::string_view tagParada = {}) const;
  DataHora LerHora(std::string_view tag, std::string_view tagParada = {}) const;
  // Decimal with the point as separator (the locale's separator is accepted
  // too, as the point is turned into it before converting); 0 when the
  // content is not a number.
  double LerDecimal(std::string_view tag, std::string_view tagParada = {}) const;
  // The same decimal for a currency field: rounded half to even to four
  // places from its exact digits. Raises ErroConversao when it is beyond the
  // currency's range.
  Moeda LerMoeda(std::string_view tag, std::string_view tagParada = {}) const;

  // LerTexto("CNPJ"), or LerTexto("CPF") when that is blank.
  std::string LerCNPJCPF(std::string_view tagParada = {}) const;

  // Value of the attribute named `atributo` (letter case counts; callers may
  // include the '=') in the current group, decoded; empty when absent.
  std::string LerAtributo(std::string_view atributo) const;

  // Loads a text file (decoded as an NF-e file is) into Arquivo. Raises Erro
  // when it cannot be read or decoded.
  bool CarregarArquivo(const std::string& caminho);

 private:
  // A piece [inicio, fim) of a shared text; keeps the text alive while a level
  // refers to it.
  struct Trecho {
    TextoCompartilhado texto;
    std::uint32_t inicio = 0;
    std::uint32_t fim = 0;
    std::string_view Vista() const;
  };

  Localidade localidade_;
  Trecho arquivo_;
  Trecho grupo_;
  std::array<Trecho, kNiveis> niveis_;
};

struct TLeitor::TextoGuardado {
  Trecho trecho;
};

}  // namespace nfe
