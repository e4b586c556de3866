#include "app/Tabela.h"

#include <algorithm>
#include <deque>

#include "app/ConexaoInterna.h"
#include "nfe/Erro.h"

namespace app {
namespace {

constexpr int kJanelaInicial = 16;
constexpr int kJanelaMaxima = 512;
constexpr std::size_t kVizinhosGuardados = 1024;

}  // namespace

// The cursor over the open table. Rows are addressed by a row key (SQLite's
// rowid; on PostgreSQL the primary key, or ctid for a table without one) and
// ordered by the index fields followed by the key, so that the order is
// total and "the rows after this one" is one indexed range query (keyset).
struct Tabela::Cursor {
  struct Termo {
    QString expr;      // SQL expression of the column
    int idx = 0;       // position in the raw row
    bool anulavel = true;
    QString marcador;  // placeholder, with a cast where the engine needs one
  };

  std::shared_ptr<const EstruturaTabela> est;
  QString from;
  QString lista;
  int nColunas = 0;
  std::vector<Termo> chave;
  std::vector<Termo> ordem;
  std::size_t fixos = 0;  // leading order terms fixed by the master link
  int versao = -1;        // raw position of xmin (PostgreSQL)
  QString ordemAsc, ordemDesc;

  std::vector<int> colFiltro;
  std::vector<QVariant> valFiltro;
  std::vector<Valor> ultimoMestre;
  bool filtroVazio = false;
  bool sincronizado = false;

