// The items of a document ("det" with product and taxes).
#include <cmath>
#include <cstring>
#include <memory>

#include "nfe/Erro.h"
#include "nfe/NFeR.h"
#include "nfe/NFeRInterno.h"
#include "nfe/TextoXML.h"

namespace nfe {
namespace {

// Eleven characters, so kCauda is 10: a start mark cut in two leaves at most ten before the cut.
// The end mark has only six, so the same ten cover it.
constexpr std::string_view kInicioItem = "<det nItem=";
constexpr std::string_view kFimItem = "</det>";
// A start or end of item can straddle the point where an item was cut out of
// the item section by at most this many characters before it.
constexpr std::size_t kCauda = kInicioItem.size() - 1;

// The decimal text, without decimals, of a number read as a decimal.
std::string SemDecimais(double v) {
  // Written as a negated comparison so that NaN is refused too, as are magnitudes from 1e15 up;
  // both give the empty text. Otherwise the value is rounded to the nearest whole number: 1.0
  // gives "1".
  if (!(std::fabs(v) < 1e15)) return "";
  return std::to_string(static_cast<long long>(std::llround(v)));
}

// Puts the reader's text back when the item pass ends, however it ends.
class ArquivoRestaurado {
 public:
  // Must be constructed before the first item replaces the reader's text, as it is the state at
  // this moment that comes back. The reader has to outlive this object.
  explicit ArquivoRestaurado(TLeitor& l) : leitor_(l), guardado_(l.GuardarArquivo()) {}
  // Being in the destructor, this also runs when an item raises, for example on a bad item number,
  // so the caller still finds the whole document in the reader.
  ~ArquivoRestaurado() { leitor_.RestaurarArquivo(guardado_); }
  ArquivoRestaurado(const ArquivoRestaurado&) = delete;
  ArquivoRestaurado& operator=(const ArquivoRestaurado&) = delete;

