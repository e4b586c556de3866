// The NF-e writer's items: product groups, ICMS/CSOSN situations, IPI, II,
// PIS/COFINS and their substitution groups, ISSQN, number checks.
#include <gtest/gtest.h>

#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"
#include "tests/nfe/NFeDeTeste.h"

using namespace nfe;
using teste::Escrever;
using teste::NFeDeTeste;
using teste::Trecho;

namespace {

// The ICMS values every case starts from.
void IcmsBase(TICMS& i) {
  i.orig = TOrigemMercadoria::oeNacional;
  i.modBC = TDeterminacaoBaseIcms::dbiValorOperacao;
  // The figures fit together: 18% of 100 is 18. For substitution, 100 raised by 40% is 140, 18% of
  // that is 25.20, and less the 18 already due it leaves 7.20.
  i.vBC = 100;
  i.pICMS = 18;
  i.vICMS = 18;
  i.modBCST = TDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
  i.pMVAST = 40;
  i.vBCST = 140;
  i.pICMSST = 18;
  i.vICMSST = 7.2;
  // Filled for every case, so the expected groups show when the reason is written: with a
  // desoneration amount, or with an ICMS amount under CST 41, but not under CST 00.
  i.motDesICMS = TMotivoDesoneracaoICMS::mdiOutros;
}

// Own tax and substitution as layout 3.10 writes them, with two places for money and four for
// rates. Cases that order or format a tag differently spell out their text instead.
const std::string kProprio = "<modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>";
const std::string kST = "<modBCST>4</modBCST><pMVAST>40.0000</pMVAST><vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST>"
                        "<vICMSST>7.20</vICMSST>";

}  // namespace