  std::deque<Linha> adiante, atras;  // neighbours, nearest first
  std::uint64_t geracao = 0;
  int janela = kJanelaInicial;
};

Tabela::Tabela(Conexao& conexao, std::string tabela, std::string nome)
    : ConjuntoDados(conexao, nome.empty() ? SemExtensao(tabela) : std::move(nome)), tabela_(SemExtensao(tabela)) {}

Tabela::~Tabela() = default;

void Tabela::SetTableName(std::string tabela) {
  if (Active()) throw nfe::Erro("Não é possível mudar a tabela de " + Name() + " aberta.");
  tabela_ = SemExtensao(tabela);
}

void Tabela::SetMasterSource(ConjuntoDados* mestre, std::string camposMestre) {
  if (Active()) throw nfe::Erro("Não é possível mudar o mestre de " + Name() + " aberta.");
  mestre_ = mestre;
  camposMestre_ = std::move(camposMestre);
}

// ---- SQL pieces ----------------------------------------------------------------

namespace {

// "expr = ?" that treats "" as blank: an empty text matches an empty or a
// null field, as the suite's blanks do.
QString Igual(const QString& expr, const QString& marcador, const QVariant& valor, std::vector<QVariant>& p) {
  if (!valor.isValid() || valor.isNull()) return expr + QStringLiteral(" IS NULL");
  if (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()) {
    p.push_back(valor);
    return QLatin1Char('(') + expr + QStringLiteral(" = ") + marcador + QStringLiteral(" OR ") + expr +
           QStringLiteral(" IS NULL)");
  }
  p.push_back(valor);
  return expr + QStringLiteral(" = ") + marcador;
}

}  // namespace

QString Tabela::FiltroSql(std::vector<QVariant>& p) const {
  const Cursor& c = *cursor_;
  if (c.filtroVazio) return QStringLiteral("1=0");
  QString r;
  for (std::size_t i = 0; i < c.colFiltro.size(); ++i) {
    if (!r.isEmpty()) r += QStringLiteral(" AND ");
    const auto& col = c.est->colunas[static_cast<std::size_t>(c.colFiltro[i])];
    r += Igual(Conexao::Impl::Aspas(col.nome), QStringLiteral("?"), c.valFiltro[i], p);
  }
  return r.isEmpty() ? QStringLiteral("1=1") : r;
}

QString Tabela::ChaveSql(const Linha& linha, std::vector<QVariant>& p) const {
  QString r;
  for (const auto& t : cursor_->chave) {
    if (!r.isEmpty()) r += QStringLiteral(" AND ");
    r += t.expr + QStringLiteral(" = ") + t.marcador;
    p.push_back(linha[static_cast<std::size_t>(t.idx)]);
  }
  return r;
}

std::vector<Tabela::Linha> Tabela::Selecionar(const QString& condicao, const std::vector<QVariant>& pc, int dir,
                                              int limite) {
  Cursor& c = *cursor_;
  std::vector<QVariant> p;
  QString sql = QStringLiteral("SELECT ") + c.lista + QStringLiteral(" FROM ") + c.from + QStringLiteral(" WHERE ") +
                FiltroSql(p);
  if (!condicao.isEmpty()) {
    sql += QStringLiteral(" AND (") + condicao + QLatin1Char(')');
    p.insert(p.end(), pc.begin(), pc.end());
  }
  sql += dir >= 0 ? c.ordemAsc : c.ordemDesc;
  sql += QStringLiteral(" LIMIT ") + QString::number(limite);
  return conexao().interno().Rodar(sql, p, false).linhas;
}

// The rows after (dir > 0) or before (dir < 0) `ref` in the dataset's order,
// nearest first; `inclusivo` takes `ref`'s own position too. Blanks sort
// first. The leading order field gets a plain range condition, so that the
// engine walks its index from `ref` on instead of from the start.
std::vector<Tabela::Linha> Tabela::Relativas(int dir, const Linha& ref, bool inclusivo, int limite) {
  Cursor& c = *cursor_;
  const std::vector<Cursor::Termo> t(c.ordem.begin() + static_cast<std::ptrdiff_t>(c.fixos), c.ordem.end());
  if (t.empty()) return {};
  auto nulo = [&](const Cursor::Termo& x) {
    const QVariant& v = ref[static_cast<std::size_t>(x.idx)];
    return !v.isValid() || v.isNull();
  };
  std::function<QString(std::size_t, std::vector<QVariant>&)> resto = [&](std::size_t i, std::vector<QVariant>& p) {
    if (i == t.size()) return inclusivo ? QStringLiteral("1=1") : QStringLiteral("1=0");
    const auto& x = t[i];
    const QVariant& v = ref[static_cast<std::size_t>(x.idx)];
    if (dir > 0) {
      if (nulo(x)) {
        const QString depois = resto(i + 1, p);
        return QLatin1Char('(') + x.expr + QStringLiteral(" IS NOT NULL OR (") + x.expr + QStringLiteral(" IS NULL AND ") +
               depois + QStringLiteral("))");
      }
      p.push_back(v);
      p.push_back(v);
      const QString depois = resto(i + 1, p);
      return QLatin1Char('(') + x.expr + QStringLiteral(" > ") + x.marcador + QStringLiteral(" OR (") + x.expr +
             QStringLiteral(" = ") + x.marcador + QStringLiteral(" AND ") + depois + QStringLiteral("))");
    }
    if (nulo(x)) return QLatin1Char('(') + x.expr + QStringLiteral(" IS NULL AND ") + resto(i + 1, p) + QLatin1Char(')');
    p.push_back(v);
    p.push_back(v);
    const QString depois = resto(i + 1, p);
    return QLatin1Char('(') + x.expr + QStringLiteral(" < ") + x.marcador +
           (x.anulavel ? QStringLiteral(" OR ") + x.expr + QStringLiteral(" IS NULL") : QString()) +
           QStringLiteral(" OR (") + x.expr + QStringLiteral(" = ") + x.marcador + QStringLiteral(" AND ") + depois +
           QStringLiteral("))");
  };

  const auto& t1 = t[0];
  std::vector<QVariant> p;
  std::vector<Linha> linhas;
  if (nulo(t1)) {
    const QString cond = t1.expr + QStringLiteral(" IS NULL AND ") + resto(1, p);
    linhas = Selecionar(cond, p, dir, limite);
    if (dir > 0 && static_cast<int>(linhas.size()) < limite) {
      auto mais = Selecionar(t1.expr + QStringLiteral(" IS NOT NULL"), {}, dir,
                             limite - static_cast<int>(linhas.size()));
      linhas.insert(linhas.end(), mais.begin(), mais.end());
    }
    return linhas;
  }
  const QVariant& v1 = ref[static_cast<std::size_t>(t1.idx)];
  p = {v1, v1, v1};
  const QString depois = resto(1, p);
  const QString cond = t1.expr + (dir > 0 ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + t1.marcador +
                       QStringLiteral(" AND (") + t1.expr + (dir > 0 ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
                       t1.marcador + QStringLiteral(" OR (") + t1.expr + QStringLiteral(" = ") + t1.marcador +
                       QStringLiteral(" AND ") + depois + QStringLiteral("))");
  linhas = Selecionar(cond, p, dir, limite);
  if (dir < 0 && t1.anulavel && static_cast<int>(linhas.size()) < limite) {
    auto mais = Selecionar(t1.expr + QStringLiteral(" IS NULL"), {}, dir, limite - static_cast<int>(linhas.size()));
    linhas.insert(linhas.end(), mais.begin(), mais.end());
  }
  return linhas;
}

std::optional<Tabela::Linha> Tabela::PorChave(const Linha& linha) {
  std::vector<QVariant> p;
  const QString cond = ChaveSql(linha, p);
  auto r = Selecionar(cond, p, 1, 1);
  if (r.empty()) return std::nullopt;
  return std::move(r[0]);
}

void Tabela::Mostrar(Linha linha) {
  linha_ = std::move(linha);
  temLinha_ = true;
  frescaTransacao_ = 0;
}

void Tabela::MarcarFresca() {
  const auto& impl = conexao().interno();
  frescaTransacao_ = impl.transacao ? impl.serialTransacao : 0;
  frescaMarca_ = impl.MarcaDaTabela(cursor_->est->nome);
}

bool Tabela::Fresca() const {
  const auto& impl = conexao().interno();
  return temLinha_ && cursor_ && impl.transacao && frescaTransacao_ == impl.serialTransacao &&
         frescaMarca_ == impl.MarcaDaTabela(cursor_->est->nome);
}

bool Tabela::LinhaAtualPelaChave(const std::vector<int>& colunas, const std::vector<QVariant>& valores) const {
  const auto& pk = cursor_->est->chavePrimaria;
  if (pk.empty() || colunas.size() != pk.size() || valores.size() != colunas.size()) return false;
  for (int k : pk)
    if (std::find(colunas.begin(), colunas.end(), k) == colunas.end()) return false;
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    const QVariant& atual = linha_[static_cast<std::size_t>(colunas[i])];
    const QVariant& procurado = valores[i];
    // Only plainly equal values count; anything doubtful is searched.
    if (atual.isNull() || procurado.isNull() || atual.toString() != procurado.toString()) return false;
  }
  return true;
}

void Tabela::EsquecerVizinhos() {
  cursor_->adiante.clear();
  cursor_->atras.clear();
  cursor_->janela = kJanelaInicial;
  cursor_->geracao = conexao().Geracao();
}

// Makes the first row at or after `ref` current, else the last, else none.
void Tabela::PosicionarEm(const Linha& ref) {
  EsquecerVizinhos();
  auto r = Relativas(1, ref, true, 1);
  if (!r.empty()) {
    Mostrar(std::move(r[0]));
    eof_ = bof_ = false;
    return;
  }
  IrUltimo();
}

// ---- structure -------------------------------------------------------------------

void Tabela::MontarOrdem() {
  Cursor& c = *cursor_;
  const bool pg = conexao().motor() == Motor::PostgreSQL;
  c.ordem.clear();
  std::vector<std::string> campos = SepararCampos(indice_);
  if (campos.empty())
    for (int i : c.est->chavePrimaria) campos.push_back(c.est->colunas[static_cast<std::size_t>(i)].nome);
  for (const auto& nome : campos) {
    const int i = c.est->Coluna(nome);
    if (i < 0) throw nfe::Erro("Campo '" + nome + "' não encontrado em " + Name() + ".");
    const auto& col = c.est->colunas[static_cast<std::size_t>(i)];
    c.ordem.push_back({Conexao::Impl::Aspas(col.nome), i, col.anulavel, QStringLiteral("?")});
  }
  for (const auto& k : c.chave) {
    if (std::none_of(c.ordem.begin(), c.ordem.end(), [&](const Cursor::Termo& t) { return t.idx == k.idx; }))
      c.ordem.push_back(k);
  }
  // Blanks first on both engines (Postgres puts them last unless told).
  auto montar = [&](bool asc) {
    QString r = QStringLiteral(" ORDER BY ");
    for (std::size_t i = 0; i < c.ordem.size(); ++i) {
      if (i) r += QStringLiteral(", ");
      r += QString::number(c.ordem[i].idx + 1);
      r += asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
      if (pg && c.ordem[i].anulavel) r += asc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    }
    return r;
  };
  c.ordemAsc = montar(true);
  c.ordemDesc = montar(false);
  if (c.fixos > 0) {
    for (std::size_t i = 0; i < c.fixos; ++i)
      if (i >= c.ordem.size() || c.ordem[i].idx != c.colFiltro[i])
        throw nfe::Erro("Os campos de ligação de " + Name() + " com o mestre devem abrir IndexFieldNames.");
  }
}

void Tabela::AbrirCursor() {
  if (tabela_.empty()) throw nfe::Erro("Nenhuma tabela informada para " + Name() + ".");
  auto& impl = conexao().interno();
  auto c = std::make_unique<Cursor>();
  c->est = impl.Estrutura(tabela_);
  std::vector<std::string> nomes;
  for (const auto& col : c->est->colunas) nomes.push_back(col.nome);
  VerificarLeiaute(tabela_, nomes);

  const bool pg = conexao().motor() == Motor::PostgreSQL;
  c->from = Conexao::Impl::Aspas(c->est->nome);
  c->nColunas = static_cast<int>(c->est->colunas.size());
  for (const auto& col : c->est->colunas) {
    if (!c->lista.isEmpty()) c->lista += QStringLiteral(", ");
    c->lista += Conexao::Impl::Aspas(col.nome);
  }
  int extra = c->nColunas;
  if (!pg) {
    c->lista += QStringLiteral(", rowid");
    c->chave.push_back({QStringLiteral("rowid"), extra++, false, QStringLiteral("?")});
  } else {
    if (c->est->chavePrimaria.empty()) {
      c->lista += QStringLiteral(", ctid");
      c->chave.push_back({QStringLiteral("ctid"), extra++, false, QStringLiteral("CAST(? AS tid)")});
    } else {
      for (int i : c->est->chavePrimaria)
        c->chave.push_back({Conexao::Impl::Aspas(c->est->colunas[static_cast<std::size_t>(i)].nome), i, false,
                            QStringLiteral("?")});
    }
    c->lista += QStringLiteral(", CAST(xmin AS text)");
    c->versao = extra++;
  }
  cursor_ = std::move(c);
  try {
    if (mestre_) {
      const auto camposMestre = SepararCampos(camposMestre_);
      const auto indice = SepararCampos(indice_);
      if (indice.size() < camposMestre.size())
        throw nfe::Erro("Os campos de ligação de " + Name() + " com o mestre devem abrir IndexFieldNames.");
      for (std::size_t i = 0; i < camposMestre.size(); ++i) {
        const int col = cursor_->est->Coluna(indice[i]);
        if (col < 0) throw nfe::Erro("Campo '" + indice[i] + "' não encontrado em " + Name() + ".");
        cursor_->colFiltro.push_back(col);
      }
      cursor_->fixos = camposMestre.size();
    }
    MontarOrdem();
    for (std::size_t i = 0; i < cursor_->est->colunas.size(); ++i) {
      const auto& col = cursor_->est->colunas[i];
      DefCampo d;
      d.nome = col.nome;
      d.tipo = col.tipo;
      d.tamanho = col.tipo == TipoCampo::Texto ? col.tamanho : 0;
      d.coluna = static_cast<int>(i);
      AdicionarColuna(std::move(d));
    }
    colunasBrutas_ = extra;
    AtualizarFiltro();
    IrPrimeiro();
  } catch (...) {
    cursor_.reset();
    LimparCampos();
    throw;
  }
}

void Tabela::FecharCursor() { cursor_.reset(); }

void Tabela::SetIndexFieldNames(std::string campos) {
  if (campos == indice_) return;
  if (!Active()) {
    indice_ = std::move(campos);
    return;
  }
  ConfirmarPendente();
  const std::string antigo = indice_;
  indice_ = std::move(campos);
  try {
    MontarOrdem();
  } catch (...) {
    indice_ = antigo;
    MontarOrdem();
    throw;
  }
  EsquecerVizinhos();
  if (temLinha_) eof_ = bof_ = false;
  Notificar(EventoConjunto::LinhaMudou);
}

// ---- master link ----------------------------------------------------------------

bool Tabela::AtualizarFiltro() {
  Cursor& c = *cursor_;
  if (!mestre_) return false;
  std::vector<Valor> atuais;
  bool vazio = !mestre_->Active() || mestre_->IsEmpty();
  if (!vazio)
    for (const auto& f : SepararCampos(camposMestre_)) atuais.push_back(mestre_->FieldByName(f).AsValor());
  if (c.sincronizado && vazio == c.filtroVazio && atuais == c.ultimoMestre) return false;
  std::vector<QVariant> brutos;
  if (!vazio) {
    for (std::size_t i = 0; i < c.colFiltro.size(); ++i) {
      for (const auto& d : campos_)
        if (d.coluna == c.colFiltro[i]) brutos.push_back(ParaBruto(atuais[i], d));
    }
  }
  c.filtroVazio = vazio;
  c.ultimoMestre = std::move(atuais);
  c.valFiltro = std::move(brutos);
  c.sincronizado = true;
  return true;
}

void Tabela::Sincronizar() {
  if (!mestre_ || !cursor_) return;
  // A row being edited stays; the detail catches up once it is stored.
  if (estado_ == EstadoConjunto::Editando || estado_ == EstadoConjunto::Inserindo) return;
  if (AtualizarFiltro()) {
    IrPrimeiro();
    Notificar(EventoConjunto::LinhaMudou);
  }
}

void Tabela::PrepararInclusao(Linha& nova) {
  const Cursor& c = *cursor_;
  if (c.filtroVazio) return;
  for (std::size_t i = 0; i < c.colFiltro.size() && i < c.valFiltro.size(); ++i)
    nova[static_cast<std::size_t>(c.colFiltro[i])] = c.valFiltro[i];
}

// ---- moving ----------------------------------------------------------------------

void Tabela::IrPrimeiro() {
  EsquecerVizinhos();
  auto linhas = Selecionar({}, {}, 1, cursor_->janela);
  if (linhas.empty()) {
    temLinha_ = false;
    linha_.clear();
    eof_ = bof_ = true;
    return;
  }
  Mostrar(std::move(linhas[0]));
  for (std::size_t i = 1; i < linhas.size(); ++i) cursor_->adiante.push_back(std::move(linhas[i]));
  eof_ = false;
  bof_ = true;
}

void Tabela::IrUltimo() {
  EsquecerVizinhos();
  auto linhas = Selecionar({}, {}, -1, cursor_->janela);
  if (linhas.empty()) {
    temLinha_ = false;
    linha_.clear();
    eof_ = bof_ = true;
    return;
  }
  Mostrar(std::move(linhas[0]));
  for (std::size_t i = 1; i < linhas.size(); ++i) cursor_->atras.push_back(std::move(linhas[i]));
  eof_ = true;
  bof_ = false;
}

bool Tabela::Andar(int dir) {
  Cursor& c = *cursor_;
  if (c.geracao != conexao().Geracao()) EsquecerVizinhos();  // something was written: neighbours may be stale
  auto& frente = dir > 0 ? c.adiante : c.atras;
  auto& tras = dir > 0 ? c.atras : c.adiante;
  if (frente.empty()) {
    auto linhas = Relativas(dir, linha_, false, c.janela);
    c.janela = std::min(c.janela * 2, kJanelaMaxima);
    if (linhas.empty()) return false;
    for (auto& l : linhas) frente.push_back(std::move(l));
  }
  tras.push_front(std::move(linha_));
  if (tras.size() > kVizinhosGuardados) tras.pop_back();
  Mostrar(std::move(frente.front()));
  frente.pop_front();
  return true;
}

bool Tabela::IrProximo() { return Andar(1); }
bool Tabela::IrAnterior() { return Andar(-1); }

// ---- searching -------------------------------------------------------------------

std::optional<Tabela::Linha> Tabela::PrimeiraQue(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                                 bool isolar) {
  Cursor& c = *cursor_;
  std::vector<QVariant> p;
  QString cond;
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    if (!cond.isEmpty()) cond += QStringLiteral(" AND ");
    cond += Igual(Conexao::Impl::Aspas(c.est->colunas[static_cast<std::size_t>(colunas[i])].nome),
                  QStringLiteral("?"), valores[i], p);
  }
  if (isolar && conexao().motor() == Motor::PostgreSQL) {
    // The inner query (an optimisation fence) is planned on its own, so the
    // search always runs on the index of the searched fields: walking the
    // order's index until a match turns up could read the whole table when
    // nothing matches.
    std::vector<QVariant> todos;
    QString sql = QStringLiteral("SELECT * FROM (SELECT ") + c.lista + QStringLiteral(" FROM ") + c.from +
                  QStringLiteral(" WHERE ") + FiltroSql(todos) + QStringLiteral(" AND (") + cond +
                  QStringLiteral(") OFFSET 0) s") + c.ordemAsc + QStringLiteral(" LIMIT 1");
    todos.insert(todos.end(), p.begin(), p.end());
    auto r = conexao().interno().Rodar(sql, todos, false).linhas;
    if (r.empty()) return std::nullopt;
    return std::move(r[0]);
  }
  auto r = Selecionar(cond, p, 1, 1);
  if (r.empty()) return std::nullopt;
  return std::move(r[0]);
}

bool Tabela::LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) {
  if (Fresca() && LinhaAtualPelaChave(colunas, valores)) return true;
  auto r = PrimeiraQue(colunas, valores, true);
  if (!r) return false;
  EsquecerVizinhos();
  Mostrar(std::move(*r));
  MarcarFresca();
  return true;
}

