#pragma once
// The XML generator: builds one XML text element by element, in memory.
//
// Callers open a group, write typed fields, close the group; every field is
// converted to its exact text form, checked against its size and occurrence,
// escaped and appended to ArquivoFormatoXML. Problems never raise: each one
// becomes a formatted line of ListaDeAlertas and the element is still written.
// The generator does not check the nesting of groups and never resets itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nfe/Conversao.h"
#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace nfe {

inline constexpr std::string_view kFormatoAlertaPadrao =
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

inline constexpr std::string_view kMsgNenhumValor = "Nenhum valor informado";
inline constexpr std::string_view kMsgTamanhoMenor = "Tamanho menor que o mínimo permitido";
inline constexpr std::string_view kMsgTamanhoMaior = "Tamanho maior que o máximo permitido";
inline constexpr std::string_view kMsgConteudoInvalido = "Conteúdo inválido";

// A field's value as callers hand it over: text, integer, floating-point,
// currency or date-time. Each value kind reads what it needs from it.
class ValorCampo {
 public:
  using Variante = std::variant<std::string, std::int64_t, double, Moeda, DataHora>;

  ValorCampo(std::string_view t) : v_(std::string(t)) {}  // NOLINT: loosely typed on purpose
  ValorCampo(const std::string& t) : v_(t) {}             // NOLINT
  ValorCampo(const char* t) : v_(std::string(t)) {}       // NOLINT
  ValorCampo(int i) : v_(std::int64_t{i}) {}              // NOLINT
  ValorCampo(std::int64_t i) : v_(i) {}                   // NOLINT
  ValorCampo(double d) : v_(d) {}                         // NOLINT
  ValorCampo(Moeda m) : v_(m) {}                          // NOLINT
  ValorCampo(DataHora d) : v_(d) {}                       // NOLINT

  const Variante& Valor() const { return v_; }
  // The value as text, as shown between brackets in a size alert.
  std::string ComoTexto() const;

 private:
  Variante v_;
};

// Options of the generator, with their defaults.
struct TGeradorOpcoes {
  bool SomenteValidar = false;  // validate and alert, but write group tags only
  bool IdentarXML = false;      // indent with spaces, CR LF after every tag line
  bool RetirarEspacos = true;   // collapse runs of spaces in values
  bool RetirarAcentos = true;   // fold accents; any other non-ASCII or control character becomes a space
  std::int32_t NivelAtual = 0;
  std::int32_t TamanhoIdentacao = 3;
  bool SuprimirDecimais = false;           // a decimal without fraction is written as an integer
  bool TagVaziaNoFormatoResumido = true;   // empty required field as <tag/>
  std::string FormatoAlerta = std::string(kFormatoAlertaPadrao);
};

class TGerador {
 public:
  std::string ArquivoFormatoXML;
  std::string ArquivoFormatoTXT;              // TXT companion: always empty here
  std::vector<std::string> LayoutArquivoTXT;  // no TXT layout is ever loaded
  std::vector<std::string> ListaDeAlertas;
  std::string CaminhoDeTags;  // "<tag>" of every open group, concatenated
  std::string IDNivel;
  TGeradorOpcoes Opcoes;
  // Lists "|item|item|": groups whose tag text begins with an item stay out of
  // CaminhoDeTags, or step the indentation back one level.
  std::string TagsForaDoCaminho;
  std::string TagsSemRecuo;

  // Opening tag, or closing tag when `tag` begins with "/". The tag text is
  // written unchanged (attributes included). A processing instruction is
  // written by passing "?xml ...?" with identar false.
  void EscreverGrupo(std::string_view tag, std::string_view id = {}, bool identar = true);

  // One element of kind `tipo` with length limits [minimo, maximo] (counted in
  // characters; the decimal point counts for decimal kinds); ocorrencia 1 is
  // required (written even when empty), 0 optional (left out when empty).
  void EscreverCampo(TTipoValor tipo, std::string_view id, std::string_view tag, int minimo, int maximo,
                     int ocorrencia, const ValorCampo& valor, std::string_view descricao = {});

  // CNPJ or CPF element chosen by the number of letters and digits once the
  // separators are dropped (country 1058), or an empty CNPJ element for any
  // other country. A CNPJ that fails CNPJValido raises "Conteúdo inválido",
  // followed by CaractereInvalidoNoCNPJ's reason when a character is at fault.
  void EscreverDocumento(std::string_view idCNPJ, std::string_view idCPF, std::string_view documento,
                         int pais);

  // Appends ready-made text unchanged.
  void EscreverTexto(std::string_view texto) { ArquivoFormatoXML += texto; }

  // Formats one alert from Opcoes.FormatoAlerta and appends it, unless the
  // message is blank.
  void RegistrarAlerta(std::string_view id, std::string_view tag, std::string_view descricao,
                       std::string_view mensagem);

  // Writes ArquivoFormatoXML (or ArquivoFormatoTXT) and CR LF to `arquivo`,
  // creating or overwriting it; the bytes are written as held (UTF-8, no BOM).
  // The write is atomic (GravarArquivoAtomico): a failure leaves the old file
  // or none. Raises nfe::Erro when the file cannot be written; true otherwise.
  bool GravarEmArquivo(const std::string& arquivo, bool txt = false) const;

  // ListaDeAlertas as one text, every alert followed by a line break.
  std::string AlertasComoTexto() const;
};

}  // namespace nfe
