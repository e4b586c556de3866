#pragma once
// The import window TFrmImportaXML without its drawing: the state it keeps
// (operator, file, CFOP, freight and entry-date fields, the "Importar" flag,
// the NF-e component), its events
// as operations, the processing of a file into the staging tables
// (import/LeituraNotas.h, one invoice of the file at a time), the editing of
// the item mapping, and "Importar", which checks the staged rows, hands them
// to the booking (import/Lancamento.h) and runs the program's hooks inside
// its transaction. The Qt window shows this state and forwards the
// operator's actions; tests drive it directly with a scripted Operador.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dm.h"
#include "import/LeituraNotas.h"
#include "import/Operador.h"
#include "import/NotaEncenada.h"
#include "import/ResumoLancamento.h"
#include "import/Verificacao.h"
#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/NFe.h"
#include "nfe/NFeNotasFiscais.h"

namespace importacao {

class LancamentoNota;

// The refusal of a freight text that is not a number ("Frete/Despesas
// inválido: \"doze\". ..."); nothing for an empty field or a number written
// with `loc`'s decimal mark.
std::optional<std::string> RecusaFrete(std::string_view frete, const nfe::Localidade& loc);

class JanelaImportacao {
 public:
  static constexpr std::string_view kTitulo = "Importação Nota Fiscal - XML    2016-02-26";

  // `usuario` is the operator's name (the last argument of the command line,
  // "" when there is none). The window owns its NF-e component.
  JanelaImportacao(app::TDm& dm, Operador& operador, std::string usuario);
  ~JanelaImportacao();
  JanelaImportacao(const JanelaImportacao&) = delete;
  JanelaImportacao& operator=(const JanelaImportacao&) = delete;

  // ---- State -----------------------------------------------------------
  const std::string& Usuario() const { return usuario_; }
  std::string arquivo;      // file field (Edit2), read-only for the operator
  std::string cfop;         // "Cód. Fiscal" (a CODIGO of the CFOP query)
  std::string frete;        // "Frete/Despesas"
  std::string dataEntrada;  // "Data Entrada", mask 99/99/9999
  bool ImportarHabilitado() const { return importar_; }
  // True once the operator left with "Sair" or the file's last invoice was
  // booked: the Qt window closes.
  bool Fechada() const { return fechada_; }
  // Of a file with several invoices, the one staged: "Nota 2 de 5 — nº
  // 992346, PLOTAG SISTEMAS ..."; "" when the file holds one.
  std::string NotaDoArquivo() const;
  // The invoice staged, as read from the file (for its DANFE); null while
  // none is.
  const nfe::TNFe* DocumentoEncenado() const;
  // Whether "Pular" has a next invoice to stage.
  bool PularHabilitado() const { return !processando_ && atual_ + 1 < notas_.size(); }
  // What the last booking of this window stored (also when the window stays
  // open for the file's next invoice).
  const std::optional<ResumoLancamento>& UltimoLancamento() const { return ultimo_; }
  // How many invoices this window booked.
  int Lancadas() const { return lancadas_; }
  // How often the file was read and its documents parsed and checked.
  const ContagemLeitura& Contagem() const { return contagem_; }
  nfe::TComponenteNFe& Componente() { return *componente_; }
  // The conversion's own file of the last invoice fetched from the portal.
  const std::string& ArquivoXMLPortal() const { return arquivoXMLPortal_; }

  // A header field as its data-bound edit shows it: the column's text in the
  // current staging row ("" while the staging table is closed or empty).
  // "varnNF", "vardEmi", "vardSaiEnt", "varTotal_vNF", "varnatOp",
  // "varXnome", "varUF", ...
  std::string TextoCabecalho(std::string_view coluna);

  // The clock (today's date for the entry date, the log, a missing departure
  // date); tests pin it.
  std::function<nfe::DataHora()> relogio = [] { return nfe::DataHora::Agora(); };

  // The check of an invoice's own digital signature, run before it is
  // staged (the program sets it; while none is set nothing is checked). It
  // receives the document's decoded text and its origin (kOrigemArquivo,
  // ...) and returns why the signature does not hold, which "Importar"
  // asks about; nothing when it holds.
  std::function<std::optional<FalhaAssinatura>(std::string_view documento, std::string_view origem)>
      conferirAssinatura;

  // ---- What the operator does in the window ----------------------------
  // Shown: recreates the staging tables and sets the entry date to today.
  void AoMostrar();
  // The pick button, after the open-file dialog ("Selecione a NFE"):
  // `caminho` is the chosen file, empty when the operator cancelled.
  void Escolher(const std::optional<std::string>& caminho);
  // "Recuperar XML": the grid goes empty before the portal window opens.
  void AntesDoPortal();
  // The portal window or the DF-e inbox handed an invoice over: `bytes` is
  // its text as received, `nome` the archive copy's path (the file field
  // shows it; it is not read), `origem` kOrigemPortal or
  // kOrigemNotasRecebidas, `gerado` the conversion's own file (the portal's,
  // into ArquivoXMLPortal()). Processed at once, as a picked file is, but for
  // the freight field, which is left as typed.
  void ReceberNota(std::string bytes, std::string nome, std::string origem, const std::string& gerado = {});
  // "Pular": leaves the staged invoice unbooked and stages the file's next
  // one. Does nothing without one.
  void Pular();
  // "Sair". Refused while a file is being processed.
  void Sair() {
    if (!processando_) fechada_ = true;
  }

