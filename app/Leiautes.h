#pragma once
// The layouts of the suite's tables (the fields the tool needs, with their
// kinds and widths), of the two staging tables and of the in-memory
// `Resultado`. They check a table when it opens and create the tables of an
// empty database (Esquema.h).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Valor.h"

namespace app {

struct CampoLeiaute {
  std::string nome;
  TipoCampo tipo = TipoCampo::Texto;
  int tamanho = 0;       // characters, for Texto
  std::string titulo;    // caption in lookup lists and grids; empty = the name
  bool visivel = true;
  int precisao = 0;      // digits of a Moeda column (0 = 18)
  int casas = 0;         // decimals of a Moeda column (0 = 4)
};

// A column of a table the tool itself owns: name, type and, for Texto, size.
inline CampoLeiaute Coluna(std::string nome, TipoCampo tipo, int tamanho = 0) {
  CampoLeiaute c;
  c.nome = std::move(nome);
  c.tipo = tipo;
  c.tamanho = tamanho;
  return c;
}

// A money column of `precisao` digits, `casas` of them decimals.
inline CampoLeiaute ColunaMoeda(std::string nome, int precisao, int casas) {
  CampoLeiaute c = Coluna(std::move(nome), TipoCampo::Moeda);
  c.precisao = precisao;
  c.casas = casas;
  return c;
}

struct LeiauteTabela {
  std::string conjunto;  // dataset name in the data module ("Fornecedores")
  std::string tabela;    // table name without extension ("Acadforn")
  std::vector<CampoLeiaute> campos;
  std::vector<std::string> chavePrimaria;  // fields of the primary key, if any
  std::vector<std::string> indices;        // other indexes, fields joined by ";"

  const CampoLeiaute* Campo(std::string_view nome) const;  // case-insensitive; nullptr when absent
};

// Every suite table the tool uses, in the data module's order, and the
// fiscal operation codes table "acadcfop" behind the CFOP query.
const std::vector<LeiauteTabela>& LeiautesDaSuite();
// By dataset or table name (case-insensitive, ".DB" ignored); raises
// nfe::Erro when there is none.
const LeiauteTabela& LeiauteDe(std::string_view conjuntoOuTabela);

// The staging tables, in column order (IMPORTA_XML's `chave` is its autoinc key).
const LeiauteTabela& LeiauteImportaXML();
const LeiauteTabela& LeiauteParcelaXML();
// The in-memory confirmation list.
const LeiauteTabela& LeiauteResultado();

}  // namespace app
