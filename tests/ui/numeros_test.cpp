// Figures as the operator reads them, on a machine left in the C locale (the
// test runs under LC_ALL=C, with Qt's default locale English on top): the
// program's setting still gives Brazilian figures.
#include <clocale>

#include <QLocale>
#include <gtest/gtest.h>

#include "nfe/Localidade.h"
#include "ui/Numeros.h"

using namespace ui;

namespace {

class Numeros : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
  // What the program uses when nothing is configured.
  const nfe::Localidade loc = nfe::Localidade::DaConfiguracao(nullptr);
};

TEST_F(Numeros, DinheiroComDuasCasas) {
  struct Caso {
    nfe::Moeda valor;
    const char* texto;
  };
  const Caso casos[] = {
      {nfe::Moeda(5780), "5.780,00"},       {nfe::Moeda(238643.07), "238.643,07"},
      {nfe::Moeda(84.9), "84,90"},          {nfe::Moeda::DeBruto(26750), "2,68"},  // half away from zero, exactly
      {nfe::Moeda(-1234567.891), "-1.234.567,89"}, {nfe::Moeda(0), "0,00"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoDinheiro(c.valor, loc).toStdString(), c.texto);
}

TEST_F(Numeros, QuantidadesComAsCasasQueTemNoMinimoDuas) {
  struct Caso {
    double valor;
    const char* texto;
  };
  const Caso casos[] = {
      {12, "12,00"},         {15.001, "15,001"},     {13.03902, "13,03902"}, {30.3, "30,30"},
      {138.3, "138,30"},     {1234.5, "1.234,50"},   {0.0000000001, "0,0000000001"},
      {1.005 * 3, "3,015"},  // binary noise is not a digit of the invoice
  };
  for (const auto& c : casos) EXPECT_EQ(TextoQuantidade(c.valor, loc).toStdString(), c.texto) << c.valor;
}

TEST_F(Numeros, FormatosDoTextoDoCampo) {
  struct Caso {
    const char* campo;
    const char* dinheiro;
    const char* quantidade;
  };
  const Caso casos[] = {
      {"5780", "5.780,00", "5.780,00"},
      {"238643,07", "238.643,07", "238.643,07"},
      {"13,03902", "13,04", "13,03902"},
      {"-2,675", "-2,68", "-2,675"},
      {"1E-6", "0,00", "0,000001"},
      {"doze", "doze", "doze"},  // not a number: shown as it is
  };
  const auto dinheiro = FormatoDinheiro(loc);
  const auto quantidade = FormatoQuantidade(loc);
  for (const auto& c : casos) {
    EXPECT_EQ(dinheiro(QString::fromUtf8(c.campo)).toStdString(), c.dinheiro) << c.campo;
    EXPECT_EQ(quantidade(QString::fromUtf8(c.campo)).toStdString(), c.quantidade) << c.campo;
  }
}

}  // namespace

namespace {

TEST_F(Numeros, DigitadoVoltaSemSeparadorDeMilhar) {
  struct Caso {
    const char* digitado;
    const char* campo;
  };
  const Caso casos[] = {
      {"1.234,5", "1234,5"},      {"1234,5", "1234,5"},          {"1.234.567,891", "1234567,891"},
      {"1.234", "1234"},          {"-1.234,50", "-1234,50"},     {" 138,30 ", "138,30"},
      {"12.5", "12,5"},           {"0.25", "0,25"},              {"5.780,00", "5780,00"},
      // Not a figure with thousands: left for the field to refuse.
      {"1.23,4", "1.23,4"},       {"1,234,5", "1,234,5"},        {"12,3.456", "12,3.456"},
      {"1.2.3", "1.2.3"},         {"doze", "doze"},              {"", ""},
  };
  const auto ler = LeituraNumero(loc);
  for (const auto& c : casos) EXPECT_EQ(ler(QString::fromUtf8(c.digitado)).toStdString(), c.campo) << c.digitado;
  // What the formats show reads back as the same value.
  for (const char* campo : {"5780", "138,3", "15,001", "1234567,5"})
    EXPECT_EQ(ler(FormatoQuantidade(loc)(QString::fromUtf8(campo))), FormatoQuantidade(loc)(QString::fromUtf8(campo)).remove('.'))
        << campo;
}

}  // namespace
