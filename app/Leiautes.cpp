/*
 * Keeps the column layouts as constant tables built on first use and looks them up by name. Small
 * builder functions turn a name, a kind and sizes into a CampoLeiaute, and brace lists put these
 * together into LeiauteTabela entries. LeiauteDe searches the suite's list first, then the two
 * staging tables and the confirmation list, and raises when nothing matches; Campo does the same
 * kind of search inside one table but answers nullptr. What callers receive are references and
 * pointers into static data, so they stay valid while the program runs and must not be freed.
 */
#include "app/Leiautes.h"

#include "app/ConexaoInterna.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

namespace app {
namespace {

// Sets only these four members: visivel stays true, and precisao and casas stay 0, so a money
// column made here has the default digits unless the caller overwrites them afterwards, as B does.
CampoLeiaute Fazer(std::string nome, TipoCampo tipo, int tamanho = 0, std::string titulo = {}) {
  CampoLeiaute c;
  c.nome = std::move(nome);
  c.tipo = tipo;
  c.tamanho = tamanho;
  c.titulo = std::move(titulo);
  return c;
}
// The width has no default here, unlike in Fazer, so a text column cannot be declared in the
// tables below without one.
CampoLeiaute T(std::string nome, int tamanho, std::string titulo = {}) {
  return Fazer(std::move(nome), TipoCampo::Texto, tamanho, std::move(titulo));
}
CampoLeiaute F(std::string nome) { return Fazer(std::move(nome), TipoCampo::Float); }
CampoLeiaute I(std::string nome) { return Fazer(std::move(nome), TipoCampo::Inteiro); }
CampoLeiaute D(std::string nome) { return Fazer(std::move(nome), TipoCampo::Data); }
CampoLeiaute L(std::string nome) { return Fazer(std::move(nome), TipoCampo::Logico); }
CampoLeiaute M(std::string nome) { return Fazer(std::move(nome), TipoCampo::Memo); }
CampoLeiaute G(std::string nome) { return Fazer(std::move(nome), TipoCampo::Blob); }
CampoLeiaute A(std::string nome) { return Fazer(std::move(nome), TipoCampo::Autoinc); }
// For a money column whose digits differ from the default: B("VL_SALDO", 32, 2) in Ctapagar gives
// 32 digits, 2 of them decimals. The two numbers are set after Fazer because it takes neither.
CampoLeiaute B(std::string nome, int precisao, int casas) {
  CampoLeiaute c = Fazer(std::move(nome), TipoCampo::Moeda);
  c.precisao = precisao;
  c.casas = casas;
  return c;
}
// Used by the confirmation list, whose amounts need a caption and, for one of them, visivel set to
// false. Digits and decimals are left at 0, the default.
CampoLeiaute Moeda(std::string nome, std::string titulo, bool visivel = true) {
  CampoLeiaute c = Fazer(std::move(nome), TipoCampo::Moeda, 0, std::move(titulo));
  c.visivel = visivel;
  return c;
}

}  // namespace

// Scans the fields in declaration order and returns the first match. The pointer leads into this
// object's own `campos`, so it dies with the table or when the vector changes; for the static
// layouts below neither happens.
const CampoLeiaute* LeiauteTabela::Campo(std::string_view nome) const {
  // Both sides go to lower case because the declared names are themselves of mixed case:
  // "DESC_MAXIMO" has to find "Desc_maximo" in Parametr.
  const std::string m = nfe::texto::Minusculas(nome);
  for (const auto& c : campos)
    if (nfe::texto::Minusculas(c.nome) == m) return &c;
  // An unknown field is not an error at this level, so the caller has to test the pointer before
  // using it.
  return nullptr;
}

// Primary keys and indexes: the key of each table, the fields searched by
// key (CNPJ, counter name, a supplier's item code and reference, invoice
// number) and the orders the datasets use.
const std::vector<LeiauteTabela>& LeiautesDaSuite() {
  // Each entry fills LeiauteTabela by position: dataset, table, fields, primary key, indexes. An
  // empty {} must therefore stay in place when a table has no key or no index. A key lists its
  // fields as separate strings, while each string among the indexes is one index: {"NOME", "CGC"}
  // makes two, "FORNECEDOR;COD_FORN" makes one over two fields. Compras is keyed by number, series
  // and supplier; ComprasItem and ContasPagar only index the same three, since many of their rows
  // may share one invoice.
  static const std::vector<LeiauteTabela> leiautes = {
      {"Fornecedores", "Acadforn",
       {T("CODIGO", 6, "Código"), T("NOME", 30, "Nome Fantasia"), T("RAZAO_SOCIAL", 40, "Razão Social"),
        T("CGC", 18, "CNPJ"), T("ENDERECO", 40), T("BAIRRO", 20), T("CIDADE", 35), T("UF", 2), T("CEP", 9),
        T("CX_POSTAL", 5), T("INSCRICAO", 20), T("FONE", 30), T("FAX", 30), T("REPRESENTANTE", 35), M("OBS"),
        T("ATIVIDADE", 6), T("EMAIL", 60), T("PAGINA", 60)},
       {"CODIGO"},
       {"NOME", "CGC"}},
      {"TabelaMestre", "Acadmest",
       {T("MST_CADS", 3), T("MST_DESC", 25), I("MST_PROX")},
       {"MST_CADS"},
       {}},
      {"Parametros", "Parametr",
       {T("RAZAO_SOCIAL", 40), T("ENDERECO", 40), T("BAIRRO", 20), T("CIDADE", 35), T("UF", 2), T("CEP", 9),
        T("CX_POSTAL", 5), T("CGC", 18), T("INSCRICAO", 15), T("FONE", 30), T("FAX", 30), G("LOGO"),
        T("INSC_MUNICIPAL", 10), F("ALIQ_ISS"), T("OPER_DEBI", 7), T("OPER_CRED", 7), T("SERIE1", 3), I("PROX_S1"),
        T("SERIE2", 3), I("PROX_S2"), I("QT_ITENSNF"), T("PARC_IPI", 8), T("LOCL_PRECO", 8), T("LOCL_COMIS", 8),
        T("ESTQ_NEGAT", 3), I("QT_ITENSNF1"), T("CODF_PROD", 7), T("MENS_PROM", 48), L("CX_CTAPAGAR"),
        L("CX_CTARECEB"), L("CX_BALCAO"), I("IF_PORTA"), T("CAIX_DEBI", 7), T("CAIX_CRED", 7), T("CTAS_DEBI", 7),
        T("CTAS_CRED", 7), L("CX_MVTOBANC"), I("CONTROLE"), I("CONTROL1"), T("PATHNTCONS", 50), T("PATHNTA1", 50),
        T("OBSER_PADRAO", 160), F("ALIQ_FUNR"), T("PATH_CARNE", 50), F("FLOAT_LIVRE"), T("REPRES_1", 50),
        T("REPRES_2", 50), T("REPRES_3", 50), T("REPRES_4", 50), T("CTACX_VB", 8), T("HISCX_VB", 6),
        T("IMPF_CFOP", 6), L("CX_VENDAS"), T("CTACX_VENDAS", 8), L("REGISTRO"), T("IMPRESSORA", 20),
        T("IMPRES_PADRAO", 20), T("SAIDA_PADRAO", 10), F("JURODIA"), L("ZERO"), T("BALANCA", 20), F("ART"),
        F("CONT"), F("RECEITA"), F("RECIBO"), T("IF_PORTA1", 5), F("Dias"), F("Desc_maximo"), T("Lic_sanitaria", 30)},
       {},
       {}},
      {"Produtos", "Acadprod",
       {T("CODIGO", 20, "Código"), T("NOME", 60, "Descrição"), T("GRUPO", 6), T("FORNECEDOR", 6),
        T("REFERENCIA", 15), T("UNIDADE", 3), M("REF_TECNICA"), F("SALDO_INI"), F("SALDO_ATU"), F("EST_MINIMO"),
        D("ULTM_COMPRA"), D("ULTM_VENDA"), F("PRECO_CUST"), F("CUSTO_MINI"), F("PRECO_VEND"), F("PRECO_VEND2"),
        F("PRECO_VEND3"), T("MESES_GRNT", 10), F("PERC_COMIS"), T("LOCALIZACAO", 50), F("PESO_BRUTO"),
        F("PESO_LIQUI"), F("MARGEM_LUCRO"), T("COD_FORN", 20), T("PRODUTO", 20), F("CAIXAO"), T("ATIVO", 10),
        F("DESC_MAXIMO"), F("PRECO_VEND4"), F("CUSTO_REAL"), F("CUSTO_MEDIO"), T("INSIDE", 10), T("MARCA", 40),
        T("NCM", 20), F("TIPO_PROD"), F("QT_PADRAO"), T("LISTA", 10), F("PMC"), F("MVA"), T("TIPO_MED", 20),
        T("COMPOSICAO", 40), T("NOME_COMERCIAL", 40), T("LABORATORIO", 40), F("MVA_RS"), D("PROMOCAO_INICIO"),
        D("PROMOCAO_FINAL"), F("QUAL_PRECO"), F("FC"), T("EAN", 20)},
       {"CODIGO"},
       {"NOME", "FORNECEDOR;COD_FORN", "FORNECEDOR;REFERENCIA"}},
      {"Grupos", "Acadgprd",
       {T("CODIGO", 6, "Código"), T("DESCRICAO", 30, "Descrição"), F("Vendedor"), F("Promotor"), F("Supervisor"),
        T("Diretorio", 60), M("OBS")},
       {"CODIGO"},
       {"DESCRICAO"}},
      {"Trib", "Aprdtrib",
       {T("COD_PROD", 20), T("UF", 2), F("PERC_ICM"), F("PERC_ICM1"), F("REDU_ICM"), T("COD_STRIB", 3),
        T("CLASS_IPI", 12), F("PERC_IPI"), T("CLAS_FISC", 2), T("OBSERVAC", 50), T("TRIBUTO", 21)},
       {},
       {"COD_PROD"}},
      {"Compras", "LCOMPRAS",
       {T("NRO_NOTA", 6), T("SER_NOTA", 3), T("COD_FORNEC", 6), D("DT_EMISS"), T("CFOP", 6), D("DT_ENTRA"),
        F("VL_IPI"), F("VL_ICM"), F("TOT_NOTA"), T("CONTA", 8), I("MES_FG"), I("ANO_FG"), T("COD_OBSER", 6),
        F("ICM_BCALC"), F("ICM_ISENT"), F("ICM_OUTRA"), F("IPI_BCALC"), F("IPI_ISENT"), F("IPI_OUTRA"),
        F("D_ICMV"), F("D_IPIV"), F("D_TOTNT"), F("VLR_FRETE"), T("FRETE_NOTA", 5), T("MOEDA", 20),
        T("AUXILIAR", 6), F("ALIQUOTA"), F("ICM_FRETE"), F("BASE_SUBST"), F("VL_SUBST"), F("ACRESCIMO"),
        F("VL_ACRESCIMO"), T("CUSTO", 10)},
       {"NRO_NOTA", "SER_NOTA", "COD_FORNEC"},
       {}},
      {"ComprasItem", "Compitem",
       {T("NRO_NOTA", 6), T("SER_NOTA", 3), T("COD_FORNEC", 6), F("SEQ_PRODUTO"), T("COD_PRODUTO", 20),
        T("COD_SITTRIB", 2), F("QUANTIDADE"), F("VL_UNITARIO"), F("PERC_ICMS"), F("REDU_ICMS"), F("VL_ICMS"),
        F("PERC_DESC"), F("VL_DESC"), F("PERC_ACRE"), F("VL_ACRE"), F("PERC_IPI"), F("VL_IPI"), F("VL_TOTAL"),
        D("DT_NOTA"), T("EDITA", 3), F("ETIQUETAS"), T("CFOP", 10), T("ESTOQUE", 10), F("BASE_ST"), F("VALOR_ST"),
        F("BASE_PIS"), F("VALOR_PIS"), F("BASE_COFINS"), F("VALOR_COFINS")},
       {},
       {"NRO_NOTA;SER_NOTA;COD_FORNEC"}},
      {"ContasPagar", "Ctapagar",
       {T("NRO_NOTA", 6), T("SER_NOTA", 3), T("COD_FORNEC", 6), T("DOCUMENTO", 10), D("DAT_NOTA"),
        T("NOM_FORNEC", 40), D("VENCTO"), F("VALOR"), T("FORMA_PAGTO", 6), T("HISTORICO", 6), M("OBSERVACAO"),
        D("DT_PAGTO"), F("VL_PAGTO"), F("VL_JUROS"), F("VL_DESCONTO"), B("VL_SALDO", 32, 2), T("NOSSO_NRO", 10),
        T("BANCO", 3), T("AGENCIA", 6), T("CTA_CORR", 15), T("OPERACAO", 6), T("HIST_BANCO", 50), I("CTRL_LCTS"),
        T("CONTA", 8), I("MES_FG"), I("ANO_FG"), T("CONTA_CX", 8), T("HISTO_CX", 6), T("COMPH_CX", 30),
        I("CTRL_LCT1"), T("Moeda", 20), T("Auxiliar", 1), F("Vl_Moeda")},
       {},
       {"NRO_NOTA;SER_NOTA;COD_FORNEC"}},
      {"MvtoProduto", "Mvtoprod",
       {T("PRODUTO", 20), D("DATA"), T("AUXILIAR", 1), F("ENTRADA"), F("SAIDA"), F("SALDO")},
       {},
       {"PRODUTO;DATA"}},
      {"AjusteSist", "AJUSTESIST",
       {A("Codigo"), L("Estoque"), L("CadastroCli"), L("Mercado"), L("8e16Digitos"), L("Cupom1ou2"), F("QLinhas"),
        F("TLargura"), L("NroSerie"), L("CupomNota"), T("DoisPreco", 1), L("EmiteParc"), L("EmiteRec"),
        L("DebitoCli"), L("Calcula_Custo"), L("Enter_F3"), L("Mapa"), T("QuantNota", 20), L("MenorCusto"),
        F("EspacoFat"), L("DadosComeco"), T("PosicaoTotalizador", 2), L("ConsSaldos"), T("LetrasCusto", 10),
        T("Versoes", 40), L("Balanca"), F("Items"), L("Adicionais"), T("Auxiliar", 3), L("Juros"),
        L("ProdutosIguais"), L("Movimentacao")},
       {"Codigo"},
       {}},
      {"Log", "Log",
       {F("SEQUENCIA"), D("DATA"), T("HORA", 10), T("USUARIO", 40), T("ACAO", 60), T("REGISTRO", 60)},
       {},
       {"SEQUENCIA"}},
      {"CFOP", "acadcfop",
       {T("CODIGO", 6, "Código"), T("DESCRICAO", 30, "Descrição"), T("CONTROLE", 9), T("CALC_ICMS", 3),
        T("FORA_ESTB", 3), T("CALC_FUNR", 3), T("CALC_IPI", 3)},
       {"CODIGO"},
       {"DESCRICAO"}}
  };
  // The static vector is built once and is const, so references to its elements are never
  // invalidated by a reallocation.
  return leiautes;
}

// Accepts either of an entry's two names, so "Fornecedores", "acadforn" and "Acadforn.DB" all lead
// to the same layout. The first match wins: a new entry must not reuse a name that an earlier one
// has as dataset or table, or it could not be reached by that name.
const LeiauteTabela& LeiauteDe(std::string_view conjuntoOuTabela) {
  // The extension has to go before the comparison, because the layouts store table names without
  // one.
  const std::string m = nfe::texto::Minusculas(SemExtensao(conjuntoOuTabela));
  // The loop variable must remain a reference: it is returned, and a copy would be destroyed on
  // leaving the function.
  for (const auto& l : LeiautesDaSuite())
    if (nfe::texto::Minusculas(l.conjunto) == m || nfe::texto::Minusculas(l.tabela) == m) return l;
  // These three live outside the suite's list, so code that walks LeiautesDaSuite does not meet
  // them, yet they can still be found by name here. Pointers are used because an initializer list
  // cannot hold references.
  for (const LeiauteTabela* l : {&LeiauteImportaXML(), &LeiauteParcelaXML(), &LeiauteResultado()})
    if (nfe::texto::Minusculas(l->conjunto) == m || nfe::texto::Minusculas(l->tabela) == m) return *l;
  // The message quotes the name as the caller wrote it, not the shortened lower-case form used for
  // the search.
  throw nfe::Erro("Leiaute desconhecido: " + std::string(conjuntoOuTabela));
}

// One wide row holds header, party, item, tax and total fields together. Most amounts are text of
// 20 characters and need converting before arithmetic; the Float exceptions are varVProd,
// varVDesc, varICMS_vBCST, FatorConversao and the varTotal_ fields other than varTotal_vII.
const LeiauteTabela& LeiauteImportaXML() {
  // The dataset name "ResultadoXML" does not clash with "Resultado" below, since LeiauteDe
  // compares whole names.
  static const LeiauteTabela l = {
      "ResultadoXML", "IMPORTA_XML",
       {A("chave"), T("varcNF", 20), T("varnatOp", 40), T("varindPag", 20), T("varmodelo", 20), T("varserie", 20),
        T("varnNF", 20), T("vardEmi", 20), T("vardSaiEnt", 20), T("vartpNF", 20), T("varfinNFe", 20),
        T("varverProc", 20), T("varcUF", 20), T("varcMunFG", 20), T("vartpImp", 20), T("vartpEmis", 20),
        T("varcDV", 20), T("vartpAmb", 20), T("varprocEmi", 20), T("varCNPJCPF", 20), T("varIE", 30),
        T("varXnome", 50), T("varxFantasia", 50), T("varIEST", 30), T("varIM", 20), T("varCNAE", 20),
        T("varFone", 20), T("varCEP", 20), T("varxLgr", 50), T("varNro", 10), T("varxCpl", 30), T("varBairro", 30),
        T("varcMun", 20), T("varxMun", 40), T("varUF", 20), T("varPais", 20), T("varxPais", 20), T("varCProd", 20),
        T("varCEAN", 20), T("varxProd", 50), T("varNCM", 10), T("varExtIpi", 20), T("varCFOP", 20),
        T("varUCom", 20), T("varQCom", 20), T("varVunCom", 20), F("varVProd"), T("varCEANTrib", 20),
        T("varuTrib", 20), T("varQtrib", 20), T("varVUnTrib", 20), T("varVFrete", 20), T("varVSeg", 20),
        F("varVDesc"), T("varInfAdProd", 40), T("varICMS_CST", 20), T("varICMS_Orig", 20), T("varICMS_ModBC", 20),
        T("varICMS_VBC", 20), T("varICMS_pICMS", 20), T("varICMS_vICMS", 20), T("varICMS_ModBCST", 20),
        T("varICMS_pMvaST", 20), T("varICMS_pRedBCST", 20), F("varICMS_vBCST"), T("varICMS_pICMSST", 20),
        T("varICMS_vICMSST", 20), T("varICMS_vFCPST", 20), T("varCofins_CST", 20), T("varCofins_vBC", 20), T("varCofins_pCofins", 20),
        T("varCofins_vCofins", 20), T("varCofins_qBCProd", 20), T("varCofins_vAliqProd", 20), T("varIPI_CST", 20),
        T("varIPI_ClEnq", 20), T("varIPI_CNPJProd", 20), T("varIPI_CSelo", 20), T("varIPI_QSelo", 20),
        T("varIPI_CEnq", 20), T("varIPI_VBC", 20), T("varIPI_Qunid", 20), T("varIPI_Vunid", 20),
        T("varIPI_pIPI", 20), T("varIPI_vIPI", 20), T("varPIS_CST", 20), T("varPIS_vBC", 20), T("varPIS_pPIS", 20),
        T("varPIS_qBCProd", 20), T("varPIS_vAliqProd", 20), T("varPIS_vPIS", 20), T("varValorNF", 20),
        F("varTotal_vBC"), F("varTotal_vICMS"), F("varTotal_vBCST"), F("varTotal_vST"), F("varTotal_vProd"),
        F("varTotal_vFrete"), F("varTotal_vSeg"), F("varTotal_vDesc"), T("varTotal_vII", 20), F("varTotal_vIPI"),
        F("varTotal_vPIS"), F("varTotal_vCOFINS"), F("varTotal_vOutro"), F("varTotal_vNF"), T("ProdDestino", 20),
        F("FatorConversao"), T("ProdutoNovo", 1), T("Grupo", 6), T("Mapeamento", 30), T("Embalagem", 40)},
      {"chave"},
      {}};
  return l;
}

// Every column is text, the due date and the amount included, so neither sorts or adds up without
// conversion. varcNF has the same name and width as in IMPORTA_XML. There is no key and no index,
// so the layout itself does not keep duplicate rows out.
const LeiauteTabela& LeiauteParcelaXML() {
  static const LeiauteTabela l = {
      "qryDuplicata", "PARCELA_XML",
       {T("varcNF", 20), T("varnDupl", 15), T("varDVenc", 15), T("varVDupl", 20)},
      {},
      {}};
  return l;
}

// The code and description widths, 20 and 60, equal those of CODIGO and NOME in Acadprod, so a
// product's values fit without being cut; widening them there calls for the same change here.
const LeiauteTabela& LeiauteResultado() {
  // ESTOQUE and QUANTIDADE share the caption "Quant.", but QUANTIDADE has visivel false, so only
  // one of the two is marked for display.
  static const LeiauteTabela l = {
      "Resultado", "Resultado",
      {T("COD_ORIGEM", 20, "Origem"), T("COD_DESTINO", 20, "Destino"), Moeda("FATOR", "FC"),
       Moeda("ESTOQUE", "Quant."), T("DESCRICAO_ORIGEM", 60, "Descrição Origem"),
       T("DESCRICAO_DESTINO", 60, "Descrição Destino"), Moeda("QUANTIDADE", "Quant.", false)},
      {},
      {}};
  return l;
}

}  // namespace app