// The cases start from the same filled TICMS and differ by CST and a small adjustment, so the
// expected group shows which values a situation lets through. CST 30, for one, writes just the
// substitution part although the own tax is filled in too.
TEST(NFeWItens, SituacoesDoICMS) {
  using enum TCSTIcms;
  struct Caso {
    const char* nome;
    TCSTIcms cst;
    // Runs after IcmsBase and after the CST is set, so it may override anything. "90 vazio"
    // replaces the whole TICMS and therefore has to set the CST again.
    std::function<void(TICMS&)> ajustar;
    std::string grupo;  // the situation group as written
    // Differs from cst when the writer derives another situation: 10 with UFST becomes cstPart10,
    // 90 with pBCOp becomes cstPart90 and 41 with vBCSTRet becomes cstRep41.
    TCSTIcms depois;    // the CST left in the document
  };
  const auto nada = [](TICMS&) {};
  // Tag order is part of the expectation: ICMS20 puts pRedBC before vBC, ICMSPart puts it after.
  // Situations 40, 41 and 50 share the ICMS40 group. In "51 diferido", 33.33% of 18.00 is 5.9994,
  // given as 6.00, which leaves 12.00. CST 90 leaves out the half, own tax or substitution, that
  // has no base and no amount, and writes pMVAST with two places where CST 10 writes four.
  const Caso casos[] = {
      {"00", cst00, nada, "<ICMS00><orig>0</orig><CST>00</CST>" + kProprio + "</ICMS00>", cst00},
      {"10", cst10, nada, "<ICMS10><orig>0</orig><CST>10</CST>" + kProprio + kST + "</ICMS10>", cst10},
      {"10 com UFST", cst10, [](TICMS& i) { i.UFST = "RJ"; },
       "<ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00"
       "</vICMS>" + kST + "<pBCOp>0.0000</pBCOp><UFST>RJ</UFST></ICMSPart>",
       cstPart10},
      {"90 com pBCOp", cst90, [](TICMS& i) { i.pBCOp = 100; i.pRedBC = 10; },
       "<ICMSPart><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>100.00</vBC><pRedBC>10.0000</pRedBC><pICMS>18.0000"
       "</pICMS><vICMS>18.00</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST><pICMSST>18.0000"
       "</pICMSST><vICMSST>7.20</vICMSST><pBCOp>100.0000</pBCOp><UFST/></ICMSPart>",
       cstPart90},
      {"20 desonerado", cst20, [](TICMS& i) { i.pRedBC = 10; i.vICMSDeson = 5; },
       "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.0000</pRedBC><vBC>100.00</vBC><pICMS>18.0000"
       "</pICMS><vICMS>18.00</vICMS><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>",
       cst20},
      {"30", cst30, nada, "<ICMS30><orig>0</orig><CST>30</CST>" + kST + "</ICMS30>", cst30},
      {"40 sem valor", cst40, [](TICMS& i) { i.vICMS = 0; }, "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>", cst40},
      {"41 com valor", cst41, nada,
       "<ICMS40><orig>0</orig><CST>41</CST><vICMS>18.00</vICMS><motDesICMS>9</motDesICMS></ICMS40>", cst41},
      {"50 desonerado", cst50, [](TICMS& i) { i.vICMSDeson = 5; },
       "<ICMS40><orig>0</orig><CST>50</CST><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40>", cst50},
      {"41 retido", cst41, [](TICMS& i) { i.vBCSTRet = 50; },
       "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>50.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00"
       "</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>",
       cstRep41},
      {"51 sem aliquota", cst51, [](TICMS& i) { i.pICMS = 0; i.vICMS = 0; },
       "<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>100.00</vBC></ICMS51>", cst51},
      {"51 diferido", cst51, [](TICMS& i) { i.pDif = 33.33; i.vICMSOp = 18; i.vICMSDif = 6; i.vICMS = 12; },
       "<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMSOp>18.00"
       "</vICMSOp><pDif>33.3300</pDif><vICMSDif>6.00</vICMSDif><vICMS>12.00</vICMS></ICMS51>",
       cst51},
      {"60 sem retencao", cst60, nada, "<ICMS60><orig>0</orig><CST>60</CST></ICMS60>", cst60},
      {"60 retido", cst60, [](TICMS& i) { i.vICMSSTRet = 3; },
       "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>3.00</vICMSSTRet></ICMS60>", cst60},
      {"70 desonerado", cst70, [](TICMS& i) { i.pRedBC = 10; i.vICMSDeson = 1; },
       "<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.0000</pRedBC><vBC>100.00</vBC><pICMS>18.0000"
       "</pICMS><vICMS>18.00</vICMS>" + kST + "<vICMSDeson>1.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS70>",
       cst70},
      {"90 vazio", cst90, [](TICMS& i) { i = TICMS{}; i.CST = cst90; },
       "<ICMS90><orig>0</orig><CST>90</CST></ICMS90>", cst90},
      {"90 so ST", cst90, [](TICMS& i) { i.vBC = 0; i.vICMS = 0; },
       "<ICMS90><orig>0</orig><CST>90</CST><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST>"
       "<pICMSST>18.0000</pICMSST><vICMSST>7.20</vICMSST></ICMS90>",
       cst90},
      {"outra UF", cstICMSOutraUF, nada, "<ICMS><orig>0</orig><CST>90</CST></ICMS>", cstICMSOutraUF},
  };
  for (const auto& c : casos) {
    // A fresh document for every case, because the writer may change the CST it is given.
    TNFe nfe = NFeDeTeste(3.1);
    auto& icms = nfe.Det[0].Imposto.ICMS;
    IcmsBase(icms);
    icms.CST = c.cst;
    c.ajustar(icms);
    const auto r = Escrever(nfe);
    // The outer tags are part of the search, so the group must be the whole content of ICMS with
    // nothing before or after it.
    EXPECT_NE(r.xml.find("<ICMS>" + c.grupo + "</ICMS>"), std::string::npos)
        << c.nome << "\n" << Trecho(r.xml, "ICMS");
    // icms refers into nfe, so this reads what the writer left there and not what the case put in.
    EXPECT_EQ(icms.CST, c.depois) << c.nome;
  }

  // Layout 2.00 writes rates with two places.
  TNFe v200 = NFeDeTeste(2.0);
  IcmsBase(v200.Det[0].Imposto.ICMS);
  v200.Det[0].Imposto.ICMS.CST = cst20;
  v200.Det[0].Imposto.ICMS.vICMSDeson = 5;  // no desoneration before 3.10
  // pRedBC was not set and is still written as 0.00, since CST 20 includes the reduction even when
  // it is zero.
  EXPECT_NE(Escrever(v200).xml.find("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>0.00</pRedBC>"
                                    "<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS20>"),
            std::string::npos);
}