std::optional<QVariant> Tabela::BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                            int colunaResultado) {
  auto r = PrimeiraQue(colunas, valores, true);
  if (!r) return std::nullopt;
  return (*r)[static_cast<std::size_t>(colunaResultado)];
}

bool Tabela::FindKey(const std::vector<Valor>& valores) {
  ExigirAtivo();
  ConfirmarPendente();
  Sincronizar();
  const Cursor& c = *cursor_;
  std::size_t chaves = SepararCampos(indice_).size();
  if (chaves == 0) chaves = c.est->chavePrimaria.size();
  if (chaves == 0) throw nfe::Erro("A tabela " + tabela_ + " não tem índice para FindKey.");
  if (valores.empty() || valores.size() > chaves)
    throw nfe::Erro("FindKey em " + Name() + " recebeu " + std::to_string(valores.size()) + " valores para " +
                    std::to_string(chaves) + " campos do índice.");
  std::vector<int> colunas;
  std::vector<QVariant> brutos;
  for (std::size_t i = 0; i < valores.size(); ++i) {
    const int col = c.ordem[i].idx;
    colunas.push_back(col);
    for (const auto& d : campos_)
      if (d.coluna == col) brutos.push_back(ParaBruto(valores[i], d));
  }
  if (Fresca() && LinhaAtualPelaChave(colunas, brutos)) {
    eof_ = bof_ = false;
    Notificar(EventoConjunto::LinhaMudou);
    return true;
  }
  // The leading fields of the order: the order's own index serves it.
  auto r = PrimeiraQue(colunas, brutos, false);
  if (!r) return false;
  EsquecerVizinhos();
  Mostrar(std::move(*r));
  MarcarFresca();
  eof_ = bof_ = false;
  Notificar(EventoConjunto::LinhaMudou);
  return true;
}

