#pragma once
// Document model: identification, referenced documents, issuer, issuing tax
// office, recipient, pick-up and delivery places, authorised parties.
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"

namespace nfe {

// Referenced model 1/1A paper invoice (group "refNF").
class TRefNF : public Modelo<TRefNF> {
 public:
  int cUF = 0;
  std::string AAMM;
  std::string CNPJ;
  int modelo = 0;
  int serie = 0;
  int nNF = 0;

  bool operator==(const TRefNF&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cUF", s.cUF);
    v("AAMM", s.AAMM);
    v("CNPJ", s.CNPJ);
    v("modelo", s.modelo);
    v("serie", s.serie);
    v("nNF", s.nNF);
  }
};

// Referenced rural producer invoice (group "refNFP"); `CNPJCPF` holds "CNPJ" or "CPF", `modelo` the tag
// "mod".
class TRefNFP : public Modelo<TRefNFP> {
 public:
  int cUF = 0;
  std::string AAMM;
  std::string CNPJCPF;
  std::string IE;
  std::string modelo;
  int serie = 0;
  int nNF = 0;

  bool operator==(const TRefNFP&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cUF", s.cUF);
    v("AAMM", s.AAMM);
    v("CNPJCPF", s.CNPJCPF);
    v("IE", s.IE);
    v("modelo", s.modelo);
    v("serie", s.serie);
    v("nNF", s.nNF);
  }
};

// Referenced fiscal coupon (group "refECF"); `modelo` holds the tag "mod".
class TRefECF : public Modelo<TRefECF> {
 public:
  TECFModRef modelo{};
  std::string nECF;
  std::string nCOO;

  bool operator==(const TRefECF&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("modelo", s.modelo);
    v("nECF", s.nECF);
    v("nCOO", s.nCOO);
  }
};

// One referenced document (group "NFref").
class TNFrefCollectionItem : public Modelo<TNFrefCollectionItem> {
 public:
  std::string refNFe;
  std::string refNFeSig;  // tax reform: the key of a referenced document kept secret
  std::string refCTe;
  TRefNF RefNF;
  TRefNFP RefNFP;
  TRefECF RefECF;

  bool operator==(const TNFrefCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("refNFe", s.refNFe);
    v("refNFeSig", s.refNFeSig);
    v("refCTe", s.refCTe);
    v("RefNF", s.RefNF);
    v("RefNFP", s.RefNFP);
    v("RefECF", s.RefECF);
  }
};
using TNFrefCollection = Colecao<TNFrefCollectionItem>;

// A key of an earlier document of a government purchase (group "gCompraGov").
class TrefDFeAntCollectionItem : public Modelo<TrefDFeAntCollectionItem> {
 public:
  std::string refDFeAnt;

  bool operator==(const TrefDFeAntCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("refDFeAnt", s.refDFeAnt);
  }
};
using TrefDFeAntCollection = Colecao<TrefDFeAntCollectionItem>;

// Government purchase (group "ide/gCompraGov", tax reform). The codes are
// kept as written.
class TgCompraGov : public Modelo<TgCompraGov> {
 public:
  std::string tpEnteGov;
  Moeda pRedutor;
  std::string tpOperGov;
  TrefDFeAntCollection refDFeAnt;  // package PL_010e

  bool operator==(const TgCompraGov&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("tpEnteGov", s.tpEnteGov);
    v("pRedutor", s.pRedutor);
    v("tpOperGov", s.tpOperGov);
    v("refDFeAnt", s.refDFeAnt);
  }
};

// The key of an advance-payment invoice (group "ide/gPagAntecipado").
class TgPagAntecipadoCollectionItem : public Modelo<TgPagAntecipadoCollectionItem> {
 public:
  std::string refNFe;

