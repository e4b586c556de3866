#pragma once
// Loading NF-e files into documents: the NF-e component with its
// configuration and its collection of loaded documents.
//
// A file may hold several documents, each a bare "NFe" or an "nfeProc"
// envelope; CarregarDeArquivo cuts the file into one text per document and
// reads each into a new NotaFiscal. The configuration follows the documents:
// after each one, ModeloDF and VersaoDF are those of the document just read,
// and new documents are created with them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/Localidade.h"
#include "nfe/NFe.h"
#include "nfe/TextoXML.h"

namespace nfe {

class TComponenteNFe;

class TConfiguracoesGeral {
 public:
  static constexpr std::string_view kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

  TModeloDF ModeloDF = TModeloDF::moNFe;
  TVersaoDF VersaoDF = TVersaoDF::ve200;
  TTipoEmissao FormaEmissao = TTipoEmissao::teNormal;
  bool RetirarAcentos = true;
  // Files larger than this are refused before they are read: far above any
  // real NF-e, low enough that a wrong file (a disk image, /dev/zero) cannot
  // exhaust the memory.
  std::uintmax_t TamanhoMaximoArquivo = kTamanhoMaximoArquivoPadrao;

  // The code of ModeloDF: 55 or 65.
  int ModeloDFCodigo() const;

  // The alert format given to the writer: the stored text, or the default
  // one when it is empty or holds none of %TAGNIVEL%, %TAG%, %ID%, %MSG% and
  // %DESCRICAO%.
  std::string FormatoAlerta() const;
  void FormatoAlerta(std::string formato) { formatoAlerta_ = std::move(formato); }

 private:
  std::string formatoAlerta_{kFormatoAlertaPadrao};
};

struct TConfiguracoesWebServices {
  TTipoAmbiente Ambiente = TTipoAmbiente::taHomologacao;
};

struct TConfiguracoes {
  TConfiguracoesGeral Geral;
  TConfiguracoesWebServices WebServices;
};

// What a printing component tells new documents.
struct TDANFE {
  TTipoImpressao TipoDANFE = TTipoImpressao::tiRetrato;
};

// One loaded document.
class NotaFiscal {
 public:
  TNFe NFe;
  // The document's own XML text as cut from the file (after regeneration,
  // the regenerated XML).
  std::string XML;
  // After regeneration, the writer's alerts, one per line.
  std::string Alertas;
  // The path of the file the document came from.
  std::string NomeArquivo;

  // The whole file's text as loaded (decoded, line breaks as CR LF); shared
  // by every document of one file. Empty until the document is loaded.
  const std::string& XMLArquivo() const;
  // The document's own element as the file holds it (decoded, line breaks as
  // CR LF): from its "<nfeProc" (an envelope) or "<NFe" to the end tag, with
  // nothing of the file around it (the last envelope of a file that lost its
  // "</nfeProc>" runs to the end of the file, so the cut shows); regeneration
  // does not change it. Points
  // into XMLArquivo(): valid while this document (or a copy) lives. Empty
  // until the document is loaded.
  std::string_view XMLOriginal() const { return xmlOriginal_; }

 private:
  friend class TNotasFiscais;
  std::shared_ptr<const std::string> xmlArquivo_;
  std::string_view xmlOriginal_;
};

// What the writer produces for one document.
struct ResultadoGeracao {
  std::string xml;
  std::string alertas;  // one alert per line
  std::string txt;      // only when asked for
};

class TNotasFiscais {
 public:
  // Raises Erro "AOwner deve ser do tipo TComponenteNFe" when owner is null.
  explicit TNotasFiscais(TComponenteNFe* owner);
  TNotasFiscais(const TNotasFiscais&) = delete;
  TNotasFiscais& operator=(const TNotasFiscais&) = delete;

  // Appends a new document with the defaults of the owner's configuration:
  // model and version from ModeloDF and VersaoDF (ve400: 4.00), tpNF tnSaida, indPag
  // ipVista, verProc "ImportaNFe2", tpAmb and tpEmis from the configuration,
  // tpImp from the DANFE when there is one, and both addresses (the
  // recipient's for model 55 only) "BRASIL", 1058 and "SEM NUMERO".
  // References stay valid until Clear.
  NotaFiscal& Add();
  // Raises Erro when i is outside 0..Count()-1.
  NotaFiscal& Items(int i);
  const NotaFiscal& Items(int i) const;
  NotaFiscal& operator[](int i) { return Items(i); }
  const NotaFiscal& operator[](int i) const { return Items(i); }
  int Count() const { return static_cast<int>(itens_.size()); }
  void Clear() { itens_.clear(); }

  // Loads every document of the file into new items appended to the
  // collection and returns true (also when the file holds no document).
  // With `regenerar`, every item of the collection is regenerated once after
  // the last document (RegenerarTodas), with the configuration it leaves.
  // Raises:
  // - Erro naming the file when it cannot be read or decoded, is not a
  //   regular file or is larger than Geral.TamanhoMaximoArquivo (nothing added);
  // - the reader's error for a document: the documents before it stay, and
  //   so does the failing document's item, filled as far as the reader got.
  bool CarregarDeArquivo(const std::string& caminho, bool regenerar = false);
  // The same for the bytes of a file already in memory; nomeArquivo goes
  // into messages and into NomeArquivo.
  bool CarregarDeTexto(std::string_view bytes, const std::string& nomeArquivo, bool regenerar = false);

  // Loads the file's documents one at a time, as CarregarDeArquivo does
  // without regeneration, handing each to `aCada` (with its position in the
  // file, from 0) as soon as it is read; the collection then drops it, so a
  // file of thousands holds one document in memory at a time. Raises as
  // CarregarDeArquivo; the failing document is then the collection's last
  // item (the documents handed over before it are gone).
  using AoLer = std::function<void(NotaFiscal& nota, int posicao)>;
  bool PercorrerArquivo(const std::string& caminho, const AoLer& aCada);
  bool PercorrerTexto(std::string_view bytes, const std::string& nomeArquivo, const AoLer& aCada);

  // Regenerates every item: XML := the writer's XML, Alertas := its alerts.
  void RegenerarTodas();
  // The XML (and alerts, and the TXT form when comTXT) of one document, by
  // the writer with this configuration. Changes the document as the writer
  // does.
  ResultadoGeracao GerarXMLDaNota(NotaFiscal& nota, bool comTXT = false);

 private:
  // Regenerates the items [0, fim).
  void RegenerarAte(std::size_t fim);
  // The loading itself: with `aCada`, each document is handed over and
  // dropped (no regeneration then).
  bool Carregar(std::string_view bytes, const std::string& nomeArquivo, bool regenerar, const AoLer* aCada);

  TComponenteNFe& dono_;
  std::vector<std::unique_ptr<NotaFiscal>> itens_;
};

// The NF-e component: configuration and the loaded documents.
class TComponenteNFe {
 public:
  // Documents are read with the decimal separator of `localidade`.
  explicit TComponenteNFe(const Localidade& localidade = Localidade::Sistema());
  TComponenteNFe(const TComponenteNFe&) = delete;
  TComponenteNFe& operator=(const TComponenteNFe&) = delete;

  TConfiguracoes Configuracoes;
  std::optional<TDANFE> DANFE;  // none in this program
  Localidade localidade;
  TNotasFiscais NotasFiscais;
};

}  // namespace nfe
