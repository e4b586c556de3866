#pragma once
// "Cadastro Produto Novo": the product record the commit has just created or
// updated, with its sales tax row, for the operator to complete. Fields are
// bound to the data module's Produtos and Trib; everything typed stays in
// their pending edits. The rules (code padding, the "Não Cadastrado!"
// checks, "Situação ICMS", F2 and F5) are the logic object's; this window
// lays out the form and forwards the operator's actions.
//
// Enter acts as Tab; F5 anywhere is "C&ontinuar (F5)". "&Cancelar", Escape
// and the close box stop the booking with nothing stored.

#include "ui/DialogoCancelavel.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace app {
class TDm;
}
namespace importacao {
class DialogoCadastraProduto;
}

namespace ui {
class CampoDados;
class ComboDados;
class EditLookup;
}  // namespace ui

namespace importacao::ui {

class TFCadastraProduto : public ::ui::DialogoCancelavel {
  Q_OBJECT
 public:
  // `dialogo` and `dm` must outlive the window.
  TFCadastraProduto(DialogoCadastraProduto& dialogo, app::TDm& dm, QWidget* pai = nullptr);

  ::ui::EditLookup* fornecedor() const { return fornecedor_; }
  ::ui::EditLookup* grupo() const { return grupo_; }
  ::ui::ComboDados* situacaoICMS() const { return situacaoICMS_; }
  ::ui::ComboDados* situacaoPisCofins() const { return situacaoPis_; }
  QPushButton* continuar() const { return continuar_; }

 protected:
  void AoCancelar() override;  // "Cancelar", Escape, the close box
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  bool Tecla(QKeyEvent& evento, QWidget* alvo);
  void SairLookup(::ui::EditLookup* campo);
  void Continuar();
  void GravarEdicoes();
  void MostrarLookups();

  DialogoCadastraProduto& dialogo_;
  app::TDm& dm_;
  ::ui::EditLookup* fornecedor_;
  ::ui::EditLookup* grupo_;
  ::ui::ComboDados* situacaoICMS_;
  ::ui::ComboDados* situacaoPis_;
  QPushButton* continuar_;
  bool saindo_ = false;  // a lookup's leave check is running (its message takes the focus)
};

}  // namespace importacao::ui
