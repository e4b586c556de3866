/*
 * Remembers which invoices were booked, by access key, and words the message for one that already
 * was. A key counts only while its purchase is in LCOMPRAS, so reads check for the purchase and
 * RegistrarNotaImportada clears a stale row before it inserts. That function does not look for the
 * table itself: GarantirNotasImportadas has to come first.
 */
#include "import/NotasImportadas.h"

#include <cstdio>

#include "app/ConversaoValor.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"

namespace importacao {
namespace {

using app::Coluna;

const app::LeiauteTabela& Leiaute() {
  using app::TipoCampo;
  static const app::LeiauteTabela l = {
      "NotasImportadas",
      std::string(kNotasImportadas),
      {Coluna("CHAVE", TipoCampo::Texto, 44), Coluna("NRO_NOTA", TipoCampo::Texto, 6),
       Coluna("SER_NOTA", TipoCampo::Texto, 3), Coluna("COD_FORNEC", TipoCampo::Texto, 6),
       Coluna("IMPORTADA_EM", TipoCampo::DataHora), Coluna("USUARIO", TipoCampo::Texto, 40)},
      {"CHAVE"},
      {"NRO_NOTA;SER_NOTA;COD_FORNEC"}};
  return l;
}

}  // namespace

const app::GrupoTabelas& GrupoNotasImportadas() {
  static const app::GrupoTabelas g{"importacao",
                                   {{1, "chaves das notas lançadas",
                                     [](app::Conexao& c) {
                                       // The table may already be there without this step, as
                                       // GarantirNotasImportadas creates it directly inside a
                                       // transaction.
                                       if (!c.ExisteTabela(kNotasImportadas)) app::CriarTabela(c, Leiaute());
                                     }}},
                                   [](app::Conexao& c) { return c.ExisteTabela(kNotasImportadas) ? 1 : 0; }};
  return g;
}

void GarantirNotasImportadas(app::Conexao& conexao) {
  if (!conexao.EmTransacao()) {
    app::AtualizarTabelas(conexao, GrupoNotasImportadas());
    return;
  }
  if (conexao.ExisteTabela(kNotasImportadas)) return;
  try {
    app::CriarTabela(conexao, Leiaute());
  } catch (const nfe::Erro&) {
    // Created meanwhile by another workstation: what was wanted.
    if (!conexao.ExisteTabela(kNotasImportadas)) throw;
  }
}

bool NotaImportada(app::Conexao& conexao, std::string_view chave) {
  // The table is looked for first because the query below would fail without it.
  if (chave.empty() || !conexao.ExisteTabela(kNotasImportadas)) return false;
  // A key whose purchase the shop has deleted since is no longer booked.
  return !conexao
              .ValorUnico("SELECT n.CHAVE FROM NFE_IMPORTADA n JOIN LCOMPRAS c ON c.NRO_NOTA = n.NRO_NOTA "
                          "AND c.SER_NOTA = n.SER_NOTA AND c.COD_FORNEC = n.COD_FORNEC WHERE n.CHAVE = ?",
                          {app::Valor(std::string(chave))})
              .Nulo();
}

std::optional<NotaImportadaRegistro> LerNotaImportada(app::Conexao& conexao, std::string_view chave) {
  // The queries below go by CHAVE alone and would also return a row whose purchase is gone; this
  // check keeps such a row out.
  if (!NotaImportada(conexao, chave)) return std::nullopt;
  const std::vector<app::Valor> k = {app::Valor(std::string(chave))};
  // The column name is joined into the SQL text, since a parameter can stand only for a value;
  // pass nothing but literals here.
  const auto Coluna = [&](const char* coluna) {
    return conexao.ValorUnico(std::string("SELECT ") + coluna + " FROM NFE_IMPORTADA WHERE CHAVE = ?", k);
  };
  const auto& loc = conexao.Localidade();
  NotaImportadaRegistro r;
  r.chave = std::string(chave);
  r.numero = app::ValorParaTexto(Coluna("NRO_NOTA"), loc);
  r.serie = app::ValorParaTexto(Coluna("SER_NOTA"), loc);
  r.fornecedor = app::ValorParaTexto(Coluna("COD_FORNEC"), loc);
  r.usuario = app::ValorParaTexto(Coluna("USUARIO"), loc);
  try {
    r.quando = app::ValorParaDataHora(Coluna("IMPORTADA_EM"), loc);
  } catch (const nfe::Erro&) {
    r.quando = {};  // an unreadable time is left out of the message, not a reason to fail
  }
  return r;
}

// Parts without data are left out: with no time, operator or number the text is just "Nota Fiscal
// Já Importada."
std::string TextoNotaJaImportada(const NotaImportadaRegistro& r, const nfe::Localidade& loc) {
  std::string t = "Nota Fiscal Já Importada";
  if (!r.quando.Vazia()) {
    const auto p = r.quando.Partes();
    // Five characters and the terminator, as in "09:05", fit with room to spare.
    char hora[8];
    std::snprintf(hora, sizeof hora, "%02d:%02d", p.hora, p.minuto);
    t += " em " + nfe::DataCurta(r.quando, loc) + " às " + hora;
  }
  if (!r.usuario.empty()) t += " por " + r.usuario;
  if (!r.numero.empty()) t += " (compra " + r.numero + ")";
  return t + ".";
}

void RegistrarNotaImportada(app::Conexao& conexao, const NotaImportadaRegistro& r) {
  // The row of a booking whose purchase is gone gives way to this one.
  conexao.Executar(
      "DELETE FROM NFE_IMPORTADA WHERE CHAVE = ? AND NOT EXISTS (SELECT 1 FROM LCOMPRAS c WHERE c.NRO_NOTA = "
      "NFE_IMPORTADA.NRO_NOTA AND c.SER_NOTA = NFE_IMPORTADA.SER_NOTA AND c.COD_FORNEC = NFE_IMPORTADA.COD_FORNEC)",
      {app::Valor(r.chave)});
  // A row whose purchase still exists survives the delete, so the primary key refuses this insert.
  // The new key counts as booked only once its purchase is in LCOMPRAS too, which is why both
  // belong in one transaction.
  conexao.Executar(
      "INSERT INTO NFE_IMPORTADA (CHAVE, NRO_NOTA, SER_NOTA, COD_FORNEC, IMPORTADA_EM, USUARIO) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {app::Valor(r.chave), app::Valor(r.numero), app::Valor(r.serie), app::Valor(r.fornecedor), app::Valor(r.quando),
       app::Valor(r.usuario)});
}

}  // namespace importacao