// With the issuer under crtSimplesNacional the writer goes by CSOSN and not by CST. All values are
// filled in each time, and the group decides which of them appear.
TEST(NFeWItens, SituacoesDoSimplesNacional) {
  using enum TCSOSNIcms;
  // 1.25% of the base of 100 gives the credit of 1.25.
  const std::string credito = "<pCredSN>1.2500</pCredSN><vCredICMSSN>1.25</vCredICMSSN>";
  struct Caso {
    TCSOSNIcms csosn;
    std::string grupo;
  };
  // Several situations share a group: 103 is written inside ICMSSN102 and 203 inside ICMSSN202,
  // while the CSOSN tag keeps the real code. An unset CSOSN still produces a group, a bare ICMSSN
  // with 0.
  const Caso casos[] = {
      {csosn101, "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN>" + credito + "</ICMSSN101>"},
      {csosn103, "<ICMSSN102><orig>0</orig><CSOSN>103</CSOSN></ICMSSN102>"},
      {csosn201, "<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN>" + kST + credito + "</ICMSSN201>"},
      {csosn203, "<ICMSSN202><orig>0</orig><CSOSN>203</CSOSN>" + kST + "</ICMSSN202>"},
      {csosn500, "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>20.00</vBCSTRet><vICMSSTRet>3.60</vICMSSTRet>"
                 "</ICMSSN500>"},
      {csosn900, "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
                 "<vICMS>18.00</vICMS>" + kST + credito + "</ICMSSN900>"},
      {csosnVazio, "<ICMSSN><orig>0</orig><CSOSN>0</CSOSN></ICMSSN>"},
  };
  for (const auto& c : casos) {
    TNFe nfe = NFeDeTeste(3.1);
    nfe.Emit.CRT = TCRT::crtSimplesNacional;
    auto& icms = nfe.Det[0].Imposto.ICMS;
    IcmsBase(icms);
    icms.CSOSN = c.csosn;
    icms.pCredSN = 1.25;
    icms.vCredICMSSN = 1.25;
    // The retained values are present in every case, but among these situations just 500 writes
    // them. 18% of 20 is 3.60.
    icms.vBCSTRet = 20;
    icms.vICMSSTRet = 3.6;
    const auto r = Escrever(nfe);
    EXPECT_NE(r.xml.find("<ICMS>" + c.grupo + "</ICMS>"), std::string::npos) << Trecho(r.xml, "ICMS");
  }
}

