/*
 * Runs a SELECT or another statement with named parameters and shows its result as a read-only
 * dataset. Opening translates the text, binds the values, builds the fields from the result's
 * columns and reads a first short page; moves and searches read further pages through CarregarMais
 * as they need them. Rows read stay in linhas_, where posicao_ marks the current one. The
 * translated text and bound values are kept from opening, so later pages, counts and Refresh do
 * not depend on SQL or parameters changed since.
 */
#include "app/Consulta.h"

#include "app/ConexaoInterna.h"
#include "app/ConversaoValor.h"
#include "app/Leiautes.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

namespace app {
namespace {

// Page sizes in rows: the first is small so that opening is quick, and the maximum bounds what one
// later read fetches.
constexpr std::size_t kPrimeiraPagina = 8;
constexpr std::size_t kPaginaMaxima = 1024;

// Kind of a result column from its engine type (PostgreSQL OIDs) or from the
// value type Qt reports.
TipoCampo TipoDoResultado(int tipoBanco, int tipoQt, Motor motor) {
  // The PostgreSQL type decides first; one not listed falls through to the type Qt reports, and a
  // type unknown to both becomes text.
  if (motor == Motor::PostgreSQL) {
    switch (tipoBanco) {
      case 1700: return TipoCampo::Moeda;    // numeric
      case 1082: return TipoCampo::Data;     // date
      case 1114:
      case 1184: return TipoCampo::DataHora; // timestamp
      case 25: return TipoCampo::Memo;       // text
      default: break;
    }
  }
  switch (tipoQt) {
    case QMetaType::Double: return TipoCampo::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short: return TipoCampo::Inteiro;
    case QMetaType::Bool: return TipoCampo::Logico;
    case QMetaType::QDate: return TipoCampo::Data;
    case QMetaType::QDateTime: return TipoCampo::DataHora;
    case QMetaType::QByteArray: return TipoCampo::Blob;
    default: return TipoCampo::Texto;
  }
}

}  // namespace

void Parametro::SetAsString(std::string_view texto) { SetValor(Valor(texto)); }
void Parametro::SetAsFloat(double valor) { SetValor(Valor(valor)); }
void Parametro::SetAsInteger(std::int64_t valor) { SetValor(Valor(static_cast<long long>(valor))); }
void Parametro::SetAsDateTime(nfe::DataHora valor) { SetValor(Valor(valor)); }
void Parametro::SetAsMoeda(nfe::Moeda valor) { SetValor(Valor(valor)); }
void Parametro::SetAsBoolean(bool valor) { SetValor(Valor(valor)); }
// Stored by lower-case name in the query, not sent to the engine. An open query keeps the values
// it was opened with, even on Refresh, until it is closed and opened again.
void Parametro::SetValor(const Valor& valor) { consulta_->parametros_[nfe::texto::Minusculas(nome_)] = valor; }
void Parametro::Clear() { SetValor(Valor()); }
// A parameter that was never set reads as null, which is also what ValoresDosParametros sends for
// it.
Valor Parametro::AsValor() const {
  const auto it = consulta_->parametros_.find(nfe::texto::Minusculas(nome_));
  return it == consulta_->parametros_.end() ? Valor() : it->second;
}

Consulta::Consulta(Conexao& conexao, std::string nome) : ConjuntoDados(conexao, std::move(nome)) {}
Consulta::~Consulta() = default;

// Leaves parametros_ as it is, so a value set earlier still applies if the new text uses the same
// name.
void Consulta::SetSQL(std::string_view texto) {
  sql_.clear();
  sql_.emplace_back(texto);
}

// The line break keeps words of neighbouring lines apart: "SELECT A" and "FROM B" do not become
// "SELECT AFROM B".
std::string Consulta::Texto() const {
  std::string r;
  for (std::size_t i = 0; i < sql_.size(); ++i) {
    if (i) r += '\n';
    r += sql_[i];
  }
  return r;
}

// Looks the name up in the translated text, so the SQL must be set before its parameters. Case
// does not matter.
Parametro Consulta::ParamByName(std::string_view nome) {
  const auto t = conexao().interno().Traduzir(Texto());
  const std::string m = nfe::texto::Minusculas(nome);
  for (const auto& p : t->parametros)
    if (p == m) return Parametro(*this, std::string(nome));
  throw nfe::Erro("Parâmetro '" + std::string(nome) + "' não encontrado.");
}

// The engine binds by position, so the values follow the order of nomes; a name listed twice gets
// its value twice. An entry without a name raises.
std::vector<Valor> Consulta::ValoresDosParametros(const std::vector<std::string>& nomes) const {
  std::vector<Valor> r;
  for (const auto& n : nomes) {
    if (n.empty()) throw nfe::Erro("Use parâmetros com nome (:nome) no texto da consulta.");
    const auto it = parametros_.find(n);
    r.push_back(it == parametros_.end() ? Valor() : it->second);
  }
  return r;
}

// An open cursor is closed first. Returns the number of rows affected; any rows the statement
// gives back are not kept.
int Consulta::ExecSQL() {
  if (Active()) Close();
  const auto t = conexao().interno().Traduzir(Texto());
  return conexao().interno().RodarLocal(*t, ValoresDosParametros(t->parametros)).afetadas;
}

void Consulta::AbrirCursor() {
  auto& impl = conexao().interno();
  const auto t = impl.Traduzir(Texto());
  const auto valores = ValoresDosParametros(t->parametros);
  linhas_.clear();
  completa_ = false;
  posicao_ = 0;
  // A plain SELECT reads page by page (LIMIT/OFFSET), so opening a query over
  // a large table costs one short page, not the table.
  paginada_ = t->tipo == TipoComando::Select && !t->limiteNoTopo;
  // Copied so that later pages come from the statement that was opened, even if SetSQL changes the
  // text meanwhile.
  textoAberto_ = t->texto;
  brutosAbertos_.clear();
  for (const auto& v : valores) brutosAbertos_.push_back(impl.BrutoNatural(v));
  ResultadoSql r;
  if (paginada_) {
    // Asks for one row more than the page: 9 rows back mean there is more, and the ninth is
    // dropped; 8 or fewer mean the result is complete.
    r = impl.Rodar(QString::fromStdString(textoAberto_) + QStringLiteral(" LIMIT ") +
                       QString::number(kPrimeiraPagina + 1),
                   brutosAbertos_, false);
    completa_ = r.linhas.size() <= kPrimeiraPagina;
    if (!completa_) r.linhas.pop_back();  // only told us there is more
  } else {
    // A statement with its own limit, or one that is not a SELECT, runs once as written and is
    // read whole. Anything but a SELECT is marked as a write, which advances the connection's
    // generation.
    r = impl.Rodar(QString::fromStdString(textoAberto_), brutosAbertos_, t->tipo != TipoComando::Select);
    completa_ = true;
  }
  std::vector<std::string> nomes = r.nomes;
  // Checked before any field is added; a missing column raises and Open clears up.
  VerificarLeiaute(Name().empty() ? "da consulta" : Name(), nomes);
  for (std::size_t i = 0; i < r.nomes.size(); ++i) {
    DefCampo d;
    d.nome = r.nomes[i];
    d.tipo = TipoDoResultado(r.tiposBanco[i], r.tiposQt[i], conexao().motor());
    if (Leiaute())
      if (const auto* c = Leiaute()->Campo(d.nome)) {
        // The layout's kind and width win over the engine's. Without a layout entry the width
        // stays 0, as the result does not report one.
        d.tipo = c->tipo;
        d.tamanho = c->tamanho;
      }
    d.coluna = static_cast<int>(i);
    AdicionarColuna(std::move(d));
  }
  colunasBrutas_ = static_cast<int>(r.nomes.size());
  linhas_ = std::move(r.linhas);
  IrPrimeiro();
}

// Appends the next page to linhas_ and tells whether rows came. The page is twice the rows already
// held, up to the maximum: 8 rows held bring 16 more, 24 bring 48, and 648 bring 1024 instead of
// 1296. The OFFSET is the number of rows held, so nothing may be removed from linhas_ between
// pages.
bool Consulta::CarregarMais() {
  if (completa_) return false;
  const std::size_t pagina = std::min(std::max(linhas_.size(), kPrimeiraPagina) * 2, kPaginaMaxima);
  auto r = conexao().interno().Rodar(QString::fromStdString(textoAberto_) + QStringLiteral(" LIMIT ") +
                                         QString::number(pagina + 1) + QStringLiteral(" OFFSET ") +
                                         QString::number(linhas_.size()),
                                     brutosAbertos_, false);
  completa_ = r.linhas.size() <= pagina;
  if (!completa_) r.linhas.pop_back();
  const bool leu = !r.linhas.empty();
  for (auto& l : r.linhas) linhas_.push_back(std::move(l));
  return leu;
}

void Consulta::FecharCursor() {
  linhas_.clear();
  brutosAbertos_.clear();
  completa_ = false;
}

// Expects a position below linhas_.size(). Eof and Bof stay as they were, for the caller to set.
void Consulta::MostrarLinha(std::size_t posicao) {
  posicao_ = posicao;
  linha_ = linhas_[posicao];
  DefinirPosicao(Posicao::NaLinha);
}

void Consulta::IrPrimeiro() {
  if (linhas_.empty()) {
    DefinirPosicao(Posicao::SemLinha);
    return;
  }
  MostrarLinha(0);
  DefinirPosicao(Posicao::NaPrimeira);
}

// Reads the remaining pages, so the whole result is in memory afterwards.
void Consulta::IrUltimo() {
  while (CarregarMais()) {
  }
  if (linhas_.empty()) {
    IrPrimeiro();
    return;
  }
  MostrarLinha(linhas_.size() - 1);
  DefinirPosicao(Posicao::NaUltima);
}

bool Consulta::IrProximo() {
  // A page is read only when the current row is the last one held. CarregarMais returns true only
  // if rows were added, so the next position then exists.
  if (posicao_ + 1 >= linhas_.size() && !CarregarMais()) return false;
  MostrarLinha(posicao_ + 1);
  return true;
}

// Rows already passed stay in linhas_, so going back needs no query.
bool Consulta::IrAnterior() {
  if (posicao_ == 0) return false;
  MostrarLinha(posicao_ - 1);
  return true;
}

namespace {

// Compares in the field's kind, not in raw form. A null sought matches only null, while an empty
// text matches null and empty text alike.
bool Confere(const QVariant& valor, const QVariant& procurado, const Conexao::Impl& impl, TipoCampo tipo) {
  const bool nulo = !valor.isValid() || valor.isNull();
  const bool procuraNulo = !procurado.isValid() || procurado.isNull();
  if (procuraNulo) return nulo;
  const Valor a = impl.DeBruto(valor, tipo);
  const Valor b = impl.DeBruto(procurado, tipo);
  if (const auto* t = std::get_if<std::string>(&b.dado()); t && t->empty()) return a.Nulo() || a == b;
  return a == b;
}

}  // namespace

// Scans from the first row, reading pages until a match or the end, so a miss loads the whole
// result. posicao_ and linha_ do not change, which lets BuscarValor search without moving the
// cursor.
std::optional<std::size_t> Consulta::Procurar(const std::vector<int>& colunas, const std::vector<QVariant>& valores) {
  const auto& impl = conexao().interno();
  std::vector<TipoCampo> tipos;
  for (int c : colunas)
    for (const auto& d : campos_)
      if (d.coluna == c) tipos.push_back(d.tipo);
  // No upper bound here: the end is found when CarregarMais has nothing to add.
  for (std::size_t i = 0;; ++i) {
    if (i >= linhas_.size() && !CarregarMais()) return std::nullopt;
    bool ok = true;
    for (std::size_t k = 0; k < colunas.size() && ok; ++k)
      ok = Confere(linhas_[i][static_cast<std::size_t>(colunas[k])], valores[k], impl, tipos[k]);
    if (ok) return i;
  }
}

bool Consulta::LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) {
  const auto i = Procurar(colunas, valores);
  if (!i) return false;
  MostrarLinha(*i);
  return true;
}

