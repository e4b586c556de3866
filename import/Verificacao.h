#pragma once
// The checks an invoice passes before it is staged and before anything of it
// is written. The reader is tolerant (a file cut short, or one that lost a
// "</det>", reads without a word), and an invoice may be well read and still
// not the shop's purchase; these checks say so with the invoice's own values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/Conversao.h"
#include "nfe/Erro.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"
#include "nfe/NFe.h"

namespace importacao {

// A file or an invoice refused before anything was staged or written. Its
// text is for the operator as it stands.
class Recusa : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// Whether `texto` (one document, already decoded to UTF-8) is well-formed
// XML, parsed with no network, no DTD loading and no entity substitution.
// Empty when it is; otherwise the refusal: "O XML da nota está corrompido
// (linha L, coluna C): <reason in Portuguese> (<libxml2's own text>). ...".
std::optional<std::string> ErroDeFormacao(std::string_view texto);

// Whether `texto` holds a cancellation event (tpEvento 110111) that the
// authorities registered (an infEvento with cStat 135, 136 or 155). With a
// `chave`, only an event that names that access key (chNFe) counts, or one
// that names none.
bool TemCancelamentoRegistrado(std::string_view texto, std::string_view chave = {});

// Why an invoice's own digital signature does not hold.
struct FalhaAssinatura {
  std::string motivo;    // for the operator
  bool ausente = false;  // not signed at all: asked like a missing protocol; else "Não" is the default
};

// What the checks before booking need to know of one invoice.
struct FatosNota {
  std::string chave;           // the 44-character access key ("" when unknown)
  int nNF = 0;
  nfe::TFinalidadeNFe finNFe = nfe::TFinalidadeNFe::fnNormal;
  bool homologacao = false;    // tpAmb 2: no fiscal value
  bool autorizada = false;     // its protocol authorizes its use (cStat 100 or 150)
  int cStat = 0;               // the protocol's status (0 without a protocol)
  std::string xMotivo;         // and its text
  bool cancelada = false;      // a registered cancellation came with it
  std::optional<FalhaAssinatura> assinatura;  // none when it holds or was not checked
  std::string cnpjDestinatario;
  nfe::Moeda valorCobrado;     // fat/vLiq when there is a fat group, else vNF
  bool temFatura = false;
  nfe::Moeda somaParcelas;
  int parcelas = 0;

  static FatosNota De(const nfe::TNFe& nfe);
};

// The protocol's statuses of a denied use: the authorities registered the
// invoice but forbid it (the issuer's or the recipient's situation).
bool UsoDenegado(int cStat);

// The refusal of an invoice whose protocol denies its use: "Uso denegado:
// ..." naming the status and the protocol's text; nothing when it is not
// denied. Said before any dialog: such an invoice may not be booked.
std::optional<std::string> RecusaDeUsoDenegado(const FatosNota& fatos);

// The outcome of the checks on one invoice: refusals end the booking; each
// question must be answered Yes to go on (No is the safe answer).
struct Pendencias {
  std::vector<std::string> recusas;
  std::vector<std::string> perguntas;
  // Instalments that do not add up to what the invoice charges: asked last,
  // with three answers (the instalments as they are, one payable of
  // `valorCobrado` due on the first date, or stop).
  std::optional<std::string> parcelas;
  nfe::Moeda valorCobrado;
  // Asked first, with No as the default answer: a signature that does not hold.
  std::vector<std::string> perguntasPadraoNao;
};

// `cnpjLoja` is Parametros.CGC as stored (formatted or not); an empty one
// skips the recipient check.
Pendencias Avaliar(const FatosNota& fatos, std::string_view cnpjLoja);

}  // namespace importacao