  // ---- Processing (the hidden "Processar") ----------------------------
  // Loads the file of the file field and fills the staging tables. Before
  // anything is staged, and leaving the window empty (no CFOP, no header):
  // a file with no NF-e gets the warning "O arquivo não contém uma NF-e:
  // <file>"; a document that is not well-formed XML, or whose items do not
  // add up to its products total, is refused with a warning that says where
  // and what. A document whose issuer CNPJ holds a character no CNPJ may hold
  // where it stands (a lower-case letter, a separator) is reported as a
  // conversion error naming "CNPJ do emitente", before anything is staged.
  void Processar();
  // The same from documents already in memory (the component's, or a test's).
  void ProcessarDocumentos(const std::vector<nfe::TNFe*>& documentos);

  // ---- Item mapping ----------------------------------------------------
  // F4: the current row's varCProd becomes its ProdDestino.
  void F4();
  // The current row's `campo` ("ProdDestino" or "ProdutoNovo") was changed:
  // "Novo?" follows the destination (an existing code N, a free one S); S
  // stays only on a free code.
  void AjustarNovo(std::string_view campo);
  // Double click on the grid: varCProd, a blank and varQCom.
  void DuploClique();
  // "Separar Quantidades" on the current row, once the operator says yes:
  // one row of quantity 1 per unit, each keeping the row's mapping.
  void SepararQuantidades();
  // Opening the product lookup of ProdDestino: Produtos from its first row,
  // ordered by NOME from now on.
  void AbrirListaProdutos();
  // F5 in the product lookup: "0" in front up to 6 characters.
  static std::string F5ListaProdutos(std::string_view texto);

  // The codes of the shop's CFOP table the state rule accepts for a supplier
  // in another state (2...) or in the shop's (1...).
  std::vector<std::string> CFOPsValidos(bool foraDoEstado);
  // Whether the staged invoice's supplier is in another state than the shop
  // (Parametros.UF), which picks the codes above; nothing while no invoice
  // is staged. The CFOP check of "Importar" and the CFOP list both use it.
  std::optional<bool> FornecedorForaDoEstado();

  // ---- "Importar" ------------------------------------------------------
  // Work the program wants committed with every booking (GanchoLancamento),
  // run in the order given.
  void AdicionarGancho(GanchoLancamento gancho) { ganchos_.push_back(std::move(gancho)); }
  // Does nothing while a file is being processed. Refuses, with its message
  // and before any dialog or write, an empty staging table, a missing,
  // unknown or wrong-state CFOP (focus on the CFOP field), an item without
  // destination, factor or quantity or with a new destination that exists
  // (focus on the grid), a zero invoice total, an entry date that is not a
  // date, a credit or debit note (finNFe 5, 6), a cancelled invoice and one
  // booked before ("Nota Fiscal Já Importada!"). It then asks, each question
  // answered No ending here: recipient other than the shop (Parametros.CGC,
  // when filled), test environment, a signature that does not hold
  // (conferirAssinatura), no authorization protocol, a return
  // (finNFe 4), instalments that do not add up to the amount billed. Then
  // the confirmation list; confirmed, every product and price dialog; and
  // only then the booking, in one transaction committed here with no window
  // open. A refusal writes nothing, so the operator mends the field and
  // presses again. A failure (of the booking or of a hook) shows its message
  // and leaves nothing booked. Booked, the next invoice of the file is
  // staged; the window closes when there is none.
  void Importar();

 private:
  class Fonte;
  // The processing of a file: start (empty the tables, progress shown),
  // fill (instalments, then items), a failure, and the end (grid reopened).
  void Iniciar();
  // Reads the documents of `arquivo` and stages the first.
  void Carregar(ArquivoNFe arquivo);
  // Stages the invoice notas_[atual_].
  void EncenarAtual();
  void Preencher(const std::vector<nfe::TNFe*>& documentos);
  void Falhou(const std::exception& e);
  void Concluir();
  void ExigirStagingAberto();
  bool ValidarCFOP();
  // `produtos`: the names of the stored products the rows go to.
  bool ValidarItens(const NotaEncenada& nota, const std::map<std::string, app::Valor>& produtos);
  bool ValidarDataEntrada();
  bool ValidarFrete();
  // The CFOP field after a load: a code the shop's table holds and the
  // state rule accepts, from the items' converted codes ("" when none).
  std::string CFOPSugerido(const nfe::TNFe& nfe);
  bool VerificarNota(LancamentoNota& lancamento);
  void PreencherResultado(const NotaEncenada& nota, const std::map<std::string, app::Valor>& produtos);

  app::TDm& dm_;
  Operador& operador_;
  std::string usuario_;
  std::string arquivoXMLPortal_;
  std::unique_ptr<nfe::TComponenteNFe> componente_;
  bool importar_ = false;
  bool fechada_ = false;
  bool processando_ = false;
  // What the checks before booking need of each staged document.
  std::vector<FatosNota> fatos_;
  // The file's invoices, and the one staged.
  std::string origem_;
  std::vector<NotaLida> notas_;
  std::size_t atual_ = 0;
  ContagemLeitura contagem_;
  std::vector<GanchoLancamento> ganchos_;
  // The codes the staging foresaw for new products (none is taken until the
  // booking).
  std::set<std::string> codigosPrevistos_;
  std::optional<ResumoLancamento> ultimo_;
  int lancadas_ = 0;
};

}  // namespace importacao
