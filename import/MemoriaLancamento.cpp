/*
 * Keeps a booking's product, tax and movement rows in memory and applies stock entries to them.
 * Products come first: CarregarTrib and CarregarMovimento take their keys from porCodigo, so a
 * product read after them is left out. Movimentar then changes the held records in place and
 * leaves the balance arithmetic to LancarNoLivro. The maps point into the deques, so rows may be
 * appended but not erased.
 */
#include "import/MemoriaLancamento.h"

#include "app/Conexao.h"
#include "app/ConversaoValor.h"
#include "import/LivroEstoque.h"

namespace importacao {

using app::Valor;

MemoriaLancamento::MemoriaLancamento(app::Conexao& c, const nfe::Localidade& l)
    : loc(l), produtos(c, "Acadprod"), trib(c, "Aprdtrib", "COD_PROD"), itens(c, "Compitem"),
      mvto(c, "Mvtoprod", "PRODUTO;DATA") {}

std::string MemoriaLancamento::S(const app::Lote& l, const app::Registro& r, std::string_view campo,
                                 const nfe::Localidade& loc) {
  return app::ValorParaTexto(l.Ler(r, campo), loc);
}

double MemoriaLancamento::F(const app::Lote& l, const app::Registro& r, std::string_view campo) const {
  return app::ValorParaFloat(l.Ler(r, campo), loc);
}

nfe::Moeda MemoriaLancamento::M(const app::Lote& l, const app::Registro& r, std::string_view campo) const {
  return app::ValorParaMoeda(l.Ler(r, campo), loc);
}

app::Registro* MemoriaLancamento::Produto(const std::string& codigo) {
  const auto p = porCodigo.find(codigo);
  return p == porCodigo.end() ? nullptr : p->second;
}

void MemoriaLancamento::Carregar(const std::vector<std::string>& codigos) {
  std::vector<Valor> faltam;
  for (const auto& c : codigos)
    if (!porCodigo.count(c)) faltam.emplace_back(c);
  if (faltam.empty()) return;
  for (auto& r : produtos.LerPorChaves("CODIGO", faltam)) {
    // Stored before it is indexed, so the pointer names the row's final place; emplace keeps the
    // first row if a code comes twice.
    prod.push_back(std::move(r));
    porCodigo.emplace(S(produtos, prod.back(), "CODIGO"), &prod.back());
  }
}

void MemoriaLancamento::CarregarComLigadosETrib(const std::vector<std::string>& codigos) {
  Carregar(codigos);
  std::vector<std::string> ligados;
  // The codes are gathered before Carregar runs, as its push_back into prod would invalidate this
  // loop's iterators.
  for (const auto& p : prod) {
    if (auto ligado = S(produtos, p, "PRODUTO"); !ligado.empty()) ligados.push_back(std::move(ligado));
  }
  Carregar(ligados);
  CarregarTrib();
}

void MemoriaLancamento::CarregarTrib() {
  std::vector<Valor> codigos;
  for (const auto& [c, r] : porCodigo) codigos.emplace_back(c);
  for (const auto& r : trib.LerPorChaves("COD_PROD", codigos))
    percIcm.emplace(S(trib, r, "COD_PROD"), F(trib, r, "PERC_ICM"));
}

// Call it once, after the products are read: a second call would append the same rows to the lists
// again.
void MemoriaLancamento::CarregarMovimento(const nfe::DataHora& dia) {
  std::vector<Valor> codigos;
  for (const auto& [c, r] : porCodigo) codigos.emplace_back(c);
  for (auto& r : mvto.LerDesde("PRODUTO", codigos, "DATA", Valor(dia))) {
    movimentos.push_back(std::move(r));
    mvtoPorProduto[S(mvto, movimentos.back(), "PRODUTO")].push_back(&movimentos.back());
  }
}

double MemoriaLancamento::PercIcm(const std::string& codigo) const {
  const auto p = percIcm.find(codigo);
  return p == percIcm.end() ? 0 : p->second;
}

void MemoriaLancamento::Movimentar(app::Registro& p, const std::string& cod, std::string_view digitoCFOP,
                                   const nfe::DataHora& dia, double quantidade) {
  // Any other digit, or an empty one, counts as a receipt.
  const bool saida = digitoCFOP == "5" || digitoCFOP == "6";
  const double saldo = F(produtos, p, "SALDO_ATU");
  produtos.Definir(p, "SALDO_ATU", Valor(saida ? saldo - quantidade : saldo + quantidade));

  // The ledger works on plain rows; what it changed goes back to the records.
  auto& registros = mvtoPorProduto[cod];
  std::vector<LinhaLivro> livro;
  livro.reserve(registros.size() + 1);
  for (const app::Registro* r : registros) {
    LinhaLivro l;
    if (const Valor data = mvto.Ler(*r, "DATA"); !data.Nulo()) l.data = app::ValorParaDataHora(data, loc);
    l.entrada = F(mvto, *r, "ENTRADA");
    l.saida = F(mvto, *r, "SAIDA");
    l.saldo = F(mvto, *r, "SALDO");
    livro.push_back(l);
  }
  // With balances of 10 on day 1 and 15 on day 3 (5 received), a receipt of 4 on day 2 adds a row
  // with balance 14 and raises day 3 to 19.
  LancarNoLivro(livro, dia, saida, quantidade);
  std::vector<app::Registro*> ordem;
  ordem.reserve(livro.size());
  std::size_t lido = 0;
  for (const LinhaLivro& l : livro) {
    if (l.nova) {
      app::Registro& novo = movimentos.emplace_back(mvto.Novo());
      mvto.Definir(novo, "DATA", Valor(dia));
      mvto.Definir(novo, "PRODUTO", Valor(cod));
      mvto.Definir(novo, "ENTRADA", Valor(l.entrada));
      mvto.Definir(novo, "SAIDA", Valor(l.saida));
      mvto.Definir(novo, "SALDO", Valor(l.saldo));
      mvto.Definir(novo, "AUXILIAR", Valor(std::string("S")));
      ordem.push_back(&novo);
      continue;
    }
    // LancarNoLivro inserts but never removes or reorders, so the rows not marked nova match
    // registros one by one, in order.
    app::Registro& r = *registros[lido++];
    if (l.alterada) {
      const bool doDia = l.data && *l.data == dia;
      if (doDia) {
        mvto.Definir(r, "ENTRADA", Valor(l.entrada));
        mvto.Definir(r, "SAIDA", Valor(l.saida));
        mvto.Definir(r, "AUXILIAR", Valor(std::string("S")));
      }
      mvto.Definir(r, "SALDO", Valor(l.saldo));
    }
    ordem.push_back(&r);
  }
  // The list now includes the new row in its place, so the next item of this product on the same
  // day adds to that row instead of creating another.
  registros = std::move(ordem);
}

}  // namespace importacao
