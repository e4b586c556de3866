/*
 * Drives a dataset through its closed, browsing, editing and inserting states. The moves check the
 * state, store a pending edit, let Sincronizar bring the dataset up to date and then hand the
 * engine work to virtual methods of a subclass, which leaves its result in linha_ and
 * DefinirPosicao. Edits go to buffer_, with one changed flag per raw column in alterados_, and
 * Post passes both to the subclass. Open rebuilds campos_, and a Campo reaches its value through
 * an index into it. Observers are told after the change.
 */
#include "app/ConjuntoDados.h"

#include "app/ConexaoInterna.h"
#include "app/ConversaoValor.h"
#include "app/Leiautes.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace app {
// Only a pointer to the connection is kept, so the connection must outlive the dataset.
ConjuntoDados::ConjuntoDados(Conexao& conexao, std::string nome) : conexao_(&conexao), nome_(std::move(nome)) {}

// Does not call Close: the subclass part is already destroyed here, so its FecharCursor could not
// run. Observers get no Fachado event from destruction.
ConjuntoDados::~ConjuntoDados() = default;

void ConjuntoDados::ExigirAtivo() const {
  if (estado_ == EstadoConjunto::Inativo)
    throw nfe::Erro("Não é possível executar esta operação com o conjunto de dados " + nome_ + " fechado.");
}

// AbrirCursor adds the data fields and places the cursor; the lookup fields follow them. The state
// changes only after both, so a failure leaves the dataset closed.
void ConjuntoDados::Open() {
  if (Active()) return;
  LimparCampos();
  try {
    AbrirCursor();
  } catch (...) {
    // Fields added before the failure are dropped, so a later FieldByName reports a closed
    // dataset.
    LimparCampos();
    temLinha_ = false;
    throw;
  }
  for (auto& l : lookups_) {
    DefCampo d;
    d.nome = l.nome;
    d.chave = nfe::texto::Minusculas(l.nome);
    d.tipo = TipoCampo::Texto;
    d.tamanho = l.tamanho;
    // An index, not a pointer, ties the field to its DefLookup. It holds while the dataset is open
    // because AdicionarCampoLookup refuses to run then.
    d.lookup = static_cast<int>(&l - lookups_.data());
    // AdicionarColuna skips the layout for lookup fields, so their caption is taken here.
    if (leiaute_)
      if (const auto* c = leiaute_->Campo(l.nome); c && !c->titulo.empty()) d.titulo = c->titulo;
    AdicionarColuna(std::move(d));
    l.cache.clear();
  }
  estado_ = EstadoConjunto::Navegando;
  modificado_ = false;
  Notificar(EventoConjunto::Aberto);
}

// Drops a pending edit without storing it. campos_ stays, so fields can still be found and
// described after Close, but reading a value raises.
void ConjuntoDados::Close() {
  if (!Active()) return;
  FecharCursor();
  estado_ = EstadoConjunto::Inativo;
  temLinha_ = false;
  linha_.clear();
  buffer_.clear();
  eof_ = bof_ = true;
  modificado_ = false;
  Notificar(EventoConjunto::Fechado);
}

void ConjuntoDados::LimparCampos() {
  campos_.clear();
  porNome_.clear();
  colunasBrutas_ = 0;
}

// The key comes from the engine's name before the layout may replace it with its own spelling. A
// field with no caption shows its name.
void ConjuntoDados::AdicionarColuna(DefCampo def) {
  if (def.chave.empty()) def.chave = nfe::texto::Minusculas(def.nome);
  if (leiaute_ && def.lookup < 0)
    if (const auto* c = leiaute_->Campo(def.nome)) {
      def.nome = c->nome;  // the suite's spelling (PostgreSQL keeps names in lower case)
      if (!c->titulo.empty()) def.titulo = c->titulo;
      def.visivel = c->visivel;
    }
  if (def.titulo.empty()) def.titulo = def.nome;
  // emplace keeps the first entry: when two columns share a name, as in a join returning CODIGO
  // twice, the name finds the first and the second is reached only by index.
  porNome_.emplace(def.chave, static_cast<int>(campos_.size()));
  campos_.push_back(std::move(def));
}

