/*
 * Feeds page texts to LerPagina and compares the invoice it returns field by field. The texts come
 * from pagina_310.txt, pagina_200.txt and pagina_110.txt, used as they are or edited in memory
 * first: a label with its value is replaced, or whole lines are cut with SemLinhas. The expected
 * values therefore hang on the exact wording of those files. The tests go from complete pages to
 * absent sections and generated items, and end with text that cannot be converted, where
 * nfe::ErroConversao is the one exception allowed out.
 */
#include "portal/ConversaoPortal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PaginasDeTeste.h"
#include "nfe/Conversao.h"
#include "nfe/Erro.h"

namespace portal {
namespace {

using nfe::TCSTIcms;

using teste::Data;
using teste::M;
using teste::Pagina;

// Removes the lines from the one equal to `de` up to (not including) the one
// equal to `ate` (to the end when empty).
std::string SemLinhas(std::string pagina, const std::string& de, const std::string& ate) {
  // The newlines around `de` make it match a whole line, so the very first line of a page cannot
  // be found. The cut runs from the newline before `de` to the newline before `ate`:
  // "a\nb\nc\nd\n" with "b" and "d" becomes "a\nd\n".
  const std::size_t i = pagina.find("\n" + de + "\n");
  // The ASSERT macros need a void function, so an absent `de` is only recorded here; erase then
  // gets npos as its start and throws std::out_of_range, which ends the test.
  EXPECT_NE(i, std::string::npos) << de;
  // Searching from i + 1 lets the newline that ends `de` also open `ate`, so two neighbouring
  // lines work. With an empty `ate` the last character stays, which keeps the closing newline of a
  // page that ends in one, and text can be appended as new lines.
  const std::size_t j = ate.empty() ? pagina.size() - 1 : pagina.find("\n" + ate + "\n", i + 1);
  EXPECT_NE(j, std::string::npos) << ate;
  return pagina.erase(i, j - i);
}

TEST(LerPagina, Pagina310CabecalhoEmitenteDestinatario) {
  const nfe::TNFe nfe = LerPagina(Pagina("pagina_310.txt"));
  // The page prints the key in groups of four digits; the ID has them joined.
  EXPECT_EQ(nfe.infNFe.ID, "35150312345678000195550010000001231000000012");
  EXPECT_EQ(nfe.procNFe.chNFe, nfe.infNFe.ID);
  EXPECT_EQ(nfe.infNFe.Versao(), 2.0);  // the page's version is not the document's

  const auto& ide = nfe.Ide;
  // These numbers agree with the layout of the 44 character key: 35, 1503, 12345678000195, 55,
  // 001, 000000123, 1, 00000001, 2. Leading zeros go because the fields are integers, so serie is
  // 1, nNF is 123 and cNF is 1.
  EXPECT_EQ(ide.cNF, 1);
  EXPECT_EQ(ide.nNF, 123);
  EXPECT_EQ(ide.modelo, 55);
  EXPECT_EQ(ide.serie, 1);
  // The emission date has its time set to midnight, while dhRecbto below keeps the time of day.
  EXPECT_EQ(Data(ide.dEmi), "2015-03-16 00:00:00");
  EXPECT_EQ(ide.procEmi, nfe::TProcessoEmissao::peAplicativoContribuinte);
  EXPECT_EQ(ide.verProc, "ALFA ERP 2.1");
  EXPECT_EQ(ide.tpEmis, nfe::TTipoEmissao::teNormal);
  EXPECT_EQ(ide.finNFe, nfe::TFinalidadeNFe::fnNormal);
  EXPECT_EQ(ide.natOp, "VENDA DE MERCADORIA");
  EXPECT_EQ(ide.tpNF, nfe::TTipoNFe::tnSaida);
  EXPECT_EQ(ide.indPag, nfe::TIndicadorPagamento::ipPrazo);
  EXPECT_EQ(ide.cUF, 35);
  EXPECT_EQ(ide.cMunFG, 3550308);
  EXPECT_EQ(nfe.procNFe.digVal, "q1w2e3r4t5y6u7i8o9p0AbCdEfGh=");
  EXPECT_EQ(nfe.procNFe.nProt, "135150000123456");
  EXPECT_EQ(Data(nfe.procNFe.dhRecbto), "2015-03-16 10:25:40");

  const auto& emit = nfe.Emit;
  EXPECT_EQ(emit.CNPJCPF, "12345678000195");
  EXPECT_EQ(emit.xNome, "COMERCIAL ALFA & BETA LTDA");
  EXPECT_EQ(emit.xFant, "ALFA & BETA");
  EXPECT_EQ(emit.IE, "111222333444");
  const auto& ee = emit.EnderEmit;
  EXPECT_EQ(ee.xLgr, "RUA DAS FLORES");
  // The address is split at its first comma and the space after that comma stays in nro.
  EXPECT_EQ(ee.nro, " 123");
  EXPECT_EQ(ee.xBairro, "CENTRO");
  // CEP is an integer, so a postal code that starts with zero loses it: 01001-000 is held as
  // 1001000.
  EXPECT_EQ(ee.CEP, 1001000);
  // Code and name share one cell, as in "3550308 - SAO PAULO". The first seven characters are the
  // code, the hyphen is the ninth, and so the name begins with the space at position ten.
  EXPECT_EQ(ee.cMun, 3550308);
  EXPECT_EQ(ee.xMun, " SAO PAULO");  // characters 10 on; the writer trims
  EXPECT_EQ(ee.UF, "SP");
  EXPECT_EQ(ee.fone, "1133334444");
  EXPECT_EQ(ee.cPais, 1058);
  EXPECT_EQ(ee.xPais, "BRASIL");

  const auto& dest = nfe.Dest;
  EXPECT_EQ(dest.CNPJCPF, "98765432000198");
  EXPECT_EQ(dest.xNome, "MERCADO GAMA & FILHOS LTDA");
  EXPECT_EQ(dest.IE, "555666777888");
  EXPECT_EQ(dest.EnderDest.xLgr, "AVENIDA BRASIL");
  // Later commas belong to the number: only the first one splits the address.
  EXPECT_EQ(dest.EnderDest.nro, " 500, LOJA 2");
  EXPECT_EQ(dest.EnderDest.xBairro, "JARDIM AMÉRICA");
  EXPECT_EQ(dest.EnderDest.CEP, 1430000);
}

TEST(LerPagina, CNPJAlfanumericoNaChaveENasPartes) {
  // Key and CNPJs of an issuer, recipient and carrier with letters (check
  // digits worked out in tests/nfe/funcoes_chave_test.cpp).
  std::string pagina = Pagina("pagina_310.txt");
  // Replaces each occurrence and resumes after the inserted text, so a replacement that contained
  // `de` could not loop forever. A failed ASSERT leaves only this lambda; the test goes on with
  // that text unchanged and the comparisons below fail too.
  const auto Trocar = [&](const std::string& de, const std::string& para) {
    ASSERT_NE(pagina.find(de), std::string::npos) << de;
    for (std::size_t i = pagina.find(de); i != std::string::npos; i = pagina.find(de, i + para.size())) {
      pagina.replace(i, de.size(), para);
    }
  };
  // The new key carries the issuer's CNPJ 12ABC34501DE35 at positions 7 to 20, so the issuer's own
  // cell is changed to the same CNPJ below. Key and issuer stay consistent.
  Trocar("3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 0012",
         "3526 0712 ABC3 4501 DE35 5500 1000 0001 2310 0000 0017");
  Trocar("CNPJ12.345.678/0001-95", "CNPJ12.ABC.345/01DE-35");
  Trocar("CNPJ98.765.432/0001-98", "CNPJ1A.2B3.C4D/0001-79");
  Trocar("CNPJ11.222.333/0001-81", "CNPJ12.NFE.345/0001-94");
  const nfe::TNFe nfe = LerPagina(pagina);
  EXPECT_EQ(nfe.infNFe.ID, "35260712ABC34501DE35550010000001231000000017");
  EXPECT_EQ(nfe.procNFe.chNFe, nfe.infNFe.ID);
  EXPECT_EQ(nfe.Ide.cNF, 1);
  // Letters do not shift the key's fields: the model still stands at positions 21 and 22 and the
  // series at 23 to 25.
  EXPECT_EQ(nfe.Ide.modelo, 55);
  EXPECT_EQ(nfe.Ide.serie, 1);
  // Removing the punctuation must keep the letters: "12.ABC.345/01DE-35" gives 12ABC34501DE35.
  EXPECT_EQ(nfe.Emit.CNPJCPF, "12ABC34501DE35");
  EXPECT_EQ(nfe.Dest.CNPJCPF, "1A2B3C4D000179");
  EXPECT_EQ(nfe.Transp.Transporta.CNPJCPF, "12NFE345000194");
}

TEST(LerPagina, ValorAlemDoLimiteDaMoedaRecusadoEmPortugues) {
  std::string pagina = Pagina("pagina_310.txt");
  const std::string de = "Valor Total da NFe9.890,00";
  ASSERT_NE(pagina.find(de), std::string::npos);
  // Twenty-one nines before the comma, written with valid thousands separators, so the size of the
  // value is the reason for the refusal and not its format.
  pagina.replace(pagina.find(de), de.size(), "Valor Total da NFe999.999.999.999.999.999.999,00");
  try {
    (void)LerPagina(pagina);
    // Reached only if no exception came; without it a page read in silence would pass the test.
    FAIL() << "read a value the currency cannot hold";
  } catch (const nfe::Erro& e) {
    // rfind with position 0 can match only at the start, so this fixes how the message opens and
    // leaves the rest of it free.
    EXPECT_EQ(std::string(e.what()).rfind("A página traz um valor fora do limite aceito", 0), 0u) << e.what();
  }
}

TEST(LerPagina, Pagina310TotaisTransporteCobrancaInformacoes) {
  const nfe::TNFe nfe = LerPagina(Pagina("pagina_310.txt"));
  const auto& tot = nfe.Total.ICMSTot;
  EXPECT_EQ(tot.vBC, M("1000"));
  EXPECT_EQ(tot.vICMS, M("180"));
  EXPECT_EQ(tot.vBCST, M("266.88"));
  EXPECT_EQ(tot.vST, M("11.32"));
  EXPECT_EQ(tot.vProd, M("9870"));
  EXPECT_EQ(tot.vFrete, M("10"));
  EXPECT_EQ(tot.vIPI, M("15"));
  EXPECT_EQ(tot.vNF, M("9890"));
  EXPECT_EQ(tot.vDesc, M("5"));
  EXPECT_EQ(tot.vPIS, M("162.86"));
  EXPECT_EQ(tot.vCOFINS, M("750.12"));

  const auto& transp = nfe.Transp;
  EXPECT_EQ(transp.modFrete, nfe::TModalidadeFrete::mfContaEmitente);
  EXPECT_EQ(transp.Transporta.CNPJCPF, "11222333000181");
  EXPECT_EQ(transp.Transporta.xNome, "TRANSPORTES RÁPIDOS LTDA");
  // The carrier's IE keeps its dots, while the CNPJ above, printed as 11.222.333/0001-81, is
  // reduced to its digits.
  EXPECT_EQ(transp.Transporta.IE, "123.456.789.000");
  EXPECT_EQ(transp.Transporta.xEnder, "RODOVIA ANHANGUERA KM 10");
  EXPECT_EQ(transp.Transporta.xMun, "JUNDIAÍ");
  EXPECT_EQ(transp.Transporta.UF, "SP");
  EXPECT_EQ(transp.veicTransp.placa, "ABC1234");
  // Fatal on purpose: Vol[0] is indexed right below. The other ASSERT checks on Count() in these
  // tests guard indexing in the same way.
  ASSERT_EQ(transp.Vol.Count(), 1);
  const auto& vol = transp.Vol[0];
  EXPECT_EQ(vol.qVol, 10);
  EXPECT_EQ(vol.esp, "CAIXA");
  EXPECT_EQ(vol.marca, "ALFA");
  EXPECT_EQ(vol.nVol, "1 A 10");
  EXPECT_EQ(vol.pesoL, M("100.5"));
  EXPECT_EQ(vol.pesoB, M("110.75"));

  const auto& cobr = nfe.Cobr;
  EXPECT_EQ(cobr.Fat.nFat, "001");
  EXPECT_EQ(cobr.Fat.vOrig, M("9890"));
  EXPECT_EQ(cobr.Fat.vLiq, M("9890"));
  ASSERT_EQ(cobr.Dup.Count(), 2);
  EXPECT_EQ(cobr.Dup[0].nDup, "001");
  EXPECT_EQ(Data(cobr.Dup[0].dVenc), "2015-04-15 00:00:00");
  EXPECT_EQ(cobr.Dup[0].vDup, M("4945"));
  EXPECT_EQ(cobr.Dup[1].nDup, "002");
  EXPECT_EQ(Data(cobr.Dup[1].dVenc), "2015-05-15 00:00:00");

  EXPECT_EQ(nfe.InfAdic.infAdFisco, "DOCUMENTO EMITIDO POR ME OU EPP");
  EXPECT_EQ(nfe.InfAdic.infCpl, "PEDIDO 4567 - ENTREGA NO PERÍODO DA MANHÃ");
  ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 2);
  // An observation is a pair of field name and text, and the pairs keep the order of the page.
  EXPECT_EQ(nfe.InfAdic.obsCont[0].xCampo, "VENDEDOR");
  EXPECT_EQ(nfe.InfAdic.obsCont[0].xTexto, "JOÃO DA SILVA");
  EXPECT_EQ(nfe.InfAdic.obsCont[1].xCampo, "PEDIDO");
  EXPECT_EQ(nfe.InfAdic.obsCont[1].xTexto, "4567");
}

TEST(LerPagina, Pagina310ItensComICMSPorSituacaoIPIeVeiculo) {
  const nfe::TNFe nfe = LerPagina(Pagina("pagina_310.txt"));
  ASSERT_EQ(nfe.Det.Count(), 5);

  // 00 with IPI.
  const auto& p1 = nfe.Det[0].Prod;
  EXPECT_EQ(p1.nItem, 1);
  EXPECT_EQ(p1.xProd, "PARAFUSO SEXTAVADO M8");
  EXPECT_EQ(p1.cProd, "001");
  EXPECT_EQ(p1.NCM, "73181500");
  EXPECT_EQ(p1.CFOP, "5102");
  EXPECT_EQ(p1.cEAN, "7891234567895");
  EXPECT_EQ(p1.uCom, "UN");
  EXPECT_EQ(p1.qCom, M("100"));
  EXPECT_EQ(p1.vProd, M("150"));
  EXPECT_EQ(p1.uTrib, "UN");
  EXPECT_EQ(p1.qTrib, M("100"));
  // 1.5 is exact in binary, so plain equality holds here; 33.3333333333 below needs
  // EXPECT_DOUBLE_EQ.
  EXPECT_EQ(p1.vUnCom, 1.5);
  EXPECT_EQ(p1.vFrete, M("2"));
  EXPECT_EQ(p1.vDesc, M("1"));
  EXPECT_EQ(p1.vOutro, M("0.5"));
  // An item that is no vehicle leaves veicProd empty; the last item is the one with a chassis.
  EXPECT_TRUE(p1.veicProd.chassi.empty());
  const auto& i1 = nfe.Det[0].Imposto;
  EXPECT_EQ(i1.ICMS.orig, nfe::TOrigemMercadoria::oeNacional);
  EXPECT_EQ(i1.ICMS.CST, TCSTIcms::cst00);
  // The figures fit together, which helps when a page text is edited: 18% of 150 is 27, and the
  // IPI below is 10% of 150, that is 15.
  EXPECT_EQ(i1.ICMS.vBC, M("150"));
  EXPECT_EQ(i1.ICMS.pICMS, M("18"));
  EXPECT_EQ(i1.ICMS.vICMS, M("27"));
  EXPECT_EQ(i1.IPI.cEnq, "999");
  EXPECT_EQ(i1.IPI.CST, nfe::TCstIpi::ipi50);
  EXPECT_EQ(i1.IPI.vBC, M("150"));
  EXPECT_EQ(i1.IPI.pIPI, M("10"));
  EXPECT_EQ(i1.IPI.vIPI, M("15"));

  // 10 with ST; the unit values keep every decimal.
  const auto& d2 = nfe.Det[1];
  EXPECT_EQ(d2.Prod.uTrib, "CX");
  EXPECT_DOUBLE_EQ(d2.Prod.vUnCom, 33.3333333333);
  EXPECT_DOUBLE_EQ(d2.Prod.vUnTrib, 33.3333333333);
  EXPECT_EQ(d2.Imposto.ICMS.CST, TCSTIcms::cst10);
  EXPECT_EQ(d2.Imposto.ICMS.vBC, M("100"));
  EXPECT_EQ(d2.Imposto.ICMS.vICMS, M("18"));
  EXPECT_EQ(d2.Imposto.ICMS.vBCST, M("140"));
  EXPECT_EQ(d2.Imposto.ICMS.pICMSST, M("18"));
  // Net of the item's own ICMS: 18% of 140 is 25.20, less 18 leaves 7.20.
  EXPECT_EQ(d2.Imposto.ICMS.vICMSST, M("7.2"));
  // The "999" of the first item must not carry over to an item without it.
  EXPECT_EQ(d2.Imposto.IPI.cEnq, "");

  // 70: reduced base and ST.
  const auto& icms3 = nfe.Det[2].Imposto.ICMS;
  EXPECT_EQ(icms3.orig, nfe::TOrigemMercadoria::oeEstrangeiraImportacaoDireta);
  EXPECT_EQ(icms3.CST, TCSTIcms::cst70);
  EXPECT_EQ(icms3.pRedBC, M("20"));
  // A price of 80 reduced by 20% gives the base 64, and 18% of that is 11.52. For ST, 64 plus 30%
  // is 83.20, reduced by 10% is 74.88; 18% of it is 13.48, less 11.52 leaves 1.96.
  EXPECT_EQ(icms3.vBC, M("64"));
  EXPECT_EQ(icms3.pICMS, M("18"));
  EXPECT_EQ(icms3.vICMS, M("11.52"));
  EXPECT_EQ(icms3.pMVAST, M("30"));
  EXPECT_EQ(icms3.pRedBCST, M("10"));
  EXPECT_EQ(icms3.vBCST, M("74.88"));
  EXPECT_EQ(icms3.pICMSST, M("18"));
  EXPECT_EQ(icms3.vICMSST, M("1.96"));

  // 00 showing ST withheld is stored as 10; empty ST labels fall back.
  const auto& icms4 = nfe.Det[3].Imposto.ICMS;
  EXPECT_EQ(icms4.CST, TCSTIcms::cst10);
  EXPECT_EQ(icms4.vBC, M("40"));
  EXPECT_EQ(icms4.vICMS, M("7.2"));
  // 40 plus 30% is 52; 18% of 52 is 9.36, less the 7.20 of the item's own ICMS leaves 2.16.
  EXPECT_EQ(icms4.vBCST, M("52"));
  EXPECT_EQ(icms4.pICMSST, M("18"));
  EXPECT_EQ(icms4.vICMSST, M("2.16"));

  const auto& d5 = nfe.Det[4];
  EXPECT_EQ(d5.Prod.vProd, M("9500"));
  EXPECT_EQ(d5.Prod.vUnCom, 9500.0);
  const auto& veic = d5.Prod.veicProd;
  EXPECT_EQ(veic.chassi, "9C2KC1670FR123456");
  // Codes are text and keep their leading zero, unlike the two years below, which are integers.
  EXPECT_EQ(veic.cCor, "05");
  EXPECT_EQ(veic.xCor, "PRETA");
  EXPECT_EQ(veic.nSerie, "123456");
  EXPECT_EQ(veic.tpComb, "02");
  EXPECT_EQ(veic.nMotor, "KC16E5F123456");
  EXPECT_EQ(veic.anoMod, 2015);
  EXPECT_EQ(veic.anoFab, 2014);
  EXPECT_EQ(d5.Imposto.ICMS.CST, TCSTIcms::cst00);
  EXPECT_EQ(d5.Imposto.ICMS.vICMS, M("1140"));
}

TEST(LerPagina, Pagina200) {
  const nfe::TNFe nfe = LerPagina(Pagina("pagina_200.txt"));
  EXPECT_EQ(nfe.infNFe.ID, "41131111222333000181550020000045671123456781");  // printed with dots
  // The key splits into 41, 1311, 11222333000181, 55, 002, 000004567, 1, 12345678, 1. A cNF that
  // fills its eight digits shows that the whole field is read, which the cNF of 1 in the other
  // page cannot.
  EXPECT_EQ(nfe.Ide.cNF, 12345678);
  EXPECT_EQ(nfe.Ide.nNF, 4567);
  EXPECT_EQ(nfe.Ide.serie, 2);
  EXPECT_EQ(nfe.Ide.indPag, nfe::TIndicadorPagamento::ipVista);
  EXPECT_EQ(nfe.Ide.cUF, 41);
  EXPECT_EQ(Data(nfe.procNFe.dhRecbto), "2013-11-05 14:02:03");
  EXPECT_EQ(nfe.Emit.xNome, "DISTRIBUIDORA PARANÁ LTDA");
  EXPECT_EQ(nfe.Emit.IE, "101234567");

  // A recipient with a CPF, an address without a comma.
  EXPECT_EQ(nfe.Dest.CNPJCPF, "12345678909");
  EXPECT_EQ(nfe.Dest.EnderDest.xLgr, "");
  // Without a comma the address goes to nro and is cut after 30 characters. The accented letter
  // counts as one, though it takes two bytes in UTF-8.
  EXPECT_EQ(nfe.Dest.EnderDest.nro, "ESTRADA DA CHÁCARA BOA VISTA K");
  EXPECT_EQ(nfe.Dest.EnderDest.cMun, 4103701);
  EXPECT_EQ(nfe.Dest.EnderDest.fone, "");

  EXPECT_EQ(nfe.Total.ICMSTot.vProd, M("1000"));  // "Valor Total dos Produtos"
  EXPECT_EQ(nfe.Transp.modFrete, nfe::TModalidadeFrete::mfContaDestinatario);
  // No "VOLUMES": one empty volume.
  ASSERT_EQ(nfe.Transp.Vol.Count(), 1);
  EXPECT_EQ(nfe.Transp.Vol[0], nfe::TVolCollectionItem());
  EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
  EXPECT_EQ(nfe.Cobr.Fat.nFat, "");
  EXPECT_EQ(nfe.InfAdic.infCpl, "ENTREGA AGENDADA");
  EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 0);

