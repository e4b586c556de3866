/*
 * Shows one table as a dataset with a single current row, linha_, while a CursorTabela that exists
 * only while the table is open builds and runs the queries that read rows. Moves and searches ask
 * the cursor for a row, put it in linha_ through Mostrar and then set the position. Writes run
 * their own SQL, guarded by the row key and a version check, and take back the stored row to show.
 * A detail also turns its master's current values into the cursor's filter, which has to be
 * current before rows are read. fresca_ records whether linha_ came from a recent direct read,
 * which lets some searches and edits skip a query.
 */
#include "app/Tabela.h"

#include <algorithm>

#include "app/ConexaoInterna.h"
#include "app/TabelaCursor.h"
#include "nfe/Erro.h"

namespace app {

// The base is built first and may need `tabela` for the name, so `tabela` is passed on without
// being moved. An empty `nome` makes the table name without its extension the dataset's name.
Tabela::Tabela(Conexao& conexao, std::string tabela, std::string nome)
    : ConjuntoDados(conexao, nome.empty() ? SemExtensao(tabela) : std::move(nome)),
      tabela_(SemExtensao(tabela)),
      fresca_(conexao) {}

// Defined here because the header only declares CursorTabela, and unique_ptr needs the whole type
// to delete it.
Tabela::~Tabela() = default;

void Tabela::SetTableName(std::string tabela) {
  if (Active()) throw nfe::Erro("Não é possível mudar a tabela de " + Name() + " aberta.");
  tabela_ = SemExtensao(tabela);
}

// Only the pointer is kept, so the master must outlive the link. The fields are checked against
// the index later, in AbrirCursor.
void Tabela::SetMasterSource(ConjuntoDados* mestre, std::string camposMestre) {
  if (Active()) throw nfe::Erro("Não é possível mudar o mestre de " + Name() + " aberta.");
  mestre_ = mestre;
  camposMestre_ = std::move(camposMestre);
}

// ---- the current row ---------------------------------------------------------------

void Tabela::Mostrar(Linha linha) {
  // Sets only a general position and drops the fresh mark. Callers that know more must call
  // DefinirPosicao and MarcarFresca after this, not before, or their settings are lost.
  linha_ = std::move(linha);
  DefinirPosicao(Posicao::NaLinha);
  fresca_.Esquecer();
}

void Tabela::MarcarFresca() { fresca_.Marcar(cursor_->Estrutura().nome); }

bool Tabela::Fresca() const { return TemLinha() && cursor_ && fresca_.Fresca(cursor_->Estrutura().nome); }

// Reads linha_ without checking that there is a row, so callers test Fresca() first.
bool Tabela::LinhaAtualPelaChave(const std::vector<int>& colunas, const std::vector<QVariant>& valores) const {
  const auto& pk = cursor_->Estrutura().chavePrimaria;
  if (pk.empty() || colunas.size() != pk.size() || valores.size() != colunas.size()) return false;
  // With equal sizes, finding each key column in `colunas` proves both hold the same columns in
  // some order. For the key (0, 1), columns (1, 0) pass, while (0, 0) fail because 1 is missing.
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

// Makes the first row at or after `ref` current, else the last, else none.
void Tabela::PosicionarEm(const Linha& ref) {
  // The buffered neighbours surround the old row, so they go before the jump. The search includes
  // `ref` itself: a row still stored in the same place is found again.
  cursor_->EsquecerVizinhos();
  if (auto r = cursor_->Vizinha(1, ref, true)) {
    Mostrar(std::move(*r));
    DefinirPosicao(Posicao::NoMeio);
    return;
  }
  IrUltimo();
}

// ---- structure -------------------------------------------------------------------

void Tabela::MontarOrdem() {
  // Turns the names in indice_ into column numbers for the cursor. An empty list makes the cursor
  // order by the primary key.
  const auto& est = cursor_->Estrutura();
  std::vector<int> colunas;
  for (const auto& nome : SepararCampos(indice_)) {
    const int i = est.Coluna(nome);
    if (i < 0) throw nfe::Erro("Campo '" + nome + "' não encontrado em " + Name() + ".");
    colunas.push_back(i);
  }
  cursor_->DefinirOrdem(colunas);
  // The linked columns must open the order, in the same sequence. Links (2, 5) accept an order of
  // 2, 5, 0 but refuse 5, 2, 0. The check comes after DefinirOrdem, so when it throws the cursor
  // already holds the refused order and the caller has to undo it.
  const auto& ordem = cursor_->Forma().ordem;
  const auto& ligados = cursor_->Filtro().colunas;
  for (std::size_t i = 0; i < ligados.size(); ++i)
    if (i >= ordem.size() || ordem[i].idx != ligados[i])
      throw nfe::Erro("Os campos de ligação de " + Name() + " com o mestre devem abrir IndexFieldNames.");
}

// The steps depend on each other: the link is set before MontarOrdem, which checks it; the fields
// exist before AtualizarFiltro, which converts values through them; and the filter is filled
// before the first row is read.
void Tabela::AbrirCursor() {
  if (tabela_.empty()) throw nfe::Erro("Nenhuma tabela informada para " + Name() + ".");
  auto est = conexao().interno().Estrutura(tabela_);
  std::vector<std::string> nomes;
  for (const auto& col : est->colunas) nomes.push_back(col.nome);
  VerificarLeiaute(tabela_, nomes);

  cursor_ = std::make_unique<CursorTabela>(conexao(), est);
  // Forgets the values of an earlier opening. Otherwise AtualizarFiltro could find the master
  // unchanged and leave the new cursor's filter without values.
  ultimoMestre_.clear();
  sincronizado_ = false;
  try {
    if (mestre_) {
      const auto camposMestre = SepararCampos(camposMestre_);
      const auto indice = SepararCampos(indice_);
      // The loop below reads indice[i] for each master field, so the index needs at least as many
      // names.
      if (indice.size() < camposMestre.size())
        throw nfe::Erro("Os campos de ligação de " + Name() + " com o mestre devem abrir IndexFieldNames.");
      std::vector<int> ligados;
      // Fields pair up by position, not by name. Master fields "A;B" with index "X;Y;Z" link X to
      // A and Y to B, and Z only orders the rows.
      for (std::size_t i = 0; i < camposMestre.size(); ++i) {
        const int col = est->Coluna(indice[i]);
        if (col < 0) throw nfe::Erro("Campo '" + indice[i] + "' não encontrado em " + Name() + ".");
        ligados.push_back(col);
      }
      cursor_->LigarFiltro(std::move(ligados));
    }
    MontarOrdem();
    for (std::size_t i = 0; i < est->colunas.size(); ++i) {
      const auto& col = est->colunas[i];
      DefCampo d;
      d.nome = col.nome;
      d.tipo = col.tipo;
      d.tamanho = col.tipo == TipoCampo::Texto ? col.tamanho : 0;
      // The column number ties the field to its place in the raw row; AtualizarFiltro and FindKey
      // use it to find the field that converts a value.
      d.coluna = static_cast<int>(i);
      AdicionarColuna(std::move(d));
    }
    // Raw rows are wider than the table, as the cursor appends row key or version columns after
    // the table's own.
    colunasBrutas_ = cursor_->ColunasBrutas();
    AtualizarFiltro();
    IrPrimeiro();
  } catch (...) {
    // A failed opening drops the cursor and the fields already added, so a later attempt starts
    // from nothing.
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
  // Pending changes are dealt with while indice_ and the cursor's order still agree.
  ConfirmarPendente();
  const std::string antigo = indice_;
  indice_ = std::move(campos);
  try {
    MontarOrdem();
  } catch (...) {
    // The old order was accepted before, so building it again puts the cursor back in step with
    // indice_ before the error goes on.
    indice_ = antigo;
    MontarOrdem();
    throw;
  }
  // The row stays but its place in the new order is unknown, so an earlier mark as first or last
  // no longer holds.
  if (TemLinha()) DefinirPosicao(Posicao::NoMeio);
  Notificar(EventoConjunto::LinhaMudou);
}

// ---- master link ----------------------------------------------------------------

bool Tabela::AtualizarFiltro() {
  // Returns true only when the filter was set again, which tells the caller that the current row
  // may no longer belong. A closed or empty master gives an empty filter, not an unfiltered table.
  if (!mestre_) return false;
  std::vector<Valor> atuais;
  const bool vazio = !mestre_->Active() || mestre_->IsEmpty();
  if (!vazio)
    for (const auto& f : SepararCampos(camposMestre_)) atuais.push_back(mestre_->FieldByName(f).AsValor());
  // Avoids a new query when the master was notified but its link values are the same. If they go
  // from 7 to 8 the lists differ and the filter is replaced.
  if (sincronizado_ && vazio == cursor_->Filtro().vazio && atuais == ultimoMestre_) return false;
  std::vector<QVariant> brutos;
  if (!vazio) {
    const auto& ligados = cursor_->Filtro().colunas;
    // atuais[i] belongs to ligados[i]. Each value is converted by the detail's field definition,
    // since it is compared with the detail's column.
    for (std::size_t i = 0; i < ligados.size(); ++i) {
      for (const auto& d : campos_)
        if (d.coluna == ligados[i]) brutos.push_back(ParaBruto(atuais[i], d));
    }
  }
  cursor_->DefinirValoresDoFiltro(vazio, std::move(brutos));
  // Recorded only after the filter is set: if a conversion throws, the next call still sees a
  // difference and tries again.
  ultimoMestre_ = std::move(atuais);
  sincronizado_ = true;
  return true;
}

void Tabela::Sincronizar() {
  if (!mestre_ || !cursor_) return;
  // A row being edited stays; the detail catches up once it is stored.
  if (estado_ == EstadoConjunto::Editando || estado_ == EstadoConjunto::Inserindo) return;
  if (AtualizarFiltro()) {
    // The old row belonged to the previous master values, so the detail restarts at its first row
    // before anyone is notified.
    IrPrimeiro();
    Notificar(EventoConjunto::LinhaMudou);
  }
}

// Copies the raw filter values into the linked columns, so the new row starts as one of the
// master's. An empty filter has no values to give.
void Tabela::PrepararInclusao(Linha& nova) {
  const auto& f = cursor_->Filtro();
  if (f.vazio) return;
  for (std::size_t i = 0; i < f.colunas.size() && i < f.valores.size(); ++i)
    nova[static_cast<std::size_t>(f.colunas[i])] = f.valores[i];
}

// ---- moving ----------------------------------------------------------------------

void Tabela::IrPrimeiro() {
  auto r = cursor_->Primeira();
  if (!r) {
    DefinirPosicao(Posicao::SemLinha);
    return;
  }
  Mostrar(std::move(*r));
  // Must follow Mostrar, which sets a more general position.
  DefinirPosicao(Posicao::NaPrimeira);
}

void Tabela::IrUltimo() {
  auto r = cursor_->Ultima();
  if (!r) {
    DefinirPosicao(Posicao::SemLinha);
    return;
  }
  Mostrar(std::move(*r));
  DefinirPosicao(Posicao::NaUltima);
}

// The cursor replaces linha_ in place and leaves it alone when it returns false. The new row may
// come from the buffer, read some time ago, so it does not count as fresh.
bool Tabela::Andar(int dir) {
  if (!cursor_->Andar(dir, linha_)) return false;
  fresca_.Esquecer();
  return true;
}

bool Tabela::IrProximo() { return Andar(1); }
bool Tabela::IrAnterior() { return Andar(-1); }

// ---- searching -------------------------------------------------------------------

bool Tabela::LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) {
  // A fresh row that already holds the whole primary key sought is the only possible match, so no
  // query is needed.
  if (Fresca() && LinhaAtualPelaChave(colunas, valores)) return true;
  auto r = cursor_->PrimeiraQue(colunas, valores, true);
  if (!r) return false;
  // Reached only after a match, so a failed search keeps both the row and its neighbours.
  cursor_->EsquecerVizinhos();
  Mostrar(std::move(*r));
  MarcarFresca();
  return true;
}

// Runs the same search as LocalizarLinha but leaves the current row and the buffers alone. No
// value means no match; a null inside the result means the row was found with a blank column.
std::optional<QVariant> Tabela::BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                            int colunaResultado) {
  auto r = cursor_->PrimeiraQue(colunas, valores, true);
  if (!r) return std::nullopt;
  return (*r)[static_cast<std::size_t>(colunaResultado)];
}

bool Tabela::FindKey(const std::vector<Valor>& valores) {
  ExigirAtivo();
  ConfirmarPendente();
  // Brings a detail up to its master before searching, since the query is limited by the filter.
  Sincronizar();
  // The cursor's order can be longer than the index because the row key is appended. With index
  // "A;B" and key C the order has three terms but at most two values are accepted, and one value
  // searches A alone.
  std::size_t chaves = SepararCampos(indice_).size();
  if (chaves == 0) chaves = cursor_->Estrutura().chavePrimaria.size();
  if (chaves == 0) throw nfe::Erro("A tabela " + tabela_ + " não tem índice para FindKey.");
  if (valores.empty() || valores.size() > chaves)
    throw nfe::Erro("FindKey em " + Name() + " recebeu " + std::to_string(valores.size()) + " valores para " +
                    std::to_string(chaves) + " campos do índice.");
  const auto& ordem = cursor_->Forma().ordem;
  std::vector<int> colunas;
  std::vector<QVariant> brutos;
  for (std::size_t i = 0; i < valores.size(); ++i) {
    const int col = ordem[i].idx;
    colunas.push_back(col);
    for (const auto& d : campos_)
      if (d.coluna == col) brutos.push_back(ParaBruto(valores[i], d));
  }
  // The row does not change, but the position and the notification match those of a search that
  // ran.
  if (Fresca() && LinhaAtualPelaChave(colunas, brutos)) {
    DefinirPosicao(Posicao::NoMeio);
    Notificar(EventoConjunto::LinhaMudou);
    return true;
  }
  // The leading fields of the order: the order's own index serves it.
  auto r = cursor_->PrimeiraQue(colunas, brutos, false);
  if (!r) return false;
  cursor_->EsquecerVizinhos();
  Mostrar(std::move(*r));
  MarcarFresca();
  DefinirPosicao(Posicao::NoMeio);
  Notificar(EventoConjunto::LinhaMudou);
  return true;
}

// Reads the current row again by its key. If it is gone or no longer passes the filter, the next
// row in order takes its place, or the last one.
void Tabela::Recarregar() {
  cursor_->EsquecerVizinhos();
  if (!TemLinha()) {
    IrPrimeiro();
    return;
  }
  if (auto r = cursor_->PorChave(linha_)) {
    Mostrar(std::move(*r));
    MarcarFresca();
    return;
  }
  const Linha antiga = linha_;
  PosicionarEm(antiga);
}

std::int64_t Tabela::Contar() { return cursor_->Contar(); }

// ---- writing ---------------------------------------------------------------------

// The row is written only if it still holds what was read: on PostgreSQL its
// version (xmin) must be unchanged; on SQLite, which keeps no row version,
// every column must still hold the value read.
SqlComValores Tabela::CondicaoVersao(const Linha& original) const {
  SqlComValores r;
  // A version index of zero or more points into the raw row. The value was read as text, so the
  // condition casts it back to xid.
  if (const int versao = cursor_->Versao(); versao >= 0) {
    r.sql = QStringLiteral(" AND xmin = CAST(? AS xid)");
    r.valores.push_back(original[static_cast<std::size_t>(versao)]);
    return r;
  }
  const auto& colunas = cursor_->Estrutura().colunas;
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    // In SQLite, IS treats two nulls as equal. With "=" a row holding a blank column would never
    // match and could not be saved or deleted.
    r.sql += QStringLiteral(" AND ") + Conexao::Impl::Aspas(colunas[i].nome) + QStringLiteral(" IS ?");
    r.valores.push_back(original[i]);
  }
  return r;
}

