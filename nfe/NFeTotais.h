#pragma once
// Document model: totals, transport, billing and payments.
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"
#include "nfe/NFeReforma.h"

namespace nfe {

// ICMS totals (group "ICMSTot"); the fields from `vFCPUFDest` on are layout 4.00.
class TICMSTot : public Modelo<TICMSTot> {
 public:
  Moeda vBC;
  Moeda vICMS;
  Moeda vICMSDeson;
  Moeda vBCST;
  Moeda vST;
  Moeda vProd;
  Moeda vFrete;
  Moeda vSeg;
  Moeda vDesc;
  Moeda vII;
  Moeda vIPI;
  Moeda vPIS;
  Moeda vCOFINS;
  Moeda vOutro;
  Moeda vNF;
  Moeda vTotTrib;
  Moeda vFCPUFDest;
  Moeda vICMSUFDest;
  Moeda vICMSUFRemet;
  Moeda vFCP;
  Moeda vFCPST;
  Moeda vFCPSTRet;
  // A quantity, although typed `Moeda`, so it has the same four decimal places as the amounts:
  // 1500.25 is held as 1500.2500.
  Moeda qBCMono;
  Moeda vICMSMono;
  Moeda qBCMonoReten;
  Moeda vICMSMonoReten;
  Moeda qBCMonoRet;
  Moeda vICMSMonoRet;
  Moeda vIPIDevol;

  // Compares the base and then the members in declaration order. A new member joins the comparison
  // by itself, while `Campos` must be extended by hand.
  bool operator==(const TICMSTot&) const = default;
  // `S` is deduced, so one list serves both a const object being read and a mutable one being
  // filled. A member left out here still counts in `operator==`, so a copy made through a visitor
  // could compare unequal to its source.
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vBC", s.vBC);
    v("vICMS", s.vICMS);
    v("vICMSDeson", s.vICMSDeson);
    v("vBCST", s.vBCST);
    v("vST", s.vST);
    v("vProd", s.vProd);
    v("vFrete", s.vFrete);
    v("vSeg", s.vSeg);
    v("vDesc", s.vDesc);
    v("vII", s.vII);
    v("vIPI", s.vIPI);
    v("vPIS", s.vPIS);
    v("vCOFINS", s.vCOFINS);
    v("vOutro", s.vOutro);
    v("vNF", s.vNF);
    v("vTotTrib", s.vTotTrib);
    v("vFCPUFDest", s.vFCPUFDest);
    v("vICMSUFDest", s.vICMSUFDest);
    v("vICMSUFRemet", s.vICMSUFRemet);
    v("vFCP", s.vFCP);
    v("vFCPST", s.vFCPST);
    v("vFCPSTRet", s.vFCPSTRet);
    v("qBCMono", s.qBCMono);
    v("vICMSMono", s.vICMSMono);
    v("qBCMonoReten", s.qBCMonoReten);
    v("vICMSMonoReten", s.vICMSMonoReten);
    v("qBCMonoRet", s.qBCMonoRet);
    v("vICMSMonoRet", s.vICMSMonoRet);
    v("vIPIDevol", s.vIPIDevol);
  }
};

// Service tax totals (group "ISSQNtot"); the fields from `dCompet` on are layout 3.10.
class TISSQNtot : public Modelo<TISSQNtot> {
 public:
  Moeda vServ;
  Moeda vBC;
  Moeda vISS;
  Moeda vPIS;
  Moeda vCOFINS;
  // The one date among amounts: a visitor must accept `DataHora` as well as `Moeda`, or
  // instantiating `Campos` with it does not compile.
  DataHora dCompet;
  Moeda vDeducao;
  Moeda vOutro;
  Moeda vDescIncond;
  Moeda vDescCond;
  Moeda vISSRet;
  // The braces value-initialise the member, so a new object does not start with an indeterminate
  // value and two new objects can be compared.
  TRegTribISSQN cRegTrib{};

  bool operator==(const TISSQNtot&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vServ", s.vServ);
    v("vBC", s.vBC);
    v("vISS", s.vISS);
    v("vPIS", s.vPIS);
    v("vCOFINS", s.vCOFINS);
    v("dCompet", s.dCompet);
    v("vDeducao", s.vDeducao);
    v("vOutro", s.vOutro);
    v("vDescIncond", s.vDescIncond);
    v("vDescCond", s.vDescCond);
    v("vISSRet", s.vISSRet);
    v("cRegTrib", s.cRegTrib);
  }
};

