#pragma once
// A field of a dataset's current row, reached by name (FieldByName) or by
// position (Fields). A Campo is a small handle (dataset and field position):
// keep it while the dataset lives and its fields stay the same; reopening the
// same table or query keeps them.
//
// Reads: a null field reads as "" (AsString), 0 (numbers), the zero date and
// false. Conversions between kinds follow the connection's Localidade: a
// float field reads as text in the general format with the locale's decimal
// separator ("12,5"), a date as the short date ("25/02/2016"), a logical as
// "True"/"False". A text field read as a number or date is converted from its
// text ("" reads as 0 or the zero date); a text that is not a number or date
// raises nfe::ErroConversao.
//
// Writes need the dataset in edit or insert mode and raise nfe::Erro
// otherwise. Writing "" to a field that is not text stores null; a text that
// does not convert raises nfe::ErroConversao and leaves the field as it was.
// A text longer than its column is cut to the column width (in characters)
// when the row is stored. Lookup fields are read-only.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Valor.h"
#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace app {

class ConjuntoDados;

class Campo {
 public:
  Campo(ConjuntoDados& conjunto, int indice) : conjunto_(&conjunto), indice_(indice) {}

  const std::string& FieldName() const;
  TipoCampo DataType() const;
  int Size() const;                         // width in characters of a text field, else 0
  const std::string& DisplayLabel() const;  // caption of the layout, or the name
  bool Visible() const;
  bool EhLookup() const;

  bool IsNull() const;
  std::string AsString() const;
  double AsFloat() const;
  std::int64_t AsInteger() const;  // a float field rounds half to even
  nfe::DataHora AsDateTime() const;
  nfe::Moeda AsMoeda() const;      // exact for Moeda fields; floats round half to even to 0.0001
  bool AsBoolean() const;
  Valor AsValor() const;           // the value in its own kind (null when null)

  void SetAsString(std::string_view texto);
  void SetAsFloat(double valor);
  void SetAsInteger(std::int64_t valor);
  void SetAsDateTime(nfe::DataHora valor);  // a Data field keeps the date part
  void SetAsMoeda(nfe::Moeda valor);
  void SetAsBoolean(bool valor);
  void SetValor(const Valor& valor);        // converted to the field's kind
  void Clear();                             // stores null

  ConjuntoDados& DataSet() const { return *conjunto_; }
  int Index() const { return indice_; }

 private:
  ConjuntoDados* conjunto_;
  int indice_;
};

}  // namespace app
