/*
 * Splits the products part of the page text into items and fills one entry of the document's item
 * list for each, with product, ICMS and IPI values. LerItens picks one of two readers by layout
 * version: the table reader counts numbered cells and cuts the text at them, while the label
 * reader first collects the offset where each item starts. Both then hand a view of a single item
 * to the field readers, which look values up by label. The views point into the caller's text, and
 * narrowing them in the right order keeps short labels such as "Valor" from matching an earlier
 * block. Vehicle data is read in the table layout only.
 */
#include "portal/ItensPortal.h"

#include <bitset>
#include <string>
#include <vector>

#include "nfe/Conversao.h"
#include "nfe/Texto.h"
#include "portal/PaginaPortal.h"

namespace portal {
namespace {

using std::string_view;

constexpr int kMaximoDeItens = 990;

nfe::Moeda Numero(string_view t, string_view rotulo) { return nfe::Moeda(NumeroDaPagina(ValorDoRotulo(t, rotulo))); }

// Both separators belong to the search text so that a number matches only as a whole cell: for 1
// it is "|&|1|&|", which is not found in "|&|12|&|" or "|&|1,00|&|".
std::string CelulaDoNumero(int n) { return std::string(kSeparador) + std::to_string(n) + std::string(kSeparador); }

// How many of the numbers 1 to 990 stand alone in a cell ("|&|7|&|"), in one
// pass over the text rather than one search per number.
int ContarItens(string_view t) {
  // One extra bit makes index 990 valid; bit 0 stays unused. A number that appears in several
  // cells sets the same bit again and counts once.
  std::bitset<kMaximoDeItens + 1> vistos;
  // The search resumes one byte after the separator's start, not after the whole cell, so the
  // separator that closes one number can also open the next, as in "|&|1|&|2|&|".
  for (std::size_t p = t.find(kSeparador); p != string_view::npos; p = t.find(kSeparador, p + 1)) {
    const std::size_t inicio = p + kSeparador.size();
    std::size_t fim = inicio;
    while (fim < t.size() && fim - inicio < 4 && t[fim] >= '0' && t[fim] <= '9') ++fim;
    // Rejects cells without leading digits, with a leading zero, or with more after the digits. At
    // most four digits are scanned: "12345" stops at "1234" and fails here because "5" is not a
    // separator, while "1000" passes and is dropped by the range check.
    if (fim == inicio || t[inicio] == '0' || t.substr(fim, kSeparador.size()) != kSeparador) continue;
    const int n = ComoInteiro(t.substr(inicio, fim - inicio));
    if (n >= 1 && n <= kMaximoDeItens) vistos.set(static_cast<std::size_t>(n));
  }
  // This is how many distinct numbers were seen, not the highest one: cells 1, 2 and 5 give 3, and
  // the caller then reads items 1 to 3.
  return static_cast<int>(vistos.count());
}

// Product values printed after their labels in both kinds of page.
void LerProdutoPorRotulo(string_view t, nfe::TProd& prod) {
  prod.cProd = ValorDoRotulo(t, "Código do Produto");
  prod.NCM = ValorDoRotulo(t, "Código NCM");
  prod.CFOP = ValorDoRotulo(t, "CFOP");
  prod.vFrete = Numero(t, "Valor Total do Frete");
  prod.cEAN = ValorDoRotulo(t, "Código EAN Comercial");
  // The labelled quantity has all its decimals; without the label the
  // table's column value stays.
  if (Contem(t, "Quantidade Comercial")) prod.qCom = Numero(t, "Quantidade Comercial");
  prod.cEANTrib = ValorDoRotulo(t, "Código EAN Tributável");
  prod.uTrib = ValorDoRotulo(t, "Unidade Tributável");
  prod.qTrib = Numero(t, "Quantidade Tributável");
  prod.vUnCom = NumeroDaPagina(ValorDoRotulo(t, "Valor unitário de comercialização"));
  prod.vUnTrib = NumeroDaPagina(ValorDoRotulo(t, "Valor unitário de tributação"));
}

// The chassis decides whether there is a vehicle at all; without it `veic` is left untouched and
// the years are never parsed. With it, a year that is not an integer raises and ends the whole
// reading, leaving the items added so far in the document.
void LerVeiculo(string_view t, nfe::TveicProd& veic) {
  const std::string chassi = ValorDoRotulo(t, "Chassi do veículo ");
  if (chassi.empty()) return;
  veic.chassi = chassi;
  veic.cCor = ValorDoRotulo(t, "Cor ");
  veic.xCor = ValorDoRotulo(t, "Descrição da cor ");
  veic.nSerie = ValorDoRotulo(t, "Serial (Série) ");
  veic.tpComb = ValorDoRotulo(t, "Tipo de Combustível ");
  veic.nMotor = ValorDoRotulo(t, "Número de Motor ");
  veic.anoMod = InteiroEstrito(ValorDoRotulo(t, "Ano Modelo de Fabricação "));
  veic.anoFab = InteiroEstrito(ValorDoRotulo(t, "Ano de Fabricação "));
}

// Each ST value has two possible labels. The second is tried when the first gives zero or less,
// and its result then replaces the first even if it is zero too.
void LerICMSST(string_view imp, nfe::TICMS& icms) {
  icms.vBCST = Numero(imp, "Base de Cálculo do ICMS ST");
  if (icms.vBCST <= nfe::Moeda()) icms.vBCST = Numero(imp, "Valor da BC do ICMS ST");
  icms.pICMSST = Numero(imp, "Alíquota do ICMS ST");
  if (icms.pICMSST <= nfe::Moeda()) icms.pICMSST = Numero(imp, "Alíquota do imposto do ICMS ST");
  icms.vICMSST = Numero(imp, "Valor do ICMS ST");
  if (icms.vICMSST <= nfe::Moeda()) icms.vICMSST = Numero(imp, "Valor do ICMS ST ");
}

void LerICMS(string_view t, nfe::TICMS& icms) {
  icms.orig = nfe::CodigoParaEnumerado<nfe::TOrigemMercadoria>(ValorDoRotulo(t, "Origem da Mercadoria", 1));
  icms.CST = nfe::CodigoParaEnumerado<nfe::TCSTIcms>(nfe::texto::Aparar(ValorDoRotulo(t, "Tributação do ICMS", 3)));
  string_view imp = MoverPara(t, "Modalidade");
  // Situation 70 has its own labels for the reduced base and the ST margin, so it does not go
  // through LerICMSST.
  if (icms.CST == nfe::TCSTIcms::cst70) {
    icms.pRedBC = Numero(imp, "Percentual Redução de BC do ICMS Normal");
    icms.vBC = Numero(imp, "Base de Cálculo");
    icms.pICMS = Numero(imp, "Alíquota");
    // "Valor" alone is too general a label to search from the start of the block, so the view
    // first moves up to the rate.
    imp = MoverPara(imp, "Alíquota");
    icms.vICMS = Numero(imp, "Valor");
    if (icms.vICMS.Zero()) icms.vICMS = Numero(imp, "Valor do ICMS");
    icms.pMVAST = Numero(imp, "Percentual da Margen de Valor Adicionado do ICMS ST");
    icms.pRedBCST = Numero(imp, "Percentual da Redução de BC do ICMS ST");
    icms.vBCST = Numero(imp, "Valor da BC do ICMS ST");
    icms.pICMSST = Numero(imp, "Alíquota do Imposto do ICMS ST");
    icms.vICMSST = Numero(imp, "Valor do ICMS ST");
  } else if (icms.CST == nfe::TCSTIcms::cst10) {
    icms.vBC = Numero(imp, "Base de Cálculo do ICMS Normal");
    icms.pICMS = Numero(imp, "Alíquota do ICMS Normal");
    imp = MoverPara(imp, "Alíquota ICMS Normal");
    icms.vICMS = Numero(imp, "Valor do ICMS Normal");
    LerICMSST(imp, icms);
  } else {
    icms.vBC = Numero(imp, "Base de Cálculo do ICMS Normal");
    icms.pICMS = Numero(imp, "Alíquota do ICMS Normal");
    imp = MoverPara(imp, "Alíquota do ICMS Normal");
    icms.vICMS = Numero(imp, "Valor do ICMS Normal");
    // The general labels are a fallback for pages without the "ICMS Normal" ones. Zero counts as
    // missing, so a value already found is kept.
    if (icms.vBC.Zero()) icms.vBC = Numero(imp, "Base de Cálculo");
    if (icms.pICMS.Zero()) icms.pICMS = Numero(imp, "Alíquota");
    if (icms.vICMS.Zero()) {
      imp = MoverPara(imp, "Alíquota");
      icms.vICMS = Numero(imp, "Valor");
      if (icms.vICMS.Zero()) icms.vICMS = Numero(imp, "Valor do ICMS");
    }
    // ST is read for these situations too, because the check below depends on vICMSST. It must
    // come after the fallbacks, and it searches from wherever they left `imp`.
    LerICMSST(imp, icms);
    // An item with ST withheld is a 10 whatever situation the page printed.
    if (icms.vICMSST > nfe::Moeda()) icms.CST = nfe::TCSTIcms::cst10;
  }
}

void LerIPI(string_view ipi, nfe::TIPI& dest, string_view rotuloValor) {
  dest.cEnq = ValorDoRotulo(ipi, "Código de Enquadramento");
  dest.vBC = Numero(ipi, "Base de Cálculo");
  dest.pIPI = Numero(ipi, "Alíquota");
  dest.vIPI = Numero(ipi, rotuloValor);
  dest.CST = nfe::CodigoParaEnumerado<nfe::TCstIpi>(ValorDoRotulo(ipi, "CST", 2));
}

constexpr string_view kTituloIPI = "IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS";

void LerItemDaTabela(int n, string_view item, nfe::TDetCollectionItem& det) {
  auto& prod = det.Prod;
  prod.nItem = n;
  prod.xProd = ValorDoRotulo(item, CelulaDoNumero(n));
  // Past the item's number cell: description, quantity, unit, value.
  item = SemOsPrimeiros(item, 7);
  // Seven characters is the width of "|&|7|&|". After a longer cell such as "|&|12|&|" a lone "|"
  // remains before the description, which is harmless: the search needs a full separator and finds
  // the one that ends the description.
  if (const std::size_t p = item.find(kSeparador); p != string_view::npos) {
    string_view colunas = item.substr(p + kSeparador.size());
    // Each call takes one cell off `colunas`, so these three reads must stay in the column order
    // quantity, unit, value.
    prod.qCom = nfe::Moeda(NumeroDaPagina(ProximaCelula(colunas)));
    prod.uCom = std::string(ProximaCelula(colunas));
    prod.vProd = nfe::Moeda(NumeroDaPagina(ProximaCelula(colunas)));
  }
  LerProdutoPorRotulo(item, prod);
  prod.vDesc = Numero(item, "Valor do Desconto");
  prod.vOutro = Numero(item, "Outras despesas acessórias");
  LerVeiculo(item, prod.veicProd);
  LerICMS(item, det.Imposto.ICMS);
  const std::string tituloIPI = std::string(kSeparador) + std::string(kTituloIPI) + std::string(kSeparador);
  // The title is matched as a complete cell and must be followed by a value; otherwise the item's
  // IPI fields keep their defaults.
  if (!ValorDoRotulo(item, tituloIPI).empty()) LerIPI(MoverPara(item, tituloIPI), det.Imposto.IPI, "Valor IPI");
}

void LerItensDaTabela(string_view texto, nfe::TNFe& nfe) {
  string_view resto = SemOsPrimeiros(texto, 87);
  const int total = ContarItens(resto);
  for (int n = 1; n <= total; ++n) {
    string_view item = resto;
    // The last item skips the cut and keeps all the remaining text.
    if (n < total && CortarSecao(CelulaDoNumero(n + 1), resto, resto, item)) {
      // The separator in front of the next number also ends this item's last
      // cell; without it that cell's value would read as empty.
      item = string_view(item.data(), item.size() + kSeparador.size());
    }
    LerItemDaTabela(n, item, nfe.Det.Add());
  }
}

// Byte offsets of the cells that start with "Num." followed by a value.
std::vector<std::size_t> InicioDosItens(string_view t) {
  std::vector<std::size_t> inicios;
  constexpr string_view kNum = "Num.";
  for (std::size_t p = 0; p < t.size();) {
    // The result is relative to the shortened view, so `p` is added back to get an offset into
    // `t`.
    const std::size_t q = Procurar(t.substr(p), kNum);
    if (q == string_view::npos) break;
    const std::size_t pos = p + q;
    // Moves on before the match is judged, so a rejected "Num." cannot be found again and loop
    // forever.
    p = pos + kNum.size();
    const bool inicioDeCelula = pos == 0 || (pos >= kSeparador.size() &&
                                             t.substr(pos - kSeparador.size(), kSeparador.size()) == kSeparador);
    // "Num." in the middle of a cell, or with no value after it, does not start an item.
    if (inicioDeCelula && !ValorDoRotulo(t.substr(pos), kNum).empty()) inicios.push_back(pos);
  }
  return inicios;
}

void LerItemPorRotulo(int ordem, string_view item, nfe::TDetCollectionItem& det) {
  auto& prod = det.Prod;
  const int num = ComoInteiro(ValorDoRotulo(item, "Num."));
  // An item whose number is not positive takes its position on the page, counted from 1.
  prod.nItem = num > 0 ? num : ordem;
  prod.xProd = ValorDoRotulo(item, "Descrição");
  prod.qCom = Numero(item, "Qtd.");
  prod.uCom = ValorDoRotulo(item, "Unidade Comercial");
  prod.vProd = Numero(item, "Valor(R$)");
  LerProdutoPorRotulo(item, prod);

  // The IPI block, when there is one, closes the item; the ICMS fallbacks
  // must not read its values.
  std::size_t inicioIPI = Procurar(item, kTituloIPI);
  // Without the title, the first label of the IPI block marks its start. If that is missing too,
  // the offset stays npos, substr(0, npos) below keeps the whole item for ICMS, and IPI is not
  // read.
  if (inicioIPI == string_view::npos) inicioIPI = Procurar(item, "Código de Enquadramento");
  const string_view icmsTexto = MoverPara(item.substr(0, inicioIPI), "Origem da Mercadoria");

  auto& icms = det.Imposto.ICMS;
  icms.orig = nfe::CodigoParaEnumerado<nfe::TOrigemMercadoria>(ValorDoRotulo(icmsTexto, "Origem da Mercadoria", 1));
  icms.CST = nfe::CodigoParaEnumerado<nfe::TCSTIcms>(ValorDoRotulo(icmsTexto, "Tributação do ICMS", 2));
  icms.vBC = Numero(icmsTexto, "Base de Cálculo do ICMS Normal");
  if (icms.vBC.Zero()) icms.vBC = Numero(icmsTexto, "Base de Cálculo");
  icms.pICMS = Numero(icmsTexto, "Alíquota do ICMS Normal");
  if (icms.pICMS.Zero()) icms.pICMS = Numero(icmsTexto, "Alíquota");
  icms.vICMS = Numero(icmsTexto, "Valor do ICMS Normal");
  if (icms.vICMS.Zero()) icms.vICMS = Numero(icmsTexto, "Valor");

  if (inicioIPI != string_view::npos) LerIPI(item.substr(inicioIPI), det.Imposto.IPI, "Valor");
}

void LerItensPorRotulo(string_view texto, nfe::TNFe& nfe) {
  const string_view t = SemOsPrimeiros(texto, 32);
  const std::vector<std::size_t> inicios = InicioDosItens(t);
  for (std::size_t i = 0; i < inicios.size(); ++i) {
    // An item runs up to the start of the next one, the last to the end of the text. Starts at 40
    // and 900 in 1500 bytes give 40 to 899 and 900 to 1499; text before the first start is
    // ignored.
    const std::size_t fim = i + 1 < inicios.size() ? inicios[i + 1] : t.size();
    LerItemPorRotulo(static_cast<int>(i + 1), t.substr(inicios[i], fim - inicios[i]), nfe.Det.Add());
  }
}

}  // namespace

void LerItens(string_view texto, string_view versao, nfe::TNFe& nfe) {
  // The comparison is exact, so an empty version or one such as "4.00" goes to the label reader.
  if (versao == "2.00" || versao == "3.10")
    LerItensDaTabela(texto, nfe);
  else
    LerItensPorRotulo(texto, nfe);
}

}  // namespace portal
