// Access keys, check digits, document and code checks, and the states'
// UTC offsets.
#include <gtest/gtest.h>

#include "nfe/Funcoes.h"

using namespace nfe;

namespace {
DataHora DH(int a, int m, int d, int h = 0, int mi = 0, int s = 0) { return *DataHora::DePartes(a, m, d, h, mi, s); }

// 35 1503 12345678000195 55 001 000000123 1 00000001, check digit 2.
constexpr const char* kChave = "35150312345678000195550010000001231000000012";
}  // namespace

TEST(UF, TabelaDeEstados) {
  EXPECT_EQ(SiglaDaUF(35), "SP");
  EXPECT_EQ(SiglaDaUF(12), "AC");
  EXPECT_EQ(SiglaDaUF(53), "DF");
  EXPECT_EQ(SiglaDaUF(90), "DF");
  EXPECT_EQ(SiglaDaUF(91), "DF");
  EXPECT_EQ(SiglaDaUF(99), "");
  EXPECT_EQ(SiglaDaUF(0), "");
  EXPECT_EQ(CodigoDaUF("SP"), 35);
  EXPECT_EQ(CodigoDaUF("DF"), 53);
  EXPECT_EQ(CodigoDaUF("TO"), 17);
  EXPECT_EQ(CodigoDaUF("EX"), 0);
  EXPECT_EQ(CodigoDaUF("sp"), 0);
  EXPECT_EQ(CodigoDaUF(""), 0);
  EXPECT_TRUE(UFCodigoValido(91));
  EXPECT_FALSE(UFCodigoValido(10));
  EXPECT_TRUE(UFSiglaValida("EX"));
  EXPECT_TRUE(UFSiglaValida("RR"));
  EXPECT_FALSE(UFSiglaValida("rr"));
  EXPECT_FALSE(UFSiglaValida("XX"));
}

TEST(Chave, MontaComCNPJECPF) {
  const DataHora marco2015 = DH(2015, 3, 10, 14, 30);
  EXPECT_EQ(MontarChaveNFe(35, 1, 55, 1, 123, 1, marco2015, "12.345.678/0001-95"), std::string("NFe") + kChave);
  // A CPF goes after three zeros (see ChavesNumericasAlfanumericasEDeCPF).
  EXPECT_EQ(MontarChaveNFe(35, 1, 55, 1, 123, 1, marco2015, "123.456.789-09"),
            "NFe35150300012345678909550010000001231000000015");
  // -2 means code 0; -1 derives it from the number.
  EXPECT_EQ(MontarChaveNFe(35, -2, 55, 1, 123, 1, marco2015, "12345678000195")->substr(38, 8), "00000000");
  EXPECT_EQ(MontarChaveNFe(35, -1, 55, 1, 123, 1, marco2015, "12345678000195")->substr(38, 8),
            ZerosAEsquerda(CodigoNumericoDoNumero(123), 8));
  // 0 draws a random code in 1..99999998; the key is valid either way.
  const auto aleatoria = MontarChaveNFe(35, 0, 55, 1, 123, 1, marco2015, "12345678000195");
  ASSERT_TRUE(aleatoria);
  EXPECT_NE(aleatoria->substr(38, 8), "00000000");
  EXPECT_TRUE(ChaveValida(*aleatoria));
  // Fields that cannot make 43 digits give no key.
  EXPECT_FALSE(MontarChaveNFe(35, 1, 55, 1, -123, 1, marco2015, "12345678000195"));
  EXPECT_FALSE(MontarChaveNFe(35, -3, 55, 1, 123, 1, marco2015, "12345678000195"));
}

