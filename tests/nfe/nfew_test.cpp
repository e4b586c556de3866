// The NF-e writer: document, key, identification, parties, signature, protocol.
#include <gtest/gtest.h>

#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"
#include "tests/nfe/NFeDeTeste.h"

using namespace nfe;
using teste::Escrever;
using teste::NFeDeTeste;
using teste::Trecho;

// A complete document must raise no alert in either layout. The other tests rest on this: they
// start from the same NFeDeTeste document, change a few fields and compare the alert list, so an
// alert from the fixture itself would show up in all those comparisons.
TEST(NFeW, DocumentoCompletoNaoGeraAlertas) {
  for (double versao : {2.0, 3.1}) {
    TNFe nfe = NFeDeTeste(versao);
    const auto r = Escrever(nfe);
    EXPECT_TRUE(r.ok) << versao << "\n" << r.TextoDosAlertas();
    EXPECT_TRUE(r.alertas.empty()) << r.TextoDosAlertas();
  }
}

// A version of 0 is treated as 2.00 throughout, not only in the versao attribute: issue date, exit
// date and exit time go out as three separate elements, rates get two decimals and the elements
// that came with 3.10 are left out. The constant in the loop is streamed so that a failure names
// the element that appeared.
TEST(NFeW, VersaoNuncaDefinidaEscreveLeiaute200) {
  TNFe nfe = NFeDeTeste(2.0);
  nfe.infNFe.Versao(0);
  nfe.Det[0].Imposto.ICMS.pICMS = 18;
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("<infNFe versao=\"2.00\" Id=\"NFe"), std::string::npos);
  EXPECT_NE(r.xml.find("<dEmi>2015-03-05</dEmi><dSaiEnt>2015-03-06</dSaiEnt><hSaiEnt>08:00:00</hSaiEnt>"),
            std::string::npos);
  for (const char* ausente : {"<idDest>", "<indFinal>", "<indPres>", "<dhEmi>", "<indIEDest>", "<vICMSDeson>"}) {
    EXPECT_EQ(r.xml.find(ausente), std::string::npos) << ausente;
  }
  EXPECT_NE(r.xml.find("<pICMS>18.00</pICMS>"), std::string::npos);
  EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inContribuinte);  // set in the document before 3.10
}

// From 3.10 on, date and time share one element with a UTC offset. The offset is worked out for
// each date and not once per document: the issue date in November gets -02:00, while the exit date
// in March of the same note gets -03:00.
TEST(NFeW, Leiaute310DatasComFusoETaxasComQuatroCasas) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Det[0].Imposto.ICMS.pICMS = 18;
  nfe.Ide.dEmi = *DataHora::DePartes(2015, 11, 10, 12, 0, 0);  // daylight saving in SP
  const auto r = Escrever(nfe);
  EXPECT_NE(r.xml.find("<dhEmi>2015-11-10T12:00:00-02:00</dhEmi><dhSaiEnt>2015-03-06T08:00:00-03:00</dhSaiEnt>"),
            std::string::npos);
  EXPECT_NE(r.xml.find("<idDest>1</idDest>"), std::string::npos);
  EXPECT_NE(r.xml.find("<pICMS>18.0000</pICMS>"), std::string::npos);
  // Only rates move to four decimals in 3.10; amounts keep two. Widening both together would break
  // this line while the pICMS check above still passed.
  EXPECT_NE(r.xml.find("<vProd>10.00</vProd>"), std::string::npos);
  // The exit time is now part of dhSaiEnt, so the separate 2.00 element must not be written as
  // well.
  EXPECT_EQ(r.xml.find("<hSaiEnt>"), std::string::npos);
}

