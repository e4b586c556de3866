#pragma once
// Document model: the taxes of an item and the item itself (group "det").
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"
#include "nfe/NFeProduto.h"
#include "nfe/NFeReforma.h"

namespace nfe {

// ICMS of an item: one object for every variant; which fields matter depends on
// `CST` (or `CSOSN` under the Simples Nacional). The fields from `vBCFCP` on are
// layout 4.00: the poverty fund (FCP) of the operation, of the substitution and
// of the substitution retained earlier, the effective values, the desonerated
// substitution and the monophasic fuel values (groups ICMS02, 15, 53 and 61).
// An item of a layout 4.00 document read without an ICMS group has `CST`
// cstVazio and `CSOSN` csosnVazio, and is written without one.
class TICMS : public Modelo<TICMS> {
 public:
  TOrigemMercadoria orig{};
  TCSTIcms CST{};
  TCSOSNIcms CSOSN{};
  TDeterminacaoBaseIcms modBC{};
  Moeda pRedBC;
  Moeda vBC;
  Moeda pICMS;
  Moeda vICMS;
  TDeterminacaoBaseIcmsST modBCST{};
  Moeda pMVAST;
  Moeda pRedBCST;
  Moeda vBCST;
  Moeda pICMSST;
  Moeda vICMSST;
  std::string UFST;
  Moeda pBCOp;
  Moeda vBCSTRet;
  Moeda vICMSSTRet;
  TMotivoDesoneracaoICMS motDesICMS{};
  Moeda pCredSN;
  Moeda vCredICMSSN;
  Moeda vBCSTDest;
  Moeda vICMSSTDest;
  Moeda vICMSDeson;
  Moeda vICMSOp;
  Moeda pDif;
  Moeda vICMSDif;
  Moeda vBCFCP;
  Moeda pFCP;
  Moeda vFCP;
  Moeda vBCFCPST;
  Moeda pFCPST;
  Moeda vFCPST;
  Moeda vBCFCPSTRet;
  Moeda pFCPSTRet;
  Moeda vFCPSTRet;
  Moeda pST;
  Moeda vICMSSubstituto;
  Moeda pRedBCEfet;
  Moeda vBCEfet;
  Moeda pICMSEfet;
  Moeda vICMSEfet;
  Moeda vICMSSTDeson;
  Moeda pFCPDif;
  Moeda vFCPDif;
  Moeda vFCPEfet;
  Moeda qBCMono;
  Moeda adRemICMS;
  Moeda vICMSMono;
  Moeda qBCMonoReten;
  Moeda adRemICMSReten;
  Moeda vICMSMonoReten;
  Moeda vICMSMonoOp;
  Moeda vICMSMonoDif;
  Moeda qBCMonoRet;
  Moeda adRemICMSRet;
  Moeda vICMSMonoRet;
  TMotivoDesoneracaoICMS motDesICMSST{};
  TindDeduzDeson indDeduzDeson{};
  // Tax reform additions: the benefit code of a reduced base (ICMS51, ICMS90),
  // the reduction of the ad rem rate (ICMS15) and the deferred quantity (ICMS53).
  std::string cBenefRBC;
  Moeda pRedAdRem;
  std::string motRedAdRem;  // kept as written
  Moeda qBCMonoDif;
  Moeda adRemICMSDif;