// Every CNPJ and key below has its check digits worked out by hand. A
// character counts as its ASCII code minus 48: digits keep their value,
// A=17 B=18 C=19 D=20 E=21 ... N=30 ... Z=42.
//
// CNPJ 12ABC34501DE35 (the Federal Revenue's own example):
//   first digit, weights 5 4 3 2 9 8 7 6 5 4 3 2 over 1 2 A B C 3 4 5 0 1 D E:
//   1*5 + 2*4 + 17*3 + 18*2 + 19*9 + 3*8 + 4*7 + 5*6 + 0*5 + 1*4 + 20*3 + 21*2
//   = 5+8+51+36+171+24+28+30+0+4+60+42 = 459; 459 mod 11 = 8; 11-8 = 3.
//   second digit, weights 6 5 4 3 2 9 8 7 6 5 4 3 2 over the 12 and the 3:
//   6+10+68+54+38+27+32+35+0+5+80+63+6 = 424; 424 mod 11 = 6; 11-6 = 5.
// CNPJ 1A2B3C4D000179:
//   1*5 + 17*4 + 2*3 + 18*2 + 3*9 + 19*8 + 4*7 + 20*6 + 0+0+0 + 1*2
//   = 5+68+6+36+27+152+28+120+2 = 444; 444 mod 11 = 4; 11-4 = 7.
//   1*6 + 17*5 + 2*4 + 18*3 + 3*2 + 19*9 + 4*8 + 20*7 + 0+0+0 + 1*3 + 7*2
//   = 6+85+8+54+6+171+32+140+3+14 = 519; 519 mod 11 = 2; 11-2 = 9.
// CNPJ 12NFE345000194 (holds "NFE", which no prefix removal may touch):
//   1*5 + 2*4 + 30*3 + 22*2 + 21*9 + 3*8 + 4*7 + 5*6 + 0+0+0 + 1*2
//   = 5+8+90+44+189+24+28+30+2 = 420; 420 mod 11 = 2; 11-2 = 9.
//   1*6 + 2*5 + 30*4 + 22*3 + 21*2 + 3*9 + 4*8 + 5*7 + 0+0+0 + 1*3 + 9*2
//   = 6+10+120+66+42+27+32+35+3+18 = 359; 359 mod 11 = 7; 11-7 = 4.
//
// Key check digit, weights 4 3 2 9 8 7 6 5 4 3 2 9 8 ... over 43 characters.
// 35 2607 12ABC34501DE35 55 001 000000123 1 00000001:
//   positions 1-6:   3*4 + 5*3 + 2*2 + 6*9 + 0*8 + 7*7 = 134
//   positions 7-20:  1*6 + 2*5 + 17*4 + 18*3 + 19*2 + 3*9 + 4*8 + 5*7 + 0*6
//                    + 1*5 + 20*4 + 21*3 + 3*2 + 5*9 = 469
//   positions 21-43: 5*8 + 5*7 + 1*4 + 1*5 + 2*4 + 3*3 + 1*2 + 1*2 = 105
//   134 + 469 + 105 = 708; 708 mod 11 = 4; 11-4 = 7.
// 35 1503 000 12345678909 55 001 000000123 1 00000001 (issuer with a CPF):
//   positions 1-6:   3*4 + 5*3 + 1*2 + 5*9 + 0*8 + 3*7 = 95
//   positions 7-20:  0*6 + 0*5 + 0*4 + 1*3 + 2*2 + 3*9 + 4*8 + 5*7 + 6*6
//                    + 7*5 + 8*4 + 9*3 + 0*2 + 9*9 = 312
//   positions 21-43: 105 (as above)
//   95 + 312 + 105 = 512; 512 mod 11 = 6; 11-6 = 5.
// The same with the invalid CPF 12345678900: positions 7-20 lose 9*9, so
// 512 - 81 = 431; 431 mod 11 = 2; 11-2 = 9 (a right key digit, a wrong CPF).
// 35 1503 12NFE345000194 55 001 000000123 1 00000001:
//   positions 1-6:   95 (as above)
//   positions 7-20:  1*6 + 2*5 + 30*4 + 22*3 + 21*2 + 3*9 + 4*8 + 5*7 + 0*6
//                    + 0*5 + 0*4 + 1*3 + 9*2 + 4*9 = 395
//   positions 21-43: 105
//   95 + 395 + 105 = 595; 595 mod 11 = 1, so the digit is 0.
TEST(Documentos, CNPJNumericoEAlfanumerico) {
  struct Caso {
    std::string cnpj;
    bool valido;
    std::string caractere;  // CaractereInvalidoNoCNPJ(cnpj, "CNPJ do emitente")
  };
  const Caso casos[] = {
      {"12345678000195", true, ""},
      {"00000000000000", true, ""},
      {"12345678000196", false, ""},
      {"12ABC34501DE35", true, ""},
      {"1A2B3C4D000179", true, ""},
      {"12NFE345000194", true, ""},
      {"12ABC34501DE36", false, ""},  // second check digit off by one
      {"12ABC34501DF35", false, ""},  // a letter changed: check digits no longer match
      {"12ABC34501DE3", false, ""},   // 13 characters
      {"12abc34501de35", false,
       "CNPJ do emitente \"12abc34501de35\": a letra \"a\" na posição 3 está em minúscula; as letras do CNPJ são "
       "maiúsculas"},
      {"12ABC34501DEA5", false,
       "CNPJ do emitente \"12ABC34501DEA5\": a letra \"A\" na posição 13 está entre os dígitos verificadores; as "
       "posições 13 e 14 do CNPJ são algarismos"},
      {"12.ABC.345/01DE-35", false,
       "CNPJ do emitente \"12.ABC.345/01DE-35\": o caractere \".\" na posição 3 não cabe num CNPJ, que só tem "
       "letras maiúsculas e algarismos"},
      {"12ÇBC34501DE35", false,  // counted in characters, shown whole
       "CNPJ do emitente \"12ÇBC34501DE35\": o caractere \"Ç\" na posição 3 não cabe num CNPJ, que só tem letras "
       "maiúsculas e algarismos"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CNPJValido(c.cnpj), c.valido) << c.cnpj;
    EXPECT_EQ(CaractereInvalidoNoCNPJ(c.cnpj, "CNPJ do emitente"), c.caractere) << c.cnpj;
  }
}

