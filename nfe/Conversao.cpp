// Code tables as data: one row list per enumeration, scanned to the end so a
// later row wins, as the layout's readers and writers expect.
#include "nfe/Conversao.h"

#include <array>
#include <cstddef>
#include <span>

#include "nfe/Texto.h"

namespace nfe {
namespace {

// One pair of code and value. The code is a view, so rows must be built from string literals or
// other text that lives as long as the program.
template <class E>
struct Linha {
  std::string_view codigo;
  E valor;
};

// Rows pairing the i-th code with the i-th value.
template <class E, std::size_t N>
constexpr std::array<Linha<E>, N> EmOrdem(const std::string_view (&codigos)[N]) {
  std::array<Linha<E>, N> linhas{};
  // The position becomes the value, so the codes must be listed in the order of the enumeration,
  // which must count from 0 without gaps. For {"1", "2", "9"} the code "9" sits at position 2 and
  // gets the value 2. N comes from the list itself, so a forgotten code shortens the table without
  // a compile error.
  for (std::size_t i = 0; i < N; ++i) linhas[i] = {codigos[i], static_cast<E>(i)};
  return linhas;
}

// Per enumeration: `nomes` (value names in value order) and, when the
// enumeration has codes, `leitura` (code-to-value rows; the first row is the
// fallback) and `escrita` (value-to-code rows).
template <class E>
struct Tabela;

// Code and position are the same here. The using enum is local to each specialization, which lets
// enumerations share value prefixes such as "ip", "ti" and "ii" without clashing.
template <>
struct Tabela<TIndicadorPagamento> {
  using enum TIndicadorPagamento;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ipVista", "ipPrazo", "ipOutras"});
  static constexpr auto leitura = EmOrdem<TIndicadorPagamento>({"0", "1", "2"});
  // A reference, not a copy: one row list serves both directions, so a change to a code takes
  // effect in reading and writing at once.
  static constexpr auto& escrita = leitura;
};

// An unknown code comes back as tnEntrada, the first row, with ok false.
template <>
struct Tabela<TTipoNFe> {
  using enum TTipoNFe;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "tnEntrada", "tnSaida"});
  static constexpr auto leitura = EmOrdem<TTipoNFe>({"0", "1"});
  static constexpr auto& escrita = leitura;
};

// Written as rows because "4" stands twice. Both tiNFCe and tiNFCeA4 are written as "4", but "4"
// reads as tiNFCeA4, the later row, so tiNFCe does not survive a round trip. Swapping the two rows
// would change what every "4" reads as.
template <>
struct Tabela<TTipoImpressao> {
  using enum TTipoImpressao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "tiSemGeracao", "tiRetrato", "tiPaisagem", "tiSimplificado", "tiNFCe", "tiMsgEletronica",
      "tiNFCeA4", "tiSimplificadoTipo2"});
  static constexpr auto leitura = std::to_array<Linha<TTipoImpressao>>({
      {"0", tiSemGeracao},
      {"1", tiRetrato},
      {"2", tiPaisagem},
      {"3", tiSimplificado},
      {"4", tiNFCe},
      {"5", tiMsgEletronica},
      {"4", tiNFCeA4},
      {"6", tiSimplificadoTipo2}});
  static constexpr auto& escrita = leitura;
};

// The code is the position plus one: "9" is at position 8, teOffLine.
template <>
struct Tabela<TTipoEmissao> {
  using enum TTipoEmissao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "teNormal", "teContingencia", "teSCAN", "teDPEC", "teFSDA", "teSVCAN", "teSVCRS", "teSVCSP",
      "teOffLine"});
  static constexpr auto leitura = EmOrdem<TTipoEmissao>({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  static constexpr auto& escrita = leitura;
};

// An unknown or empty code comes back as taProducao. A caller that must tell this from a real "1"
// has to pass ok and look at it.
template <>
struct Tabela<TTipoAmbiente> {
  using enum TTipoAmbiente;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "taProducao", "taHomologacao"});
  static constexpr auto leitura = EmOrdem<TTipoAmbiente>({"1", "2"});
  static constexpr auto& escrita = leitura;
};

// Codes start at "1", so casting a code's number straight to the enumeration would be off by one:
// "4" is fnDevolucao, whose value is 3.
template <>
struct Tabela<TFinalidadeNFe> {
  using enum TFinalidadeNFe;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "fnNormal", "fnComplementar", "fnAjuste", "fnDevolucao", "fnNotaCredito", "fnNotaDebito"});
  static constexpr auto leitura = EmOrdem<TFinalidadeNFe>({"1", "2", "3", "4", "5", "6"});
  static constexpr auto& escrita = leitura;
};

