/*
 * Drives the import window without a person: the window reads, stages and books, and Automatico
 * answers its callbacks and notes what happened. ImportarArquivo and ImportarTexto clear those
 * notes and hand the invoice to the window, Processar walks the invoices of the file, and Uma
 * decides the outcome of one. The notes in Automatico are shared state, so they must be reset
 * before the window reads or stages another invoice. The free functions word the reasons for
 * leaving an invoice and tie the bookings to the DF-e inbox.
 */
#include "lote/ImportacaoProntas.h"

#include <algorithm>
#include <exception>

#include "app/Conexao.h"
#include "app/Consulta.h"
#include "dfe/Repositorio.h"
#include "import/Dialogos.h"
#include "import/DialogosSimples.h"
#include "import/Formatos.h"
#include "import/JanelaImportacao.h"
#include "import/Lancamento.h"
#include "import/LeituraNotas.h"
#include "import/Operador.h"
#include "nfe/Erro.h"

namespace lote {
namespace {

// A question came up: the invoice goes to the desk, unanswered.
class ParaAMesa : public nfe::Erro {
 public:
  using nfe::Erro::Erro;
};

// Zero takes the plural, as in "0 notas".
std::string Plural(std::size_t n, const char* um, const char* varios) {
  return std::to_string(n) + " " + (n == 1 ? um : varios);
}

bool Contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

}  // namespace

// The operator who is not there: every dialog left as the booking prepared
// it, every question a reason to leave the invoice, every message kept.
class ImportadorProntas::Automatico : public importacao::Operador {
 public:
  // Leaves lendoFeito alone: the callers set it themselves, because it tells the stage of the work
  // and not a result.
  void Comecar() {
    confirmada = false;
    jaImportada = false;
    motivo.clear();
    erro.clear();
  }
  // Messages and errors are noted alike. The stage reached, not the kind of message, decides
  // whether the invoice is left or failed.
  void Mensagem(std::string_view t) override { Anotar(t); }
  void Erro(std::string_view t) override { Anotar(t); }
  void Aviso(std::string_view t) override {
    // Refused when picked ("... em 04/01/2027 às 10:32 por ...") or, booked
    // meanwhile by another desk, when imported ("...!").
    if (t.rfind("Nota Fiscal Já Importada", 0) == 0) {
      jaImportada = true;
      return;
    }
    Anotar(t);
  }
  bool PerguntaSimNao(std::string_view t) override {
    // The reason is stored before the throw because Uma reads motivo and not the exception. Once
    // it is set, Anotar drops whatever the window says about the stop.
    motivo = MotivoDaPergunta(t);
    throw ParaAMesa(motivo);
  }
  void CadastraProduto(importacao::DialogoCadastraProduto& d) override {
    d.AoMostrar();
    d.Continuar();
  }
  void ConfirmaPreco(importacao::DialogoConfirmaPreco& d) override {
    d.AoMostrar();
    // The price stays; one the dialog would refuse or ask about is the desk's.
    if (d.RecusaPreco()) {
      motivo = "pergunta: preço de venda zerado";
      throw ParaAMesa(motivo);
    }
    if (d.PerguntaPreco()) {
      motivo = "pergunta: preço de venda abaixo do custo";
      throw ParaAMesa(motivo);
    }
    d.Continuar();
  }
  void ConfirmaImportacao(importacao::DialogoConfirmaImportacao& d) override {
    // From here on Anotar files messages under erro instead of motivo, so a failed booking is not
    // reported as an invoice left for the desk.
    confirmada = true;
    d.Continuar();
  }
  void MostrarProgresso() override {}
  void MaximoProgresso(int) override {}
  void PosicaoProgresso(int) override {}
  void EsconderProgresso() override {}
  void Repintar() override {}
  void Focar(importacao::Controle) override {}

  bool confirmada = false;   // the checks passed: what fails now is the booking
  bool jaImportada = false;
  std::string motivo;        // a check refused it, or a question came up
  std::string erro;          // it could not be read, or its booking failed
  bool lendoFeito = false;   // the invoice was read and staged: a refusal now is a check's

