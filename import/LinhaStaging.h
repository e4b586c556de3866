#pragma once
// The values of the staging rows of one loaded document: one IMPORTA_XML row
// per item (header, issuer, item, taxes, totals and a first guess of the
// item's mapping to an own product) and one PARCELA_XML row per instalment.
// The tables are reached through FonteMapeamento, so the rules stand apart
// from the store.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/NFe.h"

namespace importacao {

using ValorColuna = std::variant<std::string, double>;

// Column values in the order they were set.
class LinhaStaging {
 public:
  void Texto(std::string_view coluna, std::string valor) { valores_.emplace_back(coluna, std::move(valor)); }
  void Real(std::string_view coluna, double valor) { valores_.emplace_back(coluna, valor); }
  // The value of a column, or null when it was not set.
  const ValorColuna* Valor(std::string_view coluna) const;
  // The text of a text column ("" when unset or numeric).
  std::string TextoDe(std::string_view coluna) const;
  const std::vector<std::pair<std::string, ValorColuna>>& Valores() const { return valores_; }

 private:
  std::vector<std::pair<std::string, ValorColuna>> valores_;
};

struct ProdutoEncontrado {
  std::string codigo;          // Produtos.CODIGO
  std::optional<double> fc;    // Produtos.FC, empty when null
  std::string unidade;         // Produtos.UNIDADE
};

// What the item mapping asks of the shop's tables.
class FonteMapeamento {
 public:
  virtual ~FonteMapeamento() = default;
  // Supplier code of the supplier whose CGC is exactly `cgc`.
  virtual std::optional<std::string> FornecedorPorCGC(const std::string& cgc) = 0;
  // The product of `fornecedor` whose COD_FORN (or REFERENCIA) is exactly `codigo`.
  virtual std::optional<ProdutoEncontrado> ProdutoPorCodForn(const std::string& fornecedor,
                                                             const std::string& codigo) = 0;
  virtual std::optional<ProdutoEncontrado> ProdutoPorReferencia(const std::string& fornecedor,
                                                                const std::string& codigo) = 0;
  // The shop's products whose EAN is exactly `ean` (two are enough to tell
  // one from several).
  virtual std::vector<ProdutoEncontrado> ProdutosPorEAN(const std::string& ean) {
    (void)ean;
    return {};
  }
  // The factor remembered for this supplier, item code and unit
  // (import/Embalagens.h); nothing when none is.
  virtual std::optional<double> EmbalagemLembrada(const std::string& fornecedor, const std::string& codigo,
                                                  const std::string& unidade) {
    (void)fornecedor;
    (void)codigo;
    (void)unidade;
    return std::nullopt;
  }
  // Parametros.CODF_PROD is exactly "Sequenc".
  virtual bool CodigosSequenciais() = 0;
  // The next free product code ("PRD" counter, width 6).
  virtual std::string ProximoCodigoProduto() = 0;
};

// How a staged row found its product (the column "Mapeamento").
inline constexpr std::string_view kMapeadoCodFornecedor = "código do fornecedor";
inline constexpr std::string_view kMapeadoReferencia = "referência";
inline constexpr std::string_view kMapeadoEAN = "EAN";
inline constexpr std::string_view kMapeadoNovo = "novo";

// The barcode an item is matched by: cEAN, else cEANTrib, when it is a
// GTIN-8, 12, 13 or 14 whose check digit holds; "" otherwise ("SEM GTIN",
// blank, a bad digit).
std::string CodigoDeBarras(const nfe::TNFe& nfe, int i);
bool GtinValido(std::string_view gtin);

// The IMPORTA_XML row of item `i` of `nfe`. When neither the supplier's
// code nor the reference finds a product, the item's barcode finds the one
// product of the shop with that EAN (several: none is guessed, the row is
// new and "Mapeamento" says why). A factor remembered for the supplier, the
// item's code (or barcode) and unit comes before the product's FC, and
// "Embalagem" then shows it ("1 CX = 12 UN"). Cuts the item's cProd in the
// document (to 20 characters, and to the REFERENCIA form when that search is
// made). `campoCFOP` receives what the window's CFOP field shows after this
// item. `hoje` stands in for a departure date that is not given.
LinhaStaging CalcularLinhaItem(nfe::TNFe& nfe, int i, FonteMapeamento& fonte, const nfe::Localidade& loc,
                               nfe::DataHora hoje, std::string& campoCFOP);

// The PARCELA_XML rows of the document's instalments, in order.
std::vector<LinhaStaging> CalcularLinhasParcelas(const nfe::TNFe& nfe, const nfe::Localidade& loc);

}  // namespace importacao