// The writer keeps a valid key found in ID, normalising its prefix, and otherwise builds one from
// the fields. Whichever key wins is then written back over ID, cDV and cNF, so the document and
// the XML agree. With the prefix, the numeric code starts at index 38 for 8 characters and the
// check digit is at index 46.
TEST(NFeW, ChaveCompletadaOuSubstituida) {
  // The key the fields of NFeDeTeste build (numeric code 12345678).
  const std::string montada = *MontarChaveNFe(35, 12345678, 55, 1, 123, 1, *DataHora::DePartes(2015, 3, 5),
                                              "11222333000181");
  // A valid key of other fields: kept even though the fields build another.
  const std::string outra = *MontarChaveNFe(35, 87654321, 55, 2, 999, 1, *DataHora::DePartes(2014, 12, 1),
                                            "11222333000181");
  std::string digitoErrado = outra;
  // Moves the last digit on by one, with 9 wrapping to 0, so the result is a digit in every case
  // but never the right one. The key keeps its length and shape, and only the check digit can
  // reject it.
  digitoErrado.back() = digitoErrado.back() == '9' ? '0' : static_cast<char>(digitoErrado.back() + 1);
  // Without the prefix the state takes indexes 0 and 1 and the year 2 and 3, so the month to be
  // spoilt sits at index 4.
  std::string mes13 = outra.substr(3);
  mes13.replace(4, 2, "13");
  // An issuer with a CPF: the official key (three zeros, then the CPF) is
  // kept; the CPF followed by zeros is no key an authority issued.
  const auto comCpf = *MontarChaveNFe(35, 1, 55, 1, 1, 1, *DataHora::DePartes(2015, 3, 5), "12345678909");
  // Same CPF as in the key above, but at the left of the 14 issuer positions with three zeros
  // after it. It is replaced by the key built from the fields.
  const std::string cpfADireita = "NFe35150312345678909000550010000001231000000010";
  // Alphanumeric CNPJs (check digits worked out in funcoes_chave_test.cpp);
  // the second holds "NFE", which must survive the prefix's removal.
  const std::string alfanumerica = "NFe35260712ABC34501DE35550010000001231000000017";
  const std::string comNFE = "NFe35150312NFE345000194550010000001231000000010";
  std::string minuscula = alfanumerica;
  // With the prefix in place the issuer's CNPJ starts at index 9, so its letters ABC are at 11 to
  // 13. Lower-case letters make the key invalid, although a lower-case prefix is accepted.
  minuscula.replace(11, 3, "abc");
  struct Caso {
    std::string id, esperado;
  };
  // Blank and unusable IDs expect the key built from the fields; usable ones expect themselves,
  // with the prefix added or its case corrected. The cases from another series and number show
  // that a valid key is not compared with the fields of the note.
  const Caso casos[] = {
      {"", montada},
      {"   ", montada},
      {outra.substr(3), outra},
      {outra, outra},
      {"nfe" + outra.substr(3), outra},
      {digitoErrado, montada},
      {"NFe" + mes13, montada},
      {comCpf, comCpf},
      {cpfADireita, montada},
      {alfanumerica, alfanumerica},
      {comNFE, comNFE},
      {"nfe" + comNFE.substr(3), comNFE},
      {minuscula, montada},
      {"lixo", montada},
  };
  for (const auto& c : casos) {
    // A fresh document is needed for each case because writing changes it: ID, cDV and cNF left by
    // one case would feed the next.
    TNFe nfe = NFeDeTeste(3.1);
    nfe.infNFe.ID = c.id;
    const auto r = Escrever(nfe);
    EXPECT_EQ(nfe.infNFe.ID, c.esperado) << c.id;
    EXPECT_EQ(nfe.Ide.cDV, c.esperado.back() - '0') << c.id;
    // The code is compared as a number in the document and as text in the XML, where its leading
    // zeros must stay. For comCpf the document holds 1 and the element reads 00000001.
    EXPECT_EQ(nfe.Ide.cNF, std::stoi(c.esperado.substr(38, 8))) << c.id;
    EXPECT_NE(r.xml.find("Id=\"" + c.esperado + "\""), std::string::npos) << c.id;
    EXPECT_NE(r.xml.find("<cNF>" + c.esperado.substr(38, 8) + "</cNF>"), std::string::npos) << c.id;
    EXPECT_NE(r.xml.find("<cDV>" + c.esperado.substr(46) + "</cDV>"), std::string::npos) << c.id;
  }
}

