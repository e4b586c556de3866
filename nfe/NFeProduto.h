#pragma once
// Document model: the product of an item and its specific groups (import
// declarations, export, vehicle, medicine, weapon, fuel).
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"

namespace nfe {

// One "NVE" code of a product.
class TNVECollectionItem : public Modelo<TNVECollectionItem> {
 public:
  std::string NVE;

  bool operator==(const TNVECollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("NVE", s.NVE);
  }
};
using TNVECollection = Colecao<TNVECollectionItem>;

// Addition of an import declaration (group "adi"); `nSeqAdi` holds "nSeqAdic".
class TAdiCollectionItem : public Modelo<TAdiCollectionItem> {
 public:
  int nAdicao = 0;
  int nSeqAdi = 0;
  std::string cFabricante;
  Moeda vDescDI;
  std::string nDraw;

  bool operator==(const TAdiCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nAdicao", s.nAdicao);
    v("nSeqAdi", s.nSeqAdi);
    v("cFabricante", s.cFabricante);
    v("vDescDI", s.vDescDI);
    v("nDraw", s.nDraw);
  }
};
using TAdiCollection = Colecao<TAdiCollectionItem>;

// Import declaration (group "DI"); `nDi` and `dDi` hold "nDI" and "dDI".
class TDICollectionItem : public Modelo<TDICollectionItem> {
 public:
  std::string nDi;
  DataHora dDi;
  std::string xLocDesemb;
  std::string UFDesemb;
  DataHora dDesemb;
  TTipoViaTransp tpViaTransp{};
  Moeda vAFRMM;
  TTipoIntermedio tpIntermedio{};
  std::string CNPJ;
  std::string UFTerceiro;
  std::string cExportador;
  TAdiCollection adi;

  bool operator==(const TDICollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nDi", s.nDi);
    v("dDi", s.dDi);
    v("xLocDesemb", s.xLocDesemb);
    v("UFDesemb", s.UFDesemb);
    v("dDesemb", s.dDesemb);
    v("tpViaTransp", s.tpViaTransp);
    v("vAFRMM", s.vAFRMM);
    v("tpIntermedio", s.tpIntermedio);
    v("CNPJ", s.CNPJ);
    v("UFTerceiro", s.UFTerceiro);
    v("cExportador", s.cExportador);
    v("adi", s.adi);
  }
};
using TDICollection = Colecao<TDICollectionItem>;

// Export detail (group "detExport"); the last three fields come from "exportInd".
class TdetExportCollectionItem : public Modelo<TdetExportCollectionItem> {
 public:
  std::string nDraw;
  std::string nRE;
  std::string chNFe;
  Moeda qExport;

  bool operator==(const TdetExportCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nDraw", s.nDraw);
    v("nRE", s.nRE);
    v("chNFe", s.chNFe);
    v("qExport", s.qExport);
  }
};
using TdetExportCollection = Colecao<TdetExportCollectionItem>;

// New vehicle (group "veicProd"); `tpOP` holds "tpOp", `Cilin` holds "cilin".
class TveicProd : public Modelo<TveicProd> {
 public:
  TTipoOperacao tpOP{};
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string pot;
  std::string Cilin;
  std::string pesoL;
  std::string pesoB;
  std::string nSerie;
  std::string tpComb;
  std::string nMotor;
  std::string CMT;
  std::string dist;
  int anoMod = 0;
  int anoFab = 0;
  std::string tpPint;
  int tpVeic = 0;
  int espVeic = 0;
  std::string VIN;
  TCondicaoVeiculo condVeic{};
  std::string cMod;
  std::string cCorDENATRAN;
  int lota = 0;
  int tpRest = 0;

  // Description of `tpComb` ("04" gives "04 - GASOGENIO"); `tpComb` itself when
  // it is not a whole number from 1 to 18.
  std::string CombDescricao() const;

