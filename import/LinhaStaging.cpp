/*
 * Turns a parsed invoice into named column values for the staging tables: one row per call for an
 * item, and a list of rows for the instalments. For an item the product mapping is settled first,
 * by asking FonteMapeamento for the supplier, then the product, then a remembered packaging; the
 * row is filled from the document afterwards. The item's cProd is shortened inside the document on
 * the way, so the searches and the staged text use the same code. Text decimals and dates follow
 * the given Localidade, while Real columns keep a double.
 */
#include "import/LinhaStaging.h"

#include <cmath>

#include "import/Embalagens.h"
#include "import/Formatos.h"
#include "nfe/Conversao.h"
#include "nfe/Utf8.h"

namespace importacao {
namespace {

using nfe::EnumeradoParaCodigo;

std::string Int(int v) { return std::to_string(v); }

}  // namespace

// Linear search in insertion order. The setters append without looking for an earlier entry, so a
// column set twice yields its first value here while Valores() shows both. The pointer refers into
// the row's own vector: a later Texto or Real may reallocate it and leave the pointer dangling.
const ValorColuna* LinhaStaging::Valor(std::string_view coluna) const {
  for (const auto& [nome, valor] : valores_) {
    if (nome == coluna) return &valor;
  }
  return nullptr;
}

std::string LinhaStaging::TextoDe(std::string_view coluna) const {
  const ValorColuna* v = Valor(coluna);
  if (v == nullptr) return {};
  // get_if gives null for a column holding a double, so a numeric column reads as empty text
  // instead of throwing.
  if (const auto* t = std::get_if<std::string>(v)) return *t;
  return {};
}

bool GtinValido(std::string_view gtin) {
  // The length test comes first because the index arithmetic and back() below need a non-empty
  // text.
  if (gtin.size() != 8 && gtin.size() != 12 && gtin.size() != 13 && gtin.size() != 14) return false;
  int soma = 0;
  // From the right, the digits before the check digit weigh 3, 1, 3, ...
  for (std::size_t k = 0; k + 1 < gtin.size(); ++k) {
    // k = 0 is the digit just left of the check digit. Counting from the right lets one weighting
    // serve all four lengths without padding.
    const char c = gtin[gtin.size() - 2 - k];
    if (c < '0' || c > '9') return false;
    soma += (c - '0') * (k % 2 == 0 ? 3 : 1);
  }
  const char dv = gtin.back();
  // For "12345670" the weighted sum is 21+6+15+4+9+2+3 = 60; 10 - 0 gives 10, and the outer % 10
  // turns that into 0, which matches the last digit. Without it, a sum that is a multiple of ten
  // could never match.
  return dv >= '0' && dv <= '9' && (10 - soma % 10) % 10 == dv - '0';
}

std::string CodigoDeBarras(const nfe::TNFe& nfe, int i) {
  const auto& prod = nfe.Det[i].Prod;
  // cEAN wins when both are valid; a cEAN that fails the check does not stop cEANTrib from being
  // tried.
  for (const std::string* c : {&prod.cEAN, &prod.cEANTrib})
    if (GtinValido(*c)) return *c;
  return {};
}

// `i` must be a valid index into nfe.Det; it is not checked here. Besides returning the row, the
// call changes the item's cProd in `nfe` and overwrites `campoCFOP`, so after a loop over the
// items that text belongs to the last one.
LinhaStaging CalcularLinhaItem(nfe::TNFe& nfe, int i, FonteMapeamento& fonte, const nfe::Localidade& loc,
                               [[maybe_unused]] nfe::DataHora hoje, std::string& campoCFOP) {
  const auto Dec = [&](const auto& v) { return TextoDecimal(v, loc); };
  const auto& ide = nfe.Ide;
  const auto& emit = nfe.Emit;
  const auto& end = emit.EnderEmit;
  auto& det = nfe.Det[i];
  auto& prod = det.Prod;
  const auto& tot = nfe.Total.ICMSTot;

  // Supplier by the punctuated CNPJ, as the suite stores it.
  const std::optional<std::string> fornecedor = fonte.FornecedorPorCGC(FormatarCNPJ(emit.CNPJCPF));

  // Must precede the searches and the staging below, which all read the shortened code.
  prod.cProd = CortarCProd(prod.cProd);

  // Stays 1 for a new product, and for a found one with neither an FC nor a remembered packaging.
  double fator = 1;
  std::string produtoNovo;
  std::string destino;
  std::string mapeamento(kMapeadoNovo);
  std::string embalagem;
  // Marks the row as a new product. A code is requested only when the shop numbers sequentially;
  // otherwise the destination stays empty. Each path below calls this at most once, so an item
  // asks for no more than one code.
  const auto Novo = [&] {
    produtoNovo = "S";
    destino = fonte.CodigosSequenciais() ? fonte.ProximoCodigoProduto() : std::string();
  };
  const std::string gtin = CodigoDeBarras(nfe, i);
  // An unknown supplier makes the item new at once: the barcode search is skipped too, and
  // "Mapeamento" stays "novo".
  if (!fornecedor) {
    Novo();
  } else {
    produtoNovo = "N";
    std::optional<ProdutoEncontrado> achado = fonte.ProdutoPorCodForn(*fornecedor, prod.cProd);
    if (achado) mapeamento = kMapeadoCodFornecedor;
    // Only a code longer than 15 is cut again and searched by reference. The cut remains when that
    // search fails, so the shorter code is also the one staged in varCProd and used for the
    // remembered packaging.
    if (!achado && nfe::utf8::Contar(prod.cProd) > 15) {
      prod.cProd = CortarCProdReferencia(prod.cProd);
      achado = fonte.ProdutoPorReferencia(*fornecedor, prod.cProd);
      if (achado) mapeamento = kMapeadoReferencia;
    }
    if (!achado && !gtin.empty()) {
      // Another supplier's barcode finds the shop's product too; two products
      // with one barcode are left to the operator, never guessed.
      std::vector<ProdutoEncontrado> porEan = fonte.ProdutosPorEAN(gtin);
      if (porEan.size() == 1) {
        achado = std::move(porEan.front());
        mapeamento = kMapeadoEAN;
      } else if (porEan.size() > 1) {
        // The row still falls to Novo() below, since `achado` stays empty; with three matches the
        // text reads "novo (EAN em 3 produtos)".
        mapeamento = std::string(kMapeadoNovo) + " (EAN em " + std::to_string(porEan.size()) + " produtos)";
      }
    }
    if (achado) {
      destino = achado->codigo;
      // The default rounding mode rounds a tie to the even number (2.5 -> 2).
      if (achado->fc) fator = std::nearbyint(*achado->fc);
      // The supplier's own packaging, as confirmed on its earlier invoices,
      // when it went to this same product.
      const std::string codigo = prod.cProd.empty() ? gtin : prod.cProd;
      // Looked up after the FC so that a remembered factor replaces it, unrounded. An item without
      // a supplier code is looked up by its barcode instead, which may itself be empty.
      if (const auto lembrado = fonte.EmbalagemLembrada(*fornecedor, codigo, prod.uCom)) {
        fator = *lembrado;
        embalagem = TextoEmbalagem(prod.uCom, fator, achado->unidade);
      }
    } else {
      Novo();
    }
  }

  // The conversion gives two texts: `campo` goes to the caller, `staged` into varCFOP.
  const CFOPConvertido cfop = ConverterCFOP(prod.CFOP);
  campoCFOP = cfop.campo;

  const auto& icms = det.Imposto.ICMS;
  const auto& ipi = det.Imposto.IPI;
  const auto& pis = det.Imposto.PIS;
  const auto& cofins = det.Imposto.COFINS;
  // A zero IPI base blanks the IPI amounts to "0" below, even if the document carries a rate or
  // value.
  const bool comIPI = ipi.vBC > nfe::Moeda();

  LinhaStaging l;
  // Holds the invoice number nNF, not ide.cNF; the instalment rows put the same number under this
  // name.
  l.Texto("varcNF", Int(ide.nNF));
  l.Texto("varnatOp", ide.natOp);
  l.Texto("varindPag", EnumeradoParaCodigo(ide.indPag));
  l.Texto("varmodelo", Int(ide.modelo));
  l.Texto("varserie", Int(ide.serie));
  l.Texto("varnNF", Int(ide.nNF));
  l.Texto("vardEmi", nfe::DataCurta(ide.dEmi, loc));
  l.Texto("vardSaiEnt", ide.dSaiEnt.Vazia() ? std::string() : nfe::DataCurta(ide.dSaiEnt, loc));
  l.Texto("vartpNF", EnumeradoParaCodigo(ide.tpNF));
  l.Texto("varfinNFe", EnumeradoParaCodigo(ide.finNFe));
  l.Texto("varverProc", ide.verProc);
  l.Texto("varcUF", Int(ide.cUF));
  l.Texto("varcMunFG", Int(ide.cMunFG));
  l.Texto("vartpImp", EnumeradoParaCodigo(ide.tpImp));
  l.Texto("vartpEmis", EnumeradoParaCodigo(ide.tpEmis));
  l.Texto("varcDV", Int(ide.cDV));
  l.Texto("vartpAmb", EnumeradoParaCodigo(ide.tpAmb));
  l.Texto("varprocEmi", EnumeradoParaCodigo(ide.procEmi));
  l.Texto("varCNPJCPF", emit.CNPJCPF);
  l.Texto("varIE", emit.IE);
  l.Texto("varXnome", emit.xNome);
  l.Texto("varxFantasia", emit.xFant);
  l.Texto("varIEST", emit.IEST);
  l.Texto("varIM", emit.IM);
  l.Texto("varCNAE", emit.CNAE);
  l.Texto("varFone", end.fone);
  l.Texto("varCEP", Int(end.CEP));
  l.Texto("varxLgr", end.xLgr);
  l.Texto("varNro", end.nro);
  l.Texto("varxCpl", end.xCpl);
  l.Texto("varBairro", end.xBairro);
  l.Texto("varcMun", Int(end.cMun));
  l.Texto("varxMun", end.xMun);
  l.Texto("varUF", end.UF);
  l.Texto("varPais", Int(end.cPais));
  l.Texto("varxPais", end.xPais);
  l.Texto("varCProd", prod.cProd);
  l.Texto("varCEAN", prod.cEAN);
  l.Texto("varxProd", prod.xProd);
  l.Texto("varNCM", prod.NCM);
  l.Texto("varExtIpi", prod.EXTIPI);
  l.Texto("varCFOP", cfop.staged);
  l.Texto("varUCom", prod.uCom);
  l.Texto("varQCom", Dec(prod.qCom));
  l.Texto("varVunCom", Dec(prod.vUnCom));
  l.Real("varVProd", prod.vProd.ParaDouble());
  l.Texto("varCEANTrib", prod.cEANTrib);
  l.Texto("varuTrib", prod.uTrib);
  l.Texto("varQtrib", Dec(prod.qTrib));
  l.Texto("varVUnTrib", Dec(prod.vUnTrib));
  l.Texto("varVFrete", Dec(prod.vFrete));
  l.Texto("varVSeg", Dec(prod.vSeg));
  l.Real("varVDesc", prod.vDesc.ParaDouble());
  l.Texto("varInfAdProd", det.infAdProd);
  l.Texto("varICMS_CST", EnumeradoParaCodigo(icms.CST));
  l.Texto("varICMS_Orig", EnumeradoParaCodigo(icms.orig));
  l.Texto("varICMS_ModBC", EnumeradoParaCodigo(icms.modBC));
  l.Texto("varICMS_VBC", Dec(icms.vBC));
  l.Texto("varICMS_pICMS", Dec(icms.pICMS));
  l.Texto("varICMS_vICMS", Dec(icms.vICMS));
  l.Texto("varICMS_ModBCST", EnumeradoParaCodigo(icms.modBCST));
  l.Texto("varICMS_pMvaST", Dec(icms.pMVAST));
  l.Texto("varICMS_pRedBCST", Dec(icms.pRedBCST));
  l.Real("varICMS_vBCST", icms.vBCST.ParaDouble());
  l.Texto("varICMS_pICMSST", Dec(icms.pICMSST));
  l.Texto("varICMS_vICMSST", Dec(icms.vICMSST));
  l.Texto("varICMS_vFCPST", Dec(icms.vFCPST));
  l.Texto("varCofins_CST", EnumeradoParaCodigo(cofins.CST));
  l.Texto("varCofins_vBC", Dec(cofins.vBC));
  l.Texto("varCofins_pCofins", Dec(cofins.pCOFINS));
  l.Texto("varCofins_vCofins", Dec(cofins.vCOFINS));
  l.Texto("varCofins_qBCProd", Dec(cofins.qBCProd));
  l.Texto("varCofins_vAliqProd", Dec(cofins.vAliqProd));
  // The item's own IPI texts are staged either way; without an IPI base the
  // numeric ones read "0".
  l.Texto("varIPI_CST", EnumeradoParaCodigo(ipi.CST));
  l.Texto("varIPI_ClEnq", ipi.clEnq);
  l.Texto("varIPI_CNPJProd", ipi.CNPJProd);
  l.Texto("varIPI_CSelo", ipi.cSelo);
  l.Texto("varIPI_QSelo", Int(ipi.qSelo));
  l.Texto("varIPI_CEnq", ipi.cEnq);
  l.Texto("varIPI_VBC", comIPI ? Dec(ipi.vBC) : "0");
  l.Texto("varIPI_Qunid", comIPI ? Dec(ipi.qUnid) : "0");
  l.Texto("varIPI_Vunid", comIPI ? Dec(ipi.vUnid) : "0");
  l.Texto("varIPI_pIPI", comIPI ? Dec(ipi.pIPI) : "0");
  l.Texto("varIPI_vIPI", comIPI ? Dec(ipi.vIPI) : "0");
  l.Texto("varPIS_CST", EnumeradoParaCodigo(pis.CST));
  l.Texto("varPIS_vBC", Dec(pis.vBC));
  l.Texto("varPIS_pPIS", Dec(pis.pPIS));
  l.Texto("varPIS_qBCProd", Dec(pis.qBCProd));
  l.Texto("varPIS_vAliqProd", Dec(pis.vAliqProd));
  l.Texto("varPIS_vPIS", Dec(pis.vPIS));
  // Totals belong to the invoice, so each of its item rows repeats them; adding them up over the
  // rows would count them once per item.
  l.Texto("varValorNF", Dec(tot.vNF));
  l.Real("varTotal_vBC", tot.vBC.ParaDouble());
  l.Real("varTotal_vICMS", tot.vICMS.ParaDouble());
  l.Real("varTotal_vBCST", tot.vBCST.ParaDouble());
  l.Real("varTotal_vST", tot.vST.ParaDouble());
  l.Real("varTotal_vProd", tot.vProd.ParaDouble());
  l.Real("varTotal_vFrete", tot.vFrete.ParaDouble());
  l.Real("varTotal_vSeg", tot.vSeg.ParaDouble());
  l.Real("varTotal_vDesc", tot.vDesc.ParaDouble());
  l.Texto("varTotal_vII", Dec(tot.vII));
  l.Real("varTotal_vIPI", tot.vIPI.ParaDouble());
  l.Real("varTotal_vPIS", tot.vPIS.ParaDouble());
  l.Real("varTotal_vCOFINS", tot.vCOFINS.ParaDouble());
  l.Real("varTotal_vOutro", tot.vOutro.ParaDouble());
  l.Real("varTotal_vNF", tot.vNF.ParaDouble());
  l.Texto("ProdDestino", destino);
  l.Real("FatorConversao", fator);
  l.Texto("ProdutoNovo", produtoNovo);
  l.Texto("Grupo", "");
  l.Texto("Mapeamento", mapeamento);
  l.Texto("Embalagem", embalagem);
  return l;
}

// Gives one row per instalment, and an empty list when the invoice has none. Unlike the item rows,
// the amount is staged as text, formatted by `loc`.
std::vector<LinhaStaging> CalcularLinhasParcelas(const nfe::TNFe& nfe, const nfe::Localidade& loc) {
  std::vector<LinhaStaging> linhas;
  for (const auto& dup : nfe.Cobr.Dup) {
    LinhaStaging l;
    l.Texto("varcNF", Int(nfe.Ide.nNF));
    l.Texto("varnDupl", dup.nDup);
    l.Texto("varDVenc", nfe::DataCurta(dup.dVenc, loc));
    l.Texto("varVDupl", TextoDecimal(dup.vDup, loc));
    linhas.push_back(std::move(l));
  }
  return linhas;
}

}  // namespace importacao
