/*
 * Builds the SQL pieces for one table and reads its rows in windows, keeping rows already read on
 * both sides of the current one. The constructor fixes the column list and row key; the filter
 * columns and the order must be set before reading, and the filter values before rows are read
 * through a link. Primeira and Ultima start a new window and Andar moves through it, querying
 * again when a side runs out. The buffers hold only while the connection's generation number stays
 * the same, so a write makes the next step read afresh.
 */
#include "app/TabelaCursor.h"

#include <algorithm>

#include "app/ConexaoInterna.h"

namespace app {
namespace {

// Rows per read: the first read after a jump is small, and each further
// read in the same direction doubles, up to the largest.
constexpr int kJanelaInicial = 16;
constexpr int kJanelaMaxima = 512;
// Limits the rows kept behind the direction of travel. Those dropped are the farthest, and they
// are queried again if the user walks back that far.
constexpr std::size_t kVizinhosGuardados = 1024;

}  // namespace

CursorTabela::CursorTabela(Conexao& conexao, std::shared_ptr<const EstruturaTabela> est)
    : conexao_(&conexao),
      est_(std::move(est)),
      postgres_(conexao.motor() == Motor::PostgreSQL),
      janela_(kJanelaInicial) {
  forma_.from = Conexao::Impl::Aspas(est_->nome);
  for (const auto& col : est_->colunas) {
    if (!forma_.lista.isEmpty()) forma_.lista += QStringLiteral(", ");
    forma_.lista += Conexao::Impl::Aspas(col.nome);
  }
  // Numbers the raw columns that follow the table's own and must advance in step with
  // forma_.lista. For a table of 5 columns, SQLite has rowid at 5; PostgreSQL has xmin at 5 with a
  // primary key, or ctid at 5 and xmin at 6 without one.
  int extra = static_cast<int>(est_->colunas.size());
  if (!postgres_) {
    forma_.lista += QStringLiteral(", rowid");
    forma_.chave.push_back({QStringLiteral("rowid"), extra++, false, QStringLiteral("?")});
  } else {
    if (est_->chavePrimaria.empty()) {
      forma_.lista += QStringLiteral(", ctid");
      forma_.chave.push_back({QStringLiteral("ctid"), extra++, false, QStringLiteral("CAST(? AS tid)")});
    } else {
      // Key columns are already in the list, so they keep their own numbers and add nothing to it.
      for (int i : est_->chavePrimaria)
        forma_.chave.push_back({Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(i)].nome), i, false,
                                QStringLiteral("?")});
    }
    forma_.lista += QStringLiteral(", CAST(xmin AS text)");
    versao_ = extra++;
  }
  colunasBrutas_ = extra;
}

CursorTabela::~CursorTabela() = default;

// Replaces the order and its ascending and descending texts. An empty `colunas` means the primary
// key.
void CursorTabela::DefinirOrdem(const std::vector<int>& colunas) {
  auto& ordem = forma_.ordem;
  ordem.clear();
  for (int i : colunas.empty() ? est_->chavePrimaria : colunas) {
    const auto& col = est_->colunas[static_cast<std::size_t>(i)];
    ordem.push_back({Conexao::Impl::Aspas(col.nome), i, col.anulavel, QStringLiteral("?")});
  }
  // The row key last makes the order total: equal values keep a fixed order.
  for (const auto& k : forma_.chave) {
    // A key column already in the order is not repeated: index 2 with key 0 gives 2, 0, while
    // index 0, 2 stays as it is.
    if (std::none_of(ordem.begin(), ordem.end(), [&](const TermoOrdem& t) { return t.idx == k.idx; }))
      ordem.push_back(k);
  }
  // PostgreSQL puts blanks last unless told.
  forma_.ordemAsc = OrdemSql(ordem, true, postgres_);
  forma_.ordemDesc = OrdemSql(ordem, false, postgres_);
  // The buffered rows were read in the old order.
  EsquecerVizinhos();
}

void CursorTabela::LigarFiltro(std::vector<int> colunas) {
  filtro_.exprs.clear();
  for (int i : colunas) filtro_.exprs.push_back(Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(i)].nome));
  // Counts the leading order terms held constant by the filter; Tabela::MontarOrdem checks that
  // they match. The size is taken before `colunas` is moved away.
  forma_.fixos = colunas.size();
  filtro_.colunas = std::move(colunas);
}

// Leaves the buffers as they are, so the caller must follow with a jump such as Primeira, which
// clears them.
void CursorTabela::DefinirValoresDoFiltro(bool vazio, std::vector<QVariant> valores) {
  filtro_.vazio = vazio;
  filtro_.valores = std::move(valores);
}

std::vector<CursorTabela::Linha> CursorTabela::Rodar(const SqlComValores& sql) {
  return conexao_->interno().Rodar(sql.sql, sql.valores, false).linhas;
}

