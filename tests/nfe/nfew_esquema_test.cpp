// The writer's XML of a document that fills most groups, validated against the
// official schemas of layouts 2.00 and 3.10 with libxml2: tag names, order
// and formats of the groups the real files do not carry.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "nfe/NFeW.h"
#include "tests/nfe/EsquemaDeTeste.h"
#include "tests/nfe/NFeDeTeste.h"

using namespace nfe;

namespace {

// Returns an empty string for valid XML and otherwise messages that name the element at fault,
// which the test below searches for.
std::string Validar(const std::string& xml, const std::string& esquema) {
  return ::teste::ValidarNoEsquema(xml, esquema);
}

// Fills the same values for both layouts, apart from autXML, and leaves it to the writer to drop
// what layout 2.00 does not have. Items 2 and 3 start from a fresh sample item, so nothing set on
// item 1 leaks into them.
TNFe Completa(double versao) {
  TNFe n = teste::NFeDeTeste(versao);
  const bool v3 = versao >= 3;
  // Must come before the ID is cleared below, since the reference borrows the document's own key.
  n.Ide.NFref.Add().refNFe = n.infNFe.ID;
  // The star takes the value out of a result that may be empty, so the parts must form a real
  // date. dhCont and xJust go together with the contingency emission type set below.
  n.Ide.dhCont = *DataHora::DePartes(2015, 3, 5, 9, 0, 0);
  n.Ide.xJust = "FALHA DE COMUNICACAO COM A SEFAZ";
  n.Ide.tpEmis = TTipoEmissao::teContingencia;
  n.infNFe.ID.clear();  // the key follows the emission type
  n.Emit.xFant = "FANTASIA";
  n.Emit.EnderEmit.fone = "1133334444";
  n.Emit.IM = "12345";
  n.Emit.CNAE = "4751201";
  n.Dest.Email = "compras@cliente.com.br";
  n.Retirada.CNPJCPF = "11222333000181";
  n.Retirada.xLgr = "RUA R";
  n.Retirada.nro = "1";
  n.Retirada.xBairro = "BAIRRO";
  n.Retirada.cMun = 3550308;
  n.Retirada.xMun = "SAO PAULO";
  n.Retirada.UF = "SP";
  // Starts from a blank delivery address, so that it holds just the fields set here.
  n.Entrega.Assign(TEntrega{});
  n.Entrega.CNPJCPF = "12345678909";
  n.Entrega.xLgr = "RUA E";
  n.Entrega.nro = "2";
  n.Entrega.xBairro = "BAIRRO";
  n.Entrega.cMun = 3550308;
  n.Entrega.xMun = "SAO PAULO";
  n.Entrega.UF = "SP";
  // The 2.00 schema does not know autXML, so the group is added for 3.10 alone.
  if (v3) n.autXML.Add().CNPJCPF = "11222333000181";

  // Item 1: imported, with DI, IPI, II and substitution PIS/COFINS.
  auto& d1 = n.Det[0];
  // CFOP codes that begin with 3 are purchases from abroad, which fits the DI and II groups of
  // this item.
  d1.Prod.CFOP = "3102";
  d1.Prod.xPed = "PED1";
  d1.Prod.nItemPed = 1;
  auto& di = d1.Prod.DI.Add();
  char numero[16];
  // Builds 2, the two-digit year and a seven-digit sequence, then appends the check digit. For
  // 2024 that is 2240000001 and 7, giving 22400000017. The current year is used because the writer
  // raises an alert for a DI number that is too old, and the test wants no alerts.
  std::snprintf(numero, sizeof numero, "2%02d0000001", DataHora::Hoje().Partes().ano % 100);
  di.nDi = std::string(numero) + static_cast<char>('0' + Modulo11Pesos(numero, 2, 9));
  di.dDi = *DataHora::DePartes(2015, 3, 1);
  di.xLocDesemb = "SANTOS";
  di.UFDesemb = "SP";
  di.dDesemb = *DataHora::DePartes(2015, 3, 2);
  di.tpViaTransp = TTipoViaTransp::tvMaritima;
  di.vAFRMM = 5;
  di.tpIntermedio = TTipoIntermedio::tiContaPropria;
  di.cExportador = "EXP01";
  auto& adi = di.adi.Add();
  adi.nAdicao = 1;
  adi.nSeqAdi = 1;
  adi.cFabricante = "FAB01";
  adi.vDescDI = 1;
  auto& ipi = d1.Imposto.IPI;
  ipi.CST = TCstIpi::ipi50;
  ipi.cEnq = "999";
  // The amounts agree with each other: 10 at 10% is 1, and in the substitution groups below 10 at
  // 1% is 0.1.
  ipi.vBC = 10;
  ipi.pIPI = 10;
  ipi.vIPI = 1;
  d1.Imposto.II.vBc = 10;
  d1.Imposto.II.vII = 1;
  d1.Imposto.PISST.vBc = 10;
  d1.Imposto.PISST.pPis = 1;
  d1.Imposto.PISST.vPIS = 0.1;
  d1.Imposto.COFINSST.vBC = 10;
  d1.Imposto.COFINSST.pCOFINS = 1;
  d1.Imposto.COFINSST.vCOFINS = 0.1;
  d1.Imposto.vTotTrib = 2;
  d1.infAdProd = "ITEM IMPORTADO";

  // Item 2: medicine, ICMS 10 with ST, PIS not taxed, COFINS by quantity.
  auto& d2 = n.Det.Add();
  // By now d1 is no longer used, so nothing here depends on Add keeping earlier references valid.
  // The copy brings the sample's own item number, hence the new nItem on the next line.
  d2 = teste::NFeDeTeste(versao).Det[0];
  d2.Prod.nItem = 2;
  auto& med = d2.Prod.med.Add();
  med.nLote = "L1";
  med.qLote = 10;
  med.dFab = *DataHora::DePartes(2015, 1, 1);
  med.dVal = *DataHora::DePartes(2017, 1, 1);
  med.vPMC = 20;
  auto& icms = d2.Imposto.ICMS;
  icms.CST = TCSTIcms::cst10;
  icms.modBCST = TDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
  // A base of 10 raised by 40% gives 14. 18% of 14 is 2.52, and less the 1.80 due on 10 itself
  // this leaves 0.72.
  icms.pMVAST = 40;
  icms.vBCST = 14;
  icms.pICMSST = 18;
  icms.vICMSST = 0.72;
  // Cleared first, so the sample's base and rate do not remain beside a situation that has
  // neither. COFINS below is cleared for the same reason before it switches to quantity.
  d2.Imposto.PIS = TPIS{};
  d2.Imposto.PIS.CST = TCstPis::pis07;
  d2.Imposto.COFINS = TCOFINS{};
  d2.Imposto.COFINS.CST = TCstCofins::cof03;
  d2.Imposto.COFINS.qBCProd = 1;
  d2.Imposto.COFINS.vAliqProd = 0.5;
  d2.Imposto.COFINS.vCOFINS = 0.5;

  // Item 3: fuel with CIDE, ICMS 60.
  auto& d3 = n.Det.Add();
  d3 = teste::NFeDeTeste(versao).Det[0];
  d3.Prod.nItem = 3;
  d3.Prod.comb.cProdANP = 320102001;
  d3.Prod.comb.UFcons = "SP";
  d3.Prod.comb.CIDE.qBCProd = 100;
  d3.Prod.comb.CIDE.vAliqProd = 0.1;
  d3.Prod.comb.CIDE.vCIDE = 10;
  // The sample's own ICMS values go, and the retained base and tax alone stay with CST 60.
  d3.Imposto.ICMS = TICMS{};
  d3.Imposto.ICMS.CST = TCSTIcms::cst60;
  d3.Imposto.ICMS.vBCSTRet = 5;
  d3.Imposto.ICMS.vICMSSTRet = 1;

  n.Total.ICMSTot.vTotTrib = 2;
  n.Total.retTrib.vRetPIS = 1;
  auto& t = n.Transp;
  t.modFrete = TModalidadeFrete::mfContaEmitente;
  t.Transporta.CNPJCPF = "11222333000181";
  t.Transporta.xNome = "TRANSPORTADORA";
  t.Transporta.IE = "ISENTO";
  t.Transporta.xEnder = "RUA T";
  t.Transporta.xMun = "SAO PAULO";
  t.Transporta.UF = "SP";
  t.veicTransp.placa = "ABC1234";
  t.veicTransp.UF = "SP";
  auto& reb = t.Reboque.Add();
  reb.placa = "XYZ9876";
  reb.UF = "SP";
  auto& vol = t.Vol.Add();
  vol.qVol = 1;
  vol.esp = "CAIXA";
  vol.pesoL = 1.5;
  vol.pesoB = 2;
  vol.Lacres.Add().nLacre = "L123";
  n.Cobr.Fat.nFat = "123";
  n.Cobr.Fat.vOrig = 10;
  n.Cobr.Fat.vLiq = 10;
  auto& dup = n.Cobr.Dup.Add();
  dup.nDup = "001";
  dup.dVenc = *DataHora::DePartes(2015, 4, 5);
  dup.vDup = 10;
  n.InfAdic.infAdFisco = "FISCO";
  n.InfAdic.infCpl = "COMPLEMENTO";
  auto& obs = n.InfAdic.obsCont.Add();
  obs.xCampo = "PEDIDO";
  obs.xTexto = "123";
  auto& proc = n.InfAdic.procRef.Add();
  proc.nProc = "PROC1";
  proc.indProc = TIndicadorProcesso::ipSEFAZ;
  n.exporta.UFembarq = "SP";
  n.exporta.xLocEmbarq = "SANTOS";
  n.exporta.UFSaidaPais = "SP";
  n.exporta.xLocExporta = "SANTOS";
  n.compra.xPed = "P1";
  n.cana.safra = "2015/2016";
  n.cana.ref = "03/2015";
  auto& dia = n.cana.fordia.Add();
  dia.dia = 1;
  dia.qtde = 1.5;
  // The totals follow from the single day: 1.5 this month plus 0 from before is 1.5 overall, and
  // 10 less the deduction of 1 is 9.
  n.cana.qTotMes = 1.5;
  n.cana.qTotAnt = 0;
  n.cana.qTotGer = 1.5;
  auto& ded = n.cana.deduc.Add();
  ded.xDed = "TAXA";
  ded.vDed = 1;
  n.cana.vFor = 10;
  n.cana.vTotDed = 1;
  n.cana.vLiqFor = 9;

  // The schema checks the form of the signature fields and does not verify the signature itself.
  n.signature.DigestValue = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
  n.signature.SignatureValue = "c2lnbmF0dXJl";
  n.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
  return n;
}

}  // namespace