  bool operator==(const TICMS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("orig", s.orig);
    v("CST", s.CST);
    v("CSOSN", s.CSOSN);
    v("modBC", s.modBC);
    v("pRedBC", s.pRedBC);
    v("vBC", s.vBC);
    v("pICMS", s.pICMS);
    v("vICMS", s.vICMS);
    v("modBCST", s.modBCST);
    v("pMVAST", s.pMVAST);
    v("pRedBCST", s.pRedBCST);
    v("vBCST", s.vBCST);
    v("pICMSST", s.pICMSST);
    v("vICMSST", s.vICMSST);
    v("UFST", s.UFST);
    v("pBCOp", s.pBCOp);
    v("vBCSTRet", s.vBCSTRet);
    v("vICMSSTRet", s.vICMSSTRet);
    v("motDesICMS", s.motDesICMS);
    v("pCredSN", s.pCredSN);
    v("vCredICMSSN", s.vCredICMSSN);
    v("vBCSTDest", s.vBCSTDest);
    v("vICMSSTDest", s.vICMSSTDest);
    v("vICMSDeson", s.vICMSDeson);
    v("vICMSOp", s.vICMSOp);
    v("pDif", s.pDif);
    v("vICMSDif", s.vICMSDif);
    v("vBCFCP", s.vBCFCP);
    v("pFCP", s.pFCP);
    v("vFCP", s.vFCP);
    v("vBCFCPST", s.vBCFCPST);
    v("pFCPST", s.pFCPST);
    v("vFCPST", s.vFCPST);
    v("vBCFCPSTRet", s.vBCFCPSTRet);
    v("pFCPSTRet", s.pFCPSTRet);
    v("vFCPSTRet", s.vFCPSTRet);
    v("pST", s.pST);
    v("vICMSSubstituto", s.vICMSSubstituto);
    v("pRedBCEfet", s.pRedBCEfet);
    v("vBCEfet", s.vBCEfet);
    v("pICMSEfet", s.pICMSEfet);
    v("vICMSEfet", s.vICMSEfet);
    v("vICMSSTDeson", s.vICMSSTDeson);
    v("pFCPDif", s.pFCPDif);
    v("vFCPDif", s.vFCPDif);
    v("vFCPEfet", s.vFCPEfet);
    v("qBCMono", s.qBCMono);
    v("adRemICMS", s.adRemICMS);
    v("vICMSMono", s.vICMSMono);
    v("qBCMonoReten", s.qBCMonoReten);
    v("adRemICMSReten", s.adRemICMSReten);
    v("vICMSMonoReten", s.vICMSMonoReten);
    v("vICMSMonoOp", s.vICMSMonoOp);
    v("vICMSMonoDif", s.vICMSMonoDif);
    v("qBCMonoRet", s.qBCMonoRet);
    v("adRemICMSRet", s.adRemICMSRet);
    v("vICMSMonoRet", s.vICMSMonoRet);
    v("motDesICMSST", s.motDesICMSST);
    v("indDeduzDeson", s.indDeduzDeson);
    v("cBenefRBC", s.cBenefRBC);
    v("pRedAdRem", s.pRedAdRem);
    v("motRedAdRem", s.motRedAdRem);
    v("qBCMonoDif", s.qBCMonoDif);
    v("adRemICMSDif", s.adRemICMSDif);
  }
};

// IPI of an item (group "IPI").
class TIPI : public Modelo<TIPI> {
 public:
  std::string clEnq;
  std::string CNPJProd;
  std::string cSelo;
  int qSelo = 0;
  std::string cEnq;
  TCstIpi CST{};
  Moeda vBC;
  Moeda qUnid;
  Moeda vUnid;
  Moeda pIPI;
  Moeda vIPI;

  bool operator==(const TIPI&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("clEnq", s.clEnq);
    v("CNPJProd", s.CNPJProd);
    v("cSelo", s.cSelo);
    v("qSelo", s.qSelo);
    v("cEnq", s.cEnq);
    v("CST", s.CST);
    v("vBC", s.vBC);
    v("qUnid", s.qUnid);
    v("vUnid", s.vUnid);
    v("pIPI", s.pIPI);
    v("vIPI", s.vIPI);
  }
};

// Import tax of an item (group "II"); `vBc` holds "vBC".
class TII : public Modelo<TII> {
 public:
  Moeda vBc;
  Moeda vDespAdu;
  Moeda vII;
  Moeda vIOF;

  bool operator==(const TII&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBc", s.vBc);
    v("vDespAdu", s.vDespAdu);
    v("vII", s.vII);
    v("vIOF", s.vIOF);
  }
};

// PIS of an item (group "PIS").
class TPIS : public Modelo<TPIS> {
 public:
  TCstPis CST{};
  Moeda vBC;
  Moeda pPIS;
  Moeda vPIS;
  Moeda qBCProd;
  Moeda vAliqProd;

