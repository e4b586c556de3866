/*
 * Checks, one at a time, the functions that take the page's text apart and turn its cells into
 * values. Line breaks become the separator "|&|", a heading cuts the text into sections, and a
 * label gives the value up to the next separator or a fixed number of characters. The conversions
 * come in two kinds: strict ones raise nfe::ErroConversao, tolerant ones answer zero, an empty
 * date or no value. Callers depend on that difference, so each test fixes which kind a function
 * is.
 */
#include "portal/PaginaPortal.h"

#include <gtest/gtest.h>

#include <string>

#include "nfe/Erro.h"

namespace portal {
namespace {

TEST(TextoEmCelulas, CadaQuebraDeLinhaViraSeparador) {
  // "\r\n" counts as one break and gives one separator; a "\r" on its own is no break and stays in
  // the cell.
  EXPECT_EQ(TextoEmCelulas("a\r\nb\nc\rd\r\n"), "a|&|b|&|c\rd|&|");
  EXPECT_EQ(TextoEmCelulas(""), "");
}

TEST(CortarSecao, SeparaOTextoNoPrimeiroTitulo) {
  const std::string texto = "cabeçalho|&|DADOS DO EMITENTE|&|x|&|Dados do Emitente|&|y";
  // Both views point into texto, which has to outlive them.
  std::string_view resto = texto, antes;
  // resto is input and output at once, so the function must not write it before it has finished
  // reading. The heading matches without regard to case or outer spaces, and the rest begins with
  // the heading itself, as the page wrote it.
  EXPECT_TRUE(CortarSecao("  Dados do Emitente ", resto, resto, antes));
  EXPECT_EQ(antes, "cabeçalho|&|");
  EXPECT_EQ(resto, "DADOS DO EMITENTE|&|x|&|Dados do Emitente|&|y");

  // A missing heading leaves the rest where it was and nothing before it.
  EXPECT_FALSE(CortarSecao("Totais", resto, resto, antes));
  EXPECT_EQ(antes, "");
  EXPECT_EQ(resto, "DADOS DO EMITENTE|&|x|&|Dados do Emitente|&|y");
}

TEST(ValorDoRotulo, LeOValorDaCelulaOuOsCaracteresPedidos) {
  struct Caso {
    std::string texto, rotulo;
    // Zero reads up to the next separator and gives nothing if there is none. A positive length
    // counts characters, takes what is left when the text is shorter, and is trimmed: three
    // characters of "00 - Tributada" are "00 ", returned as "00".
    int comprimento;
    std::string esperado;
  };
  const Caso casos[] = {
      {"Modelo55|&|Número 123 |&|Série1", "Número", 0, "123"},
      {"x|&|NOME FANTASIAALFA|&|", "Nome Fantasia", 0, "ALFA"},  // a-z case ignored
      {"Número1|&|Número2|&|", "Número", 0, "1"},                 // first occurrence
      {"Chassi do veículo 9C2KC|&|", "Chassi do veículo ", 0, "9C2KC"},
      {"Número123", "Número", 0, ""},  // no separator after the value
      {"Série1|&|", "Número", 0, ""},
      {"Município3550308 - SAO PAULO|&|", "Município", 7, "3550308"},
      {"Município3550308 - SAO PAULO|&|", "Município", 2, "35"},
      // Fixed lengths count characters: three accented letters are three.
      {"Tipoçãé|&|", "Tipo", 3, "çãé"},
      {"Processo0", "Processo", 5, "0"},  // shorter at the end of the text
      {"Tributação do ICMS00 - Tributada|&|", "Tributação do ICMS", 3, "00"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ValorDoRotulo(c.texto, c.rotulo, c.comprimento), c.esperado) << c.texto << " / " << c.rotulo;
}

TEST(NumeroDaPagina, LeNumerosBrasileiros) {
  struct Caso {
    std::string texto;
    double esperado;
  };
  // The dot only groups thousands, so "1.000" is 1000. A text that is not wholly a number gives 0,
  // including "inf" and "nan", which the C library's parsers would accept.
  const Caso casos[] = {
      {"1.234,56", 1234.56}, {"9.500,0000000000", 9500}, {" 7,20 ", 7.2}, {"-0,5", -0.5},
      {"1.000", 1000},        {"33,3333333333", 33.3333333333},
      {"", 0}, {"R$ 10,00", 0}, {"12,5%", 0}, {"inf", 0}, {"nan", 0}, {",", 0}, {"1,2,3", 0},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(NumeroDaPagina(c.texto), c.esperado) << c.texto;
}

TEST(ValorOuAlternativa, UsaAAlternativaSoParaValorVazio) {
  // The second argument wins, trimmed, unless it is blank; the first is what remains then.
  EXPECT_EQ(ValorOuAlternativa("12345678909", " 11222333000181 "), "11222333000181");
  EXPECT_EQ(ValorOuAlternativa("12345678909", "  "), "12345678909");
}

TEST(Inteiros, EstritoLevantaEComumDaZero) {
  EXPECT_EQ(ComoInteiro(" 2015 "), 2015);
  EXPECT_EQ(ComoInteiro("20a"), 0);
  EXPECT_EQ(ComoInteiro("99999999999"), 0);  // does not fit
  EXPECT_EQ(InteiroEstrito("-7"), -7);
  // The message is compared as well, because it quotes the refused text; EXPECT_THROW alone would
  // check just the type.
  try {
    InteiroEstrito("");
    FAIL() << "texto vazio não é inteiro";
  } catch (const nfe::ErroConversao& e) {
    EXPECT_STREQ(e.what(), "'' não é um valor inteiro válido");
  }
  EXPECT_THROW(InteiroEstrito("2O15"), nfe::ErroConversao);
}

TEST(DividirEndereco, CortaNaPrimeiraVirgula) {
  struct Caso {
    std::string endereco, xLgr, nro;
  };
  // The limit of 30 characters also applies after a comma and counts the leading space: one space
  // and 29 digits remain in the "RUA A" case.
  const Caso casos[] = {
      {"Rua das Flores, 123", "Rua das Flores", " 123"},
      {"AVENIDA BRASIL, 500, LOJA 2", "AVENIDA BRASIL", " 500, LOJA 2"},
      {"RUA XV, 12,", "RUA XV", " 12"},  // a comma that ends the number goes
      // Without a comma: no street, the first 30 characters (not bytes) as number.
      {"ESTRADA DA CHÁCARA BOA VISTA KM 12 LOTE 7", "", "ESTRADA DA CHÁCARA BOA VISTA K"},
      {"RUA A, 1234567890123456789012345678901234", "RUA A", " 12345678901234567890123456789"},
      {"", "", ""},
  };
  for (const Caso& c : casos) {
    const Endereco e = DividirEndereco(c.endereco);
    EXPECT_EQ(e.xLgr, c.xLgr) << c.endereco;
    EXPECT_EQ(e.nro, c.nro) << c.endereco;
  }
}

TEST(Datas, DataDeEmissaoEstritaEAutorizacaoTolerante) {
  const auto partes = [](nfe::DataHora d) {
    const auto p = d.Partes();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
    return std::string(buf);
  };
  // Only the date at the start is read; the time and zone after it are dropped.
  EXPECT_EQ(partes(DataDeEmissao("16/03/2015 10:20:30-03:00")), "2015-03-16 00:00:00");
  EXPECT_TRUE(DataDeEmissao("").Vazia());
  EXPECT_THROW(DataDeEmissao("2015-03-16"), nfe::ErroConversao);
  // Day and month are checked against the calendar, not just their range.
  EXPECT_THROW(DataDeEmissao("30/02/2015"), nfe::ErroConversao);

  EXPECT_EQ(partes(DataHoraDaPagina("16/03/2015 às 10:25:40-03:00")), "2015-03-16 10:25:40");
  EXPECT_EQ(partes(DataHoraDaPagina("05/11/2013")), "2013-11-05 00:00:00");
  EXPECT_TRUE(DataHoraDaPagina("").Vazia());
  // The same kind of impossible date that DataDeEmissao refuses gives an empty date here.
  EXPECT_TRUE(DataHoraDaPagina("31/02/2015 10:00:00").Vazia());
  EXPECT_TRUE(DataHoraDaPagina("Protocolo").Vazia());

  EXPECT_EQ(partes(*DataDaPagina(" 15/04/2015 ")), "2015-04-15 00:00:00");
  EXPECT_FALSE(DataDaPagina("15/13/2015").has_value());
}

}  // namespace
}  // namespace portal
