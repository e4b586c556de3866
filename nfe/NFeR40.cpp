// The groups only layout 4.00 has: the ICMS fields it adds, the tax reform
// groups of an item and of the totals, and the payments (pag/detPag).
#include "nfe/NFeR.h"

namespace nfe {

namespace {

// A code the layout allows but this program has no value for: kept as
// written in `codigo`, the value `outro`.
template <class E>
E CodigoOuOutro(const std::string& texto, E outro, std::string& codigo) {
  // Three outcomes: a code in the table gives its value, an empty text gives the table's fallback,
  // and other texts give `outro`. Only the last writes `codigo`; in the other two it keeps what it
  // had.
  bool ok = false;
  const E e = CodigoParaEnumerado<E>(texto, &ok);
  // The empty text is tested apart because a missing tag reads as empty: without the test an
  // absent tag could be stored as if it were an unknown code.
  if (ok || texto.empty()) return e;
  // If the table lacks "77", for instance, a tPag of "77" comes back as fpOutro with "77" in
  // tPagCodigo, so the original code is not lost.
  codigo = texto;
  return outro;
}

}  // namespace


// LerImpostos calls this while "ICMS" is the reader's current group, and nothing here may extract
// another group before the last read. One item carries few of these tags; the absent ones are
// written as zero, empty or the table's fallback, so earlier values in these fields do not
// survive.
void TNFeR::LerICMS40(TICMS& i) {
  i.vBCFCP = Decimal("vBCFCP");
  i.pFCP = Decimal("pFCP");
  i.vFCP = Decimal("vFCP");
  i.vBCFCPST = Decimal("vBCFCPST");
  i.pFCPST = Decimal("pFCPST");
  i.vFCPST = Decimal("vFCPST");
  i.vBCFCPSTRet = Decimal("vBCFCPSTRet");
  i.pFCPSTRet = Decimal("pFCPSTRet");
  i.vFCPSTRet = Decimal("vFCPSTRet");
  i.pST = Decimal("pST");
  i.vICMSSubstituto = Decimal("vICMSSubstituto");
  i.pRedBCEfet = Decimal("pRedBCEfet");
  i.vBCEfet = Decimal("vBCEfet");
  i.pICMSEfet = Decimal("pICMSEfet");
  i.vICMSEfet = Decimal("vICMSEfet");
  i.vICMSSTDeson = Decimal("vICMSSTDeson");
  // Shares its code table with motDesICMS, which LerImpostos reads, so a change to that table
  // affects both reasons.
  i.motDesICMSST = Codigo<TMotivoDesoneracaoICMS>("motDesICMSST");
  i.indDeduzDeson = Codigo<TindDeduzDeson>("indDeduzDeson");
  i.pFCPDif = Decimal("pFCPDif");
  i.vFCPDif = Decimal("vFCPDif");
  i.vFCPEfet = Decimal("vFCPEfet");
  i.qBCMono = Decimal("qBCMono");
  i.adRemICMS = Decimal("adRemICMS");
  i.vICMSMono = Decimal("vICMSMono");
  i.qBCMonoReten = Decimal("qBCMonoReten");
  i.adRemICMSReten = Decimal("adRemICMSReten");
  i.vICMSMonoReten = Decimal("vICMSMonoReten");
  i.vICMSMonoOp = Decimal("vICMSMonoOp");
  i.vICMSMonoDif = Decimal("vICMSMonoDif");
  i.qBCMonoRet = Decimal("qBCMonoRet");
  i.adRemICMSRet = Decimal("adRemICMSRet");
  i.vICMSMonoRet = Decimal("vICMSMonoRet");
  i.cBenefRBC = Leitor.LerTexto("cBenefRBC");
  i.pRedAdRem = Decimal("pRedAdRem");
  i.motRedAdRem = Leitor.LerTexto("motRedAdRem");
  i.qBCMonoDif = Decimal("qBCMonoDif");
  i.adRemICMSDif = Decimal("adRemICMSDif");
}

namespace {

// gIBSUF, gIBSMun and gCBS share their subgroups; the reader's current group
// is the tax's group at level `nivel` - 1.
template <class G>
void LerSubgruposIBSCBS(TLeitor& l, int nivel, G& g) {
  // With `nivel` 6 the tax's own group is at level 5. Each search below starts from that level 5
  // group, not from the subgroup read just before, so the three subgroups are found independently
  // and a missing one leaves its fields untouched.
  auto moeda = [&](std::string_view tag) { return l.LerMoeda(tag); };
  if (!l.ExtrairGrupo(nivel, "gDif").empty()) {
    g.gDif.pDif = moeda("pDif");
    g.gDif.vDif = moeda("vDif");
  }
  if (!l.ExtrairGrupo(nivel, "gDevTrib").empty()) {
    g.gDevTrib.pDevTrib = moeda("pDevTrib");
    g.gDevTrib.vDevTrib = moeda("vDevTrib");
  }
  if (!l.ExtrairGrupo(nivel, "gRed").empty()) {
    g.gRed.pRedAliq = moeda("pRedAliq");
    g.gRed.pAliqEfet = moeda("pAliqEfet");
  }
}

}  // namespace

// Needs "imposto" as the level 2 group, because "IS" and "IBSCBS" are sought inside it at level 3.
// LerImpostos therefore calls this before it moves level 2 on to "impostoDevol".
void TNFeR::LerReforma(TImposto& imp) {
  TLeitor& l = Leitor;
  if (!l.ExtrairGrupo(3, "IS").empty()) {
    TIS& is = imp.IS;
    is.CSTIS = l.LerTexto("CSTIS");
    is.cClassTribIS = l.LerTexto("cClassTribIS");
    is.vBCIS = Decimal("vBCIS");
    is.pIS = Decimal("pIS");
    is.pISEspec = Decimal("pISEspec");
    is.adRemIS = Decimal("adRemIS");
    is.uTrib = l.LerTexto("uTrib");
    is.qTrib = Decimal("qTrib");
    is.vIS = Decimal("vIS");
  }

  // Everything below hangs from "IBSCBS", so without it the item's IBSCBS fields stay as they
  // were; what was read from "IS" above is kept.
  if (l.ExtrairGrupo(3, "IBSCBS").empty()) return;
  TIBSCBS& t = imp.IBSCBS;
  t.CST = l.LerTexto("CST");
  t.cClassTrib = l.LerTexto("cClassTrib");
  t.indDoacao = l.LerTexto("indDoacao");

  // A group's own fields are read before its first subgroup is extracted, since field reads go to
  // the current group and each extraction moves it. Keep that order when adding a tag at this or a
  // deeper level.
  if (!l.ExtrairGrupo(4, "gIBSCBS").empty()) {
    TgIBSCBS& g = t.gIBSCBS;
    g.vBC = Decimal("vBC");
    g.vIBS = Decimal("vIBS");
    if (!l.ExtrairGrupo(5, "gIBSUF").empty()) {
      g.gIBSUF.pIBSUF = Decimal("pIBSUF");
      g.gIBSUF.vIBSUF = Decimal("vIBSUF");
      // Comes after pIBSUF and vIBSUF because the call leaves a subgroup current. The 6 is one
      // more than the level of "gIBSUF"; another number would search inside the wrong parent.
      LerSubgruposIBSCBS(l, 6, g.gIBSUF);
    }
    if (!l.ExtrairGrupo(5, "gIBSMun").empty()) {
      g.gIBSMun.pIBSMun = Decimal("pIBSMun");
      g.gIBSMun.vIBSMun = Decimal("vIBSMun");
      LerSubgruposIBSCBS(l, 6, g.gIBSMun);
    }
    if (!l.ExtrairGrupo(5, "gCBS").empty()) {
      g.gCBS.pCBS = Decimal("pCBS");
      g.gCBS.vCBS = Decimal("vCBS");
      LerSubgruposIBSCBS(l, 6, g.gCBS);
      // A sibling of "gDif" and the others that LerSubgruposIBSCBS has just visited. It is still
      // reachable because level 5 continues to hold "gCBS".
      if (!l.ExtrairGrupo(6, "gALCZFMCBS").empty()) {
        TgALCZFMCBS& a = g.gCBS.gALCZFMCBS;
        a.tpALCZFMCBS = l.LerTexto("tpALCZFMCBS");
        a.nProcSuframa = l.LerTexto("nProcSuframa");
        a.pAliqEfetRegCBS = Decimal("pAliqEfetRegCBS");
        a.vTribRegCBS = Decimal("vTribRegCBS");
      }
    }
    // pAliqEfetRegCBS and vTribRegCBS are also tags of "gALCZFMCBS". Only the extraction of the
    // right group keeps the two pairs of values apart.
    if (!l.ExtrairGrupo(5, "gTribRegular").empty()) {
      TgTribRegular& r = g.gTribRegular;
      r.CSTReg = l.LerTexto("CSTReg");
      r.cClassTribReg = l.LerTexto("cClassTribReg");
      r.pAliqEfetRegIBSUF = Decimal("pAliqEfetRegIBSUF");
      r.vTribRegIBSUF = Decimal("vTribRegIBSUF");
      r.pAliqEfetRegIBSMun = Decimal("pAliqEfetRegIBSMun");
      r.vTribRegIBSMun = Decimal("vTribRegIBSMun");
      r.pAliqEfetRegCBS = Decimal("pAliqEfetRegCBS");
      r.vTribRegCBS = Decimal("vTribRegCBS");
    }
    if (!l.ExtrairGrupo(5, "gTribCompraGov").empty()) {
      TgTribCompraGov& c = g.gTribCompraGov;
      c.pAliqIBSUF = Decimal("pAliqIBSUF");
      c.vTribIBSUF = Decimal("vTribIBSUF");
      c.pAliqIBSMun = Decimal("pAliqIBSMun");
      c.vTribIBSMun = Decimal("vTribIBSMun");
      c.pAliqCBS = Decimal("pAliqCBS");
      c.vTribCBS = Decimal("vTribCBS");
    }
  }

  // Tested independently of "gIBSCBS": neither group excludes the other here, and both are read
  // when both are present.
  if (!l.ExtrairGrupo(4, "gIBSCBSMono").empty()) {
    TgIBSCBSMono& m = t.gIBSCBSMono;
    m.vTotIBSMonoItem = Decimal("vTotIBSMonoItem");
    m.vTotCBSMonoItem = Decimal("vTotCBSMonoItem");
    if (!l.ExtrairGrupo(5, "gMonoPadrao").empty()) {
      m.gMonoPadrao.qBCMono = Decimal("qBCMono");
      m.gMonoPadrao.adRemIBS = Decimal("adRemIBS");
      m.gMonoPadrao.adRemCBS = Decimal("adRemCBS");
      m.gMonoPadrao.vIBSMono = Decimal("vIBSMono");
      m.gMonoPadrao.vCBSMono = Decimal("vCBSMono");
    }
    if (!l.ExtrairGrupo(5, "gMonoReten").empty()) {
      m.gMonoReten.qBCMonoReten = Decimal("qBCMonoReten");
      m.gMonoReten.adRemIBSReten = Decimal("adRemIBSReten");
      m.gMonoReten.vIBSMonoReten = Decimal("vIBSMonoReten");
      m.gMonoReten.adRemCBSReten = Decimal("adRemCBSReten");
      m.gMonoReten.vCBSMonoReten = Decimal("vCBSMonoReten");
    }
    if (!l.ExtrairGrupo(5, "gMonoRet").empty()) {
      m.gMonoRet.qBCMonoRet = Decimal("qBCMonoRet");
      m.gMonoRet.adRemIBSRet = Decimal("adRemIBSRet");
      m.gMonoRet.vIBSMonoRet = Decimal("vIBSMonoRet");
      m.gMonoRet.adRemCBSRet = Decimal("adRemCBSRet");
      m.gMonoRet.vCBSMonoRet = Decimal("vCBSMonoRet");
    }
    if (!l.ExtrairGrupo(5, "gMonoDif").empty()) {
      m.gMonoDif.pDifIBS = Decimal("pDifIBS");
      m.gMonoDif.vIBSMonoDif = Decimal("vIBSMonoDif");
      m.gMonoDif.pDifCBS = Decimal("pDifCBS");
      m.gMonoDif.vCBSMonoDif = Decimal("vCBSMonoDif");
    }
  }
  // This group and "gAjusteCompet" use the same tags vIBS and vCBS, as "gIBSCBS" does for vIBS, so
  // these reads are correct only while their own group is current.
  if (!l.ExtrairGrupo(4, "gTransfCred").empty()) {
    t.gTransfCred.vIBS = Decimal("vIBS");
    t.gTransfCred.vCBS = Decimal("vCBS");
  }
  if (!l.ExtrairGrupo(4, "gAjusteCompet").empty()) {
    t.gAjusteCompet.competApur = l.LerTexto("competApur");
    t.gAjusteCompet.vIBS = Decimal("vIBS");
    t.gAjusteCompet.vCBS = Decimal("vCBS");
  }
  if (!l.ExtrairGrupo(4, "gEstornoCred").empty()) {
    t.gEstornoCred.vIBSEstCred = Decimal("vIBSEstCred");
    t.gEstornoCred.vCBSEstCred = Decimal("vCBSEstCred");
  }
  if (!l.ExtrairGrupo(4, "gCredPresIBSZFM").empty()) {
    TgCredPresIBSZFM& z = t.gCredPresIBSZFM;
    z.competApur = l.LerTexto("competApur");
    z.tpCredPresIBSZFM = l.LerTexto("tpCredPresIBSZFM");
    z.vCredPresIBSZFM = Decimal("vCredPresIBSZFM");
  }
  if (!l.ExtrairGrupo(4, "gCredPresOper").empty()) {
    TgCredPresOper& c = t.gCredPresOper;
    c.vBCCredPres = Decimal("vBCCredPres");
    c.cCredPres = l.LerTexto("cCredPres");
    // Both groups have the same three fields, so one body serves them through a pointer to the
    // target. A missing "gIBSCredPres" only skips its own turn; "gCBSCredPres" is still sought, in
    // the "gCredPresOper" group at level 4.
    for (auto [tag, g] : {std::pair<std::string_view, TgCredPres*>{"gIBSCredPres", &c.gIBSCredPres},
                          std::pair<std::string_view, TgCredPres*>{"gCBSCredPres", &c.gCBSCredPres}}) {
      if (l.ExtrairGrupo(5, tag).empty()) continue;
      g->pCredPres = Decimal("pCredPres");
      g->vCredPres = Decimal("vCredPres");
      g->vCredPresCondSus = Decimal("vCredPresCondSus");
    }
  }
}

// Expects "total" to be the level 1 group already: "ISTot" and "IBSCBSTot" are sought at level 2
// inside it.
void TNFeR::LerTotaisReforma() {
  TLeitor& l = Leitor;
  TTotal& total = NFe.Total;
  if (!l.ExtrairGrupo(2, "ISTot").empty()) total.ISTot.vIS = Decimal("vIS");
  if (!l.ExtrairGrupo(2, "IBSCBSTot").empty()) {
    TIBSCBSTot& t = total.IBSCBSTot;
    t.vBCIBSCBS = Decimal("vBCIBSCBS");
    if (!l.ExtrairGrupo(3, "gIBS").empty()) {
      t.gIBS.vIBS = Decimal("vIBS");
      t.gIBS.vCredPres = Decimal("vCredPres");
      t.gIBS.vCredPresCondSus = Decimal("vCredPresCondSus");
      // vDif and vDevTrib occur in both the state and the municipal subgroup, so each is isolated
      // at level 4 before its values are read. vIBS and the credits of "gIBS" are taken before
      // that.
      if (!l.ExtrairGrupo(4, "gIBSUF").empty()) {
        t.gIBS.gIBSUF.vDif = Decimal("vDif");
        t.gIBS.gIBSUF.vDevTrib = Decimal("vDevTrib");
        t.gIBS.gIBSUF.vIBSUF = Decimal("vIBSUF");
      }
      if (!l.ExtrairGrupo(4, "gIBSMun").empty()) {
        t.gIBS.gIBSMun.vDif = Decimal("vDif");
        t.gIBS.gIBSMun.vDevTrib = Decimal("vDevTrib");
        t.gIBS.gIBSMun.vIBSMun = Decimal("vIBSMun");
      }
    }
    if (!l.ExtrairGrupo(3, "gCBS").empty()) {
      t.gCBS.vDif = Decimal("vDif");
      t.gCBS.vDevTrib = Decimal("vDevTrib");
      t.gCBS.vCBS = Decimal("vCBS");
      t.gCBS.vCredPres = Decimal("vCredPres");
      t.gCBS.vCredPresCondSus = Decimal("vCredPresCondSus");
    }
    if (!l.ExtrairGrupo(3, "gMono").empty()) {
      t.gMono.vIBSMono = Decimal("vIBSMono");
      t.gMono.vCBSMono = Decimal("vCBSMono");
      t.gMono.vIBSMonoReten = Decimal("vIBSMonoReten");
      t.gMono.vCBSMonoReten = Decimal("vCBSMonoReten");
      t.gMono.vIBSMonoRet = Decimal("vIBSMonoRet");
      t.gMono.vCBSMonoRet = Decimal("vCBSMonoRet");
    }
    if (!l.ExtrairGrupo(3, "gEstornoCred").empty()) {
      t.gEstornoCred.vIBSEstCred = Decimal("vIBSEstCred");
      t.gEstornoCred.vCBSEstCred = Decimal("vCBSEstCred");
    }
  }
  // The reads above have moved the current group down into the subgroups, so "total" is extracted
  // again before its own field vNFTot is read.
  if (!l.ExtrairGrupo(1, "total").empty()) total.vNFTot = Decimal("vNFTot");
}

// vTroco belongs to "pag" itself and is read before the loop, which makes one "detPag" after
// another the current group. Without "pag" neither vTroco nor the payment list is touched.
void TNFeR::LerPagamentos40() {
  TLeitor& l = Leitor;
  if (l.ExtrairGrupo(1, "pag").empty()) return;
  NFe.vTroco = Decimal("vTroco");
  // The last argument picks the occurrence, counted from 1, and the first empty result ends the
  // loop. Each payment is added to the list, so payments already in the document stay before the
  // new ones.
  for (int i = 1; !l.ExtrairGrupo(2, "detPag", "", i).empty(); ++i) {
    TpagCollectionItem& p = NFe.pag.Add();
    p.indPag = Codigo<TindPag>("indPag");
    p.tPag = CodigoOuOutro(l.LerTexto("tPag"), TFormaPagamento::fpOutro, p.tPagCodigo);
    p.xPag = l.LerTexto("xPag");
    p.vPag = Decimal("vPag");
    p.dPag = l.LerData("dPag");
    p.CNPJPag = l.LerTexto("CNPJPag");
    p.UFPag = l.LerTexto("UFPag");
    // Without "card" the card fields keep the values the new payment was created with. The CNPJ
    // read here is the one inside "card", distinct from CNPJPag of the payment.
    if (!l.ExtrairGrupo(3, "card").empty()) {
      p.tpIntegra = Codigo<TtpIntegra>("tpIntegra");
      p.CNPJ = l.LerTexto("CNPJ");
      p.tBand = CodigoOuOutro(l.LerTexto("tBand"), TBandeiraCartao::bcOutros, p.tBandCodigo);
      p.cAut = l.LerTexto("cAut");
      p.CNPJReceb = l.LerTexto("CNPJReceb");
      p.idTermPag = l.LerTexto("idTermPag");
    }
  }
}

// The layout 4.00 parts of an item that the older layouts do not have,
// read after the rest of the item.
void TNFeR::LerItem40(TDetCollectionItem& det) {
  // By now LerProduto and LerImpostos have moved level 2 away from "prod", so "prod", its "comb"
  // and "imposto" are extracted again here. This adds to the same TProd and TImposto those methods
  // filled.
  TLeitor& l = Leitor;
  TProd& prod = det.Prod;
  if (!l.ExtrairGrupo(2, "prod").empty()) {
    prod.tpCredPresIBSZFM = l.LerTexto("tpCredPresIBSZFM");
    prod.indBemMovelUsado = l.LerTexto("indBemMovelUsado");
    if (!l.ExtrairGrupo(3, "infProdNFF").empty()) {
      prod.infProdNFF.cProdFisco = l.LerTexto("cProdFisco");
      prod.infProdNFF.cOperNFF = l.LerTexto("cOperNFF");
    }
    if (!l.ExtrairGrupo(3, "infProdEmb").empty()) {
      prod.infProdEmb.xEmb = l.LerTexto("xEmb");
      prod.infProdEmb.qVolEmb = Decimal("qVolEmb");
      prod.infProdEmb.uEmb = l.LerTexto("uEmb");
    }
    if (!l.ExtrairGrupo(3, "comb").empty()) {
      if (!l.ExtrairGrupo(4, "encerrante").empty()) {
        Tencerrante& e = prod.comb.encerrante;
        e.nBico = l.LerInteiro("nBico");
        e.nBomba = l.LerInteiro("nBomba");
        e.nTanque = l.LerInteiro("nTanque");
        e.vEncIni = Decimal("vEncIni");
        e.vEncFin = Decimal("vEncFin");
      }
      // "origComb" repeats, while "encerrante" occurs at most once here. Both are sought at level
      // 4 in "comb", so it does not matter which was extracted last.
      for (int i = 1; !l.ExtrairGrupo(4, "origComb", "", i).empty(); ++i) {
        TorigCombCollectionItem& o = prod.comb.origComb.Add();
        o.indImport = l.LerTexto("indImport");
        o.cUFOrig = l.LerInteiro("cUFOrig");
        o.pOrig = Decimal("pOrig");
      }
    }
  }
  // The second search runs only if the first succeeded; otherwise "ICMSUFDest" would be sought in
  // whatever level 2 held before.
  if (!l.ExtrairGrupo(2, "imposto").empty() && !l.ExtrairGrupo(3, "ICMSUFDest").empty()) {
    TICMSUFDest& u = det.Imposto.ICMSUFDest;
    u.vBCUFDest = Decimal("vBCUFDest");
    u.vBCFCPUFDest = Decimal("vBCFCPUFDest");
    u.pFCPUFDest = Decimal("pFCPUFDest");
    u.pICMSUFDest = Decimal("pICMSUFDest");
    u.pICMSInter = Decimal("pICMSInter");
    u.pICMSInterPart = Decimal("pICMSInterPart");
    u.vFCPUFDest = Decimal("vFCPUFDest");
    u.vICMSUFDest = Decimal("vICMSUFDest");
    u.vICMSUFRemet = Decimal("vICMSUFRemet");
  }
  if (!l.ExtrairGrupo(2, "obsItem").empty()) {
    if (!l.ExtrairGrupo(3, "obsCont").empty()) {
      // xCampo is an attribute of the element's start tag, whereas xTexto is a child element,
      // hence the two kinds of read.
      det.obsItem.obsCont.xCampo = l.LerAtributo("xCampo");
      det.obsItem.obsCont.xTexto = l.LerTexto("xTexto");
    }
    if (!l.ExtrairGrupo(3, "obsFisco").empty()) {
      det.obsItem.obsFisco.xCampo = l.LerAtributo("xCampo");
      det.obsItem.obsFisco.xTexto = l.LerTexto("xTexto");
    }
  }
  if (!l.ExtrairGrupo(2, "DFeReferenciado").empty()) {
    det.DFeReferenciado.chaveAcesso = l.LerTexto("chaveAcesso");
    det.DFeReferenciado.nItem = l.LerInteiro("nItem");
  }
}

// The groups of layout 4.00 after "infRespTec".
void TNFeR::LerFinalDoInfNFe40() {
  // Each of these groups is optional and sought at level 1 on its own, so a missing one does not
  // stop the next.
  TLeitor& l = Leitor;
  if (!l.ExtrairGrupo(1, "infSolicNFF").empty()) NFe.infSolicNFF.xSolic = l.LerTexto("xSolic");
  if (!l.ExtrairGrupo(1, "agropecuario").empty()) {
    for (int i = 1; !l.ExtrairGrupo(2, "defensivo", "", i).empty(); ++i) {
      TdefensivoCollectionItem& d = NFe.agropecuario.defensivo.Add();
      d.nReceituario = l.LerTexto("nReceituario");
      d.CPFRespTec = l.LerTexto("CPFRespTec");
    }
    if (!l.ExtrairGrupo(2, "guiaTransito").empty()) {
      TguiaTransito& g = NFe.agropecuario.guiaTransito;
      g.tpGuia = l.LerTexto("tpGuia");
      g.UFGuia = l.LerTexto("UFGuia");
      g.serieGuia = l.LerTexto("serieGuia");
      g.nGuia = l.LerTexto("nGuia");
    }
  }
  // An NF-e's digital signature also has a SignatureValue. Extracting "infPAA" first confines the
  // read to this group's own; signature and key parts are stored as text, without decoding.
  if (!l.ExtrairGrupo(1, "infPAA").empty()) {
    TinfPAA& p = NFe.infPAA;
    p.CNPJPAA = l.LerTexto("CNPJPAA");
    p.SignatureValue = l.LerTexto("SignatureValue");
    p.Modulus = l.LerTexto("Modulus");
    p.Exponent = l.LerTexto("Exponent");
  }
}

}  // namespace nfe