// Codes start at "0" here, so "0" is a real answer, peAplicativoContribuinte, and also the
// fallback for an unknown code. Only ok tells them apart.
template <>
struct Tabela<TProcessoEmissao> {
  using enum TProcessoEmissao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "peAplicativoContribuinte", "peAvulsaFisco", "peAvulsaContribuinte",
      "peContribuinteAplicativoFisco", "pePAA"});
  static constexpr auto leitura = EmOrdem<TProcessoEmissao>({"0", "1", "2", "3", "4"});
  static constexpr auto& escrita = leitura;
};

// An empty code has no row and falls back to doInterna with ok false.
template <>
struct Tabela<TDestinoOperacao> {
  using enum TDestinoOperacao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "doInterna", "doInterestadual", "doExterior"});
  static constexpr auto leitura = EmOrdem<TDestinoOperacao>({"1", "2", "3"});
  static constexpr auto& escrita = leitura;
};

// Code and value agree, and the fallback is cfNao.
template <>
struct Tabela<TConsumidorFinal> {
  using enum TConsumidorFinal;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "cfNao", "cfConsumidorFinal"});
  static constexpr auto leitura = EmOrdem<TConsumidorFinal>({"0", "1"});
  static constexpr auto& escrita = leitura;
};

// The list follows the enumeration, not the numbers: "9" is at position 5 (pcOutros) and "5" at
// position 6 (pcPresencialForaEstabelecimento). Sorting the codes would swap the two.
template <>
struct Tabela<TPresencaComprador> {
  using enum TPresencaComprador;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "pcNao", "pcPresencial", "pcInternet", "pcTeleatendimento", "pcEntregaDomicilio", "pcOutros",
      "pcPresencialForaEstabelecimento"});
  static constexpr auto leitura = EmOrdem<TPresencaComprador>({"0", "1", "2", "3", "4", "9", "5"});
  static constexpr auto& escrita = leitura;
};

// The empty code is a row of its own, so "" reads as ECFModRefVazio with ok true. An unknown code
// gives the same value with ok false.
template <>
struct Tabela<TECFModRef> {
  using enum TECFModRef;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ECFModRefVazio", "ECFModRef2B", "ECFModRef2C", "ECFModRef2D"});
  static constexpr auto leitura = EmOrdem<TECFModRef>({"", "2B", "2C", "2D"});
  static constexpr auto& escrita = leitura;
};

// crtRegimeNormal has two rows. Being first, the "" row makes it the fallback. Writing takes the
// last matching row, so it is written as "3" and never as "". The "" row must therefore stay above
// the "3" row.
template <>
struct Tabela<TCRT> {
  using enum TCRT;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "crtSimplesNacional", "crtSimplesExcessoReceita", "crtRegimeNormal", "crtMEI"});
  static constexpr auto leitura = std::to_array<Linha<TCRT>>({
      {"", crtRegimeNormal},
      {"1", crtSimplesNacional},
      {"2", crtSimplesExcessoReceita},
      {"3", crtRegimeNormal},
      {"4", crtMEI}});
  static constexpr auto& escrita = leitura;
};

// The codes jump from "2" to "9", but the values do not: inNaoContribuinte is 2.
template <>
struct Tabela<TindIEDest> {
  using enum TindIEDest;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "inContribuinte", "inIsento", "inNaoContribuinte"});
  static constexpr auto leitura = EmOrdem<TindIEDest>({"1", "2", "9"});
  static constexpr auto& escrita = leitura;
};

// The codes run against the enumeration: itSomaTotalNFe is the first value but has the code "1".
// Rows are spelled out because EmOrdem could only pair them by position. The fallback is the first
// row, itNaoSomaTotalNFe, and not the value 0.
template <>
struct Tabela<TIndicadorTotal> {
  using enum TIndicadorTotal;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "itSomaTotalNFe", "itNaoSomaTotalNFe"});
  static constexpr auto leitura = std::to_array<Linha<TIndicadorTotal>>({
      {"0", itNaoSomaTotalNFe},
      {"1", itSomaTotalNFe}});
  static constexpr auto& escrita = leitura;
};

// Codes are compared as text and have no leading zero, so "1" is found and "01" is not.
template <>
struct Tabela<TTipoViaTransp> {
  using enum TTipoViaTransp;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "tvMaritima", "tvFluvial", "tvLacustre", "tvAerea", "tvPostal", "tvFerroviaria",
      "tvRodoviaria", "tvConduto", "tvMeiosProprios", "tvEntradaSaidaFicta", "tvCourier",
      "tvHandcarry", "tvReboque"});
  static constexpr auto leitura = EmOrdem<TTipoViaTransp>(
      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"});
  static constexpr auto& escrita = leitura;
};

// An unknown code falls back to tiContaPropria, so ok must be read where the difference matters.
template <>
struct Tabela<TTipoIntermedio> {
  using enum TTipoIntermedio;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "tiContaPropria", "tiContaOrdem", "tiEncomenda"});
  static constexpr auto leitura = EmOrdem<TTipoIntermedio>({"1", "2", "3"});
  static constexpr auto& escrita = leitura;
};

