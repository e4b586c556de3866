#pragma once
// The import window TFrmImportaXML without its drawing: the state it keeps
// (operator, file, CFOP, freight and entry-date fields, the "Importar" and
// timer flags, the NF-e component, FornecedorInformado,
// ImportacaoConfirmada), its events as operations, the processing of a file
// into the staging tables, the editing of the item mapping, and "Importar",
// which checks the staged rows and hands them to the booking
// (import/Lancamento.h). The Qt window shows this state and forwards the
// operator's actions; tests drive it directly with a scripted Operador.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dm.h"
#include "import/Operador.h"
#include "import/Verificacao.h"
#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/NFe.h"
#include "nfe/NFeNotasFiscais.h"

namespace importacao {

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
  bool TimerAtivo() const { return timer_; }
  // True once the operator left with "Sair" or an invoice was booked: the
  // Qt window closes.
  bool Fechada() const { return fechada_; }
  nfe::TComponenteNFe& Componente() { return *componente_; }
  std::string FornecedorInformado;
  bool ImportacaoConfirmada = false;
  // The conversion's own file of the last invoice fetched from the portal.
  std::string ArquivoXMLPortal;

  // A header field as its data-bound edit shows it: the column's text in the
  // current staging row ("" while the staging table is closed or empty).
  // "varnNF", "vardEmi", "vardSaiEnt", "varTotal_vNF", "varnatOp",
  // "varXnome", "varUF", ...
  std::string TextoCabecalho(std::string_view coluna);

  // The clock (today's date for the entry date, the log, a missing departure
  // date); tests pin it.
  std::function<nfe::DataHora()> relogio = [] { return nfe::DataHora::Agora(); };

  // ---- What the operator does in the window ----------------------------
  // Shown: recreates the staging tables and sets the entry date to today.
  void AoMostrar();
  // The pick button, after the open-file dialog ("Selecione a NFE"):
  // `caminho` is the chosen file, empty when the operator cancelled.
  void Escolher(const std::optional<std::string>& caminho);
  // The one-second timer fired: processes the file field's path once.
  void DisparoTimer();
  // "Recuperar XML": the grid goes empty before the portal window opens.
  void AntesDoPortal();
  // The portal window, closing after it generated an invoice: the file field
  // takes the copy's path and ArquivoXMLPortal the conversion's file (when
  // one was written), and the timer starts.
  void DepoisDoPortal(const std::optional<std::string>& caminho, const std::string& gerado = {});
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
  // Double click on the grid: varCProd, a blank and varQCom.
  void DuploClique();
  // "Separar Quantidades" on the current row.
  void SepararQuantidades();
  // Opening the product lookup of ProdDestino: Produtos from its first row,
  // ordered by NOME from now on.
  void AbrirListaProdutos();
  // F5 in the product lookup: "0" in front up to 6 characters.
  static std::string F5ListaProdutos(std::string_view texto);

  // ---- "Importar" ------------------------------------------------------
  // Does nothing while a file is being processed. Refuses, with its message
  // and before any dialog or write, an empty staging table, a missing,
  // unknown or wrong-state CFOP (focus on the CFOP field), an item without
  // destination, factor or quantity or with a new destination that exists
  // (focus on the grid), a zero invoice total, an entry date that is not a
  // date, a credit or debit note (finNFe 5, 6), a cancelled invoice and one
  // booked before ("Nota Fiscal Já Importada!"). It then asks, each question
  // answered No ending here: recipient other than the shop (Parametros.CGC,
  // when filled), test environment, no authorization protocol, a return
  // (finNFe 4), instalments that do not add up to the amount billed. Then
  // the confirmation list; confirmed, every product and price dialog; and
  // only then the booking, in one transaction committed here with no window
  // open. A refusal writes nothing, so the operator mends the field and
  // presses again. A failure shows its message and leaves nothing booked.
  // It closes the window only when the invoice was booked.
  void Importar();

 private:
  class Fonte;
  // The processing of a file: start (empty the tables, progress shown),
  // fill (instalments, then items), a failure, and the end (grid reopened).
  void Iniciar();
  void Preencher(const std::vector<nfe::TNFe*>& documentos);
  void Falhou(const std::exception& e);
  void Concluir();
  void ExigirStagingAberto();
  bool ValidarCFOP();
  bool ValidarItens();
  bool ValidarDataEntrada();
  bool VerificarNota();
  void PreencherResultado();

  app::TDm& dm_;
  Operador& operador_;
  std::string usuario_;
  std::unique_ptr<nfe::TComponenteNFe> componente_;
  bool importar_ = false;
  bool timer_ = false;
  bool fechada_ = false;
  bool processando_ = false;
  // What the checks before booking need of each staged document.
  std::vector<FatosNota> fatos_;
};

}  // namespace importacao
