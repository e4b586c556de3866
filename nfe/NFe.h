#pragma once
// The NF-e document model: one TNFe per electronic invoice (model 55 NF-e or
// model 65 NFC-e, layouts 2.00, 3.10 and 4.00 with the tax reform groups), a tree of plain value classes named
// after the layout's groups and tags. Conventions shared by every class (value
// semantics, Assign, ==, Visitar) are in nfe/ModeloNFe.h.
//
// The model validates and computes nothing beyond TInfNFe::Versao/VersaoStr and
// TveicProd::CombDescricao.

#include <string>

#include "nfe/ModeloNFe.h"
#include "nfe/NFeComplementos.h"
#include "nfe/NFeIdentificacao.h"
#include "nfe/NFeImposto.h"
#include "nfe/NFeProduto.h"
#include "nfe/NFeTotais.h"

namespace nfe {

// Attributes of the group "infNFe".
//
// `ID` holds the "Id" attribute; after reading, the 44 key characters (digits,
// and the letters of an alphanumeric CNPJ) without the "NFe" prefix. The
// stored version is private because reading it applies a rule: a stored
// value of 0 or less reads as 2.0. Copies take the version
// through that rule (a stored 0 arrives as 2.0), and == compares the versions
// as read. Visitar passes the stored version as a `double` under the name
// "Versao", so a visitor can both dump and fill it.
class TInfNFe : public Modelo<TInfNFe> {
 public:
  std::string ID;

  TInfNFe() = default;
  TInfNFe(const TInfNFe& o) : ID(o.ID), versao_(o.Versao()) {}
  TInfNFe& operator=(const TInfNFe& o) {
    ID = o.ID;
    versao_ = o.Versao();
    return *this;
  }

  // The "versao" attribute as a number (2.0, 3.0, 3.1, 4.0): the stored value when
  // greater than 0, 2.0 otherwise. At 3.0 or more the document uses layout 3.10,
  // at 4.0 or more layout 4.00.
  double Versao() const noexcept { return versao_ > 0 ? versao_ : 2.0; }
  void Versao(double versao) noexcept { versao_ = versao; }
  // The attribute as written into XML: versao="3.10" (two decimals, point as
  // decimal mark whatever the machine's locale).
  std::string VersaoStr() const;

  friend bool operator==(const TInfNFe& a, const TInfNFe& b) {
    return a.ID == b.ID && a.Versao() == b.Versao();
  }

  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("ID", s.ID);
    v("Versao", s.versao_);
  }

 private:
  double versao_ = 0;
};

// Root of the document. A new TNFe has version 0 (read as 2.00), both
// addresses of issuer and recipient set to "BRASIL", 1058 and "SEM NUMERO",
// Emit.CRT = crtRegimeNormal, no items and an empty procNFe.nProt.
class TNFe : public Modelo<TNFe> {
 public:
  TInfNFe infNFe;
  TIde Ide;
  TEmit Emit;
  TAvulsa Avulsa;
  TDest Dest;
  TRetirada Retirada;
  TEntrega Entrega;
  TautXMLCollection autXML;
  TDetCollection Det;
  TTotal Total;
  TTransp Transp;
  TCobr Cobr;
  TpagCollection pag;  // "pag" (3.10) or "pag/detPag" (4.00)
  Moeda vTroco;        // "pag/vTroco" (4.00)
  TinfIntermed infIntermed;
  TInfAdic InfAdic;
  TExporta exporta;
  TCompra compra;
  TCana cana;
  TinfRespTec infRespTec;
  TinfSolicNFF infSolicNFF;
  Tagropecuario agropecuario;
  TinfPAA infPAA;
  TinfNFeSupl infNFeSupl;
  TSignature signature;
  TProcNFe procNFe;  // "protNFe" of a document that came inside "nfeProc"

  TNFe();

  bool operator==(const TNFe&) const = default;

  template <class S, class V>
  static void Campos(S& s, V& v) {
    v("infNFe", s.infNFe);
    v("Ide", s.Ide);
    v("Emit", s.Emit);
    v("Avulsa", s.Avulsa);
    v("Dest", s.Dest);
    v("Retirada", s.Retirada);
    v("Entrega", s.Entrega);
    v("autXML", s.autXML);
    v("Det", s.Det);
    v("Total", s.Total);
    v("Transp", s.Transp);
    v("Cobr", s.Cobr);
    v("pag", s.pag);
    v("vTroco", s.vTroco);
    v("infIntermed", s.infIntermed);
    v("InfAdic", s.InfAdic);
    v("exporta", s.exporta);
    v("compra", s.compra);
    v("cana", s.cana);
    v("infRespTec", s.infRespTec);
    v("infSolicNFF", s.infSolicNFF);
    v("agropecuario", s.agropecuario);
    v("infPAA", s.infPAA);
    v("infNFeSupl", s.infNFeSupl);
    v("signature", s.signature);
    v("procNFe", s.procNFe);
  }
};

}  // namespace nfe
