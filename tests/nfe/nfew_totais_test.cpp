// The NF-e writer after the items: totals, transport, billing, payment,
// additional information, export, purchase and sugar cane.
#include <gtest/gtest.h>

#include "nfe/NFeW.h"
#include "tests/nfe/NFeDeTeste.h"

using namespace nfe;
using teste::Escrever;
using teste::NFeDeTeste;
using teste::Trecho;

namespace {

// Counts overlapping matches too, because each search restarts one character after the last match:
// "aa" is found twice in "aaa".
std::size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

}  // namespace

// With all totals at zero the ICMS amounts are still written as 0.00, while the approximate tax
// total and the ISSQN and withholding groups are left out.
TEST(NFeWTotais, TotaisZeradosPorLeiaute) {
  for (double versao : {2.0, 3.1}) {
    TNFe nfe = NFeDeTeste(versao);
    nfe.Total = TTotal{};
    const auto r = Escrever(nfe);
    const std::string total = Trecho(r.xml, "total");
    // The angle brackets make the search match whole values only; a plain 0.00 would also be found
    // inside 10.00.
    EXPECT_EQ(Ocorrencias(total, ">0.00<"), versao < 3 ? 14u : 15u) << total;  // W03-W16 less vICMSDeson before 3.10
    EXPECT_EQ(total.find("<vICMSDeson>") != std::string::npos, versao > 3);
    for (const char* ausente : {"<vTotTrib>", "<ISSQNtot>", "<retTrib>"}) EXPECT_EQ(total.find(ausente), std::string::npos);
  }
  TNFe nfe = NFeDeTeste(3.1);
  // One amount is enough to bring a group in, and its zero fields stay out: retTrib holds vIRRF
  // alone. The enum value is written by its layout code, here 6.
  nfe.Total.ISSQNtot.vServ = 100;
  nfe.Total.ISSQNtot.dCompet = *DataHora::DePartes(2015, 3, 5);
  nfe.Total.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSMEEPP;
  nfe.Total.retTrib.vIRRF = 1.5;
  nfe.Total.ICMSTot.vTotTrib = 3;
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("<vNF>10.00</vNF><vTotTrib>3.00</vTotTrib></ICMSTot><ISSQNtot><vServ>100.00</vServ><dCompet>"
                       "2015-03-05</dCompet><cRegTrib>6</cRegTrib></ISSQNtot><retTrib><vIRRF>1.50</vIRRF></retTrib>"
                       "</total>"),
            std::string::npos)
      << Trecho(r.xml, "total");
}

// Starts from a note with no transport data, which still needs the group with modFrete 9, and then
// adds parts. Subgroups appear once something in them is filled; a name alone brings in
// transporta.
TEST(NFeWTotais, Transporte) {
  TNFe nfe = NFeDeTeste(3.1);
  EXPECT_EQ(Trecho(Escrever(nfe).xml, "transp"), "<transp><modFrete>9</modFrete></transp>");

  nfe.Transp.Transporta.xNome = "TRANSPORTADORA";
  EXPECT_EQ(Trecho(Escrever(nfe).xml, "transporta"), "<transporta><xNome>TRANSPORTADORA</xNome></transporta>");

  auto& tr = nfe.Transp.Transporta;
  tr.CNPJCPF = "11.222.333/0001-81";
  // The spaces around the word, the dots in the CNPJ and the dot in the CFOP must all be gone from
  // the XML.
  tr.IE = " ISENTO ";
  tr.UF = "SP";
  auto& ret = nfe.Transp.retTransp;
  // The service value brings in retTransp, and from then on its other amounts are written even at
  // zero, unlike the fields of retTrib in the totals.
  ret.vServ = 100;
  ret.CFOP = "5.352";
  ret.cMunFG = 3550308;
  nfe.Transp.veicTransp.placa = "ABC1234";
  nfe.Transp.veicTransp.UF = "SP";
  // Six trailers are one over the limit of 5. Only the first has an invalid state, so that the
  // order of the count alert and a trailer's own alert can be seen.
  for (int i = 0; i < 6; ++i) {
    auto& r = nfe.Transp.Reboque.Add();
    r.placa = "XYZ987" + std::to_string(i);
    r.UF = i == 0 ? "ZZ" : "SP";
  }
  auto& vol = nfe.Transp.Vol.Add();
  vol.qVol = 2;
  vol.pesoL = 1.5;
  vol.Lacres.Add().nLacre = "L1";
  const auto r = Escrever(nfe);
  const std::string transp = Trecho(r.xml, "transp");
  EXPECT_NE(transp.find("<transporta><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTADORA</xNome><IE>ISENTO</IE><UF>SP"
                        "</UF></transporta><retTransp><vServ>100.00</vServ><vBCRet>0.00</vBCRet><pICMSRet>0.00"
                        "</pICMSRet><vICMSRet>0.00</vICMSRet><CFOP>5352</CFOP><cMunFG>3550308</cMunFG></retTransp>"
                        "<veicTransp><placa>ABC1234</placa><UF>SP</UF></veicTransp><reboque><placa>XYZ9870</placa>"),
            std::string::npos)
      << transp;
  // The sixth trailer is written as well: the limit gives an alert, not a cut.
  EXPECT_EQ(Ocorrencias(transp, "<reboque>"), 6u);
  EXPECT_NE(transp.find("<vol><qVol>2</qVol><pesoL>1.500</pesoL><lacres><nLacre>L1</nLacre></lacres></vol></transp>"),
            std::string::npos);
  // The count alert comes before the alerts of the trailers themselves.
  EXPECT_EQ(r.alertas, (std::vector<std::string>{
                           "X22|reboque|Reboque|Número de ocorrências maior que o máximo permitido - Máximo 5",
                           "X24|UF|Sigla da UF|Conteúdo inválido"}));
}

