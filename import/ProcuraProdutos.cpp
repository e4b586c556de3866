/*
 * Turns the typed text into one upper-case LIKE pattern and reopens the caller's query with it,
 * bound to four columns at once, so a hit in one of them is enough to list the product.
 */
#include "import/ProcuraProdutos.h"

#include <string>

#include "app/Valor.h"

namespace importacao {

void FiltrarProdutos(app::Consulta& consulta, std::string_view texto) {
  std::string padrao;
  for (const char c : texto) {
    // LIKE's own wildcards typed by the operator are meant as themselves.
    if (c == '%' || c == '_') continue;
    padrao += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  // An empty text leaves "%%", which matches every non-null value.
  padrao = "%" + padrao + "%";
  consulta.Close();
  consulta.SetSQL("SELECT CODIGO, NOME, REFERENCIA, EAN FROM Acadprod WHERE UPPER(CODIGO) LIKE :a OR UPPER(NOME) "
                  "LIKE :b OR UPPER(REFERENCIA) LIKE :c OR UPPER(EAN) LIKE :d ORDER BY NOME, CODIGO LIMIT " +
                  std::to_string(kProdutosListados));
  for (const char* p : {"a", "b", "c", "d"}) consulta.ParamByName(p).SetAsString(padrao);
  consulta.Open();
}

}  // namespace importacao