// The code "0" belongs to toOutros, the last value, hence the spelled-out rows. The fallback is
// the first row, toVendaConcessionaria, and not toOutros.
template <>
struct Tabela<TTipoOperacao> {
  using enum TTipoOperacao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "toVendaConcessionaria", "toFaturamentoDireto", "toVendaDireta", "toOutros"});
  static constexpr auto leitura = std::to_array<Linha<TTipoOperacao>>({
      {"1", toVendaConcessionaria},
      {"2", toFaturamentoDireto},
      {"3", toVendaDireta},
      {"0", toOutros}});
  static constexpr auto& escrita = leitura;
};

// Codes are one ahead of the values: "1" is cvAcabado, value 0.
template <>
struct Tabela<TCondicaoVeiculo> {
  using enum TCondicaoVeiculo;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "cvAcabado", "cvInacabado", "cvSemiAcabado"});
  static constexpr auto leitura = EmOrdem<TCondicaoVeiculo>({"1", "2", "3"});
  static constexpr auto& escrita = leitura;
};

// The names share the "ta" prefix with TTipoAmbiente, but the codes start at "0" here and at "1"
// there.
template <>
struct Tabela<TTipoArma> {
  using enum TTipoArma;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "taUsoPermitido", "taUsoRestrito"});
  static constexpr auto leitura = EmOrdem<TTipoArma>({"0", "1"});
  static constexpr auto& escrita = leitura;
};

// The code is the value's own digit, so a new origin must be added at the end of the enumeration
// and of both lists.
template <>
struct Tabela<TOrigemMercadoria> {
  using enum TOrigemMercadoria;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "oeNacional", "oeEstrangeiraImportacaoDireta", "oeEstrangeiraAdquiridaBrasil",
      "oeNacionalConteudoImportacaoSuperior40", "oeNacionalProcessosBasicos",
      "oeNacionalConteudoImportacaoInferiorIgual40", "oeEstrangeiraImportacaoDiretaSemSimilar",
      "oeEstrangeiraAdquiridaBrasilSemSimilar", "oeNacionalConteudoImportacaoSuperior70"});
  static constexpr auto leitura = EmOrdem<TOrigemMercadoria>({"0", "1", "2", "3", "4", "5", "6", "7", "8"});
  static constexpr auto& escrita = leitura;
};

// Same digits as the ST table below but other meanings: "0" is dbiMargemValorAgregado here and
// dbisPrecoTabelado there. The two must not be merged or exchanged.
template <>
struct Tabela<TDeterminacaoBaseIcms> {
  using enum TDeterminacaoBaseIcms;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "dbiMargemValorAgregado", "dbiPauta", "dbiPrecoTabelado", "dbiValorOperacao"});
  static constexpr auto leitura = EmOrdem<TDeterminacaoBaseIcms>({"0", "1", "2", "3"});
  static constexpr auto& escrita = leitura;
};

// The added-value margin is "4" in this table, while the table above has it as "0".
template <>
struct Tabela<TDeterminacaoBaseIcmsST> {
  using enum TDeterminacaoBaseIcmsST;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "dbisPrecoTabelado", "dbisListaNegativa", "dbisListaPositiva", "dbisListaNeutra",
      "dbisMargemValorAgregado", "dbisPauta", "dbisValorOperacao"});
  static constexpr auto leitura = EmOrdem<TDeterminacaoBaseIcmsST>({"0", "1", "2", "3", "4", "5", "6"});
  static constexpr auto& escrita = leitura;
};

// The codes run from "1" to "12" and then jump to "16" and "90", which sit at positions 12 and 13.
// A code placed in the gap needs its value at the same place in the enumeration, or the later
// pairs shift.
template <>
struct Tabela<TMotivoDesoneracaoICMS> {
  using enum TMotivoDesoneracaoICMS;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "mdiTaxi", "mdiDeficienteFisico", "mdiProdutorAgropecuario", "mdiFrotistaLocadora",
      "mdiDiplomaticoConsular", "mdiAmazoniaLivreComercio", "mdiSuframa", "mdiVendaOrgaosPublicos",
      "mdiOutros", "mdiDeficienteCondutor", "mdiDeficienteNaoCondutor", "mdiOrgaoFomento",
      "mdiOlimpiadas", "mdiSolicitadoFisco"});
  static constexpr auto leitura = EmOrdem<TMotivoDesoneracaoICMS>(
      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "90"});
  static constexpr auto& escrita = leitura;
};

// The order is that of the enumeration: "00", "49", "50" and "99" come first, and "01" only at
// position 4. Put in numeric order, the list would pair nearly every code with the wrong value.
template <>
struct Tabela<TCstIpi> {
  using enum TCstIpi;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ipi00", "ipi49", "ipi50", "ipi99", "ipi01", "ipi02", "ipi03", "ipi04", "ipi05", "ipi51",
      "ipi52", "ipi53", "ipi54", "ipi55"});
  static constexpr auto leitura = EmOrdem<TCstIpi>(
      {"00", "49", "50", "99", "01", "02", "03", "04", "05", "51", "52", "53", "54", "55"});
  static constexpr auto& escrita = leitura;
};

