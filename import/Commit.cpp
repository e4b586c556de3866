// "Importar": every check and question first, then the confirmation list
// and the booking's dialogs (import/Lancamento.h), and last the booking
// itself inside one transaction committed here, with no window open.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/FalhaBanco.h"
#include "app/Lote.h"
#include "import/CamposConjunto.h"
#include "import/DialogosSimples.h"
#include "import/Formatos.h"
#include "import/JanelaImportacao.h"
#include "import/Lancamento.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"
#include "nfe/FormatoNumero.h"
#include "nfe/Localidade.h"

namespace importacao {
namespace {

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;
using campos::Descartar;
using campos::F;
using campos::Pendente;
using campos::S;


// The access keys of the staged invoices.
std::vector<std::string> Chaves(const std::vector<FatosNota>& fatos) {
  std::vector<std::string> r;
  for (const FatosNota& f : fatos) r.push_back(f.chave);
  return r;
}

// The names of the stored products the staged rows go to, by code: one read
// for the whole invoice instead of one search per item.
std::map<std::string, Valor> ProdutosDestino(app::TDm& dm, const NotaEncenada& nota) {
  std::vector<Valor> codigos;
  for (const auto& item : nota.Itens()) codigos.emplace_back(item.S("ProdDestino"));
  app::Lote produtos(dm.conexao(), "Acadprod");
  std::map<std::string, Valor> nomes;
  for (const auto& p : produtos.LerPorChaves("CODIGO", codigos)) {
    const Valor codigo = produtos.Ler(p, "CODIGO");
    if (const auto* t = std::get_if<std::string>(&codigo.dado())) nomes.emplace(*t, produtos.Ler(p, "NOME"));
  }
  return nomes;
}

}  // namespace

std::optional<std::string> RecusaFrete(std::string_view frete, const nfe::Localidade& loc) {
  std::string_view t = frete;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  const auto v = LerDecimal(t, loc);
  if (v && *v >= 0) return std::nullopt;
  // Booked as 0 it would vanish from the costs without a word.
  return "Frete/Despesas inválido: \"" + std::string(frete) + "\".\rDigite um valor como 12" + loc.separadorDecimal +
         "50 (ou deixe o campo vazio) e pressione Importar de novo.";
}

bool JanelaImportacao::ValidarCFOP() {
  const bool foraDoEstado = FornecedorForaDoEstado().value_or(false);
  const auto Falha = [&](std::string_view msg) {
    // What would be accepted, so the operator need not guess.
    std::string validos;
    for (const std::string& c : CFOPsValidos(foraDoEstado)) validos += (validos.empty() ? "" : ", ") + c;
    operador_.Focar(Controle::CampoCFOP);
    operador_.Erro(std::string(msg) + (validos.empty() ? std::string() : "\rCódigos válidos para esta nota: " + validos + "."));
    return false;
  };
  if (cfop.empty()) return Falha("Codigo Fiscal Não Informado!");
  if (!dm_.CFOP.Locate("CODIGO", Valor(cfop))) return Falha("Codigo Fiscal Não Cadastrado!");
  if (cfop.front() != (foraDoEstado ? '2' : '1')) return Falha("Codigo Fiscal Inválido para este Fornecedor!");
  return true;
}

bool JanelaImportacao::ValidarItens(const NotaEncenada& nota, const std::map<std::string, Valor>& produtos) {
  auto& r = dm_.ResultadoXML;
  const nfe::Localidade& loc = dm_.conexao().Localidade();
  std::size_t linha = 0;
  const auto Falha = [&](const std::string& msg) {
    // The grid shows the row refused.
    r.First();
    for (std::size_t i = 0; i < linha && !r.Eof(); ++i) r.Next();
    operador_.Focar(Controle::GradeItens);
    operador_.Erro(msg);
    return false;
  };
  const auto ExisteProduto = [&](const std::string& codigo) { return produtos.count(codigo) > 0; };
  for (; linha < nota.Itens().size(); ++linha) {
    const NotaEncenada::Item& item = nota.Itens()[linha];
    const std::string nome = item.S("varxProd");
    const std::string destino = item.S("ProdDestino");
    if (destino.empty()) return Falha("Destino Não Informado!\r\rProduto: " + nome);
    // Factor and quantity divide the unit price and the costs: anything but a
    // number above zero is refused before a row is stored.
    if (item.Nulo("FatorConversao") || !(item.F("FatorConversao") > 0))
      return Falha(nome + "\rFator de Conversão Não Informado!");
    const auto quantidade = LerDecimal(item.S("varQCom"), loc);
    if (!quantidade || !(*quantidade > 0)) return Falha(nome + "\rQuantidade Não Informada!");
    // A code the staging foresaw and another desk took since is given the
    // counter's next one by the booking; one the operator typed is refused.
    if (item.S("ProdutoNovo") == "S" && ExisteProduto(destino) && !codigosPrevistos_.count(destino))
      return Falha(nome + "\rCodigo de Destino Já Existe!");
    // An existing destination that is not there would fail the booking.
    if (!LancamentoNota::ProdutoNovo(item.S("ProdutoNovo")) && !ExisteProduto(destino))
      return Falha(nome + "\rProduto de Destino Não Cadastrado: " + destino);
  }
  // The invoice total divides every item's share of freight and IPI.
  if (!(nota.Itens().front().F("varTotal_vNF") > 0)) {
    operador_.Erro("Valor Total da Nota Fiscal Não Informado!");
    return false;
  }
  return true;
}

bool JanelaImportacao::ValidarDataEntrada() {
  if (nfe::LerDataCurta(dataEntrada, dm_.conexao().Localidade())) return true;
  operador_.Erro("Data de Entrada inválida: \"" + dataEntrada +
                 "\".\rDigite a data como dd/mm/aaaa e pressione Importar de novo.");
  return false;
}

bool JanelaImportacao::ValidarFrete() {
  if (const auto m = RecusaFrete(frete, dm_.conexao().Localidade())) {
    operador_.Erro(*m);
    return false;
  }
  return true;
}

bool JanelaImportacao::VerificarNota(LancamentoNota& lancamento) {
  const std::string cnpjLoja = S(dm_.Parametros, "CGC");
  Pendencias todas;
  for (const FatosNota& f : fatos_) {
    Pendencias p = Avaliar(f, cnpjLoja);
    todas.recusas.insert(todas.recusas.end(), p.recusas.begin(), p.recusas.end());
    todas.perguntas.insert(todas.perguntas.end(), p.perguntas.begin(), p.perguntas.end());
    todas.perguntasPadraoNao.insert(todas.perguntasPadraoNao.end(), p.perguntasPadraoNao.begin(),
                                    p.perguntasPadraoNao.end());
  }
  if (!todas.recusas.empty()) {
    operador_.Erro(todas.recusas.front());
    return false;
  }
  // The duplicate check reads only.
  if (LancamentoNota::JaLancada(dm_, Chaves(fatos_))) {
    operador_.Aviso("Nota Fiscal Já Importada!");
    return false;
  }
  for (const std::string& pergunta : todas.perguntasPadraoNao) {
    if (!operador_.PerguntaSimNaoPadraoNao(pergunta)) return false;
  }
  for (const std::string& pergunta : todas.perguntas) {
    if (!operador_.PerguntaSimNao(pergunta)) return false;
  }
  for (const FatosNota& f : fatos_) {
    const Pendencias p = Avaliar(f, cnpjLoja);
    if (!p.parcelas) continue;
    const std::string valor = nfe::FormatarNumero(p.valorCobrado, "#,##0.00", dm_.conexao().Localidade());
    switch (operador_.PerguntaParcelas(*p.parcelas, valor)) {
      case ::ui::RespostaParcelas::Parar: return false;
      case ::ui::RespostaParcelas::LancarParcelas: break;
      case ::ui::RespostaParcelas::ContaUnica: lancamento.DefinirContaUnica(p.valorCobrado); break;
    }
  }
  return true;
}

void JanelaImportacao::PreencherResultado(const NotaEncenada& nota, const std::map<std::string, Valor>& produtos) {
  auto& res = dm_.Resultado;
  if (!res.Active()) res.Open();
  res.EmptyTable();
  for (const NotaEncenada::Item& item : nota.Itens()) {
    const std::string destino = item.S("ProdDestino");
    const double quantidade = item.F("varQCom");
    const double fator = item.F("FatorConversao");
    res.Append();
    res.FieldByName("COD_ORIGEM").SetAsString(item.S("varCProd"));
    res.FieldByName("COD_DESTINO").SetAsString(destino);
    res.FieldByName("DESCRICAO_ORIGEM").SetAsString(item.S("varxProd"));
    if (LancamentoNota::ProdutoNovo(item.S("ProdutoNovo"))) {
      res.FieldByName("DESCRICAO_DESTINO").SetAsString("*" + item.S("varxProd"));
    } else {
      const auto nome = produtos.find(destino);
      if (nome != produtos.end())
        if (const auto* t = std::get_if<std::string>(&nome->second.dado()))
          res.FieldByName("DESCRICAO_DESTINO").SetAsString(*t);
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
  // The typed fields as values: an entry date that is no date and freight
  // that is not a number are refused below, before anything reads them.
  const nfe::Localidade& loc = dm_.conexao().Localidade();
  const LancamentoNota::Entrada entrada{usuario_,
                                        cfop,
                                        nfe::Moeda(LerDecimal(frete, loc).value_or(0)),
                                        nfe::LerDataCurta(dataEntrada, loc).value_or(nfe::DataHora()),
                                        relogio,
                                        Chaves(fatos_),
                                        {},
                                        codigosPrevistos_};
  LancamentoNota lancamento(dm_, operador_, entrada);
  // A review window answers the questions only for this booking.
  struct Encerrar {
    Operador& o;
    ~Encerrar() { o.ConferenciaEncerrada(); }
  } encerrar{operador_};
  try {
    if (Pendente(r)) r.Post();
    if (!r.Active() || r.IsEmpty()) throw nfe::Erro("Nenhuma nota fiscal carregada.");
    // The staged rows, read once for every step below.
    NotaEncenada nota = NotaEncenada::Ler(r);
    // Every check before the first dialog and the first write: a refusal
    // leaves the shop's tables as they were, and the operator mends the field
    // and presses again.
    if (!ValidarCFOP()) return;
    const auto produtos = ProdutosDestino(dm_, nota);
    if (!ValidarItens(nota, produtos) || !ValidarDataEntrada() || !ValidarFrete() || !VerificarNota(lancamento))
      return;
    PreencherResultado(nota, produtos);
    const Conferencia conferencia = operador_.ConfereNota(nota, [&](Operador& quem) {
      LancamentoNota ensaio(dm_, quem, entrada);
      ensaio.Perguntar(nota);
    });
    if (conferencia == Conferencia::Cancelar) return;
    if (conferencia == Conferencia::Dialogos) {
      DialogoConfirmaImportacao confirmacao;
      operador_.ConfirmaImportacao(confirmacao);
      // Only "Continuar" books the invoice: a window closed any other way
      // leaves it unbooked.
      if (!confirmacao.Fechado() || !confirmacao.Confirmada()) return;
    }
    lancamento.Perguntar(std::move(nota));
    operador_.ConferenciaEncerrada();
  } catch (const LancamentoCancelado&) {
    // The operator's own choice: nothing to tell, the invoice stays staged
    // and "Importar" starts again from the first question.
    Descartar(dm_.Resultado);
    return;
  } catch (const std::exception& e) {
    Descartar(dm_.Resultado);
    operador_.Erro(e.what());
    return;
  }

  // Everything is all or nothing, and no window opens meanwhile: a failure
  // at any row undoes everything stored before it, so the invoice can be
  // imported again once the cause is mended.
  bool lancada = false;
  std::optional<ResumoLancamento> resumo;
  try {
    app::Transacao transacao(dm_.conexao(), app::Conexao::ModoTransacao::TudoOuNada);
    lancada = lancamento.Lancar() == LancamentoNota::Resultado::Lancada;
    if (lancada) {
      resumo = lancamento.Resumo();
      resumo->arquivo = arquivo;
      if (atual_ < notas_.size()) {
        resumo->origem = origem_;
        resumo->xmlOriginal = notas_[atual_].original;
      }
      // The program's work goes with the booking or not at all.
      for (const GanchoLancamento& gancho : ganchos_) gancho(dm_.conexao(), *resumo);
      transacao.Confirmar();
    }
  } catch (const std::exception& e) {
    // The guard has rolled back by now; the window stays open for another try.
    lancamento.RecomporAposFalha();
    fechada_ = false;
    operador_.Erro(app::MensagemFalhaLancamento(e));
    return;
  }
  // Booked by another workstation while the dialogs were open: nothing was
  // written, and the warning comes after the rollback.
  if (!lancada) {
    lancamento.RecomporAposFalha();
    operador_.Aviso(
        "Nota Fiscal Já Importada!\rOutra estação lançou esta nota enquanto ela era conferida aqui. Nada foi "
        "lançado por esta estação.");
    return;
  }
  ultimo_ = std::move(resumo);
  ++lancadas_;
  // Booked: the file's next invoice, or the window closes.
  if (atual_ + 1 < notas_.size()) {
    Pular();
    return;
  }
  fechada_ = true;
}

}  // namespace importacao
