#pragma once
// "Notas Recebidas": the invoices the DF-e distribution brought to the
// shop's CNPJ, with their emitter, number, issue date, total and situation
// (sortable by any column, filtered by situation), and the buttons
// "Consultar agora", "Manifestar ciência" (every selected summary at once),
// "Importar" (the selected complete invoice goes to the import window),
// "Ver DANFE" (its DANFE and receiving sheet), "Notas Lançadas" (when the
// program gives it) and "Fechar"; the conclusive events "Confirmar operação",
// "Desconhecer operação" and "Operação não realizada" (asks the
// justification) for the selected invoices, each offered only where it is
// still allowed, with the manifestation and "Prazo" (days left of the 180,
// highlighted under 30) in the list; "Buscar pela chave" (a complete invoice
// found goes to the import window). The title and a banner say whether the
// service is homologação or produção. Everything it does is the logic's
// (dfe/NotasRecebidas.h, dfe/EventosConclusivos.h); the window shows the
// list and the answers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "dfe/EventosConclusivos.h"
#include "dfe/NotasRecebidas.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace dfe::ui {

class TFrmNotasRecebidas : public QDialog {
  Q_OBJECT
 public:
  // `logica` must outlive the window. The list is read when shown.
  explicit TFrmNotasRecebidas(NotasRecebidas& logica, QWidget* pai = nullptr);

  // "Notas Lançadas", shown over this window; the button shows while one is set.
  void DefinirNotasLancadas(std::function<void(QWidget* pai)> notas);
  // What "Ver DANFE" opens for the XML of the selected complete invoice (the
  // document window by default). Replaceable (tests).
  std::function<void(QWidget* pai, const std::string& xml)> verDocumento;
  // "Importar prontas": books every complete invoice that needs nobody and
  // returns the text to show (one line per invoice and the summary). The
  // program gives it (the booking is the import's); without it the button
  // stays hidden.
  using ImportarProntas = std::function<std::string()>;
  void DefinirImportarProntas(ImportarProntas importar);
  QPushButton* BotaoImportarProntas() const { return importarProntas_; }

  // What "Importar" handed over (the window then closes accepted).
  const std::optional<NotasRecebidas::Entrega>& Entrega() const { return entrega_; }

  // Reads the list again with the situation chosen.
  void Recarregar();
  // Access keys of the selected rows, in the order shown.
  std::vector<std::string> Selecionadas() const;

  QComboBox* Filtro() const { return filtro_; }
  QTableView* Tabela() const { return tabela_; }
  QStandardItemModel* Modelo() const { return modelo_; }
  QPushButton* Consultar() const { return consultar_; }
  QPushButton* Manifestar() const { return manifestar_; }
  QPushButton* BotaoImportar() const { return importar_; }
  QPushButton* BotaoDanfe() const { return danfe_; }
  QPushButton* BotaoNotasLancadas() const { return lancadas_; }
  QLabel* Mensagem() const { return mensagem_; }
  QLabel* Faixa() const { return faixa_; }
  QPushButton* Confirmar() const { return confirmar_; }
  QPushButton* Desconhecer() const { return desconhecer_; }
  QPushButton* NaoRealizada() const { return naoRealizada_; }
  QPushButton* BuscarChave() const { return buscarChave_; }
  QPushButton* Configurar() const { return configurar_; }

  // Columns of the list.
  enum Coluna { kEmitente, kNumero, kEmissao, kTotal, kSituacaoCol, kManifestacao, kPrazo };

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void ConsultarAgora();
  void ManifestarCiencia();
  void Importar();
  void VerDanfe();
  void Mostrar(const NotasRecebidas::Resposta& r);
  void AtualizarBotoes();
  void Conclusivo(TipoManifestacao tipo);
  void BuscarPelaChave();

  NotasRecebidas& logica_;
  EventosConclusivos conclusivos_;
  std::optional<NotasRecebidas::Entrega> entrega_;
  bool mostrada_ = false;
  QComboBox* filtro_ = nullptr;
  QTableView* tabela_ = nullptr;
  QStandardItemModel* modelo_ = nullptr;
  QSortFilterProxyModel* ordem_ = nullptr;
  QPushButton* consultar_ = nullptr;
  QPushButton* manifestar_ = nullptr;
  QPushButton* importar_ = nullptr;
  QPushButton* danfe_ = nullptr;
  QPushButton* lancadas_ = nullptr;
  std::function<void(QWidget*)> notasLancadas_;
  // The rows listed, by their index in the model.
  std::vector<Documento> documentos_;
  QPushButton* importarProntas_ = nullptr;
  ImportarProntas prontas_;
  QPushButton* fechar_ = nullptr;
  QLabel* mensagem_ = nullptr;
  QLabel* faixa_ = nullptr;
  QPushButton* confirmar_ = nullptr;
  QPushButton* desconhecer_ = nullptr;
  QPushButton* naoRealizada_ = nullptr;
  QPushButton* buscarChave_ = nullptr;
  QPushButton* configurar_ = nullptr;
};

// "Justificativa" of "Operação não realizada": asked until it has 15 to 255
// characters (the rule said in the window); nothing when cancelled.
std::optional<std::string> PedirJustificativa(QWidget* pai);
// The key typed or scanned; nothing when cancelled.
std::optional<std::string> PedirChave(QWidget* pai);

// Asks for the certificate's password in a small window (typing hidden);
// nothing when the operator cancels.
std::optional<std::string> PedirSenhaCertificado(QWidget* pai);

// The window over `dono`, modal; returns what "Importar" handed over once it
// has closed.
// `notasLancadas`, when given, is the window's "Notas Lançadas"; with
// `prontas`, the window offers "Importar prontas".
std::optional<NotasRecebidas::Entrega> AbrirNotasRecebidas(QWidget* dono, NotasRecebidas& logica,
                                                           std::function<void(QWidget* pai)> notasLancadas = {},
                                                           TFrmNotasRecebidas::ImportarProntas prontas = {});

}  // namespace dfe::ui
