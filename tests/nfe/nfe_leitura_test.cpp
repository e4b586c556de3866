// The document reader over small hand-written documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfe/Erro.h"
#include "nfe/NFeR.h"

using namespace nfe;

namespace {

// A 44-digit access key whose parts repeat the sample: state 35, 1506 for year and month, the
// issuer's CNPJ, model 55, series 001, number 000000123 and 2 as the check digit. It appears in
// the Id with "NFe" in front, in the signature's URI and in the protocol's chNFe, so expected
// values can be built from this one constant.
const std::string kChave = "35150612345678000195550010000001231000000012";

// The document is cut into pieces that a test can replace one at a time before Texto joins them.
// The default text carries tags of both layouts, so changing versao alone shows which of them the
// reader takes.
struct Doc {
  std::string versao = "3.10";
  // dhEmi and dEmi hold different dates, so the result tells which one was read: 2015-06-01 under
  // 3.10, 2001-01-01 under 2.00.
  std::string ide =
      "<cUF>35</cUF><cNF>00000000</cNF><natOp>VENDA</natOp><indPag>1</indPag><mod>55</mod>"
      "<serie>1</serie><nNF>123</nNF><dhEmi>2015-06-01T10:20:30-03:00</dhEmi><dEmi>2001-01-01</dEmi>"
      "<tpNF>0</tpNF><idDest>2</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis>"
      "<cDV>2</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>9</indPres>"
      "<procEmi>0</procEmi><verProc>X 1.0</verProc>"
      "<NFref><refNFe>35150612345678000195550010000001231000000099</refNFe></NFref>"
      "<NFref><refNFP><cUF>35</cUF><AAMM>1506</AAMM><CPF>12345678901</CPF><IE>ISENTO</IE><mod>04</mod>"
      "<serie>0</serie><nNF>7</nNF></refNFP></NFref>";
  // \xC3\x89 is the letter É in UTF-8. The space after it matters, because a hex escape swallows
  // as many hex digits as follow it.
  std::string emit =
      "<emit><CNPJ>12345678000195</CNPJ><xNome>JOS\xC3\x89 &amp; FILHOS</xNome><enderEmit><xLgr>RUA A</xLgr>"
      "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais>"
      "<xPais>BRASIL</xPais></enderEmit><IE>123</IE><CRT>1</CRT></emit>";
  std::string dest =
      "<dest><CPF>12345678901</CPF><xNome>CLIENTE</xNome><enderDest><xLgr>RUA B</xLgr><nro>10</nro>"
      "<UF>RJ</UF></enderDest><indIEDest>9</indIEDest><IM>55</IM><email>a@b.c</email></dest>";
  // Item is declared further down, which works because a default member initializer sees the
  // complete class. The values probe the conversions: an entity in CFOP, one decimal too many in
  // qCom, ten decimals in vUnCom and letters in vProd.
  std::vector<std::string> itens = {Item("1", "<cProd>A1</cProd><CFOP>5&amp;102</CFOP><qCom>1.23456</qCom>"
                                              "<vUnCom>1.1234567891</vUnCom><vProd>abc</vProd><indTot>1</indTot>")};
  std::string total =
      "<total><ICMSTot><vBC>10.00</vBC><vProd>20.50</vProd><vNF>21.75</vNF></ICMSTot>"
      "<ISSQNtot><vServ>5.00</vServ><dCompet>2015-06-01</dCompet><cRegTrib>3</cRegTrib></ISSQNtot></total>";
  std::string resto =
      "<transp><modFrete>9</modFrete><vol><qVol>2</qVol><lacres><nLacre>L1</nLacre></lacres>"
      "<lacres><nLacre>L2</nLacre></lacres></vol><vol><qVol>3</qVol></vol></transp>"
      "<cobr><fat><nFat>F1</nFat><vLiq>21.75</vLiq></fat><dup><nDup>001</nDup><dVenc>2015-07-01</dVenc>"
      "<vDup>10.00</vDup></dup><dup><nDup>002</nDup><dVenc>2015-08-01</dVenc><vDup>11.75</vDup></dup></cobr>"
      "<pag><tPag>03</tPag><vPag>21.75</vPag><card><CNPJ>999</CNPJ><tBand>02</tBand></card></pag>"
      "<infAdic><infCpl>OBS</infCpl><obsCont xCampo=\"c1\"><xTexto>t1</xTexto></obsCont></infAdic>";
  // infNFe is already closed when this piece starts, so it closes NFe and nfeProc itself. protNFe
  // brings a versao and an Id of its own, which matters to the test that removes those attributes.
  std::string depois =
      "<Signature><SignedInfo><Reference URI=\"#NFe" + kChave + "\"><DigestValue>DV</DigestValue></Reference>"
      "</SignedInfo><SignatureValue>SV</SignatureValue></Signature></NFe>"
      "<protNFe versao=\"3.10\"><infProt Id=\"ID1\"><tpAmb>2</tpAmb><chNFe>" + kChave + "</chNFe>"
      "<dhRecbto>2015-06-01T11:00:00-03:00</dhRecbto><nProt>135150000000001</nProt><cStat>100</cStat>"
      "<xMotivo>Autorizado</xMotivo></infProt></protNFe></nfeProc>";

