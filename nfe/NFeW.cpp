/*
 * Turns a filled NF-e document into its XML text, with the layout version deciding which fields
 * and groups come out. MontarXml drives the work: it sets the version switches, completes the
 * access key, empties the output texts and then calls the Gerar methods in the order the elements
 * take in the file. Those methods write through the shared Gerador, which gathers both the text
 * and the alerts. A failed check adds an alert and writing goes on. The document is also changed
 * on the way: ID, cDV, cNF, indIEDest and the signature URI can be rewritten.
 */
#include "nfe/NFeW.h"

#include <cmath>
#include <cstdio>

#include "nfe/Funcoes.h"
#include "nfe/Texto.h"

namespace nfe {

using enum TTipoValor;

namespace {

using texto::Aparar;

// Ends in a space because Ocorrencias appends the limit straight after it, giving "... - Máximo
// 500".
constexpr std::string_view kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo ";

}  // namespace

TNFeW::TNFeW(TNFe& nfe) : NFe(nfe) {
  Gerador.TagsForaDoCaminho = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
}

// Expects raw text: every ampersand is replaced, so a value that is already escaped would be
// escaped twice. The apostrophe is left alone, which is enough because the attributes built here
// are delimited by double quotes.
std::string TNFeW::Atributo(std::string_view t) {
  // Attribute values come from the document; a quote or an ampersand in them
  // would break the XML, so those are escaped (ordinary values are unchanged).
  std::string r;
  r.reserve(t.size());
  for (char c : t) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// The tolerance lets a version that floating-point rounding left a hair below the limit still
// count, since 3.10 has no exact binary form. Real versions lie much further apart: 3.10 tested
// against 4.00 is still false.
bool TNFeW::ApartirDe(double versao) const { return NFe.infNFe.Versao() >= versao - 1e-9; }

void TNFeW::Campo(TTipoValor tipo, std::string_view id, std::string_view tag, int minimo, int maximo,
                  int ocorrencia, const ValorCampo& valor, std::string_view descricao) {
  Gerador.EscreverCampo(tipo, id, tag, minimo, maximo, ocorrencia, valor, descricao);
}

// From layout 4.00 a positive code shorter than largura is padded with zeros and written as text,
// because a number cannot carry leading zeros: 12345 with largura 7 becomes 0012345. A code of
// full width, a zero or a negative value takes the integer branch, so a missing code is not
// dressed up as a row of zeros.
void TNFeW::CodigoFixo(std::string_view id, std::string_view tag, int minimo, int largura, int ocorrencia,
                       int valor, std::string_view descricao) {
  if (ApartirDe(4.00) && valor > 0 && std::to_string(valor).size() < static_cast<std::size_t>(largura)) {
    Campo(vtTexto, id, tag, largura, largura, ocorrencia, PreencherComZeros(largura, valor), descricao);
  } else {
    Campo(vtInteiro, id, tag, minimo, largura, ocorrencia, valor, descricao);
  }
}

// Relies on QuatroDecimais, which MontarXml sets from the version before any group is written.
// From 3.10 a rate of 12.5 goes out with four decimals, below that with two, and the length limit
// changes along with it.
void TNFeW::Taxa(std::string_view id, std::string_view tag, int ocorrencia, const ValorCampo& valor,
                 std::string_view descricao) {
  if (QuatroDecimais) {
    Campo(vtDec4, id, tag, 1, 7, ocorrencia, valor, descricao);
  } else {
    Campo(vtDec2, id, tag, 1, 5, ocorrencia, valor, descricao);
  }
}

// Raises an alert and nothing more; the groups already written stay in the XML. The limit itself
// is allowed: with a maximum of 500, the 501st entry is the first to cause an alert.
void TNFeW::Ocorrencias(int quantidade, int maximo, std::string_view id, std::string_view tag,
                        std::string_view descricao) {
  if (quantidade > maximo) {
    Gerador.RegistrarAlerta(id, tag, descricao, std::string(kMsgOcorrencias) + std::to_string(maximo));
  }
}

// The key is cleaned first, and the same cleaned text is both written and checked. An invalid key
// still reaches the XML, accompanied by an alert that names the offending character when one can
// be pointed out and is generic otherwise.
void TNFeW::CampoChave(std::string_view id, std::string_view tag, std::string_view chave,
                       std::string_view descricao) {
  // Letters stay: an issuer's alphanumeric CNPJ puts them in the key.
  const std::string k = ChaveLimpa(chave);
  Campo(vtTexto, id, tag, 44, 44, 1, k, descricao);
  if (ChaveValida(k)) return;
  const std::string caractere = CaractereInvalidoNaChave(k, tag);
  Gerador.RegistrarAlerta(id, tag, descricao,
                          caractere.empty() ? std::string(kMsgConteudoInvalido)
                                            : std::string(kMsgConteudoInvalido) + ": " + caractere);
}

// With country 1058 the municipality passes through unchanged. Any other code, 0 for an unfilled
// country included, gives the fixed trio 9999999, EXTERIOR and EX, whatever city and state the
// document holds.
TNFeW::Municipio TNFeW::AjustarMunicipio(int cMun, const std::string& xMun, const std::string& UF, int cPais) {
  if (cPais == 1058) return {cMun, xMun, UF};
  return {9999999, "EXTERIOR", "EX"};
}

// Steps 2 to 4: the key built from the fields replaces any ID that is not a
// valid key; the check digit and numeric code are then taken from the ID.
void TNFeW::CompletarChave() {
  auto& ide = NFe.Ide;
  // Stays 0 when the code of tpEmis does not convert, so that the key is still attempted and the
  // exception does not stop the whole document.
  int tipoEmissao = 0;
  try {
    tipoEmissao = static_cast<int>(TextoParaNumero(EnumeradoParaCodigo(ide.tpEmis)));
  } catch (const ErroConversao&) {
  }
  const auto montada = MontarChaveNFe(ide.cUF, ide.cNF, ide.modelo, ide.serie, ide.nNF, tipoEmissao, ide.dEmi,
                                      NFe.Emit.CNPJCPF);
  // A key that cannot be built becomes an empty text plus an alert. A valid ID already in the
  // document can still carry the generation through.
  const std::string chave = montada.value_or(std::string());
  if (!montada) Gerador.RegistrarAlerta("A01", "infNFe", "Chave da NFe", "Erro ao gerar a chave da NFe!");

  std::string& id = NFe.infNFe.ID;
  // The order matters: a blank ID takes the built key first, and then the prefix is added if
  // missing, so a key given without "NFe" is accepted as well. Comparing from position 0 does not
  // throw, even on a short or empty ID.
  if (Aparar(id).empty()) id = chave;
  if (id.compare(0, 3, "NFe") != 0) id = "NFe" + id;
  if (!id.empty() && ChaveValida(id)) {
    // A valid key has no lower-case letter and may hold "NFE" in its CNPJ:
    // only the prefix and separators go.
    id = "NFe" + ChaveLimpa(id);
  } else {
    // Reached when the ID fails the check. If no key could be built either, this leaves the ID
    // empty and drops the bare prefix added above.
    id = chave;
  }

  // No key could be built and none was given: nothing to take the digits from.
  try {
    // Read after the ID is final, so the key wins over the values the document came with: a cNF of
    // 5 is overwritten when the ID holds another code. GerarIde writes both numbers later and they
    // then agree with the Id attribute.
    ide.cDV = DigitoDaChave(id);
  } catch (const ErroConversao&) {
    ide.cDV = 0;
  }
  try {
    ide.cNF = CodigoNumericoDaChave(id, NFe.infNFe.Versao());
  } catch (const ErroConversao&) {
    // A code that cannot be read becomes 0, which GerarIde pads to 00000000.
    ide.cNF = 0;
  }
}

// Returns true when the alert list is empty. False does not mean that there is no XML: the text is
// built to the end in both cases, and the caller has to look at the alerts.
bool TNFeW::MontarXml() {
  // Has to be set before the first group, because Taxa chooses the number of decimals from it.
  QuatroDecimais = ApartirDe(3.10);
  const std::string versaoStr = NFe.infNFe.VersaoStr();
  // The version text is a whole attribute, such as versao="4.00". The name, the equals sign and
  // the opening quote fill positions 0 to 7, so the four characters from position 8 are 4.00. A
  // text shorter than 12 characters gives an empty layout version and not a cut one.
  VersaoLayout = versaoStr.size() >= 12 ? versaoStr.substr(8, 4) : std::string();

  // Comes before any output because the infNFe tag carries the ID, and the ide group carries cNF
  // and cDV.
  CompletarChave();

  Gerador.LayoutArquivoTXT.clear();
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ArquivoFormatoTXT.clear();
  // Room for a usual document at once (an item takes about a kilobyte):
  // growing a text of megabytes by doubling copies it again and again.
  Gerador.ArquivoFormatoXML.reserve(8192 + 1024 * static_cast<std::size_t>(NFe.Det.Count()));

  // The protocol number decides whether the document is wrapped in nfeProc. The wrapper and the
  // XML declaration are opened here, and the wrapper is closed at the end under the same flag, so
  // the two tests must stay in step.
  const bool comProtocolo = !NFe.procNFe.nProt.empty();
  const std::string xmlns = "xmlns=\"" + std::string(kNamespaceNFe) + "\"";
  if (comProtocolo) {
    Gerador.EscreverGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
    Gerador.EscreverGrupo("nfeProc " + versaoStr + " " + xmlns);
  }
  // Repeats the namespace even inside nfeProc, so the NFe element reads the same with and without
  // the wrapper.
  Gerador.EscreverGrupo("NFe " + xmlns);
  Gerador.EscreverGrupo("infNFe " + versaoStr + " Id=\"" + Atributo(NFe.infNFe.ID) + "\"");

  GerarIde();
  GerarEmit();
  GerarAvulsa();
  // The recipient is left out just for model 65, and then only if it has no document, no foreign
  // identification and a state other than EX. Every other model gets the group even when it is
  // empty, so that the missing fields are checked.
  if (!NFe.Dest.CNPJCPF.empty() || !NFe.Dest.idEstrangeiro.empty() || NFe.Dest.EnderDest.UF == "EX" ||
      NFe.Ide.modelo != 65) {
    GerarDest();
  }
  GerarRetirada();
  GerarEntrega();
  GerarAutXML();
  GerarDet();
  GerarTotal();
  GerarTransp();
  GerarCobr();
  // From 4.00 the payment group is written for every model. From 3.00 up to that point it is
  // written for model 65 alone, so a model 55 document in layout 3.10 has none.
  if (ApartirDe(4.00)) {
    GerarPag40();
    GerarInfIntermed();
  } else if (ApartirDe(3.00) && NFe.Ide.modelo == 65) {
    GerarPag();
  }
  GerarInfAdic();
  GerarExporta();
  GerarCompra();
  GerarCana();
  if (ApartirDe(4.00)) {
    GerarInfRespTec();
    GerarFinalDoInfNFe40();
  }
  Gerador.EscreverGrupo("/infNFe");
  // This group is a sibling of infNFe, hence its place after the closing tag and before the
  // signature. The QR code alone decides: without it, a filled urlChave is not written either.
  if (ApartirDe(3.00) && !Aparar(NFe.infNFeSupl.qrCode).empty()) {
    // The QR code is written as it was read (an address: not folded, its
    // "&" escaped by the generator).
    Gerador.EscreverGrupo("infNFeSupl", "ZX01");
    Campo(vtTexto, "ZX02", "qrCode", 100, 600, 1, NFe.infNFeSupl.qrCode, "Texto com o QR-Code impresso no DANFE NFC-e");
    if (ApartirDe(4.00)) {
      Campo(vtTexto, "ZX03", "urlChave", 21, 85, 1, NFe.infNFeSupl.urlChave, "URL de consulta por chave de acesso");
    }
    Gerador.EscreverGrupo("/infNFeSupl");
  }

  const auto& sig = NFe.signature;
  const bool algum = !sig.DigestValue.empty() || !sig.SignatureValue.empty() || !sig.X509Certificate.empty();
  const bool todos = !sig.DigestValue.empty() && !sig.SignatureValue.empty() && !sig.X509Certificate.empty();
  switch (Opcoes.GerarTagAssinatura) {
    case TTagAssinatura::taSempre: GerarAssinatura(); break;
    case TTagAssinatura::taNunca: break;
    case TTagAssinatura::taSomenteSeAssinada:
      if (todos) GerarAssinatura();
      break;
    case TTagAssinatura::taSomenteParaNaoAssinada:
      if (!algum) GerarAssinatura();
      break;
  }
  Gerador.EscreverGrupo("/NFe");

  if (comProtocolo) {
    // The protocol belongs after the closing NFe tag and inside nfeProc, so it has to be written
    // between the two.
    GerarProtocolo();
    Gerador.EscreverGrupo("/nfeProc");
  }
  return Gerador.ListaDeAlertas.empty();
}

// The order of the calls is the order of the elements in the XML, which the NF-e schema fixes as a
// sequence. The ids do not follow that order (B25e comes before B25a), so they are no guide for
// placing a new field.
void TNFeW::GerarIde() {
  auto& ide = NFe.Ide;
  const bool v3 = ApartirDe(3.00);
  Gerador.EscreverGrupo("ide", "B01");
  Campo(vtInteiro, "B02", "cUF", 2, 2, 1, ide.cUF, "Código do UF (Unidade da Federação)");
  if (!UFCodigoValido(ide.cUF)) {
    Gerador.RegistrarAlerta("B02", "cUF", "Código do UF (Unidade da Federação)", kMsgConteudoInvalido);
  }
  // Written as text padded to eight digits, so 123 goes out as 00000123 and matches the fixed
  // width it has in the key.
  Campo(vtTexto, "B03", "cNF", 8, 8, 1, PreencherComZeros(8, ide.cNF), "Número da Nota Fiscal Eletrônica");
  Campo(vtTexto, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação");
  const bool v4 = ApartirDe(4.00);
  if (!v4) {
    Campo(vtTexto, "B05", "indPag", 1, 1, 1, EnumeradoParaCodigo(ide.indPag), "Indicador da forma de pagamento");
  }
  Campo(vtInteiro, "B06", "mod", 2, 2, 1, ide.modelo, "Modelo");
  Campo(vtInteiro, "B07", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
  Campo(vtInteiro, "B08", "nNF", 1, 9, 1, ide.nNF, "Número do Documento Fiscal");
  // Needed for the time offsets below, which are looked up by state and moment.
  const std::string uf = SiglaDaUF(ide.cUF);
  if (v3) {
    // Date and time take 19 characters and the offset, such as -03:00, takes 6, which gives the
    // fixed length of 25.
    Campo(vtTexto, "B09", "dhEmi", 25, 25, 1, DataHoraISO(ide.dEmi) + FusoHorarioUF(uf, ide.dEmi),
          "Data de emissão");
    // The empty date is tested here because Campo receives a joined text and not the date itself,
    // unlike dPrevEntrega below.
    if (ide.modelo == 55 && !ide.dSaiEnt.Vazia()) {
      Campo(vtTexto, "B10", "dhSaiEnt", 25, 25, 0, DataHoraISO(ide.dSaiEnt) + FusoHorarioUF(uf, ide.dSaiEnt),
            "Data de saída ou entrada da mercadoria/produto");
    }
    if (v4) Campo(vtData, "B10b", "dPrevEntrega", 10, 10, 0, ide.dPrevEntrega, "Data da previsão de entrega");
  } else {
    Campo(vtData, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão");
    Campo(vtData, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt, "Data de saída ou entrada da mercadoria/produto");
    // The time makes sense only beside its date, so it is skipped when there is no date.
    if (ide.dSaiEnt.Valor() > 0) {
      Campo(vtHora, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt, "Hora de saída ou entrada da mercadoria/produto");
    }
  }
  Campo(vtTexto, "B11", "tpNF", 1, 1, 1, EnumeradoParaCodigo(ide.tpNF), "Tipo do Documento Fiscal");
  if (v3) Campo(vtTexto, "B11a", "idDest", 1, 1, 1, EnumeradoParaCodigo(ide.idDest), "Destino da Operação");
  CodigoFixo("B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG");
  if (!MunicipioValido(ide.cMunFG)) {
    Gerador.RegistrarAlerta("B12", "cMunFG", "Código do Município FG", kMsgConteudoInvalido);
  }
  if (v4 && ide.cMunFGIBS > 0) {
    CodigoFixo("B12b", "cMunFGIBS", 7, 7, 0, ide.cMunFGIBS, "Código do Município de incidência do IBS");
  }
  // The references change place with the layout: before tpImp below 3.00, and after the
  // contingency fields from 3.00 on. The two tests are opposites, so GerarNFref runs exactly once.
  if (!v3) GerarNFref();
  Campo(vtTexto, "B21", "tpImp", 1, 1, 1, EnumeradoParaCodigo(ide.tpImp), "Formato de Impressão do DANFE");
  Campo(vtTexto, "B22", "tpEmis", 1, 1, 1, EnumeradoParaCodigo(ide.tpEmis), "Forma de Emissão da NF-e");
  Campo(vtInteiro, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
  Campo(vtTexto, "B24", "tpAmb", 1, 1, 1, EnumeradoParaCodigo(ide.tpAmb), "Identificação do Ambiente");
  Campo(vtTexto, "B25", "finNFe", 1, 1, 1, EnumeradoParaCodigo(ide.finNFe), "Finalidade de emissão da NFe");
  if (v4) {
    Campo(vtTexto, "B25e", "tpNFDebito", 2, 2, 0, ide.tpNFDebito, "Tipo de Nota de Débito");
    Campo(vtTexto, "B25f", "tpNFCredito", 2, 2, 0, ide.tpNFCredito, "Tipo de Nota de Crédito");
  }
  if (v3) {
    Campo(vtTexto, "B25a", "indFinal", 1, 1, 1, EnumeradoParaCodigo(ide.indFinal),
          "Indicador de Operação com Consumidor Final");
    Campo(vtTexto, "B25b", "indPres", 1, 1, 1, EnumeradoParaCodigo(ide.indPres),
          "Indicador de Presença do Consumidor Final");
  }
  if (v4) {
    Campo(vtTexto, "B25c", "indIntermed", 1, 1, 0, EnumeradoParaCodigo(ide.indIntermed),
          "Indicador de intermediador/marketplace");
    Campo(vtTexto, "B25d", "cIndOp", 6, 6, 0, ide.cIndOp, "Código indicador da operação");
  }
  Campo(vtTexto, "B26", "procEmi", 1, 1, 1, EnumeradoParaCodigo(ide.procEmi), "Processo de emissão da NF-e");
  Campo(vtTexto, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do Processo de emissão da NF-e");
  // Either value alone brings out both fields, since the layout wants the moment and the reason of
  // a contingency together.
  if (ide.dhCont.Valor() > 0 || !ide.xJust.empty()) {
    if (v3) {
      Campo(vtTexto, "B28", "dhCont", 25, 25, 1, DataHoraISO(ide.dhCont) + FusoHorarioUF(uf, ide.dhCont),
            "Data e Hora de entrada em contingencia");
    } else {
      // Below 3.00 the moment carries no offset, hence 19 characters and not 25.
      Campo(vtTexto, "B28", "dhCont", 19, 19, 1, DataHoraISO(ide.dhCont), "Data e Hora de entrada em contingencia");
    }
    Campo(vtTexto, "B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa de entrada em contingencia");
  }
  if (v3) GerarNFref();
  if (v4) {
    const TgCompraGov& g = ide.gCompraGov;
    // The type of government entity stands for the whole group: if it is blank, the reducer, the
    // operation type and the earlier documents are not written.
    if (!Aparar(g.tpEnteGov).empty()) {
      Gerador.EscreverGrupo("gCompraGov", "B31");
      Campo(vtTexto, "B32", "tpEnteGov", 1, 1, 1, g.tpEnteGov, "Tipo de ente governamental");
      TaxaReforma("B33", "pRedutor", 1, g.pRedutor, "Percentual de redução de alíquota em compra governamental");
      Campo(vtTexto, "B34", "tpOperGov", 1, 1, 1, g.tpOperGov, "Tipo de operação com o ente governamental");
      for (const auto& r : g.refDFeAnt) {
        Campo(vtTexto, "B35", "refDFeAnt", 44, 44, 1, r.refDFeAnt, "Chave do documento anterior");
      }
      Gerador.EscreverGrupo("/gCompraGov");
    }
    if (ide.gPagAntecipado.Count() > 0) {
      Gerador.EscreverGrupo("gPagAntecipado", "B36");
      for (const auto& r : ide.gPagAntecipado) {
        CampoChave("B37", "refNFe", r.refNFe, "Chave de acesso da NF-e de antecipação de pagamento");
      }
      Gerador.EscreverGrupo("/gPagAntecipado");
    }
  }
  Gerador.EscreverGrupo("/ide");
}

void TNFeW::GerarNFref() {
  const auto& refs = NFe.Ide.NFref;
  // The kinds of reference are tested one by one and do not exclude each other, so an entry with
  // two kinds filled puts both in the same NFref. Keys and the ECF count as present when their
  // text is not empty, and the two paper notes when their number is above 0.
  for (const auto& ref : refs) {
    Gerador.EscreverGrupo("NFref", "B12a");
    if (!ref.refNFe.empty()) {
      CampoChave("B13", "refNFe", ref.refNFe, "Chave de acesso das NF-e referenciadas");
    }
    if (!ref.refNFeSig.empty()) {
      CampoChave("B13a", "refNFeSig", ref.refNFeSig, "Chave de acesso da NF-e referenciada com sigilo");
    }
    if (ref.RefNF.nNF > 0) {
      const auto& nf = ref.RefNF;
      Gerador.EscreverGrupo("refNF", "B14");
      Campo(vtInteiro, "B15", "cUF", 2, 2, 1, nf.cUF, "Código do UF (Unidade da Federação)");
      if (!UFCodigoValido(nf.cUF)) {
        Gerador.RegistrarAlerta("B15", "cUF", "Código do UF (Unidade da Federação)", kMsgConteudoInvalido);
      }
      Campo(vtDigitos, "B16", "AAMM", 4, 4, 1, nf.AAMM, "Ano e Mês");
      if (!AnoMesValido(nf.AAMM)) Gerador.RegistrarAlerta("B16", "AAMM", "Ano e Mês", "Periodo inválido");
      Gerador.EscreverDocumento("B17", "B17", nf.CNPJ, 1058);
      Campo(vtInteiro, "B18", "mod", 2, 2, 1, nf.modelo, "Modelo");
      if (!ModeloReferenciadoValido(nf.modelo)) {
        Gerador.RegistrarAlerta("B18", "mod", "Modelo", "Modelo de documento inválido");
      }
      Campo(vtInteiro, "B19", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal");
      Campo(vtInteiro, "B20", "nNF", 1, 9, 1, nf.nNF, "Número do Documento Fiscal");
      Gerador.EscreverGrupo("/refNF");
    }
    if (ref.RefNFP.nNF > 0) {
      const auto& nfp = ref.RefNFP;
      Gerador.EscreverGrupo("refNFP", "B20a");
      Campo(vtInteiro, "B20b", "cUF", 2, 2, 1, nfp.cUF, "Código do UF (Unidade da Federação)");
      if (!UFCodigoValido(nfp.cUF)) {
        Gerador.RegistrarAlerta("B20b", "cUF", "Código do UF (Unidade da Federação)", kMsgConteudoInvalido);
      }
      Campo(vtDigitos, "B20c", "AAMM", 4, 4, 1, nfp.AAMM, "Ano e Mês");
      if (!AnoMesValido(nfp.AAMM)) Gerador.RegistrarAlerta("B20c", "AAMM", "Ano e Mês", "Periodo inválido");
      // A producer's note may be issued under a CNPJ or a CPF, and the issuer's own country is
      // passed along, where refNF above uses the fixed 1058.
      Gerador.EscreverDocumento("B20d", "B20e", nfp.CNPJCPF, NFe.Emit.EnderEmit.cPais);
      Campo(vtTexto, "B20f", "IE", 1, 14, 1, nfp.IE, "Inscrição Estadual");
      Campo(vtInteiro, "B20f", "mod", 2, 2, 1, nfp.modelo, "Modelo");  // a text read as a number
      Campo(vtInteiro, "B20g", "serie", 1, 3, 1, nfp.serie, "Série do Documento Fiscal");
      Campo(vtInteiro, "B20h", "nNF", 1, 9, 1, nfp.nNF, "Número do Documento Fiscal");
      Gerador.EscreverGrupo("/refNFP");
    }
    if (!ref.refCTe.empty()) {
      CampoChave("B20i", "refCTe", ref.refCTe, "Chave de acesso do CT-e referenciado");
    }
    if (!ref.RefECF.nCOO.empty()) {
      const auto& ecf = ref.RefECF;
      Gerador.EscreverGrupo("refECF", "B20j");
      Campo(vtTexto, "B20k", "mod", 2, 2, 1, EnumeradoParaCodigo(ecf.modelo), "Modelo");
      Campo(vtInteiro, "B20l", "nECF", 3, 3, 1, ecf.nECF, "Número de ordem seqüencial do ECF");
      Campo(vtInteiro, "B20m", "nCOO", 6, 6, 1, ecf.nCOO, "Número do Contador de Ordem de Operação - COO");
      Gerador.EscreverGrupo("/refECF");
    }
    Gerador.EscreverGrupo("/NFref");
  }
  // Counted once over the whole list, after every reference has been written, so an excess gives
  // one alert and not one per entry.
  Ocorrencias(refs.Count(), 500, "B12a", "NFref", "Quantidade de Documento Fiscal");
}

void TNFeW::GerarEmit() {
  const auto& emit = NFe.Emit;
  const auto& end = emit.EnderEmit;
  // City, state and municipality code are taken from this adjusted copy, so an issuer whose
  // country is not 1058 gets the EXTERIOR values; the document's own address is not modified.
  const Municipio mun = AjustarMunicipio(end.cMun, end.xMun, end.UF, end.cPais);
  Gerador.EscreverGrupo("emit", "C01");
  Gerador.EscreverDocumento("C02", "C02a", emit.CNPJCPF, end.cPais);
  Campo(vtTexto, "C03", "xNome", 2, 60, 1, emit.xNome, "Razão Social ou Nome");
  Campo(vtTexto, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome de Fantasia");

  Gerador.EscreverGrupo("enderEmit", "C05");
  Campo(vtTexto, "C06", "xLgr", 2, 60, 1, end.xLgr, "Logradouro");
  Campo(vtTexto, "C07", "nro", 1, 60, 1, AjustarNumero(Opcoes.AjustarTagNro, end.nro), "Número");
  Campo(vtTexto, "C08", "xCpl", 1, 60, 0, end.xCpl, "Complemento (Endereço)");
  Campo(vtTexto, "C09", "xBairro", 2, 60, 1, end.xBairro, "Bairro");
  CodigoFixo("C10", "cMun", 1, 7, 1, mun.cMun, "Código do Município");
  if (!MunicipioValido(end.cMun)) {
    Gerador.RegistrarAlerta("C10", "cMun", "Código do Município", kMsgConteudoInvalido);
  }
  Campo(vtTexto, "C11", "xMun", 2, 60, 1, mun.xMun, "Nome do Município");
  Campo(vtTexto, "C12", "UF", 2, 2, 1, mun.UF, "Sigla da UF");
  if (!UFSiglaValida(mun.UF)) Gerador.RegistrarAlerta("C12", "UF", "Sigla da UF", kMsgConteudoInvalido);
  Campo(vtInteiro, "C13", "CEP", 8, 8, 1, end.CEP, "CEP");
  Campo(vtInteiro, "C14", "cPais", 4, 4, 0, 1058, "Código do País");
  Campo(vtTexto, "C15", "xPais", 1, 60, 0, end.xPais, "Nome do País");
  // Punctuation is removed before the length check, so the limits of 6 to 14 apply to the digits
  // alone.
  Campo(vtTexto, "C16", "fone", 6, 14, 0, ApenasDigitos(end.fone), "Telefone");
  Gerador.EscreverGrupo("/enderEmit");

  // ISENTO has to bypass the digit filter, which would reduce it to an empty text. The comparison
  // is exact, so another spelling such as "Isento" does lose its letters.
  Campo(vtTexto, "C17", "IE", 0, 14, 1, emit.IE == "ISENTO" ? emit.IE : ApenasDigitos(emit.IE),
        "Inscrição Estadual");
  Campo(vtTexto, "C18", "IEST", 2, 14, 0, emit.IEST, "Inscrição Estadual do Substituto tributário");
  Campo(vtTexto, "C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal");
  // CNAE depends on the municipal registration: without IM it is left out even when it is filled.
  if (!emit.IM.empty()) {
    Campo(vtTexto, "C20", "CNAE", 7, 7, 0, emit.CNAE, "Classificação Nacional de Atividades Econômicas");
  }
  Campo(vtTexto, "C21", "CRT", 1, 1, 1, EnumeradoParaCodigo(emit.CRT), "Código de Regime Tributário");
  if (ApartirDe(4.00)) {
    Campo(vtTexto, "C21a", "ISUFEmit", 8, 9, 0, emit.ISUFEmit, "Inscrição na SUFRAMA do emitente");
  }
  Gerador.EscreverGrupo("/emit");
}

void TNFeW::GerarAvulsa() {
  const auto& a = NFe.Avulsa;
  // A blank CNPJ means that there is no such group, whatever the other fields hold.
  if (Aparar(a.CNPJ).empty()) return;
  Gerador.EscreverGrupo("avulsa", "D01");
  Campo(vtTexto, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ(MF)");
  Campo(vtTexto, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Orgão emitente");
  Campo(vtTexto, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente");
  Campo(vtTexto, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente");
  Campo(vtTexto, "D06", "fone", 6, 14, 0, ApenasDigitos(a.fone), "Telefone");
  Campo(vtTexto, "D07", "UF", 2, 2, 1, a.UF, "Sigla da UF");
  if (!UFSiglaValida(a.UF)) Gerador.RegistrarAlerta("D07", "UF", "Sigla da UF", kMsgConteudoInvalido);
  Campo(vtTexto, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento Arrecadação de Receita");
  Campo(vtData, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão");
  Campo(vtDec2, "D10", "vDAR", 1, 15, 0, a.vDAR, "Valor total constante no Documento de arrecadação de Receita");
  Campo(vtTexto, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente");
  Campo(vtData, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do Documento de Arrecadação");
  Gerador.EscreverGrupo("/avulsa");
}

void TNFeW::GerarDest() {
  // Not const, because indIEDest is written back further down.
  auto& dest = NFe.Dest;
  const bool modelo55 = NFe.Ide.modelo == 55;
  Gerador.EscreverGrupo("dest", "E01");
  if (ApartirDe(3.00)) {
    // Layout 4.00: a recipient abroad may be identified by a CNPJ or CPF.
    const bool documento = !dest.CNPJCPF.empty() &&
                           (dest.EnderDest.cPais == 1058 || (ApartirDe(4.00) && dest.idEstrangeiro.empty()));
    // Example: a recipient abroad with a CNPJ and no idEstrangeiro is written with the CNPJ in
    // layout 4.00, but in 3.10 falls to the other branch. That branch writes idEstrangeiro as a
    // required field even when it is empty.
    if (documento) {
      Gerador.EscreverDocumento("E02", "E03", dest.CNPJCPF, 1058);
    } else {
      Campo(vtTexto, "E03a", "idEstrangeiro", 1, 20, 1, dest.idEstrangeiro, "Documento de Identificação do Estrangeiro");
    }
  } else {
    Gerador.EscreverDocumento("E02", "E03", dest.CNPJCPF, dest.EnderDest.cPais);
  }
  // In the test environment a fixed name replaces the recipient's in the output; the name in the
  // document is not touched.
  const std::string nome =
      NFe.Ide.tpAmb == TTipoAmbiente::taHomologacao ? std::string(kNomeHomologacao) : dest.xNome;
  Campo(vtTexto, "E04", "xNome", 2, 60, modelo55 ? 1 : 0, nome, "Razão Social ou Nome");
  // Model 55 needs the address, even an empty one. The other models get it when a street is filled
  // in.
  if (modelo55 || !dest.EnderDest.xLgr.empty()) GerarEnderDest();

  if (!ApartirDe(3.10)) {
    // Layouts below 3.10 do not write this indicator. It is reset so that a leftover inIsento
    // cannot suppress the IE in the test that follows.
    dest.indIEDest = TindIEDest::inContribuinte;
  } else {
    Campo(vtTexto, "E16a", "indIEDest", 1, 1, 1, EnumeradoParaCodigo(dest.indIEDest),
          "Indicador da IE do Destinatário");
  }
  // An exempt recipient gets no IE tag. An empty IE is skipped from 3.00 on, while older layouts
  // receive the tag with no content.
  if (dest.indIEDest != TindIEDest::inIsento && (!dest.IE.empty() || !ApartirDe(3.00))) {
    if (dest.IE.empty()) {
      Campo(vtTexto, "E17", "IE", 0, 14, 1, "", "Inscrição Estadual");
    } else if (dest.IE == "ISENTO") {
      Campo(vtTexto, "E17", "IE", 0, 14, 1, dest.IE, "Inscrição Estadual");
    } else if (!(NFe.Ide.modelo == 65 && Aparar(dest.IE).empty())) {
      Campo(vtTexto, "E17", "IE", 0, 14, 1, ApenasDigitos(dest.IE), "Inscrição Estadual");
    }
  }
  Campo(vtTexto, "E18", "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA");
  Campo(vtTexto, "E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal");
  Campo(vtTexto, "E19", "email", 1, 60, 0, dest.Email, "Endereço de Email");
  Gerador.EscreverGrupo("/dest");
}

void TNFeW::GerarEnderDest() {
  const auto& end = NFe.Dest.EnderDest;
  const Municipio mun = AjustarMunicipio(end.cMun, end.xMun, end.UF, end.cPais);
  Gerador.EscreverGrupo("enderDest", "E05");
  Campo(vtTexto, "E06", "xLgr", 2, 60, 1, end.xLgr, "Logradouro");
  Campo(vtTexto, "E07", "nro", 1, 60, 1, AjustarNumero(Opcoes.AjustarTagNro, end.nro), "Número");
  Campo(vtTexto, "E08", "xCpl", 1, 60, 0, end.xCpl, "Complemento (Endereço)");
  Campo(vtTexto, "E09", "xBairro", 1, 60, 1, end.xBairro, "Bairro");
  CodigoFixo("E10", "cMun", 1, 7, 1, mun.cMun, "Código do Município");
  // Checks the adjusted code, which is the one written, and not the one held in the document.
  if (!MunicipioValido(mun.cMun)) {
    Gerador.RegistrarAlerta("E10", "cMun", "Código do Município", kMsgConteudoInvalido);
  }
  Campo(vtTexto, "E11", "xMun", 2, 60, 1, mun.xMun, "Nome do Município");
  Campo(vtTexto, "E12", "UF", 2, 2, 1, mun.UF, "Sigla da UF");
  if (!UFSiglaValida(mun.UF)) Gerador.RegistrarAlerta("E12", "UF", "Sigla da UF", kMsgConteudoInvalido);
  Campo(vtInteiro, "E13", "CEP", 8, 8, 0, end.CEP, "CEP");
  // Country 0 becomes an empty text and not 0000, so the optional field counts as unfilled. Other
  // codes are padded to four digits: 55 goes out as 0055.
  Campo(vtTexto, "E14", "cPais", 1, 4, 0, end.cPais != 0 ? PreencherComZeros(4, end.cPais) : std::string(),
        "Código do País");
  if (VerificarCodigoPais(end.cPais) == -1) {
    Gerador.RegistrarAlerta("E14", "cPais", "Código do País", kMsgConteudoInvalido);
  }
  Campo(vtTexto, "E15", "xPais", 2, 60, 0, end.xPais, "Nome do País");
  Campo(vtTexto, "E16", "fone", 6, 14, 0, ApenasDigitos(end.fone), "Telefone");
  Gerador.EscreverGrupo("/enderDest");
}

void TNFeW::GerarRetirada() {
  const auto& r = NFe.Retirada;
  // The street marks the presence of the whole address; without it nothing is written, even if
  // other fields are filled.
  if (Aparar(r.xLgr).empty()) return;
  // The issuer's country governs both the municipality and the document here. The address's own
  // cPais is used just as a field, in GerarLocal40.
  const int pais = NFe.Emit.EnderEmit.cPais;
  const Municipio mun = AjustarMunicipio(r.cMun, r.xMun, r.UF, pais);
  Gerador.EscreverGrupo("retirada", "F01");
  Gerador.EscreverDocumento("F02", "F02a", r.CNPJCPF, pais);
  if (ApartirDe(4.00)) Campo(vtTexto, "F02b", "xNome", 2, 60, 0, r.xNome, "Razão Social ou Nome do Expedidor");
  Campo(vtTexto, "F03", "xLgr", 2, 60, 1, r.xLgr, "Logradouro");
  Campo(vtTexto, "F04", "nro", 1, 60, 1, AjustarNumero(Opcoes.AjustarTagNro, r.nro), "Número");
  Campo(vtTexto, "F05", "xCpl", 1, 60, 0, r.xCpl, "Complemento (Endereço)");
  Campo(vtTexto, "F06", "xBairro", 1, 60, 1, r.xBairro, "Bairro");
  CodigoFixo("F07", "cMun", 1, 7, 1, mun.cMun, "Código do Município");
  if (!MunicipioValido(mun.cMun)) Gerador.RegistrarAlerta("F07", "cMun", "Código do Município", kMsgConteudoInvalido);
  Campo(vtTexto, "F08", "xMun", 2, 60, 1, mun.xMun, "Nome do Município");
  Campo(vtTexto, "F09", "UF", 2, 2, 1, mun.UF, "Sigla da UF");
  if (!UFSiglaValida(mun.UF)) Gerador.RegistrarAlerta("F09", "UF", "Sigla da UF", kMsgConteudoInvalido);
  GerarLocal40("F", r.CEP, r.cPais, r.xPais, r.fone, r.email, r.IE);
  Gerador.EscreverGrupo("/retirada");
}

// The tail shared by the pick-up and delivery addresses, which exists from layout 4.00 on; below
// that the call writes nothing. The letter forms the ids, so "F" gives F10 to F15 and "G" gives
// G10 to G15.
void TNFeW::GerarLocal40(std::string_view letra, const std::string& CEP, int cPais, const std::string& xPais,
                         const std::string& fone, const std::string& email, const std::string& IE) {
  if (!ApartirDe(4.00)) return;
  // Copied into a string because a string_view cannot be joined to a literal with the plus sign.
  const std::string l(letra);
  Campo(vtTexto, l + "10", "CEP", 8, 8, 0, CEP, "Código do CEP");
  if (cPais > 0) Campo(vtInteiro, l + "11", "cPais", 1, 4, 0, cPais, "Código do País");
  Campo(vtTexto, l + "12", "xPais", 2, 60, 0, xPais, "Nome do País");
  Campo(vtTexto, l + "13", "fone", 6, 14, 0, ApenasDigitos(fone), "Telefone");
  Campo(vtTexto, l + "14", "email", 1, 60, 0, email, "Endereço de e-mail");
  Campo(vtTexto, l + "15", "IE", 2, 14, 0, IE, "Inscrição Estadual");
}

void TNFeW::GerarEntrega() {
  const auto& e = NFe.Entrega;
  if (Aparar(e.xLgr).empty()) return;
  Gerador.EscreverGrupo("entrega", "G01");
  // Unlike the pick-up address, this one does not pass through AjustarMunicipio: city, code and
  // state go out as the document holds them.
  Gerador.EscreverDocumento("G02", "G02a", e.CNPJCPF, 1058);
  if (ApartirDe(4.00)) Campo(vtTexto, "G02b", "xNome", 2, 60, 0, e.xNome, "Razão Social ou Nome do Recebedor");
  Campo(vtTexto, "G03", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
  Campo(vtTexto, "G04", "nro", 1, 60, 1, AjustarNumero(Opcoes.AjustarTagNro, e.nro), "Número");
  Campo(vtTexto, "G05", "xCpl", 1, 60, 0, e.xCpl, "Complemento (Endereço)");
  Campo(vtTexto, "G06", "xBairro", 1, 60, 1, e.xBairro, "Bairro");
  CodigoFixo("G07", "cMun", 1, 7, 1, e.cMun, "Código do Município");
  if (!MunicipioValido(e.cMun)) Gerador.RegistrarAlerta("G07", "cMun", "Código do Município", kMsgConteudoInvalido);
  Campo(vtTexto, "G08", "xMun", 2, 60, 1, e.xMun, "Nome do Município");
  Campo(vtTexto, "G09", "UF", 2, 2, 1, e.UF, "Sigla da UF");
  if (!UFSiglaValida(e.UF)) Gerador.RegistrarAlerta("G09", "UF", "Sigla da UF", kMsgConteudoInvalido);
  GerarLocal40("G", e.CEP, e.cPais, e.xPais, e.fone, e.email, e.IE);
  Gerador.EscreverGrupo("/entrega");
}

void TNFeW::GerarAutXML() {
  for (const auto& aut : NFe.autXML) {
    Gerador.EscreverGrupo("autXML", "G50");
    Gerador.EscreverDocumento("G51", "G52", aut.CNPJCPF, 1058);
    Gerador.EscreverGrupo("/autXML");
  }
  // Entries beyond the tenth are still written and cause a single alert.
  Ocorrencias(NFe.autXML.Count(), 10, "G50", "autXML", "Autorização para obter XML");
}

// The enveloped XML-Signature, from the values the document holds; it is built
// by a generator of its own whose alerts stay there.
void TNFeW::GerarAssinatura() {
  // No digest or signature is computed here. The URI is stored in the document as the key without
  // its prefix, and "#NFe" is put back in the Reference tag, so it points at the Id of infNFe.
  auto& sig = NFe.signature;
  sig.URI = ChaveLimpa(NFe.infNFe.ID);
  constexpr std::string_view c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  // Kept in one variable because the same text serves as the tag written below and as an entry in
  // TagsSemRecuo; if the two differed, the indentation would drift.
  const std::string transformC14n = "Transform Algorithm=\"" + std::string(c14n) + "\"";
  TGerador g;
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
  // Self-closed elements are written as group tags; these step back so they
  // do not deepen the indentation.
  g.TagsSemRecuo = "|Reference URI|SignatureMethod|/Transforms|/Reference|" + transformC14n + "|";
  g.EscreverGrupo("Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"", "XS01");
  g.EscreverGrupo("SignedInfo", "XS02");
  // The trailing slash makes the tag a self-closed element, so it has no closing call. Tags
  // written without it, such as Reference and Transforms, need theirs further down.
  g.EscreverGrupo("CanonicalizationMethod Algorithm=\"" + std::string(c14n) + "\"/", "XS03");
  g.EscreverGrupo("SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/", "XS05");
  g.EscreverGrupo("Reference URI=\"#NFe" + Atributo(sig.URI) + "\"", "XS07");
  g.EscreverGrupo("Transforms", "XS10");
  g.EscreverGrupo("Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/", "SX12");
  g.EscreverGrupo(transformC14n + "/", "SX12");
  g.EscreverGrupo("/Transforms");
  g.EscreverGrupo("DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/", "XS15");
  // The three values have a minimum length of 0, so a document not yet signed can get the full
  // structure with empty contents.
  g.EscreverCampo(vtTexto, "XS17", "DigestValue", 0, 999, 1, sig.DigestValue, "Digest Value");
  g.EscreverGrupo("/Reference");
  g.EscreverGrupo("/SignedInfo");
  g.EscreverCampo(vtTexto, "XS18", "SignatureValue", 0, 999, 1, sig.SignatureValue, "Signature Value");
  g.EscreverGrupo("KeyInfo", "XS19");
  g.EscreverGrupo("X509Data", "XS20");
  g.EscreverCampo(vtTexto, "XS21", "X509Certificate", 0, 999, 1, sig.X509Certificate, "X509 Certificate");
  g.EscreverGrupo("/X509Data");
  g.EscreverGrupo("/KeyInfo");
  g.EscreverGrupo("/Signature");
  // Handed over as finished markup: passing it through a field would escape its tags.
  Gerador.EscreverTexto(g.ArquivoFormatoXML);
}

// The authorisation protocol, appended as ready text. Its values are escaped
// like any field (a raw "&" in xMotivo would make the whole file unreadable).
void TNFeW::GerarProtocolo() {
  const auto& p = NFe.procNFe;
  // Builds one element from a literal tag name and an escaped value, following the same space and
  // accent options as the main generator.
  auto elemento = [&](std::string_view tag, std::string_view valor) {
    return "<" + std::string(tag) + ">" +
           TextoParaXML(Gerador.Opcoes.RetirarEspacos, valor, Gerador.Opcoes.RetirarAcentos) + "</" +
           std::string(tag) + ">";
  };
  const PartesDataHora d = p.dhRecbto.Partes();
  char buf[32];
  // Zero padding keeps each part at a fixed width, so hour 9 is written as 09. A usual moment
  // takes 19 characters plus the terminator, well inside the 32 of the buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo);
  std::string recebimento = buf;
  // With the offset of the issuer's state, the text grows from 19 to 25 characters.
  if (ApartirDe(3.10)) recebimento += FusoHorarioUF(SiglaDaUF(NFe.Ide.cUF), p.dhRecbto);

  std::string texto = "<protNFe " + NFe.infNFe.VersaoStr() + ">";
  // The attribute is left out when the protocol has no Id, so that no empty Id appears. Both text
  // options are off here, which leaves the identifier escaped but otherwise as received.
  texto += p.Id.empty() ? std::string("<infProt>")
                        : "<infProt Id=\"" + TextoParaXML(false, p.Id, false) + "\">";
  texto += elemento("tpAmb", EnumeradoParaCodigo(p.tpAmb));
  texto += elemento("verAplic", p.verAplic);
  texto += elemento("chNFe", p.chNFe);
  texto += elemento("dhRecbto", recebimento);
  texto += elemento("nProt", p.nProt);
  texto += elemento("digVal", p.digVal);
  texto += elemento("cStat", std::to_string(p.cStat));
  texto += elemento("xMotivo", p.xMotivo);
  texto += "</infProt>";
  texto += "</protNFe>";
  Gerador.EscreverTexto(texto);
}

}  // namespace nfe