// The codes have gaps while the values do not: "09" is at position 8 and "49" at position 9. All
// have two digits, so "1" does not match "01". An unknown code falls back to pis01.
template <>
struct Tabela<TCstPis> {
  using enum TCstPis;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "pis01", "pis02", "pis03", "pis04", "pis05", "pis06", "pis07", "pis08", "pis09", "pis49",
      "pis50", "pis51", "pis52", "pis53", "pis54", "pis55", "pis56", "pis60", "pis61", "pis62",
      "pis63", "pis64", "pis65", "pis66", "pis67", "pis70", "pis71", "pis72", "pis73", "pis74",
      "pis75", "pis98", "pis99"});
  static constexpr auto leitura = EmOrdem<TCstPis>(
      {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54",
       "55", "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74",
       "75", "98", "99"});
  static constexpr auto& escrita = leitura;
};

// Holds the same 33 codes as the PIS table but for a separate type, so a new code has to be added
// to both, in the names as well as in the codes.
template <>
struct Tabela<TCstCofins> {
  using enum TCstCofins;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "cof01", "cof02", "cof03", "cof04", "cof05", "cof06", "cof07", "cof08", "cof09", "cof49",
      "cof50", "cof51", "cof52", "cof53", "cof54", "cof55", "cof56", "cof60", "cof61", "cof62",
      "cof63", "cof64", "cof65", "cof66", "cof67", "cof70", "cof71", "cof72", "cof73", "cof74",
      "cof75", "cof98", "cof99"});
  static constexpr auto leitura = EmOrdem<TCstCofins>(
      {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54",
       "55", "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74",
       "75", "98", "99"});
  static constexpr auto& escrita = leitura;
};

// The comparison ignores case, so "n" reads as ISSQNcSitTribNORMAL and is written back as "N". The
// empty code reads with ok true and is written as "".
template <>
struct Tabela<TISSQNcSitTrib> {
  using enum TISSQNcSitTrib;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ISSQNcSitTribVazio", "ISSQNcSitTribNORMAL", "ISSQNcSitTribRETIDA", "ISSQNcSitTribSUBSTITUTA",
      "ISSQNcSitTribISENTA"});
  static constexpr auto leitura = EmOrdem<TISSQNcSitTrib>({"", "N", "R", "S", "I"});
  static constexpr auto& escrita = leitura;
};

// One-based: "7" is the last value, number 6.
template <>
struct Tabela<TindISS> {
  using enum TindISS;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "iiExigivel", "iiNaoIncidencia", "iiIsencao", "iiExportacao", "iiImunidade",
      "iiExigSuspDecisaoJudicial", "iiExigSuspProcessoAdm"});
  static constexpr auto leitura = EmOrdem<TindISS>({"1", "2", "3", "4", "5", "6", "7"});
  static constexpr auto& escrita = leitura;
};

// "1" is yes and "2" is no, so "0" is not a no: it has no row and falls back to iiSim with ok
// false.
template <>
struct Tabela<TindIncentivo> {
  using enum TindIncentivo;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "iiSim", "iiNao"});
  static constexpr auto leitura = EmOrdem<TindIncentivo>({"1", "2"});
  static constexpr auto& escrita = leitura;
};

// Has names but no codes. Without `leitura` and `escrita` the two code functions cannot be
// instantiated for it, so it is registered with KORVANE_NOMES below.
template <>
struct Tabela<TindISSRet> {
  using enum TindISSRet;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "iirSim", "iirNao"});
};

// RTISSNenhum is the last value but its "" row comes first, which makes it the fallback for an
// unknown code. It is written as "".
template <>
struct Tabela<TRegTribISSQN> {
  using enum TRegTribISSQN;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "RTISSMicroempresaMunicipal", "RTISSEstimativa", "RTISSSociedadeProfissionais",
      "RTISSCooperativa", "RTISSMEI", "RTISSMEEPP", "RTISSNenhum"});
  static constexpr auto leitura = std::to_array<Linha<TRegTribISSQN>>({
      {"", RTISSNenhum},
      {"1", RTISSMicroempresaMunicipal},
      {"2", RTISSEstimativa},
      {"3", RTISSSociedadeProfissionais},
      {"4", RTISSCooperativa},
      {"5", RTISSMEI},
      {"6", RTISSMEEPP}});
  static constexpr auto& escrita = leitura;
};

// "9" stands fourth because mfSemFrete is the fourth value; "3" and "4" follow it at positions 4
// and 5. New codes go where their value stands, not where their number would.
template <>
struct Tabela<TModalidadeFrete> {
  using enum TModalidadeFrete;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "mfContaEmitente", "mfContaDestinatario", "mfContaTerceiros", "mfSemFrete",
      "mfProprioRemetente", "mfProprioDestinatario"});
  static constexpr auto leitura = EmOrdem<TModalidadeFrete>({"0", "1", "2", "9", "3", "4"});
  static constexpr auto& escrita = leitura;
};

