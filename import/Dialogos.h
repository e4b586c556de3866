#pragma once
// The two dialogs of the commit that work on the data module's datasets:
// "Cadastro Produto Novo" (the product just created or updated, with its tax
// row) and "Confirmação Preço Venda" (the cost just computed and the sales
// price). Each object serves one showing; the window calls its operations as
// the operator acts, and whatever is typed stays in the pending edits of
// Produtos and Trib for the caller to store.

#include <optional>
#include <string>
#include <string_view>

#include "app/Dm.h"
#include "import/Operador.h"
#include "import/RegrasDialogos.h"

namespace importacao {

// The lookup fields of "Cadastro Produto Novo".
enum class CampoLookup { Fornecedor, Grupo };

class DialogoCadastraProduto {
 public:
  static constexpr std::string_view kTitulo = "Cadastro Produto Novo";

  // `fornecedorInformado`: the supplier confirmed in the last "Cadastro
  // Produto Novo" of this booking (empty: none yet).
  DialogoCadastraProduto(app::TDm& dm, Operador& operador, std::string fornecedorInformado)
      : dm_(dm), operador_(operador), fornecedorInformado_(std::move(fornecedorInformado)) {}

  // On show: a supplier confirmed earlier in this commit replaces the one the
  // commit put into FORNECEDOR; the focus goes to "Grupo".
  void AoMostrar();

  // Leaving "Grupo" with `texto` typed: empty stays empty; otherwise the
  // padded code (000012 for 12) goes into GRUPO and must name a group, else
  // "Grupo Não Cadastrado!" is shown and the focus returns to the field.
  // Returns false when the field keeps the focus.
  bool SairGrupo(std::string_view texto);
  // Leaving "Fornecedor": always padded (empty gives 000000), then as above
  // with "Fornecedor Não Cadastrado!".
  bool SairFornecedor(std::string_view texto);

  // "Situação ICMS" changed to `item`; applied only while Trib is being
  // edited or inserted.
  void MudarSituacaoICMS(std::string_view item);

  // F2 in a lookup field makes its list drop down as the operator types;
  // closing the list switches that off. Opening a list orders the groups by
  // DESCRICAO and the suppliers by NOME.
  void TeclaF2(CampoLookup campo);
  void ListaAberta(CampoLookup campo);
  void ListaFechada(CampoLookup campo);
  bool AbreListaAoDigitar(CampoLookup campo) const;

  // "&Continuar (F5)": the "Fornecedor" field's text becomes
  // FornecedorInformado() and the window closes.
  void Continuar();
  // F5 anywhere is "Continuar"; returns true when the key was used.
  bool Tecla(int codigo);
  // The close box closes without touching FornecedorInformado().
  void FecharPelaCaixa() { fechado_ = true; }
  // "Cancelar" (also Escape and the close box of the real window): the
  // booking stops, nothing of it is stored.
  void Cancelar() { fechado_ = cancelado_ = true; }
  bool Cancelado() const { return cancelado_; }

  // Text shown by a lookup field (the bound field of Produtos).
  std::string TextoFornecedor() const;
  std::string TextoGrupo() const;
  bool Fechado() const { return fechado_; }
  std::string_view Foco() const { return foco_; }
  // The supplier the next "Cadastro Produto Novo" of the booking starts from.
  const std::string& FornecedorInformado() const { return fornecedorInformado_; }

 private:
  app::TDm& dm_;
  Operador& operador_;
  std::string fornecedorInformado_;
  bool fechado_ = false;
  bool cancelado_ = false;
  bool listaAutoFornecedor_ = false;
  bool listaAutoGrupo_ = false;
  std::string_view foco_;
};

class DialogoConfirmaPreco {
 public:
  static constexpr std::string_view kTitulo = "Confirmação Preço Venda";

  explicit DialogoConfirmaPreco(app::TDm& dm) : dm_(dm) {}

  // On show the suggested price is computed and the focus goes to the margin.
  void AoMostrar();
  // Leaving the margin field recomputes the suggested price.
  void SairMargem() { Recalcular(); }
  // The suggested price as shown: "0,00" until a positive margin gives one,
  // then cost + cost x margin / 100 as "#####0.00".
  const std::string& Sugerido() const { return sugerido_; }
  // F5 copies the shown suggestion into PRECO_VEND; returns true when used.
  bool Tecla(int codigo);
  // A character typed into the sales price field: "." becomes the locale's
  // decimal mark ("," in Brazil).
  char TeclaPrecoVenda(char c) const;
  // Checks of the sales price before the dialog closes: a price of zero or
  // less is refused (RecusaPreco gives the message; the dialog stays open on
  // the sales price); a price below the cost price needs the operator's
  // yes (PerguntaPreco gives the question). Both read the pending edit.
  std::optional<std::string> RecusaPreco() const;
  std::optional<std::string> PerguntaPreco() const;
  // "Continuar" and the close box both close, after the checks above; the
  // pending edit stays.
  void Continuar() { fechado_ = true; }
  void FecharPelaCaixa() { fechado_ = true; }
  // "Cancelar", Escape and the real window's close box: the booking stops
  // with nothing stored, and no price check runs.
  void Cancelar() { fechado_ = cancelado_ = true; }
  bool Cancelado() const { return cancelado_; }
  bool Fechado() const { return fechado_; }
  std::string_view Foco() const { return foco_; }

 private:
  void Recalcular();
  app::TDm& dm_;
  std::string sugerido_ = "0,00";
  bool fechado_ = false;
  bool cancelado_ = false;
  std::string_view foco_;
};

}  // namespace importacao