  bool operator==(const TPIS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CST", s.CST);
    v("vBC", s.vBC);
    v("pPIS", s.pPIS);
    v("vPIS", s.vPIS);
    v("qBCProd", s.qBCProd);
    v("vAliqProd", s.vAliqProd);
  }
};

// PIS by substitution (group "PISST"); `vBc` and `pPis` hold "vBC" and "pPIS";
// `indSomaPISST` is layout 4.00.
class TPISST : public Modelo<TPISST> {
 public:
  Moeda vBc;
  Moeda pPis;
  Moeda qBCProd;
  Moeda vAliqProd;
  Moeda vPIS;
  TindSomaST indSomaPISST{};

  bool operator==(const TPISST&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBc", s.vBc);
    v("pPis", s.pPis);
    v("qBCProd", s.qBCProd);
    v("vAliqProd", s.vAliqProd);
    v("vPIS", s.vPIS);
    v("indSomaPISST", s.indSomaPISST);
  }
};

// COFINS of an item (group "COFINS"); `vBCProd` is not read or written as XML.
class TCOFINS : public Modelo<TCOFINS> {
 public:
  TCstCofins CST{};
  Moeda vBC;
  Moeda pCOFINS;
  Moeda vCOFINS;
  Moeda vBCProd;
  Moeda vAliqProd;
  Moeda qBCProd;

  bool operator==(const TCOFINS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CST", s.CST);
    v("vBC", s.vBC);
    v("pCOFINS", s.pCOFINS);
    v("vCOFINS", s.vCOFINS);
    v("vBCProd", s.vBCProd);
    v("vAliqProd", s.vAliqProd);
    v("qBCProd", s.qBCProd);
  }
};

// COFINS by substitution (group "COFINSST"); `indSomaCOFINSST` is layout 4.00.
class TCOFINSST : public Modelo<TCOFINSST> {
 public:
  Moeda vBC;
  Moeda pCOFINS;
  Moeda qBCProd;
  Moeda vAliqProd;
  Moeda vCOFINS;
  TindSomaST indSomaCOFINSST{};

  bool operator==(const TCOFINSST&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBC", s.vBC);
    v("pCOFINS", s.pCOFINS);
    v("qBCProd", s.qBCProd);
    v("vAliqProd", s.vAliqProd);
    v("vCOFINS", s.vCOFINS);
    v("indSomaCOFINSST", s.indSomaCOFINSST);
  }
};

// Service tax of an item (group "ISSQN"). `cSitTrib` is layout 2.00, the fields
// from `vDeducao` on are layout 3.10; `indISSRet` is not read or written as XML.
class TISSQN : public Modelo<TISSQN> {
 public:
  Moeda vBC;
  Moeda vAliq;
  Moeda vISSQN;
  int cMunFG = 0;
  std::string cListServ;
  TISSQNcSitTrib cSitTrib{};
  Moeda vDeducao;
  Moeda vOutro;
  Moeda vDescIncond;
  Moeda vDescCond;
  TindISSRet indISSRet{};
  Moeda vISSRet;
  TindISS indISS{};
  std::string cServico;
  int cMun = 0;
  int cPais = 0;
  std::string nProcesso;
  TindIncentivo indIncentivo{};

  bool operator==(const TISSQN&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBC", s.vBC);
    v("vAliq", s.vAliq);
    v("vISSQN", s.vISSQN);
    v("cMunFG", s.cMunFG);
    v("cListServ", s.cListServ);
    v("cSitTrib", s.cSitTrib);
    v("vDeducao", s.vDeducao);
    v("vOutro", s.vOutro);
    v("vDescIncond", s.vDescIncond);
    v("vDescCond", s.vDescCond);
    v("indISSRet", s.indISSRet);
    v("vISSRet", s.vISSRet);
    v("indISS", s.indISS);
    v("cServico", s.cServico);
    v("cMun", s.cMun);
    v("cPais", s.cPais);
    v("nProcesso", s.nProcesso);
    v("indIncentivo", s.indIncentivo);
  }
};

// ICMS of the destination state in a sale to a final consumer of another
// state (group "imposto/ICMSUFDest", layout 4.00).
class TICMSUFDest : public Modelo<TICMSUFDest> {
 public:
  Moeda vBCUFDest;
  Moeda vBCFCPUFDest;
  Moeda pFCPUFDest;
  Moeda pICMSUFDest;
  Moeda pICMSInter;
  Moeda pICMSInterPart;
  Moeda vFCPUFDest;
  Moeda vICMSUFDest;
  Moeda vICMSUFRemet;