  ASSERT_EQ(nfe.Det.Count(), 2);
  EXPECT_EQ(nfe.Det[0].Prod.xProd, "CIMENTO CP II 50KG");
  EXPECT_EQ(nfe.Det[0].Imposto.ICMS.vICMS, M("72"));
  EXPECT_EQ(nfe.Det[1].Prod.nItem, 2);
  // The name ends in the same text as the unit, "M3"; neither may be cut or taken for the other.
  EXPECT_EQ(nfe.Det[1].Prod.xProd, "AREIA MÉDIA LAVADA M3");
  EXPECT_EQ(nfe.Det[1].Prod.uCom, "M3");
  EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CST, TCSTIcms::cst40);
  EXPECT_TRUE(nfe.Det[1].Imposto.ICMS.vBC.Zero());
}

TEST(LerPagina, PaginaDeOutraVersaoLeItensPorRotulo) {
  const nfe::TNFe nfe = LerPagina(Pagina("pagina_110.txt"));
  EXPECT_EQ(nfe.Total.ICMSTot.vProd, M("58.75"));  // "Valor dos Produtos"
  EXPECT_EQ(nfe.Transp.modFrete, nfe::TModalidadeFrete::mfSemFrete);
  ASSERT_EQ(nfe.Det.Count(), 2);

  const auto& d1 = nfe.Det[0];
  EXPECT_EQ(d1.Prod.nItem, 1);
  EXPECT_EQ(d1.Prod.xProd, "CANETA ESFEROGRÁFICA AZUL");
  EXPECT_EQ(d1.Prod.qCom, M("10"));
  EXPECT_EQ(d1.Prod.uCom, "CX");
  EXPECT_EQ(d1.Prod.vProd, M("25"));
  EXPECT_EQ(d1.Prod.cProd, "CAN01");
  EXPECT_EQ(d1.Prod.vUnCom, 2.5);
  EXPECT_EQ(d1.Imposto.ICMS.CST, TCSTIcms::cst00);
  EXPECT_EQ(d1.Imposto.ICMS.vBC, M("25"));  // through the "Base de Cálculo" fallback
  EXPECT_EQ(d1.Imposto.ICMS.pICMS, M("17"));
  // 17% of 25 is 4.25; the IPI below is 5% of the same 25, that is 1.25.
  EXPECT_EQ(d1.Imposto.ICMS.vICMS, M("4.25"));
  EXPECT_EQ(d1.Imposto.IPI.cEnq, "999");
  EXPECT_EQ(d1.Imposto.IPI.CST, nfe::TCstIpi::ipi50);
  EXPECT_EQ(d1.Imposto.IPI.pIPI, M("5"));
  EXPECT_EQ(d1.Imposto.IPI.vIPI, M("1.25"));

  const auto& d2 = nfe.Det[1];
  EXPECT_EQ(d2.Prod.nItem, 2);
  EXPECT_EQ(d2.Prod.xProd, "CADERNO ÁGUA 96 FOLHAS");
  EXPECT_EQ(d2.Prod.qCom, M("5"));  // no "Quantidade Comercial": the column stays
  EXPECT_EQ(d2.Imposto.ICMS.CST, TCSTIcms::cst40);
  EXPECT_TRUE(d2.Imposto.ICMS.vBC.Zero());  // the IPI values of item 1 stay there
  EXPECT_TRUE(d2.Imposto.IPI.vIPI.Zero());
}

