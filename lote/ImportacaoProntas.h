#pragma once
// Invoices that book themselves: each invoice of the files given (or each
// complete invoice of the DF-e inbox) goes through the import window's own
// road (import/JanelaImportacao.h: the same reading, staging, checks,
// booking and transaction, with the hooks added here) with an operator
// that answers nothing. An invoice is booked only when every item maps to a
// product of the shop with a remembered packaging (import/Embalagens.h),
// every check passes and no question comes up; the sales prices stay as
// they are. Any other invoice is left for the desk with its reason, and a
// failure of one books nothing of it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dm.h"
#include "import/NotaEncenada.h"
#include "import/Verificacao.h"
#include "import/ResumoLancamento.h"
#include "nfe/Localidade.h"

namespace importacao {
class JanelaImportacao;
}

namespace lote {

enum class Desfecho {
  Lancada,      // booked now
  JaImportada,  // booked before
  Deixada,      // left for the desk, with its reason
  Erro          // could not be read, or its booking failed (nothing of it stays)
};

struct NotaProcessada {
  std::string origem;   // the file's path or the inbox's key
  std::string nota;     // "nº 992346 de PLOTAG ..." ("" when it could not be read)
  Desfecho desfecho = Desfecho::Erro;
  std::string motivo;   // why it was left, or the error
  std::optional<importacao::ResumoLancamento> resumo;  // when booked

  // The line the command prints: "<origem>: <nota>: lançada (compra 000123,
  // 5 itens, R$ 1.234,56)" / ": já importada" / ": deixada para a mesa: <motivo>"
  // / ": erro: <motivo>".
  std::string Linha(const nfe::Localidade& loc) const;
};

struct Totais {
  int lancadas = 0, jaImportadas = 0, deixadas = 0, erros = 0;
  void Somar(const NotaProcessada& n);
  // "20 notas: 18 lançadas, 0 já importadas, 2 deixadas para a mesa, 0 com erro"
  std::string Texto() const;
};

class ImportadorProntas {
 public:
  // `dm` must outlive the object; its connection's staging tables are the
  // importer's while it works (they are recreated first).
  ImportadorProntas(app::TDm& dm, std::string usuario);
  ~ImportadorProntas();
  ImportadorProntas(const ImportadorProntas&) = delete;
  ImportadorProntas& operator=(const ImportadorProntas&) = delete;

  // Work the program commits with every booking (the DF-e mark, the
  // Confirmação queue), run after the import's own.
  void AdicionarGancho(importacao::GanchoLancamento gancho);
  // The program's signature check of each invoice read
  // (JanelaImportacao::conferirAssinatura); one that does not hold is a
  // question, so the invoice is left for the desk.
  void DefinirConferenciaAssinatura(
      std::function<std::optional<importacao::FalhaAssinatura>(std::string_view, std::string_view)> conferir);

  // Every invoice of the file `caminho`, in file order. Never raises: what
  // fails is told in the result.
  std::vector<NotaProcessada> ImportarArquivo(const std::string& caminho);
  // The same for an invoice's text already in memory (`nome` for messages).
  std::vector<NotaProcessada> ImportarTexto(std::string bytes, const std::string& nome, const std::string& origem);

 private:
  class Automatico;
  std::vector<NotaProcessada> Processar(const std::string& nome);
  NotaProcessada Uma(const std::string& nome);

  app::TDm& dm_;
  std::unique_ptr<Automatico> operador_;
  std::unique_ptr<importacao::JanelaImportacao> janela_;
};

// The reason an invoice is not ready, from its staged rows: "3 itens sem
// produto da loja", "1 item sem embalagem lembrada" (both, joined by ", ",
// when both hold); "" when every item maps to an existing product with a
// remembered packaging.
std::string MotivoNaoPronta(const importacao::NotaEncenada& nota);

// The short reason of a question the booking would ask ("pergunta:
// destinatário diferente").
std::string MotivoDaPergunta(std::string_view pergunta);

// The hook that marks the booked invoice's keys booked in the DF-e inbox
// (every CNPJ that received them), inside the booking's transaction.
importacao::GanchoLancamento GanchoNotasRecebidas();

// The complete invoices waiting in the DF-e inbox (every CNPJ), oldest
// first, as texts to import; empty when the inbox has no tables.
struct NotaDaCaixa {
  std::string chave;
  std::string xml;
};
std::vector<NotaDaCaixa> NotasCompletasDaCaixa(app::Conexao& conexao);

}  // namespace lote
