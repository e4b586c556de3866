#pragma once
// The DF-e settings of this workstation (certificate file, CA bundle, UF,
// environment, CNPJ, automatic Ciência and Confirmação), kept in Qt's
// settings file of the user ("korvane/dfe.ini"). What the command line
// ("--dfe-...") and the environment ("KORVANE_DFE_...") say still wins: the
// stored values only fill what they leave unset. The certificate's password
// is never among them.

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dfe::ui {

// A variable lookup (as dfe::LerConfiguracao takes it): `ambiente` first,
// then the value stored on this workstation for that variable; null when
// neither has one.
std::function<const char*(const char*)> AmbienteComPreferencias(std::function<const char*(const char*)> ambiente);

class TFrmConfiguracaoDFe : public QDialog {
  Q_OBJECT
 public:
  // `ambiente` is the process's environment (to say what overrides the
  // stored values).
  explicit TFrmConfiguracaoDFe(std::function<const char*(const char*)> ambiente, QWidget* pai = nullptr);

  QLineEdit* Certificado() const { return certificado_; }
  QLineEdit* Autoridades() const { return ca_; }
  QComboBox* Uf() const { return uf_; }
  QComboBox* AmbienteSefaz() const { return ambienteSefaz_; }
  QLineEdit* Cnpj() const { return cnpj_; }
  QCheckBox* CienciaAutomatica() const { return ciencia_; }
  QCheckBox* ConfirmarAoLancar() const { return confirmar_; }
  QPushButton* Gravar() const { return gravar_; }
  QLabel* Mensagem() const { return mensagem_; }

 private:
  // Checks the values as the program would read them and stores them.
  void Salvar();

  std::function<const char*(const char*)> ambiente_;
  QLineEdit* certificado_ = nullptr;
  QLineEdit* ca_ = nullptr;
  QComboBox* uf_ = nullptr;
  QComboBox* ambienteSefaz_ = nullptr;
  QLineEdit* cnpj_ = nullptr;
  QCheckBox* ciencia_ = nullptr;
  QCheckBox* confirmar_ = nullptr;
  QPushButton* gravar_ = nullptr;
  QLabel* mensagem_ = nullptr;
};

}  // namespace dfe::ui
