#pragma once
// The service's messages, built and read with libxml2: the distDFeInt query
// and its SOAP 1.2 envelope, the retDistDFeInt answer with its docZip
// documents, what the window and the tables need of each document, the
// recipient's envEvento (unsigned; Assinatura signs it) and its answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/Configuracao.h"
#include "nfe/DataHora.h"
#include "nfe/Moeda.h"
#include "nfe/TextoXML.h"
#include "nfe/Erro.h"

namespace dfe {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsDistribuicao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe";
inline constexpr const char* kAcaoDistribuicao =
    "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse";
inline constexpr const char* kNsEvento = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4";
inline constexpr const char* kAcaoEvento = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento";

// ---- distribution --------------------------------------------------------

enum class TipoConsulta { UltimoNSU, UmNSU, Chave };

struct PedidoDistribuicao {
  Ambiente ambiente = Ambiente::Homologacao;
  std::string uf;    // "" = cUFAutor not sent
  std::string cnpj;
  TipoConsulta tipo = TipoConsulta::UltimoNSU;
  std::string valor; // NSU (any number of digits; sent with 15) or the access key
};

// The distDFeInt element (no XML declaration).
std::string MontarDistDFeInt(const PedidoDistribuicao& pedido);
// The SOAP 1.2 envelope of the distribution call carrying `distDFeInt`.
std::string EnvelopeDistribuicao(std::string_view distDFeInt);

// An NSU as the service writes it: 15 digits, zeros on the left. Raises
// nfe::Erro for a text that is not 1 to 15 digits.
std::string Nsu15(std::string_view nsu);

struct DocZip {
  std::string nsu;     // 15 digits; "" when the attribute was missing or not an NSU
  std::string schema;  // "resNFe_v1.01.xsd", "procNFe_v4.00.xsd", ...
  std::string xml;     // unpacked
  std::string erro;    // why it could not be unpacked (then `xml` is empty)
};

// How much of an answer is unpacked: each document at most the file-size
// setting, all documents of one answer together at most `total` (real
// answers bring at most 50 documents of about 500 KB).
inline constexpr std::size_t kLimiteDocumentosResposta = 64u << 20;
struct LimitesDocumentos {
  std::size_t porDocumento = nfe::kTamanhoMaximoArquivoPadrao;
  std::size_t total = kLimiteDocumentosResposta;
};

// The documents of one answer unpack to more than LimitesDocumentos::total.
class ErroRespostaGrande : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

struct RetornoDistribuicao {
  int cStat = 0;
  std::string xMotivo;
  std::string dhResp;
  std::string ultNSU;  // 15 digits; "" when the answer had none
  std::string maxNSU;
  std::vector<DocZip> documentos;
};

// Reads the answer (the whole SOAP envelope, or a bare retDistDFeInt).
// Raises nfe::Erro when it is not XML or has no retDistDFeInt (a SOAP
// fault's text is quoted), ErroRespostaGrande past `limites.total`. A docZip
// that cannot be unpacked (not base64, broken gzip, larger than
// `limites.porDocumento`) comes back with its `erro` set: it is that
// document's fault, not the answer's.
RetornoDistribuicao LerRetornoDistribuicao(std::string_view resposta, const LimitesDocumentos& limites = {});

// ---- what a document says ------------------------------------------------

enum class TipoDocumento { ResumoNFe, NFeCompleta, Evento, Outro };

struct DadosDocumento {
  TipoDocumento tipo = TipoDocumento::Outro;
  std::string chave;
  std::string cnpjEmitente;  // CNPJ or CPF
  std::string nomeEmitente;
  std::string numero;        // nNF without leading zeros
  std::optional<nfe::DataHora> emissao;
  std::optional<nfe::Moeda> total;
  std::string tpEvento;      // events: "110111" is a cancellation
  bool Cancelamento() const { return tipo == TipoDocumento::Evento && (tpEvento == "110111" || tpEvento == "110112"); }
};

// What the tables keep of one document. Raises nfe::Erro with the reason
// when the XML cannot be parsed or does not hold together: an access key
// that ChaveAceita refuses, a protocol for another key than its invoice's,
// an emitter other than the key's. An unknown kind gives
// TipoDocumento::Outro.
DadosDocumento InterpretarDocumento(const DocZip& doc);

// ---- access keys as they arrive -----------------------------------------

// "" when `chave` is an access key exactly as it must be stored and may
// name a file: 44 characters with nothing to clean away, model 55 or 65 and
// nfe::ChaveValida (check digit, state, year-month, a numeric or
// alphanumeric CNPJ). Otherwise why not, in Portuguese, without the key.
std::string ProblemaNaChave(std::string_view chave);
inline bool ChaveAceita(std::string_view chave) { return ProblemaNaChave(chave).empty(); }

// ---- recipient's events --------------------------------------------------

enum class TipoManifestacao { Confirmacao, Ciencia, Desconhecimento, NaoRealizada };

struct PedidoEvento {
  Ambiente ambiente = Ambiente::Homologacao;
  std::string cnpj;
  std::string chave;
  TipoManifestacao tipo = TipoManifestacao::Ciencia;
  std::string justificativa;  // NaoRealizada only: 15 to 255 characters
  std::string dhEvento;       // "AAAA-MM-DDThh:mm:ss-03:00"
  int nSeqEvento = 1;
};

std::string CodigoEvento(TipoManifestacao tipo);   // "210210", ...
std::string DescricaoEvento(TipoManifestacao tipo); // "Ciencia da Operacao", ...
// The Id of infEvento: "ID" + event code + key + sequence in 2 digits.
std::string IdEvento(const PedidoEvento& e);

// An envEvento with one evento per request (1 to 20), unsigned (the caller
// signs every infEvento), without any whitespace between tags. Raises
// nfe::Erro for a key ChaveAceita refuses, a missing or ill-sized
// justification, or more than 20 events.
std::string MontarEnvEvento(const std::vector<PedidoEvento>& eventos, std::string_view idLote);
// The SOAP 1.2 envelope of the event call carrying `envEvento`.
std::string EnvelopeEvento(std::string_view envEvento);

struct RetornoEvento {
  std::string chave;
  int cStat = 0;       // 135/136 registered; 573 already registered
  std::string xMotivo;
  bool Registrado() const { return cStat == 135 || cStat == 136 || cStat == 573; }
};
struct RetornoLoteEvento {
  int cStat = 0;       // 128 = batch processed
  std::string xMotivo;
  std::vector<RetornoEvento> eventos;
};
RetornoLoteEvento LerRetornoEvento(std::string_view resposta);

// The first element named `nomeLocal` in `xml`, as a document of its own
// (namespaces carried along); "" when there is none. Raises nfe::Erro when
// `xml` is not well-formed.
std::string ExtrairElemento(std::string_view xml, std::string_view nomeLocal);

// Date-time of "AAAA-MM-DDThh:mm:ss[...]" as written (the offset ignored).
std::optional<nfe::DataHora> LerDataHoraXml(std::string_view texto);

}  // namespace dfe
