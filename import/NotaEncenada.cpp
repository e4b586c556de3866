/*
 * Copies a dataset's rows into items that answer by column name, so later reads do not touch the
 * dataset. An item holds just its values, in field order; the typed getters all go through Valor,
 * which turns the name into a position in that list.
 */
#include "import/NotaEncenada.h"

#include "app/ConversaoValor.h"
#include "app/Conexao.h"
#include "nfe/Erro.h"

namespace importacao {

NotaEncenada NotaEncenada::Ler(app::ConjuntoDados& r) {
  // One name index and locale serve all the rows. Items share ownership, so an item copied out
  // still converts its values after the note is gone.
  auto colunas = std::make_shared<Item::Colunas>();
  colunas->loc = r.conexao().Localidade();
  for (int i = 0; i < r.FieldCount(); ++i) colunas->indice.emplace(r.Fields(i).FieldName(), static_cast<std::size_t>(i));
  NotaEncenada nota;
  for (r.First(); !r.Eof(); r.Next()) {
    Item& item = nota.itens_.emplace_back();
    item.colunas_ = colunas;
    item.valores_.reserve(static_cast<std::size_t>(r.FieldCount()));
    for (int i = 0; i < r.FieldCount(); ++i) item.valores_.push_back(r.Fields(i).AsValor());
  }
  r.First();
  return nota;
}

const app::Valor& NotaEncenada::Item::Valor(std::string_view campo) const {
  const auto i = colunas_->indice.find(campo);
  if (i == colunas_->indice.end()) throw nfe::Erro("Campo '" + std::string(campo) + "' não encontrado em ResultadoXML.");
  return valores_[i->second];
}

std::string NotaEncenada::Item::S(std::string_view campo) const {
  return app::ValorParaTexto(Valor(campo), colunas_->loc);
}
double NotaEncenada::Item::F(std::string_view campo) const { return app::ValorParaFloat(Valor(campo), colunas_->loc); }
nfe::Moeda NotaEncenada::Item::M(std::string_view campo) const {
  return app::ValorParaMoeda(Valor(campo), colunas_->loc);
}
bool NotaEncenada::Item::Nulo(std::string_view campo) const { return Valor(campo).Nulo(); }

}  // namespace importacao
