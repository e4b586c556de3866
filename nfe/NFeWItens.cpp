// The items of the writer: det, prod and the product's special groups, and the
// number checks that only these groups use.
#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"
#include "nfe/Texto.h"

namespace nfe {

using enum TTipoValor;

namespace {

using texto::Aparar;

// Reads the clock on each call. GerarDI and GerarDetExport call it once before their loops and
// pass the year down, so the number checks take the year as a parameter and give the same answer
// for the same arguments.
int AnoAtual() { return DataHora::Hoje().Partes().ano; }

// The two digits at position `pos` (0-based) as a number.
int DoisDigitosEm(const std::string& d, std::size_t pos) { return (d[pos] - '0') * 10 + (d[pos + 1] - '0'); }

// Accepts last year, this year and next year by their two digits: with anoAtual 2024, atual is 24,
// so 23, 24 and 25 pass and 22 or 26 fail.
bool AnoProximo(int yy, int anoAtual) {
  const int atual = anoAtual % 100;
  return yy >= atual - 1 && yy <= atual + 1;
}

}  // namespace

// Weights the digits from right to left, starting at primeiroPeso and going up by one. Past
// ultimoPeso the weight restarts at 2, not at primeiroPeso, which matters when the first weight is
// 1. For "1234" with weights 2 to 9 the sum is 4*2 + 3*3 + 2*4 + 1*5 = 30, the remainder is 8 and
// the check digit is 3. Text without digits gives 0.
int Modulo11Pesos(std::string_view texto, int primeiroPeso, int ultimoPeso) {
  const std::string digitos = ApenasDigitos(texto);
  int soma = 0;
  int peso = primeiroPeso;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    soma += (*it - '0') * peso;
    if (++peso > ultimoPeso) peso = 2;
  }
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  // Callers can therefore compare the result with a single character of the number.
  return resto < 2 ? 0 : 11 - resto;
}

// Punctuation is ignored; what counts is the digits: a leading 2 or 4, a two-digit year, a
// sequence and a final check digit. For 2024, "22400000017" passes: the year is 24, and the first
// ten digits sum to 1*2 + 4*9 + 2*2 + 2*3 = 48, remainder 4, check digit 7. The weights run 2 to 9
// and wrap to 2 for the last two digits reached.
bool DINumeroValido(std::string_view numero, int anoAtual) {
  const std::string d = ApenasDigitos(numero);
  // The length test must stay first: the lines below index fixed positions and would read past the
  // end of a shorter string.
  if (d.size() != 11 && d.size() != 12) return false;
  if (d[0] != '2' && d[0] != '4') return false;
  if (!AnoProximo(DoisDigitosEm(d, 1), anoAtual)) return false;
  return d.back() - '0' == Modulo11Pesos(d.substr(0, d.size() - 1), 2, 9);
}

// Accepts nine digits, or eleven when the year is written in full. With anoAtual 2024,
// "20240000013" is cut to "240000013"; the first eight digits sum to 1*2 + 4*8 + 2*9 = 52,
// remainder 8, and the check digit is 3.
bool DrawbackValido(std::string_view numero, int anoAtual) {
  std::string d = ApenasDigitos(numero);
  // Drops the first two digits, the century, without testing them, so both forms share the year
  // and check digit positions used below.
  if (d.size() == 11) d = d.substr(2);
  if (d.size() != 9) return false;
  if (!AnoProximo(DoisDigitosEm(d, 0), anoAtual)) return false;
  return d[8] - '0' == Modulo11Pesos(d.substr(0, 8), 2, 9);
}

// This number is judged by its length, its year and its last three digits; no check digit is
// computed. The seven digits between the year and the sequence are not looked at.
bool RegistroExportacaoValido(std::string_view numero, int anoAtual) {
  const std::string d = ApenasDigitos(numero);
  if (d.size() != 12) return false;
  if (!AnoProximo(DoisDigitosEm(d, 0), anoAtual)) return false;
  // Three digits can give at most 999, so the lower bound is what decides: "001" gives 1 and
  // passes, "000" gives 0 and fails. The length test above guarantees that positions 9 to 11
  // exist.
  const int sequencia = std::stoi(d.substr(9, 3));
  return sequencia >= 1 && sequencia <= 999;
}