// Names are compared without regard to case, and columns the layout does not mention are accepted.
// Raised within AbrirCursor, the error makes Open fail.
void ConjuntoDados::VerificarLeiaute(std::string_view tabela, const std::vector<std::string>& colunas) const {
  if (!leiaute_) return;
  for (const auto& c : leiaute_->campos) {
    const std::string m = nfe::texto::Minusculas(c.nome);
    bool achou = false;
    for (const auto& col : colunas)
      if (nfe::texto::Minusculas(col) == m) {
        achou = true;
        break;
      }
    if (!achou) throw nfe::Erro("A tabela " + std::string(tabela) + " não tem o campo " + c.nome + ".");
  }
}

// Runs over a copy, so an observer removed by another during the same round is still called once
// more. An exception from an observer reaches the caller with the change already made.
void ConjuntoDados::Notificar(EventoConjunto evento) {
  if (observadores_.empty()) return;
  const auto copia = observadores_;  // an observer may remove itself
  for (const auto& [id, f] : copia) f(evento);
}

// Numbers start at 1 and are not reused after a removal, so an old number cannot remove a newer
// observer.
int ConjuntoDados::Observar(std::function<void(EventoConjunto)> observador) {
  observadores_.emplace_back(proximoObservador_, std::move(observador));
  return proximoObservador_++;
}

void ConjuntoDados::DeixarDeObservar(int id) {
  std::erase_if(observadores_, [id](const auto& p) { return p.first == id; });
}

// Sets the flags that Eof, Bof and IsEmpty read. NaLinha leaves eof_ and bof_ alone because the
// caller settles them, as Next does after IrProximo.
void ConjuntoDados::DefinirPosicao(Posicao posicao) {
  temLinha_ = posicao != Posicao::SemLinha;
  switch (posicao) {
    case Posicao::SemLinha:
      linha_.clear();
      eof_ = bof_ = true;
      break;
    case Posicao::NaLinha:
      break;
    case Posicao::NoMeio:
      eof_ = bof_ = false;
      break;
    case Posicao::NaPrimeira:
      eof_ = false;
      bof_ = true;
      break;
    case Posicao::NaUltima:
      eof_ = true;
      bof_ = false;
      break;
  }
}

// Runs before Sincronizar in the moves, since synchronizing may take a detail to another master's
// rows while the pending row belongs to the present ones. If Post raises, the move does not happen
// and the edit stays open.
void ConjuntoDados::ConfirmarPendente() {
  if (estado_ == EstadoConjunto::Editando || estado_ == EstadoConjunto::Inserindo) Post();
}

void ConjuntoDados::First() {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  IrPrimeiro();
  Notificar(EventoConjunto::LinhaMudou);
}

// At the end the row stays current and only eof_ changes, with no event. With three rows, after
// First two calls reach the third row and the next call sets Eof, which is what ends a loop on
// Eof.
void ConjuntoDados::Next() {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  if (!temLinha_) {
    eof_ = true;
    return;
  }
  if (IrProximo()) {
    eof_ = bof_ = false;
    Notificar(EventoConjunto::LinhaMudou);
  } else {
    eof_ = true;
  }
}

// Mirror of Next: on the first row it stays there and sets bof_ only.
void ConjuntoDados::Prior() {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  if (!temLinha_) {
    bof_ = true;
    return;
  }
  if (IrAnterior()) {
    eof_ = bof_ = false;
    Notificar(EventoConjunto::LinhaMudou);
  } else {
    bof_ = true;
  }
}

void ConjuntoDados::Last() {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  IrUltimo();
  Notificar(EventoConjunto::LinhaMudou);
}

bool ConjuntoDados::Eof() {
  ExigirAtivo();
  Sincronizar();
  return eof_;
}

bool ConjuntoDados::Bof() {
  ExigirAtivo();
  Sincronizar();
  return bof_;
}

// A row being appended counts, so a dataset without stored rows is not empty during Append.
bool ConjuntoDados::IsEmpty() {
  ExigirAtivo();
  Sincronizar();
  return !temLinha_ && estado_ != EstadoConjunto::Inserindo;
}