// Letters in a CNPJ must pass through the issuer, the key built from it and the keys of referenced
// documents. Punctuation is dropped, letters are kept, and lower case is reported, not converted.
TEST(NFeW, CNPJAlfanumericoNoEmitenteENasChaves) {
  // Check digits of these keys are worked out in funcoes_chave_test.cpp.
  const std::string alfanumerica = "35260712ABC34501DE35550010000001231000000017";
  std::string minuscula = alfanumerica;
  // This key has no prefix, so the letters start at index 8. The alert counts from 1, which is why
  // it speaks of position 9.
  minuscula.replace(8, 3, "abc");
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Emit.CNPJCPF = "12.ABC.345/01DE-35";
  nfe.infNFe.ID.clear();
  nfe.Ide.NFref.Add().refNFe = alfanumerica;
  nfe.Ide.NFref.Add().refCTe = minuscula;
  auto& exportacao = nfe.Det[0].Prod.detExport.Add();
  exportacao.nRE = "150000000001";
  // The key is given with its prefix here and without it in refNFe above; both elements must come
  // out as the bare 44 characters.
  exportacao.chNFe = "NFe" + alfanumerica;
  exportacao.qExport = 1;
  const auto r = Escrever(nfe);

  EXPECT_EQ(nfe.infNFe.ID, *MontarChaveNFe(35, 12345678, 55, 1, 123, 1, nfe.Ide.dEmi, "12ABC34501DE35"));
  EXPECT_EQ(nfe.infNFe.ID.substr(9, 14), "12ABC34501DE35");
  EXPECT_NE(r.xml.find("<emit><CNPJ>12ABC34501DE35</CNPJ>"), std::string::npos);
  EXPECT_NE(r.xml.find("<refNFe>" + alfanumerica + "</refNFe>"), std::string::npos);
  EXPECT_NE(r.xml.find("<chNFe>" + alfanumerica + "</chNFe>"), std::string::npos);
  std::vector<std::string> chaves;
  // Keeps only the alerts about the key, the issuer's CNPJ, the identification group and the
  // export key, so that other alerts this altered item or issuer may raise do not affect the
  // comparison. Calling rfind with position 0 is a test for a prefix.
  for (const auto& a : r.alertas) {
    if (a.rfind("I54|", 0) == 0 || a.rfind("B", 0) == 0 || a.rfind("A01|", 0) == 0 || a.rfind("C02|", 0) == 0) {
      chaves.push_back(a);
    }
  }
  // A single alert is expected: the upper-case keys in refNFe and chNFe raise none, and only the
  // lower-case refCTe is reported.
  EXPECT_EQ(chaves, std::vector<std::string>{
                        "B20i|refCTe|Chave de acesso do CT-e referenciado|Conteúdo inválido: refCTe \"" + minuscula +
                        "\": a letra \"a\" na posição 9 está em minúscula; as letras de uma chave de acesso são "
                        "maiúsculas"});

  // A lower-case letter in the issuer's CNPJ makes no key, and says why.
  TNFe emitenteRuim = NFeDeTeste(3.1);
  emitenteRuim.Emit.CNPJCPF = "12abc34501de35";
  emitenteRuim.infNFe.ID.clear();
  // The failed key is reported first and the cause second, so the key is attempted before the
  // issuer's CNPJ is checked. The list is compared whole, which also shows that the bad CNPJ has
  // no further effects on the alerts.
  EXPECT_EQ(Escrever(emitenteRuim).alertas,
            (std::vector<std::string>{"A01|infNFe|Chave da NFe|Erro ao gerar a chave da NFe!",
                                      "C02|CNPJ|CNPJ|Conteúdo inválido: CNPJ \"12abc34501de35\": a letra \"a\" na "
                                      "posição 3 está em minúscula; as letras do CNPJ são maiúsculas"}));
}

// The code in the document is overwritten with the one carried by the key, so the reader's marker
// of -2 never reaches the XML as a negative number. It goes out as eight zeros.
TEST(NFeW, CodigoNumericoDoLeitorVemDaChave) {
  // The reader stores -2 for a cNF of zeros; the key built then carries 0.
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Ide.cNF = -2;
  nfe.infNFe.ID.clear();
  const auto r = Escrever(nfe);
  EXPECT_EQ(nfe.Ide.cNF, 0);
  EXPECT_NE(r.xml.find("<cNF>00000000</cNF>"), std::string::npos);
}