// Here too the enumeration sets the order: "99" is tenth, and "14", "21" and "22" close the list.
// "15" is at position 10 and gives fpBoletoBancario. An unknown code falls back to fpDinheiro, so
// a caller that cannot accept a guess must check ok.
template <>
struct Tabela<TFormaPagamento> {
  using enum TFormaPagamento;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "fpDinheiro", "fpCheque", "fpCartaoCredito", "fpCartaoDebito", "fpCreditoLoja",
      "fpValeAlimentacao", "fpValeRefeicao", "fpValePresente", "fpValeCombustivel", "fpOutro",
      "fpBoletoBancario", "fpDepositoBancario", "fpPIXDinamico", "fpTransferenciaBancaria",
      "fpProgramaFidelidade", "fpPIXEstatico", "fpPIXAutomatico", "fpTransferenciaTEF", "fpSemPagamento",
      "fpPagamentoPosterior", "fpDuplicataMercantil", "fpCreditoEmLoja",
      "fpPagamentoEletronicoNaoInformado"});
  static constexpr auto leitura = EmOrdem<TFormaPagamento>(
      {"01", "02", "03", "04", "05", "10", "11", "12", "13", "99",
       "15", "16", "17", "18", "19", "20", "23", "24", "90", "91", "14", "21", "22"});
  static constexpr auto& escrita = leitura;
};

// "99" sits at position 4 for bcOutros and shifts the relation: before it the code is the position
// plus one ("04" at 3), after it code and position agree ("05" at 5, "27" at 27). The fallback is
// the first row and not bcOutros.
template <>
struct Tabela<TBandeiraCartao> {
  using enum TBandeiraCartao;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "bcVisa", "bcMasterCard", "bcAmericanExpress", "bcSorocred", "bcOutros",
      "bcDinersClub", "bcElo", "bcHipercard", "bcAura", "bcCabal", "bcAlelo", "bcBanesCard", "bcCalCard",
      "bcCredz", "bcDiscover", "bcGoodCard", "bcGreenCard", "bcHiper", "bcJCB", "bcMais", "bcMaxVan",
      "bcPolicard", "bcRedeCompras", "bcSodexo", "bcValeCard", "bcVerocheque", "bcVR", "bcTicket"});
  static constexpr auto leitura = EmOrdem<TBandeiraCartao>(
      {"01", "02", "03", "04", "99", "05", "06", "07", "08", "09", "10", "11", "12", "13",
       "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27"});
  static constexpr auto& escrita = leitura;
};

// ipOutros ("9") comes before ipCONFAZ ("4") in the enumeration, so "9" is at position 4 and "4"
// at position 5.
template <>
struct Tabela<TIndicadorProcesso> {
  using enum TIndicadorProcesso;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ipSEFAZ", "ipJusticaFederal", "ipJusticaEstadual", "ipSecexRFB", "ipOutros", "ipCONFAZ"});
  static constexpr auto leitura = EmOrdem<TIndicadorProcesso>({"0", "1", "2", "3", "9", "4"});
  static constexpr auto& escrita = leitura;
};

// cst45 and cstVazio have no row in either list: they are written as "", and reading "45" falls
// back to cst00 with ok false.
template <>
struct Tabela<TCSTIcms> {
  using enum TCSTIcms;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "cst00", "cst10", "cst20", "cst30", "cst40", "cst41", "cst45", "cst50", "cst51", "cst60",
      "cst70", "cst80", "cst81", "cst90", "cstPart10", "cstPart90", "cstRep41", "cstVazio",
      "cstICMSOutraUF", "cstICMSSN", "cst02", "cst15", "cst53", "cst61", "cstPart20", "cstRep60"});
  // Reading and writing differ: the model-only values have no code to read,
  // and cstICMSOutraUF / cstICMSSN read from "91" / "92" but write "90" / "SN".
  static constexpr auto leitura = std::to_array<Linha<TCSTIcms>>({
      {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40}, {"41", cst41},
      {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81},
      {"90", cst90}, {"91", cstICMSOutraUF}, {"92", cstICMSSN},
      {"02", cst02}, {"15", cst15}, {"53", cst53}, {"61", cst61}});
  // Several values share a code when written: cst90, cstPart90 and cstICMSOutraUF all give "90".
  // The way back is lossy, as cstPart10 is written as "10" and read as cst10. A caller that needs
  // the partition or transfer variants must tell them apart by other means than the code.
  static constexpr auto escrita = std::to_array<Linha<TCSTIcms>>({
      {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40}, {"41", cst41},
      {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81},
      {"90", cst90}, {"10", cstPart10}, {"90", cstPart90}, {"41", cstRep41},
      {"90", cstICMSOutraUF}, {"SN", cstICMSSN},
      {"02", cst02}, {"15", cst15}, {"53", cst53}, {"61", cst61}, {"20", cstPart20}, {"60", cstRep60}});
};