void ConjuntoDados::Refresh() {
  ExigirAtivo();
  ConfirmarPendente();
  // Writes by other programs do not advance this connection's generation, so ValorLookup would not
  // notice them; the caches are emptied by hand.
  InvalidarLookups();
  Sincronizar();
  Recarregar();
  Notificar(EventoConjunto::LinhaMudou);
}

std::int64_t ConjuntoDados::RecordCount() {
  ExigirAtivo();
  Sincronizar();
  return Contar();
}

int ConjuntoDados::FieldCount() { return static_cast<int>(campos_.size()); }

Campo ConjuntoDados::Fields(int indice) {
  if (indice < 0 || indice >= static_cast<int>(campos_.size()))
    throw nfe::Erro("Índice de campo fora da faixa em " + nome_ + ".");
  return Campo(*this, indice);
}

std::optional<Campo> ConjuntoDados::FindField(std::string_view nome) {
  const auto it = porNome_.find(nfe::texto::Minusculas(nome));
  if (it == porNome_.end()) return std::nullopt;
  return Campo(*this, it->second);
}

// The closed message is used only when no field is known. After Close campos_ is still filled, so
// a wrong name is reported as not found.
Campo ConjuntoDados::FieldByName(std::string_view nome) {
  if (auto c = FindField(nome)) return *c;
  if (!Active() && campos_.empty())
    throw nfe::Erro("Não é possível executar esta operação com o conjunto de dados " + nome_ + " fechado.");
  throw nfe::Erro("Campo '" + std::string(nome) + "' não encontrado em " + nome_ + ".");
}

// Turns a name into a position in the raw row, which differs from the field index when hidden
// columns exist. Lookup fields have no raw column, so searching by one raises.
int ConjuntoDados::ColunaDoCampo(std::string_view nome) {
  const Campo c = FieldByName(nome);
  const DefCampo& d = campos_[static_cast<std::size_t>(c.Index())];
  if (d.coluna < 0) throw nfe::Erro("O campo " + d.nome + " não é um campo da tabela.");
  return d.coluna;
}

// Checks the index because a Campo kept across a reopening may point past a shorter field list.
const ConjuntoDados::DefCampo& ConjuntoDados::Def(int indice) const {
  if (indice < 0 || indice >= static_cast<int>(campos_.size()))
    throw nfe::Erro("Campo inexistente em " + nome_ + ".");
  return campos_[static_cast<std::size_t>(indice)];
}

// Converts to the field's kind with the connection's locale, then to the engine's form. Only
// writes cut: for a width of 3, writing "ABCD" gives "ABC", while a search for "ABCD" keeps its
// four characters and so does not match "ABC".
QVariant ConjuntoDados::ParaBruto(const Valor& valor, const DefCampo& def, bool cortar) const {
  auto& impl = conexao_->interno();
  return impl.ParaBruto(ConverterValor(valor, def.tipo, impl.localidade), def.tipo, cortar ? def.tamanho : 0);
}

Valor ConjuntoDados::DeBruto(const QVariant& bruto, const DefCampo& def) const {
  return conexao_->interno().DeBruto(bruto, def.tipo);
}

// Reads buffer_ during an edit, so pending values show at once, and linha_ otherwise. With no
// current row the value is null, not an error.
Valor ConjuntoDados::ValorDoCampo(int indice) {
  ExigirAtivo();
  Sincronizar();
  const DefCampo& d = Def(indice);
  if (d.lookup >= 0) return ValorLookup(d);
  const bool editando = estado_ == EstadoConjunto::Editando || estado_ == EstadoConjunto::Inserindo;
  const Linha& l = editando ? buffer_ : linha_;
  if (!editando && !temLinha_) return {};
  if (d.coluna < 0 || d.coluna >= static_cast<int>(l.size())) return {};
  return DeBruto(l[static_cast<std::size_t>(d.coluna)], d);
}

