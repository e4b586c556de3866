#pragma once
// The document reader: fills a TNFe from the text of one NF-e document (an
// "NFe" element, possibly inside "nfeProc" with its "protNFe"), group after
// group in a fixed order, with the tag reader. Layouts 2.00, 3.10 and 4.00 (a
// "versao" of 3.0 or more reads the 3.10 tags, of 4.0 or more also those that
// layout 4.00 and the tax reform package add).
//
// What it absorbs: a missing group leaves its fields as they were; inside a
// present group a missing tag reads as empty, zero or the zero date, and an
// unknown code as its table's fallback value.

#include <memory>

#include "nfe/Leitor.h"
#include "nfe/Localidade.h"
#include "nfe/NFe.h"

namespace nfe {

namespace leitura {
class SeparadorDeItens;
}

class TNFeR {
 public:
  // Reads into `nfe`, which must outlive the reader; decimals are read with
  // the decimal separator of `localidade`.
  explicit TNFeR(TNFe& nfe, const Localidade& localidade = Localidade::Sistema());
  ~TNFeR();
  TNFeR(const TNFeR&) = delete;
  TNFeR& operator=(const TNFeR&) = delete;

  // The caller puts the document's text into Leitor before calling
  // LerDocumento.
  TLeitor Leitor;
  TNFe& NFe;

  // Reads the text of Leitor into NFe and returns true; on return Leitor's
  // text is the document's text again. Fields are written as they are read;
  // the document is not cleared first. Raises:
  // - Erro "Não encontrei o atributo: Id" when the "Id" attribute holds no
  //   digit (only infNFe.ID has been stored);
  // - Erro "Não encontrei o atributo: versao" when "versao" is missing or not
  //   a number (infNFe.ID and infNFe.Versao -1 stored);
  // - ErroConversao for a malformed date or time, an item number that is not
  //   a whole number (or quoted otherwise than "versao"), a "cMunFG" of
  //   "retTransp" or a "dia" of "forDia" that is not a whole number, a
  //   decimal too large for a currency field, or a malformed character
  //   reference. The document keeps what was stored before the error.
  bool LerDocumento();

 private:
  void LerIdentificacao();
  void LerEmitenteEDestinatario();
  void LerItens();
  void LerProduto(TProd& prod);
  void LerImpostos(TDetCollectionItem& det);
  void LerICMS40(TICMS& icms);
  void LerItem40(TDetCollectionItem& det);
  void LerReforma(TImposto& imp);
  void LerTotaisReforma();
  void LerPagamentos40();
  void LerFinalDoInfNFe40();
  void LerTotaisETransporte();
  void LerCobrancaEDemais();

  // Reads of one field of the current group by value kind.
  Moeda Decimal(std::string_view tag) const;
  template <class E>
  E Codigo(std::string_view tag) const;
  bool Versao3() const { return NFe.infNFe.Versao() >= 3.0; }
  bool Versao4() const { return NFe.infNFe.Versao() >= 4.0 - 1e-9; }

  Localidade localidade_;
  std::unique_ptr<leitura::SeparadorDeItens> separador_;  // the items, cut out before the first read
  TLeitor::TextoCompartilhado secao_;                     // their section, shared by the item reads
  char aspas_ = '"';  // the quote character of the document's "versao"
};

template <class E>
E TNFeR::Codigo(std::string_view tag) const {
  return CodigoParaEnumerado<E>(Leitor.LerTexto(tag));
}

}  // namespace nfe
