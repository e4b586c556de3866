#include "import/LeiauteStaging.h"

namespace importacao {
namespace {

constexpr ColunaStaging kImporta[] = {
    {"varcNF", TipoColuna::Texto, 20},
    {"varnatOp", TipoColuna::Texto, 40},
    {"varindPag", TipoColuna::Texto, 20},
    {"varmodelo", TipoColuna::Texto, 20},
    {"varserie", TipoColuna::Texto, 20},
    {"varnNF", TipoColuna::Texto, 20},
    {"vardEmi", TipoColuna::Texto, 20},
    {"vardSaiEnt", TipoColuna::Texto, 20},
    {"vartpNF", TipoColuna::Texto, 20},
    {"varfinNFe", TipoColuna::Texto, 20},
    {"varverProc", TipoColuna::Texto, 20},
    {"varcUF", TipoColuna::Texto, 20},
    {"varcMunFG", TipoColuna::Texto, 20},
    {"vartpImp", TipoColuna::Texto, 20},
    {"vartpEmis", TipoColuna::Texto, 20},
    {"varcDV", TipoColuna::Texto, 20},
    {"vartpAmb", TipoColuna::Texto, 20},
    {"varprocEmi", TipoColuna::Texto, 20},
    {"varCNPJCPF", TipoColuna::Texto, 20},
    {"varIE", TipoColuna::Texto, 30},
    {"varXnome", TipoColuna::Texto, 50},
    {"varxFantasia", TipoColuna::Texto, 50},
    {"varIEST", TipoColuna::Texto, 30},
    {"varIM", TipoColuna::Texto, 20},
    {"varCNAE", TipoColuna::Texto, 20},
    {"varFone", TipoColuna::Texto, 20},
    {"varCEP", TipoColuna::Texto, 20},
    {"varxLgr", TipoColuna::Texto, 50},
    {"varNro", TipoColuna::Texto, 10},
    {"varxCpl", TipoColuna::Texto, 30},
    {"varBairro", TipoColuna::Texto, 30},
    {"varcMun", TipoColuna::Texto, 20},
    {"varxMun", TipoColuna::Texto, 40},
    {"varUF", TipoColuna::Texto, 20},
    {"varPais", TipoColuna::Texto, 20},
    {"varxPais", TipoColuna::Texto, 20},
    {"varCProd", TipoColuna::Texto, 20},
    {"varCEAN", TipoColuna::Texto, 20},
    {"varxProd", TipoColuna::Texto, 50},
    {"varNCM", TipoColuna::Texto, 10},
    {"varExtIpi", TipoColuna::Texto, 20},
    {"varCFOP", TipoColuna::Texto, 20},
    {"varUCom", TipoColuna::Texto, 20},
    {"varQCom", TipoColuna::Texto, 20},
    {"varVunCom", TipoColuna::Texto, 20},
    {"varVProd", TipoColuna::Real, 0},
    {"varCEANTrib", TipoColuna::Texto, 20},
    {"varuTrib", TipoColuna::Texto, 20},
    {"varQtrib", TipoColuna::Texto, 20},
    {"varVUnTrib", TipoColuna::Texto, 20},
    {"varVFrete", TipoColuna::Texto, 20},
    {"varVSeg", TipoColuna::Texto, 20},
    {"varVDesc", TipoColuna::Real, 0},
    {"varInfAdProd", TipoColuna::Texto, 40},
    {"varICMS_CST", TipoColuna::Texto, 20},
    {"varICMS_Orig", TipoColuna::Texto, 20},
    {"varICMS_ModBC", TipoColuna::Texto, 20},
    {"varICMS_VBC", TipoColuna::Texto, 20},
    {"varICMS_pICMS", TipoColuna::Texto, 20},
    {"varICMS_vICMS", TipoColuna::Texto, 20},
    {"varICMS_ModBCST", TipoColuna::Texto, 20},
    {"varICMS_pMvaST", TipoColuna::Texto, 20},
    {"varICMS_pRedBCST", TipoColuna::Texto, 20},
    {"varICMS_vBCST", TipoColuna::Real, 0},
    {"varICMS_pICMSST", TipoColuna::Texto, 20},
    {"varICMS_vICMSST", TipoColuna::Texto, 20},
    {"varCofins_CST", TipoColuna::Texto, 20},
    {"varCofins_vBC", TipoColuna::Texto, 20},
    {"varCofins_pCofins", TipoColuna::Texto, 20},
    {"varCofins_vCofins", TipoColuna::Texto, 20},
    {"varCofins_qBCProd", TipoColuna::Texto, 20},
    {"varCofins_vAliqProd", TipoColuna::Texto, 20},
    {"varIPI_CST", TipoColuna::Texto, 20},
    {"varIPI_ClEnq", TipoColuna::Texto, 20},
    {"varIPI_CNPJProd", TipoColuna::Texto, 20},
    {"varIPI_CSelo", TipoColuna::Texto, 20},
    {"varIPI_QSelo", TipoColuna::Texto, 20},
    {"varIPI_CEnq", TipoColuna::Texto, 20},
    {"varIPI_VBC", TipoColuna::Texto, 20},
    {"varIPI_Qunid", TipoColuna::Texto, 20},
    {"varIPI_Vunid", TipoColuna::Texto, 20},
    {"varIPI_pIPI", TipoColuna::Texto, 20},
    {"varIPI_vIPI", TipoColuna::Texto, 20},
    {"varPIS_CST", TipoColuna::Texto, 20},
    {"varPIS_vBC", TipoColuna::Texto, 20},
    {"varPIS_pPIS", TipoColuna::Texto, 20},
    {"varPIS_qBCProd", TipoColuna::Texto, 20},
    {"varPIS_vAliqProd", TipoColuna::Texto, 20},
    {"varPIS_vPIS", TipoColuna::Texto, 20},
    {"varValorNF", TipoColuna::Texto, 20},
    {"varTotal_vBC", TipoColuna::Real, 0},
    {"varTotal_vICMS", TipoColuna::Real, 0},
    {"varTotal_vBCST", TipoColuna::Real, 0},
    {"varTotal_vST", TipoColuna::Real, 0},
    {"varTotal_vProd", TipoColuna::Real, 0},
    {"varTotal_vFrete", TipoColuna::Real, 0},
    {"varTotal_vSeg", TipoColuna::Real, 0},
    {"varTotal_vDesc", TipoColuna::Real, 0},
    {"varTotal_vII", TipoColuna::Texto, 20},
    {"varTotal_vIPI", TipoColuna::Real, 0},
    {"varTotal_vPIS", TipoColuna::Real, 0},
    {"varTotal_vCOFINS", TipoColuna::Real, 0},
    {"varTotal_vOutro", TipoColuna::Real, 0},
    {"varTotal_vNF", TipoColuna::Real, 0},
    {"ProdDestino", TipoColuna::Texto, 20},
    {"FatorConversao", TipoColuna::Real, 0},
    {"ProdutoNovo", TipoColuna::Texto, 1},
    {"Grupo", TipoColuna::Texto, 6},
};

constexpr ColunaStaging kParcela[] = {
    {"varcNF", TipoColuna::Texto, 20},
    {"varnDupl", TipoColuna::Texto, 15},
    {"varDVenc", TipoColuna::Texto, 15},
    {"varVDupl", TipoColuna::Texto, 20},
};

std::string Definicoes(std::span<const ColunaStaging> colunas, std::string_view separador) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += separador;
    r += c.nome;
    r += c.tipo == TipoColuna::Texto ? " varchar(" + std::to_string(c.largura) + ")" : std::string(" float");
  }
  return r;
}

std::string Nomes(std::span<const ColunaStaging> colunas, std::string_view prefixo) {
  std::string r;
  for (const auto& c : colunas) {
    if (!r.empty()) r += ',';
    r += prefixo;
    r += c.nome;
  }
  return r;
}

}  // namespace

std::span<const ColunaStaging> ColunasImportaXML() { return kImporta; }
std::span<const ColunaStaging> ColunasParcelaXML() { return kParcela; }

std::string SqlCriarParcelaXML() { return "CREATE TABLE PARCELA_XML(" + Definicoes(kParcela, ",") + ")"; }

std::string SqlCriarImportaXML() {
  return "CREATE TABLE IMPORTA_XML(chave autoinc," + Definicoes(kImporta, ",") + ",primary key(chave))";
}

std::string SqlInserirItem() {
  return "INSERT INTO IMPORTA_XML(" + Nomes(kImporta, "") + ") values(" + Nomes(kImporta, ":") + ");";
}

std::string SqlInserirParcela() { return "INSERT INTO PARCELA_XML VALUES (" + Nomes(kParcela, ":") + ")"; }

}  // namespace importacao