std::optional<QVariant> Consulta::BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                              int colunaResultado) {
  const auto i = Procurar(colunas, valores);
  if (!i) return std::nullopt;
  return linhas_[*i][static_cast<std::size_t>(colunaResultado)];
}

// Reads again at least up to the current position. On position 20 it asks for 22 rows; if all
// come, the last is dropped and 21 remain with more to read. On position 3 the first-page size
// applies and it asks for 9.
void Consulta::Recarregar() {
  const std::size_t onde = posicao_;
  const bool tinhaLinha = TemLinha();
  // Runs again with the values it was opened with (also for the pages read
  // later), not with none.
  std::vector<QVariant> brutos = brutosAbertos_;
  FecharCursor();
  brutosAbertos_ = std::move(brutos);
  auto& impl = conexao().interno();
  linhas_ = impl.Rodar(QString::fromStdString(textoAberto_) +
                           (paginada_ ? QStringLiteral(" LIMIT ") + QString::number(std::max(onde + 1, kPrimeiraPagina) + 1)
                                      : QString()),
                       brutosAbertos_, false)
                .linhas;
  completa_ = true;
  if (paginada_ && linhas_.size() > std::max(onde + 1, kPrimeiraPagina)) {
    linhas_.pop_back();
    completa_ = false;
  }
  // An empty query that has rows now starts on the first, as if opened:
  // kept at the end it would show a row and still say Eof.
  if (linhas_.empty() || !tinhaLinha) {
    IrPrimeiro();
    return;
  }
  // If the result has become shorter, the last row takes the place of the one that is gone.
  MostrarLinha(std::min(onde, linhas_.size() - 1));
}

// Counts in memory once everything is read; otherwise the engine counts the opened statement as a
// subquery with the same values, without loading its rows.
std::int64_t Consulta::Contar() {
  if (completa_) return static_cast<std::int64_t>(linhas_.size());
  const auto r = conexao().interno().Rodar(
      QStringLiteral("SELECT COUNT(*) FROM (") + QString::fromStdString(textoAberto_) + QStringLiteral(") contagem"),
      brutosAbertos_, false);
  return r.linhas.empty() ? 0 : r.linhas[0][0].toLongLong();
}

// Raises whenever it is called; the three writing methods below go through it, so they fail with
// the same message.
void Consulta::PrepararEdicao() { throw nfe::Erro("A consulta " + Name() + " é somente para leitura."); }
void Consulta::GravarAlteracao(const Linha&, const Linha&, const std::vector<bool>&) { PrepararEdicao(); }
void Consulta::GravarInclusao(const Linha&, const std::vector<bool>&) { PrepararEdicao(); }
void Consulta::ExcluirLinha() { PrepararEdicao(); }

}  // namespace app
