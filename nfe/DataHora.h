#pragma once
// Date-time as the suite stores it: days since 1899-12-30 with the time of
// day as the fraction. The zero value stands for "not given".

#include <compare>
#include <cstdint>
#include <optional>

namespace nfe {

struct PartesDataHora {
  int ano = 1899;
  int mes = 12;
  int dia = 30;
  int hora = 0;
  int minuto = 0;
  int segundo = 0;
  int milissegundo = 0;
};

class DataHora {
 public:
  constexpr DataHora() noexcept = default;
  constexpr explicit DataHora(double dias) noexcept : valor_(dias) {}

  // Empty when the parts do not form a real date and time (month 13,
  // 31 February, hour 24, year outside 1..9999).
  static std::optional<DataHora> DePartes(const PartesDataHora& p);
  static std::optional<DataHora> DePartes(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                                          int segundo = 0, int milissegundo = 0);
  // The machine's clock, local time.
  static DataHora Agora();
  static DataHora Hoje();

  // Calendar parts; the fraction is rounded to the millisecond, so 10:20:30
  // stored as a double never reads back as 10:20:29.999.
  PartesDataHora Partes() const;

  constexpr double Valor() const noexcept { return valor_; }
  constexpr bool Vazia() const noexcept { return valor_ == 0; }
  // Date part only (time 00:00) and time part only (date part zero).
  DataHora SoData() const;
  DataHora SoHora() const;
  // 1 = Sunday ... 7 = Saturday.
  int DiaDaSemana() const;

  DataHora MaisDias(double dias) const { return DataHora(valor_ + dias); }

  friend constexpr auto operator<=>(DataHora, DataHora) noexcept = default;

 private:
  double valor_ = 0;
};

// Whole days between 1899-12-30 and the given civil date (proleptic Gregorian).
std::int64_t DiasDesdeBase(int ano, int mes, int dia);
bool AnoBissexto(int ano);
int DiasNoMes(int ano, int mes);

}  // namespace nfe
