#pragma once
// Document model: additional information, export, purchase, sugar cane, the
// signature's values and the authorisation protocol.
// Included through nfe/NFe.h; conventions in nfe/ModeloNFe.h.

#include "nfe/ModeloNFe.h"

namespace nfe {

// Observation for the taxpayer (group "obsCont"); `xCampo` is its attribute.
class TobsContCollectionItem : public Modelo<TobsContCollectionItem> {
 public:
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsContCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xCampo", s.xCampo);
    v("xTexto", s.xTexto);
  }
};
using TobsContCollection = Colecao<TobsContCollectionItem>;

// Observation for the tax office (group "obsFisco"); `xCampo` is its attribute.
class TobsFiscoCollectionItem : public Modelo<TobsFiscoCollectionItem> {
 public:
  std::string xCampo;
  std::string xTexto;

  bool operator==(const TobsFiscoCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xCampo", s.xCampo);
    v("xTexto", s.xTexto);
  }
};
using TobsFiscoCollection = Colecao<TobsFiscoCollectionItem>;

// Referenced process (group "procRef").
class TprocRefCollectionItem : public Modelo<TprocRefCollectionItem> {
 public:
  std::string nProc;
  TIndicadorProcesso indProc{};
  std::string tpAto;  // layout 4.00: the kind of concession act, kept as written

  bool operator==(const TprocRefCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("nProc", s.nProc);
    v("indProc", s.indProc);
    v("tpAto", s.tpAto);
  }
};
using TprocRefCollection = Colecao<TprocRefCollectionItem>;

// Additional information (group "infAdic").
class TInfAdic : public Modelo<TInfAdic> {
 public:
  std::string infAdFisco;
  std::string infCpl;
  TobsContCollection obsCont;
  TobsFiscoCollection obsFisco;
  TprocRefCollection procRef;

  bool operator==(const TInfAdic&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("infAdFisco", s.infAdFisco);
    v("infCpl", s.infCpl);
    v("obsCont", s.obsCont);
    v("obsFisco", s.obsFisco);
    v("procRef", s.procRef);
  }
};

// Export (group "exporta"); `UFembarq` holds "UFEmbarq".
class TExporta : public Modelo<TExporta> {
 public:
  std::string UFembarq;
  std::string xLocEmbarq;
  std::string UFSaidaPais;
  std::string xLocExporta;
  std::string xLocDespacho;

  bool operator==(const TExporta&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("UFembarq", s.UFembarq);
    v("xLocEmbarq", s.xLocEmbarq);
    v("UFSaidaPais", s.UFSaidaPais);
    v("xLocExporta", s.xLocExporta);
    v("xLocDespacho", s.xLocDespacho);
  }
};

// Purchase (group "compra").
class TCompra : public Modelo<TCompra> {
 public:
  std::string xNEmp;
  std::string xPed;
  std::string xCont;

  bool operator==(const TCompra&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xNEmp", s.xNEmp);
    v("xPed", s.xPed);
    v("xCont", s.xCont);
  }
};

// Daily supply of sugar cane (group "forDia"); `dia` is its attribute.
class TForDiaCollectionItem : public Modelo<TForDiaCollectionItem> {
 public:
  int dia = 0;
  Moeda qtde;

  bool operator==(const TForDiaCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("dia", s.dia);
    v("qtde", s.qtde);
  }
};
using TForDiaCollection = Colecao<TForDiaCollectionItem>;

// Deduction (group "deduc").
class TDeducCollectionItem : public Modelo<TDeducCollectionItem> {
 public:
  std::string xDed;
  Moeda vDed;

  bool operator==(const TDeducCollectionItem&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("xDed", s.xDed);
    v("vDed", s.vDed);
  }
};
using TDeducCollection = Colecao<TDeducCollectionItem>;

// Sugar cane supply (group "cana").
class TCana : public Modelo<TCana> {
 public:
  std::string safra;
  std::string ref;
  TForDiaCollection fordia;
  double qTotMes = 0;
  double qTotAnt = 0;
  double qTotGer = 0;
  TDeducCollection deduc;
  Moeda vFor;
  Moeda vTotDed;
  Moeda vLiqFor;

  bool operator==(const TCana&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("safra", s.safra);
    v("ref", s.ref);
    v("fordia", s.fordia);
    v("qTotMes", s.qTotMes);
    v("qTotAnt", s.qTotAnt);
    v("qTotGer", s.qTotGer);
    v("deduc", s.deduc);
    v("vFor", s.vFor);
    v("vTotDed", s.vTotDed);
    v("vLiqFor", s.vLiqFor);
  }
};

// Values of the enveloped XML signature; `URI` is the attribute of "Reference".
class TSignature : public Modelo<TSignature> {
 public:
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;

  bool operator==(const TSignature&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("URI", s.URI);
    v("DigestValue", s.DigestValue);
    v("SignatureValue", s.SignatureValue);
    v("X509Certificate", s.X509Certificate);
  }
};

// Authorisation protocol ("protNFe"/"infProt") of a document that came inside
// "nfeProc", plus the paths of the files it relates to. An empty `nProt` means
// the document has no protocol.
class TProcNFe : public Modelo<TProcNFe> {
 public:
  std::string Id;  // of "infProt", when the authority gave one
  TTipoAmbiente tpAmb{};
  std::string verAplic;
  std::string chNFe;
  DataHora dhRecbto;
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  std::string Versao;
  std::string PathNFe;
  std::string PathRetConsReciNFe;
  std::string PathRetConsSitNFe;

  bool operator==(const TProcNFe&) const = default;
  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("Id", s.Id);
    v("tpAmb", s.tpAmb);
    v("verAplic", s.verAplic);
    v("chNFe", s.chNFe);
    v("dhRecbto", s.dhRecbto);
    v("nProt", s.nProt);
    v("digVal", s.digVal);
    v("cStat", s.cStat);
    v("xMotivo", s.xMotivo);
    v("Versao", s.Versao);
    v("PathNFe", s.PathNFe);
    v("PathRetConsReciNFe", s.PathRetConsReciNFe);
    v("PathRetConsSitNFe", s.PathRetConsSitNFe);
  }
};

}  // namespace nfe
