/*
 * Fills an NFe model from the text of its XML document by moving a group cursor over the text.
 * `ExtrairGrupo` selects a group at a nesting level, and the tag reads that follow take their
 * values from the group selected last, so the order of extractions and reads matters throughout.
 * `LerDocumento` drives the work: it takes the id and the version first, sets the item section
 * apart, then runs the section readers in turn. The readers share the one `Leitor` and choose tags
 * by layout version. Repeated groups are read by a 1-based index until an extraction comes back
 * empty.
 */
#include "nfe/NFeR.h"

#include <cstring>

#include "nfe/Erro.h"
#include "nfe/Utf8.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeRInterno.h"
#include "nfe/Texto.h"
#include "nfe/TextoXML.h"

namespace nfe {

namespace leitura {

// Converts the whole text or throws: one optional sign, then at least one digit and nothing else,
// so spaces and decimal marks are refused. Leading zeros are accepted ("0012" gives 12). `origem`
// serves only to name the source of the value in the error.
int InteiroEstrito(std::string_view texto, std::string_view origem) {
  std::string_view s = texto;
  bool negativo = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negativo = s.front() == '-';
    s.remove_prefix(1);
  }
  // Covers both an empty text and a lone sign, which the digit loop would otherwise turn into 0.
  if (s.empty()) {
    throw ErroConversao("'" + utf8::Resumo(texto) + "' não é um número inteiro válido (" + std::string(origem) + ")");
  }
  long long v = 0;
  for (char c : s) {
    // The size test comes before the multiplication, so `v` never exceeds 21474836489 and cannot
    // overflow `long long`, however many digits the text has.
    if (c < '0' || c > '9' || v > 2147483648LL) {
      throw ErroConversao("'" + utf8::Resumo(texto) + "' não é um número inteiro válido (" + std::string(origem) +
                          ")");
    }
    v = v * 10 + (c - '0');
  }
  if (negativo) v = -v;
  // The sign is applied before the range test because the limits are not symmetric: "-2147483648"
  // is accepted, "2147483648" is refused.
  if (v > 2147483647LL || v < -2147483648LL) {
    throw ErroConversao("'" + utf8::Resumo(texto) + "' não é um número inteiro válido (" + std::string(origem) + ")");
  }
  return static_cast<int>(v);
}

}  // namespace leitura

namespace {

// "ns1:" when the document's signature is "<ns1:Signature"; "" when it is
// unprefixed or absent.
std::string PrefixoDaAssinatura(std::string_view texto) {
  // The signature closes the document: looked for from the end.
  constexpr std::string_view kAssinatura = "<Signature";
  // Each pass searches only the bytes before the previous '<', so the loop moves backwards and
  // ends at the start of the text. The match is on the beginning of the tag name, so an unprefixed
  // "<SignatureValue" also settles that there is no prefix.
  for (std::size_t p = texto.size(); p > 0;) {
    const void* menor = memrchr(texto.data(), '<', p);
    if (menor == nullptr) break;
    p = static_cast<std::size_t>(static_cast<const char*>(menor) - texto.data());
    if (texto.substr(p, kAssinatura.size()) == kAssinatura) return {};
  }
  // The space after the name limits the match to an opening tag with attributes; the closing
  // "</ns1:Signature>" does not match.
  const std::size_t p = Buscar(texto, ":Signature ");
  if (p == std::string_view::npos) return {};
  const std::size_t abre = texto.rfind('<', p);
  // Allows a prefix of at most 15 characters before the colon; a longer distance means that the
  // '<' found does not open a plausible prefixed tag.
  if (abre == std::string_view::npos || p - abre > 16) return {};
  // The colon is part of the result, so callers can put it straight before a tag name: in
  // "<ns1:Signature ", `abre` is 0 and `p` is 4, which gives "ns1:".
  return std::string(texto.substr(abre + 1, p - abre));
}

// Tells a usable "Id" from an empty one or one made only of letters, such as a bare "NFe".
bool TemDigito(std::string_view s) {
  for (char c : s) {
    if (texto::Digito(c)) return true;
  }
  return false;
}

}  // namespace

TNFeR::TNFeR(TNFe& nfe, const Localidade& localidade)
    : Leitor(localidade), NFe(nfe), localidade_(localidade) {}

