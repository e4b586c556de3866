#pragma once
// Edits bound to a field of a dataset's current row, as the windows use
// them: the text follows the row (closed or empty dataset: empty text),
// and what the operator types is written into the field when the edit is
// left (the dataset goes into edit mode first when it is only browsing).
// A text the field does not take (a letter in a number) is handed to the
// error callback, the field keeps its value and the edit keeps the focus.
// The dataset must outlive the widget.

#include <functional>
#include <optional>
#include <string>

#include <QComboBox>
#include <QLineEdit>

namespace app {
class ConjuntoDados;
}

namespace ui {

// Keeps a widget informed of a dataset's changes; undone on destruction.
class VinculoConjunto {
 public:
  VinculoConjunto(app::ConjuntoDados& conjunto, std::function<void()> aoMudar);
  ~VinculoConjunto();
  VinculoConjunto(const VinculoConjunto&) = delete;
  VinculoConjunto& operator=(const VinculoConjunto&) = delete;
  app::ConjuntoDados& conjunto() const { return conjunto_; }

 private:
  app::ConjuntoDados& conjunto_;
  int id_;
};

// The field's text in the current row; "" when the dataset is closed or
// empty, or the field does not exist.
std::string TextoDoCampo(app::ConjuntoDados& conjunto, const std::string& campo);
// Writes `texto` into the field, putting a browsing dataset into edit mode.
// Raises nfe::Erro (conversion, closed dataset).
void GravarNoCampo(app::ConjuntoDados& conjunto, const std::string& campo, const std::string& texto);

class CampoDados : public QLineEdit {
  Q_OBJECT
 public:
  CampoDados(app::ConjuntoDados& conjunto, std::string campo, QWidget* pai = nullptr);
  const std::string& Campo() const { return campo_; }
  void DefinirAoFalhar(std::function<void(const std::string&)> aoFalhar) { aoFalhar_ = std::move(aoFalhar); }
  // Shows the field's value again.
  void Mostrar();
  // How a read-only edit shows the value ("01127-010" for a CEP stored as
  // 1127010); the stored value does not change.
  void DefinirFormato(std::function<QString(const QString&)> formato) {
    formato_ = std::move(formato);
    Mostrar();
  }
  // An editable figure: shown with `formato` ("1.234,50") and what the
  // operator types read back by `leitura` into the field's own text
  // ("1.234,5" -> "1234,5"). A text left as it was shown writes nothing, so
  // decimals the format does not show are kept.
  void DefinirNumero(std::function<QString(const QString&)> formato, std::function<QString(const QString&)> leitura) {
    leitura_ = std::move(leitura);
    DefinirFormato(std::move(formato));
  }
  // Writes the typed text when it differs from the field's; false on failure.
  bool Gravar();

 protected:
  void focusOutEvent(QFocusEvent* evento) override;

 private:
  QString Exibido(const std::string& texto) const;

  VinculoConjunto vinculo_;
  std::string campo_;
  std::function<void(const std::string&)> aoFalhar_;
  std::function<QString(const QString&)> formato_;
  std::function<QString(const QString&)> leitura_;
  bool gravando_ = false;
  std::optional<QString> recusado_;  // the text the field last refused
};

// A drop-down of fixed items bound to a text field: shows the field's text,
// and choosing an item writes it into the field, then runs `aoEscolher`.
class ComboDados : public QComboBox {
  Q_OBJECT
 public:
  ComboDados(app::ConjuntoDados& conjunto, std::string campo, const QStringList& itens, QWidget* pai = nullptr);
  void DefinirAoEscolher(std::function<void(const QString&)> aoEscolher) { aoEscolher_ = std::move(aoEscolher); }
  void DefinirAoFalhar(std::function<void(const std::string&)> aoFalhar) { aoFalhar_ = std::move(aoFalhar); }
  void Mostrar();

 private:
  VinculoConjunto vinculo_;
  std::string campo_;
  std::function<void(const QString&)> aoEscolher_;
  std::function<void(const std::string&)> aoFalhar_;
  bool mostrando_ = false;
};

}  // namespace ui