// Withheld taxes (group "retTrib").
class TretTrib : public Modelo<TretTrib> {
 public:
  Moeda vRetPIS;
  Moeda vRetCOFINS;
  Moeda vRetCSLL;
  // A base, not a withheld tax, as is `vBCRetPrev`. Adding up the whole group would be wrong: with
  // a base of 1000.00 and `vIRRF` of 15.00, the tax withheld is 15.00, not 1015.00.
  Moeda vBCIRRF;
  Moeda vIRRF;
  Moeda vBCRetPrev;
  Moeda vRetPrev;

  bool operator==(const TretTrib&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vRetPIS", s.vRetPIS);
    v("vRetCOFINS", s.vRetCOFINS);
    v("vRetCSLL", s.vRetCSLL);
    v("vBCIRRF", s.vBCIRRF);
    v("vIRRF", s.vIRRF);
    v("vBCRetPrev", s.vBCRetPrev);
    v("vRetPrev", s.vRetPrev);
  }
};

// Totals (group "total"); `ISTot`, `IBSCBSTot` and `vNFTot` (the total with the
// taxes charged outside the price, written when above zero) are layout 4.00.
class TTotal : public Modelo<TTotal> {
 public:
  // The groups are held directly, not through pointers, so each exists in every `TTotal`. A group
  // the document lacks shows only through the values of its fields.
  TICMSTot ICMSTot;
  TISSQNtot ISSQNtot;
  TretTrib retTrib;
  TISTot ISTot;
  TIBSCBSTot IBSCBSTot;
  // Stored separately from `ICMSTot.vNF` and not derived from it. With `vNF` at 1000.00 and 10.00
  // of taxes outside the price, the filling code has to put 1010.00 here.
  Moeda vNFTot;

  bool operator==(const TTotal&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("ICMSTot", s.ICMSTot);
    v("ISSQNtot", s.ISSQNtot);
    v("retTrib", s.retTrib);
    v("ISTot", s.ISTot);
    v("IBSCBSTot", s.IBSCBSTot);
    v("vNFTot", s.vNFTot);
  }
};

// Carrier (group "transporta"); `CNPJCPF` holds "CNPJ" or "CPF".
class TTransporta : public Modelo<TTransporta> {
 public:
  // No flag tells which of the two it is; the length does, 14 characters for a CNPJ and 11 for a
  // CPF. The visitor gets the name "CNPJCPF", which is not an element name, so a writer must
  // choose the element itself.
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  std::string xEnder;
  std::string xMun;
  std::string UF;

  bool operator==(const TTransporta&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
    v("xNome", s.xNome);
    v("IE", s.IE);
    v("xEnder", s.xEnder);
    v("xMun", s.xMun);
    v("UF", s.UF);
  }
};

// ICMS withheld on transport (group "retTransp").
class TretTransp : public Modelo<TretTransp> {
 public:
  Moeda vServ;
  Moeda vBCRet;
  // A percentage, not a fraction: 12% is 12.0000, and on a `vBCRet` of 500.00 it gives a
  // `vICMSRet` of 60.00.
  Moeda pICMSRet;
  Moeda vICMSRet;
  std::string CFOP;
  // Starts at 0, which is no municipality code and so can stand for "not given".
  int cMunFG = 0;

  bool operator==(const TretTransp&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("vServ", s.vServ);
    v("vBCRet", s.vBCRet);
    v("pICMSRet", s.pICMSRet);
    v("vICMSRet", s.vICMSRet);
    v("CFOP", s.CFOP);
    v("cMunFG", s.cMunFG);
  }
};

// Transport vehicle (group "veicTransp").
class TveicTransp : public Modelo<TveicTransp> {
 public:
  std::string placa;
  std::string UF;
  std::string RNTC;

  bool operator==(const TveicTransp&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("placa", s.placa);
    v("UF", s.UF);
    v("RNTC", s.RNTC);
  }
};

// Trailer (group "reboque").
class TreboqueCollectionItem : public Modelo<TreboqueCollectionItem> {
 public:
  std::string placa;
  std::string UF;
  std::string RNTC;

  bool operator==(const TreboqueCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("placa", s.placa);
    v("UF", s.UF);
    v("RNTC", s.RNTC);
  }
};
using TreboqueCollection = Colecao<TreboqueCollectionItem>;

