#pragma once
// "Conferência de recebimento": a sheet of the invoice's items for counting
// the goods as they come off the truck. Code, description, unit and the
// quantity invoiced, with empty "Contado" and "Observação" columns to fill
// by hand, and a place for who counted and when. Continues over as many A4
// sheets as the items need.

#include <memory>

#include "danfe/Impresso.h"
#include "nfe/NFe.h"

namespace danfe {

// The sheet over a copy of `nota` (any model: an NFC-e's goods are counted too).
std::unique_ptr<Impresso> ConferenciaRecebimento(const nfe::TNFe& nota);

}  // namespace danfe