// Changes only buffer_; the engine sees it at Post. The column is flagged as changed even if the
// new value equals the old one.
void ConjuntoDados::DefinirValor(int indice, const Valor& valor) {
  ExigirAtivo();
  const DefCampo& d = Def(indice);
  if (d.lookup >= 0) throw nfe::Erro("O campo " + d.nome + " não pode ser alterado.");
  if (estado_ != EstadoConjunto::Editando && estado_ != EstadoConjunto::Inserindo)
    throw nfe::Erro("O conjunto de dados " + nome_ + " não está em modo de edição ou inclusão.");
  // A text longer than its column is cut here, as the row will store it.
  QVariant bruto = ParaBruto(valor, d, true);  // raises before anything changes
  buffer_[static_cast<std::size_t>(d.coluna)] = std::move(bruto);
  alterados_[static_cast<std::size_t>(d.coluna)] = true;
  modificado_ = true;
  Notificar(EventoConjunto::CampoMudou);
}

void ConjuntoDados::ExigirGravavel() const {
  if (SomenteLeitura()) throw nfe::Erro("O conjunto de dados " + nome_ + " é somente para leitura.");
}

void ConjuntoDados::Edit() {
  ExigirAtivo();
  ExigirGravavel();
  // A second Edit, or Edit during Append, must not copy linha_ again, or the pending changes would
  // be lost.
  if (estado_ == EstadoConjunto::Editando) return;
  if (estado_ == EstadoConjunto::Inserindo) return;
  Sincronizar();
  if (!temLinha_) throw nfe::Erro("Não há registro para alterar em " + nome_ + ".");
  // Must come before the copy: it re-reads linha_, which then stays untouched as the original that
  // GravarAlteracao receives beside buffer_.
  PrepararEdicao();
  buffer_ = linha_;
  alterados_.assign(buffer_.size(), false);
  modificado_ = false;
  estado_ = EstadoConjunto::Editando;
  Notificar(EventoConjunto::EstadoMudou);
}

void ConjuntoDados::Append() {
  ExigirAtivo();
  ExigirGravavel();
  ConfirmarPendente();
  Sincronizar();
  // Kept for Cancel, which puts this row back.
  anterior_ = linha_;
  tinhaLinha_ = temLinha_;
  buffer_.assign(static_cast<std::size_t>(colunasBrutas_), QVariant());
  alterados_.assign(buffer_.size(), false);
  PrepararInclusao(buffer_);
  // Values put in by PrepararInclusao are flagged so that the insert includes them. A master link
  // value in column 2 gives alterados_[2] = true, yet modificado_ stays false because the user has
  // typed nothing.
  for (std::size_t i = 0; i < buffer_.size(); ++i)
    if (!buffer_[i].isNull()) alterados_[i] = true;
  modificado_ = false;
  estado_ = EstadoConjunto::Inserindo;
  Notificar(EventoConjunto::EstadoMudou);
}

// Without a changed column nothing is written, but the edit still ends and both events are sent.
// Outside an edit it does nothing.
void ConjuntoDados::Post() {
  ExigirAtivo();
  if (estado_ == EstadoConjunto::Editando) {
    bool algum = false;
    for (bool a : alterados_) algum = algum || a;
    if (algum) GravarAlteracao(linha_, buffer_, alterados_);
  } else if (estado_ == EstadoConjunto::Inserindo) {
    GravarInclusao(buffer_, alterados_);
    eof_ = bof_ = false;
  } else {
    return;
  }
  // Only a stored row leaves the edit: a failure above keeps the changes.
  estado_ = EstadoConjunto::Navegando;
  buffer_.clear();
  modificado_ = false;
  InvalidarLookups();
  Notificar(EventoConjunto::EstadoMudou);
  Notificar(EventoConjunto::LinhaMudou);
}

// Needs no open dataset: it does nothing unless an edit or append is pending. After Edit, linha_
// was never altered, so dropping buffer_ is enough.
void ConjuntoDados::Cancel() {
  if (estado_ == EstadoConjunto::Inserindo) {
    linha_ = anterior_;
    temLinha_ = tinhaLinha_;
  }
  if (estado_ == EstadoConjunto::Editando || estado_ == EstadoConjunto::Inserindo) {
    estado_ = EstadoConjunto::Navegando;
    buffer_.clear();
    modificado_ = false;
    Notificar(EventoConjunto::EstadoMudou);
  }
}