void Tabela::PrepararEdicao() {
  if (Fresca()) return;
  // Start from what the database holds now, as another workstation may have
  // changed the row since it was shown.
  auto r = cursor_->PorChave(linha_);
  // No row under this key means it was deleted or left the filter, so there is nothing to edit.
  if (!r) throw ErroRegistroAlterado();
  Mostrar(std::move(*r));
  MarcarFresca();
}

// Expects `gravada` in the raw layout of the cursor's column list, which is why both writes return
// forma.lista.
void Tabela::AposGravar(Linha gravada) {
  cursor_->EsquecerVizinhos();
  const auto& f = cursor_->Filtro();
  bool dosMestres = !mestre_;
  if (mestre_) {
    // A filter without a value for each linked column cannot prove that the row belongs. Nulls do
    // not match either, so those rows go through PosicionarEm.
    dosMestres = !f.vazio && f.colunas.size() == f.valores.size();
    for (std::size_t i = 0; dosMestres && i < f.colunas.size(); ++i) {
      const QVariant& v = gravada[static_cast<std::size_t>(f.colunas[i])];
      dosMestres = !v.isNull() && !f.valores[i].isNull() && v.toString() == f.valores[i].toString();
    }
  }
  if (!dosMestres) {
    PosicionarEm(gravada);  // the row may have left the master's rows
    return;
  }
  // Still one of the master's rows (or no master): no need to look for it.
  Mostrar(std::move(gravada));
  MarcarFresca();
  DefinirPosicao(Posicao::NoMeio);
}