// Seal of a volume (group "lacres").
class TLacresCollectionItem : public Modelo<TLacresCollectionItem> {
 public:
  std::string nLacre;

  bool operator==(const TLacresCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nLacre", s.nLacre);
  }
};
using TLacresCollection = Colecao<TLacresCollectionItem>;

// Volumes (group "vol").
class TVolCollectionItem : public Modelo<TVolCollectionItem> {
 public:
  // Whole volumes only. An unset count and a count of 0 look the same.
  int qVol = 0;
  std::string esp;
  std::string marca;
  std::string nVol;
  Moeda pesoL;
  Moeda pesoB;
  // A list inside a list item: each volume keeps its own seals, so a visitor has to handle
  // collections recursively.
  TLacresCollection Lacres;

  bool operator==(const TVolCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qVol", s.qVol);
    v("esp", s.esp);
    v("marca", s.marca);
    v("nVol", s.nVol);
    v("pesoL", s.pesoL);
    v("pesoB", s.pesoB);
    v("Lacres", s.Lacres);
  }
};
using TVolCollection = Colecao<TVolCollectionItem>;

// Transport (group "transp").
class TTransp : public Modelo<TTransp> {
 public:
  // A new object holds the type's value-initialised value, which cannot be told from the same
  // value set on purpose.
  TModalidadeFrete modFrete{};
  TTransporta Transporta;
  TretTransp retTransp;
  TveicTransp veicTransp;
  TVolCollection Vol;
  TreboqueCollection Reboque;
  std::string vagao;
  std::string balsa;

  bool operator==(const TTransp&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("modFrete", s.modFrete);
    // The names passed are those of the members, capitals included: "Transporta" here, while the
    // group is "transporta". Code that matches element names must allow for this.
    v("Transporta", s.Transporta);
    v("retTransp", s.retTransp);
    v("veicTransp", s.veicTransp);
    v("Vol", s.Vol);
    v("Reboque", s.Reboque);
    v("vagao", s.vagao);
    v("balsa", s.balsa);
  }
};

// Invoice of the billing (group "fat").
class TFat : public Modelo<TFat> {
 public:
  std::string nFat;
  Moeda vOrig;
  Moeda vDesc;
  // Stored as given, not computed: `vOrig` 1000.00 less `vDesc` 50.00 should arrive here as
  // 950.00.
  Moeda vLiq;

  bool operator==(const TFat&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nFat", s.nFat);
    v("vOrig", s.vOrig);
    v("vDesc", s.vDesc);
    v("vLiq", s.vLiq);
  }
};

// Instalment (group "dup").
class TDupCollectionItem : public Modelo<TDupCollectionItem> {
 public:
  std::string nDup;
  DataHora dVenc;
  Moeda vDup;

  bool operator==(const TDupCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nDup", s.nDup);
    v("dVenc", s.dVenc);
    v("vDup", s.vDup);
  }
};
using TDupCollection = Colecao<TDupCollectionItem>;

// Billing (group "cobr").
class TCobr : public Modelo<TCobr> {
 public:
  TFat Fat;
  // Independent of `Fat`: nothing compares the sum of the `vDup` values with `vLiq`.
  TDupCollection Dup;

  bool operator==(const TCobr&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("Fat", s.Fat);
    v("Dup", s.Dup);
  }
};

// Payment: a group "pag" of layout 3.10, or a "detPag" of layout 4.00. `CNPJ`,
// `tBand` and `cAut` (and in 4.00 `tpIntegra`, `CNPJReceb` and `idTermPag`) come
// from "card", written when `CNPJ` or `tpIntegra` is given; the fields from
// `indPag` on are layout 4.00. A 4.00 code of form or brand that has no value
// here (the layout allows any two digits) is kept as written in
// `tPagCodigo` / `tBandCodigo`, the value then fpOutro / bcOutros.
class TpagCollectionItem : public Modelo<TpagCollectionItem> {
 public:
  TFormaPagamento tPag{};
  std::string tPagCodigo;
  std::string tBandCodigo;
  Moeda vPag;
  // Belongs to "card"; `CNPJPag` and `CNPJReceb` are separate fields. As the presence of "card"
  // hangs on this field or `tpIntegra`, setting only `tBand` or `cAut` does not get them written.
  std::string CNPJ;
  TBandeiraCartao tBand{};
  std::string cAut;
  TindPag indPag{};
  std::string xPag;
  DataHora dPag;
  std::string CNPJPag;
  std::string UFPag;
  TtpIntegra tpIntegra{};
  std::string CNPJReceb;
  std::string idTermPag;