  // The number always goes between double quotes, so a test that needs another form writes its det
  // by hand. Without an imposto argument the element is still there, but empty.
  static std::string Item(const std::string& n, const std::string& prod, const std::string& imposto = "") {
    return "<det nItem=\"" + n + "\"><prod>" + prod + "</prod><imposto>" + imposto + "</imposto></det>";
  }

  // The separator goes before each item and once more before total, so three items get four of
  // them. versao is written on both nfeProc and infNFe, while protNFe keeps the fixed 3.10 in
  // depois.
  std::string Texto(const std::string& separador = "") const {
    std::string t = "<nfeProc versao=\"" + versao + "\"><NFe><infNFe versao=\"" + versao + "\" Id=\"NFe" + kChave +
                    "\"><ide>" + ide + "</ide>" + emit + dest;
    for (const std::string& i : itens) t += separador + i;
    return t + separador + total + resto + "</infNFe>" + depois;
  }
};

// The reader fills the object it was built with, so nfe is declared first and outlives r. The
// checks are EXPECT because ASSERT needs a function that returns void.
TNFe Ler(const std::string& texto) {
  TNFe nfe;
  TNFeR r(nfe, Localidade::Brasileira());
  r.Leitor.DefinirArquivo(texto);
  EXPECT_TRUE(r.LerDocumento());
  // Reading must leave the loaded text as it was, whatever is cut from it on the way.
  EXPECT_EQ(r.Leitor.Arquivo(), texto);
  return nfe;
}

// Prints date and time together, so a date without a time shows midnight and a time without a date
// shows the day it rests on. A four-digit year gives 19 characters plus the terminator, well
// within the buffer.
std::string Iso(DataHora d) {
  const auto p = d.Partes();
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
  return b;
}

}  // namespace

