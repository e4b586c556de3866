#pragma once
// The booking's read set: what a booking reads of the shop's tables (every
// table in one query for all the items) and the rows it is to write, held in
// memory from the first read to the few statements that write them at the
// end. Rows are app::Lote records; the deques keep their addresses as more
// are added, so the maps and lists below point into them.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/Lote.h"
#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace importacao {

struct MemoriaLancamento {
  // One staged row, as the booking reads it.
  struct LinhaNota {
    std::string destino, novo, cfop;
    std::map<std::string, std::string, std::less<>> texto;  // staged fields copied into the tables
    double fator = 0;   // own units per supplier unit
    double vUnCom = 0;  // the unit price keeps the invoice's 10 places
    nfe::Moeda qCom, vProd, vIPI, vFCPST, ipiVBC;
  };

  // `loc` reads and writes the values' texts; both must outlive the object.
  MemoriaLancamento(app::Conexao& c, const nfe::Localidade& loc);

  const nfe::Localidade& loc;
  app::Lote produtos, trib, itens, mvto;
  std::vector<LinhaNota> linhas;
  std::deque<app::Registro> prod, tribNovos, itensNovos, movimentos;
  std::map<std::string, app::Registro*> porCodigo;
  std::map<std::string, double> percIcm;  // PERC_ICM of each product's first tax row
  std::map<std::string, std::vector<app::Registro*>> mvtoPorProduto;  // in PRODUTO;DATA order

  // A field's value as text, number or money (the locale's conversions).
  static std::string S(const app::Lote& l, const app::Registro& r, std::string_view campo, const nfe::Localidade& loc);
  std::string S(const app::Lote& l, const app::Registro& r, std::string_view campo) const { return S(l, r, campo, loc); }
  double F(const app::Lote& l, const app::Registro& r, std::string_view campo) const;
  nfe::Moeda M(const app::Lote& l, const app::Registro& r, std::string_view campo) const;

  // The product of `codigo`, read or added; null when there is none.
  app::Registro* Produto(const std::string& codigo);
  // Reads the products of `codigos` not read yet.
  void Carregar(const std::vector<std::string>& codigos);
  // Reads the products of `codigos`, then the ones they carry their stock
  // on, then the tax rows of all of them.
  void CarregarComLigadosETrib(const std::vector<std::string>& codigos);
  void CarregarTrib();
  // Reads the movement rows a running balance from `dia` on needs, for every
  // product read.
  void CarregarMovimento(const nfe::DataHora& dia);
  double PercIcm(const std::string& codigo) const;

  // The stock entry of product `p` of code `cod`: SALDO_ATU, and the day's
  // movement row and the balances after it (LancarNoLivro). `digitoCFOP`
  // "5" or "6" makes it an issue.
  void Movimentar(app::Registro& p, const std::string& cod, std::string_view digitoCFOP, const nfe::DataHora& dia,
                  double quantidade);
};

}  // namespace importacao
