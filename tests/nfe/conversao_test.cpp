// Code tables: reading codes, writing codes, value names and the special ICMS
// and layout-version conversions.
#include "nfe/Conversao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace nfe;

namespace {

// Outcome of one read, with the enumeration value reduced to its name. `nome` is a view compared
// long after Ler has returned, so it must point at storage that outlives the call.
struct Leitura {
  std::string_view nome;
  bool ok;
};

// Reads one code and turns the value into its name, so that results from different enumerations
// fit the same table of cases.
template <class E>
Leitura Ler(std::string_view codigo) {
  // Starts true, so a false in the result can only have been written by the conversion.
  bool ok = true;
  const E e = CodigoParaEnumerado<E>(codigo, &ok);
  return {NomeDoValor(e), ok};
}

// Number of values of E, found through the value names.
template <class E>
int QuantosValores() {
  // Counts up from 0 to the first number without a name. Values must therefore be numbered from 0
  // without gaps, and NomeDoValor must answer a number past the last value with an empty name.
  int n = 0;
  while (!NomeDoValor(static_cast<E>(n)).empty()) ++n;
  return n;
}

// Every value whose written code reads back as another value (or as the
// fallback) must be listed in `excecoes`; all others must survive the trip,
// and every value's name must find the value again.
template <class E>
void IdaEVolta(int quantidade, std::vector<E> excecoes = {}) {
  // Names the value 0 of E in failure messages, since the checks below are the same lines for
  // every enumeration.
  SCOPED_TRACE(NomeDoValor(E{}));
  // The count is given by hand, so a value added to E fails here until its call is updated; the
  // loop below goes only as far as this number.
  EXPECT_EQ(QuantosValores<E>(), quantidade);
  for (int i = 0; i < quantidade; ++i) {
    const auto e = static_cast<E>(i);
    bool ok = false;
    // Runs before the exceptions are skipped: a value whose code does not come back must still be
    // found by its name.
    EXPECT_EQ(ValorDoNome<E>(NomeDoValor(e), &ok), e);
    EXPECT_TRUE(ok);
    // Being listed skips only the trip through the code. For example, tiNFCe writes "4", and "4"
    // reads as tiNFCeA4.
    if (std::find(excecoes.begin(), excecoes.end(), e) != excecoes.end()) continue;
    const std::string codigo = EnumeradoParaCodigo(e);
    EXPECT_EQ(CodigoParaEnumerado<E>(codigo, &ok), e) << NomeDoValor(e) << " <- \"" << codigo << '"';
    EXPECT_TRUE(ok) << NomeDoValor(e);
  }
}

}  // namespace