TEST(NFeWItens, IPIEII) {
  struct Caso {
    const char* nome;
    std::function<void(TIPI&)> ajustar;
    // Passed to the writer's option of the same purpose. Switched off, an item with CST 53 gets no
    // IPI group at all.
    bool gerarNaoTributado;
    std::string ipi;  // "" when no IPI group
    std::string alerta;
  };
  // An IPI left at its defaults writes nothing, which is different from one set to a non-taxed
  // CST. Where a case gives no cEnq, the expected text has 999, supplied by the writer.
  const Caso casos[] = {
      {"intocado", [](TIPI&) {}, true, "", ""},
      {"nao tributado", [](TIPI& i) { i.CST = TCstIpi::ipi53; }, true,
       "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", ""},
      {"nao tributado desligado", [](TIPI& i) { i.CST = TCstIpi::ipi53; }, false, "", ""},
      {"por aliquota", [](TIPI& i) { i.CST = TCstIpi::ipi50; i.vBC = 100; i.pIPI = 10; i.vIPI = 10; i.cEnq = "001"; },
       true, "<IPI><cEnq>001</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI><vIPI>10.00</vIPI>"
             "</IPITrib></IPI>",
       ""},
      {"misturado",
       [](TIPI& i) {
         // Fills both ways of charging at once. 10% of 100 and 5 units at 2 both give 10, so vIPI
         // fits either. The quantity pair is the one written, and an alert reports the mixture.
         i.CST = TCstIpi::ipi99;
         i.vBC = 100;
         i.pIPI = 10;
         i.qUnid = 5;
         i.vUnid = 2;
         i.vIPI = 10;
         i.clEnq = "ABC";
         i.qSelo = 3;
       },
       true,
       "<IPI><clEnq>ABC</clEnq><qSelo>3</qSelo><cEnq>999</cEnq><IPITrib><CST>99</CST><qUnid>5.0000</qUnid>"
       "<vUnid>2.0000</vUnid><vIPI>10.00</vIPI></IPITrib></IPI>",
       "O07|IPITrib|IPI Tributável|As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e "
       "<vUnid>"},
  };
  for (const auto& c : casos) {
    TNFe nfe = NFeDeTeste(3.1);
    auto& ipi = nfe.Det[0].Imposto.IPI;
    c.ajustar(ipi);
    // The callback adjusts the writer's options before anything is written.
    const auto r = Escrever(nfe, [&](TNFeW& w) { w.Opcoes.GerarTagIPIparaNaoTributado = c.gerarNaoTributado; });
    const std::string escrito = Trecho(r.xml, "IPI");
    EXPECT_EQ(escrito, c.ipi) << c.nome;
    // TextoDosAlertas ends an alert with a line break, so the expected text gets one too, unless
    // no alert is expected.
    EXPECT_EQ(r.TextoDosAlertas(), c.alerta.empty() ? "" : c.alerta + "\n") << c.nome;
    if (!c.ipi.empty()) {
      // The writer stores the cEnq it used in the document as well, so after writing the object
      // matches the XML.
      EXPECT_FALSE(ipi.cEnq.empty()) << c.nome;
    }
  }

  TNFe importacao = NFeDeTeste(3.1);
  // This CFOP alone brings in the II group, filled with zeros, although no II value was set. The
  // expected text also fixes its place between ICMS and PIS.
  importacao.Det[0].Prod.CFOP = "3102";
  EXPECT_NE(Escrever(importacao).xml.find("</ICMS><II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII>"
                                          "<vIOF>0.00</vIOF></II><PIS>"),
            std::string::npos);
  TNFe nacional = NFeDeTeste(3.1);
  EXPECT_EQ(Escrever(nacional).xml.find("<II>"), std::string::npos);
}

// Covers how PIS and COFINS pick their group by CST: by rate, by quantity, not taxed, or the mixed
// "Outr" group. Both taxes are checked in every case, as they may take different groups in the
// same item.
TEST(NFeWItens, PISECOFINS) {
  struct Caso {
    const char* nome;
    int modelo;
    std::function<void(TImposto&)> ajustar;
    std::string pis, cofins;
    int alertas;
  };
  // In the first case 1.65% of 10 is 0.165, written as 0.17. In "outras misturado" the sample's
  // base and rate remain and quantities are added, so the quantity pair is written and each tax
  // raises one alert. vPIS stays 0.17 there: the amount is taken from the document and not worked
  // out again from 2 times 0.5.
  const Caso casos[] = {
      {"aliquota", 55, [](TImposto&) {},
       "<PIS><PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>1.6500</pPIS><vPIS>0.17</vPIS></PISAliq></PIS>",
       "<COFINS><COFINSAliq><CST>01</CST><vBC>10.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>0.76</vCOFINS>"
       "</COFINSAliq></COFINS>",
       0},
      {"quantidade", 55,
       [](TImposto& i) {
         i.PIS.CST = TCstPis::pis03;
         i.PIS.qBCProd = 2;
         i.PIS.vAliqProd = 0.5;
         i.PIS.vPIS = 1;
         i.COFINS.CST = TCstCofins::cof07;
       },
       "<PIS><PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>1.00</vPIS></PISQtde>"
       "</PIS>",
       "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>", 0},
      {"outras misturado", 55,
       [](TImposto& i) {
         i.PIS.CST = TCstPis::pis99;
         i.PIS.qBCProd = 2;
         i.PIS.vAliqProd = 0.5;
         i.COFINS.CST = TCstCofins::cof49;
         i.COFINS.qBCProd = 2;
         i.COFINS.vAliqProd = 1;
       },
       "<PIS><PISOutr><CST>99</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>0.17</vPIS>"
       "</PISOutr></PIS>",
       "<COFINS><COFINSOutr><CST>49</CST><qBCProd>2.0000</qBCProd><vAliqProd>1.0000</vAliqProd><vCOFINS>0.76"
       "</vCOFINS></COFINSOutr></COFINS>",
       2},
      {"nfce zerado", 65, [](TImposto& i) { i.PIS = TPIS{}; i.COFINS = TCOFINS{}; }, "", "", 0},
      {"nfce nao tributado", 65,
       [](TImposto& i) {
         // Clearing the group drops the sample's values. Model 65 leaves out a group that is at
         // its defaults, but one with a non-taxed CST must still be written.
         i.PIS = TPIS{};
         i.PIS.CST = TCstPis::pis07;
         i.COFINS = TCOFINS{};
         i.COFINS.CST = TCstCofins::cof07;
       },
       "<PIS><PISNT><CST>07</CST></PISNT></PIS>", "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>", 0},
  };
  for (const auto& c : casos) {
    TNFe nfe = NFeDeTeste(3.1);
    nfe.Ide.modelo = c.modelo;
    c.ajustar(nfe.Det[0].Imposto);
    const auto r = Escrever(nfe);
    EXPECT_EQ(Trecho(r.xml, "PIS"), c.pis) << c.nome;
    EXPECT_EQ(Trecho(r.xml, "COFINS"), c.cofins) << c.nome;
    int misturas = 0;
    // Adds 1 for an alert that contains the phrase. Other alerts do not count here, so a case may
    // raise them without failing.
    for (const auto& a : r.alertas) misturas += a.find("não podem ser informadas em conjunto") != std::string::npos;
    EXPECT_EQ(misturas, c.alertas) << c.nome << "\n" << r.TextoDosAlertas();
  }
}