 private:
  TLeitor& leitor_;
  TLeitor::TextoGuardado guardado_;
};

}  // namespace

namespace leitura {

// The item section is copied once without its CR LF pairs. An item is
// "removed" from it by moving the few characters before it up to its end:
// the section then reads, for every later search, as removing the item would
// leave it, without copying the rest of the section for every item.
SeparadorDeItens::SeparadorDeItens(std::string_view documento) {
  auto secao = std::make_shared<std::string>();
  const std::size_t inicio = Buscar(documento, kInicioItem);
  const std::size_t total = Buscar(documento, "<total");
  // All three conditions count. npos is the largest size, so with "<total" missing the comparison
  // alone would hold and the section would run to the end of the text.
  if (inicio != std::string_view::npos && total != std::string_view::npos && inicio < total) {
    // Positions in the original document, with its CR LF pairs. They do not give the section's
    // length: 1000 characters containing 20 pairs leave Fim() - Inicio() at 1000 and a section of
    // 960.
    inicio_ = inicio;
    fim_ = total;
    const std::string_view trecho = documento.substr(inicio, total - inicio);
    // Written in place: the section is most of a large invoice, and its
    // lines are short.
    secao->resize(trecho.size());
    // The output can never be longer than the input, so the size set above suffices, and the last
    // resize cuts what the removed pairs left over.
    char* saida = secao->data();
    const char* p = trecho.data();
    const char* const fim = p + trecho.size();
    while (p < fim) {
      const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(fim - p));
      const char* corte = cr != nullptr ? static_cast<const char*>(cr) : fim;
      // Only CR followed by LF is dropped; a lone CR is copied with the text before it. For
      // "ab\r\nc" the first turn copies "ab" and skips two characters, the second finds no CR and
      // copies "c". The bounds test comes first so that a CR at the very end does not read past
      // it.
      const bool par = corte + 1 < fim && corte[1] == '\n';
      const std::size_t n = static_cast<std::size_t>(corte - p) + (par || corte == fim ? 0 : 1);
      std::memcpy(saida, p, n);
      saida += n;
      p = corte + (par ? 2 : 1);
    }
    secao->resize(static_cast<std::size_t>(saida - secao->data()));
  }
  // Stored even when there is no section, as an empty string, so the searches can use it without a
  // null test. From here on it is constant, which lets the reader share it while items are being
  // taken.
  secao_ = std::move(secao);
}

char SeparadorDeItens::Em(std::size_t i) const {
  // Maps a position in the joined text to its source. With four carried characters and comeco_ at
  // 200, position 3 is in cauda_ and position 6 is section character 202. There is no range check:
  // the callers keep `i` within the joined length.
  return i < cauda_.size() ? cauda_[i] : (*secao_)[comeco_ + i - cauda_.size()];
}

std::string SeparadorDeItens::Trecho(std::size_t de, std::size_t ate) const {
  // Goes character by character because [de, ate) may begin in the carried characters and end in
  // the section. `de` must not exceed `ate`.
  std::string r;
  r.reserve(ate - de);
  for (std::size_t i = de; i < ate; ++i) r += Em(i);
  return r;
}

std::size_t SeparadorDeItens::Achar(std::string_view padrao) const {
  // Length of the joined text. It bounds the starts tried below, so a comparison never runs past
  // the section's end.
  const std::size_t tamanho = cauda_.size() + (secao_->size() - comeco_);
  // Starting among the carried characters (only after an odd text).
  for (std::size_t i = 0; i < cauda_.size() && i + padrao.size() <= tamanho; ++i) {
    std::size_t k = 0;
    while (k < padrao.size() && Em(i + k) == padrao[k]) ++k;
    if (k == padrao.size()) return i;
  }
  // A match that starts in the section lies wholly inside it, so the plain search will do. The hit
  // is converted to a joined position: with ten carried characters and comeco_ at 200, a hit at
  // 250 returns 60.
  const std::size_t p = Buscar(*secao_, padrao, comeco_);
  return p == std::string_view::npos ? p : cauda_.size() + (p - comeco_);
}

std::optional<SeparadorDeItens::Item> SeparadorDeItens::Proximo() {
  const std::size_t a = Achar(kInicioItem);
  const std::size_t b = Achar(kFimItem);
  // Nothing has been changed at this point, so once the items are exhausted further calls give the
  // same answer.
  if (a == std::string::npos || b == std::string::npos || b < a) return std::nullopt;
  const std::size_t fimItem = b + kFimItem.size();  // past the carried characters: an item is longer
  Item item;
  if (a >= cauda_.size()) {
    // The usual case costs no copy: joined positions become positions in the section. With four
    // carried characters and a start at 8, the item begins at comeco_ + 4.
    item.inicio = comeco_ + a - cauda_.size();
    item.fim = comeco_ + fimItem - cauda_.size();
  } else {
    item.copia = Trecho(a, fimItem);
  }
  // Removing the item leaves the characters before it next to those after it.
  const std::size_t k = std::min(kCauda, a);
  std::string cauda = Trecho(a - k, a);
  // Uses the size of the old cauda_, so it has to come before the assignment below; the new text
  // was built first for the same reason, as Trecho reads both members.
  comeco_ += fimItem - cauda_.size();
  cauda_ = std::move(cauda);
  return item;
}

}  // namespace leitura

