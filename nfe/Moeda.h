#pragma once
// Fixed-point currency: the value times 10 000 held in a 64-bit integer.
//
// Every amount and quantity of an invoice is a Moeda. Assigning a floating
// value rounds it half to even to 0.0001, taking the double as the decimal
// number it prints as (0.00015 is 1.5 ten-thousandths and rounds to 2), so a
// value typed or read as text keeps the digits the operator saw. Formatting
// and arithmetic work on the integer, never through a double.

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nfe {

class Moeda {
 public:
  static constexpr std::int64_t kEscala = 10000;

  constexpr Moeda() noexcept = default;
  Moeda(double valor);  // NOLINT: assigning a double is the common case
  template <std::integral I>
  constexpr Moeda(I valor) noexcept : bruto_(static_cast<std::int64_t>(valor) * kEscala) {}  // NOLINT

  static constexpr Moeda DeBruto(std::int64_t bruto) noexcept {
    Moeda m;
    m.bruto_ = bruto;
    return m;
  }

  // Exact decimal text ("-12.3456", "1,5" with separador ','), rounded half to
  // even past four places. Leading/trailing blanks are ignored. Empty when the
  // text is not a plain decimal number (no exponent, no thousands separators).
  static std::optional<Moeda> DeTexto(std::string_view texto, char separador = '.');

  constexpr std::int64_t Bruto() const noexcept { return bruto_; }
  double ParaDouble() const noexcept { return static_cast<double>(bruto_) / kEscala; }
  constexpr bool Zero() const noexcept { return bruto_ == 0; }

  // The value with exactly `casas` decimals (0..4), rounded half away from
  // zero, with `separador` as decimal mark and no thousands separator.
  std::string Texto(int casas, char separador = '.') const;
  // Shortest text: up to four decimals, trailing zeros dropped ("1.5", "3").
  std::string TextoCurto(char separador = '.') const;

  // Rounds half away from zero to `casas` decimals (0..4).
  Moeda Arredondada(int casas) const;

  friend constexpr auto operator<=>(Moeda, Moeda) noexcept = default;
  friend constexpr bool operator==(Moeda, Moeda) noexcept = default;
  // Above zero: the writer leaves out an optional amount that is not.
  friend constexpr bool Positivo(Moeda m) noexcept { return m.bruto_ > 0; }

  constexpr Moeda operator-() const noexcept { return DeBruto(-bruto_); }
  constexpr Moeda& operator+=(Moeda o) noexcept { bruto_ += o.bruto_; return *this; }
  constexpr Moeda& operator-=(Moeda o) noexcept { bruto_ -= o.bruto_; return *this; }
  friend constexpr Moeda operator+(Moeda a, Moeda b) noexcept { return a += b; }
  friend constexpr Moeda operator-(Moeda a, Moeda b) noexcept { return a -= b; }
  // Products and quotients are rounded half to even to 0.0001. Division by
  // zero raises std::domain_error.
  friend Moeda operator*(Moeda a, Moeda b);
  friend Moeda operator/(Moeda a, Moeda b);
  Moeda& operator*=(Moeda o) { return *this = *this * o; }
  Moeda& operator/=(Moeda o) { return *this = *this / o; }

 private:
  std::int64_t bruto_ = 0;
};

}  // namespace nfe