// Defaulted here rather than inline because the type owned by `separador_` has to be complete
// where its owner is destroyed.
TNFeR::~TNFeR() = default;

Moeda TNFeR::Decimal(std::string_view tag) const { return Leitor.LerMoeda(tag); }

// Returns true whenever it returns at all; a document without a usable id or version ends in an
// exception. `NFe` may then be partly filled, since the id and the version are stored before they
// are checked.
bool TNFeR::LerDocumento() {
  Leitor.GrupoIgualArquivo();
  // The quote style of the whole document is judged from its "versao" attribute: double when
  // `versao="` occurs anywhere, single otherwise.
  aspas_ = Buscar(Leitor.Arquivo(), "versao=\"") != std::string_view::npos ? '"' : '\'';

  const std::string id = Leitor.LerAtributo("Id=");
  NFe.infNFe.ID = id;
  if (!TemDigito(id)) throw Erro("Não encontrei o atributo: Id");

  // -1 is the fallback for a missing or unreadable number, and the exact comparison below relies
  // on that same value. The version is stored before the section readers run because they branch
  // on the layout.
  const double versao = TextoParaNumeroPadrao(Leitor.LerAtributo("versao="), -1, localidade_);
  NFe.infNFe.Versao(versao);
  if (versao == -1) throw Erro("Não encontrei o atributo: versao");

  // Only the prefix goes; the rest is kept as found, since an issuer's
  // alphanumeric CNPJ may hold "NFE" and a lower-case letter must reach the
  // key check as it is.
  NFe.infNFe.ID = std::string(SemPrefixoNFe(id));

  // The item section is cut out now: the reads before the items then skip
  // it, as its copy without line breaks tells which tags it holds.
  separador_ = std::make_unique<leitura::SeparadorDeItens>(Leitor.Arquivo());
  // An empty range means that no item section was found. `separador_` is then released, so a null
  // pointer marks that case, and no region is registered with the reader.
  if (separador_->Fim() > separador_->Inicio()) {
    secao_ = TLeitor::Compartilhar(separador_->Secao(), 0, separador_->Secao()->size());
    Leitor.DefinirRegiaoResumida(separador_->Inicio(), separador_->Fim(), secao_);
  } else {
    separador_.reset();
  }

  LerIdentificacao();
  LerEmitenteEDestinatario();
  LerItens();
  LerTotaisETransporte();
  LerCobrancaEDemais();
  return true;
}

