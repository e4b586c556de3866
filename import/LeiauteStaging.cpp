#include "import/LeiauteStaging.h"

#include <vector>

#include "app/Leiautes.h"

namespace importacao {
namespace {

// The columns as the data module's layouts give them (IMPORTA_XML without
// its key), so the statements and the datasets cannot drift apart.
std::vector<ColunaStaging> Colunas(const app::LeiauteTabela& leiaute) {
  std::vector<ColunaStaging> r;
  for (const auto& c : leiaute.campos) {
    if (c.tipo == app::TipoCampo::Autoinc) continue;
    r.push_back({c.nome, c.tipo == app::TipoCampo::Float ? TipoColuna::Real : TipoColuna::Texto, c.tamanho});
  }
  return r;
}

const std::vector<ColunaStaging>& Importa() {
  static const std::vector<ColunaStaging> colunas = Colunas(app::LeiauteImportaXML());
  return colunas;
}

const std::vector<ColunaStaging>& Parcela() {
  static const std::vector<ColunaStaging> colunas = Colunas(app::LeiauteParcelaXML());
  return colunas;
}

std::string Definicoes(std::span<const ColunaStaging> colunas, std::string_view separador) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += separador;
    r += c.nome;
    r += c.tipo == TipoColuna::Texto ? " varchar(" + std::to_string(c.largura) + ")" : std::string(" float");
  }
  return r;
}

std::string Nomes(std::span<const ColunaStaging> colunas, std::string_view prefixo) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += ',';
    r += prefixo;
    r += c.nome;
  }
  return r;
}

}  // namespace

std::span<const ColunaStaging> ColunasImportaXML() { return Importa(); }
std::span<const ColunaStaging> ColunasParcelaXML() { return Parcela(); }

std::string SqlCriarParcelaXML() { return "CREATE TABLE PARCELA_XML(" + Definicoes(Parcela(), ",") + ")"; }

std::string SqlCriarImportaXML() {
  return "CREATE TABLE IMPORTA_XML(chave autoinc," + Definicoes(Importa(), ",") + ",primary key(chave))";
}

std::string SqlInserirItem() {
  return "INSERT INTO IMPORTA_XML(" + Nomes(Importa(), "") + ") values(" + Nomes(Importa(), ":") + ");";
}

std::string SqlInserirParcela() { return "INSERT INTO PARCELA_XML VALUES (" + Nomes(Parcela(), ":") + ")"; }

}  // namespace importacao