  bool operator==(const TICMSUFDest&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCUFDest", s.vBCUFDest);
    v("vBCFCPUFDest", s.vBCFCPUFDest);
    v("pFCPUFDest", s.pFCPUFDest);
    v("pICMSUFDest", s.pICMSUFDest);
    v("pICMSInter", s.pICMSInter);
    v("pICMSInterPart", s.pICMSInterPart);
    v("vFCPUFDest", s.vFCPUFDest);
    v("vICMSUFDest", s.vICMSUFDest);
    v("vICMSUFRemet", s.vICMSUFRemet);
  }
};

// Taxes of an item (group "imposto"); `IS` and `IBSCBS` are layout 4.00 (tax
// reform, nfe/NFeReforma.h).
class TImposto : public Modelo<TImposto> {
 public:
  Moeda vTotTrib;
  TICMS ICMS;
  TIPI IPI;
  TII II;
  TPIS PIS;
  TPISST PISST;
  TCOFINS COFINS;
  TCOFINSST COFINSST;
  TICMSUFDest ICMSUFDest;
  TISSQN ISSQN;
  TIS IS;
  TIBSCBS IBSCBS;

  bool operator==(const TImposto&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vTotTrib", s.vTotTrib);
    v("ICMS", s.ICMS);
    v("IPI", s.IPI);
    v("II", s.II);
    v("PIS", s.PIS);
    v("PISST", s.PISST);
    v("COFINS", s.COFINS);
    v("COFINSST", s.COFINSST);
    v("ICMSUFDest", s.ICMSUFDest);
    v("ISSQN", s.ISSQN);
    v("IS", s.IS);
    v("IBSCBS", s.IBSCBS);
  }
};

// A free note of an item (obsItem/obsCont or obsFisco): field name and text.
class TobsItemCampo : public Modelo<TobsItemCampo> {
 public:
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsItemCampo&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xCampo", s.xCampo);
    v("xTexto", s.xTexto);
  }
};

// Notes of an item for the taxpayer and the tax authority (group "obsItem", layout 4.00).
class TobsItem : public Modelo<TobsItem> {
 public:
  TobsItemCampo obsCont;
  TobsItemCampo obsFisco;

  bool operator==(const TobsItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("obsCont", s.obsCont);
    v("obsFisco", s.obsFisco);
  }
};

// The document an item refers to (group "DFeReferenciado", tax reform).
class TDFeReferenciado : public Modelo<TDFeReferenciado> {
 public:
  std::string chaveAcesso;
  int nItem = 0;

  bool operator==(const TDFeReferenciado&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("chaveAcesso", s.chaveAcesso);
    v("nItem", s.nItem);
  }
};

// One invoice item (group "det"); `pDevol` and `vIPIDevol` come from "impostoDevol";
// `vItem` (the item's share of the total, layout 4.00) is written when above zero.
class TDetCollectionItem : public Modelo<TDetCollectionItem> {
 public:
  TProd Prod;
  TImposto Imposto;
  Moeda pDevol;
  Moeda vIPIDevol;
  std::string infAdProd;
  TobsItem obsItem;
  Moeda vItem;
  TDFeReferenciado DFeReferenciado;

  bool operator==(const TDetCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("Prod", s.Prod);
    v("Imposto", s.Imposto);
    v("pDevol", s.pDevol);
    v("vIPIDevol", s.vIPIDevol);
    v("infAdProd", s.infAdProd);
    v("obsItem", s.obsItem);
    v("vItem", s.vItem);
    v("DFeReferenciado", s.DFeReferenciado);
  }
};
using TDetCollection = Colecao<TDetCollectionItem>;

}  // namespace nfe
