#pragma once
// Whether a document read from a file is whole: the reader is tolerant by
// design (a file that lost a "</det>" reads with an item fewer), so whoever
// books or validates an invoice asks here first.
//
// The rule is the authorization service's own: the "total" group is present
// and the vProd of the items that count in the total (indTot 1) add up to
// ICMSTot/vProd. An invoice the authorities accepted always passes.

#include <optional>
#include <string>
#include <string_view>

#include "nfe/Moeda.h"
#include "nfe/NFe.h"

namespace nfe {

struct DivergenciaTotais {
  bool semTotal = false;  // the document has no "total" group
  Moeda somaItens;        // Σ vProd of the items with indTot 1
  Moeda totalProdutos;    // ICMSTot/vProd

  // "A soma dos itens (1.234,56) difere do total dos produtos da nota
  // (1.334,56)", or the missing group's message; Brazilian number form.
  std::string Mensagem() const;
};

// `xmlDocumento` is the document's own text as cut from the file (the "NFe"
// or the whole "nfeProc"); it tells whether the "total" group was there,
// which the model cannot. Empty result: the document is consistent.
std::optional<DivergenciaTotais> VerificarTotais(const TNFe& nfe, std::string_view xmlDocumento);

}  // namespace nfe