void Tabela::Recarregar() {
  EsquecerVizinhos();
  if (!temLinha_) {
    IrPrimeiro();
    return;
  }
  if (auto r = PorChave(linha_)) {
    Mostrar(std::move(*r));
    MarcarFresca();
    return;
  }
  const Linha antiga = linha_;
  PosicionarEm(antiga);
}

std::int64_t Tabela::Contar() {
  std::vector<QVariant> p;
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + cursor_->from + QStringLiteral(" WHERE ") + FiltroSql(p);
  const auto r = conexao().interno().Rodar(sql, p, false);
  return r.linhas.empty() ? 0 : r.linhas[0][0].toLongLong();
}

// ---- writing ---------------------------------------------------------------------

// The row is written only if it still holds what was read: on PostgreSQL its
// version (xmin) must be unchanged; on SQLite, which keeps no row version,
// every column must still hold the value read.
QString Tabela::VersaoSql(const Linha& original, std::vector<QVariant>& p) const {
  const Cursor& c = *cursor_;
  if (c.versao >= 0) {
    p.push_back(original[static_cast<std::size_t>(c.versao)]);
    return QStringLiteral(" AND xmin = CAST(? AS xid)");
  }
  QString r;
  for (int i = 0; i < c.nColunas; ++i) {
    r += QStringLiteral(" AND ") + Conexao::Impl::Aspas(c.est->colunas[static_cast<std::size_t>(i)].nome) +
         QStringLiteral(" IS ?");
    p.push_back(original[static_cast<std::size_t>(i)]);
  }
  return r;
}