TEST(TNFeR, Leiaute310) {
  const TNFe n = Ler(Doc().Texto());
  // A completed read drops the "NFe" in front of the Id and leaves the 44 digits.
  EXPECT_EQ(n.infNFe.ID, kChave);
  EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 3.1);
  EXPECT_EQ(n.Ide.cNF, -2);
  EXPECT_EQ(n.Ide.indPag, TIndicadorPagamento::ipPrazo);
  EXPECT_EQ(n.Ide.modelo, 55);
  // The clock time stays as written; the -03:00 offset does not shift it.
  EXPECT_EQ(Iso(n.Ide.dEmi), "2015-06-01 10:20:30");
  EXPECT_EQ(n.Ide.idDest, TDestinoOperacao::doInterestadual);
  EXPECT_EQ(n.Ide.indPres, TPresencaComprador::pcOutros);
  // ASSERT rather than EXPECT, since the lines below index into the list.
  ASSERT_EQ(n.Ide.NFref.Count(), 2);
  EXPECT_EQ(n.Ide.NFref[0].refNFe, "35150612345678000195550010000001231000000099");
  EXPECT_EQ(n.Ide.NFref[1].RefNFP.CNPJCPF, "12345678901");
  // The text is 04. The leading zero goes even though the field is a string.
  EXPECT_EQ(n.Ide.NFref[1].RefNFP.modelo, "4");
  EXPECT_EQ(n.Ide.NFref[1].RefNFP.nNF, 7);

  EXPECT_EQ(n.Emit.xNome, "JOS\xC3\x89 & FILHOS");
  EXPECT_EQ(n.Emit.CRT, TCRT::crtSimplesNacional);
  // The next nro in the text is the recipient's 10, so an empty value shows that the search stops
  // at the end of enderEmit.
  EXPECT_EQ(n.Emit.EnderEmit.nro, "");  // the group is there, its "nro" is not
  EXPECT_EQ(n.Emit.EnderEmit.CEP, 1001000);
  EXPECT_EQ(n.Dest.CNPJCPF, "12345678901");
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
  EXPECT_EQ(n.Dest.IM, "55");
  EXPECT_EQ(n.Dest.Email, "a@b.c");
  // enderDest carries neither cPais nor xPais, yet the recipient must come out with 1058 and
  // BRASIL.
  EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(n.Dest.EnderDest.xPais, "BRASIL");

  ASSERT_EQ(n.Det.Count(), 1);
  const TProd& p = n.Det[0].Prod;
  EXPECT_EQ(p.cProd, "A1");
  // CFOP keeps the entity as it stands, while the issuer's xNome had its &amp; turned into a plain
  // ampersand. Decoding depends on the field.
  EXPECT_EQ(p.CFOP, "5&amp;102");
  // Moeda counts ten-thousandths: 1.23456 rounds to 1.2346, which is raw 12346. vUnCom is a double
  // and keeps all ten decimals.
  EXPECT_EQ(p.qCom, Moeda::DeBruto(12346));
  EXPECT_DOUBLE_EQ(p.vUnCom, 1.1234567891);
  // Letters in an amount give zero without an error, unlike a bad item number or a bad date, which
  // throw ErroConversao.
  EXPECT_EQ(p.vProd, Moeda());
  EXPECT_EQ(p.IndTot, TIndicadorTotal::itSomaTotalNFe);

  EXPECT_EQ(n.Total.ICMSTot.vNF, Moeda::DeBruto(217500));
  EXPECT_EQ(n.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSSociedadeProfissionais);
  EXPECT_EQ(Iso(n.Total.ISSQNtot.dCompet), "2015-06-01 00:00:00");
  EXPECT_EQ(n.Transp.modFrete, TModalidadeFrete::mfSemFrete);
  ASSERT_EQ(n.Transp.Vol.Count(), 2);
  // Both seals sit in the first vol. A count taken over the whole transp would give the second one
  // seals too.
  EXPECT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
  EXPECT_EQ(n.Transp.Vol[1].Lacres.Count(), 0);
  EXPECT_EQ(n.Cobr.Fat.nFat, "F1");
  ASSERT_EQ(n.Cobr.Dup.Count(), 2);
  EXPECT_EQ(n.Cobr.Dup[1].vDup, Moeda::DeBruto(117500));
  ASSERT_EQ(n.pag.Count(), 1);
  EXPECT_EQ(n.pag[0].tPag, TFormaPagamento::fpCartaoCredito);
  EXPECT_EQ(n.pag[0].tBand, TBandeiraCartao::bcMasterCard);
  EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, "c1");
  EXPECT_EQ(n.signature.URI, "#NFe" + kChave);
  EXPECT_EQ(n.signature.DigestValue, "DV");
  EXPECT_EQ(n.procNFe.nProt, "135150000000001");
  EXPECT_EQ(n.procNFe.cStat, 100);
  // The protocol says 2 and ide says 1, so this value can only have come from infProt.
  EXPECT_EQ(n.procNFe.tpAmb, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(Iso(n.procNFe.dhRecbto), "2015-06-01 11:00:00");
}