void TNFeR::LerIdentificacao() {
  TLeitor& l = Leitor;
  TIde& ide = NFe.Ide;
  // Without "ide" the whole identification is left untouched, including the references and the
  // layout 4.00 groups further down.
  if (l.ExtrairGrupo(1, "ide").empty()) return;
  ide.cUF = l.LerInteiro("cUF");
  ide.cNF = l.LerInteiro("cNF");
  // A code read as 0 is stored as -2, so that 0 does not reach the model as if it were a real
  // code.
  if (ide.cNF == 0) ide.cNF = -2;
  ide.natOp = l.LerTexto("natOp");
  ide.indPag = Codigo<TIndicadorPagamento>("indPag");
  ide.modelo = l.LerInteiro("mod");
  ide.serie = l.LerInteiro("serie");
  ide.nNF = l.LerInteiro("nNF");
  // The "dh" tags carry date and time in one value, while the older layout has plain dates and
  // keeps the exit time in a tag of its own.
  if (Versao3()) {
    ide.dEmi = l.LerDataHora("dhEmi");
    ide.dSaiEnt = l.LerDataHora("dhSaiEnt");
  } else {
    ide.dEmi = l.LerData("dEmi");
    ide.dSaiEnt = l.LerData("dSaiEnt");
    ide.hSaiEnt = l.LerHora("hSaiEnt");
  }
  ide.tpNF = Codigo<TTipoNFe>("tpNF");
  if (Versao3()) ide.idDest = Codigo<TDestinoOperacao>("idDest");
  ide.cMunFG = l.LerInteiro("cMunFG");
  if (Versao4()) {
    ide.dPrevEntrega = l.LerData("dPrevEntrega");
    ide.cMunFGIBS = l.LerInteiro("cMunFGIBS");
    ide.indIntermed = Codigo<TindIntermed>("indIntermed");
  }
  ide.tpImp = Codigo<TTipoImpressao>("tpImp");
  ide.tpEmis = Codigo<TTipoEmissao>("tpEmis");
  ide.cDV = l.LerInteiro("cDV");
  ide.tpAmb = Codigo<TTipoAmbiente>("tpAmb");
  ide.finNFe = Codigo<TFinalidadeNFe>("finNFe");
  if (Versao3()) {
    ide.indFinal = Codigo<TConsumidorFinal>("indFinal");
    ide.indPres = Codigo<TPresencaComprador>("indPres");
  }
  if (Versao4()) {
    ide.tpNFDebito = l.LerTexto("tpNFDebito");
    ide.tpNFCredito = l.LerTexto("tpNFCredito");
    ide.cIndOp = l.LerTexto("cIndOp");
  }
  ide.procEmi = Codigo<TProcessoEmissao>("procEmi");
  ide.verProc = l.LerTexto("verProc");
  ide.dhCont = l.LerDataHora("dhCont");
  ide.xJust = l.LerTexto("xJust");

  // "ide" is selected again before each search for a level 2 group, so that the search runs inside
  // it and not inside whatever was extracted last.
  l.ExtrairGrupo(1, "ide");
  for (int i = 1; !l.ExtrairGrupo(2, "NFref", "", i).empty(); ++i) {
    TNFrefCollectionItem& ref = ide.NFref.Add();
    ref.refNFe = l.LerDigitos("refNFe");
    if (Versao4()) ref.refNFeSig = l.LerDigitos("refNFeSig");
    // refNF and refNFP only say which kind the reference is; their tags are
    // read from the whole "NFref".
    if (!texto::Aparar(l.LerDigitos("refNF")).empty()) {
      ref.RefNF.cUF = l.LerInteiro("cUF");
      ref.RefNF.AAMM = l.LerDigitos("AAMM");
      ref.RefNF.CNPJ = l.LerDigitos("CNPJ");
      ref.RefNF.modelo = l.LerInteiro("mod");
      ref.RefNF.serie = l.LerInteiro("serie");
      ref.RefNF.nNF = l.LerInteiro("nNF");
    }
    if (!texto::Aparar(l.LerDigitos("refNFP")).empty()) {
      ref.RefNFP.cUF = l.LerInteiro("cUF");
      ref.RefNFP.AAMM = l.LerDigitos("AAMM");
      ref.RefNFP.CNPJCPF = l.LerCNPJCPF();
      ref.RefNFP.IE = l.LerDigitos("IE");
      // The model is text in this reference but passes through an integer, so leading zeros are
      // lost: "04" is stored as "4".
      ref.RefNFP.modelo = std::to_string(l.LerInteiro("mod"));
      ref.RefNFP.serie = l.LerInteiro("serie");
      ref.RefNFP.nNF = l.LerInteiro("nNF");
    }
    ref.refCTe = l.LerDigitos("refCTe");
    ref.RefECF.modelo = Codigo<TECFModRef>("mod");
    ref.RefECF.nECF = l.LerTexto("nECF");
    ref.RefECF.nCOO = l.LerTexto("nCOO");
  }
  // The two groups below are read for layout 4.00 only; nothing that other layouts need may be
  // added after this return.
  if (!Versao4()) return;
  l.ExtrairGrupo(1, "ide");
  if (!l.ExtrairGrupo(2, "gCompraGov").empty()) {
    TgCompraGov& g = ide.gCompraGov;
    g.tpEnteGov = l.LerTexto("tpEnteGov");
    g.pRedutor = Decimal("pRedutor");
    g.tpOperGov = l.LerTexto("tpOperGov");
    // The repeated "refDFeAnt" is a plain value, not a group with children. It is extracted as a
    // level 3 group only to step through its occurrences, and its content is then read under the
    // same tag name.
    for (int i = 1; !l.ExtrairGrupo(3, "refDFeAnt", "", i).empty(); ++i) {
      g.refDFeAnt.Add().refDFeAnt = std::string(texto::Aparar(l.Conteudo("refDFeAnt")));
    }
  }
  l.ExtrairGrupo(1, "ide");
  if (!l.ExtrairGrupo(2, "gPagAntecipado").empty()) {
    // Same technique as for "refDFeAnt": each "refNFe" is selected by index and then read as its
    // own content, trimmed.
    for (int i = 1; !l.ExtrairGrupo(3, "refNFe", "", i).empty(); ++i) {
      ide.gPagAntecipado.Add().refNFe = std::string(texto::Aparar(l.Conteudo("refNFe")));
    }
  }
}