// Billing needs neither an invoice nor a complete instalment: one dup with only a value makes the
// group, and its missing number and due date are left out.
TEST(NFeWTotais, CobrancaEPagamento) {
  TNFe nfe = NFeDeTeste(3.1);
  EXPECT_EQ(Escrever(nfe).xml.find("<cobr>"), std::string::npos);
  nfe.Cobr.Dup.Add().vDup = 10;
  EXPECT_EQ(Trecho(Escrever(nfe).xml, "cobr"), "<cobr><dup><vDup>10.00</vDup></dup></cobr>");
  nfe.Cobr.Fat.nFat = "1";
  nfe.Cobr.Fat.vLiq = 10;
  // Together with the instalment added earlier this makes 121, one over the limit of 120.
  for (int i = 0; i < 120; ++i) {
    auto& d = nfe.Cobr.Dup.Add();
    d.nDup = "001";
    d.dVenc = *DataHora::DePartes(2015, 4, 5);
    d.vDup = 1;
  }
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("<cobr><fat><nFat>1</nFat><vLiq>10.00</vLiq></fat><dup><vDup>10.00</vDup></dup><dup><nDup>001"
                       "</nDup><dVenc>2015-04-05</dVenc><vDup>1.00</vDup></dup>"),
            std::string::npos);
  EXPECT_EQ(r.alertas, (std::vector<std::string>{
                           "Y07|dup|Numero do item|Número de ocorrências maior que o máximo permitido - Máximo 120"}));

  // Payment only for an NFC-e from 3.00 on.
  TNFe nfce = NFeDeTeste(3.1);
  auto& pag = nfce.pag.Add();
  pag.tPag = TFormaPagamento::fpCartaoCredito;
  pag.vPag = 10;
  pag.CNPJ = "11222333000181";
  pag.tBand = TBandeiraCartao::bcMasterCard;
  pag.cAut = "123";
  EXPECT_EQ(Escrever(nfce).xml.find("<pag>"), std::string::npos);
  // The same payment data are tried three ways: model 55 in 3.10 writes nothing, model 65 in 3.10
  // writes pag after transp, and model 65 in 2.00 writes nothing again. Both model and version
  // have to fit.
  nfce.Ide.modelo = 65;
  EXPECT_NE(Escrever(nfce).xml.find("</transp><pag><tPag>03</tPag><vPag>10.00</vPag><card><CNPJ>11222333000181</CNPJ>"
                                    "<tBand>02</tBand><cAut>123</cAut></card></pag>"),
            std::string::npos);
  nfce.infNFe.Versao(2.0);
  EXPECT_EQ(Escrever(nfce).xml.find("<pag>"), std::string::npos);
}