// A negative note number cannot be put in a key. The writer then leaves ID empty and cDV at 0
// instead of storing a partial key, and reports failure.
TEST(NFeW, ChaveImpossivelDeMontar) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Ide.nNF = -5;
  nfe.infNFe.ID.clear();
  const auto r = Escrever(nfe);
  EXPECT_EQ(nfe.infNFe.ID, "");
  EXPECT_EQ(nfe.Ide.cDV, 0);
  // Has to be an ASSERT: with an empty list the next line would index past the end, which is
  // undefined behaviour.
  ASSERT_FALSE(r.alertas.empty());
  EXPECT_EQ(r.alertas[0], "A01|infNFe|Chave da NFe|Erro ao gerar a chave da NFe!");
  EXPECT_FALSE(r.ok);
}

// The protocol data decide the outer element. Without them the output starts directly at NFe with
// no XML declaration; with them the note is wrapped in nfeProc, the declaration comes first and
// protNFe follows the note.
TEST(NFeW, EnvelopeDeProtocolo) {
  TNFe nfe = NFeDeTeste(3.1);
  auto semProtocolo = Escrever(nfe);
  EXPECT_EQ(semProtocolo.xml.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"3.10\"", 0), 0u);
  EXPECT_EQ(semProtocolo.xml.find("<?xml"), std::string::npos);

  auto& p = nfe.procNFe;
  p.tpAmb = TTipoAmbiente::taProducao;
  p.verAplic = "SP_NFE_PL_008i2";
  // Drops the three-letter prefix, since the protocol holds the bare key. substr throws if ID is
  // shorter than three characters, so ID must be filled by this point.
  p.chNFe = nfe.infNFe.ID.substr(3);
  p.dhRecbto = *DataHora::DePartes(2015, 3, 5, 10, 21, 0);
  p.nProt = "135150000000001";
  p.digVal = "abc=";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso da NF-e & cia";
  const auto r = Escrever(nfe);
  EXPECT_EQ(r.xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"3.10\" "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe xmlns=",
                        0),
            0u);
  const std::string protocolo = "</NFe><protNFe versao=\"3.10\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL_008i2"
                                "</verAplic><chNFe>" + p.chNFe + "</chNFe><dhRecbto>2015-03-05T10:21:00-03:00"
                                "</dhRecbto><nProt>135150000000001</nProt><digVal>abc=</digVal><cStat>100</cStat>"
                                "<xMotivo>Autorizado o uso da NF-e &amp; cia</xMotivo></infProt></protNFe></nfeProc>";
  EXPECT_NE(r.xml.find(protocolo), std::string::npos) << r.xml.substr(r.xml.size() - 400);
  // The length from the match to the end equals the length of the block, so nothing may follow the
  // closing nfeProc, not even a line break.
  EXPECT_EQ(r.xml.size() - r.xml.find(protocolo), protocolo.size());

  // The same receipt time loses its offset when the layout is 2.00, as the note's own dates do.
  nfe.infNFe.Versao(2.0);
  const auto v200 = Escrever(nfe);
  EXPECT_NE(v200.xml.find("<dhRecbto>2015-03-05T10:21:00</dhRecbto>"), std::string::npos);
}

