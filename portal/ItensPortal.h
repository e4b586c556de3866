#pragma once
// The items of the portal's result page (used by ConversaoPortal.cpp).

#include <string_view>

#include "nfe/NFe.h"

namespace portal {

// Adds to `nfe.Det` the items of `texto`, the page text from the products
// heading to the end (cells separated by "|&|").
//
// Pages of layout versions "2.00" and "3.10" print the items as a numbered
// table: the cells "1", "2"... after the first 87 characters give the
// items, each followed by its labelled values. Pages of any other version
// print every value after its label; an item begins at each cell that starts
// with "Num." followed by its number, from 32 characters into the text on.
//
// Raises nfe::ErroConversao when a vehicle's years are not integers.
void LerItens(std::string_view texto, std::string_view versao, nfe::TNFe& nfe);

}  // namespace portal