// Reading "0" finds no row but still gives csosnVazio, because the fallback is the first row. What
// differs from reading "" is ok, which is false.
template <>
struct Tabela<TCSOSNIcms> {
  using enum TCSOSNIcms;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "csosnVazio", "csosn101", "csosn102", "csosn103", "csosn201", "csosn202", "csosn203",
      "csosn300", "csosn400", "csosn500", "csosn900"});
  // The empty CSOSN reads from "" but is written as "0".
  static constexpr auto leitura = EmOrdem<TCSOSNIcms>(
      {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"});
  static constexpr auto escrita = EmOrdem<TCSOSNIcms>(
      {"0", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"});
};

// The values also serve as the row numbers of kVersaoDoLeiaute, so a new model needs a row there
// and a wider limit in VersaoDoLeiaute.
template <>
struct Tabela<TModeloDF> {
  using enum TModeloDF;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "moNFe", "moNFCe"});
  static constexpr auto leitura = EmOrdem<TModeloDF>({"55", "65"});
  static constexpr auto& escrita = leitura;
};

// The text must match in full: "4.00" is found and "4.0" is not, which then gives ve200 with ok
// false. The values are the column numbers of kVersaoDoLeiaute.
template <>
struct Tabela<TVersaoDF> {
  using enum TVersaoDF;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ve200", "ve300", "ve310", "ve400"});
  // Only ever read from configuration text; never written.
  static constexpr auto leitura = EmOrdem<TVersaoDF>({"2.00", "3.00", "3.10", "4.00"});
  // Kept with zero rows so that EnumeradoParaCodigo still compiles for this type; it returns ""
  // for each value.
  static constexpr std::array<Linha<TVersaoDF>, 0> escrita{};
};

// The layout 4.00 indicators: "" is "not given".
template <>
struct Tabela<TindPag> {
  using enum TindPag;
  // The empty code takes position 0, so each code is one behind its value: "0" is
  // ipPagamentoVista, value 1. The older TIndicadorPagamento pairs "0" with value 0, so values
  // must not be cast from one type to the other.
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ipNaoInformado", "ipPagamentoVista", "ipPagamentoPrazo"});
  static constexpr auto leitura = EmOrdem<TindPag>({"", "0", "1"});
  static constexpr auto& escrita = leitura;
};

// Starting the codes at "1" makes code and value agree, with "" at 0.
template <>
struct Tabela<TtpIntegra> {
  using enum TtpIntegra;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "tiNaoInformado", "tiIntegrado", "tiNaoIntegrado"});
  static constexpr auto leitura = EmOrdem<TtpIntegra>({"", "1", "2"});
  static constexpr auto& escrita = leitura;
};

// "0" is an answer (iiSemIntermediador) and "" is the lack of one; they are different values and
// are written back differently.
template <>
struct Tabela<TindIntermed> {
  using enum TindIntermed;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "iiNaoInformado", "iiSemIntermediador", "iiIntermediador"});
  static constexpr auto leitura = EmOrdem<TindIntermed>({"", "0", "1"});
  static constexpr auto& escrita = leitura;
};

// An unknown letter gives ieNaoInformado, as "" does, but with ok false.
template <>
struct Tabela<TindEscala> {
  using enum TindEscala;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "ieNaoInformado", "ieRelevante", "ieNaoRelevante"});
  static constexpr auto leitura = EmOrdem<TindEscala>({"", "S", "N"});
  static constexpr auto& escrita = leitura;
};

// Keeping "" apart from "0" lets a document that did not give the field be written back without
// one, instead of with an explicit no.
template <>
struct Tabela<TindDeduzDeson> {
  using enum TindDeduzDeson;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "idNaoInformado", "idNaoDeduz", "idDeduz"});
  static constexpr auto leitura = EmOrdem<TindDeduzDeson>({"", "0", "1"});
  static constexpr auto& escrita = leitura;
};

// Same codes as the table above. The fallback is again the value for "not given", so an unknown
// code does not turn into a yes or a no.
template <>
struct Tabela<TindSomaST> {
  using enum TindSomaST;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "isNaoInformado", "isNaoCompoe", "isCompoe"});
  static constexpr auto leitura = EmOrdem<TindSomaST>({"", "0", "1"});
  static constexpr auto& escrita = leitura;
};

// Names only, so it is registered with KORVANE_NOMES.
template <>
struct Tabela<TTagAssinatura> {
  using enum TTagAssinatura;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "taSempre", "taNunca", "taSomenteSeAssinada", "taSomenteParaNaoAssinada"});
};