void Tabela::PrepararEdicao() {
  if (Fresca()) return;
  // Start from what the database holds now, as another workstation may have
  // changed the row since it was shown.
  auto r = PorChave(linha_);
  if (!r) throw ErroRegistroAlterado();
  Mostrar(std::move(*r));
  MarcarFresca();
}

void Tabela::AposGravar(Linha gravada) {
  EsquecerVizinhos();
  if (!mestre_) {
    Mostrar(std::move(gravada));
    MarcarFresca();
    eof_ = bof_ = false;
    return;
  }
  const Cursor& c = *cursor_;
  bool dosMestres = !c.filtroVazio && c.colFiltro.size() == c.valFiltro.size();
  for (std::size_t i = 0; dosMestres && i < c.colFiltro.size(); ++i) {
    const QVariant& v = gravada[static_cast<std::size_t>(c.colFiltro[i])];
    dosMestres = !v.isNull() && !c.valFiltro[i].isNull() && v.toString() == c.valFiltro[i].toString();
  }
  if (dosMestres) {
    // Still one of the master's rows: no need to look for it.
    Mostrar(std::move(gravada));
    MarcarFresca();
    eof_ = bof_ = false;
    return;
  }
  PosicionarEm(gravada);  // the row may have left the master's rows
}

void Tabela::GravarAlteracao(const Linha& original, const Linha& nova, const std::vector<bool>& alterados) {
  Cursor& c = *cursor_;
  std::vector<QVariant> p;
  QString sets;
  for (int i = 0; i < c.nColunas; ++i) {
    if (!alterados[static_cast<std::size_t>(i)]) continue;
    if (!sets.isEmpty()) sets += QStringLiteral(", ");
    sets += Conexao::Impl::Aspas(c.est->colunas[static_cast<std::size_t>(i)].nome) + QStringLiteral(" = ?");
    p.push_back(nova[static_cast<std::size_t>(i)]);
  }
  // Parameters go in text order: the key, then the version check.
  const QString chave = ChaveSql(original, p);
  const QString versao = VersaoSql(original, p);
  const QString sql = QStringLiteral("UPDATE ") + c.from + QStringLiteral(" SET ") + sets + QStringLiteral(" WHERE ") +
                      chave + versao + QStringLiteral(" RETURNING ") + c.lista;
  auto r = conexao().interno().Rodar(sql, p, true, &c.est->nome);
  if (r.linhas.empty()) throw ErroRegistroAlterado();
  AposGravar(std::move(r.linhas[0]));
}

