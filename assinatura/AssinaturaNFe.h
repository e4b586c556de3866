#pragma once
// The check a recipient owes every received invoice: does the issuer's
// XML-DSig still hold over the invoice, and is it the signature the tax
// service authorised? Enveloped signature, C14N, over "infNFe" (Reference URI
// "#NFe<key>"), verified with xmlsec1 against the X509 certificate the
// signature itself carries. Chain trust is not checked: offline there is no
// way to, and what matters here is whether the content changed since signing.

#include <string>
#include <string_view>

namespace assinatura {

enum class SituacaoAssinatura {
  Valida,                 // the signature holds and agrees with the protocol (when there is one)
  ConteudoAlterado,       // infNFe no longer has the digest that was signed
  NaoConfereCertificado,  // the signature does not verify with its own certificate
                          // (or does not cover the invoice, or cannot be read)
  SemAssinatura,          // the NFe carries no signature at all
  DigestDiferenteProtocolo,  // it holds, but the protocol's digVal names another signature
};

struct ResultadoAssinatura {
  SituacaoAssinatura situacao = SituacaoAssinatura::SemAssinatura;
  // Portuguese text for the operator: what happened and what it means.
  std::string mensagem;
  // What exactly failed, for the log or a details line ("" when valid).
  std::string detalhe;
  bool Valida() const { return situacao == SituacaoAssinatura::Valida; }
};

// Checks the signature of the one NF-e in `xml`: an "nfeProc" (then the
// protocol's digVal is compared too) or a bare "NFe", as UTF-8 text (what
// nfe::NotaFiscal::XMLOriginal() gives; an XML declaration's encoding is
// ignored). Never raises for bad input: a text that is not well-formed XML or
// holds no NFe gives NaoConfereCertificado with the reason in `detalhe`.
// Raises nfe::Erro only when the signature library itself cannot start.
ResultadoAssinatura VerificarAssinaturaNFe(std::string_view xml);

// The operator's text for each situation.
std::string MensagemAssinatura(SituacaoAssinatura s);

}  // namespace assinatura