// During Append there is no stored row yet, so this only cancels. During Edit the changes are
// dropped first and the stored row is then deleted.
void ConjuntoDados::Delete() {
  ExigirAtivo();
  ExigirGravavel();
  if (estado_ == EstadoConjunto::Inserindo) {
    Cancel();
    return;
  }
  if (estado_ == EstadoConjunto::Editando) Cancel();
  Sincronizar();
  if (!temLinha_) throw nfe::Erro("Não há registro para excluir em " + nome_ + ".");
  ExcluirLinha();
  InvalidarLookups();
  Notificar(EventoConjunto::LinhaMudou);
}

// Gives raw column positions in the order of the list; an unknown name, a lookup field or an empty
// list raises.
std::vector<int> ConjuntoDados::ColunasDeLista(std::string_view campos) {
  std::vector<int> r;
  for (const auto& c : SepararCampos(campos)) r.push_back(ColunaDoCampo(c));
  if (r.empty()) throw nfe::Erro("Nenhum campo informado para a busca em " + nome_ + ".");
  return r;
}

// Expects columns from ColunaDoCampo, which come from campos_, so the inner search finds a
// definition for each and def is not null when used.
std::vector<QVariant> ConjuntoDados::BrutosDeValores(const std::vector<int>& colunas, const std::vector<Valor>& valores) {
  if (valores.size() != colunas.size())
    throw nfe::Erro("A busca em " + nome_ + " tem " + std::to_string(colunas.size()) + " campos e " +
                    std::to_string(valores.size()) + " valores.");
  std::vector<QVariant> r;
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    const DefCampo* def = nullptr;
    for (const auto& d : campos_)
      if (d.coluna == colunas[i]) def = &d;
    r.push_back(ParaBruto(valores[i], *def));
  }
  return r;
}

// A miss leaves the current row alone, but an edit pending before the call has been stored by
// then.
bool ConjuntoDados::Locate(std::string_view campos, const std::vector<Valor>& valores) {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  const auto colunas = ColunasDeLista(campos);
  const auto brutos = BrutosDeValores(colunas, valores);
  if (!LocalizarLinha(colunas, brutos)) return false;
  // Neither end is flagged, even if the match is the first or last row; the next Prior or Next
  // finds out.
  DefinirPosicao(Posicao::NoMeio);
  Notificar(EventoConjunto::LinhaMudou);
  return true;
}

// Goes through BuscarValor, which returns a value without moving the cursor, and does not store a
// pending edit. No match gives null.
Valor ConjuntoDados::Lookup(std::string_view campos, const std::vector<Valor>& valores,
                            std::string_view campoResultado) {
  const auto colunas = ColunasDeLista(campos);
  const auto brutos = BrutosDeValores(colunas, valores);
  const int resultado = ColunaDoCampo(campoResultado);
  Sincronizar();
  auto v = BuscarValor(colunas, brutos, resultado);
  if (!v) return {};
  for (const auto& d : campos_)
    if (d.coluna == resultado) return DeBruto(*v, d);
  return {};
}

// Keeps a pointer to origem, which must outlive its use here. The field names are not checked now;
// a wrong campoChave raises when the field is read.
void ConjuntoDados::AdicionarCampoLookup(std::string nome, int tamanho, std::string campoChave,
                                         ConjuntoDados& origem, std::string campoBusca,
                                         std::string campoResultado) {
  if (Active()) throw nfe::Erro("Campos de consulta são definidos com " + nome_ + " fechado.");
  DefLookup l;
  l.nome = std::move(nome);
  l.tamanho = tamanho;
  l.campoChave = std::move(campoChave);
  l.origem = &origem;
  l.campoBusca = std::move(campoBusca);
  l.campoResultado = std::move(campoResultado);
  lookups_.push_back(std::move(l));
}

void ConjuntoDados::InvalidarLookups() {
  for (auto& l : lookups_) l.cache.clear();
}

