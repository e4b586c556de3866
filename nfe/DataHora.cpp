/*
 * Converts between calendar fields and a single double that counts days from 1899-12-30, with the
 * time of day as the fraction. DePartes checks the fields and builds the double, and Partes rounds
 * it back to milliseconds. The other accessors start from Partes, so they agree with its rounding.
 * Both directions go through day counts relative to 1970, shifted by kBase.
 */
#include "nfe/DataHora.h"

#include <cmath>
#include <ctime>

namespace nfe {
namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
std::int64_t DiasDesde1970(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so the leap day falls at the end. For 1970-01-01, y becomes 1969,
  // doy 306 and doe 135080; with era 4 the sum is 719468, which the final subtraction brings to 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilDeDias(std::int64_t z, int& ano, int& mes, int& dia) {
  z += 719468;
  // Subtracting 146096 first makes the truncating division round down for negative day counts,
  // keeping doe in 0..146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  ano = static_cast<int>(y + (mes <= 2));
}

// Equals -25569; adding it turns a count from 1899-12-30 into one from 1970.
const std::int64_t kBase = DiasDesde1970(1899, 12, 30);

}  // namespace

bool AnoBissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DiasNoMes(int ano, int mes) {
  static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps an invalid month from indexing outside kDias.
  if (mes < 1 || mes > 12) return 0;
  return mes == 2 && AnoBissexto(ano) ? 29 : kDias[mes - 1];
}

// Does no range check; DePartes validates its fields before calling.
std::int64_t DiasDesdeBase(int ano, int mes, int dia) {
  return DiasDesde1970(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) - kBase;
}

std::optional<DataHora> DataHora::DePartes(const PartesDataHora& p) {
  if (p.ano < 1 || p.ano > 9999 || p.mes < 1 || p.mes > 12 || p.dia < 1 ||
      p.dia > DiasNoMes(p.ano, p.mes) || p.hora < 0 || p.hora > 23 || p.minuto < 0 || p.minuto > 59 ||
      p.segundo < 0 || p.segundo > 59 || p.milissegundo < 0 || p.milissegundo > 999) {
    return std::nullopt;
  }
  const double dias = static_cast<double>(DiasDesdeBase(p.ano, p.mes, p.dia));
  const double fracao =
      static_cast<double>(((p.hora * 60 + p.minuto) * 60 + p.segundo) * 1000 + p.milissegundo) /
      static_cast<double>(kMsPorDia);
  // Before the base date the fraction counts forward from the day, as the
  // suite's format has it: -1.25 is 1899-12-29 06:00.
  return DataHora(dias >= 0 ? dias + fracao : dias - fracao);
}

std::optional<DataHora> DataHora::DePartes(int ano, int mes, int dia, int hora, int minuto, int segundo,
                                           int milissegundo) {
  return DePartes(PartesDataHora{ano, mes, dia, hora, minuto, segundo, milissegundo});
}

PartesDataHora DataHora::Partes() const {
  double inteiro = std::trunc(valor_);
  // The fraction is rarely exact in binary, so it is rounded to the nearest millisecond;
  // truncating could lose one.
  std::int64_t ms = std::llround(std::fabs(valor_ - inteiro) * static_cast<double>(kMsPorDia));
  // Rounding can reach a full day: 1.999999999999 gives 86400000 ms, which becomes day 2 at 00:00
  // rather than hour 24.
  if (ms >= kMsPorDia) {
    ms -= kMsPorDia;
    inteiro += valor_ >= 0 ? 1 : -1;
  }
  PartesDataHora p;
  CivilDeDias(static_cast<std::int64_t>(inteiro) + kBase, p.ano, p.mes, p.dia);
  p.milissegundo = static_cast<int>(ms % 1000);
  p.segundo = static_cast<int>(ms / 1000 % 60);
  p.minuto = static_cast<int>(ms / 60000 % 60);
  p.hora = static_cast<int>(ms / 3600000);
  return p;
}

// Going through Partes lets a time that rounds up to midnight carry into the date.
DataHora DataHora::SoData() const {
  PartesDataHora p = Partes();
  return DataHora(static_cast<double>(DiasDesdeBase(p.ano, p.mes, p.dia)));
}

// Day 0 is the base date, so the result is just the fraction: 06:00 gives 0.25.
DataHora DataHora::SoHora() const {
  PartesDataHora p = Partes();
  p.ano = 1899;
  p.mes = 12;
  p.dia = 30;
  return *DePartes(p);
}

int DataHora::DiaDaSemana() const {
  const PartesDataHora p = Partes();
  const std::int64_t dias1970 = DiasDesdeBase(p.ano, p.mes, p.dia) + kBase;
  // 1970-01-01 was a Thursday (5 in the 1 = Sunday numbering).
  const std::int64_t r = ((dias1970 % 7) + 7 + 4) % 7;
  return static_cast<int>(r) + 1;
}

DataHora DataHora::Agora() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second (60) is clamped to 59, because DePartes would return nullopt for it.
  return *DePartes(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ts.tv_nsec / 1'000'000));
}

DataHora DataHora::Hoje() { return Agora().SoData(); }

}  // namespace nfe