// Names only. They follow the enumeration, where vtHora stands between vtDec10 and vtDec6, so they
// must not be regrouped: NomeDoValor and ValorDoNome go by position.
template <>
struct Tabela<TTipoValor> {
  using enum TTipoValor;
  static constexpr auto nomes = std::to_array<std::string_view>({
      "vtTexto", "vtInteiro", "vtData", "vtDataHora", "vtDigitos", "vtDec2", "vtDec3", "vtDec4",
      "vtDec10", "vtHora", "vtDec6", "vtDataCompacta", "vtHoraCompacta", "vtDataDMA"});
};

}  // namespace

// Finds the value of a code, ignoring case. With no match it returns the value of the table's
// first row, so the result alone does not show a failure; pass ok to learn of it, or null when it
// does not matter. The table must have at least one reading row.
template <class E>
E CodigoParaEnumerado(std::string_view codigo, bool* ok) {
  const std::span linhas{Tabela<E>::leitura};
  // The last row holding the code wins: searched from the end.
  for (auto l = linhas.rbegin(); l != linhas.rend(); ++l) {
    if (texto::IguaisSemCaixa(l->codigo, codigo)) {
      if (ok) *ok = true;
      return l->valor;
    }
  }
  if (ok) *ok = false;
  return Tabela<E>::leitura[0].valor;
}

// Goes through all the rows and keeps the last match, so for TCRT the "3" row overrides the "" row
// above it. A value with no row gives "", the same as a value whose code is empty.
template <class E>
std::string EnumeradoParaCodigo(E valor) {
  std::string_view codigo;
  for (const auto& l : Tabela<E>::escrita)
    if (l.valor == valor) codigo = l.codigo;
  return std::string(codigo);
}

// A value outside the table gives an empty view. A negative one turns into a huge unsigned number
// and is caught by the same test. The view points at static text, so it may be kept.
template <class E>
std::string_view NomeDoValor(E valor) {
  const auto i = static_cast<std::size_t>(valor);
  const auto& nomes = Tabela<E>::nomes;
  return i < nomes.size() ? nomes[i] : std::string_view();
}

// The inverse of NomeDoValor. The match is exact, case included. On failure it returns value 0,
// which can differ from the fallback for codes: for TCRT an unknown name gives crtSimplesNacional
// and an unknown code gives crtRegimeNormal.
template <class E>
E ValorDoNome(std::string_view nome, bool* ok) {
  const auto& nomes = Tabela<E>::nomes;
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    if (nomes[i] == nome) {
      if (ok) *ok = true;
      return static_cast<E>(i);
    }
  }
  if (ok) *ok = false;
  return E{};
}

// The bodies of the templates are in this file, so they are instantiated here for each
// enumeration; using one elsewhere with a type not listed below would fail at link time.
#define KORVANE_NOMES(E)                                        \
  template std::string_view NomeDoValor<E>(E);                  \
  template E ValorDoNome<E>(std::string_view, bool*);
// Includes KORVANE_NOMES, so a type is listed under one of the two macros and not both.
#define KORVANE_CODIGOS(E)                                      \
  KORVANE_NOMES(E)                                              \
  template E CodigoParaEnumerado<E>(std::string_view, bool*);   \
  template std::string EnumeradoParaCodigo<E>(E);

// A new enumeration needs its Tabela above and one line here: KORVANE_CODIGOS if it has rows for
// codes, KORVANE_NOMES if it has names only.
KORVANE_CODIGOS(TIndicadorPagamento)
KORVANE_CODIGOS(TTipoNFe)
KORVANE_CODIGOS(TTipoImpressao)
KORVANE_CODIGOS(TTipoEmissao)
KORVANE_CODIGOS(TTipoAmbiente)
KORVANE_CODIGOS(TFinalidadeNFe)
KORVANE_CODIGOS(TProcessoEmissao)
KORVANE_CODIGOS(TDestinoOperacao)
KORVANE_CODIGOS(TConsumidorFinal)
KORVANE_CODIGOS(TPresencaComprador)
KORVANE_CODIGOS(TECFModRef)
KORVANE_CODIGOS(TCRT)
KORVANE_CODIGOS(TindIEDest)
KORVANE_CODIGOS(TIndicadorTotal)
KORVANE_CODIGOS(TTipoViaTransp)
KORVANE_CODIGOS(TTipoIntermedio)
KORVANE_CODIGOS(TTipoOperacao)
KORVANE_CODIGOS(TCondicaoVeiculo)
KORVANE_CODIGOS(TTipoArma)
KORVANE_CODIGOS(TOrigemMercadoria)
KORVANE_CODIGOS(TDeterminacaoBaseIcms)
KORVANE_CODIGOS(TDeterminacaoBaseIcmsST)
KORVANE_CODIGOS(TMotivoDesoneracaoICMS)
KORVANE_CODIGOS(TCstIpi)
KORVANE_CODIGOS(TCstPis)
KORVANE_CODIGOS(TCstCofins)
KORVANE_CODIGOS(TISSQNcSitTrib)
KORVANE_CODIGOS(TindISS)
KORVANE_CODIGOS(TindIncentivo)
KORVANE_CODIGOS(TRegTribISSQN)
KORVANE_CODIGOS(TModalidadeFrete)
KORVANE_CODIGOS(TFormaPagamento)
KORVANE_CODIGOS(TBandeiraCartao)
KORVANE_CODIGOS(TIndicadorProcesso)
KORVANE_CODIGOS(TCSTIcms)
KORVANE_CODIGOS(TCSOSNIcms)
KORVANE_CODIGOS(TModeloDF)
KORVANE_CODIGOS(TVersaoDF)
KORVANE_CODIGOS(TindPag)
KORVANE_CODIGOS(TtpIntegra)
KORVANE_CODIGOS(TindIntermed)
KORVANE_CODIGOS(TindEscala)
KORVANE_CODIGOS(TindDeduzDeson)
KORVANE_CODIGOS(TindSomaST)
KORVANE_NOMES(TindISSRet)
KORVANE_NOMES(TTagAssinatura)
KORVANE_NOMES(TTipoValor)