TEST(Chave, ChavesNumericasAlfanumericasEDeCPF) {
  const std::string numerica = kChave;
  const std::string alfanumerica = "35260712ABC34501DE35550010000001231000000017";
  const std::string cpf = "35150300012345678909550010000001231000000015";
  struct Caso {
    std::string chave;
    bool valida;
    std::string caractere;  // CaractereInvalidoNaChave(chave, "Chave de acesso")
  };
  const Caso casos[] = {
      {numerica, true, ""},
      {alfanumerica, true, ""},
      {"NFe" + alfanumerica, true, ""},
      {"3526 0712 ABC3 4501 DE35 5500 1000 0001 2310 0000 0017", true, ""},
      {"35150312NFE345000194550010000001231000000010", true, ""},
      {"NFe35150312NFE345000194550010000001231000000010", true, ""},
      {alfanumerica.substr(0, 43) + "8", false, ""},  // wrong check digit
      {cpf, true, ""},
      {"NFe" + cpf, true, ""},
      {"35150300012345678900550010000001231000000019", false, ""},  // right digit, invalid CPF
      {"35150312345678909000550010000001231000000010", false, ""},  // CPF followed by zeros
      {"35260712abc34501de35550010000001231000000017", false,
       "Chave de acesso \"35260712abc34501de35550010000001231000000017\": a letra \"a\" na posição 9 está em "
       "minúscula; as letras de uma chave de acesso são maiúsculas"},
      {"35150312345678000195X50010000001231000000012", false,
       "Chave de acesso \"35150312345678000195X50010000001231000000012\": a letra \"X\" na posição 21 está onde "
       "só cabem algarismos; só as posições 7 a 18 (o início do CNPJ do emitente) têm letras"},
      {"35260712ABC34501DEA5550010000001231000000017", false,  // a letter among the CNPJ's check digits
       "Chave de acesso \"35260712ABC34501DEA5550010000001231000000017\": a letra \"A\" na posição 19 está onde "
       "só cabem algarismos; só as posições 7 a 18 (o início do CNPJ do emitente) têm letras"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ChaveValida(c.chave), c.valida) << c.chave;
    EXPECT_EQ(CaractereInvalidoNaChave(c.chave, "Chave de acesso"), c.caractere) << c.chave;
  }

  // Building: the same keys come out of the fields.
  const DataHora julho2026 = DH(2026, 7, 1), marco2015 = DH(2015, 3, 10);
  EXPECT_EQ(MontarChaveNFe(35, 1, 55, 1, 123, 1, julho2026, "12.ABC.345/01DE-35"), "NFe" + alfanumerica);
  EXPECT_EQ(MontarChaveNFe(35, 1, 55, 1, 123, 1, marco2015, "12345678909"), "NFe" + cpf);
  EXPECT_EQ(MontarChaveNFe(35, 1, 55, 1, 123, 1, marco2015, "12NFE345000194"),
            "NFe35150312NFE345000194550010000001231000000010");
  EXPECT_FALSE(MontarChaveNFe(35, 1, 55, 1, 123, 1, julho2026, "12.abc.345/01de-35"));
  EXPECT_FALSE(MontarChaveNFe(35, 1, 55, 1, 123, 1, julho2026, "12ABC34501DEA5"));

  // Parts: positions count in characters, letters included.
  EXPECT_EQ(DigitoModulo11(alfanumerica.substr(0, 43)), 7);
  EXPECT_EQ(DigitoModulo11(cpf.substr(0, 43)), 5);
  EXPECT_EQ(DigitoModulo11("35260712abc34501de3555001000000123100000001"), std::nullopt);
  EXPECT_EQ(CodigoNumericoDaChave("NFe" + alfanumerica, 3.10), 1);
  EXPECT_EQ(CodigoNumericoDaChave("NFe" + alfanumerica, 1.10), 100000001);
  EXPECT_EQ(DigitoDaChave("NFe" + alfanumerica), 7);
  EXPECT_EQ(ChaveLimpa("nfeNFe 3526.0712.ABC3-4501"), "35260712ABC34501");
}

