#pragma once
// The DANFE of an NF-e (model 55), A4 portrait, drawn from the document
// model: receipt stub, issuer with the access key's CODE-128 barcode,
// recipient, instalments, tax totals, carrier and volumes, the items table
// continued over as many sheets as it needs, ISSQN and additional
// information. An invoice of the test environment (tpAmb 2) carries "SEM
// VALOR FISCAL" across every sheet; the IBS/CBS totals of a 4.00 document go
// into the additional information (no DANFE layout has a place for them yet).
// A landscape tpImp is drawn in portrait too.

#include <memory>
#include <string>

#include "danfe/Impresso.h"
#include "nfe/NFe.h"

namespace danfe {

// A DANFE over a copy of `nota`. Raises nfe::Erro (in Portuguese, naming the
// reason) when the document is not an NF-e of model 55 or has no access key
// the barcode can carry.
std::unique_ptr<Impresso> Danfe(const nfe::TNFe& nota);

// The texts of the additional-information box, in order: the tax office's
// and the issuer's information, the issuer's observations and, for a
// layout 4.00 document with IBS/CBS, their totals. Shown for tests and for
// whoever wants them as text.
std::string InformacoesComplementares(const nfe::TNFe& nota);

}  // namespace danfe
