// A small demo shop: enough to stage and book the sample invoices of the
// project's fixtures (the supplier Plotag is registered with two of its
// items mapped; Umbrella Corp is not, so its invoice registers it).
#include <initializer_list>

#include "app/Esquema.h"
#include "app/Tabela.h"
#include "nfe/Erro.h"

namespace app {
namespace {

using Par = std::pair<const char*, Valor>;

void Incluir(Conexao& conexao, const char* tabela, std::initializer_list<Par> campos) {
  Tabela t(conexao, tabela);
  t.Open();
  t.Append();
  for (const auto& [nome, valor] : campos) t.FieldByName(nome).SetValor(valor);
  t.Post();
}

nfe::DataHora Dia(int ano, int mes, int dia) { return *nfe::DataHora::DePartes(ano, mes, dia); }

}  // namespace

void CriarBancoDemo(Conexao& conexao) {
  for (const auto& l : LeiautesDaSuite())
    if (conexao.ExisteTabela(l.tabela))
      throw nfe::Erro("O banco de dados já tem a tabela " + l.tabela + "; o banco de demonstração precisa de um banco vazio.");
  Transacao transacao(conexao);
  CriarBancoVazio(conexao);

  Incluir(conexao, "Parametr", {{"RAZAO_SOCIAL", "Loja Demonstração Ltda"}, {"ENDERECO", "Rua das Flores, 100"},
                                {"BAIRRO", "Centro"}, {"CIDADE", "São Paulo"}, {"UF", "SP"}, {"CEP", "01001-000"},
                                {"CGC", "11.222.333/0001-81"}, {"CODF_PROD", "Sequenc"}, {"INSC_MUNICIPAL", ""}});
  Incluir(conexao, "AJUSTESIST", {{"Calcula_Custo", true}, {"Estoque", true}});
  Incluir(conexao, "Acadmest", {{"MST_CADS", "PRD"}, {"MST_DESC", "Produtos"}, {"MST_PROX", 6}});
  Incluir(conexao, "Acadmest", {{"MST_CADS", "FOR"}, {"MST_DESC", "Fornecedores"}, {"MST_PROX", 3}});

  for (const auto& [codigo, descricao] : std::initializer_list<std::pair<const char*, const char*>>{
           {"000001", "Papelaria"}, {"000002", "Informática"}, {"000003", "Limpeza"}, {"000004", "Diversos"}})
    Incluir(conexao, "Acadgprd", {{"CODIGO", codigo}, {"DESCRICAO", descricao}});

  Incluir(conexao, "Acadforn", {{"CODIGO", "000001"}, {"NOME", "Plotag Sistemas e Suprimentos"},
                                {"RAZAO_SOCIAL", "Plotag - Localhost"}, {"CGC", "00.822.602/0001-24"},
                                {"ENDERECO", "Rua Solon 558"}, {"BAIRRO", "Bom Retiro"}, {"CIDADE", "Sao Paulo"},
                                {"UF", "SP"}, {"CEP", "01127-010"}, {"INSCRICAO", "114489114119"},
                                {"FONE", "1123587604"}});
  Incluir(conexao, "Acadforn", {{"CODIGO", "000002"}, {"NOME", "Distribuidora Modelo"},
                                {"RAZAO_SOCIAL", "Distribuidora Modelo de Suprimentos Ltda"},
                                {"CGC", "45.997.418/0001-53"}, {"ENDERECO", "Av. Brasil 2000"}, {"BAIRRO", "Jardim"},
                                {"CIDADE", "Curitiba"}, {"UF", "PR"}, {"CEP", "80010-000"}, {"INSCRICAO", "1234567890"},
                                {"FONE", "4133334444"}});

  struct Produto {
    const char* codigo;
    const char* nome;
    const char* grupo;
    const char* fornecedor;
    const char* codForn;
    const char* referencia;
    const char* unidade;
    double saldo, custo, venda, fc;
  };
  const Produto produtos[] = {
      {"000001", "PAPEL PLOTTER 170MM X 250M 56G", "000001", "000001", "B17025056", "B17025056", "RL", 12, 38.5, 59.9, 1},
      {"000002", "PAPEL PLOTTER 1700MM X 400M 56G", "000001", "000001", "B17040056", "B17040056", "RL", 4, 92.0, 139.0, 1},
      {"000003", "TONER PRETO 12A", "000002", "000002", "TN12A", "TN12A", "UN", 20, 45.0, 79.9, 1},
      {"000004", "DETERGENTE NEUTRO 5L", "000003", "000002", "DT5L", "DT5L", "GL", 30, 12.4, 21.5, 1},
      {"000005", "CAIXA ARQUIVO MORTO (PACOTE C/ 10)", "000004", "000002", "CX10", "CX10", "PC", 8, 25.0, 41.0, 10},
  };
  for (const auto& p : produtos) {
    Incluir(conexao, "Acadprod",
            {{"CODIGO", p.codigo}, {"NOME", p.nome}, {"GRUPO", p.grupo}, {"FORNECEDOR", p.fornecedor},
             {"COD_FORN", p.codForn}, {"REFERENCIA", p.referencia}, {"UNIDADE", p.unidade}, {"SALDO_INI", 0.0},
             {"SALDO_ATU", p.saldo}, {"PRECO_CUST", p.custo}, {"CUSTO_REAL", p.custo}, {"CUSTO_MINI", p.custo},
             {"CUSTO_MEDIO", p.custo}, {"PRECO_VEND", p.venda}, {"MARGEM_LUCRO", 50.0}, {"FC", p.fc},
             {"ATIVO", "Ativo"}, {"NCM", "48025590"}});
    Incluir(conexao, "Aprdtrib", {{"COD_PROD", p.codigo}, {"UF", "SP"}, {"PERC_ICM", 18.0}, {"PERC_ICM1", 18.0},
                                  {"COD_STRIB", "000"}, {"TRIBUTO", "Tributado"}});
    Incluir(conexao, "Mvtoprod", {{"PRODUTO", p.codigo}, {"DATA", Dia(2016, 1, 4)}, {"AUXILIAR", "S"},
                                  {"ENTRADA", p.saldo}, {"SAIDA", 0.0}, {"SALDO", p.saldo}});
  }

  struct Cfop {
    const char* codigo;
    const char* descricao;
    const char* foraEstab;
  };
  const Cfop cfops[] = {
      {"1101", "Compra para industrialização", "Não"},
      {"1102", "Compra para comercialização", "Não"},
      {"1.102", "Compra comercialização (1.102)", "Não"},
      {"1401", "Compra industrialização c/ ST", "Não"},
      {"1.402", "Compra comerc. c/ ST (1.402)", "Não"},
      {"1403", "Compra comercialização c/ ST", "Não"},
      {"1405", "Compra c/ ST retida antes", "Não"},
      {"1556", "Material de uso ou consumo", "Sim"},
      {"2101", "Compra industr. outro estado", "Não"},
      {"2102", "Compra comerc. outro estado", "Não"},
      {"2.102", "Compra comerc. outro UF 2.102", "Não"},
      {"2.402", "Compra c/ ST outro UF (2.402)", "Não"},
      {"2403", "Compra c/ ST outro estado", "Não"},
      {"5102", "Venda de mercadoria", "Não"},
      {"6102", "Venda mercadoria outro estado", "Não"},
  };
  for (const auto& c : cfops)
    Incluir(conexao, "acadcfop", {{"CODIGO", c.codigo}, {"DESCRICAO", c.descricao}, {"CONTROLE", ""},
                                  {"CALC_ICMS", "Sim"}, {"FORA_ESTB", c.foraEstab}, {"CALC_FUNR", "Não"},
                                  {"CALC_IPI", "Sim"}});
  transacao.Confirmar();
}

}  // namespace app