// A code that the table lacks gives the fallback value with ok false. An empty code is accepted
// only where the table has a row for it: TCRT takes it, while TTipoOperacao falls back to
// toVendaConcessionaria with ok false.
TEST(Conversao, LeCodigosComRegraDaUltimaLinhaEFallbackDaPrimeira) {
  // Each row holds the finished result instead of the enumeration value, because the rows come
  // from different types. `rotulo` serves only the failure message.
  struct Caso {
    const char* rotulo;
    Leitura obtido;
    std::string_view nome;
    bool ok;
  };
  // Letter case is ignored ("2b" reads as ECFModRef2B), but spaces are not trimmed (" 2B" and "1 "
  // are unknown). Reading also differs from writing: "92" reads as cstICMSSN, whose written code
  // "SN" is not accepted back.
  const Caso casos[] = {
      // The first row of TCRT pairs the empty code with crtRegimeNormal.
      {"CRT 3", Ler<TCRT>("3"), "crtRegimeNormal", true},
      {"CRT ausente", Ler<TCRT>(""), "crtRegimeNormal", true},
      {"CRT 1", Ler<TCRT>("1"), "crtSimplesNacional", true},
      {"CRT 7", Ler<TCRT>("7"), "crtRegimeNormal", false},
      {"indTot 1", Ler<TIndicadorTotal>("1"), "itSomaTotalNFe", true},
      {"indTot 0", Ler<TIndicadorTotal>("0"), "itNaoSomaTotalNFe", true},
      {"indTot ausente", Ler<TIndicadorTotal>(""), "itNaoSomaTotalNFe", false},
      {"indTot 7", Ler<TIndicadorTotal>("7"), "itNaoSomaTotalNFe", false},
      {"CST 45", Ler<TCSTIcms>("45"), "cst00", false},
      {"CST SN", Ler<TCSTIcms>("SN"), "cst00", false},
      {"CST ausente", Ler<TCSTIcms>(""), "cst00", false},
      {"CST 91", Ler<TCSTIcms>("91"), "cstICMSOutraUF", true},
      {"CST 92", Ler<TCSTIcms>("92"), "cstICMSSN", true},
      {"CST 41", Ler<TCSTIcms>("41"), "cst41", true},
      {"CST 90", Ler<TCSTIcms>("90"), "cst90", true},
      {"CSOSN 0", Ler<TCSOSNIcms>("0"), "csosnVazio", false},
      {"CSOSN ausente", Ler<TCSOSNIcms>(""), "csosnVazio", true},
      {"CSOSN 900", Ler<TCSOSNIcms>("900"), "csosn900", true},
      {"tpImp 4", Ler<TTipoImpressao>("4"), "tiNFCeA4", true},
      {"tpImp 5", Ler<TTipoImpressao>("5"), "tiMsgEletronica", true},
      {"cRegTrib ausente", Ler<TRegTribISSQN>(""), "RTISSNenhum", true},
      {"cRegTrib 6", Ler<TRegTribISSQN>("6"), "RTISSMEEPP", true},
      {"cRegTrib 7", Ler<TRegTribISSQN>("7"), "RTISSNenhum", false},
      {"mod ECF minúsculo", Ler<TECFModRef>("2b"), "ECFModRef2B", true},
      {"mod ECF com espaço", Ler<TECFModRef>(" 2B"), "ECFModRefVazio", false},
      {"cSitTrib minúsculo", Ler<TISSQNcSitTrib>("i"), "ISSQNcSitTribISENTA", true},
      {"tpNF com espaço", Ler<TTipoNFe>("1 "), "tnEntrada", false},
      {"tpNF 1", Ler<TTipoNFe>("1"), "tnSaida", true},
      {"tpOp 0", Ler<TTipoOperacao>("0"), "toOutros", true},
      {"tpOp ausente", Ler<TTipoOperacao>(""), "toVendaConcessionaria", false},
      {"tPag 10", Ler<TFormaPagamento>("10"), "fpValeAlimentacao", true},
      {"tPag sem zero", Ler<TFormaPagamento>("1"), "fpDinheiro", false},
      {"indPres 9", Ler<TPresencaComprador>("9"), "pcOutros", true},
      {"indIEDest 9", Ler<TindIEDest>("9"), "inNaoContribuinte", true},
      {"tpViaTransp 12", Ler<TTipoViaTransp>("12"), "tvHandcarry", true},
      {"IPI 49", Ler<TCstIpi>("49"), "ipi49", true},
      {"PIS 75", Ler<TCstPis>("75"), "pis75", true},
      {"COFINS 98", Ler<TCstCofins>("98"), "cof98", true},
      {"modelo 65", Ler<TModeloDF>("65"), "moNFCe", true},
      {"versão 3.10", Ler<TVersaoDF>("3.10"), "ve310", true},
      {"versão 3.1", Ler<TVersaoDF>("3.1"), "ve200", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(c.obtido.nome, c.nome) << c.rotulo;
    // Checked apart from the name because the fallback may also be a legitimate value: "3" and "7"
    // both give crtRegimeNormal, and only ok tells them apart.
    EXPECT_EQ(c.obtido.ok, c.ok) << c.rotulo;
  }
  // ok is optional.
  EXPECT_EQ(CodigoParaEnumerado<TTipoNFe>("1"), TTipoNFe::tnSaida);
}

// When a value has several rows, the last one is written: crtRegimeNormal is paired with "" first
// and still writes "3". A value without a code, or a number outside the enumeration such as 9 for
// TTipoNFe, writes "".
TEST(Conversao, EscreveCodigoDaUltimaLinhaOuVazio) {
  const std::pair<std::string, std::string> casos[] = {
      {EnumeradoParaCodigo(TCRT::crtRegimeNormal), "3"},
      {EnumeradoParaCodigo(TCRT::crtSimplesNacional), "1"},
      {EnumeradoParaCodigo(TIndicadorTotal::itNaoSomaTotalNFe), "0"},
      {EnumeradoParaCodigo(TCSTIcms::cstICMSOutraUF), "90"},
      {EnumeradoParaCodigo(TCSTIcms::cstICMSSN), "SN"},
      {EnumeradoParaCodigo(TCSTIcms::cstPart10), "10"},
      {EnumeradoParaCodigo(TCSTIcms::cstPart90), "90"},
      {EnumeradoParaCodigo(TCSTIcms::cstRep41), "41"},
      {EnumeradoParaCodigo(TCSTIcms::cst45), ""},
      {EnumeradoParaCodigo(TCSTIcms::cstVazio), ""},
      {EnumeradoParaCodigo(TCSOSNIcms::csosnVazio), "0"},
      {EnumeradoParaCodigo(TCSOSNIcms::csosn203), "203"},
      {EnumeradoParaCodigo(TTipoImpressao::tiNFCeA4), "4"},
      {EnumeradoParaCodigo(TTipoImpressao::tiNFCe), "4"},
      {EnumeradoParaCodigo(TRegTribISSQN::RTISSNenhum), ""},
      {EnumeradoParaCodigo(TRegTribISSQN::RTISSMEEPP), "6"},
      {EnumeradoParaCodigo(TECFModRef::ECFModRefVazio), ""},
      {EnumeradoParaCodigo(TTipoOperacao::toOutros), "0"},
      {EnumeradoParaCodigo(TCstIpi::ipi55), "55"},
      {EnumeradoParaCodigo(TFormaPagamento::fpOutro), "99"},
      {EnumeradoParaCodigo(TModeloDF::moNFCe), "65"},
      {EnumeradoParaCodigo(TVersaoDF::ve310), ""},  // read-only table
      {EnumeradoParaCodigo(static_cast<TTipoNFe>(9)), ""},
  };
  // The pairs carry no label, so a failure gives the position counted from 0: "caso 8" is the
  // cst45 row.
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(casos[i].first, casos[i].second) << "caso " << i;
}

// Each number is the count of all values of the enumeration, including those without a code of
// their own.
TEST(Conversao, CadaTabelaLeDeVoltaOQueEscreve) {
  IdaEVolta<TIndicadorPagamento>(3);
  IdaEVolta<TTipoNFe>(2);
  IdaEVolta<TTipoImpressao>(8, {TTipoImpressao::tiNFCe});
  IdaEVolta<TTipoEmissao>(9);
  IdaEVolta<TTipoAmbiente>(2);
  IdaEVolta<TFinalidadeNFe>(6);
  IdaEVolta<TProcessoEmissao>(5);
  IdaEVolta<TDestinoOperacao>(3);
  IdaEVolta<TConsumidorFinal>(2);
  IdaEVolta<TPresencaComprador>(7);
  IdaEVolta<TECFModRef>(4);
  IdaEVolta<TCRT>(4);
  IdaEVolta<TindIEDest>(3);
  IdaEVolta<TIndicadorTotal>(2);
  IdaEVolta<TTipoViaTransp>(13);
  IdaEVolta<TTipoIntermedio>(3);
  IdaEVolta<TTipoOperacao>(4);
  IdaEVolta<TCondicaoVeiculo>(3);
  IdaEVolta<TTipoArma>(2);
  IdaEVolta<TOrigemMercadoria>(9);
  IdaEVolta<TDeterminacaoBaseIcms>(4);
  IdaEVolta<TDeterminacaoBaseIcmsST>(7);
  IdaEVolta<TMotivoDesoneracaoICMS>(14);
  IdaEVolta<TCstIpi>(14);
  IdaEVolta<TCstPis>(33);
  IdaEVolta<TCstCofins>(33);
  IdaEVolta<TISSQNcSitTrib>(5);
  IdaEVolta<TindISS>(7);
  IdaEVolta<TindIncentivo>(2);
  // RTISSNenhum needs no exception although it writes "", because this table accepts the empty
  // code and gives the same value back.
  IdaEVolta<TRegTribISSQN>(7);
  IdaEVolta<TModalidadeFrete>(6);
  IdaEVolta<TFormaPagamento>(23);
  IdaEVolta<TBandeiraCartao>(28);
  IdaEVolta<TIndicadorProcesso>(6);
  using enum TCSTIcms;
  // These values share a code with another value or write one that is not read. cstRep41 writes
  // "41", which reads as cst41; cstPart90 and cstICMSOutraUF write "90", which reads as cst90;
  // cst45 and cstVazio write "", which falls back to cst00.
  IdaEVolta<TCSTIcms>(26, {cst45, cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN,
                          cstPart20, cstRep60});
  // csosnVazio writes "0", which does read as csosnVazio, but only as the fallback with ok false,
  // so the check of ok would fail.
  IdaEVolta<TCSOSNIcms>(11, {TCSOSNIcms::csosnVazio});
  // TVersaoDF has no call in this list: its codes are only read, ve310 writes "", and the trip
  // back could not succeed.
  IdaEVolta<TModeloDF>(2);
  IdaEVolta<TindPag>(3);
  IdaEVolta<TtpIntegra>(3);
  IdaEVolta<TindIntermed>(3);
  IdaEVolta<TindEscala>(3);
  IdaEVolta<TindDeduzDeson>(3);
  IdaEVolta<TindSomaST>(3);
}

TEST(Conversao, NomesDosValores) {
  EXPECT_EQ(NomeDoValor(TCSTIcms::cst10), "cst10");
  EXPECT_EQ(NomeDoValor(TTipoNFe::tnSaida), "tnSaida");
  EXPECT_EQ(NomeDoValor(TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70),
            "oeNacionalConteudoImportacaoSuperior70");
  EXPECT_EQ(NomeDoValor(TVersaoDF::ve300), "ve300");
  // Enumerations without codes still have names.
  EXPECT_EQ(QuantosValores<TindISSRet>(), 2);
  EXPECT_EQ(NomeDoValor(TindISSRet::iirNao), "iirNao");
  EXPECT_EQ(QuantosValores<TTagAssinatura>(), 4);
  EXPECT_EQ(NomeDoValor(TTagAssinatura::taSomenteParaNaoAssinada), "taSomenteParaNaoAssinada");
  EXPECT_EQ(QuantosValores<TTipoValor>(), 14);
  EXPECT_EQ(NomeDoValor(TTipoValor::vtDataDMA), "vtDataDMA");

  bool ok = true;
  // Names, unlike codes, are matched with their letter case. A name not found gives tnEntrada, the
  // same fallback as an unknown code.
  EXPECT_EQ(ValorDoNome<TTipoNFe>("TNSAIDA", &ok), TTipoNFe::tnEntrada);
  EXPECT_FALSE(ok);
}

TEST(Conversao, IdentificadoresDosGruposICMS) {
  using enum TCSTIcms;
  // Values may share an identifier: cst40, cst41 and cst50 all give "06". An empty string means
  // that the value has none.
  const std::pair<TCSTIcms, const char*> cst[] = {
      {cst00, "02"},      {cst10, "03"},     {cst20, "04"},  {cst30, "05"},        {cst40, "06"},
      {cst41, "06"},      {cst45, ""},       {cst50, "06"},  {cst51, "07"},        {cst60, "08"},
      {cst70, "09"},      {cst80, "10"},     {cst81, "11"},  {cst90, "12"},        {cstPart10, "10a"},
      {cstPart90, "10a"}, {cstRep41, "10b"}, {cstVazio, ""}, {cstICMSOutraUF, ""}, {cstICMSSN, ""},
  };
  for (const auto& [v, id] : cst) EXPECT_EQ(IdCampoICMS(v), id) << NomeDoValor(v);

  using enum TCSOSNIcms;
  struct Caso {
    TCSOSNIcms v;
    const char* sufixo;
    const char* id;
  };
  // The suffix is that of the group, not the value's own code: csosn103, csosn300 and csosn400 go
  // with "102", and csosn203 with "202", though csosn203 is still written as "203". The two must
  // not be used in place of each other.
  const Caso csosn[] = {
      {csosnVazio, "", ""},     {csosn101, "101", "10c"}, {csosn102, "102", "10d"}, {csosn103, "102", "10d"},
      {csosn201, "201", "10e"}, {csosn202, "202", "10f"}, {csosn203, "202", "10f"}, {csosn300, "102", "10d"},
      {csosn400, "102", "10d"}, {csosn500, "500", "10g"}, {csosn900, "900", "10h"},
  };
  for (const auto& c : csosn) {
    EXPECT_EQ(SufixoGrupoCSOSN(c.v), c.sufixo) << NomeDoValor(c.v);
    EXPECT_EQ(IdCampoCSOSN(c.v), c.id) << NomeDoValor(c.v);
  }
}

// The text depends on model and version together: ve200 counts only for moNFe, ve300 only for
// moNFCe, ve310 for both. A pair that does not exist gives "" instead of a neighbouring version.
TEST(Conversao, VersaoDoLeiaute) {
  using enum TModeloDF;
  using enum TVersaoDF;
  struct Caso {
    TModeloDF m;
    TVersaoDF v;
    const char* texto;
  };
  const Caso casos[] = {
      {moNFe, ve200, "2.00"}, {moNFe, ve300, ""},      {moNFe, ve310, "3.10"},
      {moNFCe, ve200, ""},    {moNFCe, ve300, "3.00"}, {moNFCe, ve310, "3.10"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(VersaoDoLeiaute(c.m, c.v), c.texto) << NomeDoValor(c.m) << NomeDoValor(c.v);
  // The calls above leave the third argument out. With 1, even a pair that has a text gives "":
  // moNFe with ve310 is "3.10" without it.
  EXPECT_EQ(VersaoDoLeiaute(moNFe, ve310, 1), "");
}