TEST(TNFeR, Leiaute200LeTagsDe200EPulaAsDe310) {
  Doc d;
  d.versao = "2.00";
  // These two tags are appended after the NFref groups, so the reader must find them wherever they
  // stand inside ide.
  d.ide += "<dSaiEnt>2001-01-02</dSaiEnt><hSaiEnt>08:09:10</hSaiEnt>";
  const TNFe n = Ler(d.Texto());
  EXPECT_DOUBLE_EQ(n.infNFe.Versao(), 2.0);
  EXPECT_EQ(Iso(n.Ide.dEmi), "2001-01-01 00:00:00");
  EXPECT_EQ(Iso(n.Ide.dSaiEnt), "2001-01-02 00:00:00");
  // A time without a date rests on day zero of the date type, 1899-12-30.
  EXPECT_EQ(Iso(n.Ide.hSaiEnt), "1899-12-30 08:09:10");
  // The text says idDest 2 and indPres 9, but a 2.00 read skips both tags and the fields keep
  // their defaults.
  EXPECT_EQ(n.Ide.idDest, TDestinoOperacao::doInterna);
  EXPECT_EQ(n.Ide.indPres, TPresencaComprador::pcNao);
  EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
  EXPECT_EQ(n.Dest.IM, "");
  // Skipping goes tag by tag and not by group: dCompet is ignored while vServ, from the same
  // ISSQNtot, is read.
  EXPECT_TRUE(n.Total.ISSQNtot.dCompet.Vazia());
  EXPECT_EQ(n.Total.ISSQNtot.vServ, Moeda(5));
  EXPECT_EQ(n.pag.Count(), 0);
  // A bare NFe has no protocol.
  d.depois = "</NFe>";
  EXPECT_EQ(Ler(d.Texto()).procNFe.nProt, "");
}

TEST(TNFeR, AtributosObrigatorios) {
  Doc d;
  std::string semId = d.Texto();  // the first "Id=" anywhere counts, the protocol's too
  // "Xd=" does not contain "Id=", so the loop ends once the last occurrence is replaced.
  for (std::size_t p; (p = semId.find("Id=")) != std::string::npos;) semId.replace(p, 3, "Xd=");
  TNFe n;
  TNFeR r(n, Localidade::Brasileira());
  r.Leitor.DefinirArquivo(semId);
  try {
    r.LerDocumento();
    FAIL();
  } catch (const Erro& e) {
    // The comparison is byte by byte, so the accented text depends on this source and the reader's
    // message sharing one encoding.
    EXPECT_STREQ(e.what(), "Não encontrei o atributo: Id");
  }
  EXPECT_EQ(n.Ide.nNF, 0);  // no group read

  std::string semVersao = d.Texto();
  for (std::size_t p; (p = semVersao.find("versao=")) != std::string::npos;) semVersao.replace(p, 7, "v=");
  TNFe m;
  TNFeR r2(m, Localidade::Brasileira());
  r2.Leitor.DefinirArquivo(semVersao);
  try {
    r2.LerDocumento();
    FAIL();
  } catch (const Erro& e) {
    EXPECT_STREQ(e.what(), "Não encontrei o atributo: versao");
  }
  // The Id is stored before versao is looked up, and its prefix is cut later. A read that stops in
  // between leaves "NFe" in place.
  EXPECT_EQ(m.infNFe.ID, "NFe" + kChave);  // stored as found
}