// The last two of the twenty digits are check digits. The first covers the 18 digits before it,
// and the second covers 19, including the first check digit, so a change to the base affects both.
// Weights start at 1 on the rightmost digit, and the last weight equals the digit count, so they
// do not wrap.
bool RECOPIValido(std::string_view numero) {
  const std::string d = ApenasDigitos(numero);
  if (d.size() != 20) return false;
  return d[18] - '0' == Modulo11Pesos(d.substr(0, 18), 1, 18) && d[19] - '0' == Modulo11Pesos(d.substr(0, 19), 1, 19);
}

// Writes one det group per item in collection order: GerarProd first, then the taxes, then the
// optional parts that follow them. Elements come out in the order of the calls, so moving a call
// moves its element in the document.
void TNFeW::GerarDet() {
  for (auto& det : NFe.Det) {
    // The attribute is part of the opening text, while the closing call further down names only
    // "/det". The item number comes from Prod.nItem, not from the position in the loop, so the
    // caller must have filled it in.
    Gerador.EscreverGrupo("det nItem=\"" + std::to_string(det.Prod.nItem) + "\"", "H01");
    GerarProd(det);
    GerarImposto(det);
    // The returned-tax group depends on pDevol alone: a zero or negative percentage leaves it out
    // even if other return values are filled.
    if (det.pDevol > Moeda(0)) GerarImpostoDevol(det);
    Campo(vtTexto, "V01", "infAdProd", 1, 500, 0, det.infAdProd, "Informações adicionais do Produto");
    if (ApartirDe(4.00)) GerarObsItem(det.obsItem);
    if (ApartirDe(4.00) && Positivo(det.vItem)) {
      Campo(vtDec2, "VB01", "vItem", 1, 15, 0, det.vItem, "Valor total do Item");
    }
    // The access key decides whether this group exists. An item number without a key writes
    // nothing, and a key made of blanks counts as no key.
    if (ApartirDe(4.00) && !Aparar(det.DFeReferenciado.chaveAcesso).empty()) {
      Gerador.EscreverGrupo("DFeReferenciado", "VC01");
      Campo(vtTexto, "VC02", "chaveAcesso", 44, 44, 1, det.DFeReferenciado.chaveAcesso, "Chave de acesso do DF-e referenciado");
      // nItem 0 means no item is referenced, so the element is left out and the group carries just
      // the key.
      if (det.DFeReferenciado.nItem > 0) {
        Campo(vtInteiro, "VC03", "nItem", 1, 3, 0, det.DFeReferenciado.nItem, "Número do item do documento referenciado");
      }
      Gerador.EscreverGrupo("/DFeReferenciado");
    }
    Gerador.EscreverGrupo("/det");
  }
  // The count is checked once, after the loop, and the loop does not stop at the limit: with 991
  // items, all 991 are written before Ocorrencias sees the number.
  Ocorrencias(NFe.Det.Count(), 990, "H02", "nItem", "Numero do item");
}