// At least one column must be marked in `alterados`, as the statement needs something after SET.
void Tabela::GravarAlteracao(const Linha& original, const Linha& nova, const std::vector<bool>& alterados) {
  const auto& est = cursor_->Estrutura();
  const auto& forma = cursor_->Forma();
  std::vector<QVariant> p;
  QString sets;
  for (std::size_t i = 0; i < est.colunas.size(); ++i) {
    if (!alterados[i]) continue;
    if (!sets.isEmpty()) sets += QStringLiteral(", ");
    sets += Conexao::Impl::Aspas(est.colunas[i].nome) + QStringLiteral(" = ?");
    p.push_back(nova[i]);
  }
  // Parameters go in text order: the key, then the version check.
  const SqlComValores chave = CondicaoChave(forma.chave, original);
  const SqlComValores versao = CondicaoVersao(original);
  p.insert(p.end(), chave.valores.begin(), chave.valores.end());
  p.insert(p.end(), versao.valores.begin(), versao.valores.end());
  // RETURNING brings back the row as stored, with its new version, so the next save compares
  // against the right values.
  const QString sql = QStringLiteral("UPDATE ") + forma.from + QStringLiteral(" SET ") + sets +
                      QStringLiteral(" WHERE ") + chave.sql + versao.sql + QStringLiteral(" RETURNING ") + forma.lista;
  auto r = conexao().interno().Rodar(sql, p, true, &est.nome);
  // No row returned means the key or the version check failed, so the row changed or vanished
  // since it was read.
  if (r.linhas.empty()) throw ErroRegistroAlterado();
  AposGravar(std::move(r.linhas[0]));
}