TEST(TNFeR, ItensNumeradosPelaPosicaoEIsolados) {
  Doc d;
  // The third item is numbered 5 in the text but must come out as 3, its position. The med groups
  // sit in the first and third items, so a search running past the end of the second would pick up
  // L3.
  d.itens = {Doc::Item("1", "<cProd>A</cProd><med><nLote>L1</nLote></med><med><nLote>L2</nLote></med>"),
             Doc::Item("2", "<cProd>B</cProd>"),
             Doc::Item("5", "<cProd>C</cProd><med><nLote>L3</nLote><dVal>2016-01-31</dVal></med>")};
  const TNFe n = Ler(d.Texto());
  ASSERT_EQ(n.Det.Count(), 3);
  EXPECT_EQ(n.Det[2].Prod.nItem, 3);
  EXPECT_EQ(n.Det[2].Prod.cProd, "C");
  EXPECT_EQ(n.Det[0].Prod.med.Count(), 2);
  EXPECT_EQ(n.Det[1].Prod.med.Count(), 0);  // never the next item's
  EXPECT_EQ(n.Det[2].Prod.med[0].nLote, "L3");

  // Line breaks between and inside the items read the same.
  Doc q = d;
  // 6 is the length of "<prod>", so the break lands just inside the opened group.
  for (std::string& i : q.itens) i.insert(i.find("<prod>") + 6, "\r\n  ");
  EXPECT_EQ(Ler(q.Texto("\r\n  ")), n);

  // Without "total" there are no items.
  Doc semTotal = d;
  semTotal.total = "";
  EXPECT_EQ(Ler(semTotal.Texto()).Det.Count(), 0);

  // The same item number twice: each item is cut from its own text.
  Doc repetido = d;
  repetido.itens = {Doc::Item("1", "<cProd>A</cProd>"), Doc::Item("1", "<cProd>B</cProd>")};
  EXPECT_EQ(Ler(repetido.Texto()).Det[1].Prod.cProd, "B");
}

TEST(TNFeR, NumeroDeItemInvalidoParaALeituraMantendoOsAnteriores) {
  // "x" is no number at all. '3' is one, but it stands in single quotes while the rest of the
  // document uses double quotes. A document written wholly in single quotes does read, as the last
  // test shows.
  for (const std::string numero : {"x", "'3'"}) {
    Doc d;
    d.itens = {Doc::Item("1", "<cProd>A</cProd>"), "<det nItem=" + (numero == "x" ? "\"x\"" : numero) + "><prod/></det>"};
    TNFe n;
    TNFeR r(n, Localidade::Brasileira());
    r.Leitor.DefinirArquivo(d.Texto());
    EXPECT_THROW(r.LerDocumento(), ErroConversao) << numero;
    // The number is converted before the item is added, so the bad second item leaves no trace and
    // the first one stays.
    EXPECT_EQ(n.Det.Count(), 1);
  }
  // A malformed date stops the read after the item was added.
  Doc d;
  // Month 13 does not exist. Here the item is already in the list when its fields are read, so it
  // remains there after the exception.
  d.itens = {Doc::Item("1", "<med><dVal>2016-13-01</dVal></med>")};
  TNFe n;
  TNFeR r(n, Localidade::Brasileira());
  r.Leitor.DefinirArquivo(d.Texto());
  EXPECT_THROW(r.LerDocumento(), ErroConversao);
  EXPECT_EQ(n.Det.Count(), 1);
}

