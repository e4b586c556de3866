// The DF-e settings dialog through its widgets: values checked before they
// are stored, stored per workstation in Qt's settings file, the password
// never among them, and the command line and the environment still winning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "dfe/Configuracao.h"
#include "dfe/ui/TFrmConfiguracaoDFe.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(ConfiguracaoDFe, GravaNestaEstacaoSemSenhaEOAmbienteVence) {
  QTemporaryDir pasta;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pasta.path());
  const QString arquivo = pasta.path() + "/korvane/dfe.ini";

  std::map<std::string, std::string> ambiente = {{"KORVANE_DFE_SENHA", "segredo-da-loja"}};
  auto ler = [&](const char* nome) -> const char* {
    const auto i = ambiente.find(nome);
    return i == ambiente.end() ? nullptr : i->second.c_str();
  };
  {
    dfe::ui::TFrmConfiguracaoDFe dialogo(ler);
    dialogo.show();
    QTest::keyClicks(dialogo.Certificado(), "/dados/loja.pfx");
    dialogo.Uf()->setCurrentIndex(dialogo.Uf()->findData("SP"));
    dialogo.AmbienteSefaz()->setCurrentIndex(dialogo.AmbienteSefaz()->findData("producao"));
    QTest::keyClicks(dialogo.Cnpj(), "12.345");
    dialogo.ConfirmarAoLancar()->setChecked(false);
    dialogo.Gravar()->click();
    // A bad CNPJ: said, nothing stored.
    EXPECT_THAT(dialogo.Mensagem()->text().toStdString(), HasSubstr("Nada gravado: CNPJ inválido"));
    EXPECT_FALSE(QFile::exists(arquivo));
    dialogo.Cnpj()->clear();
    dialogo.Gravar()->click();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
  }
  ASSERT_TRUE(QFile::exists(arquivo));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string conteudo = f.readAll().toStdString();
  EXPECT_THAT(conteudo, HasSubstr("/dados/loja.pfx"));
  EXPECT_THAT(conteudo, Not(HasSubstr("segredo-da-loja")));
  EXPECT_THAT(conteudo, Not(HasSubstr("SENHA")));

  // Read back through the program's lookup.
  auto cfg = dfe::LerConfiguracao({}, dfe::ui::AmbienteComPreferencias(ler));
  EXPECT_EQ(cfg.certificado, "/dados/loja.pfx");
  EXPECT_EQ(cfg.uf, "35");
  EXPECT_EQ(cfg.ambiente, dfe::Ambiente::Producao);
  EXPECT_FALSE(cfg.confirmarAoLancar);
  // The environment wins over the stored value, the command line over both.
  ambiente["KORVANE_DFE_AMBIENTE"] = "homologacao";
  EXPECT_EQ(dfe::LerConfiguracao({}, dfe::ui::AmbienteComPreferencias(ler)).ambiente, dfe::Ambiente::Homologacao);
  EXPECT_EQ(dfe::LerConfiguracao({"--dfe-ambiente=producao"}, dfe::ui::AmbienteComPreferencias(ler)).ambiente,
            dfe::Ambiente::Producao);
  // A password written into the file by hand is not read from it.
  QSettings(QSettings::IniFormat, QSettings::UserScope, "korvane", "dfe").setValue("KORVANE_DFE_SENHA", "escrita");
  ambiente.erase("KORVANE_DFE_SENHA");
  EXPECT_EQ(dfe::ui::AmbienteComPreferencias(ler)("KORVANE_DFE_SENHA"), nullptr);

  // Opened again, the dialog shows what is stored and what the environment overrides.
  dfe::ui::TFrmConfiguracaoDFe outra(ler);
  EXPECT_EQ(outra.Certificado()->text(), "/dados/loja.pfx");
  EXPECT_EQ(outra.AmbienteSefaz()->currentData().toString(), "producao");
  EXPECT_FALSE(outra.ConfirmarAoLancar()->isChecked());
  EXPECT_THAT(outra.Mensagem()->text().toStdString(), HasSubstr("KORVANE_DFE_AMBIENTE"));
}

}  // namespace
