/*
 * Builds a filled invoice in memory, runs it through the XML writer and cuts single elements out
 * of the result. NFeDeTeste returns the invoice by value, so a test can change fields before
 * passing it to Escrever. That function binds a writer to the caller's invoice, collects the
 * alerts in a fixed format and returns flag, XML and alerts together in a Resultado. Trecho then
 * picks one element out of that XML for comparison. Item, tax and total amounts agree with one
 * another, so a change to one usually calls for a change to the others.
 */
#pragma once
// A small complete invoice for the writer's tests, and helpers to write it.
#include <functional>
#include <string>
#include <vector>

#include "nfe/Funcoes.h"
#include "nfe/NFe.h"
#include "nfe/NFeW.h"

namespace teste {

// One item, ICMS 00, PIS/COFINS 01, every required field filled, no alert in
// layout 2.00 or 3.10. Its ID is the key its fields build.
inline nfe::TNFe NFeDeTeste(double versao) {
  using namespace nfe;
  TNFe n;
  n.infNFe.Versao(versao);
  auto& ide = n.Ide;
  ide.cUF = 35;
  ide.cNF = 12345678;
  ide.natOp = "VENDA";
  ide.modelo = 55;
  ide.serie = 1;
  ide.nNF = 123;
  // DePartes gives a result that is dereferenced at once, so the parts written here must form a
  // valid date and time.
  ide.dEmi = *DataHora::DePartes(2015, 3, 5, 10, 20, 30);
  ide.dSaiEnt = *DataHora::DePartes(2015, 3, 6, 8, 0, 0);
  ide.hSaiEnt = ide.dSaiEnt.SoHora();
  ide.tpNF = TTipoNFe::tnSaida;
  ide.cMunFG = 3550308;
  ide.tpImp = TTipoImpressao::tiRetrato;
  ide.verProc = "1.0";
  // The arguments repeat the fields set above, and the CNPJ is written out because Emit is filled
  // only further down. A test that changes the number, series, model or date afterwards keeps the
  // old key unless it builds the ID again.
  n.infNFe.ID = *MontarChaveNFe(35, 12345678, 55, 1, 123, 1, ide.dEmi, "11222333000181");

  auto& emit = n.Emit;
  emit.CNPJCPF = "11222333000181";
  emit.xNome = "EMPRESA TESTE";
  emit.EnderEmit.xLgr = "RUA A";
  emit.EnderEmit.nro = "100";
  emit.EnderEmit.xBairro = "CENTRO";
  emit.EnderEmit.cMun = 3550308;
  emit.EnderEmit.xMun = "SAO PAULO";
  emit.EnderEmit.UF = "SP";
  // CEP is a number here; a leading zero in the literal would make it octal.
  emit.EnderEmit.CEP = 1001000;
  emit.IE = "123456789110";

  auto& dest = n.Dest;
  dest.CNPJCPF = "11222333000181";
  dest.xNome = "CLIENTE";
  dest.EnderDest.xLgr = "RUA B";
  dest.EnderDest.nro = "200";
  dest.EnderDest.xBairro = "CENTRO";
  dest.EnderDest.cMun = 3550308;
  dest.EnderDest.xMun = "SAO PAULO";
  dest.EnderDest.UF = "SP";
  dest.EnderDest.CEP = 1001000;
  dest.EnderDest.fone = "(11) 3333-4444";
  dest.indIEDest = TindIEDest::inNaoContribuinte;

  auto& det = n.Det.Add();
  auto& p = det.Prod;
  p.nItem = 1;
  p.cProd = "001";
  p.xProd = "PRODUTO";
  p.NCM = "12345678";
  p.CFOP = "5102";
  p.uCom = "UN";
  p.qCom = 1;
  p.vUnCom = 10.0;
  p.vProd = 10;
  p.uTrib = "UN";
  p.qTrib = 1;
  p.vUnTrib = 10.0;
  p.IndTot = TIndicadorTotal::itSomaTotalNFe;
  auto& icms = det.Imposto.ICMS;
  icms.CST = TCSTIcms::cst00;
  icms.modBC = TDeterminacaoBaseIcms::dbiValorOperacao;
  icms.vBC = 10;
  icms.pICMS = 18;
  // 18% of the base of 10 is 1.80.
  icms.vICMS = 1.8;
  auto& pis = det.Imposto.PIS;
  pis.CST = TCstPis::pis01;
  pis.vBC = 10;
  pis.pPIS = 1.65;
  // 1.65% of 10 is 0.165, rounded to 0.17; the COFINS below is exact, 7.6% of 10 being 0.76.
  pis.vPIS = 0.17;
  auto& cofins = det.Imposto.COFINS;
  cofins.CST = TCstCofins::cof01;
  cofins.vBC = 10;
  cofins.pCOFINS = 7.6;
  cofins.vCOFINS = 0.76;

  // With a single item the totals equal that item's values, and vNF equals vProd because nothing
  // else is added or deducted.
  auto& t = n.Total.ICMSTot;
  t.vBC = 10;
  t.vICMS = 1.8;
  t.vProd = 10;
  t.vPIS = 0.17;
  t.vCOFINS = 0.76;
  t.vNF = 10;
  n.Transp.modFrete = TModalidadeFrete::mfSemFrete;
  return n;
}

struct Resultado {
  bool ok = false;
  std::string xml;
  std::vector<std::string> alertas;  // "ID|TAG|DESCRICAO|MSG"

  std::string TextoDosAlertas() const {
    std::string t;
    for (const auto& a : alertas) t += a + "\n";
    return t;
  }
};

inline Resultado Escrever(nfe::TNFe& n, const std::function<void(nfe::TNFeW&)>& ajustar = {}) {
  nfe::TNFeW w(n);
  // Set before ajustar runs, so a test can still replace the format, and before MontarXml, which
  // produces the alerts.
  w.Gerador.Opcoes.FormatoAlerta = "%ID%|%TAG%|%DESCRICAO%|%MSG%";
  if (ajustar) ajustar(w);
  Resultado r;
  r.ok = w.MontarXml();
  r.xml = w.Gerador.ArquivoFormatoXML;
  r.alertas = w.Gerador.ListaDeAlertas;
  return r;
}

// The first group <tag>...</tag> of the text (attributes allowed), or "".
inline std::string Trecho(const std::string& xml, const std::string& tag) {
  // The tag name must be followed by ">" or a space, so searching for "ide" does not stop at a
  // longer name that begins the same way. A self-closed element yields "".
  std::size_t inicio = xml.find("<" + tag + ">");
  if (inicio == std::string::npos) inicio = xml.find("<" + tag + " ");
  if (inicio == std::string::npos) return {};
  const std::string fim = "</" + tag + ">";
  const std::size_t f = xml.find(fim, inicio);
  return f == std::string::npos ? std::string() : xml.substr(inicio, f + fim.size() - inicio);
}

}  // namespace teste
