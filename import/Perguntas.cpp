// The booking's questions: every dialog a booking needs, shown before its
// transaction opens, each answer kept as the fields it changed.
#include "import/Lancamento.h"

#include <map>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/ConversaoValor.h"
#include "app/Lote.h"
#include "import/CamposConjunto.h"
#include "import/CodigoSequencial.h"
#include "import/Custos.h"
#include "import/Dialogos.h"
#include "import/Formatos.h"
#include "import/MemoriaLancamento.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;
using campos::Copiar;
using campos::Descartar;
using campos::F;
using campos::M;
using campos::Pendente;
using campos::Preencher;
using campos::S;

}  // namespace

namespace {

// Every stored field of the pending row, in field order.
std::vector<std::pair<std::string, Valor>> Retrato(ConjuntoDados& d) {
  std::vector<std::pair<std::string, Valor>> r;
  if (!Pendente(d)) return r;
  for (int i = 0; i < d.FieldCount(); ++i) {
    auto c = d.Fields(i);
    if (c.EhLookup() || c.DataType() == app::TipoCampo::Autoinc) continue;
    r.emplace_back(c.FieldName(), c.AsValor());
  }
  return r;
}

}  // namespace

Valor LancamentoNota::Aplicado(const std::string& campo, const Valor& valor) const {
  // The supplier shown before it was registered is the one registered now.
  if (campo == "FORNECEDOR" && !fornecedorPrevisto_.empty() && valor == Valor(fornecedorPrevisto_))
    return Valor(fornecedorCodigo_);
  return valor;
}

void LancamentoNota::Aplicar(ConjuntoDados& d, const Alteracoes& a) {
  for (const auto& [campo, valor] : a) d.FieldByName(campo).SetValor(Aplicado(campo, valor));
}


bool LancamentoNota::PrepararProduto(const NotaEncenada::Item& item, Memoria& previa, const Alteracoes* anterior) {
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  // A staged value passes through its text into the product's field.
  const auto Copiar = [&](const char* campo, const char* origem) {
    prod.FieldByName(campo).SetAsString(item.S(origem));
  };
  const std::string destino = item.S("ProdDestino");
  const app::Registro* armazenado = previa.Produto(destino);
  const bool existe = armazenado || anterior;
  if (ProdutoNovo(item.S("ProdutoNovo")) && !existe) {
    // The tax row first: a detail being inserted does not follow its master,
    // so the new code costs no read of tax rows it cannot have yet (nor one
    // more when both are discarded).
    trib.Append();
    prod.Append();
    prod.FieldByName("CODIGO").SetAsString(destino);
    Copiar("NOME", "varxProd");
    prod.FieldByName("ATIVO").SetAsString("Ativo");
    Copiar("COD_FORN", "varCProd");
    trib.FieldByName("UF").SetAsString(S(dm_.Parametros, "UF"));
    trib.FieldByName("COD_PROD").SetAsString(destino);
    trib.FieldByName("PERC_ICM").SetAsFloat(0);
    trib.FieldByName("PERC_ICM1").SetAsFloat(0);
    trib.FieldByName("TRIBUTO").SetAsString("Subst. Tributária");
    trib.FieldByName("COD_STRIB").SetAsString("060");
  } else if (existe) {
    // The pending row holds the product as read for all the items at once
    // (nothing is stored from it: the dialogs only show and change it).
    prod.Append();
    if (armazenado) Preencher(prod, previa.produtos, *armazenado);
    if (anterior) Aplicar(prod, *anterior);
  } else {
    return false;
  }
  Copiar("REFERENCIA", "varCProd");
  Copiar("UNIDADE", "varUCom");
  Copiar("NCM", "varNCM");
  Copiar("FC", "FatorConversao");
  Copiar("EAN", "varCEAN");
  prod.FieldByName("FORNECEDOR").SetAsString(fornecedorCodigo_);
  return true;
}