// The change flags are not used; a column is written when its value is not null.
void Tabela::GravarInclusao(const Linha& nova, const std::vector<bool>&) {
  const auto& est = cursor_->Estrutura();
  const auto& forma = cursor_->Forma();
  std::vector<QVariant> p;
  QString colunas, marcas;
  for (std::size_t i = 0; i < est.colunas.size(); ++i) {
    const QVariant& v = nova[i];
    if (!v.isValid() || v.isNull()) continue;  // the database's default (an autoinc numbers itself)
    if (!colunas.isEmpty()) {
      colunas += QStringLiteral(", ");
      marcas += QStringLiteral(", ");
    }
    colunas += Conexao::Impl::Aspas(est.colunas[i].nome);
    marcas += QLatin1Char('?');
    p.push_back(v);
  }
  QString sql = QStringLiteral("INSERT INTO ") + forma.from;
  // With no values at all, the column list would be empty, which SQL does not accept; DEFAULT
  // VALUES inserts such a row.
  sql += colunas.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                           : QStringLiteral(" (") + colunas + QStringLiteral(") VALUES (") + marcas + QLatin1Char(')');
  sql += QStringLiteral(" RETURNING ") + forma.lista;
  auto r = conexao().interno().Rodar(sql, p, true, &est.nome);
  if (r.linhas.empty()) throw nfe::Erro("O banco de dados não devolveu o registro incluído em " + Name() + ".");
  AposGravar(std::move(r.linhas[0]));
}

