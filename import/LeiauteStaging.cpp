/*
 * Derives the create and insert statements of both staging tables from the data module's column
 * layouts, so that the column lists and the parameter names follow one order.
 */
#include "import/LeiauteStaging.h"

namespace importacao {
namespace {

// Float columns carry no size; a column of another type becomes a varchar of its `tamanho`.
std::string Definicoes(std::span<const app::CampoLeiaute> colunas, std::string_view separador) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += separador;
    r += c.nome;
    r += c.tipo == app::TipoCampo::Float ? std::string(" float") : " varchar(" + std::to_string(c.tamanho) + ")";
  }
  return r;
}

// Columns A and B give "A,B" with an empty prefix and ":A,:B" with ":".
std::string Nomes(std::span<const app::CampoLeiaute> colunas, std::string_view prefixo) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += ',';
    r += prefixo;
    r += c.nome;
  }
  return r;
}

}  // namespace

// IMPORTA_XML's layout begins with its key `chave`.
std::span<const app::CampoLeiaute> ColunasImportaXML() {
  // The store numbers the key itself, so the insert must not name it; SqlCriarImportaXML declares
  // it by hand.
  return std::span<const app::CampoLeiaute>(app::LeiauteImportaXML().campos).subspan(1);
}
std::span<const app::CampoLeiaute> ColunasParcelaXML() { return app::LeiauteParcelaXML().campos; }

std::string SqlCriarParcelaXML() { return "CREATE TEMPORARY TABLE PARCELA_XML(" + Definicoes(ColunasParcelaXML(), ",") + ")"; }

std::string SqlCriarImportaXML() {
  return "CREATE TEMPORARY TABLE IMPORTA_XML(chave autoinc," + Definicoes(ColunasImportaXML(), ",") + ",primary key(chave))";
}

std::string SqlInserirItem() {
  const auto colunas = ColunasImportaXML();
  return "INSERT INTO IMPORTA_XML(" + Nomes(colunas, "") + ") values(" + Nomes(colunas, ":") + ");";
}

// No column names here: values go in by position, so the table must have the order
// SqlCriarParcelaXML gives it.
std::string SqlInserirParcela() { return "INSERT INTO PARCELA_XML VALUES (" + Nomes(ColunasParcelaXML(), ":") + ")"; }

}  // namespace importacao
