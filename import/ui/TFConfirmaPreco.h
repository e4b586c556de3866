#pragma once
// "Confirmação Preço Venda": the cost price the commit has just computed,
// the profit margin and the sales price of the product (bound to the data
// module's Produtos, left in its pending edit), and the suggested sales price
// the logic object computes. Enter acts as Tab; F5 copies the suggestion into
// the sales price; a "." typed in the sales price becomes the decimal mark.
// "Continuar" (and the close box) refuse a sales price of zero or less and
// ask before keeping one below the cost price.

#include <functional>

#include <QString>

#include "ui/DialogoCancelavel.h"

class QLabel;
class QPushButton;

namespace app {
class TDm;
}
namespace importacao {
class DialogoConfirmaPreco;
}

namespace ui {
class CampoDados;
}  // namespace ui

namespace importacao::ui {

class TFConfirmaPreco : public ::ui::DialogoCancelavel {
  Q_OBJECT
 public:
  // `dialogo` and `dm` must outlive the window.
  TFConfirmaPreco(DialogoConfirmaPreco& dialogo, app::TDm& dm, QWidget* pai = nullptr);

  ::ui::CampoDados* precoCusto() const { return custo_; }
  ::ui::CampoDados* margem() const { return margem_; }
  ::ui::CampoDados* precoVenda() const { return venda_; }
  QLabel* sugerido() const { return sugerido_; }
  QPushButton* continuar() const { return continuar_; }

 protected:
  void AoCancelar() override;  // "Cancelar", Escape, the close box
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  bool Tecla(QKeyEvent& evento, QWidget* alvo);
  void GravarEdicoes();
  // The price checks of the logic, asked before the dialog closes; false
  // (the focus back on the sales price) when the operator must change it.
  bool PrecoAceito();
  // The suggestion as money ("1.234,50").
  QString Sugerido() const;

  DialogoConfirmaPreco& dialogo_;
  ::ui::CampoDados* custo_;
  ::ui::CampoDados* margem_;
  ::ui::CampoDados* venda_;
  QLabel* sugerido_;
  QPushButton* continuar_;
  std::function<QString(const QString&)> dinheiro_;
};

}  // namespace importacao::ui