TEST(TNFeR, SituacoesDerivadasEImpostos) {
  struct Caso {
    std::string icms;
    TCSTIcms cst;
    TCSOSNIcms csosn;
  };
  // The derived situations come from the fields and not from the group name: CST 10 inside ICMS10
  // becomes cstPart10 once UFST is present, and CST 41 becomes cstRep41 with vICMSSTRet. The last
  // case has a CSOSN and no CST, so CST stays at cst00.
  const std::vector<Caso> casos = {
      {"<ICMS10><CST>10</CST><UFST>SP</UFST></ICMS10>", TCSTIcms::cstPart10, TCSOSNIcms::csosnVazio},
      {"<ICMS10><CST>10</CST></ICMS10>", TCSTIcms::cst10, TCSOSNIcms::csosnVazio},
      {"<ICMS90><CST>90</CST><UFST>SP</UFST></ICMS90>", TCSTIcms::cstPart90, TCSOSNIcms::csosnVazio},
      {"<ICMS41><CST>41</CST><vICMSSTRet>5.00</vICMSSTRet></ICMS41>", TCSTIcms::cstRep41, TCSOSNIcms::csosnVazio},
      {"<ICMS41><CST>41</CST></ICMS41>", TCSTIcms::cst41, TCSOSNIcms::csosnVazio},
      {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", TCSTIcms::cst00, TCSOSNIcms::csosn102},
  };
  for (const Caso& c : casos) {
    Doc d;
    d.itens = {Doc::Item("1", "", "<ICMS>" + c.icms + "</ICMS>")};
    const TNFe n = Ler(d.Texto());
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, c.cst) << c.icms;
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, c.csosn) << c.icms;
  }

  // IPI without IPITrib or IPINT takes its situation from the document type.
  for (const auto& [tpNF, cst] : {std::pair{"0", TCstIpi::ipi53}, std::pair{"1", TCstIpi::ipi03}}) {
    Doc d;
    // 7 is the length of "<tpNF>0"; the closing tag is left alone.
    d.ide.replace(d.ide.find("<tpNF>0"), 7, std::string("<tpNF>") + tpNF);
    d.itens = {Doc::Item("1", "", "<IPI><cEnq>999</cEnq></IPI>"),
               Doc::Item("2", "", "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vIPI>1.5</vIPI></IPITrib></IPI>"),
               Doc::Item("3", "", "<IPI><IPINT><CST>52</CST></IPINT></IPI>")};
    const TNFe n = Ler(d.Texto());
    EXPECT_EQ(n.Det[0].Imposto.IPI.CST, cst);
    EXPECT_EQ(n.Det[0].Imposto.IPI.cEnq, "999");
    EXPECT_EQ(n.Det[1].Imposto.IPI.CST, TCstIpi::ipi50);
    EXPECT_EQ(n.Det[1].Imposto.IPI.vIPI, Moeda::DeBruto(15000));
    EXPECT_EQ(n.Det[2].Imposto.IPI.CST, TCstIpi::ipi52);
  }

  Doc d;
  // Written out by hand because impostoDevol and infAdProd follow imposto, where Item has no place
  // for them. PIS and PISST both hold a vPIS, 0.65 and 0.10, so mixing up the two groups would
  // show.
  d.itens = {
      "<det nItem=\"1\"><prod><cProd>A</cProd></prod><imposto><vTotTrib>1.11</vTotTrib>"
      "<PIS><PISAliq><CST>01</CST><vPIS>0.65</vPIS></PISAliq></PIS><PISST><vPIS>0.10</vPIS></PISST>"
      "<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS></imposto>"
      "<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>2.00</vIPIDevol></IPI></impostoDevol>"
      "<infAdProd>info</infAdProd></det>"};
  const TNFe n = Ler(d.Texto());
  const TDetCollectionItem& det = n.Det[0];
  EXPECT_EQ(det.Imposto.vTotTrib, Moeda::DeBruto(11100));
  EXPECT_EQ(det.Imposto.PIS.CST, TCstPis::pis01);
  EXPECT_EQ(det.Imposto.PIS.vPIS, Moeda::DeBruto(6500));
  EXPECT_EQ(det.Imposto.PISST.vPIS, Moeda::DeBruto(1000));
  EXPECT_EQ(det.Imposto.COFINS.CST, TCstCofins::cof06);
  EXPECT_EQ(det.pDevol, Moeda(50));
  EXPECT_EQ(det.vIPIDevol, Moeda(2));
  EXPECT_EQ(det.infAdProd, "info");
  EXPECT_EQ(det.Prod.IndTot, TIndicadorTotal::itNaoSomaTotalNFe);  // no "indTot"
}

TEST(TNFeR, AspasSimplesNoDocumento) {
  Doc d;
  d.itens = {Doc::Item("1", "<cProd>A</cProd>"), Doc::Item("2", "<cProd>B</cProd>")};
  std::string t = d.Texto();
  // No piece of the sample has an apostrophe in its content, so swapping every quote changes the
  // attribute delimiters and nothing else.
  for (char& c : t) {
    if (c == '"') c = '\'';
  }
  const TNFe n = Ler(t);
  EXPECT_EQ(n.infNFe.ID, kChave);
  ASSERT_EQ(n.Det.Count(), 2);
  EXPECT_EQ(n.Det[1].Prod.cProd, "B");
}