TEST(NFeWItens, SubstituicaoDePISECOFINS) {
  TNFe nfe = NFeDeTeste(3.1);
  auto& st = nfe.Det[0].Imposto.PISST;
  st.vBc = 10;
  st.pPis = 1;
  st.qBCProd = 3;
  st.vAliqProd = 0.2;
  st.vPIS = 0.1;
  auto& cst = nfe.Det[0].Imposto.COFINSST;
  cst.qBCProd = 3;
  cst.vAliqProd = 0.5;
  cst.vCOFINS = 1.5;
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("</PIS><PISST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>0.10</vPIS></PISST><PISST><qBCProd>"
                       "3.0000</qBCProd><vAliqProd>0.2000</vAliqProd><vPIS>0.10</vPIS></PISST><COFINS>"),
            std::string::npos);
  EXPECT_NE(r.xml.find("</COFINS><COFINSST><qBCProd>3.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vCOFINS>1.50"
                       "</vCOFINS></COFINSST></imposto>"),
            std::string::npos);
  EXPECT_EQ(r.alertas, (std::vector<std::string>{"R01|PISST|Grupo PIS outras operações|As TAG <vBC> e <pPIS> não "
                                                 "podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"}));
}

TEST(NFeWItens, ItemDeServico) {
  TNFe nfe = NFeDeTeste(3.1);
  auto& imp = nfe.Det[0].Imposto;
  // 5% of 100 is 5. With these values the item counts as a service, so ISSQN takes the place of
  // ICMS.
  imp.ISSQN.vBC = 100;
  imp.ISSQN.vAliq = 5;
  imp.ISSQN.vISSQN = 5;
  imp.ISSQN.cMunFG = 3550308;
  imp.ISSQN.cListServ = "01.01";
  imp.IPI.CST = TCstIpi::ipi53;
  nfe.Det[0].Prod.CFOP = "3102";  // no II for a service item
  const auto r = Escrever(nfe);
  // Starting the search at the imposto tag and ending it at PIS shows that nothing else stands
  // between them, neither ICMS nor II. indISS and indIncentivo were not set and appear with their
  // defaults.
  EXPECT_NE(r.xml.find("<imposto><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><ISSQN><vBC>100.00</vBC>"
                       "<vAliq>5.0000</vAliq><vISSQN>5.00</vISSQN><cMunFG>3550308</cMunFG><cListServ>01.01</cListServ>"
                       "<indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN><PIS>"),
            std::string::npos)
      << Trecho(r.xml, "imposto");
  EXPECT_EQ(r.xml.find("<ICMS>"), std::string::npos);

  // 2.00: a service item is the one with a situation; no IPI; cListServ 3-4.
  TNFe v200 = NFeDeTeste(2.0);
  auto& iss = v200.Det[0].Imposto.ISSQN;
  // Under 2.00 this field makes the item a service even though base, rate and amount are all zero.
  iss.cSitTrib = TISSQNcSitTrib::ISSQNcSitTribNORMAL;
  iss.cMunFG = 3550308;
  iss.cListServ = "01.01";
  v200.Det[0].Imposto.IPI.CST = TCstIpi::ipi53;
  const auto r2 = Escrever(v200);
  EXPECT_NE(r2.xml.find("<imposto><ISSQN><vBC>0.00</vBC><vAliq>0.00</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308"
                        "</cMunFG><cListServ>01.01</cListServ><cSitTrib>N</cSitTrib></ISSQN><PIS>"),
            std::string::npos)
      << Trecho(r2.xml, "imposto");
  // "01.01" has five characters, one more than this layout allows. The writer reports it and still
  // writes the value unchanged.
  EXPECT_EQ(r2.alertas, (std::vector<std::string>{"U06|cListServ|Lista Prestação de Serviços|Tamanho maior que o "
                                                  "máximo permitido [01.01]"}));
}