// The group appears only when something in it is filled. The field name of an observation is an
// attribute, so a quotation mark in it must be escaped as &quot; or it would end the attribute
// early. A name that is too long is reported but written in full.
TEST(NFeWTotais, InformacoesAdicionais) {
  TNFe nfe = NFeDeTeste(3.1);
  EXPECT_EQ(Escrever(nfe).xml.find("<infAdic>"), std::string::npos);
  nfe.InfAdic.infCpl = "PEDIDO 1";
  auto& a = nfe.InfAdic.obsCont.Add();
  a.xCampo = "CAMPO COM VINTE E CINCO X";  // 25 characters
  a.xTexto = "texto";
  auto& b = nfe.InfAdic.obsFisco.Add();
  b.xCampo = "a\"b";
  b.xTexto = "t";
  auto& p = nfe.InfAdic.procRef.Add();
  p.nProc = "123";
  p.indProc = TIndicadorProcesso::ipOutros;
  const auto r = Escrever(nfe);
  EXPECT_EQ(Trecho(r.xml, "infAdic"),
            "<infAdic><infCpl>PEDIDO 1</infCpl><obsCont xCampo=\"CAMPO COM VINTE E CINCO X\"><xTexto>texto</xTexto>"
            "</obsCont><obsFisco xCampo=\"a&quot;b\"><xTexto>t</xTexto></obsFisco><procRef><nProc>123</nProc>"
            "<indProc>9</indProc></procRef></infAdic>");
  EXPECT_EQ(r.alertas, (std::vector<std::string>{"ZO5|xCampo|Identificação do Campo|Tamanho maior que o máximo "
                                                 "permitido"}));

  // The same id covers two faults of the name: too long above, and missing here. The text of the
  // alert is what tells them apart.
  TNFe vazio = NFeDeTeste(3.1);
  vazio.InfAdic.obsCont.Add().xTexto = "x";
  EXPECT_EQ(Escrever(vazio).alertas,
            (std::vector<std::string>{"ZO5|xCampo|Identificação do Campo|Nenhum valor informado"}));
}

// Each layout has its own pair of export fields, and the writer reads only the pair of the version
// in use. After the switch to 2.00 both pairs are filled, yet only the older one is written.
TEST(NFeWTotais, ExportacaoCompraECana) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.exporta.UFembarq = "SP";
  nfe.exporta.xLocEmbarq = "SANTOS";
  EXPECT_EQ(Escrever(nfe).xml.find("<exporta>"), std::string::npos);  // 3.10 reads UFSaidaPais
  nfe.exporta.UFSaidaPais = "SP";
  nfe.exporta.xLocExporta = "SANTOS";
  EXPECT_NE(Escrever(nfe).xml.find("<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>SANTOS</xLocExporta>"
                                   "</exporta>"),
            std::string::npos);
  nfe.infNFe.Versao(2.0);
  EXPECT_NE(Escrever(nfe).xml.find("<exporta><UFEmbarq>SP</UFEmbarq><xLocEmbarq>SANTOS</xLocEmbarq></exporta>"),
            std::string::npos);

  TNFe compra = NFeDeTeste(3.1);
  compra.compra.xPed = "P1";
  EXPECT_NE(Escrever(compra).xml.find("<compra><xPed>P1</xPed></compra>"), std::string::npos);

  // Tries the limit and one past it: 31 days raise no alert, 32 raise one.
  for (int dias : {31, 32}) {
    TNFe cana = NFeDeTeste(3.1);
    cana.cana.safra = "2015/2016";
    cana.cana.ref = "03/2015";
    for (int d = 1; d <= dias; ++d) {
      auto& f = cana.cana.fordia.Add();
      f.dia = d;
      f.qtde = 1.5;
    }
    // The monthly total is copied, not added up. With 31 days it equals the sum, 31 x 1.5 = 46.5,
    // but with 32 days the sum would be 48 and 46.5 is still expected.
    cana.cana.qTotMes = 46.5;
    const auto r = Escrever(cana);
    EXPECT_NE(r.xml.find("<cana><safra>2015/2016</safra><ref>03/2015</ref><forDia dia=\"1\"><qtde>1.5000000000"
                         "</qtde></forDia>"),
              std::string::npos);
    // Quantities take ten decimals and money two, and the totals left at zero are written all the
    // same.
    EXPECT_NE(r.xml.find("</forDia><qTotMes>46.5000000000</qTotMes><qTotAnt>0.0000000000</qTotAnt><qTotGer>"
                         "0.0000000000</qTotGer><vFor>0.00</vFor><vTotDed>0.00</vTotDed><vLiqFor>0.00</vLiqFor></cana>"),
              std::string::npos);
    const std::vector<std::string> esperado =
        dias > 31 ? std::vector<std::string>{"ZC04|forDia|Grupo de Fornecimento diário de cana|Número de ocorrências "
                                             "maior que o máximo permitido - Máximo 31"}
                  : std::vector<std::string>{};
    EXPECT_EQ(r.alertas, esperado) << dias;
  }
}