TEST(NFeWEsquema, DocumentoCompletoValeContraOEsquemaDoLeiaute) {
  // The version stays a string because it is also part of the schema path; as a number 3.10 would
  // lose its final zero.
  for (const std::string versao : {"2.00", "3.10"}) {
    for (bool protocolo : {false, true}) {
      TNFe nfe = Completa(versao == "2.00" ? 2.0 : 3.1);
      if (protocolo) {
        nfe.procNFe.tpAmb = TTipoAmbiente::taProducao;
        nfe.procNFe.verAplic = "SP_NFE_PL_008i2";
        nfe.procNFe.dhRecbto = *DataHora::DePartes(2015, 3, 5, 10, 21, 0);
        nfe.procNFe.nProt = "135150000000001";
        nfe.procNFe.digVal = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
        nfe.procNFe.cStat = 100;
        nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
      }
      // Completa left the ID empty and this first write fills it in. The protocol needs that key
      // without its "NFe", hence substr(3), and so a document with a protocol is written a second
      // time. Without a protocol the first result is already the final one.
      const auto r = teste::Escrever(nfe);
      nfe.procNFe.chNFe = nfe.infNFe.ID.substr(3);
      const auto final = protocolo ? teste::Escrever(nfe) : r;
      // With the protocol, 3.10 leads to 3.10/procNFe_v3.10.xsd under the schema folder; without
      // it, to 3.10/nfe_v3.10.xsd.
      const std::string esquema = std::string(KORVANE_SCHEMAS) + "/" + versao + "/" +
                                  (protocolo ? "procNFe_v" : "nfe_v") + versao + ".xsd";
      EXPECT_EQ(Validar(final.xml, esquema), "") << versao << (protocolo ? " proc" : "") << "\n" << final.xml;
      // Valid XML is not enough: the writer's own checks must stay silent as well.
      EXPECT_TRUE(final.alertas.empty()) << versao << "\n" << final.TextoDosAlertas();
      // The check itself sees a fault: the same text without its natOp.
      std::string semNatOp = final.xml;
      // 8 is the length of "</natOp>", so the whole element goes, closing tag included.
      semNatOp.erase(semNatOp.find("<natOp>"), semNatOp.find("</natOp>") + 8 - semNatOp.find("<natOp>"));
      EXPECT_NE(Validar(semNatOp, esquema).find("natOp"), std::string::npos);
    }
  }
}
