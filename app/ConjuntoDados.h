#pragma once
// A dataset: rows of a table (Tabela), of a query (Consulta) or of an
// in-memory table (TabelaMemoria), with one current row.
//
// Cursor: Open puts the first row current; First, Next, Prior, Last move;
// Next on the last row and Prior on the first leave the row and set Eof or
// Bof. An empty dataset has Eof and Bof set. Fields are reached by name
// (case-insensitive) through FieldByName.
//
// Editing: Edit (re-reads the row), Append (a new row, every field null) and
// field writes, then Post stores the row or Cancel drops the changes. Moving
// the cursor (First, Next, Locate, FindKey, Refresh, ...) or calling Append
// while a row is being edited stores it first; Close drops it. Post after
// Edit raises ErroRegistroAlterado when another connection changed or removed
// the row since it was read; nothing is written then.
//
// Locate matches fields exactly (case-sensitive; "" matches an empty or null
// text) and leaves the current row as it was when nothing matches.
//
// Operations on a closed dataset raise nfe::Erro; so does every failure of
// the engine, with its text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QVariant>

#include "app/Campo.h"
#include "app/Valor.h"

namespace app {

class Conexao;
struct LeiauteTabela;

enum class EstadoConjunto { Inativo, Navegando, Editando, Inserindo };

// What changed, for whoever shows a dataset (grids, data-bound edits).
enum class EventoConjunto { Aberto, Fechado, LinhaMudou, EstadoMudou, CampoMudou };

class ConjuntoDados {
 public:
  explicit ConjuntoDados(Conexao& conexao, std::string nome = {});
  virtual ~ConjuntoDados();
  ConjuntoDados(const ConjuntoDados&) = delete;
  ConjuntoDados& operator=(const ConjuntoDados&) = delete;

  Conexao& conexao() const { return *conexao_; }
  const std::string& Name() const { return nome_; }

  void Open();
  void Close();
  bool Active() const { return estado_ != EstadoConjunto::Inativo; }
  EstadoConjunto State() const { return estado_; }

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof();
  bool Bof();
  bool IsEmpty();
  // Re-reads the current row and drops every cached row, so that rows
  // written by other programs show. When the current row is gone, the next
  // one (or the last) becomes current.
  void Refresh();
  // Number of rows (one COUNT query for a table).
  std::int64_t RecordCount();

  int FieldCount();
  Campo Fields(int indice);
  // Raises nfe::Erro "Campo 'X' não encontrado em Y." when there is no such field.
  Campo FieldByName(std::string_view nome);
  std::optional<Campo> FindField(std::string_view nome);

  void Edit();
  void Append();
  void Insert() { Append(); }
  void Post();
  void Cancel();
  // Deletes the current row; the next row becomes current (the previous one,
  // with Eof set, when it was the last).
  void Delete();
  bool Modified() const { return modificado_; }

  // `campos` joined by ";", one value per field.
  bool Locate(std::string_view campos, const std::vector<Valor>& valores);
  bool Locate(std::string_view campo, const Valor& valor) { return Locate(campo, std::vector<Valor>{valor}); }
  // The value of `campoResultado` in the first row matching like Locate, or
  // null; the current row does not move.
  Valor Lookup(std::string_view campos, const std::vector<Valor>& valores, std::string_view campoResultado);

  // A read-only text field of `tamanho` characters holding, for the current
  // row, the `campoResultado` of the row of `origem` whose `campoBusca` equals
  // this row's `campoChave` (empty when none). Declare before Open.
  void AdicionarCampoLookup(std::string nome, int tamanho, std::string campoChave, ConjuntoDados& origem,
                            std::string campoBusca, std::string campoResultado);
  // Fields the table or query must have (checked on Open: a missing one raises
  // "A tabela T não tem o campo F."), with their captions. The layout must
  // outlive the dataset.
  void DefinirLeiaute(const LeiauteTabela& leiaute) { leiaute_ = &leiaute; }
  const LeiauteTabela* Leiaute() const { return leiaute_; }

  // Observers are called after the change; the returned number removes one.
  int Observar(std::function<void(EventoConjunto)> observador);
  void DeixarDeObservar(int id);

 protected:
  using Linha = std::vector<QVariant>;

