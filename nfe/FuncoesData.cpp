// ISO date-times and the states' UTC offsets with the daylight-saving rule.
#include <cstdio>

#include "nfe/Funcoes.h"

namespace nfe {
namespace {

DataHora Data(int ano, int mes, int dia) { return DataHora(static_cast<double>(DiasDesdeBase(ano, mes, dia))); }

// Third Sunday of the month, 00:00.
DataHora TerceiroDomingo(int ano, int mes) {
  const DataHora primeiro = Data(ano, mes, 1);
  // A month starting on Sunday gives 0, so the third Sunday is the 15th; one starting on Monday
  // gives 6, so the 21st.
  const int ateDomingo = (8 - primeiro.DiaDaSemana()) % 7;  // DiaDaSemana: 1 = Sunday
  return primeiro.MaisDias(ateDomingo + 14);
}

// Steps of three keep the comparison on whole abbreviations, never on letters of two neighbours.
bool Contem(std::string_view lista, std::string_view sigla) {
  if (sigla.size() != 2) return false;
  for (std::size_t i = 0; i + 2 <= lista.size(); i += 3) {
    if (lista.substr(i, 2) == sigla) return true;
  }
  return false;
}

// Abbreviations two letters each, separated by one character.
constexpr std::string_view kComVerao = "MT MS GO MG ES RJ SP PR SC RS DF";
constexpr std::string_view kMenos4 = "AM RR RO MT MS";
constexpr std::string_view kMenos3 =
    "AP PA MA PI TO GO CE RN PB PE AL SE BA MG ES RJ SP PR SC RS DF";

// The last season started in October 2018; it was abolished from 2019 on.
constexpr int kPrimeiroAnoSemVerao = 2019;

}  // namespace

std::string DataHoraISO(DataHora d) {
  const PartesDataHora p = d.Partes();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto,
                p.segundo);
  return buf;
}

// Gauss's method. For 2018, a is 10 and b is 0; their sum is not below 10, so the date is April 1.
DataHora DomingoDePascoa(int ano) {
  const int a = (19 * (ano % 19) + 24) % 30;
  const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
  return a + b < 10 ? Data(ano, 3, a + b + 22) : Data(ano, 4, a + b - 9);
}

DataHora InicioHorarioVerao(int ano) { return TerceiroDomingo(ano, 10); }

// Carnival Sunday falls 49 days before Easter, and the season does not end on it: in 2012 both
// fell on February 19, so the end moves to February 26.
DataHora FimHorarioVerao(int ano) {
  const DataHora fim = TerceiroDomingo(ano, 2);
  const DataHora carnaval = DomingoDePascoa(ano).MaisDias(-49);
  return carnaval == fim ? fim.MaisDias(7) : fim;
}

bool EmHorarioDeVerao(std::string_view sigla, DataHora d) {
  if (!Contem(kComVerao, sigla)) return false;
  const PartesDataHora p = d.Partes();
  // A season is named by the year it starts in, so February 2019 belongs to 2018 and still counts.
  const int ano = p.mes < 10 ? p.ano - 1 : p.ano;
  if (ano >= kPrimeiroAnoSemVerao) return false;
  return InicioHorarioVerao(ano) <= d && d <= FimHorarioVerao(ano + 1);
}

// Daylight saving moves the offset one hour towards zero. An unknown abbreviation gives an empty
// text.
std::string FusoHorarioUF(std::string_view sigla, DataHora d) {
  if (sigla.empty() || sigla == "90" || sigla == "91") sigla = "DF";
  if (Contem(kMenos4, sigla)) return EmHorarioDeVerao(sigla, d) ? "-03:00" : "-04:00";
  if (Contem(kMenos3, sigla)) return EmHorarioDeVerao(sigla, d) ? "-02:00" : "-03:00";
  if (sigla == "AC") return "-05:00";
  return {};
}

}  // namespace nfe