void LancamentoNota::Perguntar(NotaEncenada nota) {
  nota_ = std::move(nota);
  if (nota_.Vazia()) throw nfe::Erro("Nenhuma nota fiscal carregada.");
  const NotaEncenada::Item& cabecalho = nota_.Itens().front();
  auto& prod = dm_.Produtos;
  auto& trib = dm_.Trib;
  respostas_.clear();
  fornecedorInformado_.clear();
  novosAusentes_.clear();
  fornecedorPrevisto_.clear();
  const Valor codigo = dm_.Fornecedores.Lookup("CGC", {Valor(FormatarCNPJ(cabecalho.S("varCNPJCPF")))}, "CODIGO");
  if (const auto* c = std::get_if<std::string>(&codigo.dado())) {
    fornecedorCodigo_ = *c;
  } else {
    fornecedorPrevisto_ = Previsao_codigo("FOR", dm_.TabelaMestre, dm_.Fornecedores, 6);
    fornecedorCodigo_ = fornecedorPrevisto_;
  }

  // The stored products of the items (and of their stock), read at once.
  Memoria previa(dm_.conexao(), dm_.conexao().Localidade());
  std::vector<std::string> codigos, novos;
  for (const auto& item : nota_.Itens()) {
    codigos.push_back(item.S("ProdDestino"));
    if (ProdutoNovo(item.S("ProdutoNovo"))) novos.push_back(codigos.back());
  }
  previa.CarregarComLigadosETrib(codigos);
  // Taken before the first dialog: a code registered by another workstation
  // while the dialogs are open is then still told apart from this invoice's.
  for (const std::string& destino : novos) {
    if (!previa.Produto(destino)) novosAusentes_.insert(destino);
  }
  // Each product as the rows before have left it: its whole pending row, and
  // the ICMS rate of a new product's tax row.
  std::map<std::string, Alteracoes> produtos;
  std::map<std::string, double> percIcm;
  const int total = static_cast<int>(nota_.Itens().size());
  try {
    for (const auto& item : nota_.Itens()) {
      RespostasItem& resposta = respostas_.emplace_back();
      operador_.ItemEmAndamento(static_cast<int>(respostas_.size()), total);
      const std::string destino = item.S("ProdDestino");
      const auto anterior = produtos.find(destino);
      if (!PrepararProduto(item, previa, anterior == produtos.end() ? nullptr : &anterior->second)) continue;
      const auto antesProduto = Retrato(prod);
      const auto antesTrib = Retrato(trib);
      DialogoCadastraProduto dialogo(dm_, operador_, fornecedorInformado_);
      operador_.CadastraProduto(dialogo);
      if (dialogo.Cancelado()) throw LancamentoCancelado();
      fornecedorInformado_ = dialogo.FornecedorInformado();
      const auto depoisProduto = Retrato(prod);
      const auto depoisTrib = Retrato(trib);
      for (std::size_t i = 0; i < depoisProduto.size(); ++i) {
        if (i >= antesProduto.size() || !(antesProduto[i] == depoisProduto[i]))
          resposta.produto.push_back({depoisProduto[i].first, depoisProduto[i].second});
      }
      for (std::size_t i = 0; i < depoisTrib.size(); ++i) {
        if (i >= antesTrib.size() || !(antesTrib[i] == depoisTrib[i]))
          resposta.trib.push_back({depoisTrib[i].first, depoisTrib[i].second});
        if (depoisTrib[i].first == "PERC_ICM") percIcm[destino] = trib.FieldByName("PERC_ICM").AsFloat();
      }
      Alteracoes estado;
      for (auto& [campo, valor] : depoisProduto) estado.push_back({campo, valor});
      produtos[destino] = std::move(estado);
      Descartar(trib);
      Descartar(prod);
    }
    if (dm_.AjusteSist.FieldByName("Calcula_Custo").AsBoolean()) PerguntarPrecos(previa, produtos, percIcm);
  } catch (const std::exception&) {
    Descartar(trib);
    Descartar(prod);
    throw;
  }
}

