// "Importar": the checks of the staged rows and of the CFOP, the
// confirmation list, and the booking (import/Lancamento.h) run in its two
// calls, the second inside one transaction committed here.
#include <string>

#include "app/Conexao.h"
#include "import/DialogosSimples.h"
#include "import/Formatos.h"
#include "import/JanelaImportacao.h"
#include "import/Lancamento.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;

std::string S(ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsString(); }
double F(ConjuntoDados& d, std::string_view campo) { return d.FieldByName(campo).AsFloat(); }

bool Pendente(const ConjuntoDados& d) {
  return d.Active() && (d.State() == EstadoConjunto::Editando || d.State() == EstadoConjunto::Inserindo);
}

void Descartar(ConjuntoDados& d) {
  try {
    if (Pendente(d)) d.Cancel();
  } catch (const std::exception&) {
  }
}

bool ExisteProduto(app::TDm& dm, const std::string& codigo) {
  return !dm.Produtos.Lookup("CODIGO", {Valor(codigo)}, "CODIGO").Nulo();
}

}  // namespace

bool JanelaImportacao::ValidarCFOP() {
  const auto Falha = [&](std::string_view msg) {
    operador_.Focar(Controle::CampoCFOP);
    operador_.Erro(msg);
    return false;
  };
  if (cfop.empty()) return Falha("Codigo Fiscal Não Informado!");
  if (!dm_.CFOP.Locate("CODIGO", Valor(cfop))) return Falha("Codigo Fiscal Não Cadastrado!");
  const bool foraDoEstado = TextoCabecalho("varUF") != S(dm_.Parametros, "UF");
  if (cfop.front() != (foraDoEstado ? '2' : '1')) return Falha("Codigo Fiscal Inválido para este Fornecedor!");
  return true;
}

bool JanelaImportacao::ValidarItens() {
  auto& r = dm_.ResultadoXML;
  const nfe::Localidade& loc = dm_.conexao().Localidade();
  const auto Falha = [&](const std::string& msg) {
    operador_.Focar(Controle::GradeItens);
    operador_.Erro(msg);
    return false;
  };
  for (r.First(); !r.Eof(); r.Next()) {
    const std::string nome = S(r, "varxProd");
    const std::string destino = S(r, "ProdDestino");
    if (destino.empty()) return Falha("Destino Não Informado!\r\rProduto: " + nome);
    // Factor and quantity divide the unit price and the costs: anything but a
    // number above zero is refused before a row is stored.
    const auto fator = r.FieldByName("FatorConversao");
    if (fator.IsNull() || !(fator.AsFloat() > 0)) return Falha(nome + "\rFator de Conversão Não Informado!");
    const auto quantidade = LerDecimal(S(r, "varQCom"), loc);
    if (!quantidade || !(*quantidade > 0)) return Falha(nome + "\rQuantidade Não Informada!");
    if (S(r, "ProdutoNovo") == "S" && ExisteProduto(dm_, destino))
      return Falha(nome + "\rCodigo de Destino Já Existe!");
  }
  r.First();
  // The invoice total divides every item's share of freight and IPI.
  if (!(F(r, "varTotal_vNF") > 0)) {
    operador_.Erro("Valor Total da Nota Fiscal Não Informado!");
    return false;
  }
  return true;
}

void JanelaImportacao::PreencherResultado() {
  auto& res = dm_.Resultado;
  auto& r = dm_.ResultadoXML;
  if (!res.Active()) res.Open();
  res.EmptyTable();
  for (r.First(); !r.Eof(); r.Next()) {
    const std::string destino = S(r, "ProdDestino");
    const double quantidade = F(r, "varQCom");
    const double fator = F(r, "FatorConversao");
    res.Append();
    res.FieldByName("COD_ORIGEM").SetAsString(S(r, "varCProd"));
    res.FieldByName("COD_DESTINO").SetAsString(destino);
    res.FieldByName("DESCRICAO_ORIGEM").SetAsString(S(r, "varxProd"));
    if (LancamentoNota::ProdutoNovo(S(r, "ProdutoNovo"))) {
      res.FieldByName("DESCRICAO_DESTINO").SetAsString("*" + S(r, "varxProd"));
    } else {
      const Valor nome = dm_.Produtos.Lookup("CODIGO", {Valor(destino)}, "NOME");
      if (const auto* t = std::get_if<std::string>(&nome.dado())) res.FieldByName("DESCRICAO_DESTINO").SetAsString(*t);
    }
    res.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
    res.FieldByName("ESTOQUE").SetAsFloat(quantidade * fator);
    res.FieldByName("FATOR").SetAsFloat(fator);
    res.Post();
  }
  res.First();
}

void JanelaImportacao::Importar() {
  if (processando_) return;
  auto& r = dm_.ResultadoXML;
  LancamentoNota lancamento(dm_, operador_, {usuario_, cfop, frete, dataEntrada, relogio}, FornecedorInformado);
  try {
    FornecedorInformado.clear();
    if (Pendente(r)) r.Post();
    if (!r.Active() || r.IsEmpty()) throw nfe::Erro("Nenhuma nota fiscal carregada.");
    if (!ValidarCFOP() || !ValidarItens()) return;
    PreencherResultado();
    ImportacaoConfirmada = true;
    DialogoConfirmaImportacao confirmacao(ImportacaoConfirmada);
    operador_.ConfirmaImportacao(confirmacao);
    // Only "Continuar" books the invoice: a window closed any other way
    // leaves it unbooked.
    if (!confirmacao.Fechado() || !ImportacaoConfirmada) return;
    lancamento.Cadastrar();
  } catch (const std::exception& e) {
    Descartar(dm_.Resultado);
    operador_.Erro(e.what());
    return;
  }

  // The purchase with its items, stock, costs and payables is all or
  // nothing: a failure at any row undoes everything stored before it, so the
  // invoice can be imported again once the cause is mended.
  bool lancada = false;
  try {
    app::Transacao transacao(dm_.conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    lancada = lancamento.Lancar() == LancamentoNota::Resultado::Lancada;
    if (lancada) transacao.Confirmar();
  } catch (const std::exception& e) {
    // The guard has rolled back by now; the window stays open for another try.
    lancamento.RecomporAposFalha();
    fechada_ = false;
    operador_.Erro(e.what());
    return;
  }
  // An invoice booked before: nothing was written, and the warning comes
  // after the rollback so no transaction waits on the operator.
  if (!lancada) {
    operador_.Aviso("Nota Fiscal Já Importada!");
    return;
  }
  // Booked: the window closes.
  fechada_ = true;
}

}  // namespace importacao