void Tabela::GravarInclusao(const Linha& nova, const std::vector<bool>&) {
  Cursor& c = *cursor_;
  std::vector<QVariant> p;
  QString colunas, marcas;
  for (int i = 0; i < c.nColunas; ++i) {
    const QVariant& v = nova[static_cast<std::size_t>(i)];
    if (!v.isValid() || v.isNull()) continue;  // the database's default (an autoinc numbers itself)
    if (!colunas.isEmpty()) {
      colunas += QStringLiteral(", ");
      marcas += QStringLiteral(", ");
    }
    colunas += Conexao::Impl::Aspas(c.est->colunas[static_cast<std::size_t>(i)].nome);
    marcas += QLatin1Char('?');
    p.push_back(v);
  }
  QString sql = QStringLiteral("INSERT INTO ") + c.from;
  sql += colunas.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                           : QStringLiteral(" (") + colunas + QStringLiteral(") VALUES (") + marcas + QLatin1Char(')');
  sql += QStringLiteral(" RETURNING ") + c.lista;
  auto r = conexao().interno().Rodar(sql, p, true, &c.est->nome);
  if (r.linhas.empty()) throw nfe::Erro("O banco de dados não devolveu o registro incluído em " + Name() + ".");
  AposGravar(std::move(r.linhas[0]));
}