void LancamentoNota::PerguntarPrecos(Memoria& previa, std::map<std::string, Alteracoes>& produtos,
                                     std::map<std::string, double>& percIcm) {
  auto& prod = dm_.Produtos;
  const std::string cfop = entrada_.cfop;
  const bool foraDoEstabelecimento =
      !dm_.CFOP.Lookup("CODIGO", {Valor(cfop)}, "CODIGO").Nulo() &&
      dm_.CFOP.Lookup("CODIGO", {Valor(cfop)}, "FORA_ESTB") == Valor(std::string("Sim"));
  // A product's value as the booking would read it at this row.
  const auto Campo = [&](const std::string& codigo, std::string_view campo) -> double {
    if (const auto p = produtos.find(codigo); p != produtos.end()) {
      for (const auto& [nome, valor] : p->second) {
        if (nome != campo) continue;
        if (const auto* d = std::get_if<double>(&valor.dado())) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&valor.dado())) return static_cast<double>(*i);
        if (const auto* m = std::get_if<nfe::Moeda>(&valor.dado())) return m->ParaDouble();
        return 0;
      }
    }
    const app::Registro* p = previa.Produto(codigo);
    return p ? previa.F(previa.produtos, *p, campo) : 0;
  };
  const int total = static_cast<int>(nota_.Itens().size());
  for (std::size_t linha = 0; linha < nota_.Itens().size(); ++linha) {
    const NotaEncenada::Item& item = nota_.Itens()[linha];
    RespostasItem& resposta = respostas_[linha];
    operador_.ItemEmAndamento(static_cast<int>(linha) + 1, total);
    const std::string destino = item.S("ProdDestino");
    const double fator = item.F("FatorConversao");
    const double quantidade = item.F("varQCom") * fator;
    // The cost goes to the product that carries the stock when the item
    // moves it, as the booking leaves that product current.
    std::string custeado = destino;
    std::string ligado;
    if (const auto p = produtos.find(destino); p != produtos.end()) {
      for (const auto& [nome, valor] : p->second) {
        if (nome == "PRODUTO") {
          if (const auto* t = std::get_if<std::string>(&valor.dado())) ligado = *t;
        }
      }
    } else if (const app::Registro* p = previa.Produto(destino)) {
      ligado = previa.S(previa.produtos, *p, "PRODUTO");
    }
    const double caixao = Campo(destino, "CAIXAO");
    const double qtdEstoque = nfe::Moeda(caixao > 0 ? quantidade * caixao : quantidade).ParaDouble();
    if (qtdEstoque > 0 && !foraDoEstabelecimento && !ligado.empty()) custeado = ligado;

    DadosCustoEntrada d;
    d.vlUnitario = item.F("varVunCom") / fator;
    d.quantidade = quantidade;
    d.totNota = item.F("varTotal_vNF");
    d.vlrFrete = entrada_.frete.ParaDouble();
    d.vlIpi = item.F("varIPI_vIPI");
    d.percIcms = item.F("varICMS_pICMS");
    d.valorSt = item.F("varICMS_vICMSST");
    d.valorFcpSt = item.F("varICMS_vFCPST");
    const auto anterior = produtos.find(custeado);
    const app::Registro* armazenado = previa.Produto(custeado);
    if (const auto p = percIcm.find(custeado); p != percIcm.end()) d.percIcmTrib = p->second;
    else if (armazenado) d.percIcmTrib = previa.PercIcm(custeado);
    if (!armazenado && anterior == produtos.end()) throw nfe::Erro("Produto não cadastrado: " + custeado);
    prod.Append();
    try {
      if (armazenado) Preencher(prod, previa.produtos, *armazenado);
      if (anterior != produtos.end()) Aplicar(prod, anterior->second);
      const std::string nome = S(prod, "NOME");
      const CustoEntrada c = CalcularCustoEntrada(d, [&] {
        resposta.diferencaAliquota = operador_.PerguntaSimNao(PerguntaDiferencaAliquota(nome));
        return resposta.diferencaAliquota;
      });
      prod.FieldByName("PRECO_CUST").SetAsFloat(c.precoCust);
      prod.FieldByName("CUSTO_REAL").SetAsFloat(c.custoReal);
      const auto antes = Retrato(prod);
      DialogoConfirmaPreco dialogo(dm_);
      operador_.ConfirmaPreco(dialogo);
      if (dialogo.Cancelado()) throw LancamentoCancelado();
      const auto depois = Retrato(prod);
      Alteracoes estado;
      for (std::size_t i = 0; i < depois.size(); ++i) {
        if (i >= antes.size() || !(antes[i] == depois[i])) resposta.preco.push_back({depois[i].first, depois[i].second});
        estado.push_back({depois[i].first, depois[i].second});
      }
      produtos[custeado] = std::move(estado);
    } catch (const std::exception&) {
      Descartar(prod);
      throw;
    }
    Descartar(prod);
  }
}

}  // namespace importacao
