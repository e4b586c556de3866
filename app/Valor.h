#pragma once
// A value handed to the store (search keys, query parameters, field writes)
// or read from it, and the kinds of field the suite's tables hold.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace app {

// Kinds of field. Texto has a width in characters (0 = no limit); Memo is
// text without limit; Moeda is an exact decimal column (BCD/numeric); Data
// holds the date only, DataHora date and time.
enum class TipoCampo { Texto, Memo, Float, Inteiro, Autoinc, Data, DataHora, Logico, Moeda, Blob };

// Name of a kind as the error messages show it ("texto", "data", ...).
std::string_view NomeDoTipo(TipoCampo tipo);

class Valor {
 public:
  using Dado = std::variant<std::monostate, std::string, double, std::int64_t, nfe::Moeda, nfe::DataHora, bool>;

  Valor() = default;  // null
  Valor(std::nullptr_t) {}                                         // NOLINT
  Valor(const char* texto) : dado_(std::string(texto)) {}          // NOLINT
  Valor(std::string texto) : dado_(std::move(texto)) {}            // NOLINT
  Valor(std::string_view texto) : dado_(std::string(texto)) {}     // NOLINT
  Valor(double numero) : dado_(numero) {}                          // NOLINT
  Valor(int numero) : dado_(std::int64_t{numero}) {}               // NOLINT
  Valor(long numero) : dado_(std::int64_t{numero}) {}              // NOLINT
  Valor(long long numero) : dado_(std::int64_t{numero}) {}         // NOLINT
  Valor(nfe::Moeda moeda) : dado_(moeda) {}                        // NOLINT
  Valor(nfe::DataHora data) : dado_(data) {}                       // NOLINT
  Valor(bool logico) : dado_(logico) {}                            // NOLINT

  bool Nulo() const { return std::holds_alternative<std::monostate>(dado_); }
  const Dado& dado() const { return dado_; }

  // Same alternative and same value (doubles compared exactly).
  friend bool operator==(const Valor&, const Valor&) = default;

 private:
  Dado dado_;
};

}  // namespace app
