#pragma once
// Amounts, quantities and prices as the operator reads them, the Brazilian
// way by default whatever the machine's locale: the separators come from the
// program's nfe::Localidade (the connection's), never from the system's C
// or English locale. Money with two decimals ("5.780,00"); quantities and
// unit prices with the decimals the value has, at least two ("13,03902",
// "30,30", "12,00"). Labels, read-only edits and grid columns use the same
// functions, so a figure reads alike everywhere.
//
// Built on nfe::FormatarNumero (masks "#,##0.00" and "#,##0.00########");
// money is formatted from its exact value, never through a double.

#include <functional>

#include <QString>

#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace ui {

QString TextoDinheiro(nfe::Moeda valor, const nfe::Localidade& loc);
QString TextoQuantidade(double valor, const nfe::Localidade& loc);

// Formats a field's text (a number written with `loc`'s decimal mark, as
// the store's AsString gives it) for showing: for ColunaGrade::formato and
// CampoDados::DefinirFormato. A text that is not a number is shown as it is.
using FormatoTexto = std::function<QString(const QString&)>;
FormatoTexto FormatoDinheiro(const nfe::Localidade& loc);
FormatoTexto FormatoQuantidade(const nfe::Localidade& loc);

// Reads back a figure the operator typed, with or without `loc`'s thousands
// separator ("1.234,5", "1234,5", "1.234"), as the field takes it: the
// separators gone ("1234,5"). One separator not followed by a group of
// three digits is a decimal mark typed the other way ("12.5" -> "12,5"). A
// text that is no such figure is returned as it is, for the field to refuse.
QString LerNumeroDigitado(const QString& texto, const nfe::Localidade& loc);
// LerNumeroDigitado over `loc`, for CampoDados::DefinirNumero.
FormatoTexto LeituraNumero(const nfe::Localidade& loc);

}  // namespace ui