#undef KORVANE_CODIGOS
#undef KORVANE_NOMES

// Indexed by value; sizes are checked against the enumerations' last values.
namespace {
// cst40, cst41 and cst50 share the field "06". An empty entry means that there is no field id for
// the value, as for cst45.
constexpr auto kIdCampoICMS = std::to_array<std::string_view>({
    "02", "03", "04", "05", "06", "06", "", "06", "07", "08", "09", "10", "11", "12",  // cst00..cst90
    "10a", "10a", "10b", "", "", "",  // cstPart10, cstPart90, cstRep41, cstVazio, OutraUF, SN
    "02a", "03a", "07a", "09a",       // cst02, cst15, cst53, cst61
    "10a", "10b"});                   // cstPart20, cstRep60
// Fails the build when a value is added without an entry here. It checks the length and not the
// order, so a new entry must be put at the position of its value.
static_assert(kIdCampoICMS.size() == static_cast<std::size_t>(TCSTIcms::cstRep60) + 1);

// csosnVazio, 101, 102, 103, 201, 202, 203, 300, 400, 500, 900
constexpr auto kSufixoGrupoCSOSN = std::to_array<std::string_view>(
    {"", "101", "102", "102", "201", "202", "202", "102", "102", "500", "900"});
// Values that share a group also share a field id: csosn102, csosn103, csosn300 and csosn400 have
// the suffix "102" and the id "10d".
constexpr auto kIdCampoCSOSN = std::to_array<std::string_view>(
    {"", "10c", "10d", "10d", "10e", "10f", "10f", "10d", "10d", "10g", "10h"});
// The suffixes are tied to the enumeration's last value and the ids to the suffixes, so a new
// CSOSN needs an entry in both lists.
static_assert(kSufixoGrupoCSOSN.size() == static_cast<std::size_t>(TCSOSNIcms::csosn900) + 1);
static_assert(kIdCampoCSOSN.size() == kSufixoGrupoCSOSN.size());

// [modelo][versao] for the NF-e document service.
constexpr std::string_view kVersaoDoLeiaute[2][4] = {
    {"2.00", "", "3.10", "4.00"},  // moNFe
    {"", "3.00", "3.10", "4.00"},  // moNFCe
};

// The bound is tested before the access, so a value past the table gives "", just like an empty
// entry.
template <std::size_t N, class E>
std::string Indexado(const std::array<std::string_view, N>& tabela, E valor) {
  const auto i = static_cast<std::size_t>(valor);
  return i < N ? std::string(tabela[i]) : std::string();
}
}  // namespace

// cst51 is at position 8 and gives "07".
std::string IdCampoICMS(TCSTIcms cst) { return Indexado(kIdCampoICMS, cst); }
// csosn203 gives "202", because it is written in the same group as csosn202.
std::string SufixoGrupoCSOSN(TCSOSNIcms csosn) { return Indexado(kSufixoGrupoCSOSN, csosn); }
// csosn203 gives "10f", the id it shares with csosn202.
std::string IdCampoCSOSN(TCSOSNIcms csosn) { return Indexado(kIdCampoCSOSN, csosn); }

// Gives the layout version text for service 0, the only one in the table; other services give "".
// moNFCe with ve310 reads row 1, column 2, "3.10". Pairs that do not exist, such as moNFe with
// ve300, also give "", so the caller must treat "" as no version.
std::string VersaoDoLeiaute(TModeloDF modelo, TVersaoDF versao, int servico) {
  const auto m = static_cast<std::size_t>(modelo);
  const auto v = static_cast<std::size_t>(versao);
  // Must come before the table access. The casts above make a negative value huge, so testing the
  // upper limits is enough.
  if (servico != 0 || m >= 2 || v >= 4) return {};
  return std::string(kVersaoDoLeiaute[m][v]);
}

}  // namespace nfe