// Whether the block is written depends on the option and on whether the document already carries
// signature data. The table gives option, signed or not, and the expected presence of the block;
// taSempre and taNunca are tried with the state that would tempt them the other way.
TEST(NFeW, BlocoDeAssinaturaConformeAOpcao) {
  struct Caso {
    TTagAssinatura opcao;
    bool assinada, escreve;
  };
  const Caso casos[] = {
      {TTagAssinatura::taSomenteSeAssinada, true, true},   {TTagAssinatura::taSomenteSeAssinada, false, false},
      {TTagAssinatura::taSempre, false, true},             {TTagAssinatura::taNunca, true, false},
      {TTagAssinatura::taSomenteParaNaoAssinada, false, true},
      {TTagAssinatura::taSomenteParaNaoAssinada, true, false},
  };
  for (const auto& c : casos) {
    TNFe nfe = NFeDeTeste(3.1);
    // A document counts as signed here when digest, signature value and certificate are all
    // filled.
    if (c.assinada) {
      nfe.signature.DigestValue = "ZGlnZXN0";
      nfe.signature.SignatureValue = "c2lnbmF0dXJl";
      nfe.signature.X509Certificate = "Y2VydA==";
    }
    const auto r = Escrever(nfe, [&](TNFeW& w) { w.Opcoes.GerarTagAssinatura = c.opcao; });
    EXPECT_EQ(r.xml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") != std::string::npos, c.escreve)
        << static_cast<int>(c.opcao) << c.assinada;
  }

  TNFe nfe = NFeDeTeste(3.1);
  const auto r = Escrever(nfe, [](TNFeW& w) { w.Opcoes.GerarTagAssinatura = TTagAssinatura::taSempre; });
  // Read only after writing, when ID is sure to hold the key in use. The writer stores these 44
  // characters in signature.URI, and the Reference element puts the "#NFe" back in front of them.
  const std::string digitos = nfe.infNFe.ID.substr(3);
  EXPECT_EQ(nfe.signature.URI, digitos);
  // An unsigned document under taSempre gets the full skeleton for a signer to fill in. The empty
  // values are written as opening and closing pairs, unlike the short form an empty CNPJ takes
  // elsewhere. The block must come after infNFe and inside NFe.
  const std::string bloco =
      "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
      "<Reference URI=\"#NFe" + digitos + "\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue></Reference>"
      "</SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate>"
      "</X509Data></KeyInfo></Signature></NFe>";
  EXPECT_NE(r.xml.find(bloco), std::string::npos);
  EXPECT_TRUE(r.alertas.empty()) << r.TextoDosAlertas();  // the signature's own alerts stay with it
}

// Indentation is three spaces a level with CR LF line ends, and each closing tag must return to
// the level of its opening one: Reference closes at six spaces, SignedInfo at three and Signature
// at the margin. A level left open inside the block would push the closing NFe to the right.
TEST(NFeW, AssinaturaIndentadaVoltaAoNivel) {
  TNFe nfe = NFeDeTeste(3.1);
  const auto r = Escrever(nfe, [](TNFeW& w) {
    w.Opcoes.GerarTagAssinatura = TTagAssinatura::taSempre;
    w.Gerador.Opcoes.IdentarXML = true;
  });
  EXPECT_NE(r.xml.find("\r\n      <SignatureMethod Algorithm="), std::string::npos);
  EXPECT_NE(r.xml.find("\r\n      <Reference URI="), std::string::npos);
  EXPECT_NE(r.xml.find("\r\n      </Reference>\r\n   </SignedInfo>\r\n"), std::string::npos);
  EXPECT_NE(r.xml.find("\r\n</Signature>\r\n</NFe>\r\n"), std::string::npos);
}

// An issuer country other than 1058 makes the writer replace city, city name and state with the
// fixed values for abroad, while the CEP stays. The country element still reads 1058 although 249
// is stored. Separately, a short street number is padded to three digits, 7 becoming 007.
TEST(NFeW, EmitenteEstrangeiroEAjusteDeNumero) {
  TNFe nfe = NFeDeTeste(3.1);
  auto& end = nfe.Emit.EnderEmit;
  end.cPais = 249;
  end.cMun = 0;  // still checked as stored
  end.nro = "7";
  const auto r = Escrever(nfe);
  EXPECT_NE(Trecho(r.xml, "enderEmit").find("<nro>007</nro><xBairro>CENTRO</xBairro><cMun>9999999</cMun>"
                                            "<xMun>EXTERIOR</xMun><UF>EX</UF><CEP>01001000</CEP><cPais>1058</cPais>"),
            std::string::npos)
      << Trecho(r.xml, "enderEmit");
  // The check looks at the stored city code 0 and not at the 9999999 that is written, so the alert
  // appears even though the XML holds the replacement.
  EXPECT_NE(r.TextoDosAlertas().find("C10|cMun|Código do Município|Conteúdo inválido"), std::string::npos);
  // A foreign issuer has no CNPJ: an empty element, no alert.
  EXPECT_NE(Trecho(r.xml, "emit").find("<emit><CNPJ/><xNome>"), std::string::npos);

  // Padding is on unless switched off, so only this writer needs to set the option.
  TNFe semAjuste = NFeDeTeste(3.1);
  semAjuste.Emit.EnderEmit.nro = "7";
  const auto r2 = Escrever(semAjuste, [](TNFeW& w) { w.Opcoes.AjustarTagNro = false; });
  EXPECT_NE(r2.xml.find("<nro>7</nro>"), std::string::npos);
}

// Each case changes one aspect of a valid recipient and names a fragment that must appear, one
// that must not, or both.
TEST(NFeW, Destinatario) {
  using teste::Resultado;
  struct Caso {
    const char* nome;
    std::function<void(TNFe&)> preparar;
    std::string presente, ausente;
  };
  // For model 65 the recipient is optional: with no document the whole group goes, unless the
  // state is EX, which gives an empty idEstrangeiro, and with no street only the address goes. The
  // state registration is stripped of dots, keeps the word ISENTO, and is left out when indIEDest
  // is inIsento. A country of 0 drops both country elements, so the phone follows the CEP
  // directly.
  const Caso casos[] = {
      {"homologacao", [](TNFe& n) { n.Ide.tpAmb = TTipoAmbiente::taHomologacao; },
       "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>", "<xNome>CLIENTE"},
      {"nfce sem documento", [](TNFe& n) { n.Ide.modelo = 65; n.Dest.CNPJCPF.clear(); }, "", "<dest>"},
      {"nfce exterior", [](TNFe& n) { n.Ide.modelo = 65; n.Dest.CNPJCPF.clear(); n.Dest.EnderDest.UF = "EX"; },
       "<dest><idEstrangeiro/>", ""},
      {"nfce sem rua", [](TNFe& n) { n.Ide.modelo = 65; n.Dest.EnderDest.xLgr.clear(); },
       "<dest><CNPJ>11222333000181</CNPJ><xNome>CLIENTE</xNome><indIEDest>", "<enderDest>"},
      {"ie isento", [](TNFe& n) { n.Dest.indIEDest = TindIEDest::inContribuinte; n.Dest.IE = "ISENTO"; },
       "<indIEDest>1</indIEDest><IE>ISENTO</IE>", ""},
      {"ie com pontos", [](TNFe& n) { n.Dest.indIEDest = TindIEDest::inContribuinte; n.Dest.IE = "123.456.789.110"; },
       "<IE>123456789110</IE>", ""},
      {"ie de isento nao vai", [](TNFe& n) { n.Dest.indIEDest = TindIEDest::inIsento; n.Dest.IE = "123"; },
       "<indIEDest>2</indIEDest></dest>", "<IE>123</IE>"},
      {"ie vazia em 2.00", [](TNFe& n) { n.infNFe.Versao(2.0); n.Dest.IE.clear(); }, "<IE/>", ""},
      {"pais zero", [](TNFe& n) { n.Dest.EnderDest.cPais = 0; n.Dest.EnderDest.xPais.clear(); },
       "<CEP>01001000</CEP><fone>1133334444</fone></enderDest>", ""},
      {"pais estrangeiro",
       [](TNFe& n) { n.Dest.EnderDest.cPais = 249; n.Dest.CNPJCPF.clear(); n.Dest.idEstrangeiro = "AB123"; },
       "<dest><idEstrangeiro>AB123</idEstrangeiro>", ""},
  };
  for (const auto& c : casos) {
    TNFe nfe = NFeDeTeste(3.1);
    c.preparar(nfe);
    const Resultado r = Escrever(nfe);
    // An empty string means there is nothing to check. The guards matter most for ausente, since
    // searching for an empty string always succeeds at position 0 and the check for absence would
    // always fail.
    if (!c.presente.empty()) {
      EXPECT_NE(r.xml.find(c.presente), std::string::npos) << c.nome << "\n" << r.xml;
    }
    if (!c.ausente.empty()) {
      EXPECT_EQ(r.xml.find(c.ausente), std::string::npos) << c.nome;
    }
  }

  // The recipient gets the same replacement of city and state as a foreign issuer, but keeps its
  // own country, padded to four digits: 249 is written as 0249.
  TNFe fora = NFeDeTeste(3.1);
  fora.Dest.EnderDest.cPais = 249;
  fora.Dest.EnderDest.xPais = "ESTADOS UNIDOS";
  const auto r = Escrever(fora);
  EXPECT_NE(Trecho(r.xml, "enderDest").find("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF><CEP>01001000"
                                            "</CEP><cPais>0249</cPais><xPais>ESTADOS UNIDOS</xPais>"),
            std::string::npos);

  // A country code that is not recognised is reported under E14. It also differs from 1058, so the
  // address takes the foreign form.
  TNFe paisRuim = NFeDeTeste(3.1);
  paisRuim.Dest.EnderDest.cPais = 4567;
  EXPECT_NE(Escrever(paisRuim).TextoDosAlertas().find("E14|cPais|Código do País|Conteúdo inválido"),
            std::string::npos);
}

// Each entry fills one kind of reference, and the writer picks the element from what is filled.
// Values are normalised on the way: model 2 becomes 02, the CPF loses its punctuation, nECF is
// padded to three digits and nCOO to six. A series of 0 is written, not treated as missing.
TEST(NFeW, DocumentosReferenciados) {
  TNFe nfe = NFeDeTeste(3.1);
  auto& a = nfe.Ide.NFref.Add();
  a.refNFe = nfe.infNFe.ID;
  auto& b = nfe.Ide.NFref.Add();
  b.RefNF.cUF = 35;
  // Month 13 is there to raise the period alert. The value is still written as given, because
  // alerts do not remove content.
  b.RefNF.AAMM = "1513";
  b.RefNF.CNPJ = "11222333000181";
  b.RefNF.modelo = 2;
  b.RefNF.serie = 1;
  b.RefNF.nNF = 5;
  auto& c = nfe.Ide.NFref.Add();
  c.RefNFP.cUF = 35;
  c.RefNFP.AAMM = "1503";
  c.RefNFP.CNPJCPF = "123.456.789-09";
  c.RefNFP.IE = "ISENTO";
  c.RefNFP.modelo = "4";
  c.RefNFP.serie = 0;
  c.RefNFP.nNF = 9;
  auto& d = nfe.Ide.NFref.Add();
  d.RefECF.modelo = TECFModRef::ECFModRef2D;
  d.RefECF.nECF = "5";
  d.RefECF.nCOO = "123";
  const auto r = Escrever(nfe);
  const std::string ide = Trecho(r.xml, "ide");
  // The closing ide tag at the end of the fragment fixes the place of the group in 3.10: the
  // references are the last thing in the identification.
  EXPECT_NE(ide.find("<NFref><refNFe>" + nfe.infNFe.ID.substr(3) + "</refNFe></NFref>"
                     "<NFref><refNF><cUF>35</cUF><AAMM>1513</AAMM><CNPJ>11222333000181</CNPJ><mod>02</mod>"
                     "<serie>1</serie><nNF>5</nNF></refNF></NFref>"
                     "<NFref><refNFP><cUF>35</cUF><AAMM>1503</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE><mod>04</mod>"
                     "<serie>0</serie><nNF>9</nNF></refNFP></NFref>"
                     "<NFref><refECF><mod>2D</mod><nECF>005</nECF><nCOO>000123</nCOO></refECF></NFref></ide>"),
            std::string::npos)
      << ide;
  EXPECT_EQ(r.alertas, (std::vector<std::string>{"B16|AAMM|Ano e Mês|Periodo inválido",
                                                 "B18|mod|Modelo|Modelo de documento inválido"}));

  // 2.00 places them after cMunFG.
  nfe.infNFe.Versao(2.0);
  EXPECT_NE(Escrever(nfe).xml.find("</cMunFG><NFref><refNFe>"), std::string::npos);

  TNFe muitos = NFeDeTeste(3.1);
  // One more than the limit of 500. It must give a single alert for the group and not one for each
  // extra entry.
  for (int i = 0; i < 501; ++i) muitos.Ide.NFref.Add().refNFe = nfe.infNFe.ID;
  const auto m = Escrever(muitos);
  EXPECT_EQ(m.alertas, (std::vector<std::string>{"B12a|NFref|Quantidade de Documento Fiscal|Número de ocorrências "
                                                 "maior que o máximo permitido - Máximo 500"}));
  std::size_t n = 0;
  // Restarting at p + 1 moves past the match just counted; restarting at p would find it again
  // forever. All 501 entries are expected, so exceeding the limit does not cut the list.
  for (auto p = m.xml.find("<NFref>"); p != std::string::npos; p = m.xml.find("<NFref>", p + 1)) ++n;
  EXPECT_EQ(n, 501u);
}

// Uses the writer directly, without Escrever, to see the text an alert has by default: the path of
// open tags, then id, tag, description and message. The other tests compare a form separated by
// bars.
TEST(NFeW, AlertaPadraoMostraOCaminhoDeTags) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Ide.cUF = 99;
  TNFeW w(nfe);
  EXPECT_FALSE(w.MontarXml());
  ASSERT_FALSE(w.Gerador.ListaDeAlertas.empty());
  EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
            "TAG:<ide> ID:B02/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido.");
}

