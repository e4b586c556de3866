/*
 * Keeps the DF-e options in a per-user INI file and offers them in two ways: as a lookup that
 * completes the environment, and as a dialog that edits them. Both use the environment variables'
 * names as keys, so what the dialog saves is what the lookup later finds. The environment wins
 * over the file, and the dialog lists the variables for which this happens. Saving first runs the
 * form's values through the program's own configuration reader, and writes only if it accepts
 * them.
 */
#include "dfe/ui/TFrmConfiguracaoDFe.h"

#include <map>
#include <mutex>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "dfe/Configuracao.h"
#include "ui/Aparencia.h"

namespace dfe::ui {
namespace {

using ::ui::Qs;
using ::ui::Us;

// Stored under the variable's own name: one list of names for both.
const char* const kVariaveis[] = {"KORVANE_DFE_CERTIFICADO", "KORVANE_DFE_CA",   "KORVANE_DFE_UF",
                                  "KORVANE_DFE_AMBIENTE",    "KORVANE_DFE_CNPJ", "KORVANE_DFE_CIENCIA_AUTOMATICA",
                                  "KORVANE_DFE_CONFIRMAR_AO_LANCAR"};

// A new object is made for each use, so a lookup made after the dialog has saved reads the new
// values and nobody has to be notified.
std::unique_ptr<QSettings> Preferencias() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvane"),
                                     QStringLiteral("dfe"));
}

// A key that is not there gives an empty text, which the callers treat as not configured.
QString Guardado(const char* variavel) { return Preferencias()->value(QString::fromLatin1(variavel)).toString(); }

}  // namespace

// The returned function may be copied, and its copies share one map and one mutex through the
// shared pointers; a mutex held by value could not be copied with it. An empty `ambiente` is
// accepted and leaves just the stored values.
std::function<const char*(const char*)> AmbienteComPreferencias(std::function<const char*(const char*)> ambiente) {
  // The texts handed out live as long as the lookup.
  auto guardados = std::make_shared<std::map<std::string, std::string>>();
  auto trava = std::make_shared<std::mutex>();
  return [ambiente = std::move(ambiente), guardados, trava](const char* nome) -> const char* {
    // Only null falls through to the file: a variable that is set but empty still wins over the
    // stored value.
    if (const char* v = ambiente ? ambiente(nome) : nullptr) return v;
    const std::string n = nome;
    bool nosso = false;
    for (const char* v : kVariaveis) nosso = nosso || n == v;
    // The password is never read from (nor written to) the settings file.
    if (!nosso) return nullptr;
    const QString valor = Guardado(nome);
    // Null, not an empty text, so that the reader applies its own default.
    if (valor.isEmpty()) return nullptr;
    std::lock_guard<std::mutex> t(*trava);
    // The map keeps its entries in place when others are added, so the pointer outlives lookups of
    // other names. Looking up the same name again assigns over its text, so a caller that needs
    // the old value for longer must copy it.
    return ((*guardados)[n] = Us(valor)).c_str();
  };
}