  bool operator==(const TgPagAntecipadoCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("refNFe", s.refNFe);
  }
};
using TgPagAntecipadoCollection = Colecao<TgPagAntecipadoCollectionItem>;

// Identification (group "ide"). `modelo` holds the tag "mod"; `dEmi` and `dSaiEnt`
// hold "dEmi"/"dSaiEnt" (2.00) or "dhEmi"/"dhSaiEnt" (3.10 and 4.00); `hSaiEnt` is a
// time only (2.00). `refNFP` is not read or written as XML: the per-item `RefNFP` is.
// `indPag` is not in layout 4.00 (each detPag has its own); `dPrevEntrega`,
// `cMunFGIBS` and `indIntermed` are layout 4.00 only.
class TIde : public Modelo<TIde> {
 public:
  int cUF = 0;
  int cNF = 0;
  std::string natOp;
  TIndicadorPagamento indPag{};
  int modelo = 0;
  int serie = 0;
  int nNF = 0;
  DataHora dEmi;
  DataHora dSaiEnt;
  DataHora hSaiEnt;
  DataHora dPrevEntrega;
  TTipoNFe tpNF{};
  TDestinoOperacao idDest{};
  int cMunFG = 0;
  int cMunFGIBS = 0;
  TNFrefCollection NFref;
  TRefNFP refNFP;
  TTipoImpressao tpImp{};
  TTipoEmissao tpEmis{};
  int cDV = 0;
  TTipoAmbiente tpAmb{};
  TFinalidadeNFe finNFe{};
  TConsumidorFinal indFinal{};
  TPresencaComprador indPres{};
  TindIntermed indIntermed{};
  std::string tpNFDebito;   // codes "01".."08" (tax reform), kept as written
  std::string tpNFCredito;  // codes "01".."06"
  std::string cIndOp;       // package PL_010e
  TProcessoEmissao procEmi{};
  std::string verProc;
  DataHora dhCont;
  std::string xJust;
  TgCompraGov gCompraGov;
  TgPagAntecipadoCollection gPagAntecipado;

  bool operator==(const TIde&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("cUF", s.cUF);
    v("cNF", s.cNF);
    v("natOp", s.natOp);
    v("indPag", s.indPag);
    v("modelo", s.modelo);
    v("serie", s.serie);
    v("nNF", s.nNF);
    v("dEmi", s.dEmi);
    v("dSaiEnt", s.dSaiEnt);
    v("hSaiEnt", s.hSaiEnt);
    v("dPrevEntrega", s.dPrevEntrega);
    v("tpNF", s.tpNF);
    v("idDest", s.idDest);
    v("cMunFG", s.cMunFG);
    v("cMunFGIBS", s.cMunFGIBS);
    v("NFref", s.NFref);
    v("refNFP", s.refNFP);
    v("tpImp", s.tpImp);
    v("tpEmis", s.tpEmis);
    v("cDV", s.cDV);
    v("tpAmb", s.tpAmb);
    v("finNFe", s.finNFe);
    v("indFinal", s.indFinal);
    v("indPres", s.indPres);
    v("indIntermed", s.indIntermed);
    v("tpNFDebito", s.tpNFDebito);
    v("tpNFCredito", s.tpNFCredito);
    v("cIndOp", s.cIndOp);
    v("procEmi", s.procEmi);
    v("verProc", s.verProc);
    v("dhCont", s.dhCont);
    v("xJust", s.xJust);
    v("gCompraGov", s.gCompraGov);
    v("gPagAntecipado", s.gPagAntecipado);
  }
};

// Issuer address (group "enderEmit"). The defaults BRASIL/1058/"SEM NUMERO" are set by TNFe.
class TenderEmit : public Modelo<TenderEmit> {
 public:
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;
  std::string xPais;
  std::string fone;

  bool operator==(const TenderEmit&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xLgr", s.xLgr);
    v("nro", s.nro);
    v("xCpl", s.xCpl);
    v("xBairro", s.xBairro);
    v("cMun", s.cMun);
    v("xMun", s.xMun);
    v("UF", s.UF);
    v("CEP", s.CEP);
    v("cPais", s.cPais);
    v("xPais", s.xPais);
    v("fone", s.fone);
  }
};

// Issuer (group "emit"); `CNPJCPF` holds "CNPJ" or "CPF", whichever is present.
class TEmit : public Modelo<TEmit> {
 public:
  std::string CNPJCPF;
  std::string xNome;
  std::string xFant;
  TenderEmit EnderEmit;
  std::string IE;
  std::string IEST;
  std::string IM;
  std::string CNAE;
  TCRT CRT = TCRT::crtRegimeNormal;
  std::string ISUFEmit;  // package PL_010e

  bool operator==(const TEmit&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
    v("xNome", s.xNome);
    v("xFant", s.xFant);
    v("EnderEmit", s.EnderEmit);
    v("IE", s.IE);
    v("IEST", s.IEST);
    v("IM", s.IM);
    v("CNAE", s.CNAE);
    v("CRT", s.CRT);
    v("ISUFEmit", s.ISUFEmit);
  }
};

// Issuing tax office (group "avulsa").
class TAvulsa : public Modelo<TAvulsa> {
 public:
  std::string CNPJ;
  std::string xOrgao;
  std::string matr;
  std::string xAgente;
  std::string fone;
  std::string UF;
  std::string nDAR;
  DataHora dEmi;
  Moeda vDAR;
  std::string repEmi;
  DataHora dPag;