TEST(LerPagina, SecoesAusentes) {
  const std::string pagina = Pagina("pagina_310.txt");
  {
    // Without "Dados de Cobrança" billing is read from "Totais" on, and the
    // carrier and volume are still there.
    std::string semTitulo = pagina;
    // The length comes from a string object so that it counts bytes, with two for the "ç" in
    // UTF-8. If the heading were not there, erase would throw std::out_of_range and the test would
    // fail.
    semTitulo.erase(semTitulo.find("Dados de Cobrança\n"), std::string("Dados de Cobrança\n").size());
    const nfe::TNFe nfe = LerPagina(semTitulo);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Fat.vOrig, M("9890"));
    EXPECT_EQ(nfe.Transp.Transporta.xNome, "TRANSPORTES RÁPIDOS LTDA");
    EXPECT_EQ(nfe.Transp.Vol[0].qVol, 10);
    EXPECT_EQ(nfe.InfAdic.infCpl, "PEDIDO 4567 - ENTREGA NO PERÍODO DA MANHÃ");
  }
  {
    // Without "Informações Adicionais" there is no billing at all.
    const nfe::TNFe nfe = LerPagina(SemLinhas(pagina, "Informações Adicionais", "Dados dos Produtos e Serviços"));
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
    EXPECT_EQ(nfe.Cobr.Fat, nfe::TFat());
    EXPECT_EQ(nfe.InfAdic.infCpl, "");
    EXPECT_EQ(nfe.Transp.Vol[0].qVol, 10);
    EXPECT_EQ(nfe.Det.Count(), 5);
  }
  {
    // A billing heading with no rows adds no instalment.
    const nfe::TNFe nfe = LerPagina(SemLinhas(pagina, "001", "Informações Adicionais"));
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
    EXPECT_EQ(nfe.Cobr.Fat.nFat, "001");
  }
}