// The fields show what is stored, even where the environment overrides it. `ambiente` has to be
// the plain lookup: one already wrapped by AmbienteComPreferencias would make stored values appear
// as set in the environment.
TFrmConfiguracaoDFe::TFrmConfiguracaoDFe(std::function<const char*(const char*)> ambiente, QWidget* pai)
    : QDialog(pai), ambiente_(std::move(ambiente)) {
  setObjectName(QStringLiteral("TFrmConfiguracaoDFe"));
  setWindowTitle(QStringLiteral("Configuração das notas recebidas (DF-e)"));
  setFont(::ui::FonteJanela());

  certificado_ = new QLineEdit(Guardado("KORVANE_DFE_CERTIFICADO"), this);
  certificado_->setObjectName(QStringLiteral("certificado"));
  auto* procurar = new QToolButton(this);
  procurar->setText(QStringLiteral("..."));
  connect(procurar, &QToolButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado A1 da loja"), certificado_->text(),
                                                   QStringLiteral("Certificado A1 (*.pfx *.p12)"));
    // Cancelling the file dialog returns an empty text, and the path already typed is kept.
    if (!f.isEmpty()) certificado_->setText(f);
  });
  ca_ = new QLineEdit(Guardado("KORVANE_DFE_CA"), this);
  ca_->setObjectName(QStringLiteral("autoridades"));
  uf_ = new QComboBox(this);
  uf_->setObjectName(QStringLiteral("uf"));
  // Its data is empty, and Salvar takes the data and not the label, so choosing it removes the
  // stored state.
  uf_->addItem(QStringLiteral("(não enviar)"), QString());
  for (const char* s : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                        "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
    uf_->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
  // A stored "sp" selects SP; a value that is not in the list leaves the first item, which sends
  // no state.
  if (const int i = uf_->findData(Guardado("KORVANE_DFE_UF").toUpper()); i >= 0) uf_->setCurrentIndex(i);
  ambienteSefaz_ = new QComboBox(this);
  ambienteSefaz_->setObjectName(QStringLiteral("ambiente"));
  ambienteSefaz_->addItem(QStringLiteral("Homologação (testes)"), QStringLiteral("homologacao"));
  ambienteSefaz_->addItem(QStringLiteral("Produção"), QStringLiteral("producao"));
  // Any value but exactly "producao", a missing one included, shows the test environment, so
  // production has to be chosen on purpose.
  if (Guardado("KORVANE_DFE_AMBIENTE") == QStringLiteral("producao")) ambienteSefaz_->setCurrentIndex(1);
  cnpj_ = new QLineEdit(Guardado("KORVANE_DFE_CNPJ"), this);
  cnpj_->setObjectName(QStringLiteral("cnpj"));
  cnpj_->setPlaceholderText(QStringLiteral("o do certificado"));
  ciencia_ = new QCheckBox(QStringLiteral("Registrar a Ciência da Operação dos resumos novos a cada consulta"), this);
  // The two boxes have opposite defaults: with nothing stored, this one is off because it needs
  // "sim", and the next one is on because only "nao" clears it.
  ciencia_->setChecked(Guardado("KORVANE_DFE_CIENCIA_AUTOMATICA") == QStringLiteral("sim"));
  confirmar_ = new QCheckBox(QStringLiteral("Enviar a Confirmação da Operação ao lançar a nota"), this);
  confirmar_->setChecked(Guardado("KORVANE_DFE_CONFIRMAR_AO_LANCAR") != QStringLiteral("nao"));

  mensagem_ = new QLabel(this);
  mensagem_->setObjectName(QStringLiteral("mensagem"));
  mensagem_->setWordWrap(true);
  // What the environment sets wins over what is stored here: said, not hidden.
  QStringList sobrepostos;
  // Tests for null as the lookup does, so a variable set to an empty text is listed too: it does
  // override the file.
  for (const char* v : kVariaveis)
    if (ambiente_ && ambiente_(v)) sobrepostos << QString::fromLatin1(v);
  mensagem_->setText(
      QStringLiteral("Gravada só nesta estação. A senha do certificado nunca é gravada.") +
      (sobrepostos.isEmpty() ? QString()
                             : QStringLiteral("\nDefinidas no ambiente, valem sobre estas: ") + sobrepostos.join(", ")));

  gravar_ = new QPushButton(QStringLiteral("Gravar"), this);
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  // Without this, Enter pressed in a field would trigger one of the buttons, and could save or
  // close the dialog halfway through typing.
  gravar_->setAutoDefault(false);
  cancelar->setAutoDefault(false);
  connect(gravar_, &QPushButton::clicked, this, &TFrmConfiguracaoDFe::Salvar);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* linhaCertificado = new QHBoxLayout;
  linhaCertificado->addWidget(certificado_, 1);
  linhaCertificado->addWidget(procurar);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Certificado (.pfx):"), linhaCertificado);
  form->addRow(QStringLiteral("&Autoridades (PEM):"), ca_);
  form->addRow(QStringLiteral("&UF:"), uf_);
  form->addRow(QStringLiteral("A&mbiente:"), ambienteSefaz_);
  form->addRow(QStringLiteral("C&NPJ:"), cnpj_);
  form->addRow(QString(), ciencia_);
  form->addRow(QString(), confirmar_);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(gravar_);
  botoes->addWidget(cancelar);
  // Installing this layout on the dialog gives it ownership of the nested ones, which were created
  // without a parent.
  auto* geral = new QVBoxLayout(this);
  geral->addLayout(form);
  geral->addWidget(mensagem_);
  geral->addLayout(botoes);
}

// Writes all the options or, when the check refuses one, none of them. The dialog stays open after
// a failure, with what was typed still in its fields.
void TFrmConfiguracaoDFe::Salvar() {
  // The map must outlive the check below, which hands out pointers into its texts.
  const std::map<std::string, std::string> valores = {
      {"KORVANE_DFE_CERTIFICADO", Us(certificado_->text().trimmed())},
      {"KORVANE_DFE_CA", Us(ca_->text().trimmed())},
      {"KORVANE_DFE_UF", Us(uf_->currentData().toString())},
      {"KORVANE_DFE_AMBIENTE", Us(ambienteSefaz_->currentData().toString())},
      {"KORVANE_DFE_CNPJ", Us(cnpj_->text().trimmed())},
      {"KORVANE_DFE_CIENCIA_AUTOMATICA", ciencia_->isChecked() ? "sim" : "nao"},
      {"KORVANE_DFE_CONFIRMAR_AO_LANCAR", confirmar_->isChecked() ? "sim" : "nao"}};
  // Checked as the program will read them: a bad CNPJ or state is said now.
  try {
    // No arguments are passed and the environment is not consulted, so the form's values are
    // checked even where a variable hides them. Empty fields are given as null, just as they will
    // look once removed from the file.
    LerConfiguracao({}, [&](const char* nome) -> const char* {
      const auto i = valores.find(nome);
      return i == valores.end() || i->second.empty() ? nullptr : i->second.c_str();
    });
  } catch (const std::exception& e) {
    mensagem_->setText(QStringLiteral("Nada gravado: ") + Qs(e.what()));
    mensagem_->setStyleSheet(QStringLiteral("color: #a00000;"));
    return;
  }
  auto p = Preferencias();
  for (const auto& [nome, valor] : valores) {
    // An emptied field removes its key, so that the default applies again on the next read.
    if (valor.empty()) p->remove(QString::fromStdString(nome));
    else p->setValue(QString::fromStdString(nome), Qs(valor));
  }
  // Forces the write now. Left to the destructor, a read-only file or a full disk would go
  // unnoticed and the dialog would close as if it had saved.
  p->sync();
  if (p->status() != QSettings::NoError) {
    mensagem_->setText(QStringLiteral("Não foi possível gravar a configuração em ") + p->fileName() +
                       QStringLiteral("; verifique as permissões."));
    mensagem_->setStyleSheet(QStringLiteral("color: #a00000;"));
    return;
  }
  // Reached only after a successful write, so an accepted dialog tells its caller that the
  // settings are on disk.
  accept();
}

}  // namespace dfe::ui