 private:
  // Files a message by stage. Before staging is done it is a reading error; after that and before
  // the confirmation it is a check's refusal and goes to motivo; after the confirmation it is a
  // booking error. The first text is kept in each case, as later ones tend to follow from it.
  void Anotar(std::string_view t) {
    // The echo of the question that stopped it.
    if (!motivo.empty()) return;
    std::string texto(t);
    // The text ends up inside the single line built by Linha, so carriage returns become spaces.
    std::replace(texto.begin(), texto.end(), '\r', ' ');
    if (confirmada || !lendoFeito) {
      if (erro.empty()) erro = texto;
    } else {
      motivo = texto;
    }
  }
};

std::string NotaProcessada::Linha(const nfe::Localidade& loc) const {
  std::string r = origem;
  if (!nota.empty()) r += ": " + nota;
  switch (desfecho) {
    case Desfecho::Lancada:
      r += ": lançada";
      if (resumo)
        r += " (compra " + resumo->numero + ", " + Plural(resumo->itens, "item", "itens") + ", R$ " +
             importacao::TextoDecimal(resumo->totalNota, loc) + ")";
      break;
    case Desfecho::JaImportada: r += ": já importada"; break;
    case Desfecho::Deixada: r += ": deixada para a mesa: " + motivo; break;
    case Desfecho::Erro: r += ": erro: " + motivo; break;
  }
  return r;
}

// Each invoice goes into exactly one counter, which lets Texto get the total by adding the four.
void Totais::Somar(const NotaProcessada& n) {
  switch (n.desfecho) {
    case Desfecho::Lancada: ++lancadas; break;
    case Desfecho::JaImportada: ++jaImportadas; break;
    case Desfecho::Deixada: ++deixadas; break;
    case Desfecho::Erro: ++erros; break;
  }
}

// One booked invoice gives "1 nota: 1 lançada, 0 já importadas, 0 deixadas para a mesa, 0 com
// erro".
std::string Totais::Texto() const {
  const int total = lancadas + jaImportadas + deixadas + erros;
  return Plural(total, "nota", "notas") + ": " + std::to_string(lancadas) + (lancadas == 1 ? " lançada, " : " lançadas, ") +
         std::to_string(jaImportadas) + " já importada" + (jaImportadas == 1 ? ", " : "s, ") + std::to_string(deixadas) +
         " deixada" + (deixadas == 1 ? "" : "s") + " para a mesa, " + std::to_string(erros) + " com erro";
}

// An item counts once, under the first thing it lacks: without a product its packaging is not
// looked at. One item of each kind gives "1 item sem produto da loja, 1 item sem embalagem
// lembrada". An invoice with no items gives "".
std::string MotivoNaoPronta(const importacao::NotaEncenada& nota) {
  std::size_t semProduto = 0, semEmbalagem = 0;
  for (const auto& item : nota.Itens()) {
    if (importacao::LancamentoNota::ProdutoNovo(item.S("ProdutoNovo")) || item.S("ProdDestino").empty())
      ++semProduto;
    else if (item.S("Embalagem").empty())
      ++semEmbalagem;
  }
  std::string r;
  if (semProduto) r = Plural(semProduto, "item", "itens") + " sem produto da loja";
  if (semEmbalagem) r += (r.empty() ? "" : ", ") + Plural(semEmbalagem, "item", "itens") + " sem embalagem lembrada";
  return r;
}

// The first match wins, so the order of the tests decides for a question that holds several of
// these words. The search is case-sensitive. An unknown question is quoted up to its first
// carriage return, or whole when it has none.
std::string MotivoDaPergunta(std::string_view p) {
  if (Contem(p, "destinatário")) return "pergunta: destinatário diferente";
  if (Contem(p, "homologação")) return "pergunta: ambiente de homologação";
  if (Contem(p, "assinatura") || Contem(p, "assinada")) return "pergunta: assinatura do emitente";
  if (Contem(p, "protocolo de autorização")) return "pergunta: sem protocolo de autorização";
  if (Contem(p, "devolução")) return "pergunta: devolução";
  if (Contem(p, "parcela") || Contem(p, "duplicata")) return "pergunta: parcelas diferentes do valor cobrado";
  // Without its first letter the word matches both "Alíquota" and "alíquota".
  if (Contem(p, "líquota")) return "pergunta: diferença de alíquota";
  std::string linha(p.substr(0, p.find('\r')));
  return "pergunta: " + linha;
}

// The window keeps using *operador_, so the operator must be built before it and destroyed after
// it. The order of the members in the class gives both.
ImportadorProntas::ImportadorProntas(app::TDm& dm, std::string usuario)
    : dm_(dm), operador_(std::make_unique<Automatico>()),
      janela_(std::make_unique<importacao::JanelaImportacao>(dm, *operador_, std::move(usuario))) {
  janela_->AoMostrar();
}

// Defined here, where Automatico and JanelaImportacao are complete types, as their unique_ptr
// members need.
ImportadorProntas::~ImportadorProntas() = default;

void ImportadorProntas::AdicionarGancho(importacao::GanchoLancamento gancho) { janela_->AdicionarGancho(std::move(gancho)); }

void ImportadorProntas::DefinirConferenciaAssinatura(
    std::function<std::optional<importacao::FalhaAssinatura>(std::string_view, std::string_view)> conferir) {
  janela_->conferirAssinatura = std::move(conferir);
}

std::vector<NotaProcessada> ImportadorProntas::ImportarArquivo(const std::string& caminho) {
  operador_->Comecar();
  // Must be false before the window reads, or a reading error would be filed as a check's refusal.
  operador_->lendoFeito = false;
  janela_->Escolher(caminho);
  return Processar(caminho);
}

std::vector<NotaProcessada> ImportadorProntas::ImportarTexto(std::string bytes, const std::string& nome,
                                                            const std::string& origem) {
  operador_->Comecar();
  operador_->lendoFeito = false;
  janela_->ReceberNota(std::move(bytes), nome, origem);
  // Read from the header of the invoice just received, so it must follow ReceberNota.
  // ImportarArquivo has no such step.
  janela_->frete = janela_->TextoCabecalho("varTotal_vFrete");
  return Processar(nome);
}

std::vector<NotaProcessada> ImportadorProntas::Processar(const std::string& nome) {
  std::vector<NotaProcessada> r;
  // Nothing was staged: either the invoice was booked before, or the reading failed and the
  // default outcome, Erro, stands.
  if (!janela_->ImportarHabilitado()) {
    NotaProcessada n;
    n.origem = nome;
    if (operador_->jaImportada) {  // refused when picked: booked before
      n.desfecho = Desfecho::JaImportada;
      r.push_back(std::move(n));
      return r;
    }
    n.motivo = operador_->erro.empty() ? "o arquivo não trouxe nenhuma nota" : operador_->erro;
    r.push_back(std::move(n));
    return r;
  }
  for (;;) {
    // Asked before Uma because a booking moves the window on. With two invoices in the file, the
    // second is staged once the first is booked, and asking then would tell whether a third
    // exists.
    const bool haSeguinte = janela_->PularHabilitado();
    r.push_back(Uma(nome));
    // A booked invoice already staged the file's next one.
    if (r.back().desfecho == Desfecho::Lancada) {
      if (!haSeguinte) break;
      continue;
    }
    // An invoice that was not booked is still the current one, so the window must be told to skip
    // it. The notes are cleared first because Pular may already report on the next invoice.
    if (!janela_->PularHabilitado()) break;
    operador_->Comecar();
    operador_->lendoFeito = false;
    janela_->Pular();
  }
  return r;
}

NotaProcessada ImportadorProntas::Uma(const std::string& nome) {
  NotaProcessada n;
  n.origem = nome;
  const std::string numero = janela_->TextoCabecalho("varnNF");
  const std::string emitente = janela_->TextoCabecalho("varXnome");
  if (!numero.empty()) n.nota = "nº " + numero + " de " + emitente;
  if (operador_->jaImportada) {  // refused when picked
    n.desfecho = Desfecho::JaImportada;
    return n;
  }
  if (!operador_->erro.empty()) {
    n.motivo = operador_->erro;
    return n;
  }
  operador_->lendoFeito = true;
  try {
    // Checked on the staged rows before Importar, so an invoice that is not ready never reaches
    // the booking. Rows that cannot be read make it an error.
    const std::string motivo = MotivoNaoPronta(importacao::NotaEncenada::Ler(dm_.ResultadoXML));
    if (!motivo.empty()) {
      n.desfecho = Desfecho::Deixada;
      n.motivo = motivo;
      return n;
    }
  } catch (const std::exception& e) {
    n.motivo = e.what();
    return n;
  }
  const int antes = janela_->Lancadas();
  janela_->Importar();
  // The window's count of bookings is the proof of success and is tested first: messages noted
  // during a successful booking may belong to the next invoice. After that an earlier booking
  // comes before an error, and an error before a reason to leave it.
  if (janela_->Lancadas() > antes) {
    n.desfecho = Desfecho::Lancada;
    n.resumo = janela_->UltimoLancamento();
  } else if (operador_->jaImportada) {
    n.desfecho = Desfecho::JaImportada;
  } else if (!operador_->erro.empty()) {
    n.motivo = operador_->erro;
  } else if (!operador_->motivo.empty()) {
    n.desfecho = Desfecho::Deixada;
    n.motivo = operador_->motivo;
  } else {
    n.motivo = "a nota não foi lançada e a importação não disse por quê";
  }
  // Booked, the window has staged the file's next invoice already: what went
  // wrong there belongs to that one.
  const std::string daSeguinte = n.desfecho == Desfecho::Lancada ? operador_->erro : std::string();
  // Comecar clears erro, so the next invoice's error is put back after it. The next call of Uma
  // then returns that error without trying to book.
  operador_->Comecar();
  operador_->erro = daSeguinte;
  operador_->lendoFeito = false;
  return n;
}

// One key may have been received by several CNPJs, and each of them gets the mark. The list of
// CNPJs is complete before the first row is marked. Without the inbox table the hook does nothing
// and the booking goes on.
importacao::GanchoLancamento GanchoNotasRecebidas() {
  return [](app::Conexao& conexao, const importacao::ResumoLancamento& resumo) {
    if (!conexao.ExisteTabela("DFE_DOCUMENTO")) return;
    dfe::Repositorio repo(conexao);
    for (const std::string& chave : resumo.chaves) {
      app::Consulta q(conexao);
      q.SetSQL("SELECT DISTINCT CNPJ FROM DFE_DOCUMENTO WHERE CHAVE = :C");
      q.ParamByName("C").SetAsString(chave);
      q.Open();
      std::vector<std::string> cnpjs;
      for (; !q.Eof(); q.Next()) cnpjs.push_back(q.FieldByName("CNPJ").AsString());
      for (const auto& cnpj : cnpjs) repo.MarcarLancada(cnpj, chave);
    }
  };
}

std::vector<NotaDaCaixa> NotasCompletasDaCaixa(app::Conexao& conexao) {
  std::vector<NotaDaCaixa> r;
  if (!conexao.ExisteTabela("DFE_DOCUMENTO")) return r;
  std::vector<std::string> cnpjs;
  {
    // The inner block ends this query before the repository reads the documents.
    app::Consulta q(conexao);
    q.SetSQL("SELECT DISTINCT CNPJ FROM DFE_DOCUMENTO ORDER BY CNPJ");
    q.Open();
    for (; !q.Eof(); q.Next()) cnpjs.push_back(q.FieldByName("CNPJ").AsString());
  }
  dfe::Repositorio repo(conexao);
  for (const auto& cnpj : cnpjs) {
    // The order holds within one CNPJ, not across them: the documents of the first CNPJ all come
    // before those of the second.
    auto docs = repo.Documentos(cnpj, dfe::Situacao::Completa);
    // Oldest first, as they were issued.
    std::reverse(docs.begin(), docs.end());
    for (auto& d : docs) r.push_back({d.chave, std::move(d.xml)});
  }
  return r;
}

}  // namespace lote