TEST(LerPagina, DozeItensOUltimoLevaORestoDoTexto) {
  // Drops the page's own items, from the line that holds just "1" to the end, and keeps what
  // stands before them.
  std::string pagina = SemLinhas(Pagina("pagina_200.txt"), "1", "");
  // Twelve items bring in numbers with two digits. For n = 3 the lines are "3", "ITEM 3",
  // "3,0000", "UN" and "30,00", followed by the labelled cells with code P3.
  for (int n = 1; n <= 12; ++n) {
    const std::string i = std::to_string(n);
    pagina += i + "\nITEM " + i + "\n" + i + ",0000\nUN\n" + i + "0,00\nCódigo do ProdutoP" + i +
              "\nTributação do ICMS00 - Tributada integralmente\n";
  }
  pagina += "Valor do Desconto1,50\n";
  const nfe::TNFe nfe = LerPagina(pagina);
  ASSERT_EQ(nfe.Det.Count(), 12);
  for (int n = 1; n <= 12; ++n) {
    const auto& prod = nfe.Det[n - 1].Prod;
    const std::string i = std::to_string(n);
    EXPECT_EQ(prod.nItem, n);
    EXPECT_EQ(prod.xProd, "ITEM " + i);
    EXPECT_EQ(prod.qCom, nfe::Moeda(n));
    EXPECT_EQ(prod.uCom, "UN");
    EXPECT_EQ(prod.vProd, nfe::Moeda(n * 10));
    EXPECT_EQ(prod.cProd, "P" + i);
    // The discount line stands after the last item, so item 12 gets it and the others stay at the
    // default value.
    EXPECT_EQ(prod.vDesc, n == 12 ? M("1.5") : nfe::Moeda());
  }
}