  bool operator==(const TveicProd&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tpOP", s.tpOP);
    v("chassi", s.chassi);
    v("cCor", s.cCor);
    v("xCor", s.xCor);
    v("pot", s.pot);
    v("Cilin", s.Cilin);
    v("pesoL", s.pesoL);
    v("pesoB", s.pesoB);
    v("nSerie", s.nSerie);
    v("tpComb", s.tpComb);
    v("nMotor", s.nMotor);
    v("CMT", s.CMT);
    v("dist", s.dist);
    v("anoMod", s.anoMod);
    v("anoFab", s.anoFab);
    v("tpPint", s.tpPint);
    v("tpVeic", s.tpVeic);
    v("espVeic", s.espVeic);
    v("VIN", s.VIN);
    v("condVeic", s.condVeic);
    v("cMod", s.cMod);
    v("cCorDENATRAN", s.cCorDENATRAN);
    v("lota", s.lota);
    v("tpRest", s.tpRest);
  }
};

// Medicine (group "med"): a batch in layouts 2.00 and 3.10 (up to 500); in
// layout 4.00 one group of `cProdANVISA`, `xMotivoIsencao` and `vPMC` (the
// batch moved to "rastro").
class TmedCollectionItem : public Modelo<TmedCollectionItem> {
 public:
  std::string cProdANVISA;
  std::string xMotivoIsencao;
  std::string nLote;
  Moeda qLote;
  DataHora dFab;
  DataHora dVal;
  Moeda vPMC;

  bool operator==(const TmedCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cProdANVISA", s.cProdANVISA);
    v("xMotivoIsencao", s.xMotivoIsencao);
    v("nLote", s.nLote);
    v("qLote", s.qLote);
    v("dFab", s.dFab);
    v("dVal", s.dVal);
    v("vPMC", s.vPMC);
  }
};
using TmedCollection = Colecao<TmedCollectionItem>;

// Batch of any product (group "rastro", layout 4.00).
class TrastroCollectionItem : public Modelo<TrastroCollectionItem> {
 public:
  std::string nLote;
  Moeda qLote;
  DataHora dFab;
  DataHora dVal;
  std::string cAgreg;

  bool operator==(const TrastroCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nLote", s.nLote);
    v("qLote", s.qLote);
    v("dFab", s.dFab);
    v("dVal", s.dVal);
    v("cAgreg", s.cAgreg);
  }
};
using TrastroCollection = Colecao<TrastroCollectionItem>;

// Presumed credit of a product (group "gCred", layout 4.00).
class TgCredCollectionItem : public Modelo<TgCredCollectionItem> {
 public:
  std::string cCredPresumido;
  Moeda pCredPresumido;
  Moeda vCredPresumido;

  bool operator==(const TgCredCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cCredPresumido", s.cCredPresumido);
    v("pCredPresumido", s.pCredPresumido);
    v("vCredPresumido", s.vCredPresumido);
  }
};
using TgCredCollection = Colecao<TgCredCollectionItem>;

// Weapon (group "arma").
class TarmaCollectionItem : public Modelo<TarmaCollectionItem> {
 public:
  TTipoArma tpArma{};
  std::string nSerie;
  std::string nCano;
  std::string descr;

  bool operator==(const TarmaCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tpArma", s.tpArma);
    v("nSerie", s.nSerie);
    v("nCano", s.nCano);
    v("descr", s.descr);
  }
};
using TarmaCollection = Colecao<TarmaCollectionItem>;

// CIDE of a fuel (group "CIDE").
class TCIDE : public Modelo<TCIDE> {
 public:
  Moeda qBCProd;
  Moeda vAliqProd;
  Moeda vCIDE;

  bool operator==(const TCIDE&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qBCProd", s.qBCProd);
    v("vAliqProd", s.vAliqProd);
    v("vCIDE", s.vCIDE);
  }
};

// ICMS of a fuel (group "ICMSComb").
class TICMSComb : public Modelo<TICMSComb> {
 public:
  Moeda vBCICMS;
  Moeda vICMS;
  Moeda vBCICMSST;
  Moeda vICMSST;