// The key is read through FieldByName, so during an edit the result follows the key in buffer_. A
// null key gives null without a search.
Valor ConjuntoDados::ValorLookup(const DefCampo& def) {
  DefLookup& l = lookups_[static_cast<std::size_t>(def.lookup)];
  const Valor chave = FieldByName(l.campoChave).AsValor();
  if (chave.Nulo()) return {};
  // Cached per key until anything is written through the connection (of the
  // lookup table or another), so a group added a moment ago shows.
  const std::uint64_t geracao = l.origem->conexao().Geracao();
  if (geracao != l.geracao) {
    l.cache.clear();
    l.geracao = geracao;
  }
  // The kind's index goes before the text so that the number 5 and the text "5" get separate
  // entries.
  const std::string k = std::to_string(chave.dado().index()) + ":" +
                        ValorParaTexto(chave, conexao_->interno().localidade);
  if (auto it = l.cache.find(k); it != l.cache.end()) return it->second;
  Valor r;
  if (l.origem->Active()) {
    r = l.origem->Lookup(l.campoBusca, {chave}, l.campoResultado);
    if (!r.Nulo()) {
      const std::string t = ValorParaTexto(r, conexao_->interno().localidade);
      // The result is held as text whatever the source kind, cut to the declared width: 3 turns
      // "ABCDE" into "ABC", and 0 leaves it whole.
      r = std::string(l.tamanho > 0 ? nfe::utf8::Primeiros(t, static_cast<std::size_t>(l.tamanho)) : t);
    }
  }
  // A key without a match is cached too, so repeated reads do not search again.
  l.cache.emplace(k, r);
  return r;
}

// ---- Campo -------------------------------------------------------------------

const std::string& Campo::FieldName() const { return conjunto_->Def(indice_).nome; }
TipoCampo Campo::DataType() const { return conjunto_->Def(indice_).tipo; }
int Campo::Size() const { return conjunto_->Def(indice_).tamanho; }
const std::string& Campo::DisplayLabel() const { return conjunto_->Def(indice_).titulo; }
bool Campo::Visible() const { return conjunto_->Def(indice_).visivel; }
bool Campo::EhLookup() const { return conjunto_->Def(indice_).lookup >= 0; }

// The readers below fetch the value anew through ValorDoCampo, so they follow the cursor and raise
// when the dataset is closed.
bool Campo::IsNull() const { return conjunto_->ValorDoCampo(indice_).Nulo(); }
Valor Campo::AsValor() const { return conjunto_->ValorDoCampo(indice_); }

// Conversions use the connection's locale, the same one DefinirValor uses to read texts.
std::string Campo::AsString() const {
  return ValorParaTexto(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}
double Campo::AsFloat() const {
  return ValorParaFloat(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}
std::int64_t Campo::AsInteger() const {
  return ValorParaInteiro(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}
nfe::DataHora Campo::AsDateTime() const {
  return ValorParaDataHora(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}
nfe::Moeda Campo::AsMoeda() const {
  return ValorParaMoeda(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}
bool Campo::AsBoolean() const {
  return ValorParaLogico(conjunto_->ValorDoCampo(indice_), conjunto_->conexao().Localidade());
}

// The setters pass the value in its own kind, and DefinirValor converts it to the column's. An
// empty string is passed as a text, while Clear passes null.
void Campo::SetAsString(std::string_view texto) { conjunto_->DefinirValor(indice_, Valor(texto)); }
void Campo::SetAsFloat(double valor) { conjunto_->DefinirValor(indice_, Valor(valor)); }
void Campo::SetAsInteger(std::int64_t valor) { conjunto_->DefinirValor(indice_, Valor(static_cast<long long>(valor))); }
void Campo::SetAsDateTime(nfe::DataHora valor) { conjunto_->DefinirValor(indice_, Valor(valor)); }
void Campo::SetAsMoeda(nfe::Moeda valor) { conjunto_->DefinirValor(indice_, Valor(valor)); }
void Campo::SetAsBoolean(bool valor) { conjunto_->DefinirValor(indice_, Valor(valor)); }
void Campo::SetValor(const Valor& valor) { conjunto_->DefinirValor(indice_, valor); }
void Campo::Clear() { conjunto_->DefinirValor(indice_, Valor()); }

}  // namespace app