// Runs the queries in turn and joins their rows until `limite` is reached, so they must come
// nearest rows first. With a limit of 16, 10 rows from the first query leave room for 6 from the
// second, and later queries are not run.
std::vector<CursorTabela::Linha> CursorTabela::Relativas(int dir, const Linha& ref, bool inclusivo, int limite) {
  const auto limiteLinhas = static_cast<std::size_t>(limite);
  std::vector<Linha> linhas;
  for (const auto& sql : SqlVizinhas(forma_, filtro_, ref, dir, inclusivo, limite)) {
    auto r = Rodar(sql);
    if (linhas.empty()) {
      linhas = std::move(r);
    } else {
      for (auto& l : r) {
        if (linhas.size() == limiteLinhas) break;
        linhas.push_back(std::move(l));
      }
    }
    if (linhas.size() >= limiteLinhas) break;
  }
  return linhas;
}

void CursorTabela::EsquecerVizinhos() {
  adiante_.clear();
  atras_.clear();
  janela_ = kJanelaInicial;
  // Rows buffered from here on belong to this generation; Andar compares it to notice writes.
  geracao_ = conexao_->Geracao();
}

std::optional<CursorTabela::Linha> CursorTabela::Primeira() {
  EsquecerVizinhos();
  auto linhas = Rodar(SqlSelecao(forma_, filtro_, {}, 1, janela_));
  if (linhas.empty()) return std::nullopt;
  for (std::size_t i = 1; i < linhas.size(); ++i) adiante_.push_back(std::move(linhas[i]));
  return std::move(linhas[0]);
}

std::optional<CursorTabela::Linha> CursorTabela::Ultima() {
  EsquecerVizinhos();
  auto linhas = Rodar(SqlSelecao(forma_, filtro_, {}, -1, janela_));
  if (linhas.empty()) return std::nullopt;
  // Read backwards, so linhas[0] is the last row and the nearest neighbour stays at the front of
  // atras_.
  for (std::size_t i = 1; i < linhas.size(); ++i) atras_.push_back(std::move(linhas[i]));
  return std::move(linhas[0]);
}

bool CursorTabela::Andar(int dir, Linha& atual) {
  if (geracao_ != conexao_->Geracao()) EsquecerVizinhos();  // something was written: neighbours may be stale
  auto& frente = dir > 0 ? adiante_ : atras_;
  auto& tras = dir > 0 ? atras_ : adiante_;
  if (frente.empty()) {
    // `atual` is the reference for the query, so it is moved into a buffer only afterwards. A
    // failed step leaves it whole.
    auto linhas = Relativas(dir, atual, false, janela_);
    // Reads made here go 16, 32, 64 and so on up to 512, until EsquecerVizinhos resets the window.
    janela_ = std::min(janela_ * 2, kJanelaMaxima);
    if (linhas.empty()) return false;
    for (auto& l : linhas) frente.push_back(std::move(l));
  }
  // Both buffers keep the nearest row in front. At row 3 with 2, 1 behind and 4, 5 ahead, a step
  // forward leaves 3, 2, 1 behind, 4 current and 5 ahead.
  tras.push_front(std::move(atual));
  if (tras.size() > kVizinhosGuardados) tras.pop_back();
  atual = std::move(frente.front());
  frente.pop_front();
  return true;
}

std::optional<CursorTabela::Linha> CursorTabela::Vizinha(int dir, const Linha& ref, bool inclusivo) {
  auto r = Relativas(dir, ref, inclusivo, 1);
  if (r.empty()) return std::nullopt;
  return std::move(r[0]);
}

// The filter applies too, so a row that moved to another master is not found even though its key
// exists.
std::optional<CursorTabela::Linha> CursorTabela::PorChave(const Linha& linha) {
  auto r = Rodar(SqlSelecao(forma_, filtro_, CondicaoChave(forma_.chave, linha), 1, 1));
  if (r.empty()) return std::nullopt;
  return std::move(r[0]);
}

std::optional<CursorTabela::Linha> CursorTabela::PrimeiraQue(const std::vector<int>& colunas,
                                                            const std::vector<QVariant>& valores, bool isolar) {
  std::vector<QString> exprs;
  exprs.reserve(colunas.size());
  for (int i : colunas) exprs.push_back(Conexao::Impl::Aspas(est_->colunas[static_cast<std::size_t>(i)].nome));
  // `isolar` takes effect only on PostgreSQL. FindKey passes false because its columns lead the
  // order.
  auto r = Rodar(SqlBusca(forma_, filtro_, exprs, valores, isolar && postgres_));
  if (r.empty()) return std::nullopt;
  return std::move(r[0]);
}

// Counts the rows that pass the filter with a new query on each call.
std::int64_t CursorTabela::Contar() {
  SqlComValores sql = CondicaoFiltro(filtro_);
  sql.sql = QStringLiteral("SELECT COUNT(*) FROM ") + forma_.from + QStringLiteral(" WHERE ") + sql.sql;
  const auto r = Rodar(sql);
  return r.empty() ? 0 : r[0][0].toLongLong();
}

}  // namespace app