// Writes the product fields in layout order and hands the special groups to the methods below,
// which test for themselves whether there is anything to write; that is why they are called
// without a condition here. Fields and groups that exist only from layout 4.00 hang on v4, read
// once at the top.
void TNFeW::GerarProd(TDetCollectionItem& det) {
  const TProd& p = det.Prod;
  const bool v4 = ApartirDe(4.00);
  Gerador.EscreverGrupo("prod", "I01");
  Campo(vtTexto, "I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
  Campo(vtTexto, "I03", "cEAN", 0, 14, 1, p.cEAN, "Código de Barra do Item");
  if (v4) Campo(vtTexto, "I03a", "cBarra", 3, 30, 0, p.cBarra, "Código de barras diferente do GTIN");
  Campo(vtTexto, "I04", "xProd", 1, 120, 1, p.xProd, "Descrição do Produto ou Serviço");
  Campo(vtTexto, "I05", "NCM", 2, 8, 1, p.NCM, "Código NCM");
  // NVE has no enclosing group: the element itself repeats once per entry, directly inside prod.
  for (const auto& nve : p.NVE) {
    Campo(vtTexto, "I05a", "NVE", 6, 6, 0, nve.NVE, "Nomenclatura de Valor Aduaneiro e Estatística");
  }
  Ocorrencias(p.NVE.Count(), 8, "I05a", "NVE", "Numero do item");
  Campo(vtTexto, "I05w", "CEST", 7, 7, 0, ApenasDigitos(p.CEST), "Código Identificador da Substituição Tributária");
  if (v4) {
    // indEscala and CNPJFab only accompany a CEST. The test is on digits, as in the CEST field
    // above, so a value holding nothing but punctuation counts as absent in both places.
    if (!ApenasDigitos(p.CEST).empty()) {
      Campo(vtTexto, "I05d", "indEscala", 1, 1, 0, EnumeradoParaCodigo(p.indEscala), "Indicador de Escala Relevante");
      Campo(vtTexto, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab, "CNPJ do Fabricante da Mercadoria");
    }
    Campo(vtTexto, "I05f", "cBenef", 8, 10, 0, p.cBenef, "Código de Benefício Fiscal na UF");
    // Each presumed credit gets its own gCred group. The three inner fields are passed with
    // occurrence 1, so an entry in the list should be complete; an empty list writes nothing.
    for (const auto& g : p.gCred) {
      Gerador.EscreverGrupo("gCred", "I05g");
      Campo(vtTexto, "I05h", "cCredPresumido", 8, 10, 1, g.cCredPresumido, "Código de Benefício Fiscal de Crédito Presumido");
      Campo(vtDec4, "I05i", "pCredPresumido", 1, 8, 1, g.pCredPresumido, "Percentual do Crédito Presumido");
      Campo(vtDec2, "I05j", "vCredPresumido", 1, 15, 1, g.vCredPresumido, "Valor do Crédito Presumido");
      Gerador.EscreverGrupo("/gCred");
    }
    Ocorrencias(p.gCred.Count(), 4, "I05g", "gCred", "Grupo de Crédito Presumido");
    Campo(vtTexto, "I05k", "tpCredPresIBSZFM", 1, 1, 0, p.tpCredPresIBSZFM,
          "Tipo de crédito presumido de IBS na Zona Franca de Manaus");
  }
  Campo(vtTexto, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "EX_TIPI");
  // Separators are stripped before the four-position length applies: "5.102" is passed on as
  // "5102".
  Campo(vtDigitos, "I08", "CFOP", 4, 4, 1, ApenasDigitos(p.CFOP), "CFOP");
  Campo(vtTexto, "I09", "uCom", 1, 6, 1, p.uCom, "Unidade Comercial");
  Campo(vtDec4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade Comercial");
  Campo(vtDec10, "I10a", "vUnCom", 0, 21, 1, p.vUnCom, "Valor Unitário de Comercialização");
  Campo(vtDec2, "I11", "vProd", 0, 15, 1, p.vProd, "Valor Total Bruto dos Produtos ou Serviços");
  Campo(vtTexto, "I12", "cEANTrib", 0, 14, 1, p.cEANTrib, "Código de Barra do Item Tributação");
  if (v4) Campo(vtTexto, "I12a", "cBarraTrib", 3, 30, 0, p.cBarraTrib, "Código de barras da unidade tributável");
  Campo(vtTexto, "I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade Tributável");
  Campo(vtDec4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade Tributável");
  Campo(vtDec10, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib, "Valor unitário de Tributação");
  Campo(vtDec2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor Total do Frete");
  Campo(vtDec2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor Total do Seguro");
  Campo(vtDec2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do desconto");
  Campo(vtDec2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras Despesas Acessórias");
  Campo(vtTexto, "I17b", "indTot", 1, 1, 1, EnumeradoParaCodigo(p.IndTot), "Indicador de soma no total da NFe");
  if (v4) Campo(vtTexto, "I17c", "indBemMovelUsado", 1, 1, 0, p.indBemMovelUsado, "Indicador de bem móvel usado");
  // Import and export groups belong between the item's values and the order fields. Both methods
  // write nothing for an empty list, so no test is needed here.
  GerarDI(p);
  GerarDetExport(p);
  Campo(vtTexto, "I30", "xPed", 1, 15, 0, p.xPed, "Pedido");
  Campo(vtInteiro, "I31", "nItemPed", 1, 6, 0, p.nItemPed, "Item do Pedido de Compra da DI – adição");
  Campo(vtTexto, "I70", "nFCI", 36, 36, 0, p.nFCI, "Número de Controle da FCI");
  if (v4) {
    GerarRastro(p);
    // cProdFisco is the key of this group. An operation code without it is not written, because
    // the group is opened only when the product code has content.
    if (!Aparar(p.infProdNFF.cProdFisco).empty()) {
      Gerador.EscreverGrupo("infProdNFF", "I83");
      Campo(vtTexto, "I84", "cProdFisco", 14, 14, 1, p.infProdNFF.cProdFisco, "Código Fiscal do Produto");
      Campo(vtTexto, "I85", "cOperNFF", 1, 5, 1, p.infProdNFF.cOperNFF, "Código da operação selecionada na NFF");
      Gerador.EscreverGrupo("/infProdNFF");
    }
    // As with infProdNFF, the first field decides: a volume or unit without xEmb stays out of the
    // document.
    if (!Aparar(p.infProdEmb.xEmb).empty()) {
      Gerador.EscreverGrupo("infProdEmb", "I86");
      Campo(vtTexto, "I87", "xEmb", 1, 8, 1, p.infProdEmb.xEmb, "Embalagem do produto");
      Campo(vtDec3, "I88", "qVolEmb", 1, 12, 1, p.infProdEmb.qVolEmb, "Volume do produto na embalagem");
      Campo(vtTexto, "I89", "uEmb", 1, 8, 1, p.infProdEmb.uEmb, "Unidade de medida da embalagem");
      Gerador.EscreverGrupo("/infProdEmb");
    }
  }
  GerarVeicProd(p.veicProd);
  GerarMed(p);
  GerarArma(p);
  GerarComb(p.comb);
  Campo(vtTexto, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
  // The blank test is needed because RECOPIValido returns false for an empty string, which would
  // raise an alert on products without this number. A bad number is still written by the line
  // above; the check only adds an alert.
  if (!Aparar(p.nRECOPI).empty() && !RECOPIValido(p.nRECOPI)) {
    Gerador.RegistrarAlerta("L109", "nRECOPI", "Número do RECOPI", kMsgConteudoInvalido);
  }
  Gerador.EscreverGrupo("/prod");
}

// Writes one DI group per import declaration, each with its own adi groups nested before the
// closing tag. Invalid numbers and states raise alerts next to the field they concern and do not
// stop the writing, so the group is completed either way.
void TNFeW::GerarDI(const TProd& prod) {
  const int ano = AnoAtual();
  for (const auto& di : prod.DI) {
    Gerador.EscreverGrupo("DI", "I18");
    Campo(vtTexto, "I19", "nDI", 1, 12, 1, di.nDi, "Numero do Documento de Importação DI/DSI/DA");
    // There is no blank test here, unlike the drawback check below: nDI is passed as required, and
    // an empty one has zero digits and so fails the check too.
    if (!DINumeroValido(di.nDi, ano)) {
      Gerador.RegistrarAlerta("I19", "nDI", "Numero do Documento de Importação DI/DSI/DA", kMsgConteudoInvalido);
    }
    Campo(vtData, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro da DI/DSI/DA");
    Campo(vtTexto, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de Desembaraço");
    Campo(vtTexto, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, "Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    if (!UFSiglaValida(di.UFDesemb)) {
      Gerador.RegistrarAlerta("I22", "UFDesemb", "Sigla da UF onde ocorreu o Desembaraço Aduaneiro",
                              kMsgConteudoInvalido);
    }
    Campo(vtData, "I23", "dDesemb", 10, 10, 1, di.dDesemb, "Data do Desembaraço Aduaneiro");
    if (ApartirDe(3.00)) {
      Campo(vtTexto, "I23a", "tpViaTransp", 2, 2, 1, EnumeradoParaCodigo(di.tpViaTransp),
            "Via de Transporte Internacional");
      // The occurrence depends on the transport: sea freight passes 1 and the other modes pass 0,
      // so the freight surcharge is demanded only for goods that came by sea.
      Campo(vtDec2, "I23b", "vAFRMM", 0, 15, di.tpViaTransp == TTipoViaTransp::tvMaritima ? 1 : 0, di.vAFRMM,
            "Valor da AFRMM");
      Campo(vtTexto, "I23c", "tpIntermedio", 1, 1, 1, EnumeradoParaCodigo(di.tpIntermedio), "Forma de Importação");
      // Layout 4.00: the acquirer or ordering party may be a person (CPF).
      if (ApartirDe(4.00) && di.CNPJ.size() == 11) {
        Campo(vtTexto, "I23d1", "CPF", 11, 11, 0, di.CNPJ, "CPF do adquirente ou encomendante");
      } else {
        Campo(vtTexto, "I23d", "CNPJ", 14, 14, 0, di.CNPJ, "CNPJ(MF)");
      }
      Campo(vtTexto, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF");
      // UFTerceiro is optional, so an empty value is skipped and only a filled one is checked,
      // whereas UFDesemb above is checked in any case.
      if (!di.UFTerceiro.empty() && !UFSiglaValida(di.UFTerceiro)) {
        Gerador.RegistrarAlerta("I23e", "UFTerceiro", "Sigla da UF", kMsgConteudoInvalido);
      }
    }
    Campo(vtTexto, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador");
    for (const auto& adi : di.adi) {
      Gerador.EscreverGrupo("adi", "I25");
      Campo(vtInteiro, "I26", "nAdicao", 1, 3, 1, adi.nAdicao, "Numero da Adição");
      Campo(vtInteiro, "I27", "nSeqAdic", 1, 3, 1, adi.nSeqAdi, "Numero seqüencial do item dentro da adição");
      Campo(vtTexto, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante");
      Campo(vtDec2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI, "Valor do desconto do item da DI – adição");
      Campo(vtTexto, "I29a", "nDraw", 9, 11, 0, adi.nDraw, "Número do Drawback");
      if (!Aparar(adi.nDraw).empty() && !DrawbackValido(adi.nDraw, ano)) {
        Gerador.RegistrarAlerta("I29a", "nDraw", "Número do Drawback", kMsgConteudoInvalido);
      }
      Gerador.EscreverGrupo("/adi");
    }
    // This count is per declaration and so sits inside the loop; the count of the declarations
    // themselves follows after it.
    Ocorrencias(di.adi.Count(), 100, "I25", "adi", "Numero do item");
    Gerador.EscreverGrupo("/DI");
  }
  Ocorrencias(prod.DI.Count(), 100, "I18", "DI", "Numero do item");
}

// Writes one detExport group per entry, with the drawback number, the export registration, or
// both. The entry's group is opened before either is tested, so an entry with neither still
// produces its tags.
void TNFeW::GerarDetExport(const TProd& prod) {
  const int ano = AnoAtual();
  for (const auto& ex : prod.detExport) {
    Gerador.EscreverGrupo("detExport", "I50");
    Campo(vtTexto, "I51", "nDraw", 9, 11, 0, ex.nDraw, "Número do Drawback");
    if (!Aparar(ex.nDraw).empty() && !DrawbackValido(ex.nDraw, ano)) {
      Gerador.RegistrarAlerta("I51", "nDraw", "Número do Drawback", kMsgConteudoInvalido);
    }
    // The registration number opens exportInd. The key and the exported quantity depend on it and
    // are not written alone.
    if (!ex.nRE.empty()) {
      Gerador.EscreverGrupo("exportInd", "I52");
      Campo(vtTexto, "I53", "nRE", 12, 12, 1, ex.nRE, "Número do Registro de Exportação");
      if (!RegistroExportacaoValido(ex.nRE, ano)) {
        Gerador.RegistrarAlerta("I53", "nRE", "Número do Registro de Exportação", kMsgConteudoInvalido);
      }
      CampoChave("I54", "chNFe", ex.chNFe, "Chave de acesso das NF-e referenciadas");
      Campo(vtDec4, "I55", "qExport", 0, 15, 1, ex.qExport, "Qtde Exportada");
      Gerador.EscreverGrupo("/exportInd");
    }
    Gerador.EscreverGrupo("/detExport");
  }
  Ocorrencias(prod.detExport.Count(), 500, "I50", "detExport", "Numero do item");
}

// The chassis number tells whether the product is a vehicle. Without it the method returns before
// opening the group, so no empty veicProd appears; with it, the remaining fields are all passed as
// required.
void TNFeW::GerarVeicProd(const TveicProd& v) {
  if (Aparar(v.chassi).empty()) return;
  Gerador.EscreverGrupo("veicProd", "J01");
  Campo(vtTexto, "J02", "tpOp", 1, 1, 1, EnumeradoParaCodigo(v.tpOP), "Tipo da operação");
  Campo(vtTexto, "J03", "chassi", 17, 17, 1, v.chassi, "Número do chassi");
  Campo(vtTexto, "J04", "cCor", 4, 4, 1, v.cCor, "Cor do Veículo");
  Campo(vtTexto, "J05", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor");
  Campo(vtTexto, "J06", "pot", 4, 4, 1, v.pot, "Potência Motor");
  Campo(vtTexto, "J07", "cilin", 4, 4, 1, v.Cilin, "Cilindradas");
  Campo(vtTexto, "J08", "pesoL", 0, 9, 1, v.pesoL, "Peso Líquido (em kg)");
  Campo(vtTexto, "J09", "pesoB", 0, 9, 1, v.pesoB, "Peso Bruto (em kg)");
  Campo(vtTexto, "J10", "nSerie", 0, 9, 1, v.nSerie, "Número de série");
  Campo(vtTexto, "J11", "tpComb", 2, 2, 1, v.tpComb, "Tipo de combustível");
  Campo(vtTexto, "J12", "nMotor", 0, 21, 1, v.nMotor, "Número de Motor");
  Campo(vtTexto, "J13", "CMT", 9, 9, 1, v.CMT, "Capacidade Máxima de Tração");
  Campo(vtTexto, "J14", "dist", 0, 4, 1, v.dist, "Distância entre os eixos");
  CodigoFixo("J16", "anoMod", 0, 4, 1, v.anoMod, "Ano do Modelo de Fabricação");
  CodigoFixo("J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de Fabricação");
  Campo(vtTexto, "J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de Pintura");
  Campo(vtInteiro, "J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de Veículo");
  Campo(vtInteiro, "J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de veículo");
  Campo(vtTexto, "J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN");
  Campo(vtTexto, "J22", "condVeic", 0, 1, 1, EnumeradoParaCodigo(v.condVeic), "Condições do Veículo");
  Campo(vtTexto, "J23", "cMod", 0, 6, 1, v.cMod, "Modelo do Veículo");
  Campo(vtTexto, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da Cor DENATRAN");
  Campo(vtInteiro, "J25", "lota", 1, 3, 1, v.lota, "Indicador de lotação");
  Campo(vtInteiro, "J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição");
  Gerador.EscreverGrupo("/veicProd");
}

void TNFeW::GerarMed(const TProd& prod) {
  // The layout changes both the fields and the number of groups: from 4.00 a single med is written
  // from the first entry, before that one per batch with its dates and quantity. The return at the
  // end of this block keeps the two forms from mixing.
  if (ApartirDe(4.00)) {
    // One group, the ANVISA registration; the batch moved to "rastro".
    if (prod.med.Count() == 0) return;
    // Index 0 is valid only because the empty list has already returned on the line above.
    const auto& m = prod.med[0];
    Gerador.EscreverGrupo("med", "K01");
    Campo(vtTexto, "K01a", "cProdANVISA", 11, 13, 1, m.cProdANVISA, "Código de Produto da ANVISA");
    Campo(vtTexto, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao, "Motivo da isenção da ANVISA");
    Campo(vtDec2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor");
    Gerador.EscreverGrupo("/med");
    // Entries after the first are not written, but the full count is passed with a limit of 1, so
    // a second entry does not go unnoticed.
    Ocorrencias(prod.med.Count(), 1, "K01", "med", "Numero do item");
    return;
  }
  for (const auto& m : prod.med) {
    Gerador.EscreverGrupo("med", "K01");
    Campo(vtTexto, "K02", "nLote", 1, 20, 1, m.nLote, "Número do Lote do medicamento");
    Campo(vtDec3, "K03", "qLote", 0, 11, 1, m.qLote, "Quantidade de produto no Lote do medicamento");
    Campo(vtData, "K04", "dFab", 10, 10, 1, m.dFab, "Data de fabricação");
    Campo(vtData, "K05", "dVal", 10, 10, 1, m.dVal, "Data de validade");
    Campo(vtDec2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor");
    Gerador.EscreverGrupo("/med");
  }
  Ocorrencias(prod.med.Count(), 500, "K01", "med", "Numero do item");
}

// One arma group per weapon, with its own serial and barrel numbers. An empty list writes no group
// and reports a count of 0.
void TNFeW::GerarArma(const TProd& prod) {
  for (const auto& a : prod.arma) {
    Gerador.EscreverGrupo("arma", "L01");
    Campo(vtTexto, "L02", "tpArma", 1, 1, 1, EnumeradoParaCodigo(a.tpArma), "Indicador do tipo de arma de fogo");
    Campo(vtTexto, "L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série");
    Campo(vtTexto, "L04", "nCano", 1, 15, 1, a.nCano, "Numero de série do cano");
    Campo(vtTexto, "L05", "descr", 1, 256, 1, a.descr, "Descrição completa");
    Gerador.EscreverGrupo("/arma");
  }
  Ocorrencias(prod.arma.Count(), 500, "L01", "arma", "Numero do item");
}

// A positive ANP code marks the product as fuel; with 0 or less nothing is written, whatever the
// other fields hold. After the common fields come the parts that depend on the layout or on their
// own values, and the group is closed at a single point.
void TNFeW::GerarComb(const TComb& c) {
  if (c.cProdANP <= 0) return;
  Gerador.EscreverGrupo("comb", "L01");
  const bool v4 = ApartirDe(4.00);
  Campo(vtInteiro, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP");
  // The two layouts describe gas content differently: 4.00 splits it into pGLP, pGNn and pGNi, and
  // earlier ones have the single pMixGN. Just one branch runs, so the two forms do not appear
  // together.
  if (v4) {
    Campo(vtTexto, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP");
    Campo(vtDec4, "LA03a", "pGLP", 1, 8, 0, c.pGLP, "Percentual do GLP derivado do petróleo");
    Campo(vtDec4, "LA03b", "pGNn", 1, 8, 0, c.pGNn, "Percentual de Gás Natural Nacional");
    Campo(vtDec4, "LA03c", "pGNi", 1, 8, 0, c.pGNi, "Percentual de Gás Natural Importado");
    Campo(vtDec2, "LA03d", "vPart", 1, 15, 0, c.vPart, "Valor de partida");
  } else {
    Campo(vtDec4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural");
  }
  // Campo is given occurrence 1 here, so this test is what makes CODIF optional. The same pattern
  // follows for qTemp, which is left out when it is zero.
  if (!Aparar(c.CODIF).empty()) {
    Campo(vtDigitos, "L103", "CODIF", 0, 21, 1, c.CODIF, "Código de autorização / registro do CODIF");
  }
  if (!c.qTemp.Zero()) {
    Campo(vtDec4, "L104", "qTemp", 1, 16, 1, c.qTemp, "Quantidade de combustível faturada à temperatura ambiente.");
  }
  Campo(vtTexto, "L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo");
  if (!UFSiglaValida(c.UFcons)) Gerador.RegistrarAlerta("L120", "UFcons", "Sigla da UF de consumo", kMsgConteudoInvalido);
  // One positive value is enough to write the group, and then all three fields go in. For example,
  // a vCIDE of 10 with the other two at zero still writes qBCProd and vAliqProd.
  if (c.CIDE.qBCProd > Moeda(0) || c.CIDE.vAliqProd > Moeda(0) || c.CIDE.vCIDE > Moeda(0)) {
    Gerador.EscreverGrupo("CIDE", "L105");
    Campo(vtDec4, "L106", "qBCProd", 1, 16, 1, c.CIDE.qBCProd, "BC da CIDE");
    Campo(vtDec4, "L107", "vAliqProd", 1, 15, 1, c.CIDE.vAliqProd, "Valor da alíquota (em reais)");
    Campo(vtDec2, "L108", "vCIDE", 1, 15, 1, c.CIDE.vCIDE, "Valor da CIDE");
    Gerador.EscreverGrupo("/CIDE");
  }
  // The nozzle number is the key of the meter readings: with nBico 0 the readings are skipped,
  // even if they are filled.
  if (v4 && c.encerrante.nBico > 0) {
    const Tencerrante& e = c.encerrante;
    Gerador.EscreverGrupo("encerrante", "LA11");
    Campo(vtInteiro, "LA12", "nBico", 1, 3, 1, e.nBico, "Número de identificação do bico");
    if (e.nBomba > 0) Campo(vtInteiro, "LA13", "nBomba", 1, 3, 0, e.nBomba, "Número de identificação da bomba");
    Campo(vtInteiro, "LA14", "nTanque", 1, 3, 1, e.nTanque, "Número de identificação do tanque");
    Campo(vtDec3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni, "Valor do encerrante no início do abastecimento");
    Campo(vtDec3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin, "Valor do encerrante no final do abastecimento");
    Gerador.EscreverGrupo("/encerrante");
  }
  if (v4) Campo(vtDec4, "LA17", "pBio", 1, 8, 0, c.pBio, "Percentual do índice de mistura do Biodiesel");
  if (v4) {
    for (const auto& o : c.origComb) {
      Gerador.EscreverGrupo("origComb", "LA18");
      Campo(vtTexto, "LA19", "indImport", 1, 1, 1, o.indImport, "Indicador de importação");
      Campo(vtInteiro, "LA20", "cUFOrig", 2, 2, 1, o.cUFOrig, "Código da UF de origem");
      Campo(vtDec4, "LA21", "pOrig", 1, 8, 1, o.pOrig, "Percentual originário para a UF");
      Gerador.EscreverGrupo("/origComb");
    }
  }
  Gerador.EscreverGrupo("/comb");
}

void TNFeW::GerarObsItem(const TobsItem& o) {
  // Leaves before the wrapper is opened when both texts are blank, so obsItem is not written
  // empty. A field name without text does not count as content.
  if (Aparar(o.obsCont.xTexto).empty() && Aparar(o.obsFisco.xTexto).empty()) return;
  Gerador.EscreverGrupo("obsItem", "VA01");
  // Shared by the two kinds of remark, which differ only in tag and id. It repeats the blank test
  // because the check above lets the method go on when just one of the two has text.
  auto campo = [&](const char* grupo, const char* id, const TobsItemCampo& c) {
    if (Aparar(c.xTexto).empty()) return;
    // xCampo goes into the opening tag as a quoted attribute, not through Campo, so it must pass
    // through Atributo first. The closing tag uses the bare group name.
    Gerador.EscreverGrupo(std::string(grupo) + " xCampo=\"" + Atributo(c.xCampo) + "\"", id);
    Campo(vtTexto, "VA04", "xTexto", 1, 60, 1, c.xTexto, "Conteúdo do campo");
    Gerador.EscreverGrupo("/" + std::string(grupo));
  };
  campo("obsCont", "VA02", o.obsCont);
  campo("obsFisco", "VA05", o.obsFisco);
  Gerador.EscreverGrupo("/obsItem");
}

}  // namespace nfe
