/*
 * Composes the XML that a mock distribution service sends back. Tag and Chave pull values out of a
 * fixture by plain text search, ResumoDe and CancelamentoDe put them into summary documents, and
 * RetDist packs such documents into a SOAP answer. ChaveDe goes through the program's own parser
 * instead.
 */
#include "RespostasTeste.h"

#include "CertificadosTeste.h"
#include "dfe/Compactacao.h"
#include "dfe/Mensagens.h"

namespace teste {

std::string Fixture(const std::string& nome) { return LerArquivo(std::string(KORVANE_FIXTURES) + "/" + nome); }

// Finds only an opening tag without attributes. For "<vNF>10.00</vNF>" and "vNF", the match is at
// 0, the text starts at 0 + 3 + 2 = 5, the closing tag is at 10, and the 5 characters between are
// returned.
std::string Tag(const std::string& xml, const std::string& tag) {
  const auto a = xml.find("<" + tag + ">");
  if (a == std::string::npos) return {};
  const auto i = a + tag.size() + 2;
  return xml.substr(i, xml.find("</" + tag + ">", i) - i);
}

namespace {
std::string Chave(const std::string& nfeProc) {
  std::string c = Tag(nfeProc, "chNFe");
  if (c.empty()) {
    // Without a chNFe element the key comes from the Id attribute: the marker is 7 characters long
    // and the 44 of the key follow it.
    const auto i = nfeProc.find("Id=\"NFe");
    c = nfeProc.substr(i + 7, 44);
  }
  return c;
}
}  // namespace

// Each value is the first occurrence in the invoice, so for tags that repeat, such as CNPJ, the
// order of the document decides which one is used.
std::string ResumoDe(const std::string& p) {
  return std::string("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>") + Chave(p) +
         "</chNFe><CNPJ>" + Tag(p, "CNPJ") + "</CNPJ><xNome>" + Tag(p, "xNome") + "</xNome><IE>" + Tag(p, "IE") +
         "</IE><dhEmi>" + Tag(p, "dhEmi") + "</dhEmi><tpNF>1</tpNF><vNF>" + Tag(p, "vNF") + "</vNF><digVal>" +
         Tag(p, "digVal") + "</digVal><dhRecbto>" + Tag(p, "dhRecbto") + "</dhRecbto><nProt>" + Tag(p, "nProt") +
         "</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

std::string CancelamentoDe(const std::string& p) {
  // The first two digits of the access key are the state code, used here as the issuing body. The
  // dates, sequence and protocol number are fixed.
  return std::string("<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>") +
         Chave(p).substr(0, 2) + "</cOrgao><CNPJ>" + Tag(p, "CNPJ") + "</CNPJ><chNFe>" + Chave(p) +
         "</chNFe><dhEvento>2026-03-02T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<xEvento>Cancelamento</xEvento><dhRecbto>2026-03-02T10:00:05-03:00</dhRecbto><nProt>135260000000001</nProt>"
         "</resEvento>";
}

std::string RetDist(int cStat, const std::string& xMotivo, const std::string& ultNSU, const std::string& maxNSU,
                    const std::vector<DocTeste>& docs) {
  std::string r = std::string("<retDistDFeInt xmlns=\"") + dfe::kNsNFe +
                  "\" versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.7.6</verAplic><cStat>" + std::to_string(cStat) +
                  "</cStat><xMotivo>" + xMotivo + "</xMotivo><dhResp>2026-03-02T10:00:00-03:00</dhResp><ultNSU>" +
                  dfe::Nsu15(ultNSU) + "</ultNSU><maxNSU>" + dfe::Nsu15(maxNSU) + "</maxNSU>";
  // An answer without documents leaves the batch element out altogether instead of sending it
  // empty.
  if (!docs.empty()) {
    r += "<loteDistDFeInt>";
    for (const auto& d : docs)
      r += "<docZip NSU=\"" + dfe::Nsu15(d.nsu) + "\" schema=\"" + d.schema + "\">" + dfe::MontarDocZip(d.xml) + "</docZip>";
    r += "</loteDistDFeInt>";
  }
  r += "</retDistDFeInt>";
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                     "<soap:Body><nfeDistDFeInteresseResponse xmlns=\"") +
         dfe::kNsDistribuicao + "\"><nfeDistDFeInteresseResult>" + r +
         "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body></soap:Envelope>";
}

std::string ChaveDe(const std::string& fixture) {
  // The NSU "1" only fills the field; the key is read from the fixture's XML.
  return dfe::InterpretarDocumento({"1", "procNFe_v4.00.xsd", Fixture(fixture), {}}).chave;
}

}  // namespace teste