namespace {

// "enderEmit" and "enderDest" have the same tags.
template <class Endereco>
void LerEndereco(const TLeitor& l, Endereco& e) {
  e.xLgr = l.LerTexto("xLgr");
  e.nro = l.LerTexto("nro");
  e.xCpl = l.LerTexto("xCpl");
  e.xBairro = l.LerTexto("xBairro");
  e.cMun = l.LerInteiro("cMun");
  e.xMun = l.LerTexto("xMun");
  e.UF = l.LerTexto("UF");
  // Stored as a number, so a leading zero is dropped: "01001000" becomes 1001000. Code that prints
  // it has to pad it again.
  e.CEP = l.LerInteiro("CEP");
  e.cPais = l.LerInteiro("cPais");
  // A country code that is missing or zero becomes 1058, the code paired here with "BRASIL". The
  // code and the name get their defaults independently of each other.
  if (e.cPais == 0) e.cPais = 1058;
  e.xPais = l.LerTexto("xPais");
  if (e.xPais.empty()) e.xPais = "BRASIL";
  e.fone = l.LerTexto("fone");
}

// "retirada" and "entrega" have the same tags.
template <class Local>
void LerLocal(const TLeitor& l, Local& e) {
  e.CNPJCPF = l.LerCNPJCPF();
  e.xLgr = l.LerTexto("xLgr");
  e.nro = l.LerTexto("nro");
  e.xCpl = l.LerTexto("xCpl");
  e.xBairro = l.LerTexto("xBairro");
  e.cMun = l.LerInteiro("cMun");
  e.xMun = l.LerTexto("xMun");
  e.UF = l.LerTexto("UF");
}

// The layout 4.00 fields of "retirada" and "entrega".
template <class Local>
void LerLocal40(const TLeitor& l, Local& e) {
  e.xNome = l.LerTexto("xNome");
  // Kept as text here, unlike in `LerEndereco`, so leading zeros survive. The country gets no
  // default either: a missing `cPais` is not replaced by 1058.
  e.CEP = l.LerTexto("CEP");
  e.cPais = l.LerInteiro("cPais");
  e.xPais = l.LerTexto("xPais");
  e.fone = l.LerTexto("fone");
  e.email = l.LerTexto("email");
  e.IE = l.LerTexto("IE");
}

}  // namespace

void TNFeR::LerEmitenteEDestinatario() {
  TLeitor& l = Leitor;
  if (!l.ExtrairGrupo(1, "emit").empty()) {
    TEmit& emit = NFe.Emit;
    emit.CNPJCPF = l.LerCNPJCPF();
    emit.xNome = l.LerTexto("xNome");
    emit.xFant = l.LerTexto("xFant");
    emit.IE = l.LerTexto("IE");
    emit.IEST = l.LerTexto("IEST");
    emit.IM = l.LerTexto("IM");
    emit.CNAE = l.LerTexto("CNAE");
    emit.CRT = Codigo<TCRT>("CRT");
    if (Versao4()) emit.ISUFEmit = l.LerTexto("ISUFEmit");
  }
  // "emit" is selected again and tested first, so a document without it never searches for
  // "enderEmit" inside a group left over from an earlier read.
  if (!l.ExtrairGrupo(1, "emit").empty() && !l.ExtrairGrupo(2, "enderEmit").empty()) {
    LerEndereco(l, NFe.Emit.EnderEmit);
  }

  if (!l.ExtrairGrupo(1, "avulsa").empty()) {
    TAvulsa& a = NFe.Avulsa;
    a.CNPJ = l.LerTexto("CNPJ");
    a.xOrgao = l.LerTexto("xOrgao");
    a.matr = l.LerTexto("matr");
    a.xAgente = l.LerTexto("xAgente");
    a.fone = l.LerTexto("fone");
    a.UF = l.LerTexto("UF");
    a.nDAR = l.LerTexto("nDAR");
    a.dEmi = l.LerData("dEmi");
    a.vDAR = Decimal("vDAR");
    a.repEmi = l.LerTexto("repEmi");
    a.dPag = l.LerData("dPag");
  }

  if (!l.ExtrairGrupo(1, "dest").empty()) {
    TDest& dest = NFe.Dest;
    dest.CNPJCPF = l.LerCNPJCPF();
    // The fields of newer layouts are read under a version test, so in older documents they keep
    // the model's initial values.
    if (Versao3()) dest.idEstrangeiro = l.LerTexto("idEstrangeiro");
    dest.xNome = l.LerTexto("xNome");
    if (Versao3()) dest.indIEDest = Codigo<TindIEDest>("indIEDest");
    dest.IE = l.LerTexto("IE");
    dest.ISUF = l.LerTexto("ISUF");
    if (Versao3()) dest.IM = l.LerTexto("IM");
    dest.Email = l.LerTexto("email");
  }
  // The address comes after the direct fields of "dest" because selecting "enderDest" narrows the
  // later reads to the address alone.
  if (!l.ExtrairGrupo(1, "dest").empty() && !l.ExtrairGrupo(2, "enderDest").empty()) {
    LerEndereco(l, NFe.Dest.EnderDest);
  }

  if (!l.ExtrairGrupo(1, "retirada").empty()) {
    LerLocal(l, NFe.Retirada);
    if (Versao4()) LerLocal40(l, NFe.Retirada);
  }
  if (!l.ExtrairGrupo(1, "entrega").empty()) {
    LerLocal(l, NFe.Entrega);
    if (Versao4()) LerLocal40(l, NFe.Entrega);
  }

  // One entry is added for each "autXML" found; the first index without a group ends the list.
  for (int i = 1; !l.ExtrairGrupo(1, "autXML", "", i).empty(); ++i) {
    NFe.autXML.Add().CNPJCPF = l.LerCNPJCPF();
  }
}