TEST(LerPagina, ConversoesEstritasLevantam) {
  const std::string pagina = Pagina("pagina_310.txt");
  // Works on a copy, so the cases do not affect one another. If `de` were not in the page, replace
  // would throw std::out_of_range instead of testing an unchanged page.
  auto trocar = [&](const std::string& de, const std::string& para) {
    std::string p = pagina;
    p.replace(p.find(de), de.size(), para);
    return p;
  };
  // The first two texts hold no key at all. The others spoil one value of a good page each: the
  // length of the key, a month 13, and a letter O in place of the zero in the year.
  const std::string casos[] = {
      "NF-e INEXISTENTE na base nacional, favor consultar esta NF-e no site da SEFAZ de origem.",
      "",
      // 22 digits: the model can be read, the series cannot.
      trocar("3515 0312 3456 7800 0195 5500 1000 0001 2310 0000 0012", "3515 0312 3456 7800 0195 55"),
      trocar("Data de emissão16/03/2015", "Data de emissão16/13/2015"),
      trocar("Ano de Fabricação 2014", "Ano de Fabricação 2O14"),
  };
  for (const std::string& c : casos) EXPECT_THROW(LerPagina(c), nfe::ErroConversao) << c.substr(0, 40);
}

// Every cut of a page, also inside a character, converts or raises the
// conversion error; nothing else escapes. Each cut is copied into a heap block
// of exactly its size, so a read past the end trips the address sanitizer.
TEST(LerPagina, TodoPrefixoConverteOuLevantaErroDeConversao) {
  for (const char* nome : {"pagina_310.txt", "pagina_110.txt"}) {
    const std::string pagina = Pagina(nome);
    // Both ends count: n = 0 is an empty text and n = size() the whole page.
    for (std::size_t n = 0; n <= pagina.size(); ++n) {
      const auto bloco = std::make_unique<char[]>(n);
      std::copy_n(pagina.data(), n, bloco.get());
      try {
        // The view carries its own length and the block has no terminating zero, so code that
        // relied on one would read past the block.
        LerPagina(std::string_view(bloco.get(), n));
      } catch (const nfe::ErroConversao&) {
      } catch (const std::exception& e) {
        // Records the failure and goes on, so one run lists all the cut positions that let another
        // exception out.
        ADD_FAILURE() << nome << " cortada em " << n << ": " << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace portal