  bool operator==(const TpagCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tPag", s.tPag);
    v("tPagCodigo", s.tPagCodigo);
    v("vPag", s.vPag);
    v("CNPJ", s.CNPJ);
    v("tBand", s.tBand);
    v("tBandCodigo", s.tBandCodigo);
    v("cAut", s.cAut);
    v("indPag", s.indPag);
    v("xPag", s.xPag);
    v("dPag", s.dPag);
    v("CNPJPag", s.CNPJPag);
    v("UFPag", s.UFPag);
    v("tpIntegra", s.tpIntegra);
    v("CNPJReceb", s.CNPJReceb);
    v("idTermPag", s.idTermPag);
  }
};
using TpagCollection = Colecao<TpagCollectionItem>;

// Intermediary of the sale (group "infIntermed", layout 4.00).
class TinfIntermed : public Modelo<TinfIntermed> {
 public:
  std::string CNPJ;
  std::string idCadIntTran;

  bool operator==(const TinfIntermed&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    // The same name is passed for other groups, such as a payment, so a visitor must tell them
    // apart by the enclosing group.
    v("CNPJ", s.CNPJ);
    v("idCadIntTran", s.idCadIntTran);
  }
};

// Technical party responsible for the issuing system (group "infRespTec",
// layout 4.00).
class TinfRespTec : public Modelo<TinfRespTec> {
 public:
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  std::string idCSRT;
  std::string hashCSRT;

  bool operator==(const TinfRespTec&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJ", s.CNPJ);
    v("xContato", s.xContato);
    v("email", s.email);
    v("fone", s.fone);
    v("idCSRT", s.idCSRT);
    v("hashCSRT", s.hashCSRT);
  }
};

// The tax authority's request behind an invoice it issues for the taxpayer
// (group "infSolicNFF", layout 4.00).
class TinfSolicNFF : public Modelo<TinfSolicNFF> {
 public:
  std::string xSolic;

  bool operator==(const TinfSolicNFF&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xSolic", s.xSolic);
  }
};

// A pesticide prescription of an agricultural sale (group "agropecuario/defensivo").
class TdefensivoCollectionItem : public Modelo<TdefensivoCollectionItem> {
 public:
  std::string nReceituario;
  std::string CPFRespTec;

  bool operator==(const TdefensivoCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nReceituario", s.nReceituario);
    v("CPFRespTec", s.CPFRespTec);
  }
};
using TdefensivoCollection = Colecao<TdefensivoCollectionItem>;

// The animal or plant transit permit (group "agropecuario/guiaTransito"); codes kept as written.
class TguiaTransito : public Modelo<TguiaTransito> {
 public:
  std::string tpGuia;
  std::string UFGuia;
  std::string serieGuia;
  std::string nGuia;

  bool operator==(const TguiaTransito&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tpGuia", s.tpGuia);
    v("UFGuia", s.UFGuia);
    v("serieGuia", s.serieGuia);
    v("nGuia", s.nGuia);
  }
};

// Agricultural products (group "agropecuario", layout 4.00): prescriptions or a permit.
class Tagropecuario : public Modelo<Tagropecuario> {
 public:
  TdefensivoCollection defensivo;
  TguiaTransito guiaTransito;

  bool operator==(const Tagropecuario&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("defensivo", s.defensivo);
    v("guiaTransito", s.guiaTransito);
  }
};

// The signature and authorisation provider (group "infPAA", tax reform); the
// fields of its "PAASignature" and "RSAKeyValue" are kept here by tag.
class TinfPAA : public Modelo<TinfPAA> {
 public:
  std::string CNPJPAA;
  std::string SignatureValue;
  std::string Modulus;
  std::string Exponent;

  bool operator==(const TinfPAA&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJPAA", s.CNPJPAA);
    v("SignatureValue", s.SignatureValue);
    v("Modulus", s.Modulus);
    v("Exponent", s.Exponent);
  }
};

// What an NFC-e adds after "infNFe" (group "infNFeSupl"): its QR code text
// and the address where the key can be looked up.
class TinfNFeSupl : public Modelo<TinfNFeSupl> {
 public:
  std::string qrCode;
  std::string urlChave;

  bool operator==(const TinfNFeSupl&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("qrCode", s.qrCode);
    v("urlChave", s.urlChave);
  }
};

}  // namespace nfe