  bool operator==(const TAvulsa&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJ", s.CNPJ);
    v("xOrgao", s.xOrgao);
    v("matr", s.matr);
    v("xAgente", s.xAgente);
    v("fone", s.fone);
    v("UF", s.UF);
    v("nDAR", s.nDAR);
    v("dEmi", s.dEmi);
    v("vDAR", s.vDAR);
    v("repEmi", s.repEmi);
    v("dPag", s.dPag);
  }
};

// Recipient address (group "enderDest"). The defaults BRASIL/1058/"SEM NUMERO" are set by TNFe.
class TenderDest : public Modelo<TenderDest> {
 public:
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;
  std::string xPais;
  std::string fone;

  bool operator==(const TenderDest&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xLgr", s.xLgr);
    v("nro", s.nro);
    v("xCpl", s.xCpl);
    v("xBairro", s.xBairro);
    v("cMun", s.cMun);
    v("xMun", s.xMun);
    v("UF", s.UF);
    v("CEP", s.CEP);
    v("cPais", s.cPais);
    v("xPais", s.xPais);
    v("fone", s.fone);
  }
};

// Recipient (group "dest"); `CNPJCPF` holds "CNPJ" or "CPF", `Email` the tag "email".
class TDest : public Modelo<TDest> {
 public:
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string xNome;
  TenderDest EnderDest;
  TindIEDest indIEDest{};
  std::string IE;
  std::string ISUF;
  std::string IM;
  std::string Email;

  bool operator==(const TDest&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
    v("idEstrangeiro", s.idEstrangeiro);
    v("xNome", s.xNome);
    v("EnderDest", s.EnderDest);
    v("indIEDest", s.indIEDest);
    v("IE", s.IE);
    v("ISUF", s.ISUF);
    v("IM", s.IM);
    v("Email", s.Email);
  }
};

// Pick-up place (group "retirada"); `CNPJCPF` holds "CNPJ" or "CPF".
class TRetirada : public Modelo<TRetirada> {
 public:
  std::string CNPJCPF;
  std::string xNome;  // layout 4.00, like CEP to IE below
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  std::string CEP;
  int cPais = 0;
  std::string xPais;
  std::string fone;
  std::string email;
  std::string IE;

  bool operator==(const TRetirada&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
    v("xNome", s.xNome);
    v("xLgr", s.xLgr);
    v("nro", s.nro);
    v("xCpl", s.xCpl);
    v("xBairro", s.xBairro);
    v("cMun", s.cMun);
    v("xMun", s.xMun);
    v("UF", s.UF);
    v("CEP", s.CEP);
    v("cPais", s.cPais);
    v("xPais", s.xPais);
    v("fone", s.fone);
    v("email", s.email);
    v("IE", s.IE);
  }
};

// Delivery place (group "entrega"); `CNPJCPF` holds "CNPJ" or "CPF".
class TEntrega : public Modelo<TEntrega> {
 public:
  std::string CNPJCPF;
  std::string xNome;  // layout 4.00, like CEP to IE below
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  std::string CEP;
  int cPais = 0;
  std::string xPais;
  std::string fone;
  std::string email;
  std::string IE;

  bool operator==(const TEntrega&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
    v("xNome", s.xNome);
    v("xLgr", s.xLgr);
    v("nro", s.nro);
    v("xCpl", s.xCpl);
    v("xBairro", s.xBairro);
    v("cMun", s.cMun);
    v("xMun", s.xMun);
    v("UF", s.UF);
    v("CEP", s.CEP);
    v("cPais", s.cPais);
    v("xPais", s.xPais);
    v("fone", s.fone);
    v("email", s.email);
    v("IE", s.IE);
  }
};

// Party authorised to obtain the XML (group "autXML").
class TautXMLCollectionItem : public Modelo<TautXMLCollectionItem> {
 public:
  std::string CNPJCPF;

  bool operator==(const TautXMLCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("CNPJCPF", s.CNPJCPF);
  }
};
using TautXMLCollection = Colecao<TautXMLCollectionItem>;

}  // namespace nfe
