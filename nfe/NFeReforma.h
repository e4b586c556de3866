#pragma once
// Document model: the 2026 tax reform groups of layout 4.00 (IBS, CBS and the
// selective tax IS) of an item and of the totals. Rates and values are Moeda
// (four decimal places hold every rate of these groups); CST and class codes are
// kept as the text the document gives (open code lists).
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"

namespace nfe {

// Deferral of a rate (group "gDif").
class TgDif : public Modelo<TgDif> {
 public:
  Moeda pDif;
  Moeda vDif;

  bool operator==(const TgDif&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pDif", s.pDif);
    v("vDif", s.vDif);
  }
};

// Tax returned to the buyer (group "gDevTrib").
class TgDevTrib : public Modelo<TgDevTrib> {
 public:
  Moeda pDevTrib;  // package PL_010e
  Moeda vDevTrib;

  bool operator==(const TgDevTrib&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pDevTrib", s.pDevTrib);
    v("vDevTrib", s.vDevTrib);
  }
};

// CBS of a sale into the free trade areas (group "gCBS/gALCZFMCBS", package
// PL_010e); the kind is kept as written.
class TgALCZFMCBS : public Modelo<TgALCZFMCBS> {
 public:
  std::string tpALCZFMCBS;
  std::string nProcSuframa;
  Moeda pAliqEfetRegCBS;
  Moeda vTribRegCBS;

  bool operator==(const TgALCZFMCBS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tpALCZFMCBS", s.tpALCZFMCBS);
    v("nProcSuframa", s.nProcSuframa);
    v("pAliqEfetRegCBS", s.pAliqEfetRegCBS);
    v("vTribRegCBS", s.vTribRegCBS);
  }
};

// Presumed IBS credit of the Manaus free trade zone (group "gCredPresIBSZFM").
class TgCredPresIBSZFM : public Modelo<TgCredPresIBSZFM> {
 public:
  std::string competApur;
  std::string tpCredPresIBSZFM;
  Moeda vCredPresIBSZFM;

  bool operator==(const TgCredPresIBSZFM&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("competApur", s.competApur);
    v("tpCredPresIBSZFM", s.tpCredPresIBSZFM);
    v("vCredPresIBSZFM", s.vCredPresIBSZFM);
  }
};

// Rate reduction (group "gRed").
class TgRed : public Modelo<TgRed> {
 public:
  Moeda pRedAliq;
  Moeda pAliqEfet;

  bool operator==(const TgRed&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pRedAliq", s.pRedAliq);
    v("pAliqEfet", s.pAliqEfet);
  }
};

// State IBS of an item (group "gIBSUF").
class TgIBSUF : public Modelo<TgIBSUF> {
 public:
  Moeda pIBSUF;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  Moeda vIBSUF;

  bool operator==(const TgIBSUF&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pIBSUF", s.pIBSUF);
    v("gDif", s.gDif);
    v("gDevTrib", s.gDevTrib);
    v("gRed", s.gRed);
    v("vIBSUF", s.vIBSUF);
  }
};

// Municipal IBS of an item (group "gIBSMun").
class TgIBSMun : public Modelo<TgIBSMun> {
 public:
  Moeda pIBSMun;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  Moeda vIBSMun;

  bool operator==(const TgIBSMun&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pIBSMun", s.pIBSMun);
    v("gDif", s.gDif);
    v("gDevTrib", s.gDevTrib);
    v("gRed", s.gRed);
    v("vIBSMun", s.vIBSMun);
  }
};

// CBS of an item (group "gCBS").
class TgCBS : public Modelo<TgCBS> {
 public:
  Moeda pCBS;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  TgALCZFMCBS gALCZFMCBS;
  Moeda vCBS;

  bool operator==(const TgCBS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pCBS", s.pCBS);
    v("gDif", s.gDif);
    v("gDevTrib", s.gDevTrib);
    v("gRed", s.gRed);
    v("gALCZFMCBS", s.gALCZFMCBS);
    v("vCBS", s.vCBS);
  }
};

// Regular taxation that replaces the item's own (group "gTribRegular"); written when `CSTReg` is given.
class TgTribRegular : public Modelo<TgTribRegular> {
 public:
  std::string CSTReg;
  std::string cClassTribReg;
  Moeda pAliqEfetRegIBSUF;
  Moeda vTribRegIBSUF;
  Moeda pAliqEfetRegIBSMun;
  Moeda vTribRegIBSMun;
  Moeda pAliqEfetRegCBS;
  Moeda vTribRegCBS;