TEST(NFeW, RetiradaEntregaEAutXML) {
  TNFe nfe = NFeDeTeste(3.1);
  nfe.Retirada.CNPJCPF = "11222333000181";
  nfe.Retirada.xLgr = "RUA B";
  nfe.Retirada.nro = "1";
  nfe.Retirada.xBairro = "BAIRRO";
  nfe.Retirada.cMun = 3550308;
  nfe.Retirada.xMun = "SAO PAULO";
  nfe.Retirada.UF = "SP";
  // Clears the whole group first, so that no delivery field set by the fixture can slip into the
  // exact fragment compared below.
  nfe.Entrega = {};
  nfe.Entrega.CNPJCPF = "12345678909";
  nfe.Entrega.xLgr = "RUA C";
  nfe.Entrega.nro = "S/N";
  nfe.Entrega.xBairro = "B";
  // Differs from the valid 3550308 only in the last digit, which is the check digit of a
  // municipality code.
  nfe.Entrega.cMun = 3550301;
  nfe.Entrega.xMun = "X";
  nfe.Entrega.UF = "XX";
  // One more than the limit of 10, to raise the count alert.
  for (int i = 0; i < 11; ++i) nfe.autXML.Add().CNPJCPF = "11222333000181";
  const auto r = Escrever(nfe);
  // The length of the document chooses between CNPJ and CPF. Number 1 is padded to 001, while S/N
  // is not a number and stays as it is. The invalid city and state of the delivery address are
  // written unchanged.
  EXPECT_NE(r.xml.find("<retirada><CNPJ>11222333000181</CNPJ><xLgr>RUA B</xLgr><nro>001</nro><xBairro>BAIRRO"
                       "</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></retirada>"
                       "<entrega><CPF>12345678909</CPF><xLgr>RUA C</xLgr><nro>S/N</nro><xBairro>B</xBairro>"
                       "<cMun>3550301</cMun><xMun>X</xMun><UF>XX</UF></entrega><autXML><CNPJ>"),
            std::string::npos);
  // Alerts come in the order of the elements, and the valid pickup address adds none.
  EXPECT_EQ(r.alertas, (std::vector<std::string>{
                           "G07|cMun|Código do Município|Conteúdo inválido",
                           "G09|UF|Sigla da UF|Conteúdo inválido",
                           "G50|autXML|Autorização para obter XML|Número de ocorrências maior que o máximo "
                           "permitido - Máximo 10"}))
      << r.TextoDosAlertas();
}