TEST(Chave, CodigoNumericoDoNumero) {
  EXPECT_EQ(CodigoNumericoDoNumero(123), 81837610);
  EXPECT_EQ(CodigoNumericoDoNumero(1), 17204277);
  EXPECT_EQ(CodigoNumericoDoNumero(0), 0);
  EXPECT_EQ(CodigoNumericoDoNumero(999999999), 10622481);
  EXPECT_THROW(CodigoNumericoDoNumero(-1), ErroConversao);
}

TEST(Chave, DigitoModulo11) {
  struct Caso { const char* digitos; std::optional<int> dv; };
  const Caso casos[] = {
      {"3515031234567800019555001000000123100000001", 2},
      {"3515031234567800019555001000000123100000002", 0},   // remainder 0
      {"3515031234567800019555001000000123100000008", 0},   // remainder 1
      {"35.1503.12345678000195-55-001-000000123-1-00000001", 2},  // punctuation skipped
      {"351503123456780001955500100000012310000000", std::nullopt},    // 42 digits
      {"35150312345678000195550010000001231000000012", std::nullopt},  // 44 digits
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(DigitoModulo11(c.digitos), c.dv) << c.digitos;
}

TEST(Chave, ChaveValida) {
  const std::string k = kChave;
  struct Caso { std::string chave; bool valida; };
  const Caso casos[] = {
      {k, true},
      {"NFe" + k, true},
      {"3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 0012", true},
      {"35.1503.12345678000195.55.001.000000123.1.00000001.2", true},
      {k.substr(0, 43), false},
      {k + "0", false},
      {k.substr(0, 43) + "3", false},                                 // wrong check digit
      {"NFe35150312345678909000550010000001231000000010", false},     // CPF in the issuer field
      {"", false},
      {"NFe", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ChaveValida(c.chave), c.valida) << c.chave;
  // Month 13 with a right check digit is still rejected; so is state 99.
  const std::string mes13 = "3515131234567800019555001000000123100000001";
  EXPECT_FALSE(ChaveValida(mes13 + std::to_string(*DigitoModulo11(mes13))));
  const std::string uf99 = "9915031234567800019555001000000123100000001";
  EXPECT_FALSE(ChaveValida(uf99 + std::to_string(*DigitoModulo11(uf99))));
}

TEST(Chave, PartesDaChave) {
  const std::string nfe = std::string("NFe") + kChave;
  EXPECT_EQ(CodigoNumericoDaChave(nfe, 3.10), 1);
  EXPECT_EQ(CodigoNumericoDaChave(nfe, 2.0), 1);
  EXPECT_EQ(CodigoNumericoDaChave(nfe, 1.10), 100000001);  // 9 digits from position 35
  EXPECT_THROW(CodigoNumericoDaChave("NFe", 3.10), ErroConversao);
  EXPECT_THROW(CodigoNumericoDaChave("", 3.10), ErroConversao);
  EXPECT_EQ(DigitoDaChave(nfe), 2);
  EXPECT_THROW(DigitoDaChave("NFe"), ErroConversao);
  EXPECT_THROW(DigitoDaChave(""), ErroConversao);
}

TEST(Documentos, CNPJCPFEAnoMes) {
  EXPECT_TRUE(CNPJValido("12345678000195"));
  EXPECT_TRUE(CNPJValido("00000000000000"));
  EXPECT_FALSE(CNPJValido("12345678000196"));
  EXPECT_FALSE(CNPJValido("12.345.678/0001-95"));
  EXPECT_FALSE(CNPJValido("1234567800019"));
  EXPECT_TRUE(CPFValido("12345678909"));
  EXPECT_TRUE(CPFValido("11144477735"));
  EXPECT_FALSE(CPFValido("12345678900"));
  EXPECT_FALSE(CPFValido("1234567890a"));
  EXPECT_FALSE(CPFValido("123456789090"));
  for (const char* ok : {"1501", "1512", "0001"}) EXPECT_TRUE(AnoMesValido(ok)) << ok;
  for (const char* ruim : {"1500", "1513", "151", "15011", "15a1", ""}) EXPECT_FALSE(AnoMesValido(ruim)) << ruim;
}

TEST(Documentos, MunicipioValido) {
  struct Caso { int codigo; bool valido; };
  const Caso casos[] = {
      {9999999, true},  {3550308, true},  {3304557, true}, {5300108, true}, {4106902, true},
      {3550307, false},                    // wrong check digit
      {3500000, false},                    // digits 3-6 all zero
      {2201919, true},                     // exception list, although its digit is wrong
      {2201911, false},                    // shares the prefix of an exception: only the listed code counts
      {9950308, false},                    // no such state
      {355030, false}, {35503080, false}, {0, false}, {-3550308, false},
  };
  for (const auto& c : casos) EXPECT_EQ(MunicipioValido(c.codigo), c.valido) << c.codigo;
}

TEST(Documentos, CodigoDoPaisEModelo) {
  struct Caso { int codigo; int resultado; };
  const Caso casos[] = {
      {1058, 1}, {132, 1}, {6653, 1},  // listed (first and last of the list)
      {19, 0},                          // unlisted, right check digit
      {18, -1},                         // unlisted, wrong one
      {0, 0},                           // remainder 0 with final "0"
      {10580, -1}, {-1058, -1},
  };
  for (const auto& c : casos) EXPECT_EQ(VerificarCodigoPais(c.codigo), c.resultado) << c.codigo;
  EXPECT_TRUE(ModeloReferenciadoValido(1));
  EXPECT_FALSE(ModeloReferenciadoValido(55));
  EXPECT_FALSE(ModeloReferenciadoValido(2));
}

TEST(Datas, DataHoraISO) {
  EXPECT_EQ(DataHoraISO(DH(2015, 3, 9, 7, 5, 3)), "2015-03-09T07:05:03");
  EXPECT_EQ(DataHoraISO(DH(2015, 3, 9, 10, 20, 30)), "2015-03-09T10:20:30");
  EXPECT_EQ(DataHoraISO(DataHora()), "1899-12-30T00:00:00");
}

TEST(Datas, PascoaEHorarioDeVerao) {
  EXPECT_EQ(DomingoDePascoa(2012), DH(2012, 4, 8));
  EXPECT_EQ(DomingoDePascoa(2015), DH(2015, 4, 5));
  EXPECT_EQ(DomingoDePascoa(2016), DH(2016, 3, 27));
  EXPECT_EQ(InicioHorarioVerao(2015), DH(2015, 10, 18));
  EXPECT_EQ(FimHorarioVerao(2016), DH(2016, 2, 21));
  // 2012: the third Sunday of February is Carnival Sunday; a week later.
  EXPECT_EQ(FimHorarioVerao(2012), DH(2012, 2, 26));
}

TEST(Datas, FusoHorarioUF) {
  struct Caso { const char* uf; DataHora d; const char* fuso; };
  const Caso casos[] = {
      {"SP", DH(2015, 11, 10, 12), "-02:00"},
      {"SP", DH(2016, 2, 21, 0), "-02:00"},      // last day counts at its first instant only
      {"SP", DH(2016, 2, 21, 10), "-03:00"},
      {"SP", DH(2015, 10, 18, 0), "-02:00"},     // first instant of the season
      {"SP", DH(2015, 10, 17, 23, 59, 59), "-03:00"},
      {"SP", DH(2012, 2, 19, 12), "-02:00"},     // Carnival 2012 moves the end a week
      {"SP", DH(2012, 2, 26, 0), "-02:00"},
      {"SP", DH(2012, 2, 26, 0, 0, 1), "-03:00"},
      {"SP", DH(2015, 7, 1), "-03:00"},
      {"RS", DH(2019, 2, 17, 0), "-02:00"},      // end of the last season
      {"RS", DH(2019, 2, 17, 1), "-03:00"},
      {"SP", DH(2019, 11, 10, 12), "-03:00"},    // abolished from 2019 on
      {"SP", DH(2023, 1, 10, 12), "-03:00"},
      {"MT", DH(2015, 12, 1), "-03:00"},
      {"MT", DH(2015, 7, 1), "-04:00"},
      {"AM", DH(2015, 12, 1), "-04:00"},
      {"AM", DH(2015, 7, 1), "-04:00"},
      {"BA", DH(2015, 12, 1), "-03:00"},         // no daylight saving
      {"AC", DH(2015, 12, 1), "-05:00"},
      {"AC", DH(2015, 7, 1), "-05:00"},
      {"DF", DH(2015, 12, 1), "-02:00"},
      {"90", DH(2015, 12, 1), "-02:00"},
      {"91", DH(2015, 7, 1), "-03:00"},
      {"", DH(2015, 12, 1), "-02:00"},
      {"EX", DH(2015, 12, 1), ""},
      {"sp", DH(2015, 12, 1), ""},
  };
  for (const auto& c : casos) EXPECT_EQ(FusoHorarioUF(c.uf, c.d), c.fuso) << c.uf << " " << DataHoraISO(c.d);
  EXPECT_FALSE(EmHorarioDeVerao("BA", DH(2015, 12, 1)));
  EXPECT_TRUE(EmHorarioDeVerao("GO", DH(2015, 12, 1)));
}