TEST(NFeWItens, VerificacoesDeNumeros) {
  // Weights run from the right, 2 up to 9, then start over. Here 1x2 + 4x9 + 2x2 + 2x3 is 48, 48
  // mod 11 is 4, and 11 less 4 gives 7.
  EXPECT_EQ(Modulo11Pesos("2240000001", 2, 9), 7);
  EXPECT_EQ(Modulo11Pesos("24000001", 2, 9), 3);
  EXPECT_EQ(Modulo11Pesos("", 2, 9), 0);
  // The lone 1 is the ninth digit from the right, so it gets weight 2 again, and 11 less 2 is 9.
  EXPECT_EQ(Modulo11Pesos("100000000", 2, 9), 9);  // past the last weight it starts again at 2
  struct Caso {
    const char* numero;
    bool di, drawback, re;
  };
  // The first pair shows that punctuation is ignored. A DI has a leading 2, the year, seven digits
  // and the check digit. A drawback number has nine digits, or eleven with two more in front. An
  // export registration has twelve, starting with the year and with a sequence that may not be
  // zero; 20 as the year is too old for 2024.
  const Caso casos[] = {
      {"22400000017", true, false, false},      {"2/24/0000001-7", true, false, false},
      {"22400000018", false, false, false},     {"32400000017", false, false, false},
      {"240000013", false, true, false},        {"99240000013", false, true, false},
      {"240000014", false, false, false},       {"240000000001", false, false, true},
      {"240000000000", false, false, false},    {"200000000001", false, false, false},
  };
  for (const auto& c : casos) {
    // Every number goes through all three checks, so a value of one kind must also be refused by
    // the other two.
    EXPECT_EQ(DINumeroValido(c.numero, 2024), c.di) << c.numero;
    EXPECT_EQ(DrawbackValido(c.numero, 2024), c.drawback) << c.numero;
    EXPECT_EQ(RegistroExportacaoValido(c.numero, 2024), c.re) << c.numero;
  }
  // The year given is the reference and not an exact match: a number from 2024 still holds in 2025
  // but no longer in 2027.
  EXPECT_TRUE(DINumeroValido("22400000017", 2025));
  EXPECT_FALSE(DINumeroValido("22400000017", 2027));

  std::string recopi = "123456789012345678";
  // The second check digit covers the first, so the two must be appended in this order. The
  // weights reach 18 and then 19, one for every digit so far, and do not start over.
  recopi += static_cast<char>('0' + Modulo11Pesos(recopi, 1, 18));
  recopi += static_cast<char>('0' + Modulo11Pesos(recopi, 1, 19));
  EXPECT_TRUE(RECOPIValido(recopi));
  EXPECT_FALSE(RECOPIValido(recopi.substr(0, 19)));
}