  bool operator==(const TgTribRegular&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CSTReg", s.CSTReg);
    v("cClassTribReg", s.cClassTribReg);
    v("pAliqEfetRegIBSUF", s.pAliqEfetRegIBSUF);
    v("vTribRegIBSUF", s.vTribRegIBSUF);
    v("pAliqEfetRegIBSMun", s.pAliqEfetRegIBSMun);
    v("vTribRegIBSMun", s.vTribRegIBSMun);
    v("pAliqEfetRegCBS", s.pAliqEfetRegCBS);
    v("vTribRegCBS", s.vTribRegCBS);
  }
};

// Taxation of a purchase by a government body (group "gTribCompraGov").
class TgTribCompraGov : public Modelo<TgTribCompraGov> {
 public:
  Moeda pAliqIBSUF;
  Moeda vTribIBSUF;
  Moeda pAliqIBSMun;
  Moeda vTribIBSMun;
  Moeda pAliqCBS;
  Moeda vTribCBS;

  bool operator==(const TgTribCompraGov&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pAliqIBSUF", s.pAliqIBSUF);
    v("vTribIBSUF", s.vTribIBSUF);
    v("pAliqIBSMun", s.pAliqIBSMun);
    v("vTribIBSMun", s.vTribIBSMun);
    v("pAliqCBS", s.pAliqCBS);
    v("vTribCBS", s.vTribCBS);
  }
};

// IBS and CBS of an item (group "gIBSCBS").
class TgIBSCBS : public Modelo<TgIBSCBS> {
 public:
  Moeda vBC;
  TgIBSUF gIBSUF;
  TgIBSMun gIBSMun;
  Moeda vIBS;
  TgCBS gCBS;
  TgTribRegular gTribRegular;
  TgTribCompraGov gTribCompraGov;

  bool operator==(const TgIBSCBS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBC", s.vBC);
    v("gIBSUF", s.gIBSUF);
    v("gIBSMun", s.gIBSMun);
    v("vIBS", s.vIBS);
    v("gCBS", s.gCBS);
    v("gTribRegular", s.gTribRegular);
    v("gTribCompraGov", s.gTribCompraGov);
  }
};

// Monophasic IBS/CBS (group "gMonoPadrao").
class TgMonoPadrao : public Modelo<TgMonoPadrao> {
 public:
  Moeda qBCMono;
  Moeda adRemIBS;
  Moeda adRemCBS;
  Moeda vIBSMono;
  Moeda vCBSMono;

  bool operator==(const TgMonoPadrao&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qBCMono", s.qBCMono);
    v("adRemIBS", s.adRemIBS);
    v("adRemCBS", s.adRemCBS);
    v("vIBSMono", s.vIBSMono);
    v("vCBSMono", s.vCBSMono);
  }
};

// Monophasic IBS/CBS withheld (group "gMonoReten").
class TgMonoReten : public Modelo<TgMonoReten> {
 public:
  Moeda qBCMonoReten;
  Moeda adRemIBSReten;
  Moeda vIBSMonoReten;
  Moeda adRemCBSReten;
  Moeda vCBSMonoReten;

  bool operator==(const TgMonoReten&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qBCMonoReten", s.qBCMonoReten);
    v("adRemIBSReten", s.adRemIBSReten);
    v("vIBSMonoReten", s.vIBSMonoReten);
    v("adRemCBSReten", s.adRemCBSReten);
    v("vCBSMonoReten", s.vCBSMonoReten);
  }
};

// Monophasic IBS/CBS withheld earlier (group "gMonoRet").
class TgMonoRet : public Modelo<TgMonoRet> {
 public:
  Moeda qBCMonoRet;
  Moeda adRemIBSRet;
  Moeda vIBSMonoRet;
  Moeda adRemCBSRet;
  Moeda vCBSMonoRet;

  bool operator==(const TgMonoRet&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qBCMonoRet", s.qBCMonoRet);
    v("adRemIBSRet", s.adRemIBSRet);
    v("vIBSMonoRet", s.vIBSMonoRet);
    v("adRemCBSRet", s.adRemCBSRet);
    v("vCBSMonoRet", s.vCBSMonoRet);
  }
};

// Monophasic IBS/CBS deferred (group "gMonoDif").
class TgMonoDif : public Modelo<TgMonoDif> {
 public:
  Moeda pDifIBS;
  Moeda vIBSMonoDif;
  Moeda pDifCBS;
  Moeda vCBSMonoDif;