  struct DefCampo {
    std::string nome;
    std::string chave;  // lower-case name, for lookups by name
    std::string titulo;
    TipoCampo tipo = TipoCampo::Texto;
    int tamanho = 0;
    bool visivel = true;
    int coluna = -1;  // position in the raw row; -1 for a lookup field
    int lookup = -1;  // position in lookups_
  };

  // Subclasses fill campos_ (AdicionarColunas) in AbrirCursor and keep linha_
  // and the position (DefinirPosicao) up to date.
  virtual void AbrirCursor() = 0;
  virtual void FecharCursor() = 0;
  virtual void IrPrimeiro() = 0;
  virtual void IrUltimo() = 0;
  virtual bool IrProximo() = 0;
  virtual bool IrAnterior() = 0;
  virtual bool LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) = 0;
  virtual std::optional<QVariant> BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                              int colunaResultado) = 0;
  virtual void Recarregar() = 0;
  virtual std::int64_t Contar() = 0;
  // Edit: re-read the current row into linha_ (raise when it is gone).
  virtual void PrepararEdicao() = 0;
  // Append: fields the new row starts with (master link values).
  virtual void PrepararInclusao(Linha& /*nova*/) {}
  // Post/Delete: store buffer_ and make the stored row current.
  virtual void GravarAlteracao(const Linha& original, const Linha& nova, const std::vector<bool>& alterados) = 0;
  virtual void GravarInclusao(const Linha& nova, const std::vector<bool>& alterados) = 0;
  virtual void ExcluirLinha() = 0;
  // Called first by every public operation (a detail follows its master here).
  virtual void Sincronizar() {}
  virtual bool SomenteLeitura() const { return false; }
  // Raw value for a column of the engine (converted; texts cut to the width when `cortar`).
  QVariant ParaBruto(const Valor& valor, const DefCampo& def, bool cortar = false) const;
  Valor DeBruto(const QVariant& bruto, const DefCampo& def) const;

  void ExigirAtivo() const;
  void ExigirGravavel() const;
  void AdicionarColuna(DefCampo def);
  void LimparCampos();
  void VerificarLeiaute(std::string_view tabela, const std::vector<std::string>& colunas) const;
  void Notificar(EventoConjunto evento);
  // Stores a pending edit (before moving) without notifying twice.
  void ConfirmarPendente();
  int ColunaDoCampo(std::string_view nome);  // raw column of a data field; raises
  void InvalidarLookups();

  // Where a subclass's move left the cursor (Eof, Bof and IsEmpty read it).
  enum class Posicao {
    SemLinha,    // no row: linha_ cleared, Eof and Bof set
    NaLinha,     // on linha_, Eof and Bof as they were
    NoMeio,      // on linha_, neither set
    NaPrimeira,  // on linha_, Bof set (after First)
    NaUltima,    // on linha_, Eof set (after Last)
  };
  void DefinirPosicao(Posicao posicao);
  bool TemLinha() const { return temLinha_; }

  std::vector<DefCampo> campos_;
  int colunasBrutas_ = 0;  // raw columns per row (data fields plus hidden ones)
  Linha linha_;
  EstadoConjunto estado_ = EstadoConjunto::Inativo;

 private:
  friend class Campo;

  struct DefLookup {
    std::string nome, campoChave, campoBusca, campoResultado;
    int tamanho = 0;
    ConjuntoDados* origem = nullptr;
    std::unordered_map<std::string, Valor> cache;
    std::uint64_t geracao = 0;
  };

  const DefCampo& Def(int indice) const;
  Valor ValorDoCampo(int indice);
  void DefinirValor(int indice, const Valor& valor);
  Valor ValorLookup(const DefCampo& def);
  std::vector<int> ColunasDeLista(std::string_view campos);
  std::vector<QVariant> BrutosDeValores(const std::vector<int>& colunas, const std::vector<Valor>& valores);

  Conexao* conexao_;
  std::string nome_;
  bool temLinha_ = false;
  bool eof_ = true;
  bool bof_ = true;
  const LeiauteTabela* leiaute_ = nullptr;
  std::unordered_map<std::string, int> porNome_;
  std::vector<DefLookup> lookups_;
  Linha buffer_;     // row being edited or appended
  Linha anterior_;   // current row before Append (restored by Cancel)
  bool tinhaLinha_ = false;
  std::vector<bool> alterados_;
  bool modificado_ = false;
  std::vector<std::pair<int, std::function<void(EventoConjunto)>>> observadores_;
  int proximoObservador_ = 1;
};

}  // namespace app