TEST(NFeWItens, GruposDoProduto) {
  // Taken from the clock because the writer judges DI numbers against the current date; a fixed
  // year would stop being valid as time passes.
  const int ano = DataHora::Hoje().Partes().ano;
  auto numeroDI = [](int ano2) {
    char base[16];
    std::snprintf(base, sizeof base, "2%02d0000001", ano2 % 100);
    return std::string(base) + static_cast<char>('0' + Modulo11Pesos(base, 2, 9));
  };
  TNFe nfe = NFeDeTeste(3.1);
  auto& p = nfe.Det[0].Prod;
  // Nine entries are one more than the maximum of 8 and raise a single alert for the list, not one
  // per extra entry.
  for (int i = 0; i < 9; ++i) p.NVE.Add().NVE = "AA0001";
  // The dots are removed on writing, giving 0100100.
  p.CEST = "01.001.00";
  auto& di = p.DI.Add();
  // Three years back is too old, so this number raises the I19 alert although its check digit is
  // right. The DI is written all the same.
  di.nDi = numeroDI(ano - 3);
  di.dDi = *DataHora::DePartes(2015, 1, 2);
  di.xLocDesemb = "SANTOS";
  di.UFDesemb = "SP";
  di.dDesemb = di.dDi;
  di.tpViaTransp = TTipoViaTransp::tvMaritima;
  di.cExportador = "EXP";
  auto& adi = di.adi.Add();
  adi.nAdicao = 1;
  adi.nSeqAdi = 1;
  adi.cFabricante = "FAB";
  auto& ok = p.DI.Add();
  // Copies the whole DI with its adi, so the number set next is the one difference. di is still
  // read after the Add above, so the test counts on Add leaving references to earlier entries
  // valid.
  ok = di;
  ok.nDi = numeroDI(ano);
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("<CEST>0100100</CEST>"), std::string::npos);
  EXPECT_NE(r.xml.find("<indTot>1</indTot><DI><nDI>" + di.nDi + "</nDI><dDI>2015-01-02</dDI><xLocDesemb>SANTOS"
                       "</xLocDesemb><UFDesemb>SP</UFDesemb><dDesemb>2015-01-02</dDesemb><tpViaTransp>1</tpViaTransp>"
                       "<vAFRMM>0.00</vAFRMM><tpIntermedio>1</tpIntermedio><cExportador>EXP</cExportador><adi>"
                       "<nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB</cFabricante></adi></DI><DI>"),
            std::string::npos)
      << Trecho(r.xml, "prod");
  // Comparing the complete list also proves that the second DI, numbered in the current year,
  // raised nothing.
  EXPECT_EQ(r.alertas,
            (std::vector<std::string>{
                "I05a|NVE|Numero do item|Número de ocorrências maior que o máximo permitido - Máximo 8",
                "I19|nDI|Numero do Documento de Importação DI/DSI/DA|Conteúdo inválido"}))
      << r.TextoDosAlertas();
}

TEST(NFeWItens, MaisDe990ItensSaoTodosEscritos) {
  TNFe nfe = NFeDeTeste(3.1);
  // Adds 990 items to the one already there, 991 in all and one past the limit.
  for (int i = 2; i <= 991; ++i) {
    auto& d = nfe.Det.Add();
    // The copy brings nItem 1 along, so the number has to be set after it.
    d = nfe.Det[0];
    d.Prod.nItem = i;
  }
  const auto r = Escrever(nfe);
  EXPECT_EQ(r.alertas, (std::vector<std::string>{"H02|nItem|Numero do item|Número de ocorrências maior que o máximo "
                                                 "permitido - Máximo 990"}));
  // The limit gives one alert and cuts nothing off: the last item is still in the text.
  EXPECT_NE(r.xml.find("<det nItem=\"991\">"), std::string::npos);
}

TEST(NFeWItens, DevolucaoEInformacaoAdicional) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Det[0].pDevol = 50;
  nfe.Det[0].vIPIDevol = 2.5;
  nfe.Det[0].infAdProd = "LOTE 1";
  const auto r = Escrever(nfe);
  // The expected text fixes the order after imposto: the returned IPI first, with its amount
  // inside an inner IPI group, then infAdProd just before det closes.
  EXPECT_NE(r.xml.find("</imposto><impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>2.50</vIPIDevol></IPI>"
                       "</impostoDevol><infAdProd>LOTE 1</infAdProd></det>"),
            std::string::npos);
}