  bool operator==(const TgMonoDif&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pDifIBS", s.pDifIBS);
    v("vIBSMonoDif", s.vIBSMonoDif);
    v("pDifCBS", s.pDifCBS);
    v("vCBSMonoDif", s.vCBSMonoDif);
  }
};

// Monophasic IBS and CBS of an item (group "gIBSCBSMono").
class TgIBSCBSMono : public Modelo<TgIBSCBSMono> {
 public:
  TgMonoPadrao gMonoPadrao;
  TgMonoReten gMonoReten;
  TgMonoRet gMonoRet;
  TgMonoDif gMonoDif;
  Moeda vTotIBSMonoItem;
  Moeda vTotCBSMonoItem;

  bool operator==(const TgIBSCBSMono&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("gMonoPadrao", s.gMonoPadrao);
    v("gMonoReten", s.gMonoReten);
    v("gMonoRet", s.gMonoRet);
    v("gMonoDif", s.gMonoDif);
    v("vTotIBSMonoItem", s.vTotIBSMonoItem);
    v("vTotCBSMonoItem", s.vTotCBSMonoItem);
  }
};

// Credit transfer (group "gTransfCred").
class TgTransfCred : public Modelo<TgTransfCred> {
 public:
  Moeda vIBS;
  Moeda vCBS;

  bool operator==(const TgTransfCred&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vIBS", s.vIBS);
    v("vCBS", s.vCBS);
  }
};

// Adjustment of the assessment period (group "gAjusteCompet"); `competApur` is "AAAA-MM".
class TgAjusteCompet : public Modelo<TgAjusteCompet> {
 public:
  std::string competApur;
  Moeda vIBS;
  Moeda vCBS;

  bool operator==(const TgAjusteCompet&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("competApur", s.competApur);
    v("vIBS", s.vIBS);
    v("vCBS", s.vCBS);
  }
};

// Credit reversal (group "gEstornoCred").
class TgEstornoCred : public Modelo<TgEstornoCred> {
 public:
  Moeda vIBSEstCred;
  Moeda vCBSEstCred;

  bool operator==(const TgEstornoCred&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vIBSEstCred", s.vIBSEstCred);
    v("vCBSEstCred", s.vCBSEstCred);
  }
};

// Presumed credit of IBS or CBS (groups "gIBSCredPres", "gCBSCredPres").
class TgCredPres : public Modelo<TgCredPres> {
 public:
  Moeda pCredPres;
  Moeda vCredPres;
  Moeda vCredPresCondSus;

  bool operator==(const TgCredPres&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("pCredPres", s.pCredPres);
    v("vCredPres", s.vCredPres);
    v("vCredPresCondSus", s.vCredPresCondSus);
  }
};

// Presumed credit of the operation (group "gCredPresOper"); written when `cCredPres` is given.
class TgCredPresOper : public Modelo<TgCredPresOper> {
 public:
  Moeda vBCCredPres;
  std::string cCredPres;
  TgCredPres gIBSCredPres;
  TgCredPres gCBSCredPres;

  bool operator==(const TgCredPresOper&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCCredPres", s.vBCCredPres);
    v("cCredPres", s.cCredPres);
    v("gIBSCredPres", s.gIBSCredPres);
    v("gCBSCredPres", s.gCBSCredPres);
  }
};

// IBS and CBS of an item (group "IBSCBS"). Present when `CST` is given; of
// the variants gIBSCBS, gIBSCBSMono, gTransfCred and gAjusteCompet the
// document holds at most one: the writer writes the first that has a value.
class TIBSCBS : public Modelo<TIBSCBS> {
 public:
  std::string CST;
  std::string cClassTrib;
  std::string indDoacao;  // kept as written
  TgIBSCBS gIBSCBS;
  TgIBSCBSMono gIBSCBSMono;
  TgTransfCred gTransfCred;
  TgAjusteCompet gAjusteCompet;
  TgEstornoCred gEstornoCred;
  TgCredPresOper gCredPresOper;
  TgCredPresIBSZFM gCredPresIBSZFM;

  bool operator==(const TIBSCBS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CST", s.CST);
    v("cClassTrib", s.cClassTrib);
    v("indDoacao", s.indDoacao);
    v("gIBSCBS", s.gIBSCBS);
    v("gIBSCBSMono", s.gIBSCBSMono);
    v("gTransfCred", s.gTransfCred);
    v("gAjusteCompet", s.gAjusteCompet);
    v("gEstornoCred", s.gEstornoCred);
    v("gCredPresOper", s.gCredPresOper);
    v("gCredPresIBSZFM", s.gCredPresIBSZFM);
  }
};

// Selective tax of an item (group "IS"); present when `CSTIS` is given.
class TIS : public Modelo<TIS> {
 public:
  std::string CSTIS;
  std::string cClassTribIS;
  Moeda vBCIS;
  Moeda pIS;
  Moeda pISEspec;  // package PL_010
  Moeda adRemIS;   // package PL_010e, in its place
  std::string uTrib;
  Moeda qTrib;
  Moeda vIS;

