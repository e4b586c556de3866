#include "import/LivroEstoque.h"

#include <cstddef>

namespace importacao {
namespace {

// A row without a date stands before every date, as the store's zero date.
nfe::DataHora Data(const LinhaLivro& l) { return l.data.value_or(nfe::DataHora()); }

}  // namespace

LinhaLivro& LancarNoLivro(std::vector<LinhaLivro>& linhas, nfe::DataHora dia, bool saida, double quantidade) {
  std::size_t i = 0;
  while (i < linhas.size() && !(linhas[i].data && *linhas[i].data == dia)) ++i;
  double inicial = 0;
  if (i < linhas.size()) {
    if (i > 0) inicial = linhas[i - 1].saldo;
  } else {
    for (std::size_t k = linhas.size(); k-- > 0;) {
      if (Data(linhas[k]) < dia) {
        inicial = linhas[k].saldo;
        break;
      }
    }
    // A new row comes after every earlier date, before every later one.
    i = 0;
    while (i < linhas.size() && (!linhas[i].data || !(dia < *linhas[i].data))) ++i;
    LinhaLivro nova;
    nova.data = dia;
    nova.nova = true;
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i), nova);
  }
  LinhaLivro& doDia = linhas[i];
  if (saida) doDia.saida += quantidade;
  else doDia.entrada += quantidade;
  double corrente = inicial + doDia.entrada - doDia.saida;
  doDia.saldo = corrente;
  if (!doDia.nova) doDia.alterada = true;
  for (std::size_t k = i + 1; k < linhas.size(); ++k) {
    corrente += linhas[k].entrada - linhas[k].saida;
    if (linhas[k].saldo == corrente) continue;
    linhas[k].saldo = corrente;
    if (!linhas[k].nova) linhas[k].alterada = true;
  }
  return doDia;
}

}  // namespace importacao
