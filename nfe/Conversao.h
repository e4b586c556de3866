#pragma once
// Code tables of the NF-e document: every enumeration the model and the
// document configuration use, and the conversions between a value and the
// short code the XML holds ("0", "55", "3.10", "2B", "101"...).
//
// A value's position in its enumeration is significant: the first value is the
// value of a freshly created field. No conversion raises.

#include <string>
#include <string_view>

namespace nfe {

enum class TIndicadorPagamento { ipVista, ipPrazo, ipOutras };
enum class TTipoNFe { tnEntrada, tnSaida };
enum class TTipoImpressao {
  tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica, tiNFCeA4,
  tiSimplificadoTipo2  // 6, package PL_010e
};
enum class TTipoEmissao {
  teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
enum class TTipoAmbiente { taProducao, taHomologacao };
// Layout 4.00 adds the credit and debit notes (5, 6).
enum class TFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnNotaCredito, fnNotaDebito };
enum class TProcessoEmissao {
  peAplicativoContribuinte,
  peAvulsaFisco,
  peAvulsaContribuinte,
  peContribuinteAplicativoFisco,
  pePAA  // 4: signature and authorisation provider (tax reform)
};
enum class TDestinoOperacao { doInterna, doInterestadual, doExterior };
enum class TConsumidorFinal { cfNao, cfConsumidorFinal };
enum class TPresencaComprador {
  pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio, pcOutros,
  pcPresencialForaEstabelecimento  // layout 4.00
};
enum class TECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// A new TEmit starts at crtRegimeNormal, not at the first value.
enum class TCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
enum class TindIEDest { inContribuinte, inIsento, inNaoContribuinte };
enum class TIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
enum class TTipoViaTransp {
  tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria,
  tvRodoviaria, tvConduto, tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvHandcarry,
  tvReboque  // 13
};
enum class TTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
enum class TTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum class TCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
enum class TTipoArma { taUsoPermitido, taUsoRestrito };
enum class TOrigemMercadoria {
  oeNacional,
  oeEstrangeiraImportacaoDireta,
  oeEstrangeiraAdquiridaBrasil,
  oeNacionalConteudoImportacaoSuperior40,
  oeNacionalProcessosBasicos,
  oeNacionalConteudoImportacaoInferiorIgual40,
  oeEstrangeiraImportacaoDiretaSemSimilar,
  oeEstrangeiraAdquiridaBrasilSemSimilar,
  oeNacionalConteudoImportacaoSuperior70
};
enum class TDeterminacaoBaseIcms { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao };
enum class TDeterminacaoBaseIcmsST {
  dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado, dbisPauta,
  dbisValorOperacao  // 6, layout 4.00
};
enum class TMotivoDesoneracaoICMS {
  mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
  mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos,
  mdiOutros, mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento,
  mdiOlimpiadas, mdiSolicitadoFisco  // layout 4.00: 16, 90
};
enum class TCstIpi {
  ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
enum class TCstPis {
  pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
  pis49, pis50, pis51, pis52, pis53, pis54, pis55, pis56,
  pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
  pis70, pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
enum class TCstCofins {
  cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
  cof49, cof50, cof51, cof52, cof53, cof54, cof55, cof56,
  cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
  cof70, cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
enum class TISSQNcSitTrib {
  ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA, ISSQNcSitTribISENTA
};
enum class TindISS {
  iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade,
  iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm
};
enum class TindIncentivo { iiSim, iiNao };
// No code table: never converted.
enum class TindISSRet { iirSim, iirNao };
enum class TRegTribISSQN {
  RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais,
  RTISSCooperativa, RTISSMEI, RTISSMEEPP, RTISSNenhum
};
enum class TModalidadeFrete {
  mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfSemFrete,
  mfProprioRemetente, mfProprioDestinatario  // 3, 4: own transport (layout 4.00)
};
enum class TFormaPagamento {
  fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja,
  fpValeAlimentacao, fpValeRefeicao, fpValePresente, fpValeCombustivel, fpOutro,
  // layout 4.00
  fpBoletoBancario, fpDepositoBancario, fpPIXDinamico, fpTransferenciaBancaria, fpProgramaFidelidade,
  fpPIXEstatico, fpPIXAutomatico, fpTransferenciaTEF, fpSemPagamento, fpPagamentoPosterior,
  fpDuplicataMercantil, fpCreditoEmLoja, fpPagamentoEletronicoNaoInformado  // 14, 21, 22
};
enum class TBandeiraCartao {
  bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcOutros,
  bcDinersClub, bcElo, bcHipercard, bcAura, bcCabal,  // layout 4.00
  bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper, bcJCB,
  bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR, bcTicket  // 10-27
};
enum class TIndicadorProcesso { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros, ipCONFAZ };

// cstPart10, cstPart90 and cstRep41 stand for the ICMSPart and ICMSST groups:
// no code reads as them; the reader derives them.
enum class TCSTIcms {
  cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
  cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN,
  cst02, cst15, cst53, cst61,  // layout 4.00: monophasic fuel groups
  cstPart20, cstRep60          // layout 4.00: ICMSPart of CST 20, ICMSST of CST 60
};
enum class TCSOSNIcms {
  csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202,
  csosn203, csosn300, csosn400, csosn500, csosn900
};

// Document configuration.
enum class TModeloDF { moNFe, moNFCe };
enum class TVersaoDF { ve200, ve300, ve310, ve400 };  // code-to-value only: writing yields ""

// Layout 4.00 indicators whose tag may be absent: the first value (code "")
// stands for "not given", so the writer leaves the tag out.
enum class TindPag { ipNaoInformado, ipPagamentoVista, ipPagamentoPrazo };  // detPag/indPag
enum class TtpIntegra { tiNaoInformado, tiIntegrado, tiNaoIntegrado };
enum class TindIntermed { iiNaoInformado, iiSemIntermediador, iiIntermediador };
enum class TindEscala { ieNaoInformado, ieRelevante, ieNaoRelevante };
enum class TindDeduzDeson { idNaoInformado, idNaoDeduz, idDeduz };
// indSomaPISST / indSomaCOFINSST: whether the substitution value is in vNF.
enum class TindSomaST { isNaoInformado, isNaoCompoe, isCompoe };

// No code tables.
enum class TTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TTipoValor {
  vtTexto, vtInteiro, vtData, vtDataHora, vtDigitos, vtDec2, vtDec3, vtDec4, vtDec10,
  vtHora, vtDec6, vtDataCompacta, vtHoraCompacta, vtDataDMA
};

// The value of `codigo` in E's code-to-value table. Every row whose code equals
// `codigo` (ASCII letter case ignored, no trimming: "1 " matches nothing) makes
// its value the candidate, so a later row wins. When no row matches, *ok (if
// given) is set to false and the value of the table's first row is returned;
// otherwise *ok is true. Defined for every enumeration above except
// TindISSRet, TTagAssinatura and TTipoValor (which have no table; using them
// fails to link).
template <class E>
E CodigoParaEnumerado(std::string_view codigo, bool* ok = nullptr);

// The code of `valor` in E's value-to-code table: the code of the last row
// holding `valor`, "" when no row does. Same enumerations as above.
template <class E>
std::string EnumeradoParaCodigo(E valor);

// The value's name as written in this header ("cst10", "tnSaida"), for JSON and
// dumps; "" for a number outside the enumeration. Defined for every
// enumeration above. The view points at static storage.
template <class E>
std::string_view NomeDoValor(E valor);

// The inverse of NomeDoValor (exact spelling). When no value has that name,
// *ok (if given) is false and the first value of E is returned.
template <class E>
E ValorDoNome(std::string_view nome, bool* ok = nullptr);

// Suffix (after "N") of the layout field identifier of an item's ICMS group, used
// in the writer's alerts: cst00 "02" ... cstRep41 "10b"; "" for cst45,
// cstVazio, cstICMSOutraUF and cstICMSSN.
std::string IdCampoICMS(TCSTIcms cst);

// Suffix appended to "ICMSSN" to name the Simples Nacional group of a CSOSN
// ("101", "102", "201", "202", "500", "900"); "" for csosnVazio.
std::string SufixoGrupoCSOSN(TCSOSNIcms csosn);

// Identifier suffix of the same groups ("10c" ... "10h"); "" for csosnVazio.
std::string IdCampoCSOSN(TCSOSNIcms csosn);

// Layout version text for a document model and configured version. Service 0 is
// the NF-e document itself, the only service asked for: moNFe gives "2.00" for
// ve200, "" for ve300, "3.10" for ve310; moNFCe gives "" for ve200, "3.00" for
// ve300, "3.10" for ve310; both give "4.00" for ve400. Any other service gives "".
std::string VersaoDoLeiaute(TModeloDF modelo, TVersaoDF versao, int servico = 0);

}  // namespace nfe
