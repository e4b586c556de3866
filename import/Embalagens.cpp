/*
 * Keeps one conversion factor and one shop product for each supplier, item code and unit, in a
 * table created through a versioned group. Lookups read a single row, and saving replaces that row
 * by a delete and an insert. The booking hook does the same in bulk: it gathers the staged rows in
 * memory, compares them with what the supplier already has, and writes only the differences. Units
 * are normalised in the same way before every lookup and write, since the unit is part of the key.
 */
#include "import/Embalagens.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "app/Esquema.h"
#include "app/Leiautes.h"

namespace importacao {
namespace {

using app::Coluna;

const app::LeiauteTabela& Leiaute() {
  using app::TipoCampo;
  // The three names after the columns are the key by which every statement below finds a row.
  static const app::LeiauteTabela l = {
      "Embalagens",
      std::string(kTabelaEmbalagens),
      {Coluna("FORNECEDOR", TipoCampo::Texto, 6), Coluna("CODIGO", TipoCampo::Texto, 60),
       Coluna("UNIDADE", TipoCampo::Texto, 6), Coluna("FATOR", TipoCampo::Float),
       Coluna("PRODUTO", TipoCampo::Texto, 20)},
      {"FORNECEDOR", "CODIGO", "UNIDADE"},
      {}};
  return l;
}

}  // namespace

const app::GrupoTabelas& GrupoEmbalagens() {
  // The group's version is read off the table's presence: 1 when it exists, 0 when not. A later
  // step that only altered the table would need another test, because presence would still answer
  // 1.
  static const app::GrupoTabelas g{
      "embalagens",
      {{1, "embalagem do fornecedor por fornecedor, código e unidade",
        [](app::Conexao& c) {
          if (!c.ExisteTabela(kTabelaEmbalagens)) app::CriarTabela(c, Leiaute());
        }}},
      [](app::Conexao& c) { return c.ExisteTabela(kTabelaEmbalagens) ? 1 : 0; }};
  return g;
}

void GarantirEmbalagens(app::Conexao& conexao) { app::AtualizarTabelas(conexao, GrupoEmbalagens()); }

std::string EmbalagemUnidade(std::string_view unidade) {
  std::size_t i = 0, f = unidade.size();
  while (i < f && std::isspace(static_cast<unsigned char>(unidade[i]))) ++i;
  while (f > i && std::isspace(static_cast<unsigned char>(unidade[f - 1]))) --f;
  // A blank unit leaves both ends meeting, so the result is empty, which is still a usable key
  // value.
  std::string r(unidade.substr(i, f - i));
  // The cast to unsigned char is required: toupper is undefined for the negative values that bytes
  // of accented letters can have as plain char.
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::optional<Embalagem> EmbalagemLembrada(app::Conexao& conexao, const std::string& fornecedor,
                                           const std::string& codigo, std::string_view unidade) {
  if (fornecedor.empty() || codigo.empty() || !conexao.ExisteTabela(kTabelaEmbalagens)) return std::nullopt;
  const std::string u = EmbalagemUnidade(unidade);
  app::Consulta q(conexao);
  q.SetSQL("SELECT FATOR, PRODUTO FROM KORVANE_EMBALAGEM WHERE FORNECEDOR = :F AND CODIGO = :C AND UNIDADE = :U");
  q.ParamByName("F").SetAsString(fornecedor);
  q.ParamByName("C").SetAsString(codigo);
  q.ParamByName("U").SetAsString(u);
  q.Open();
  if (q.Eof()) return std::nullopt;
  Embalagem e{fornecedor, codigo, u, q.FieldByName("FATOR").AsFloat(), q.FieldByName("PRODUTO").AsString()};
  // Written as a negation so that NaN is refused along with zero and negative factors.
  if (!(e.fator > 0)) return std::nullopt;
  return e;
}

void LembrarEmbalagem(app::Conexao& conexao, const Embalagem& e) {
  if (e.fornecedor.empty() || e.codigo.empty() || !(e.fator > 0)) return;
  const std::string u = EmbalagemUnidade(e.unidade);
  // Deleting first makes this a replacement whether or not a row existed. Both statements share
  // the caller's transaction, so a failed insert needs the caller's rollback to bring the old row
  // back.
  conexao.Executar("DELETE FROM KORVANE_EMBALAGEM WHERE FORNECEDOR = ? AND CODIGO = ? AND UNIDADE = ?",
                   {app::Valor(e.fornecedor), app::Valor(e.codigo), app::Valor(u)});
  conexao.Executar("INSERT INTO KORVANE_EMBALAGEM (FORNECEDOR, CODIGO, UNIDADE, FATOR, PRODUTO) VALUES (?, ?, ?, ?, ?)",
                   {app::Valor(e.fornecedor), app::Valor(e.codigo), app::Valor(u), app::Valor(e.fator),
                    app::Valor(e.produto)});
}

std::string TextoEmbalagem(std::string_view unidadeFornecedor, double fator, std::string_view unidadeLoja) {
  char numero[32];
  // A factor of 12 becomes "12.0000", then "12." and finally "12"; 0.5 ends as "0,5". Stripping
  // zeros stops at the point, so 10 keeps its own zero.
  std::snprintf(numero, sizeof numero, "%.4f", fator);
  std::string n = numero;
  while (!n.empty() && n.back() == '0') n.pop_back();
  if (!n.empty() && n.back() == '.') n.pop_back();
  for (char& c : n)
    if (c == '.') c = ',';
  return "1 " + EmbalagemUnidade(unidadeFornecedor) + " = " + n + " " + EmbalagemUnidade(unidadeLoja);
}

GanchoLancamento GanchoEmbalagens() {
  return [](app::Conexao& conexao, const ResumoLancamento& resumo) {
    // The table is made when the staging is (no upgrade inside a booking).
    if (resumo.fornecedorCodigo.empty() || !conexao.ExisteTabela(kTabelaEmbalagens)) return;
    // In staging order: of two rows of one code and unit, the later one's
    // factor is kept.
    std::map<std::pair<std::string, std::string>, Embalagem> lidas;
    app::Consulta q(conexao);
    q.SetSQL("SELECT varCProd, varCEAN, varCEANTrib, varUCom, FatorConversao, ProdDestino FROM IMPORTA_XML "
             "ORDER BY chave");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      Embalagem e;
      e.fornecedor = resumo.fornecedorCodigo;
      e.codigo = q.FieldByName("varCProd").AsString();
      // The same fallback must be used when looking a packaging up, or items without a supplier
      // code would not be found again.
      if (e.codigo.empty()) e.codigo = q.FieldByName("varCEAN").AsString();
      e.unidade = EmbalagemUnidade(q.FieldByName("varUCom").AsString());
      e.fator = q.FieldByName("FatorConversao").AsFloat();
      e.produto = q.FieldByName("ProdDestino").AsString();
      if (e.codigo.empty() || !(e.fator > 0)) continue;
      // The key is copied from e before the assignment moves its strings out.
      lidas[{e.codigo, e.unidade}] = std::move(e);
    }
    // What the supplier already has remembered, read at once: only what is
    // new or changed is written, the new rows a few statements at a time.
    std::map<std::pair<std::string, std::string>, std::pair<double, std::string>> lembradas;
    app::Consulta l(conexao);
    l.SetSQL("SELECT CODIGO, UNIDADE, FATOR, PRODUTO FROM KORVANE_EMBALAGEM WHERE FORNECEDOR = :F");
    l.ParamByName("F").SetAsString(resumo.fornecedorCodigo);
    l.Open();
    for (; !l.Eof(); l.Next())
      lembradas[{l.FieldByName("CODIGO").AsString(), l.FieldByName("UNIDADE").AsString()}] = {
          l.FieldByName("FATOR").AsFloat(), l.FieldByName("PRODUTO").AsString()};
    // These pointers stay valid because lidas is not changed after this point.
    std::vector<const Embalagem*> novas;
    for (const auto& [chave, e] : lidas) {
      if (const auto a = lembradas.find(chave); a != lembradas.end()) {
        // A row confirmed with the same factor and product costs no write.
        if (a->second.first == e.fator && a->second.second == e.produto) continue;
        // A changed row is removed here and goes back in with the new ones below.
        conexao.Executar("DELETE FROM KORVANE_EMBALAGEM WHERE FORNECEDOR = ? AND CODIGO = ? AND UNIDADE = ?",
                         {app::Valor(e.fornecedor), app::Valor(e.codigo), app::Valor(e.unidade)});
      }
      novas.push_back(&e);
    }
    constexpr std::size_t kPorComando = 100;
    for (std::size_t inicio = 0; inicio < novas.size(); inicio += kPorComando) {
      // With 250 rows the statements carry 100, 100 and 50 rows, at five parameters each.
      const std::size_t fim = std::min(novas.size(), inicio + kPorComando);
      std::string sql = "INSERT INTO KORVANE_EMBALAGEM (FORNECEDOR, CODIGO, UNIDADE, FATOR, PRODUTO) VALUES ";
      std::vector<app::Valor> valores;
      for (std::size_t i = inicio; i < fim; ++i) {
        const Embalagem& e = *novas[i];
        sql += i > inicio ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
        // The values must follow the column order of the INSERT, as the placeholders are
        // positional.
        for (app::Valor v : {app::Valor(e.fornecedor), app::Valor(e.codigo), app::Valor(e.unidade),
                             app::Valor(e.fator), app::Valor(e.produto)})
          valores.push_back(std::move(v));
      }
      conexao.Executar(sql, valores);
    }
  };
}

}  // namespace importacao