  bool operator==(const TICMSComb&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCICMS", s.vBCICMS);
    v("vICMS", s.vICMS);
    v("vBCICMSST", s.vBCICMSST);
    v("vICMSST", s.vICMSST);
  }
};

// Interstate ICMS of a fuel (group "ICMSInter").
class TICMSInter : public Modelo<TICMSInter> {
 public:
  Moeda vBCICMSSTDest;
  Moeda vICMSSTDest;

  bool operator==(const TICMSInter&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCICMSSTDest", s.vBCICMSSTDest);
    v("vICMSSTDest", s.vICMSSTDest);
  }
};

// ICMS of a fuel for the consuming state (group "ICMSCons"); `UFcons` holds "UFCons".
class TICMSCons : public Modelo<TICMSCons> {
 public:
  Moeda vBCICMSSTCons;
  Moeda vICMSSTCons;
  std::string UFcons;

  bool operator==(const TICMSCons&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCICMSSTCons", s.vBCICMSSTCons);
    v("vICMSSTCons", s.vICMSSTCons);
    v("UFcons", s.UFcons);
  }
};

// Pump readings of a fuel sale (group "comb/encerrante", layout 4.00).
class Tencerrante : public Modelo<Tencerrante> {
 public:
  int nBico = 0;
  int nBomba = 0;
  int nTanque = 0;
  Moeda vEncIni;
  Moeda vEncFin;

  bool operator==(const Tencerrante&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nBico", s.nBico);
    v("nBomba", s.nBomba);
    v("nTanque", s.nTanque);
    v("vEncIni", s.vEncIni);
    v("vEncFin", s.vEncFin);
  }
};

// Origin of a fuel (group "comb/origComb", layout 4.00); `indImport` kept as written.
class TorigCombCollectionItem : public Modelo<TorigCombCollectionItem> {
 public:
  std::string indImport;
  int cUFOrig = 0;
  Moeda pOrig;

  bool operator==(const TorigCombCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("indImport", s.indImport);
    v("cUFOrig", s.cUFOrig);
    v("pOrig", s.pOrig);
  }
};
using TorigCombCollection = Colecao<TorigCombCollectionItem>;

// Fuel (group "comb"); `pMixGN` holds "qMixGN" (before 4.00), `UFcons` holds "UFCons", `ICMS` the
// group "ICMSComb" (before 4.00); `descANP`, `pGLP`, `pGNn`, `pGNi`, `vPart` and `pBio` are layout 4.00.
class TComb : public Modelo<TComb> {
 public:
  int cProdANP = 0;
  std::string descANP;
  Moeda pGLP;
  Moeda pGNn;
  Moeda pGNi;
  Moeda vPart;
  Moeda pBio;
  Moeda pMixGN;
  std::string CODIF;
  Moeda qTemp;
  std::string UFcons;
  TCIDE CIDE;
  TICMSComb ICMS;
  TICMSInter ICMSInter;
  TICMSCons ICMSCons;
  Tencerrante encerrante;
  TorigCombCollection origComb;

  bool operator==(const TComb&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cProdANP", s.cProdANP);
    v("descANP", s.descANP);
    v("pGLP", s.pGLP);
    v("pGNn", s.pGNn);
    v("pGNi", s.pGNi);
    v("vPart", s.vPart);
    v("pBio", s.pBio);
    v("pMixGN", s.pMixGN);
    v("CODIF", s.CODIF);
    v("qTemp", s.qTemp);
    v("UFcons", s.UFcons);
    v("CIDE", s.CIDE);
    v("ICMS", s.ICMS);
    v("ICMSInter", s.ICMSInter);
    v("ICMSCons", s.ICMSCons);
    v("encerrante", s.encerrante);
    v("origComb", s.origComb);
  }
};

// Product controlled by the tax authority (group "prod/infProdNFF", layout 4.00).
class TinfProdNFF : public Modelo<TinfProdNFF> {
 public:
  std::string cProdFisco;
  std::string cOperNFF;