  bool operator==(const TIS&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CSTIS", s.CSTIS);
    v("cClassTribIS", s.cClassTribIS);
    v("vBCIS", s.vBCIS);
    v("pIS", s.pIS);
    v("pISEspec", s.pISEspec);
    v("adRemIS", s.adRemIS);
    v("uTrib", s.uTrib);
    v("qTrib", s.qTrib);
    v("vIS", s.vIS);
  }
};

// State IBS totals (group "gIBSUF" of "IBSCBSTot").
class TgIBSUFTot : public Modelo<TgIBSUFTot> {
 public:
  Moeda vDif;
  Moeda vDevTrib;
  Moeda vIBSUF;

  bool operator==(const TgIBSUFTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vDif", s.vDif);
    v("vDevTrib", s.vDevTrib);
    v("vIBSUF", s.vIBSUF);
  }
};

// Municipal IBS totals (group "gIBSMun" of "IBSCBSTot").
class TgIBSMunTot : public Modelo<TgIBSMunTot> {
 public:
  Moeda vDif;
  Moeda vDevTrib;
  Moeda vIBSMun;

  bool operator==(const TgIBSMunTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vDif", s.vDif);
    v("vDevTrib", s.vDevTrib);
    v("vIBSMun", s.vIBSMun);
  }
};

// IBS totals (group "gIBS" of "IBSCBSTot").
class TgIBSTot : public Modelo<TgIBSTot> {
 public:
  TgIBSUFTot gIBSUF;
  TgIBSMunTot gIBSMun;
  Moeda vIBS;
  Moeda vCredPres;
  Moeda vCredPresCondSus;

  bool operator==(const TgIBSTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("gIBSUF", s.gIBSUF);
    v("gIBSMun", s.gIBSMun);
    v("vIBS", s.vIBS);
    v("vCredPres", s.vCredPres);
    v("vCredPresCondSus", s.vCredPresCondSus);
  }
};

// CBS totals (group "gCBS" of "IBSCBSTot").
class TgCBSTot : public Modelo<TgCBSTot> {
 public:
  Moeda vDif;
  Moeda vDevTrib;
  Moeda vCBS;
  Moeda vCredPres;
  Moeda vCredPresCondSus;

  bool operator==(const TgCBSTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vDif", s.vDif);
    v("vDevTrib", s.vDevTrib);
    v("vCBS", s.vCBS);
    v("vCredPres", s.vCredPres);
    v("vCredPresCondSus", s.vCredPresCondSus);
  }
};

// Monophasic totals (group "gMono" of "IBSCBSTot").
class TgMonoTot : public Modelo<TgMonoTot> {
 public:
  Moeda vIBSMono;
  Moeda vCBSMono;
  Moeda vIBSMonoReten;
  Moeda vCBSMonoReten;
  Moeda vIBSMonoRet;
  Moeda vCBSMonoRet;

  bool operator==(const TgMonoTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vIBSMono", s.vIBSMono);
    v("vCBSMono", s.vCBSMono);
    v("vIBSMonoReten", s.vIBSMonoReten);
    v("vCBSMonoReten", s.vCBSMonoReten);
    v("vIBSMonoRet", s.vIBSMonoRet);
    v("vCBSMonoRet", s.vCBSMonoRet);
  }
};

// IBS and CBS totals (group "IBSCBSTot"); written when the document has it
// (`vBCIBSCBS` above zero or an item with IBSCBS).
class TIBSCBSTot : public Modelo<TIBSCBSTot> {
 public:
  Moeda vBCIBSCBS;
  TgIBSTot gIBS;
  TgCBSTot gCBS;
  TgMonoTot gMono;
  TgEstornoCred gEstornoCred;

  bool operator==(const TIBSCBSTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBCIBSCBS", s.vBCIBSCBS);
    v("gIBS", s.gIBS);
    v("gCBS", s.gCBS);
    v("gMono", s.gMono);
    v("gEstornoCred", s.gEstornoCred);
  }
};

// Selective tax totals (group "ISTot").
class TISTot : public Modelo<TISTot> {
 public:
  Moeda vIS;

  bool operator==(const TISTot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vIS", s.vIS);
  }
};
}  // namespace nfe