// Each item is first isolated as a text of its own, so that no search of one
// item can reach into the next. (Before the item the reader's text used to
// carry a label, "Item "; it holds no '<' and no search ever sees it, so it
// is left out.)
void TNFeR::LerItens() {
  if (!separador_) return;
  // Declared before the loop so that the document's text is saved before the first item takes its
  // place.
  ArquivoRestaurado restaurar(Leitor);
  for (int i = 0;; ++i) {
    std::optional<leitura::SeparadorDeItens::Item> item = separador_->Proximo();
    if (!item) break;
    if (item->copia) {
      // The item disappears at the end of this turn, so its private copy is moved into the reader
      // instead of being referred to.
      Leitor.DefinirArquivo(std::move(*item->copia));
    } else {
      // The positions were computed on the separator's section, so secao_ has to be that same
      // text. The reader gets a window on it, without copying the item.
      Leitor.DefinirArquivo(secao_, item->inicio, item->fim - item->inicio);
    }

    const std::string_view c = Leitor.Arquivo();
    // Skips the six characters of "nItem=" and the opening quote, whichever it is. In <det
    // nItem="3"> the name is at 5, the number starts at 12 and the closing quote is at 13.
    const std::size_t depoisAspas = c.find("nItem=") + 7;
    std::string_view numero;
    if (depoisAspas <= c.size()) {
      const std::size_t fecha = c.find(aspas_, depoisAspas);
      if (fecha != std::string_view::npos) numero = c.substr(depoisAspas, fecha - depoisAspas);
    }
    // Called only for its error; the value is not used. A number without its closing quote arrives
    // empty and raises too. As this precedes Det.Add, a bad number leaves no half-read item in the
    // document.
    leitura::InteiroEstrito(numero, "nItem");
    // Built from the number as written, not from its value, so "03" still matches the start tag.
    // The end tag has no attribute, which is why "det" is passed separately.
    const std::string tagItem = "det nItem=" + std::string(1, aspas_) + std::string(numero) + aspas_;

    Leitor.ExtrairGrupo(1, tagItem, "det");
    TDetCollectionItem& det = NFe.Det.Add();
    // The position in the document decides, not the attribute: a first item marked 7 is stored as
    // 1.
    det.Prod.nItem = i + 1;
    // infAdProd and vItem belong to "det" itself, so they are read before LerProduto makes "prod"
    // the current group.
    det.infAdProd = Leitor.LerTexto("infAdProd");
    if (Versao4()) det.vItem = Decimal("vItem");
    LerProduto(det.Prod);
    LerImpostos(det);
    if (Versao4()) LerItem40(det);
  }
}