  bool operator==(const TinfProdNFF&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cProdFisco", s.cProdFisco);
    v("cOperNFF", s.cOperNFF);
  }
};

// Packaging of the product (group "prod/infProdEmb", layout 4.00).
class TinfProdEmb : public Modelo<TinfProdEmb> {
 public:
  std::string xEmb;
  Moeda qVolEmb;
  std::string uEmb;

  bool operator==(const TinfProdEmb&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xEmb", s.xEmb);
    v("qVolEmb", s.qVolEmb);
    v("uEmb", s.uEmb);
  }
};

// Product of an item (group "prod"). `nItem` is the 1-based position of the item;
// `vUnCom` and `vUnTrib` carry up to ten decimals; `IndTot` holds "indTot".
// `cBarra`, `cBarraTrib`, `indEscala`, `CNPJFab`, `cBenef`, `gCred` and `rastro`
// are layout 4.00, where `cEAN` may also be "SEM GTIN".
class TProd : public Modelo<TProd> {
 public:
  std::string cProd;
  int nItem = 0;
  std::string cEAN;
  std::string cBarra;
  std::string xProd;
  std::string NCM;
  TNVECollection NVE;
  std::string EXTIPI;
  std::string CFOP;
  std::string uCom;
  Moeda qCom;
  double vUnCom = 0;
  Moeda vProd;
  std::string cEANTrib;
  std::string cBarraTrib;
  std::string uTrib;
  Moeda qTrib;
  double vUnTrib = 0;
  Moeda vFrete;
  Moeda vSeg;
  Moeda vDesc;
  Moeda vOutro;
  TIndicadorTotal IndTot{};
  TDICollection DI;
  std::string xPed;
  int nItemPed = 0;
  TdetExportCollection detExport;
  TveicProd veicProd;
  TmedCollection med;
  TarmaCollection arma;
  TComb comb;
  std::string nRECOPI;
  std::string nFCI;
  std::string CEST;
  TindEscala indEscala{};
  std::string CNPJFab;
  std::string cBenef;
  TgCredCollection gCred;
  TrastroCollection rastro;
  std::string tpCredPresIBSZFM;  // tax reform; codes kept as written
  std::string indBemMovelUsado;
  TinfProdNFF infProdNFF;
  TinfProdEmb infProdEmb;

  bool operator==(const TProd&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cProd", s.cProd);
    v("nItem", s.nItem);
    v("cEAN", s.cEAN);
    v("cBarra", s.cBarra);
    v("xProd", s.xProd);
    v("NCM", s.NCM);
    v("NVE", s.NVE);
    v("EXTIPI", s.EXTIPI);
    v("CFOP", s.CFOP);
    v("uCom", s.uCom);
    v("qCom", s.qCom);
    v("vUnCom", s.vUnCom);
    v("vProd", s.vProd);
    v("cEANTrib", s.cEANTrib);
    v("cBarraTrib", s.cBarraTrib);
    v("uTrib", s.uTrib);
    v("qTrib", s.qTrib);
    v("vUnTrib", s.vUnTrib);
    v("vFrete", s.vFrete);
    v("vSeg", s.vSeg);
    v("vDesc", s.vDesc);
    v("vOutro", s.vOutro);
    v("IndTot", s.IndTot);
    v("DI", s.DI);
    v("xPed", s.xPed);
    v("nItemPed", s.nItemPed);
    v("detExport", s.detExport);
    v("veicProd", s.veicProd);
    v("med", s.med);
    v("arma", s.arma);
    v("comb", s.comb);
    v("nRECOPI", s.nRECOPI);
    v("nFCI", s.nFCI);
    v("CEST", s.CEST);
    v("indEscala", s.indEscala);
    v("CNPJFab", s.CNPJFab);
    v("cBenef", s.cBenef);
    v("gCred", s.gCred);
    v("rastro", s.rastro);
    v("tpCredPresIBSZFM", s.tpCredPresIBSZFM);
    v("indBemMovelUsado", s.indBemMovelUsado);
    v("infProdNFF", s.infProdNFF);
    v("infProdEmb", s.infProdEmb);
  }
};

}  // namespace nfe