void TNFeR::LerTotaisETransporte() {
  TLeitor& l = Leitor;
  if (!l.ExtrairGrupo(1, "total").empty()) {
    // Each totals group is selected before its tags are read because names such as "vBC", "vPIS",
    // "vCOFINS" and "vOutro" occur in more than one of them. The groups are independent: a missing
    // one does not stop the next.
    if (!l.ExtrairGrupo(2, "ICMSTot").empty()) {
      TICMSTot& t = NFe.Total.ICMSTot;
      t.vBC = Decimal("vBC");
      t.vICMS = Decimal("vICMS");
      t.vICMSDeson = Decimal("vICMSDeson");
      t.vBCST = Decimal("vBCST");
      t.vST = Decimal("vST");
      t.vProd = Decimal("vProd");
      t.vFrete = Decimal("vFrete");
      t.vSeg = Decimal("vSeg");
      t.vDesc = Decimal("vDesc");
      t.vII = Decimal("vII");
      t.vIPI = Decimal("vIPI");
      t.vPIS = Decimal("vPIS");
      t.vCOFINS = Decimal("vCOFINS");
      t.vOutro = Decimal("vOutro");
      t.vNF = Decimal("vNF");
      t.vTotTrib = Decimal("vTotTrib");
      if (Versao4()) {
        t.vFCPUFDest = Decimal("vFCPUFDest");
        t.vICMSUFDest = Decimal("vICMSUFDest");
        t.vICMSUFRemet = Decimal("vICMSUFRemet");
        t.vFCP = Decimal("vFCP");
        t.vFCPST = Decimal("vFCPST");
        t.vFCPSTRet = Decimal("vFCPSTRet");
        t.qBCMono = Decimal("qBCMono");
        t.vICMSMono = Decimal("vICMSMono");
        t.qBCMonoReten = Decimal("qBCMonoReten");
        t.vICMSMonoReten = Decimal("vICMSMonoReten");
        t.qBCMonoRet = Decimal("qBCMonoRet");
        t.vICMSMonoRet = Decimal("vICMSMonoRet");
        t.vIPIDevol = Decimal("vIPIDevol");
      }
    }
    if (!l.ExtrairGrupo(2, "ISSQNtot").empty()) {
      TISSQNtot& t = NFe.Total.ISSQNtot;
      t.vServ = Decimal("vServ");
      t.vBC = Decimal("vBC");
      t.vISS = Decimal("vISS");
      t.vPIS = Decimal("vPIS");
      t.vCOFINS = Decimal("vCOFINS");
      if (Versao3()) {
        t.dCompet = l.LerData("dCompet");
        t.vDeducao = Decimal("vDeducao");
        t.vOutro = Decimal("vOutro");
        t.vDescIncond = Decimal("vDescIncond");
        t.vDescCond = Decimal("vDescCond");
        t.vISSRet = Decimal("vISSRet");
        t.cRegTrib = Codigo<TRegTribISSQN>("cRegTrib");
      }
    }
    if (!l.ExtrairGrupo(2, "retTrib").empty()) {
      TretTrib& t = NFe.Total.retTrib;
      t.vRetPIS = Decimal("vRetPIS");
      t.vRetCOFINS = Decimal("vRetCOFINS");
      t.vRetCSLL = Decimal("vRetCSLL");
      t.vBCIRRF = Decimal("vBCIRRF");
      t.vIRRF = Decimal("vIRRF");
      t.vBCRetPrev = Decimal("vBCRetPrev");
      t.vRetPrev = Decimal("vRetPrev");
    }
    // Called inside the "total" test, so it runs only when that group exists and has been selected
    // at level 1.
    if (Versao4()) LerTotaisReforma();
  }

  // Transport is the last part of this method, so returning here skips nothing else.
  if (l.ExtrairGrupo(1, "transp").empty()) return;
  TTransp& transp = NFe.Transp;
  transp.modFrete = Codigo<TModalidadeFrete>("modFrete");
  transp.vagao = l.LerTexto("vagao");
  transp.balsa = l.LerTexto("balsa");
  if (!l.ExtrairGrupo(2, "transporta").empty()) {
    TTransporta& t = transp.Transporta;
    t.CNPJCPF = l.LerCNPJCPF();
    t.xNome = l.LerTexto("xNome");
    t.IE = l.LerTexto("IE");
    t.xEnder = l.LerTexto("xEnder");
    t.xMun = l.LerTexto("xMun");
    t.UF = l.LerTexto("UF");
  }
  if (!l.ExtrairGrupo(2, "retTransp").empty()) {
    TretTransp& t = transp.retTransp;
    t.vServ = Decimal("vServ");
    t.vBCRet = Decimal("vBCRet");
    t.pICMSRet = Decimal("pICMSRet");
    t.vICMSRet = Decimal("vICMSRet");
    t.CFOP = l.LerDigitos("CFOP");
    // The strict conversion makes this tag mandatory once "retTransp" exists: an empty or
    // malformed value throws `ErroConversao` and ends the reading of the document.
    t.cMunFG = leitura::InteiroEstrito(l.LerTexto("cMunFG"), "cMunFG");
  }
  if (!l.ExtrairGrupo(2, "veicTransp").empty()) {
    TveicTransp& t = transp.veicTransp;
    t.placa = l.LerTexto("placa");
    t.UF = l.LerTexto("UF");
    t.RNTC = l.LerTexto("RNTC");
  }
  for (int i = 1; !l.ExtrairGrupo(2, "reboque", "", i).empty(); ++i) {
    TreboqueCollectionItem& r = transp.Reboque.Add();
    r.placa = l.LerTexto("placa");
    r.UF = l.LerTexto("UF");
    r.RNTC = l.LerTexto("RNTC");
  }
  for (int i = 1; !l.ExtrairGrupo(2, "vol", "", i).empty(); ++i) {
    TVolCollectionItem& v = transp.Vol.Add();
    // All direct fields of the volume are read before the seals, because extracting "lacres" at
    // level 3 moves the cursor away from "vol".
    v.qVol = l.LerInteiro("qVol");
    v.esp = l.LerTexto("esp");
    v.marca = l.LerTexto("marca");
    v.nVol = l.LerTexto("nVol");
    v.pesoL = Decimal("pesoL");
    v.pesoB = Decimal("pesoB");
    for (int k = 1; !l.ExtrairGrupo(3, "lacres", "", k).empty(); ++k) {
      v.Lacres.Add().nLacre = l.LerTexto("nLacre");
    }
  }
}

