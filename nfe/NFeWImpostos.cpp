// The taxes of an item: ICMS (CST and CSOSN families), IPI, II, PIS, COFINS,
// their substitution groups, ISSQN and the returned-goods group.
#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"

namespace nfe {

using enum TTipoValor;

namespace {

const Moeda kZero{};

// The two-digit code of a PIS/COFINS/IPI situation as a number (-1 when none).
template <class E>
int CodigoNumerico(E valor) {
  // Both characters must be digits, so "07" gives 0 * 10 + 7 = 7 and "51" gives 51. An empty code,
  // or one with a letter, gives -1. That value lies outside all the ranges the callers test, so it
  // selects none of the numbered cases.
  const std::string c = EnumeradoParaCodigo(valor);
  if (c.size() != 2 || !TextoNumerico(c)) return -1;
  return (c[0] - '0') * 10 + (c[1] - '0');
}

// Shared by GerarPIS for its PISOutr group and by GerarPISST. The text goes with an alert only:
// after registering it, both methods go on writing fields.
constexpr std::string_view kMsgPIS =
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>";
// The COFINS counterpart, used by GerarCOFINS and GerarCOFINSST under the same condition of
// percentage and quantity values filled together.
constexpr std::string_view kMsgCOFINS =
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>";

}  // namespace

// Writes the whole tax group of one item by calling the other generators in the order the layout
// expects its children. The item is not const because generation can change it: GerarICMSCST may
// replace the ICMS situation and GerarIPI may fill in the framing code. Those changes remain in
// the document afterwards.
void TNFeW::GerarImposto(TDetCollectionItem& det) {
  auto& imp = det.Imposto;
  Gerador.EscreverGrupo("imposto", "M01");
  Campo(vtDec2, "M02", "vTotTrib", 1, 15, 0, imp.vTotTrib, "Valor Aproximado Total de Tributos");
  const bool servico = imp.ISSQN.cSitTrib != TISSQNcSitTrib::ISSQNcSitTribVazio ||
                       (NFe.infNFe.Versao() > 3.00 + 1e-9 && !imp.ISSQN.cListServ.empty());
  // An item is taxed either as a service or as goods. A filled ISSQN situation marks a service in
  // any layout, while a filled cListServ does so only above 3.00. The 1e-9 margin keeps a
  // floating-point 3.00 from counting as greater than 3.00, whereas 3.10 passes clearly.
  if (servico) {
    // A service can carry IPI next to ISSQN only from layout 3.00 on; ICMS and II are left out for
    // it in all layouts.
    if (ApartirDe(3.00)) GerarIPI(imp.IPI);
    GerarISSQN(imp.ISSQN);
  } else {
    // Layout 4.00 with the tax reform allows an item without ICMS.
    const bool semICMS = ApartirDe(4.00) && imp.ICMS.CST == TCSTIcms::cstVazio &&
                         imp.ICMS.CSOSN == TCSOSNIcms::csosnVazio;
    // Both situations must be empty for the group to be dropped. An item with either a CST or a
    // CSOSN still gets its ICMS, and before 4.00 the group is written even when both are empty.
    if (!semICMS) GerarICMS(imp.ICMS);
    GerarIPI(imp.IPI);
    // The CFOP goes along because it can force the import group even when its values are all zero.
    GerarII(imp.II, det.Prod.CFOP);
  }
  // PIS and COFINS, with their substitution groups, are common to goods and services, so they
  // stand outside the branch. Each generator decides for itself whether it has something to write.
  GerarPIS(imp.PIS);
  GerarPISST(imp.PISST);
  GerarCOFINS(imp.COFINS);
  GerarCOFINSST(imp.COFINSST);
  if (ApartirDe(4.00)) {
    const TICMSUFDest& u = imp.ICMSUFDest;
    // One positive value among these four opens the group. The FCP fields and the interstate rates
    // are not tested here, so filling only those writes nothing.
    if (Positivo(u.vBCUFDest) || Positivo(u.vICMSUFDest) || Positivo(u.vICMSUFRemet) || Positivo(u.pICMSUFDest)) {
      Gerador.EscreverGrupo("ICMSUFDest", "NA01");
      Campo(vtDec2, "NA03", "vBCUFDest", 1, 15, 1, u.vBCUFDest, "Valor da BC do ICMS na UF de destino");
      // The FCP fields are optional as a set: one positive value brings in the base and percentage
      // here and the amount further down. With pFCPUFDest at 2 and the other two at zero, all
      // three tags are written.
      if (Positivo(u.vBCFCPUFDest) || Positivo(u.pFCPUFDest) || Positivo(u.vFCPUFDest)) {
        Campo(vtDec2, "NA04", "vBCFCPUFDest", 1, 15, 1, u.vBCFCPUFDest, "Valor da BC FCP na UF de destino");
        Taxa("NA05", "pFCPUFDest", 1, u.pFCPUFDest, "Percentual do FCP na UF de destino");
      }
      Taxa("NA07", "pICMSUFDest", 1, u.pICMSUFDest, "Alíquota interna da UF de destino");
      // Its values are listed with two places ("4.00", "7.00", "12.00").
      Campo(vtDec2, "NA09", "pICMSInter", 1, 5, 1, u.pICMSInter, "Alíquota interestadual das UF envolvidas");
      Taxa("NA11", "pICMSInterPart", 1, u.pICMSInterPart, "Percentual provisório de partilha do ICMS Interestadual");
      // Same condition as for the FCP base and percentage above. The set is split in two because
      // the rates stand between its parts in the layout, so both tests must change together or the
      // group would come out with only part of its FCP fields.
      if (Positivo(u.vBCFCPUFDest) || Positivo(u.pFCPUFDest) || Positivo(u.vFCPUFDest)) {
        Campo(vtDec2, "NA13", "vFCPUFDest", 1, 15, 1, u.vFCPUFDest, "Valor do FCP da UF de destino");
      }
      Campo(vtDec2, "NA15", "vICMSUFDest", 1, 15, 1, u.vICMSUFDest, "Valor do ICMS Interestadual para a UF de destino");
      Campo(vtDec2, "NA17", "vICMSUFRemet", 1, 15, 1, u.vICMSUFRemet, "Valor do ICMS Interestadual para a UF do remetente");
      Gerador.EscreverGrupo("/ICMSUFDest");
    }
    GerarIS(imp.IS);
    GerarIBSCBS(imp.IBSCBS);
  }
  Gerador.EscreverGrupo("/imposto");
}

// Opens the outer ICMS group and lets one of the two families write the inner one. The parameter
// is not const because the CST family may reclassify the situation.
void TNFeW::GerarICMS(TICMS& icms) {
  Gerador.EscreverGrupo("ICMS", "N01");
  // Layout 4.00: the group the item has (an issuer of the Simples Nacional
  // may write an item with a CST, and a document read keeps what it had).
  // Before, the issuer's regime decides.
  const bool comCSOSN = icms.CSOSN != TCSOSNIcms::csosnVazio ||
                        (NFe.Emit.CRT == TCRT::crtSimplesNacional &&
                         (!ApartirDe(4.00) || icms.CST == TCSTIcms::cstVazio));
  // A filled CSOSN leads here in any layout and for any issuer. With an empty CSOSN, a Simples
  // Nacional issuer and CST 00, layout 3.10 still takes this path, but 4.00 takes the CST one.
  if (comCSOSN) {
    GerarICMSCSOSN(icms);
  } else {
    GerarICMSCST(icms);
  }
  Gerador.EscreverGrupo("/ICMS");
}

// Works in three stages: it settles the final situation, writes the inner group with origin and
// CST, then lets a switch pick the fields. The small lambdas in between each write one field or
// one fixed run of fields, so that a branch reads as the field order of its group.
void TNFeW::GerarICMSCST(TICMS& icms) {
  using enum TCSTIcms;
  // Situations the layout writes in groups of their own.
  if (icms.CST == cst41 && (!icms.vBCSTRet.Zero() || !icms.vICMSSTRet.Zero() || !icms.vBCSTDest.Zero() ||
                            !icms.vICMSSTDest.Zero())) {
    // The new situation is stored in the item, not in a local copy, so later users of the document
    // see it too. Running the method again is harmless to the result, since a reclassified value
    // no longer matches these tests.
    icms.CST = cstRep41;
  }
  // Either a destination state or an own-operation percentage is enough to turn CST 10 or 90 into
  // its shared form, which is written as ICMSPart. For example, CST 10 with pBCOp 40 and no UFST
  // becomes cstPart10.
  if ((icms.CST == cst10 || icms.CST == cst90) && (!icms.UFST.empty() || !icms.pBCOp.Zero())) {
    icms.CST = icms.CST == cst10 ? cstPart10 : cstPart90;
  }
  // These two conversions exist only from 4.00. CST 60 is judged by the destination values alone,
  // because retained values are normal in a plain CST 60 and GerarSTRetido writes them there; for
  // CST 41 the retained values count as well.
  if (ApartirDe(4.00)) {
    if (icms.CST == cst20 && (!icms.UFST.empty() || !icms.pBCOp.Zero())) icms.CST = cstPart20;
    if (icms.CST == cst60 && (!icms.vBCSTDest.Zero() || !icms.vICMSSTDest.Zero())) icms.CST = cstRep60;
  }
  // Taken after the reclassification, since the group name, its id, the CST field and the branch
  // below all derive from it. Reading it earlier would name the group after the old situation.
  const TCSTIcms cst = icms.CST;

  std::string sufixo;
  switch (cst) {
    case cst00: sufixo = "00"; break;
    case cst10: sufixo = "10"; break;
    case cst20: sufixo = "20"; break;
    case cst30: sufixo = "30"; break;
    // Three situations share the group ICMS40; only the CST field inside tells them apart.
    case cst40: case cst41: case cst50: sufixo = "40"; break;
    case cst51: sufixo = "51"; break;
    case cst60: sufixo = "60"; break;
    case cst70: sufixo = "70"; break;
    case cst90: sufixo = "90"; break;
    // The shared situations use one group name, ICMSPart, in place of a number, and the two
    // destination forms below use ICMSST.
    case cstPart10: case cstPart20: case cstPart90: sufixo = "Part"; break;
    case cstRep41: case cstRep60: sufixo = "ST"; break;
    case cst80: sufixo = "80"; break;
    case cst81: sufixo = "81"; break;
    case cst02: sufixo = "02"; break;
    case cst15: sufixo = "15"; break;
    case cst53: sufixo = "53"; break;
    case cst61: sufixo = "61"; break;
    default: break;
  }
  const std::string idGrupo = "N" + IdCampoICMS(cst);
  Gerador.EscreverGrupo("ICMS" + sufixo, idGrupo);
  Campo(vtTexto, "N11", "orig", 1, 1, 1, EnumeradoParaCodigo(icms.orig), "Origem da mercadoria");
  Campo(vtTexto, "N12", "CST", 2, 2, 1, EnumeradoParaCodigo(cst), "Código da situação tributária ");

  // The argument is the occurrence handed on to Campo or Taxa. It is 1 unless a branch passes 0,
  // as CST 51 does for its base and rate fields and CST 40, 41 and 50 do for the amount in older
  // layouts.
  auto modBC = [&](int ocorrencia = 1) {
    Campo(vtTexto, "N13", "modBC", 1, 1, ocorrencia, EnumeradoParaCodigo(icms.modBC),
          "Modalidade de determinação da BC do ICMS");
  };
  auto vBC = [&](int oc = 1) { Campo(vtDec2, "N15", "vBC", 1, 15, oc, icms.vBC, "Valor da BC do ICMS"); };
  auto pRedBC = [&](int oc) { Taxa("N14", "pRedBC", oc, icms.pRedBC, "Percentual da Redução de BC"); };
  auto pICMS = [&](int oc = 1) { Taxa("N16", "pICMS", oc, icms.pICMS, "Alíquota do imposto"); };
  auto vICMS = [&](int oc = 1) { Campo(vtDec2, "N17", "vICMS", 1, 15, oc, icms.vICMS, "Valor do ICMS"); };
  // Leaves no place for pRedBC. Branches with a base reduction therefore call the single-field
  // lambdas themselves, so that they can put it between the others.
  auto proprio = [&] {  // modBC, vBC, pICMS, vICMS
    modBC();
    vBC();
    pICMS();
    vICMS();
  };
  // The flag changes only how pMVAST is written: as a two-decimal field of at most five characters
  // instead of through Taxa. CST 90 and its shared form pass true before layout 4.00; the other
  // branches keep the default.
  auto st = [&](bool pMVAEmMoeda = false) {
    Campo(vtTexto, "N18", "modBCST", 1, 1, 1, EnumeradoParaCodigo(icms.modBCST),
          "Modalidade de determinação da BC do ICMS ST");
    if (pMVAEmMoeda) {
      Campo(vtDec2, "N19", "pMVAST", 1, 5, 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
    } else {
      Taxa("N19", "pMVAST", 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
    }
    Taxa("N20", "pRedBCST", 0, icms.pRedBCST, "Percentual da Redução de BC do ICMS ST");
    Campo(vtDec2, "N21", "vBCST", 1, 15, 1, icms.vBCST, "Valor da BC do ICMS ST");
    Taxa("N22", "pICMSST", 1, icms.pICMSST, "Alíquota do imposto do ICMS ST");
    Campo(vtDec2, "N23", "vICMSST", 1, 15, 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria");
  };
  // The ids differ because the same two tags sit at different places in each group: N13a for the
  // ICMS40 group, N17a for CST 20, N23a for 30, 70 and 90, and N28a for ICMSPart. Callers test
  // desonerado first, as nothing is tested here.
  auto desoneracao = [&](std::string_view idValor, std::string_view idMotivo, int tamanhoMotivo = 2) {
    Campo(vtDec2, idValor, "vICMSDeson", 1, 15, 1, icms.vICMSDeson, "Valor do ICMS Desoneração");
    Campo(vtTexto, idMotivo, "motDesICMS", 1, tamanhoMotivo, 1, EnumeradoParaCodigo(icms.motDesICMS),
          "Motivo da desoneração do ICMS");
  };
  // The percentage comes before the state although its id is higher. The order of the calls
  // follows the group, not the numbering of the ids.
  auto partilha = [&] {
    Taxa("N25", "pBCOp", 1, icms.pBCOp, "Percentual da BC operação própria");
    Campo(vtTexto, "N24", "UFST", 2, 2, 1, icms.UFST, "UF para qual é devido o ICMS ST");
  };
  const bool desonerado = Positivo(icms.vICMSDeson);

  // Layout 4.00: the poverty fund (FCP) groups, each written when it has a value.
  const bool v4 = ApartirDe(4.00);
  // Does nothing before 4.00 or when none of the three values is positive. CST 00 passes false and
  // so gets only percentage and amount, but its base still counts in the test: a positive vBCFCP
  // alone is enough to write pFCP and vFCP.
  auto fcp = [&](bool comBase) {
    if (!v4 || !(Positivo(icms.vFCP) || Positivo(icms.pFCP) || Positivo(icms.vBCFCP))) return;
    if (comBase) Campo(vtDec2, "N17a", "vBCFCP", 1, 15, 1, icms.vBCFCP, "Valor da Base de Cálculo do FCP");
    Taxa("N17b", "pFCP", 1, icms.pFCP, "Percentual do Fundo de Combate à Pobreza (FCP)");
    Campo(vtDec2, "N17c", "vFCP", 1, 15, 1, icms.vFCP, "Valor do Fundo de Combate à Pobreza (FCP)");
  };
  // Follows fcp for the substitution side, with the base included in all cases. It is called right
  // after st, or in the ICMSPart and CST 90 forms within the same part of the group.
  auto fcpST = [&] {
    if (!v4 || !(Positivo(icms.vFCPST) || Positivo(icms.pFCPST) || Positivo(icms.vBCFCPST))) return;
    Campo(vtDec2, "N23a", "vBCFCPST", 1, 15, 1, icms.vBCFCPST, "Valor da Base de Cálculo do FCP retido por ST");
    Taxa("N23b", "pFCPST", 1, icms.pFCPST, "Percentual do FCP retido por Substituição Tributária");
    Campo(vtDec2, "N23d", "vFCPST", 1, 15, 1, icms.vFCPST, "Valor do FCP retido por Substituição Tributária");
  };
  // Within this switch only the ICMSST branch calls it. Plain CST 60 gets the same three fields
  // from GerarSTRetido, so a change to the condition or the fields belongs in both places.
  auto retido = [&] {  // ICMS60 and ICMSST: the substitution retained earlier
    if (!v4) return;
    if (Positivo(icms.vBCFCPSTRet) || Positivo(icms.pFCPSTRet) || Positivo(icms.vFCPSTRet)) {
      Campo(vtDec2, "N27a", "vBCFCPSTRet", 1, 15, 1, icms.vBCFCPSTRet, "Valor da Base de Cálculo do FCP retido anteriormente");
      Taxa("N27b", "pFCPSTRet", 1, icms.pFCPSTRet, "Percentual do FCP retido anteriormente por ST");
      Campo(vtDec2, "N27d", "vFCPSTRet", 1, 15, 1, icms.vFCPSTRet, "Valor do FCP retido anteriormente por ST");
    }
  };
  // pRedBCEfet is missing from the test on purpose of order only in the output: a reduction alone
  // does not open the set, but once another value does, the reduction is written first.
  // GerarSTRetido repeats this block.
  auto efetivo = [&] {
    if (!v4 || !(Positivo(icms.vBCEfet) || Positivo(icms.pICMSEfet) || Positivo(icms.vICMSEfet))) return;
    Taxa("N34", "pRedBCEfet", 1, icms.pRedBCEfet, "Percentual de redução da base de cálculo efetiva");
    Campo(vtDec2, "N35", "vBCEfet", 1, 15, 1, icms.vBCEfet, "Valor da base de cálculo efetiva");
    Taxa("N36", "pICMSEfet", 1, icms.pICMSEfet, "Alíquota do ICMS efetiva");
    Campo(vtDec2, "N37", "vICMSEfet", 1, 15, 1, icms.vICMSEfet, "Valor do ICMS efetivo");
  };

  // Goes directly after desoneracao in the branches that use it, because the indicator qualifies
  // the exempted amount just written. Before 4.00 it adds nothing.
  auto deduzDeson = [&] {
    if (v4) {
      Campo(vtTexto, "N28b", "indDeduzDeson", 1, 1, 0, EnumeradoParaCodigo(icms.indDeduzDeson),
            "Indica se o valor do ICMS desonerado deduz do valor do item");
    }
  };
  // Amount and reason go together or not at all, and the amount decides. CST 10, 70 and 90 use it,
  // each after its substitution fields.
  auto stDesonerado = [&] {
    if (!v4 || !Positivo(icms.vICMSSTDeson)) return;
    Campo(vtDec2, "N33a", "vICMSSTDeson", 1, 15, 1, icms.vICMSSTDeson, "Valor do ICMS-ST desonerado");
    Campo(vtTexto, "N33b", "motDesICMSST", 1, 2, 1, EnumeradoParaCodigo(icms.motDesICMSST),
          "Motivo da desoneração do ICMS-ST");
  };
  // The tag names are parameters because the same trio of quantity, rate and amount appears for
  // the own, withheld and previously withheld tax. The occurrence applies to rate and amount only;
  // the quantity is passed with 0 in all cases.
  auto mono = [&](std::string_view tagQ, const Moeda& q, std::string_view tagAd, const Moeda& ad,
                  std::string_view tagV, const Moeda& v, int ocorrencia) {
    Campo(vtDec4, "N37a", tagQ, 1, 16, 0, q, "Quantidade tributada");
    Campo(vtDec4, "N37b", tagAd, 1, 8, ocorrencia, ad, "Alíquota ad rem do imposto");
    Campo(vtDec2, "N37c", tagV, 1, 15, ocorrencia, v, "Valor do ICMS monofásico");
  };

  // Layout 4.00 writes every ICMSPart (CST 10, 20 or 90) the same way.
  const TCSTIcms ramo = v4 && (cst == cstPart20 || cst == cstPart90) ? cstPart10 : cst;
  // The folding affects only the choice of branch. For CST 90 with a UFST in 4.00, the situation
  // becomes cstPart90 and the group ICMSPart, the CST field is still written from cstPart90, and
  // the fields come from the cstPart10 case.
  switch (ramo) {
    case cst00:
      proprio();
      fcp(false);
      break;
    case cst10:
      proprio();
      fcp(true);
      st();
      fcpST();
      stDesonerado();
      break;
    case cst02:
      mono("qBCMono", icms.qBCMono, "adRemICMS", icms.adRemICMS, "vICMSMono", icms.vICMSMono, 1);
      break;
    case cst15:
      mono("qBCMono", icms.qBCMono, "adRemICMS", icms.adRemICMS, "vICMSMono", icms.vICMSMono, 1);
      mono("qBCMonoReten", icms.qBCMonoReten, "adRemICMSReten", icms.adRemICMSReten, "vICMSMonoReten",
           icms.vICMSMonoReten, 1);
      // The reason decides, not the percentage: a filled pRedAdRem without a reason is left out.
      if (!icms.motRedAdRem.empty()) {
        Campo(vtDec2, "N37g", "pRedAdRem", 1, 6, 1, icms.pRedAdRem, "Percentual de redução do valor da alíquota ad rem");
        Campo(vtTexto, "N37h", "motRedAdRem", 1, 1, 1, icms.motRedAdRem, "Motivo da redução do ad rem");
      }
      break;
    // Does not use mono, since the operation amount, the deferral and the deferred amount stand
    // between the rate and the final vICMSMono, and all the fields here have occurrence 0.
    case cst53:
      Campo(vtDec4, "N37a", "qBCMono", 1, 16, 0, icms.qBCMono, "Quantidade tributada");
      Campo(vtDec4, "N37b", "adRemICMS", 1, 8, 0, icms.adRemICMS, "Alíquota ad rem do imposto");
      Campo(vtDec2, "N37c", "vICMSMonoOp", 1, 15, 0, icms.vICMSMonoOp, "Valor do ICMS da operação");
      Taxa("N37d", "pDif", 0, icms.pDif, "Percentual do diferimento");
      Campo(vtDec2, "N37e", "vICMSMonoDif", 1, 15, 0, icms.vICMSMonoDif, "Valor do ICMS diferido");
      Campo(vtDec2, "N37f", "vICMSMono", 1, 15, 0, icms.vICMSMono, "Valor do ICMS monofásico");
      Campo(vtDec4, "N37i", "qBCMonoDif", 1, 16, 0, icms.qBCMonoDif, "Quantidade tributada diferida");
      Campo(vtDec4, "N37j", "adRemICMSDif", 1, 8, 0, icms.adRemICMSDif, "Alíquota ad rem do imposto diferido");
      break;
    case cst61:
      mono("qBCMonoRet", icms.qBCMonoRet, "adRemICMSRet", icms.adRemICMSRet, "vICMSMonoRet", icms.vICMSMonoRet, 1);
      break;
    case cstPart10:
      modBC();
      vBC();
      // Same tag and id in both cases; only the number format changes with the layout, from a
      // plain two-decimal field to Taxa.
      if (v4) {
        Taxa("N14", "pRedBC", 0, icms.pRedBC, "Percentual da Redução de BC");
      } else {
        Campo(vtDec2, "N14", "pRedBC", 1, 5, 0, icms.pRedBC, "Percentual da Redução de BC");
      }
      pICMS();
      vICMS();
      st();
      fcpST();
      partilha();
      // In ICMSPart the exemption fields exist only from 4.00, and they come last, after the
      // sharing fields.
      if (v4 && desonerado) {
        desoneracao("N28a", "N28");
        deduzDeson();
      }
      break;
    case cst20:
      modBC();
      pRedBC(1);
      vBC();
      pICMS();
      vICMS();
      fcp(true);
      // The exemption fields need layout 3.10, while the deduction indicator inside deduzDeson
      // needs 4.00. A 3.10 document therefore gets amount and reason without the indicator.
      if (ApartirDe(3.10) && desonerado) {
        desoneracao("N17a", "N17b");
        deduzDeson();
      }
      break;
    case cst30:
      st();
      fcpST();
      if (ApartirDe(3.10) && desonerado) {
        desoneracao("N23a", "N23b");
        deduzDeson();
      }
      break;
    case cst40:
    case cst41:
    case cst50:
      // Three outcomes are possible. With an exempted amount from 3.10 on, the new pair is
      // written. Otherwise, before 4.00, the older form uses vICMS as the amount. In 4.00 without
      // an exempted amount the group ends after origin and CST.
      if (ApartirDe(3.10) && desonerado) {
        desoneracao("N13a", "N13b");
        deduzDeson();
      } else if (!v4) {
        vICMS(0);
        // In the older form the reason only makes sense next to an amount, so a zero vICMS
        // suppresses it even when motDesICMS is filled.
        if (Positivo(icms.vICMS)) {
          Campo(vtTexto, "N28", "motDesICMS", 1, 1, 0, EnumeradoParaCodigo(icms.motDesICMS),
                "Motivo da desoneração do ICMS");
        }
      }
      break;
    // In a deferral the calculation fields may be absent, which is why this branch passes 0 where
    // the others rely on the default of 1.
    case cst51:
      modBC(0);
      pRedBC(0);
      if (v4) Campo(vtTexto, "N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC, "Código de benefício fiscal da redução de BC");
      vBC(0);
      pICMS(0);
      Campo(vtDec2, "N16a", "vICMSOp", 1, 15, 0, icms.vICMSOp, "Valor do ICMS");
      Taxa("N16b", "pDif", 0, icms.pDif, "Alíquota do imposto");
      Campo(vtDec2, "N16c", "vICMSDif", 1, 15, 0, icms.vICMSDif, "Valor do ICMS");
      // The final amount is tied to the calculation, not to its own value. With pICMS 18 and pDif
      // 100 the tax due is zero, yet the occurrence is 1 because a rate was given; with both at
      // zero it is 0.
      vICMS(icms.pICMS.Zero() && icms.pDif.Zero() ? 0 : 1);
      fcp(true);
      // The deferred part of the FCP has its own test, so it can be written even when fcp above
      // found nothing.
      if (v4 && (Positivo(icms.pFCPDif) || Positivo(icms.vFCPDif) || Positivo(icms.vFCPEfet))) {
        Taxa("N17d", "pFCPDif", 1, icms.pFCPDif, "Percentual do diferimento do FCP");
        Campo(vtDec2, "N17e", "vFCPDif", 1, 15, 1, icms.vFCPDif, "Valor do FCP diferido");
        Campo(vtDec2, "N17f", "vFCPEfet", 1, 15, 0, icms.vFCPEfet, "Valor efetivo do FCP");
      }
      break;
    // Shared with CSOSN 500, whose group holds the same fields after its code.
    case cst60:
      GerarSTRetido(icms);
      break;
    case cst70:
      modBC();
      pRedBC(1);
      vBC();
      pICMS();
      vICMS();
      fcp(true);
      st();
      fcpST();
      if (ApartirDe(3.00) && desonerado) {
        desoneracao("N23a", "N23b");
        deduzDeson();
      }
      stDesonerado();
      break;
    case cst90:
    case cstPart90:
      // Own tax and substitution are separate halves, each written only when its base or amount is
      // positive. With neither, the group holds origin and CST plus whatever the closing part
      // adds. The shared form arrives here only before 4.00, as later layouts fold it into the
      // cstPart10 case.
      if (Positivo(icms.vBC) || Positivo(icms.vICMS)) {
        modBC();
        vBC();
        pRedBC(0);
        if (v4 && cst == cst90) {
          Campo(vtTexto, "N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC, "Código de benefício fiscal da redução de BC");
        }
        pICMS();
        // Layout 4.00: the deferral of an ICMS90.
        if (v4 && cst == cst90 && (Positivo(icms.vICMSOp) || Positivo(icms.pDif) || Positivo(icms.vICMSDif))) {
          Campo(vtDec2, "N16a", "vICMSOp", 1, 15, 1, icms.vICMSOp, "Valor do ICMS da operação");
          Taxa("N16b", "pDif", 1, icms.pDif, "Percentual do diferimento");
          Campo(vtDec2, "N16c", "vICMSDif", 1, 15, 1, icms.vICMSDif, "Valor do ICMS diferido");
        }
        vICMS();
        if (cst == cst90) {
          fcp(true);
          if (v4 && (Positivo(icms.pFCPDif) || Positivo(icms.vFCPDif) || Positivo(icms.vFCPEfet))) {
            Taxa("N17d", "pFCPDif", 1, icms.pFCPDif, "Percentual do diferimento do FCP");
            Campo(vtDec2, "N17e", "vFCPDif", 1, 15, 1, icms.vFCPDif, "Valor do FCP diferido");
            Campo(vtDec2, "N17f", "vFCPEfet", 1, 15, 0, icms.vFCPEfet, "Valor efetivo do FCP");
          }
        }
      }
      // Tested apart from the own tax above, so an item with only substitution values skips modBC
      // through vICMS and starts with modBCST. A rate such as pICMSST alone does not open this
      // half.
      if (Positivo(icms.vBCST) || Positivo(icms.vICMSST)) {
        if (v4) {
          st();
        } else {
          st(true);
        }
        fcpST();
      }
      // The two situations end differently: plain CST 90 closes with the exemption fields, the
      // shared form with the own-operation percentage and the state.
      if (cst == cst90) {
        if (ApartirDe(3.10) && desonerado) {
          desoneracao("N23a", "N23b");
          deduzDeson();
        }
        stDesonerado();
      } else {
        partilha();
      }
      break;
    case cstRep41:
    case cstRep60:
      Campo(vtDec2, "N26", "vBCSTRet", 1, 15, 1, icms.vBCSTRet, "BC do ICMS ST retido");
      // These two fields lie between the retained base and the retained amount, which is why the
      // older pair is not written in one go.
      if (v4) {
        Taxa("N26a", "pST", 0, icms.pST, "Alíquota suportada pelo Consumidor Final");
        Campo(vtDec2, "N26b", "vICMSSubstituto", 1, 15, 0, icms.vICMSSubstituto, "Valor do ICMS próprio do Substituto");
      }
      Campo(vtDec2, "N27", "vICMSSTRet", 1, 15, 1, icms.vICMSSTRet, "Valor do ICMS Substituição Tributaria Retido");
      retido();
      // The destination values are written even when zero, for example when a CST 41 item was
      // moved to this group by its retained values alone.
      Campo(vtDec2, "N31", "vBCSTDest", 1, 15, 1, icms.vBCSTDest, "BC do ICMS ST da UF de destino");
      Campo(vtDec2, "N32", "vICMSSTDest", 1, 15, 1, icms.vICMSSTDest, "BC do ICMS ST da UF de destino");
      efetivo();
      break;
    default:
      break;
  }
  // Built from the same sufixo as the opening call, so the two names always match whichever case
  // set it.
  Gerador.EscreverGrupo("/ICMS" + sufixo);
}

// ICMS60 and CSOSN 500: the substitution paid earlier in the chain.
void TNFeW::GerarSTRetido(const TICMS& icms) {
  // Older layouts know only the retained base and amount, written together if either is positive.
  // The return keeps the consumer rate, FCP and effective-tax fields out of them.
  if (!ApartirDe(4.00)) {
    if (Positivo(icms.vBCSTRet) || Positivo(icms.vICMSSTRet)) {
      Campo(vtDec2, "N26", "vBCSTRet", 1, 15, 1, icms.vBCSTRet, "Valor da BC do ICMS ST Retido");
      Campo(vtDec2, "N27", "vICMSSTRet", 1, 15, 1, icms.vICMSSTRet, "Valor do ICMS Substituição Tributaria Retido");
    }
    return;
  }
  // From 4.00 the consumer rate alone also opens this set. With pST 18 and zero amounts, base and
  // amount are still written, as zeros. A filled vICMSSubstituto does not open it.
  if (Positivo(icms.vBCSTRet) || Positivo(icms.vICMSSTRet) || Positivo(icms.pST)) {
    Campo(vtDec2, "N26", "vBCSTRet", 1, 15, 1, icms.vBCSTRet, "Valor da BC do ICMS ST Retido");
    Taxa("N26a", "pST", 1, icms.pST, "Alíquota suportada pelo Consumidor Final");
    Campo(vtDec2, "N26b", "vICMSSubstituto", 1, 15, 0, icms.vICMSSubstituto, "Valor do ICMS próprio do Substituto");
    Campo(vtDec2, "N27", "vICMSSTRet", 1, 15, 1, icms.vICMSSTRet, "Valor do ICMS Substituição Tributaria Retido");
  }
  // Each of the three sets has its own test, so FCP or effective-tax values can appear without the
  // retained base. The order of the blocks is the order of the fields in the group.
  if (Positivo(icms.vBCFCPSTRet) || Positivo(icms.pFCPSTRet) || Positivo(icms.vFCPSTRet)) {
    Campo(vtDec2, "N27a", "vBCFCPSTRet", 1, 15, 1, icms.vBCFCPSTRet, "Valor da Base de Cálculo do FCP retido anteriormente");
    Taxa("N27b", "pFCPSTRet", 1, icms.pFCPSTRet, "Percentual do FCP retido anteriormente por ST");
    Campo(vtDec2, "N27d", "vFCPSTRet", 1, 15, 1, icms.vFCPSTRet, "Valor do FCP retido anteriormente por ST");
  }
  if (Positivo(icms.vBCEfet) || Positivo(icms.pICMSEfet) || Positivo(icms.vICMSEfet)) {
    Taxa("N34", "pRedBCEfet", 1, icms.pRedBCEfet, "Percentual de redução da base de cálculo efetiva");
    Campo(vtDec2, "N35", "vBCEfet", 1, 15, 1, icms.vBCEfet, "Valor da base de cálculo efetiva");
    Taxa("N36", "pICMSEfet", 1, icms.pICMSEfet, "Alíquota do ICMS efetiva");
    Campo(vtDec2, "N37", "vICMSEfet", 1, 15, 1, icms.vICMSEfet, "Valor do ICMS efetivo");
  }
}

// Serves the Simples Nacional family. In contrast to GerarICMSCST it never reclassifies the
// situation, so the item is taken as const and the CSOSN alone selects the group and its fields.
void TNFeW::GerarICMSCSOSN(const TICMS& icms) {
  using enum TCSOSNIcms;
  // Kept in a variable because the closing call must repeat the same name. Several codes may share
  // a group, and the CSOSN field then tells them apart.
  const std::string sufixo = SufixoGrupoCSOSN(icms.CSOSN);
  Gerador.EscreverGrupo("ICMSSN" + sufixo, "N" + IdCampoCSOSN(icms.CSOSN));
  Campo(vtTexto, "N11", "orig", 1, 1, 1, EnumeradoParaCodigo(icms.orig), "Origem da mercadoria");
  Campo(vtTexto, "N12a", "CSOSN", 3, 3, 1, EnumeradoParaCodigo(icms.CSOSN),
        "Código de Situação da Operação – Simples Nacional");

  auto credito = [&] {
    Taxa("N29", "pCredSN", 1, icms.pCredSN, "Alíquota aplicável de cálculo do crédito (Simples Nacional).");
    Campo(vtDec2, "N30", "vCredICMSSN", 1, 15, 1, icms.vCredICMSSN,
          "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)");
  };
  const bool v4 = ApartirDe(4.00);
  // Close to the st lambda of GerarICMSCST, but the FCP withheld by substitution is built in here.
  // Codes 201, 202, 203 and 900 thus get it without a separate call.
  auto st = [&] {
    Campo(vtTexto, "N18", "modBCST", 1, 1, 1, EnumeradoParaCodigo(icms.modBCST),
          "Modalidade de determinação da BC do ICMS ST");
    Taxa("N19", "pMVAST", 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
    Taxa("N20", "pRedBCST", 0, icms.pRedBCST, "Percentual da Redução de BC do ICMS ST");
    Campo(vtDec2, "N21", "vBCST", 1, 15, 1, icms.vBCST, "Valor da BC do ICMS ST");
    Taxa("N22", "pICMSST", 1, icms.pICMSST, "Alíquota do imposto do ICMS ST");
    Campo(vtDec2, "N23", "vICMSST", 1, 15, 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria");
    // Any one positive value writes the full trio, and only from 4.00.
    if (v4 && (Positivo(icms.vFCPST) || Positivo(icms.pFCPST) || Positivo(icms.vBCFCPST))) {
      Campo(vtDec2, "N23a", "vBCFCPST", 1, 15, 1, icms.vBCFCPST, "Valor da Base de Cálculo do FCP retido por ST");
      Taxa("N23b", "pFCPST", 1, icms.pFCPST, "Percentual do FCP retido por Substituição Tributária");
      Campo(vtDec2, "N23d", "vFCPST", 1, 15, 1, icms.vFCPST, "Valor do FCP retido por Substituição Tributária");
    }
  };

  switch (icms.CSOSN) {
    case csosn101:
      credito();
      break;
    case csosn201:
      st();
      // The credit follows the substitution fields in the layout, so the two calls cannot be
      // swapped.
      credito();
      break;
    case csosn202:
    case csosn203:
      st();
      break;
    case csosn500:
      GerarSTRetido(icms);
      break;
    case csosn900:
      // Code 900 is the open case: own tax, substitution and credit are tested one by one and may
      // appear in any combination.
      if (Positivo(icms.vBC) || Positivo(icms.vICMS)) {
        Campo(vtTexto, "N13", "modBC", 1, 1, 1, EnumeradoParaCodigo(icms.modBC),
              "Modalidade de determinação da BC do ICMS");
        Campo(vtDec2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
        Taxa("N14", "pRedBC", 0, icms.pRedBC, "Percentual da Redução de BC");
        Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
        Campo(vtDec2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
      }
      if (Positivo(icms.vBCST) || Positivo(icms.vICMSST)) st();
      // Only the rate is tested. A credit amount without a rate is not written.
      if (Positivo(icms.pCredSN)) credito();
      break;
    default:  // 102, 103, 300, 400 and the empty situation hold nothing more
      break;
  }
  Gerador.EscreverGrupo("/ICMSSN" + sufixo);
}

// Writes nothing for an untouched IPI or, unless the option asks for it, for an untaxed one.
// Otherwise the common fields come first, followed by IPINT with just the CST or IPITrib with the
// calculation.
void TNFeW::GerarIPI(TIPI& ipi) {
  const int cst = CodigoNumerico(ipi.CST);
  // Codes 01 to 05 and 51 to 55 are the untaxed ones for inbound and outbound goods. The remaining
  // codes, such as 00, 49, 50 and 99, are treated as taxed.
  const bool naoTributado = (cst >= 1 && cst <= 5) || (cst >= 51 && cst <= 55);
  // CST 00 with no framing code and all values zero is taken as an IPI nobody filled in. A single
  // filled value, or cEnq alone, is enough to make it count as real.
  const bool intocado = ipi.cEnq.empty() && ipi.CST == TCstIpi::ipi00 && ipi.vBC.Zero() && ipi.qUnid.Zero() &&
                        ipi.vUnid.Zero() && ipi.pIPI.Zero() && ipi.vIPI.Zero();
  // GerarTagIPIparaNaoTributado concerns the untaxed codes only. With it off, CST 53 leaves out
  // the whole IPI group, even if cEnq or the seal fields are filled.
  if ((naoTributado && !Opcoes.GerarTagIPIparaNaoTributado) || intocado) return;

  Gerador.EscreverGrupo("IPI", "O01");
  if (!ApartirDe(4.00)) {  // not in layout 4.00
    Campo(vtTexto, "O02", "clEnq", 1, 5, 0, ipi.clEnq, "Classe de enquadramento do IPI para Cigarros e Bebidas");
  }
  Campo(vtTexto, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd, "CNPJ do produtor da mercadoria, quando diferente do emitente");
  Campo(vtTexto, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo");
  Campo(vtInteiro, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
  // The default has to come after the untouched test above. Set earlier, it would leave cEnq
  // filled and give an IPI group to items that should have none. The value stays in the item.
  if (ipi.cEnq.empty()) ipi.cEnq = "999";
  Campo(vtTexto, "O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI");
  if (naoTributado) {
    Gerador.EscreverGrupo("IPINT", "O08");
    Campo(vtTexto, "O09", "CST", 2, 2, 1, EnumeradoParaCodigo(ipi.CST), "Código da situação tributária ");
    Gerador.EscreverGrupo("/IPINT");
  } else {
    // Each sum is a short way to ask whether either of its two terms is filled. The sums have no
    // meaning as amounts.
    const bool porValor = Positivo(ipi.pIPI + ipi.vBC);
    const bool porQuantidade = Positivo(ipi.vUnid + ipi.qUnid);
    // Both ways at once are reported but do not stop the output. With vBC 100, pIPI 10 and qUnid
    // 5, the alert is registered and the quantity fields are written, because quantity is tested
    // first below.
    if (porValor && porQuantidade) {
      Gerador.RegistrarAlerta("O07", "IPITrib", "IPI Tributável",
                              "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
    }
    Gerador.EscreverGrupo("IPITrib", "O07");
    Campo(vtTexto, "O09", "CST", 2, 2, 1, EnumeradoParaCodigo(ipi.CST), "Código da situação tributária ");
    if (porQuantidade) {
      Campo(vtDec4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
            "Quantidade total na unidade padrão para tributação (somente para os produtos tributados por unidade)");
      Campo(vtDec4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável");
    } else {
      // Also the fallback when neither way has values, so a taxed code gets a zero base and rate
      // next to its amount.
      Campo(vtDec2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS");
      Taxa("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
    }
    Campo(vtDec2, "O14", "vIPI", 1, 15, 1, ipi.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    Gerador.EscreverGrupo("/IPITrib");
  }
  Gerador.EscreverGrupo("/IPI");
}

void TNFeW::GerarII(const TII& ii, const std::string& cfop) {
  // A CFOP beginning with 3 marks goods coming from abroad, and for those the group is written
  // even with zero values. With "3102" and no amounts the group appears; with "5102" it needs a
  // positive value. An empty CFOP compares as different and does not raise an error.
  if (!Positivo(ii.vBc) && !Positivo(ii.vDespAdu) && !Positivo(ii.vII) && !Positivo(ii.vIOF) &&
      cfop.compare(0, 1, "3") != 0) {
    return;
  }
  Gerador.EscreverGrupo("II", "P01");
  Campo(vtDec2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS");
  Campo(vtDec2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor das despesas aduaneiras");
  Campo(vtDec2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação");
  Campo(vtDec2, "P04", "vIOF", 1, 15, 1, ii.vIOF, "Valor do Imposto sobre operações Financeiras");
  Gerador.EscreverGrupo("/II");
}

// The numeric CST picks one of four inner groups: by percentage (01, 02), by quantity (03), code
// only (04 to 09) and other operations (49 to 99). The lambdas hold the field runs, as PISOutr can
// take either of two.
void TNFeW::GerarPIS(const TPIS& pis) {
  // The number also serves the NFC-e test below. Codes 04 to 09 are kept there because their group
  // never has values, so zeros do not mean it is empty. A zero CST 49 is dropped in 3.10 but
  // written in 4.00.
  const int cst = CodigoNumerico(pis.CST);
  // An NFC-e leaves out an empty PIS; in layout 4.00 only the untouched one
  // (CST 01), so that a document read keeps the zero group it had.
  if (NFe.Ide.modelo == 65 && pis.vBC.Zero() && pis.pPIS.Zero() && pis.vPIS.Zero() && pis.qBCProd.Zero() &&
      pis.vAliqProd.Zero() && !(cst >= 4 && cst <= 9) && (!ApartirDe(4.00) || cst == 1)) {
    return;
  }
  auto campoCST = [&] {
    Campo(vtTexto, "Q06", "CST", 2, 2, 1, EnumeradoParaCodigo(pis.CST), "Código da situação tributária ");
  };
  auto porValor = [&] {
    campoCST();
    Campo(vtDec2, "Q07", "vBC", 1, 15, 1, pis.vBC, "Valor da BC do ICMS");
    Taxa("Q08", "pPIS", 1, pis.pPIS, "Alíquota do PIS (em percentual)");
    Campo(vtDec2, "Q09", "vPIS", 1, 15, 1, pis.vPIS, "Valor do PIS");
  };
  // Both runs end with the same vPIS field and differ only in the pair before it, so the amount is
  // written whichever way the tax was calculated.
  auto porQuantidade = [&] {
    campoCST();
    Campo(vtDec4, "Q10", "qBCProd", 1, 16, 1, pis.qBCProd, "BC da CIDE");
    Campo(vtDec4, "Q11", "vAliqProd", 1, 15, 1, pis.vAliqProd, "Valor da alíquota (em reais)");
    Campo(vtDec2, "Q09", "vPIS", 1, 15, 1, pis.vPIS, "Valor do PIS");
  };
  Gerador.EscreverGrupo("PIS", "Q01");
  if (cst == 1 || cst == 2) {
    Gerador.EscreverGrupo("PISAliq", "Q02");
    porValor();
    Gerador.EscreverGrupo("/PISAliq");
  } else if (cst == 3) {
    Gerador.EscreverGrupo("PISQtde", "Q03");
    porQuantidade();
    Gerador.EscreverGrupo("/PISQtde");
  } else if (cst >= 4 && cst <= 9) {
    Gerador.EscreverGrupo("PISNT", "Q04");
    campoCST();
    Gerador.EscreverGrupo("/PISNT");
  } else if (cst >= 49 && cst <= 99) {
    // Quantity wins when both ways are filled, after the alert. When neither is, the percentage
    // form is written with zeros.
    const bool quantidade = Positivo(pis.vAliqProd + pis.qBCProd);
    if (Positivo(pis.pPIS + pis.vBC) && quantidade) {
      Gerador.RegistrarAlerta("Q05", "PISOutr", "Grupo PIS outras operações", kMsgPIS);
    }
    Gerador.EscreverGrupo("PISOutr", "Q05");
    if (quantidade) {
      porQuantidade();
    } else {
      porValor();
    }
    Gerador.EscreverGrupo("/PISOutr");
  }
  Gerador.EscreverGrupo("/PIS");
}

// Substitution has no CST to choose the form, so the filled values decide between percentage and
// quantity.
void TNFeW::GerarPISST(const TPISST& st) {
  // Either term is enough: vBc 200 with pPis 0 already counts as the percentage form.
  const bool valor = Positivo(st.pPis + st.vBc);
  const bool quantidade = Positivo(st.vAliqProd + st.qBCProd);
  // An item without substitution values leaves here, so most goods get no PISST group at all.
  if (!Positivo(st.vBc) && !Positivo(st.pPis) && !Positivo(st.qBCProd) && !Positivo(st.vAliqProd) &&
      !Positivo(st.vPIS)) {
    return;
  }
  if (valor && quantidade) Gerador.RegistrarAlerta("R01", "PISST", "Grupo PIS outras operações", kMsgPIS);
  if (valor) {
    Gerador.EscreverGrupo("PISST", "R01");
    Campo(vtDec2, "R02", "vBC", 1, 15, 1, st.vBc, "Valor da BC do ICMS");
    Taxa("R03", "pPIS", 1, st.pPis, "Alíquota do PIS (em percentual)");
    Campo(vtDec2, "R06", "vPIS", 1, 15, 1, st.vPIS, "Valor do PIS");
    // The indicator that says whether the amount enters the document total exists only from 4.00.
    // It closes the group in both forms, so a change here applies to the quantity form too.
    if (ApartirDe(4.00)) {
      Campo(vtTexto, "R07", "indSomaPISST", 1, 1, 0, EnumeradoParaCodigo(st.indSomaPISST),
            "Indica se o valor do PISST compõe o valor total da NF-e");
    }
    Gerador.EscreverGrupo("/PISST");
  }
  if (quantidade) {
    Gerador.EscreverGrupo("PISST", "R01");
    Campo(vtDec4, "R04", "qBCProd", 1, 16, 1, st.qBCProd, "BC da CIDE");
    Campo(vtDec4, "R05", "vAliqProd", 1, 15, 1, st.vAliqProd, "Valor da alíquota (em reais)");
    Campo(vtDec2, "R06", "vPIS", 1, 15, 1, st.vPIS, "Valor do PIS");
    if (ApartirDe(4.00)) {
      Campo(vtTexto, "R07", "indSomaPISST", 1, 1, 0, EnumeradoParaCodigo(st.indSomaPISST),
            "Indica se o valor do PISST compõe o valor total da NF-e");
    }
    Gerador.EscreverGrupo("/PISST");
  }
}

// Mirrors GerarPIS with the S ids, including the NFC-e rule and the ranges of the CST. A change to
// the choice of group in one method normally belongs in the other as well.
void TNFeW::GerarCOFINS(const TCOFINS& cofins) {
  const int cst = CodigoNumerico(cofins.CST);
  if (NFe.Ide.modelo == 65 && cofins.vBC.Zero() && cofins.pCOFINS.Zero() && cofins.vCOFINS.Zero() &&
      cofins.qBCProd.Zero() && cofins.vAliqProd.Zero() && !(cst >= 4 && cst <= 9) && (!ApartirDe(4.00) || cst == 1)) {
    return;
  }
  auto campoCST = [&] {
    Campo(vtTexto, "S06", "CST", 2, 2, 1, EnumeradoParaCodigo(cofins.CST), "Código da situação tributária ");
  };
  auto porValor = [&] {
    campoCST();
    Campo(vtDec2, "S07", "vBC", 1, 15, 1, cofins.vBC, "Valor da BC do ICMS");
    Taxa("S08", "pCOFINS", 1, cofins.pCOFINS, "Alíquota da COFINS (em percentual)");
    Campo(vtDec2, "S11", "vCOFINS", 1, 15, 1, cofins.vCOFINS, "Valor do COFINS");
  };
  // The id of the amount, S11, follows those of the quantity pair, S09 and S10, and the percentage
  // form uses the same S11.
  auto porQuantidade = [&] {
    campoCST();
    Campo(vtDec4, "S09", "qBCProd", 1, 16, 1, cofins.qBCProd, "BC da CIDE");
    Campo(vtDec4, "S10", "vAliqProd", 1, 15, 1, cofins.vAliqProd, "Valor da alíquota (em reais)");
    Campo(vtDec2, "S11", "vCOFINS", 1, 15, 1, cofins.vCOFINS, "Valor do COFINS");
  };
  Gerador.EscreverGrupo("COFINS", "S01");
  if (cst == 1 || cst == 2) {
    Gerador.EscreverGrupo("COFINSAliq", "S02");
    porValor();
    Gerador.EscreverGrupo("/COFINSAliq");
  } else if (cst == 3) {
    Gerador.EscreverGrupo("COFINSQtde", "S03");
    porQuantidade();
    Gerador.EscreverGrupo("/COFINSQtde");
  } else if (cst >= 4 && cst <= 9) {
    Gerador.EscreverGrupo("COFINSNT", "S04");
    campoCST();
    Gerador.EscreverGrupo("/COFINSNT");
  } else if (cst >= 49 && cst <= 99) {
    // Same precedence as in PISOutr: a positive quantity or unit rate selects the quantity fields,
    // even with a percentage filled in.
    const bool quantidade = Positivo(cofins.vAliqProd + cofins.qBCProd);
    if (Positivo(cofins.pCOFINS + cofins.vBC) && quantidade) {
      Gerador.RegistrarAlerta("S05", "COFINSOutr", "Grupo PIS outras operações", kMsgCOFINS);
    }
    Gerador.EscreverGrupo("COFINSOutr", "S05");
    if (quantidade) {
      porQuantidade();
    } else {
      porValor();
    }
    Gerador.EscreverGrupo("/COFINSOutr");
  }
  Gerador.EscreverGrupo("/COFINS");
}

// Works as GerarPISST does, choosing the form by the filled values since there is no CST, with T
// ids and the COFINS message.
void TNFeW::GerarCOFINSST(const TCOFINSST& st) {
  const bool valor = Positivo(st.pCOFINS + st.vBC);
  const bool quantidade = Positivo(st.vAliqProd + st.qBCProd);
  if (!Positivo(st.vBC) && !Positivo(st.pCOFINS) && !Positivo(st.qBCProd) && !Positivo(st.vAliqProd) &&
      !Positivo(st.vCOFINS)) {
    return;
  }
  if (valor && quantidade) {
    Gerador.RegistrarAlerta("T01", "COFINSST", "Grupo de COFINS Substituição Tributária", kMsgCOFINS);
  }
  if (valor) {
    Gerador.EscreverGrupo("COFINSST", "T01");
    Campo(vtDec2, "T02", "vBC", 1, 15, 1, st.vBC, "Valor da BC do ICMS");
    Taxa("T03", "pCOFINS", 1, st.pCOFINS, "Alíquota da COFINS (em percentual)");
    Campo(vtDec2, "T06", "vCOFINS", 1, 15, 1, st.vCOFINS, "Valor do COFINS");
    // From 4.00 only, as with PISST, and repeated in the quantity form below.
    if (ApartirDe(4.00)) {
      Campo(vtTexto, "T07", "indSomaCOFINSST", 1, 1, 0, EnumeradoParaCodigo(st.indSomaCOFINSST),
            "Indica se o valor da COFINS ST compõe o valor total da NF-e");
    }
    Gerador.EscreverGrupo("/COFINSST");
  }
  if (quantidade) {
    Gerador.EscreverGrupo("COFINSST", "T01");
    Campo(vtDec4, "T04", "qBCProd", 1, 16, 1, st.qBCProd, "BC da CIDE");
    Campo(vtDec4, "T05", "vAliqProd", 1, 15, 1, st.vAliqProd, "Valor da alíquota (em reais)");
    Campo(vtDec2, "T06", "vCOFINS", 1, 15, 1, st.vCOFINS, "Valor do COFINS");
    if (ApartirDe(4.00)) {
      Campo(vtTexto, "T07", "indSomaCOFINSST", 1, 1, 0, EnumeradoParaCodigo(st.indSomaCOFINSST),
            "Indica se o valor da COFINS ST compõe o valor total da NF-e");
    }
    Gerador.EscreverGrupo("/COFINSST");
  }
}

// GerarImposto calls this once it has taken the item for a service, but the values are tested
// again here. A filled cSitTrib alone leads to the call and still writes no group.
void TNFeW::GerarISSQN(const TISSQN& iss) {
  if (!Positivo(iss.vBC) && !Positivo(iss.vAliq) && !Positivo(iss.vISSQN) && iss.cMunFG < 1 &&
      iss.cListServ.empty()) {
    return;
  }
  const bool v310 = ApartirDe(3.10);
  Gerador.EscreverGrupo("ISSQN", "U01");
  Campo(vtDec2, "U02", "vBC", 1, 15, 1, iss.vBC, "Valor da Base de Cálculo do ISSQN");
  Taxa("U03", "vAliq", 1, iss.vAliq, "Alíquota");
  Campo(vtDec2, "U04", "vISSQN", 1, 15, 1, iss.vISSQN, "Valor do Imposto sobre Serviço de Qualquer Natureza");
  CodigoFixo("U05", "cMunFG", 7, 7, 1, iss.cMunFG, "Código do Município FG");
  // The check only adds an alert. The code has already been written, so an invalid municipality
  // still appears in the output.
  if (!MunicipioValido(iss.cMunFG)) {
    Gerador.RegistrarAlerta("U05", "cMunFG", "Código do Município FG", kMsgConteudoInvalido);
  }
  // From 3.10 the service code has exactly five characters, in the style of 14.01; earlier layouts
  // take three or four.
  Campo(vtTexto, "U06", "cListServ", v310 ? 5 : 3, v310 ? 5 : 4, 1, iss.cListServ, "Lista Prestação de Serviços");
  // The ISSQN situation belongs to layouts from 2.00 up to, but not including, 3.00. Layout 3.00
  // itself gets neither this field nor the block for 3.10.
  if (ApartirDe(2.00) && !ApartirDe(3.00)) {
    Campo(vtTexto, "U07", "cSitTrib", 1, 1, 1, EnumeradoParaCodigo(iss.cSitTrib), "Código de Tributação do ISSQN");
  }
  // Most of these fields are optional, with occurrence 0. The exigibility and incentive indicators
  // are passed with 1, so they need a meaningful value from 3.10 on.
  if (v310) {
    Campo(vtDec2, "U07", "vDeducao", 1, 15, 0, iss.vDeducao, "Valor da Dedução");
    Campo(vtDec2, "U08", "vOutro", 1, 15, 0, iss.vOutro, "Valor Outras Deduções");
    Campo(vtDec2, "U09", "vDescIncond", 1, 15, 0, iss.vDescIncond, "Valor Desconto Incondicionado");
    Campo(vtDec2, "U10", "vDescCond", 1, 15, 0, iss.vDescCond, "Valor Desconto Condicionado");
    Campo(vtDec2, "U12", "vISSRet", 1, 15, 0, iss.vISSRet, "Valor Retenção ISS");
    Campo(vtTexto, "U13", "indISS", 1, 1, 1, EnumeradoParaCodigo(iss.indISS), "Indicador da Exigibilidade do ISS");
    Campo(vtTexto, "U14", "cServico", 1, 20, 0, iss.cServico, "Código do Serviço");
    CodigoFixo("U15", "cMun", 1, 7, 0, iss.cMun, "Código do Município");
    Campo(vtInteiro, "U16", "cPais", 1, 4, 0, iss.cPais, "Código do País");
    Campo(vtTexto, "U17", "nProcesso", 1, 30, 0, iss.nProcesso, "Número do Processo");
    Campo(vtTexto, "U18", "indIncentivo", 1, 1, 1, EnumeradoParaCodigo(iss.indIncentivo),
          "Indicador de Incentivo Fiscal");
  }
  Gerador.EscreverGrupo("/ISSQN");
}

// Writes both values without testing them, so the caller has to decide whether the item has
// returned goods. The IPI group opened here is a child of impostoDevol and holds only the returned
// amount; it is separate from the one GerarIPI writes inside imposto.
void TNFeW::GerarImpostoDevol(const TDetCollectionItem& det) {
  Gerador.EscreverGrupo("impostoDevol", "U50");
  Campo(vtDec2, "U51", "pDevol", 1, 5, 1, det.pDevol, "Percentual da Mercadoria Devolvida");
  Gerador.EscreverGrupo("IPI", "U60");
  Campo(vtDec2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI Devolvido");
  Gerador.EscreverGrupo("/IPI");
  Gerador.EscreverGrupo("/impostoDevol");
}

}  // namespace nfe