void Tabela::ExcluirLinha() {
  const auto& est = cursor_->Estrutura();
  const SqlComValores chave = CondicaoChave(cursor_->Forma().chave, linha_);
  const SqlComValores versao = CondicaoVersao(linha_);
  std::vector<QVariant> p = chave.valores;
  p.insert(p.end(), versao.valores.begin(), versao.valores.end());
  const QString sql =
      QStringLiteral("DELETE FROM ") + cursor_->Forma().from + QStringLiteral(" WHERE ") + chave.sql + versao.sql;
  const auto r = conexao().interno().Rodar(sql, p, true, &est.nome);
  if (r.afetadas == 0) throw ErroRegistroAlterado();
  cursor_->EsquecerVizinhos();
  // The deleted row's values are kept, as they still mark the place from which neighbours are
  // sought. Of rows 1, 2, 3, deleting 2 shows 3, and deleting 3 shows 2.
  const Linha apagada = std::move(linha_);
  if (auto depois = cursor_->Vizinha(1, apagada, false)) {
    Mostrar(std::move(*depois));
    DefinirPosicao(Posicao::NoMeio);
    return;
  }
  if (auto antes = cursor_->Vizinha(-1, apagada, false)) {
    Mostrar(std::move(*antes));
    // Nothing came after the deleted row, so the one before it is now the last.
    DefinirPosicao(Posicao::NaUltima);
    return;
  }
  DefinirPosicao(Posicao::SemLinha);
}

void Tabela::EmptyTable() {
  if (!Active()) {
    const auto est = conexao().interno().Estrutura(tabela_);
    conexao().interno().Rodar(QStringLiteral("DELETE FROM ") + Conexao::Impl::Aspas(est->nome), {}, true, &est->nome);
    return;
  }
  // Must come before Sincronizar, which does nothing during an edit; the DELETE would then use the
  // filter of an earlier master row.
  Cancel();
  Sincronizar();
  const SqlComValores filtro = CondicaoFiltro(cursor_->Filtro());
  const QString sql = QStringLiteral("DELETE FROM ") + cursor_->Forma().from + QStringLiteral(" WHERE ") + filtro.sql;
  conexao().interno().Rodar(sql, filtro.valores, true, &cursor_->Estrutura().nome);
  IrPrimeiro();
  Notificar(EventoConjunto::LinhaMudou);
}

}  // namespace app