void TNFeR::LerProduto(TProd& prod) {
  TLeitor& l = Leitor;
  l.ExtrairGrupo(2, "prod");
  prod.cProd = l.LerTexto("cProd");
  prod.cEAN = l.LerTexto("cEAN");
  prod.xProd = l.LerTexto("xProd");
  prod.NCM = l.LerTexto("NCM");
  prod.CEST = l.LerTexto("CEST");
  prod.EXTIPI = l.LerTexto("EXTIPI");
  prod.CFOP = l.LerDigitos("CFOP");
  prod.uCom = l.LerTexto("uCom");
  prod.qCom = Decimal("qCom");
  // Unit prices go through LerDecimal instead of the currency read used for the amounts: the
  // layout allows them up to ten decimals.
  prod.vUnCom = l.LerDecimal("vUnCom");
  prod.vProd = Decimal("vProd");
  prod.cEANTrib = l.LerTexto("cEANTrib");
  prod.uTrib = l.LerTexto("uTrib");
  prod.qTrib = Decimal("qTrib");
  prod.vUnTrib = l.LerDecimal("vUnTrib");
  prod.vFrete = Decimal("vFrete");
  prod.vSeg = Decimal("vSeg");
  prod.vDesc = Decimal("vDesc");
  prod.vOutro = Decimal("vOutro");
  // Read as a number and turned back into text, so "1" and "1.00" find the same code; a missing
  // tag looks up "0".
  prod.IndTot = CodigoParaEnumerado<TIndicadorTotal>(SemDecimais(l.LerDecimal("indTot")));
  prod.xPed = l.LerTexto("xPed");
  prod.nItemPed = l.LerInteiro("nItemPed");
  prod.nRECOPI = l.LerTexto("nRECOPI");
  prod.nFCI = l.LerTexto("nFCI");
  // These tags are direct children of "prod" and must be read before the loops below, which make
  // the repeated groups current.
  if (Versao4()) {
    prod.cBarra = l.LerTexto("cBarra");
    prod.cBarraTrib = l.LerTexto("cBarraTrib");
    prod.indEscala = Codigo<TindEscala>("indEscala");
    prod.CNPJFab = l.LerTexto("CNPJFab");
    prod.cBenef = l.LerTexto("cBenef");
    for (int i = 1; !l.ExtrairGrupo(3, "gCred", "", i).empty(); ++i) {
      TgCredCollectionItem& g = prod.gCred.Add();
      g.cCredPresumido = l.LerTexto("cCredPresumido");
      g.pCredPresumido = Decimal("pCredPresumido");
      g.vCredPresumido = Decimal("vCredPresumido");
    }
    for (int i = 1; !l.ExtrairGrupo(3, "rastro", "", i).empty(); ++i) {
      TrastroCollectionItem& r = prod.rastro.Add();
      r.nLote = l.LerTexto("nLote");
      r.qLote = Decimal("qLote");
      r.dFab = l.LerData("dFab");
      r.dVal = l.LerData("dVal");
      r.cAgreg = l.LerTexto("cAgreg");
    }
  }

  // Here the repeated element is itself the value, so the group found and the tag read inside it
  // bear the same name.
  for (int i = 1; !l.ExtrairGrupo(3, "NVE", "", i).empty(); ++i) prod.NVE.Add().NVE = l.LerTexto("NVE");

  for (int i = 1; !l.ExtrairGrupo(3, "DI", "", i).empty(); ++i) {
    TDICollectionItem& di = prod.DI.Add();
    di.nDi = l.LerTexto("nDI");
    di.dDi = l.LerData("dDI");
    di.xLocDesemb = l.LerTexto("xLocDesemb");
    di.UFDesemb = l.LerTexto("UFDesemb");
    di.dDesemb = l.LerData("dDesemb");
    // Passing through an integer drops leading zeros, so "01" is looked up as "1", and a missing
    // tag as "0".
    di.tpViaTransp = CodigoParaEnumerado<TTipoViaTransp>(std::to_string(l.LerInteiro("tpViaTransp")));
    di.vAFRMM = Decimal("vAFRMM");
    di.tpIntermedio = CodigoParaEnumerado<TTipoIntermedio>(std::to_string(l.LerInteiro("tpIntermedio")));
    di.CNPJ = l.LerCNPJCPF();
    di.UFTerceiro = l.LerTexto("UFTerceiro");
    di.cExportador = l.LerTexto("cExportador");
    // The additions are sought at level 4 in the current "DI". Levels 2 and 3 are not disturbed,
    // so the outer loop can go on to the next declaration.
    for (int k = 1; !l.ExtrairGrupo(4, "adi", "", k).empty(); ++k) {
      TAdiCollectionItem& adi = di.adi.Add();
      adi.nAdicao = l.LerInteiro("nAdicao");
      adi.nSeqAdi = l.LerInteiro("nSeqAdic");
      adi.cFabricante = l.LerTexto("cFabricante");
      adi.vDescDI = Decimal("vDescDI");
      adi.nDraw = l.LerTexto("nDraw");
    }
  }

  for (int i = 1; !l.ExtrairGrupo(3, "detExport", "", i).empty(); ++i) {
    TdetExportCollectionItem& e = prod.detExport.Add();
    e.nDraw = l.LerTexto("nDraw");
    l.ExtrairGrupo(4, "exportInd");
    e.nRE = l.LerTexto("nRE");
    e.chNFe = l.LerTexto("chNFe");
    e.qExport = Decimal("qExport");
  }

  if (!l.ExtrairGrupo(3, "veicProd").empty()) {
    TveicProd& v = prod.veicProd;
    v.tpOP = Codigo<TTipoOperacao>("tpOp");
    v.chassi = l.LerTexto("chassi");
    v.cCor = l.LerTexto("cCor");
    v.xCor = l.LerTexto("xCor");
    v.pot = l.LerTexto("pot");
    v.Cilin = l.LerTexto("cilin");
    v.pesoL = l.LerTexto("pesoL");
    v.pesoB = l.LerTexto("pesoB");
    v.nSerie = l.LerTexto("nSerie");
    v.tpComb = l.LerTexto("tpComb");
    v.nMotor = l.LerTexto("nMotor");
    v.CMT = l.LerTexto("CMT");
    v.dist = l.LerTexto("dist");
    v.anoMod = l.LerInteiro("anoMod");
    v.anoFab = l.LerInteiro("anoFab");
    v.tpPint = l.LerTexto("tpPint");
    v.tpVeic = l.LerInteiro("tpVeic");
    v.espVeic = l.LerInteiro("espVeic");
    v.VIN = l.LerTexto("VIN");
    v.condVeic = Codigo<TCondicaoVeiculo>("condVeic");
    v.cMod = l.LerTexto("cMod");
    v.cCorDENATRAN = l.LerTexto("cCorDENATRAN");
    v.lota = l.LerInteiro("lota");
    v.tpRest = l.LerInteiro("tpRest");
  }

  for (int i = 1; !l.ExtrairGrupo(3, "med", "", i).empty(); ++i) {
    TmedCollectionItem& m = prod.med.Add();
    if (Versao4()) {
      m.cProdANVISA = l.LerTexto("cProdANVISA");
      m.xMotivoIsencao = l.LerTexto("xMotivoIsencao");
    }
    // Layout 4.00 carries the lot in "rastro", read above; there these tags are normally absent
    // from "med" and give empty, zero and the zero date.
    m.nLote = l.LerTexto("nLote");
    m.qLote = Decimal("qLote");
    m.dFab = l.LerData("dFab");
    m.dVal = l.LerData("dVal");
    m.vPMC = Decimal("vPMC");
  }

  for (int i = 1; !l.ExtrairGrupo(3, "arma", "", i).empty(); ++i) {
    TarmaCollectionItem& a = prod.arma.Add();
    a.tpArma = Codigo<TTipoArma>("tpArma");
    a.nSerie = l.LerTexto("nSerie");
    a.nCano = l.LerTexto("nCano");
    a.descr = l.LerTexto("descr");
  }

  if (!l.ExtrairGrupo(3, "comb").empty()) {
    TComb& c = prod.comb;
    c.cProdANP = l.LerInteiro("cProdANP");
    c.pMixGN = Decimal("qMixGN");
    c.CODIF = l.LerDigitos("CODIF");
    c.qTemp = Decimal("qTemp");
    c.UFcons = l.LerTexto("UFCons");
    if (Versao4()) {
      c.descANP = l.LerTexto("descANP");
      c.pGLP = Decimal("pGLP");
      c.pGNn = Decimal("pGNn");
      c.pGNi = Decimal("pGNi");
      c.vPart = Decimal("vPart");
      c.pBio = Decimal("pBio");
    }
    // The first "UFCons" of the group, normally the fuel group's own.
    c.ICMSCons.UFcons = l.LerTexto("UFCons");
    if (!l.ExtrairGrupo(4, "CIDE").empty()) {
      c.CIDE.qBCProd = Decimal("qBCProd");
      c.CIDE.vAliqProd = Decimal("vAliqProd");
      c.CIDE.vCIDE = Decimal("vCIDE");
    }
    if (!l.ExtrairGrupo(4, "ICMSComb").empty()) {
      c.ICMS.vBCICMS = Decimal("vBCICMS");
      c.ICMS.vICMS = Decimal("vICMS");
      c.ICMS.vBCICMSST = Decimal("vBCICMSST");
      c.ICMS.vICMSST = Decimal("vICMSST");
    }
    if (!l.ExtrairGrupo(4, "ICMSInter").empty()) {
      c.ICMSInter.vBCICMSSTDest = Decimal("vBCICMSSTDest");
      c.ICMSInter.vICMSSTDest = Decimal("vICMSSTDest");
    }
    if (!l.ExtrairGrupo(4, "ICMSCons").empty()) {
      c.ICMSCons.vBCICMSSTCons = Decimal("vBCICMSSTCons");
      c.ICMSCons.vICMSSTCons = Decimal("vICMSSTCons");
      // Replaces the value taken from the whole "comb" group above, now that the search is
      // confined to "ICMSCons".
      c.ICMSCons.UFcons = l.LerTexto("UFCons");
    }
  }
}