void Tabela::ExcluirLinha() {
  Cursor& c = *cursor_;
  std::vector<QVariant> p;
  const QString chave = ChaveSql(linha_, p);
  const QString versao = VersaoSql(linha_, p);
  const QString sql = QStringLiteral("DELETE FROM ") + c.from + QStringLiteral(" WHERE ") + chave + versao;
  const auto r = conexao().interno().Rodar(sql, p, true, &c.est->nome);
  if (r.afetadas == 0) throw ErroRegistroAlterado();
  EsquecerVizinhos();
  const Linha apagada = std::move(linha_);
  auto depois = Relativas(1, apagada, false, 1);
  if (!depois.empty()) {
    Mostrar(std::move(depois[0]));
    eof_ = bof_ = false;
    return;
  }
  auto antes = Relativas(-1, apagada, false, 1);
  if (!antes.empty()) {
    Mostrar(std::move(antes[0]));
    eof_ = true;
    bof_ = false;
    return;
  }
  temLinha_ = false;
  linha_.clear();
  eof_ = bof_ = true;
}

void Tabela::EmptyTable() {
  if (!Active()) {
    const auto est = conexao().interno().Estrutura(tabela_);
    conexao().interno().Rodar(QStringLiteral("DELETE FROM ") + Conexao::Impl::Aspas(est->nome), {}, true, &est->nome);
    return;
  }
  Cancel();
  Sincronizar();
  std::vector<QVariant> p;
  const QString sql = QStringLiteral("DELETE FROM ") + cursor_->from + QStringLiteral(" WHERE ") + FiltroSql(p);
  conexao().interno().Rodar(sql, p, true, &cursor_->est->nome);
  IrPrimeiro();
  Notificar(EventoConjunto::LinhaMudou);
}

}  // namespace app
