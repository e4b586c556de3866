#include "ui/CampoDados.h"

#include <QFocusEvent>
#include <QTimer>

#include "app/Campo.h"
#include "app/ConjuntoDados.h"
#include "ui/Aparencia.h"
#include "nfe/Erro.h"

namespace ui {

VinculoConjunto::VinculoConjunto(app::ConjuntoDados& conjunto, std::function<void()> aoMudar) : conjunto_(conjunto) {
  id_ = conjunto_.Observar([f = std::move(aoMudar)](app::EventoConjunto) { f(); });
}

VinculoConjunto::~VinculoConjunto() { conjunto_.DeixarDeObservar(id_); }

std::string TextoDoCampo(app::ConjuntoDados& conjunto, const std::string& campo) {
  try {
    if (!conjunto.Active()) return {};
    // An empty dataset that is inserting still has a row being filled in, so only a browsing one
    // counts as blank.
    if (conjunto.State() == app::EstadoConjunto::Navegando && conjunto.IsEmpty()) return {};
    const auto c = conjunto.FindField(campo);
    return c ? c->AsString() : std::string();
  } catch (const nfe::Erro&) {
    return {};
  }
}

void GravarNoCampo(app::ConjuntoDados& conjunto, const std::string& campo, const std::string& texto) {
  if (conjunto.State() == app::EstadoConjunto::Navegando) conjunto.Edit();
  conjunto.FieldByName(campo).SetAsString(texto);
}

CampoDados::CampoDados(app::ConjuntoDados& conjunto, std::string campo, QWidget* pai)
    : QLineEdit(pai), vinculo_(conjunto, [this] { Mostrar(); }), campo_(std::move(campo)) {
  setObjectName(Qs(campo_));
  // Any change of text forgets the refusal, so a corrected value is tried again.
  connect(this, &QLineEdit::textChanged, this, [this] { recusado_.reset(); });
  Mostrar();
}

QString CampoDados::Exibido(const std::string& texto) const {
  const QString t = Qs(texto);
  // An edit shows the format only when it can read it back.
  return formato_ && (isReadOnly() || leitura_) && !t.isEmpty() ? formato_(t) : t;
}

void CampoDados::Mostrar() {
  // What the operator is typing stays until the edit is left.
  if (gravando_ || (hasFocus() && isModified())) return;
  const QString t = Exibido(TextoDoCampo(vinculo_.conjunto(), campo_));
  if (t == text()) return;
  setText(t);
  setCursorPosition(0);
}

bool CampoDados::Gravar() {
  if (isReadOnly() || !isEnabled()) return true;
  auto& c = vinculo_.conjunto();
  // The same refused text is reported once (leaving the edit and closing the
  // window both come here).
  if (recusado_ && *recusado_ == text()) return false;
  const std::string atual = TextoDoCampo(c, campo_);
  const std::string texto = Us(leitura_ ? leitura_(text()) : text());
  if (!c.Active() || texto == atual || (leitura_ && text() == Exibido(atual))) {
    setModified(false);
    if (leitura_ && !hasFocus()) Mostrar();  // "1234,5" left reads "1.234,50" again
    return true;
  }
  gravando_ = true;
  try {
    GravarNoCampo(c, campo_, texto);
    gravando_ = false;
    setModified(false);
    Mostrar();
    return true;
  } catch (const nfe::Erro& e) {
    gravando_ = false;
    recusado_ = text();
    if (aoFalhar_) aoFalhar_(e.what());
    // The field refused the text: back into the edit, as the binding would.
    QTimer::singleShot(0, this, [this] {
      setFocus(Qt::OtherFocusReason);
      selectAll();
    });
    return false;
  }
}

void CampoDados::focusOutEvent(QFocusEvent* evento) {
  QLineEdit::focusOutEvent(evento);
  // A message box over the window takes the focus too; the edit is not left then.
  if (evento->reason() == Qt::ActiveWindowFocusReason || evento->reason() == Qt::PopupFocusReason) return;
  Gravar();
}

ComboDados::ComboDados(app::ConjuntoDados& conjunto, std::string campo, const QStringList& itens, QWidget* pai)
    : QComboBox(pai), vinculo_(conjunto, [this] { Mostrar(); }), campo_(std::move(campo)) {
  setObjectName(Qs(campo_));
  addItems(itens);
  Mostrar();
  // activated fires for the operator's choice, not for setCurrentIndex.
  connect(this, &QComboBox::activated, this, [this](int indice) {
    if (mostrando_) return;
    const QString item = itemText(indice);
    try {
      if (vinculo_.conjunto().Active()) GravarNoCampo(vinculo_.conjunto(), campo_, Us(item));
    } catch (const nfe::Erro& e) {
      if (aoFalhar_) aoFalhar_(e.what());
      // Puts the field's real value back in place of the refused item.
      Mostrar();
      return;
    }
    if (aoEscolher_) aoEscolher_(item);
  });
}

void ComboDados::Mostrar() {
  mostrando_ = true;
  // A text that is not among the items gives index -1, which shows no selection.
  setCurrentIndex(findText(Qs(TextoDoCampo(vinculo_.conjunto(), campo_))));
  mostrando_ = false;
}

}  // namespace ui