void TNFeR::LerImpostos(TDetCollectionItem& det) {
  TLeitor& l = Leitor;
  TImposto& imp = det.Imposto;
  l.ExtrairGrupo(2, "imposto");
  imp.vTotTrib = Decimal("vTotTrib");

  // In the document the fields sit one element deeper, in a child named after the tax situation
  // such as ICMS00 or ICMSSN102. Reading from "ICMS" finds them whichever child is present, so the
  // children need no separate handling.
  if (!l.ExtrairGrupo(3, "ICMS").empty()) {
    TICMS& i = imp.ICMS;
    i.orig = Codigo<TOrigemMercadoria>("orig");
    i.CST = Codigo<TCSTIcms>("CST");
    i.CSOSN = CodigoParaEnumerado<TCSOSNIcms>(std::to_string(l.LerInteiro("CSOSN")));
    i.modBC = Codigo<TDeterminacaoBaseIcms>("modBC");
    i.pRedBC = Decimal("pRedBC");
    i.vBC = Decimal("vBC");
    i.pICMS = Decimal("pICMS");
    i.vICMSOp = Decimal("vICMSOp");
    i.pDif = Decimal("pDif");
    i.vICMSDif = Decimal("vICMSDif");
    i.vICMS = Decimal("vICMS");
    i.modBCST = Codigo<TDeterminacaoBaseIcmsST>("modBCST");
    i.pMVAST = Decimal("pMVAST");
    i.pRedBCST = Decimal("pRedBCST");
    i.vBCST = Decimal("vBCST");
    i.pICMSST = Decimal("pICMSST");
    i.vICMSST = Decimal("vICMSST");
    i.UFST = l.LerTexto("UFST");
    i.pBCOp = Decimal("pBCOp");
    i.vBCSTRet = Decimal("vBCSTRet");
    i.vICMSSTRet = Decimal("vICMSSTRet");
    i.vICMSDeson = Decimal("vICMSDeson");
    i.motDesICMS = Codigo<TMotivoDesoneracaoICMS>("motDesICMS");
    i.pCredSN = Decimal("pCredSN");
    i.vCredICMSSN = Decimal("vCredICMSSN");
    i.vBCSTDest = Decimal("vBCSTDest");
    i.vICMSSTDest = Decimal("vICMSSTDest");
    // Called while "ICMS" is still the current group, before any other group is extracted.
    if (Versao4()) LerICMS40(i);
    // Situations that only the model tells apart (ICMSPart and ICMSST groups).
    if (i.CST == TCSTIcms::cst10 && !i.UFST.empty()) {
      // UFST decides: a "10" with UFST "SP" becomes cstPart10, while one without UFST stays cst10.
      // The next two cases work alike for 90 and 20.
      i.CST = TCSTIcms::cstPart10;
    } else if (i.CST == TCSTIcms::cst90 && !i.UFST.empty()) {
      i.CST = TCSTIcms::cstPart90;
    } else if (i.CST == TCSTIcms::cst20 && !i.UFST.empty()) {
      i.CST = TCSTIcms::cstPart20;
    } else if (i.CST == TCSTIcms::cst60 && (i.vBCSTDest > Moeda() || i.vICMSSTDest > Moeda())) {
      // Only the two destination values count for 60, because an ordinary ICMS60 also carries the
      // retained ones, vBCSTRet and vICMSSTRet. For 41 any of the four suffices, as its ordinary
      // group has none of them.
      i.CST = TCSTIcms::cstRep60;
    } else if (i.CST == TCSTIcms::cst41 && (i.vBCSTRet > Moeda() || i.vICMSSTRet > Moeda() ||
                                            i.vBCSTDest > Moeda() || i.vICMSSTDest > Moeda())) {
      i.CST = TCSTIcms::cstRep41;
    }
  } else if (Versao4()) {
    // Layout 4.00 with the tax reform: an item may have no ICMS group.
    imp.ICMS.CST = TCSTIcms::cstVazio;
    // Applies only from 4.00 on; in older layouts a missing "ICMS" leaves both codes as they were.
    imp.ICMS.CSOSN = TCSOSNIcms::csosnVazio;
  }

  if (!l.ExtrairGrupo(3, "IPI").empty()) {
    TIPI& ipi = imp.IPI;
    ipi.clEnq = l.LerTexto("clEnq");
    ipi.CNPJProd = l.LerTexto("CNPJProd");
    ipi.cSelo = l.LerTexto("cSelo");
    ipi.qSelo = l.LerInteiro("qSelo");
    ipi.cEnq = l.LerTexto("cEnq");
    ipi.CST = NFe.Ide.tpNF == TTipoNFe::tnEntrada ? TCstIpi::ipi53 : TCstIpi::ipi03;
    // Sought at level 3, thus in all of "imposto", although it is a child of "IPI". It takes the
    // place of "IPI" as the level 3 group, so fields of "IPI" itself have to be read before this
    // line.
    if (!l.ExtrairGrupo(3, "IPITrib").empty()) {
      ipi.CST = Codigo<TCstIpi>("CST");
      ipi.vBC = Decimal("vBC");
      ipi.qUnid = Decimal("qUnid");
      ipi.vUnid = Decimal("vUnid");
      ipi.pIPI = Decimal("pIPI");
      ipi.vIPI = Decimal("vIPI");
    }
    if (!l.ExtrairGrupo(3, "IPINT").empty()) ipi.CST = Codigo<TCstIpi>("CST");
  }

  if (!l.ExtrairGrupo(3, "II").empty()) {
    imp.II.vBc = Decimal("vBC");
    imp.II.vDespAdu = Decimal("vDespAdu");
    imp.II.vII = Decimal("vII");
    imp.II.vIOF = Decimal("vIOF");
  }

  // As with ICMS, the values sit in a child such as PISAliq or PISNT and are read from the outer
  // group. Tags the child lacks become zero. COFINS below follows the same pattern.
  if (!l.ExtrairGrupo(3, "PIS").empty()) {
    TPIS& p = imp.PIS;
    p.CST = Codigo<TCstPis>("CST");
    p.vBC = Decimal("vBC");
    p.pPIS = Decimal("pPIS");
    p.vPIS = Decimal("vPIS");
    p.qBCProd = Decimal("qBCProd");
    p.vAliqProd = Decimal("vAliqProd");
  }

  if (!l.ExtrairGrupo(3, "PISST").empty()) {
    TPISST& p = imp.PISST;
    p.vBc = Decimal("vBC");
    p.pPis = Decimal("pPIS");
    p.qBCProd = Decimal("qBCProd");
    p.vAliqProd = Decimal("vAliqProd");
    p.vPIS = Decimal("vPIS");
    if (Versao4()) p.indSomaPISST = Codigo<TindSomaST>("indSomaPISST");
  }

  if (!l.ExtrairGrupo(3, "COFINS").empty()) {
    TCOFINS& c = imp.COFINS;
    c.CST = Codigo<TCstCofins>("CST");
    c.vBC = Decimal("vBC");
    c.pCOFINS = Decimal("pCOFINS");
    c.qBCProd = Decimal("qBCProd");
    c.vAliqProd = Decimal("vAliqProd");
    c.vCOFINS = Decimal("vCOFINS");
  }

  if (!l.ExtrairGrupo(3, "COFINSST").empty()) {
    TCOFINSST& c = imp.COFINSST;
    c.vBC = Decimal("vBC");
    c.pCOFINS = Decimal("pCOFINS");
    c.qBCProd = Decimal("qBCProd");
    c.vAliqProd = Decimal("vAliqProd");
    c.vCOFINS = Decimal("vCOFINS");
    if (Versao4()) c.indSomaCOFINSST = Codigo<TindSomaST>("indSomaCOFINSST");
  }

  if (!l.ExtrairGrupo(3, "ISSQN").empty()) {
    TISSQN& s = imp.ISSQN;
    s.vBC = Decimal("vBC");
    s.vAliq = Decimal("vAliq");
    s.vISSQN = Decimal("vISSQN");
    s.cMunFG = l.LerInteiro("cMunFG");
    s.cListServ = l.LerTexto("cListServ");
    s.cSitTrib = Codigo<TISSQNcSitTrib>("cSitTrib");
    s.vDeducao = Decimal("vDeducao");
    s.vOutro = Decimal("vOutro");
    s.vDescIncond = Decimal("vDescIncond");
    s.vDescCond = Decimal("vDescCond");
    s.vISSRet = Decimal("vISSRet");
    s.indISS = Codigo<TindISS>("indISS");
    s.cServico = l.LerTexto("cServico");
    s.cMun = l.LerInteiro("cMun");
    s.cPais = l.LerInteiro("cPais");
    s.nProcesso = l.LerTexto("nProcesso");
    s.indIncentivo = Codigo<TindIncentivo>("indIncentivo");
  }

  // Has to precede the next extraction, which replaces "imposto" at level 2 and would hide the
  // reform groups.
  if (Versao4()) LerReforma(imp);

  if (!l.ExtrairGrupo(2, "impostoDevol").empty()) {
    det.pDevol = Decimal("pDevol");
    // This "IPI" is the one inside "impostoDevol", since level 2 has moved there; the item's own
    // IPI was read above. pDevol is taken first, while its group is current.
    if (!l.ExtrairGrupo(3, "IPI").empty()) det.vIPIDevol = Decimal("vIPIDevol");
  }
}

}  // namespace nfe