void TNFeR::LerCobrancaEDemais() {
  TLeitor& l = Leitor;
  // This extraction only tests that billing data exists; the ones for "fat" and "dup" replace it
  // at level 1.
  if (!l.ExtrairGrupo(1, "cobr").empty()) {
    // "fat" and "dup" are searched in the whole text.
    if (!l.ExtrairGrupo(1, "fat").empty()) {
      TFat& f = NFe.Cobr.Fat;
      f.nFat = l.LerTexto("nFat");
      f.vOrig = Decimal("vOrig");
      f.vDesc = Decimal("vDesc");
      f.vLiq = Decimal("vLiq");
    }
    for (int i = 1; !l.ExtrairGrupo(1, "dup", "", i).empty(); ++i) {
      TDupCollectionItem& d = NFe.Cobr.Dup.Add();
      d.nDup = l.LerTexto("nDup");
      d.dVenc = l.LerData("dVenc");
      d.vDup = Decimal("vDup");
    }
  }

  // Layout 4.00 is tested first and has a reader of its own. In the other branch each "pag" is one
  // complete payment with at most one "card" inside it.
  if (Versao4()) {
    LerPagamentos40();
  } else if (Versao3()) {
    for (int i = 1; !l.ExtrairGrupo(1, "pag", "", i).empty(); ++i) {
      TpagCollectionItem& p = NFe.pag.Add();
      p.tPag = Codigo<TFormaPagamento>("tPag");
      p.vPag = Decimal("vPag");
      // `tPag` and `vPag` are already read by now, since selecting "card" narrows the reads. A
      // payment without a card leaves the three fields below as they were.
      if (!l.ExtrairGrupo(2, "card").empty()) {
        p.CNPJ = l.LerTexto("CNPJ");
        p.tBand = Codigo<TBandeiraCartao>("tBand");
        p.cAut = l.LerTexto("cAut");
      }
    }
  }

  if (!l.ExtrairGrupo(1, "infAdic").empty()) {
    TInfAdic& inf = NFe.InfAdic;
    inf.infAdFisco = l.LerTexto("infAdFisco");
    inf.infCpl = l.LerTexto("infCpl");
    for (int i = 1; !l.ExtrairGrupo(2, "obsCont", "", i).empty(); ++i) {
      TobsContCollectionItem& o = inf.obsCont.Add();
      // The field name is an attribute of the group's own tag, while its text is a child element,
      // hence the two kinds of read.
      o.xCampo = l.LerAtributo("xCampo");
      o.xTexto = l.LerTexto("xTexto");
    }
    for (int i = 1; !l.ExtrairGrupo(2, "obsFisco", "", i).empty(); ++i) {
      TobsFiscoCollectionItem& o = inf.obsFisco.Add();
      o.xCampo = l.LerAtributo("xCampo");
      o.xTexto = l.LerTexto("xTexto");
    }
    for (int i = 1; !l.ExtrairGrupo(2, "procRef", "", i).empty(); ++i) {
      TprocRefCollectionItem& p = inf.procRef.Add();
      p.nProc = l.LerTexto("nProc");
      p.indProc = Codigo<TIndicadorProcesso>("indProc");
      if (Versao4()) p.tpAto = l.LerTexto("tpAto");
    }
  }

  if (Versao4() && !l.ExtrairGrupo(1, "infIntermed").empty()) {
    NFe.infIntermed.CNPJ = l.LerTexto("CNPJ");
    NFe.infIntermed.idCadIntTran = l.LerTexto("idCadIntTran");
  }

  if (!l.ExtrairGrupo(1, "exporta").empty()) {
    TExporta& e = NFe.exporta;
    // The "embarque" and "saída" tags are all read without a version test, so whichever set the
    // document carries is picked up. The model spells this field `UFembarq`, but the tag is
    // "UFEmbarq".
    e.UFembarq = l.LerTexto("UFEmbarq");
    e.xLocEmbarq = l.LerTexto("xLocEmbarq");
    e.UFSaidaPais = l.LerTexto("UFSaidaPais");
    e.xLocExporta = l.LerTexto("xLocExporta");
    e.xLocDespacho = l.LerTexto("xLocDespacho");
  }

  if (!l.ExtrairGrupo(1, "compra").empty()) {
    TCompra& c = NFe.compra;
    c.xNEmp = l.LerTexto("xNEmp");
    c.xPed = l.LerTexto("xPed");
    c.xCont = l.LerTexto("xCont");
  }

  if (!l.ExtrairGrupo(1, "cana").empty()) {
    TCana& c = NFe.cana;
    c.safra = l.LerTexto("safra");
    c.ref = l.LerTexto("ref");
    // The three quantities are read with `LerDecimal` and not through `Decimal`, so they do not
    // pass through the `Moeda` reader used for the amounts below.
    c.qTotMes = l.LerDecimal("qTotMes");
    c.qTotAnt = l.LerDecimal("qTotAnt");
    c.qTotGer = l.LerDecimal("qTotGer");
    c.vFor = Decimal("vFor");
    c.vTotDed = Decimal("vTotDed");
    c.vLiqFor = Decimal("vLiqFor");
    for (int i = 1; !l.ExtrairGrupo(2, "forDia", "", i).empty(); ++i) {
      TForDiaCollectionItem& f = c.fordia.Add();
      // The day is an attribute and is converted strictly: a "forDia" with an empty or non-numeric
      // day throws instead of being stored as 0.
      f.dia = leitura::InteiroEstrito(l.LerAtributo("dia"), "dia");
      f.qtde = Decimal("qtde");
    }
    for (int i = 1; !l.ExtrairGrupo(2, "deduc", "", i).empty(); ++i) {
      TDeducCollectionItem& d = c.deduc.Add();
      d.xDed = l.LerTexto("xDed");
      d.vDed = Decimal("vDed");
    }
  }

  if (Versao4() && !l.ExtrairGrupo(1, "infRespTec").empty()) {
    TinfRespTec& r = NFe.infRespTec;
    r.CNPJ = l.LerTexto("CNPJ");
    r.xContato = l.LerTexto("xContato");
    r.email = l.LerTexto("email");
    r.fone = l.LerTexto("fone");
    r.idCSRT = l.LerTexto("idCSRT");
    r.hashCSRT = l.LerTexto("hashCSRT");
  }
  if (Versao4()) LerFinalDoInfNFe40();

  if (Versao3() && !l.ExtrairGrupo(1, "infNFeSupl").empty()) {
    // The QR code is an address: its "&amp;" are references to decode, and
    // issuers often wrap it in CDATA, which is markup, not text.
    std::string qr = l.LerTexto("qrCode");
    // The opening mark has 9 characters and the closing one 3, hence the 12: a wrapped text of 32
    // characters yields the 20 in the middle, and "<![CDATA[]]>" yields an empty one. The marks
    // cannot overlap, so the length never goes below zero.
    if (qr.starts_with("<![CDATA[") && qr.ends_with("]]>")) qr = qr.substr(9, qr.size() - 12);
    NFe.infNFeSupl.qrCode = std::move(qr);
    NFe.infNFeSupl.urlChave = l.LerTexto("urlChave");
  }

  // The earlier extractions left the cursor on some inner group, so the whole document is selected
  // again before the signature is searched.
  l.GrupoIgualArquivo();
  TSignature& s = NFe.signature;
  s.URI = l.LerAtributo("Reference URI=");
  // Some 4.00 issuers write the signature with a namespace prefix
  // ("<ns1:Signature ...>"); its elements then carry the same prefix.
  const std::string prefixo = Versao4() ? PrefixoDaAssinatura(l.Arquivo()) : std::string();
  // Read from the signature's own group: the authorisation provider's
  // signature (infPAA/PAASignature) comes first and has a SignatureValue too.
  if (Versao4() && l.ExtrairGrupo(1, prefixo + "Signature").empty()) l.GrupoIgualArquivo();
  s.DigestValue = l.LerTexto(prefixo + "DigestValue");
  s.SignatureValue = l.LerTexto(prefixo + "SignatureValue");
  s.X509Certificate = l.LerTexto(prefixo + "X509Certificate");

  // A document without a protocol leaves `procNFe` untouched.
  if (!l.ExtrairGrupo(1, "protNFe").empty()) {
    TProcNFe& p = NFe.procNFe;
    p.tpAmb = Codigo<TTipoAmbiente>("tpAmb");
    p.verAplic = l.LerTexto("verAplic");
    p.chNFe = l.LerTexto("chNFe");
    p.dhRecbto = l.LerDataHora("dhRecbto");
    p.nProt = l.LerTexto("nProt");
    p.digVal = l.LerTexto("digVal");
    p.cStat = l.LerInteiro("cStat");
    p.xMotivo = l.LerTexto("xMotivo");
    // The protocol's "Id" is an attribute of "infProt", so that group is selected for it, and
    // last, since the fields above are read from the whole "protNFe".
    if (!l.ExtrairGrupo(2, "infProt").empty()) p.Id = l.LerAtributo("Id=");
  }
}

}  // namespace nfe
