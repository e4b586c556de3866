#pragma once
// Every invoice the import booked, kept by the tool: the bytes as received
// (the whole nfeProc, in whatever encoding the file had) and what a person
// searches it by. One table the tool owns, KORVANE_NOTA_LANCADA, in the
// version group "notas_lancadas" (app/VersaoTabelas.h), on either engine.
//
// Guardar runs inside the booking's transaction (the import's hook): the
// row commits with the booking or not at all. Nothing here opens a window.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Conexao.h"
#include "app/VersaoTabelas.h"
#include "nfe/DataHora.h"
#include "nfe/Moeda.h"

namespace lancadas {

inline constexpr const char* kTabela = "KORVANE_NOTA_LANCADA";

// The table's version group; AtualizarTabelas(conexao, GrupoNotasLancadas())
// creates it. Must run outside any transaction (before the first booking).
const app::GrupoTabelas& GrupoNotasLancadas();

// What the booking knows of the invoice it stored.
struct Lancamento {
  std::string xml;               // the invoice as received (bytes)
  std::string compra;            // the purchase's NRO_NOTA
  std::string fornecedorCodigo;  // Fornecedores.CODIGO
  std::string fornecedorNome;    // its NOME
  std::string usuario;           // the operator
  nfe::DataHora quando;          // the clock at the booking
  std::string origem;            // file, portal, DF-e inbox
  std::string arquivo;           // where it came from
};

// One kept invoice, as listed.
struct NotaLancada {
  std::string chave;             // 44 characters
  int numero = 0;                // nNF
  int serie = 0;
  std::string cnpjEmitente;      // without punctuation
  std::string nomeEmitente;      // xNome on the invoice
  nfe::DataHora emissao;
  nfe::DataHora lancadaEm;
  std::string usuario;
  std::string compra;
  std::string fornecedorCodigo;
  std::string fornecedorNome;
  nfe::Moeda total;              // vNF
  std::string origem;
  std::string arquivo;
};

// Stores `l` (the table must exist): one row per invoice its XML holds,
// searched by the values the invoice itself carries; an invoice kept before
// (booked again after the suite undid its purchase) takes the new booking. Raises nfe::Erro with
// the operator's text when the XML is empty, does not read as an NF-e or
// has no valid access key, when the table is missing or of a newer version,
// and the store's errors; the booking then rolls back.
void Guardar(app::Conexao& conexao, const Lancamento& l);

// What "Notas Lançadas" searches by; every field given must match (empty
// ones are not looked at).
struct Busca {
  std::string chave;       // typed or scanned: blanks, dots and the like are dropped
  std::string numero;      // the invoice's number (leading zeros ignored)
  std::string fornecedor;  // part of the issuer's name (accents and case ignored) or of its CNPJ
  std::optional<nfe::DataHora> de, ate;  // days, both included
  bool periodoPorLancamento = false;     // the period is the booking's day, not the issue's
};

// Newest booking first, at most `limite` rows. An empty table (or none yet)
// gives no rows. Raises the store's errors, and nfe::Erro for a number that
// is not one.
std::vector<NotaLancada> Procurar(app::Conexao& conexao, const Busca& busca, std::size_t limite = 500);

// The kept bytes of `chave`; nothing when it was not kept.
std::optional<std::string> XmlGuardado(app::Conexao& conexao, std::string_view chave);

// Text folded for searching: accents off, upper case, runs of blanks as one.
std::string TextoDeBusca(std::string_view texto);

}  // namespace lancadas
