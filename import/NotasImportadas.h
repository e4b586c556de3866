#pragma once
// NFE_IMPORTADA: the access key of every invoice this tool booked, one row
// per key (the key is the table's primary key), with the purchase it became
// (number, series, supplier), when and by whom. The row is written inside
// the booking's transaction, so a key is there exactly when its purchase is;
// the key being unique, two workstations can never both book one invoice.
// The table belongs to the tool, not to the suite: it is created the first
// time an import window opens on a database.

#include <optional>
#include <string>
#include <string_view>

#include "app/Conexao.h"
#include "app/VersaoTabelas.h"
#include "nfe/DataHora.h"
#include "nfe/Localidade.h"

namespace importacao {

inline constexpr std::string_view kNotasImportadas = "NFE_IMPORTADA";

// The table's version group "importacao" (app/VersaoTabelas.h): version 1
// is the table as the first release made it.
const app::GrupoTabelas& GrupoNotasImportadas();

// Brings the table to this program's version (AtualizarTabelas); inside a
// transaction already open (a booking) it only creates a missing table.
// Another workstation creating it at the same moment is no failure; raises
// the store's error otherwise, and app::ErroVersaoTabelas for a newer one.
void GarantirNotasImportadas(app::Conexao& conexao);

// Whether `chave` is booked: in the table with its purchase still in LCOMPRAS
// (a purchase the shop deleted frees its invoice for another import). False
// when the table does not exist yet.
bool NotaImportada(app::Conexao& conexao, std::string_view chave);

struct NotaImportadaRegistro {
  std::string chave;
  std::string numero, serie, fornecedor;  // the purchase's key in LCOMPRAS
  nfe::DataHora quando;
  std::string usuario;
};
// The row of `chave` when the key is booked (as NotaImportada says), else
// nothing. Raises the store's error.
std::optional<NotaImportadaRegistro> LerNotaImportada(app::Conexao& conexao, std::string_view chave);
// "Nota Fiscal Já Importada em 04/01/2027 às 10:32 por MARIA (compra
// 000123)." (the date in `loc`'s short form; "por ..." left out when no
// operator was recorded).
std::string TextoNotaJaImportada(const NotaImportadaRegistro& r, const nfe::Localidade& loc);

// Inserts one row, replacing a row of the key whose purchase is gone; raises
// app::ErroChaveDuplicada when the key is there with its purchase.
void RegistrarNotaImportada(app::Conexao& conexao, const NotaImportadaRegistro& r);

}  // namespace importacao
