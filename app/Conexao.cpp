#include "app/Conexao.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

#include "app/ConexaoInterna.h"
#include "app/ConversaoValor.h"
#include "nfe/Erro.h"
#include "nfe/Texto.h"

namespace app {
namespace {

// Qt loads its SQL drivers only with an application object; plain tools and
// tests get a core one here. Programs with windows create theirs first.
void GarantirAplicacaoQt() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char nome[] = "korvane";
  static char* argv[] = {nome, nullptr};
  // Constructed in place, so that it is destroyed before the Qt internals
  // its constructor set up.
  static QCoreApplication nucleo(argc, argv);
}

std::string TextoDoErro(const QSqlError& e) {
  QString t = e.databaseText().trimmed();
  if (t.isEmpty()) t = e.driverText().trimmed();
  if (t.isEmpty()) t = e.text().trimmed();
  return t.toStdString();
}

// Raises the engine's refusal as the store's error class that says what
// happened, with the engine's own text.
[[noreturn]] void LancarErroDoBanco(const QSqlError& e, Motor motor) {
  std::string texto = TextoDoErro(e);
  if (texto.empty()) texto = "Erro no banco de dados.";
  const QString codigo = e.nativeErrorCode();
  if (motor == Motor::PostgreSQL) {
    // SQLSTATE: unique_violation; lock_not_available, deadlock_detected,
    // serialization_failure.
    if (codigo == QLatin1String("23505")) throw ErroChaveDuplicada(texto);
    if (codigo == QLatin1String("55P03") || codigo == QLatin1String("40P01") || codigo == QLatin1String("40001"))
      throw ErroBancoOcupado(texto);
  } else {
    // SQLite result codes, primary or extended: SQLITE_BUSY 5, SQLITE_LOCKED
    // 6, SQLITE_CONSTRAINT 19 (only its UNIQUE and PRIMARY KEY kinds).
    bool ok = false;
    const int n = codigo.toInt(&ok) & 0xff;
    if (ok && (n == 5 || n == 6)) throw ErroBancoOcupado(texto);
    if (ok && n == 19 && (texto.find("UNIQUE") != std::string::npos || texto.find("PRIMARY KEY") != std::string::npos))
      throw ErroChaveDuplicada(texto);
  }
  throw nfe::Erro(texto);
}

bool Preparavel(const QString& sql) {
  const QString t = sql.trimmed().left(8).toLower();
  for (const char* p : {"select", "insert", "update", "delete", "with", "values"})
    if (t.startsWith(QLatin1String(p))) return true;
  return false;
}

bool Comeca(std::string_view t, std::string_view prefixo) {
  return t.size() >= prefixo.size() && nfe::texto::Minusculas(t.substr(0, prefixo.size())) == prefixo;
}

struct DadosPg {
  QString host, banco, usuario, senha;
  int porta = -1;
  QStringList opcoes;  // "chave='valor'", each value quoted as libpq reads it
};

// A keyword for a message: a text that is not one may hold a piece of a
// password written without its "password=", and is never quoted.
bool PodeMostrar(const std::string& chave) {
  return !chave.empty() && chave.size() <= 40 &&
         chave.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string::npos;
}

// A port that is not a number would quietly become the default one.
int PortaPg(const QString& texto) {
  bool ok = false;
  const int porta = texto.toInt(&ok);
  if (!ok || porta < 1 || porta > 65535)
    throw nfe::Erro("Texto de conexão PostgreSQL inválido: a porta deve ser um número de 1 a 65535.");
  return porta;
}

// An option for Qt, which pastes the options after the connection's own
// values (turning every ";" into a space): the keyword must be one, and the
// value is quoted as libpq reads quoted values, so that no value can add a
// keyword of its own. A ";" cannot travel at all and is refused.
QString OpcaoPg(const std::string& chave, const QString& valor) {
  if (chave.empty() || chave.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
    throw nfe::Erro("Texto de conexão PostgreSQL inválido: " +
                    (PodeMostrar(chave) ? "\"" + chave + "\" não é o nome de uma opção"
                                        : std::string("há um trecho que não é chave=valor")) +
                    " (escreva chave=valor, o nome em letras minúsculas, como application_name='caixa 2').");
  if (valor.contains(QLatin1Char(';')))
    throw nfe::Erro("Texto de conexão PostgreSQL inválido: o valor da opção " + chave +
                    " tem um \";\", que a conexão não consegue passar; retire-o.");
  QString v = valor;
  v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QString::fromStdString(chave) + QStringLiteral("='") + v + QLatin1Char('\'');
}

// "postgresql://user:pass@host:port/db?sslmode=require" or
// "host=... port=... dbname=... user=... password=... sslmode=...".
DadosPg LerTextoPg(std::string_view local) {
  DadosPg d;
  if (Comeca(local, "postgresql://") || Comeca(local, "postgres://")) {
    // A "@" or "/" of the password written as it is moves the parts of the
    // address around, and a piece of the password would show as the host or
    // the database in messages: refused before anything is read, without
    // quoting the text.
    const std::string_view resto = local.substr(local.find("//") + 2);
    const std::string_view semConsulta = resto.substr(0, resto.find_first_of("?#"));
    const auto fimAutoridade = semConsulta.find('/');
    const auto arroba = semConsulta.find('@');
    if (arroba != std::string_view::npos &&
        (semConsulta.find('@', arroba + 1) != std::string_view::npos || arroba > fimAutoridade))
      throw nfe::Erro("Endereço do banco de dados PostgreSQL inválido: um \"@\", \"/\" ou \":\" no usuário ou na senha "
                      "deve ser escrito codificado (%40 para @, %2F para /, %3A para :), ou a senha dada em "
                      "PGPASSWORD ou ~/.pgpass.");
    const QUrl url(QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size())));
    if (!url.isValid()) throw nfe::Erro("Endereço do banco de dados PostgreSQL inválido.");
    d.host = url.host();
    d.porta = url.port(-1);
    d.banco = url.path(QUrl::FullyDecoded).mid(1);
    d.usuario = url.userName(QUrl::FullyDecoded);
    d.senha = url.password(QUrl::FullyDecoded);
    for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
      if (k == QLatin1String("host")) d.host = v;
      else if (k == QLatin1String("dbname")) d.banco = v;
      else if (k == QLatin1String("user")) d.usuario = v;
      else if (k == QLatin1String("password")) d.senha = v;
      else if (k == QLatin1String("port")) d.porta = PortaPg(v);
      else d.opcoes << OpcaoPg(k.toStdString(), v);
    }
    return d;
  }
  std::size_t i = 0;
  while (i < local.size()) {
    while (i < local.size() && local[i] == ' ') ++i;
    if (i >= local.size()) break;
    const auto igual = local.find('=', i);
    if (igual == std::string_view::npos) throw nfe::Erro("Texto de conexão PostgreSQL inválido.");
    std::string chave(local.substr(i, igual - i));
    while (!chave.empty() && chave.back() == ' ') chave.pop_back();
    i = igual + 1;
    while (i < local.size() && local[i] == ' ') ++i;
    std::string valor;
    if (i < local.size() && local[i] == '\'') {
      bool fechado = false;
      for (++i; i < local.size(); ++i) {
        if (local[i] == '\'') {
          fechado = true;
          break;
        }
        if (local[i] == '\\' && i + 1 < local.size()) ++i;
        valor += local[i];
      }
      if (!fechado)
        throw nfe::Erro("Texto de conexão PostgreSQL inválido: o valor da opção " +
                        (PodeMostrar(chave) ? chave : std::string("dada")) + " abre aspas e não as fecha.");
      ++i;
    } else {
      while (i < local.size() && local[i] != ' ') valor += local[i++];
    }
    const QString v = QString::fromStdString(valor);
    if (chave == "host" || chave == "hostaddr") d.host = v;
    else if (chave == "port") d.porta = PortaPg(v);
    else if (chave == "dbname") d.banco = v;
    else if (chave == "user") d.usuario = v;
    else if (chave == "password") d.senha = v;
    else d.opcoes << OpcaoPg(chave, v);
  }
  return d;
}

// An engine's message with the password, should it quote it, blotted out.
std::string SemSenha(std::string texto, const QString& senha) {
  const std::string s = senha.toStdString();
  if (s.size() < 3) return texto;
  for (auto p = texto.find(s); p != std::string::npos; p = texto.find(s, p)) texto.replace(p, s.size(), "***");
  return texto;
}

}  // namespace

std::vector<std::string> SepararCampos(std::string_view campos) {
  std::vector<std::string> r;
  std::size_t ini = 0;
  while (ini <= campos.size()) {
    auto fim = campos.find(';', ini);
    if (fim == std::string_view::npos) fim = campos.size();
    std::string_view c = campos.substr(ini, fim - ini);
    c = nfe::texto::Aparar(c);
    if (!c.empty()) r.emplace_back(c);
    ini = fim + 1;
  }
  return r;
}

std::string SemExtensao(std::string_view tabela) {
  if (tabela.size() > 3 && nfe::texto::Minusculas(tabela.substr(tabela.size() - 3)) == ".db")
    tabela.remove_suffix(3);
  return std::string(tabela);
}

ErroRegistroAlterado::ErroRegistroAlterado() : nfe::Erro("Registro alterado por outro usuário.") {}

bool EhPostgreSQL(std::string_view local) {
  if (Comeca(local, "postgresql://") || Comeca(local, "postgres://")) return true;
  const std::string m = nfe::texto::Minusculas(local);
  for (const char* chave : {"host=", "dbname=", "hostaddr="}) {
    const auto p = m.find(chave);
    if (p != std::string::npos && (p == 0 || m[p - 1] == ' ')) return true;
  }
  return false;
}

Conexao::Conexao(std::string_view local, std::string nome, nfe::Localidade localidade)
    : impl_(std::make_unique<Impl>()) {
  GarantirAplicacaoQt();
  impl_->nome = std::move(nome);
  impl_->nomeQt = QString::fromStdString(impl_->nome);
  impl_->localidade = std::move(localidade);
  impl_->motor = EhPostgreSQL(local) ? Motor::PostgreSQL : Motor::SQLite;
  if (QSqlDatabase::contains(impl_->nomeQt))
    throw nfe::Erro("Já existe uma conexão com o nome " + impl_->nome + ".");

  const bool pg = impl_->motor == Motor::PostgreSQL;
  QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), impl_->nomeQt);
  std::string descricao;
  QString senhaPg;
  if (pg) {
    DadosPg d;
    try {
      d = LerTextoPg(local);
    } catch (...) {
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(impl_->nomeQt);
      throw;
    }
    db.setHostName(d.host);
    if (d.porta > 0) db.setPort(d.porta);
    db.setDatabaseName(d.banco);
    db.setUserName(d.usuario);
    // A password given in the text is used, never shown; libpq also reads
    // PGPASSWORD and ~/.pgpass, which keep it off the command line.
    db.setPassword(d.senha);
    db.setConnectOptions(d.opcoes.join(QLatin1Char(' ')));
    senhaPg = d.senha;
    descricao = "PostgreSQL " + d.banco.toStdString() + (d.host.isEmpty() ? "" : " em " + d.host.toStdString());
  } else {
    db.setDatabaseName(QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size())));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    descricao = std::string(local);
  }
  impl_->descricao = descricao;
  if (!db.open()) {
    const std::string erro = SemSenha(TextoDoErro(db.lastError()), senhaPg);
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(impl_->nomeQt);
    throw nfe::Erro("Não foi possível abrir o banco de dados " + descricao + ": " + erro);
  }
  try {
    if (pg) {
      impl_->Direto(QStringLiteral("SET client_encoding TO 'UTF8'"));
      impl_->Direto(QStringLiteral("SET DateStyle TO 'ISO, YMD'"));
    } else {
      // Readers do not block the writer of another workstation, and the
      // other way round.
      if (local != ":memory:") impl_->Direto(QStringLiteral("PRAGMA journal_mode=WAL"));
      impl_->Direto(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
  } catch (...) {
    impl_->preparados.clear();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(impl_->nomeQt);
    throw;
  }
}

Conexao::~Conexao() {
  impl_->preparados.clear();
  {
    QSqlDatabase db = impl_->Banco();
    if (db.isOpen()) {
      if (impl_->transacao) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(impl_->nomeQt);
}

Motor Conexao::motor() const { return impl_->motor; }
const std::string& Conexao::Nome() const { return impl_->nome; }
const std::string& Conexao::Descricao() const { return impl_->descricao; }
const nfe::Localidade& Conexao::Localidade() const { return impl_->localidade; }
void Conexao::DefinirLocalidade(const nfe::Localidade& localidade) { impl_->localidade = localidade; }

int Conexao::Executar(std::string_view sql, const std::vector<Valor>& parametros) {
  const auto traduzido = impl_->Traduzir(sql);
  return impl_->RodarLocal(*traduzido, parametros).afetadas;
}

Valor Conexao::ValorUnico(std::string_view sql, const std::vector<Valor>& parametros) {
  const auto traduzido = impl_->Traduzir(sql);
  const auto r = impl_->RodarLocal(*traduzido, parametros);
  if (r.linhas.empty() || r.linhas[0].empty()) return {};
  const QVariant& v = r.linhas[0][0];
  if (v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::Bool: return v.toBool();
    default: return v.toString().toStdString();
  }
}

bool Conexao::ExisteTabela(std::string_view tabela) { return impl_->EstruturaSeExistir(tabela) != nullptr; }

bool Conexao::TabelaTemporaria(std::string_view tabela) {
  const auto e = impl_->EstruturaSeExistir(tabela);
  return e && e->temporaria;
}

std::vector<std::string> Conexao::ColunasDaTabela(std::string_view tabela) {
  std::vector<std::string> r;
  for (const auto& c : impl_->Estrutura(tabela)->colunas) r.push_back(c.nome);
  return r;
}

void Conexao::IniciarTransacao(ModoTransacao modo) {
  if (impl_->transacao) throw nfe::Erro("Já existe uma transação em andamento.");
  const bool porComando = modo == ModoTransacao::PorComando;
  if (impl_->motor == Motor::SQLite) {
    impl_->Direto(QStringLiteral("BEGIN IMMEDIATE"));
  } else {
    impl_->Direto(QStringLiteral("BEGIN"));
    try {
      if (porComando) impl_->Direto(QStringLiteral("SAVEPOINT korvane"));
    } catch (...) {
      impl_->Direto(QStringLiteral("ROLLBACK"));
      throw;
    }
  }
  impl_->transacao = true;
  impl_->porComando = porComando;
  ++impl_->serialTransacao;
  impl_->pontoSujo = false;
}

void Conexao::ConfirmarTransacao() {
  if (!impl_->transacao) throw nfe::Erro("Não há transação em andamento.");
  try {
    impl_->Direto(QStringLiteral("COMMIT"));
  } catch (...) {
    // A commit that fails leaves nothing of the transaction behind.
    try {
      impl_->Direto(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    impl_->transacao = false;
    ++impl_->geracao;
    ++impl_->escritasAlheias;
    impl_->EsquecerEstruturas();
    throw;
  }
  impl_->transacao = false;
}

void Conexao::DesfazerTransacao() {
  if (!impl_->transacao) throw nfe::Erro("Não há transação em andamento.");
  impl_->transacao = false;
  ++impl_->geracao;
  ++impl_->escritasAlheias;
  impl_->EsquecerEstruturas();
  impl_->Direto(QStringLiteral("ROLLBACK"));
}

bool Conexao::EmTransacao() const { return impl_->transacao; }

void Conexao::BloquearAteOFimDaTransacao(std::int32_t recurso) {
  if (!impl_->transacao) throw nfe::Erro("O bloqueio pedido precisa de uma transação aberta (erro do programa).");
  if (impl_->motor != Motor::PostgreSQL) return;
  // The wait limit stays for the rest of the transaction: no statement of
  // it waits on another workstation for ever.
  impl_->Rodar(QStringLiteral("SET LOCAL lock_timeout = '20s'"), {}, false);
  // The two-number form keeps these locks apart from single-number ones
  // other parts of the program take.
  impl_->Rodar(QStringLiteral("SELECT pg_advisory_xact_lock(1263684198, ?)"), {QVariant(recurso)}, false);
}

void Conexao::DefinirFalhaSimulada(std::function<bool(std::string_view)> falhar) { impl_->falha = std::move(falhar); }
std::uint64_t Conexao::ComandosExecutados() const { return impl_->comandos; }
std::uint64_t Conexao::Geracao() const { return impl_->geracao; }

Transacao::Transacao(Conexao& conexao, Conexao::ModoTransacao modo) : conexao_(conexao) {
  conexao_.IniciarTransacao(modo);
}

Transacao::~Transacao() {
  if (!ativa_) return;
  try {
    conexao_.DesfazerTransacao();
  } catch (...) {
  }
}

void Transacao::Confirmar() {
  ativa_ = false;
  conexao_.ConfirmarTransacao();
}

// ---- Impl ------------------------------------------------------------------

int EstruturaTabela::Coluna(std::string_view n) const {
  const auto it = porNome.find(nfe::texto::Minusculas(n));
  return it == porNome.end() ? -1 : it->second;
}

QString Conexao::Impl::Aspas(std::string_view nome) {
  QString r = QStringLiteral("\"");
  r += QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())).replace(QLatin1Char('"'), QStringLiteral("\"\""));
  r += QLatin1Char('"');
  return r;
}

std::shared_ptr<const SqlTraduzido> Conexao::Impl::Traduzir(std::string_view sql) {
  std::string chave(sql);
  if (auto it = traducoes.find(chave); it != traducoes.end()) return it->second;
  auto t = std::make_shared<const SqlTraduzido>(TraduzirSql(sql, motor));
  if (traducoes.size() > 500) traducoes.clear();
  traducoes.emplace(std::move(chave), t);
  return t;
}

void Conexao::Impl::Direto(const QString& sql) {
  QSqlQuery q(Banco());
  if (!q.exec(sql)) LancarErroDoBanco(q.lastError(), motor);
}

std::uint64_t Conexao::Impl::MarcaDaTabela(const std::string& tabela) const {
  const auto it = escritasPorTabela.find(tabela);
  return escritasAlheias + (it == escritasPorTabela.end() ? 0 : it->second);
}

ResultadoSql Conexao::Impl::Rodar(const QString& sql, const std::vector<QVariant>& parametros, bool escrita,
                                  const std::string* tabela) {
  const auto escreveu = [&] {
    ++geracao;
    if (tabela) ++escritasPorTabela[*tabela];
    else ++escritasAlheias;
    if (transacao) pontoSujo = true;
  };
  ++comandos;
  if (falha && falha(sql.toStdString())) throw nfe::Erro("Falha simulada no banco de dados.");
  // Inside a PostgreSQL transaction a failed statement would spoil the whole
  // transaction; a savepoint before each statement that follows a write lets
  // it be undone alone, as SQLite does.
  if (transacao && porComando && motor == Motor::PostgreSQL && pontoSujo) {
    Direto(QStringLiteral("RELEASE SAVEPOINT korvane; SAVEPOINT korvane"));
    pontoSujo = false;
  }
  // Postgres prepares only data statements; DDL and the rest run as they are.
  if (motor == Motor::PostgreSQL && !Preparavel(sql)) {
    QSqlQuery direto(Banco());
    if (direto.exec(sql)) {
      ResultadoSql r;
      r.afetadas = direto.numRowsAffected();
      if (escrita) escreveu();
      return r;
    }
    const QSqlError erro = direto.lastError();
    if (transacao && porComando) {
      try {
        Direto(QStringLiteral("ROLLBACK TO SAVEPOINT korvane"));
      } catch (...) {
      }
    }
    LancarErroDoBanco(erro, motor);
  }
  auto it = preparados.find(sql);
  QSqlQuery* q = nullptr;
  QSqlError erro;
  if (it == preparados.end()) {
    auto nova = std::make_unique<QSqlQuery>(Banco());
    nova->setForwardOnly(true);
    if (motor == Motor::PostgreSQL) nova->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!nova->prepare(sql)) {
      erro = nova->lastError();
    } else {
      if (preparados.size() > 300) preparados.clear();
      q = preparados.emplace(sql, std::move(nova)).first->second.get();
    }
  } else {
    q = it->second.get();
  }
  ResultadoSql r;
  if (q != nullptr) {
    for (std::size_t i = 0; i < parametros.size(); ++i) q->bindValue(static_cast<int>(i), parametros[i]);
    if (q->exec()) {
      if (q->isSelect()) {
        const QSqlRecord rec = q->record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i) {
          const QSqlField f = rec.field(i);
          r.nomes.push_back(f.name().toStdString());
          r.tiposBanco.push_back(f.typeID());
          r.tiposQt.push_back(f.metaType().id());
        }
        while (q->next()) {
          std::vector<QVariant> linha(static_cast<std::size_t>(n));
          for (int i = 0; i < n; ++i)
            if (!q->isNull(i)) linha[static_cast<std::size_t>(i)] = q->value(i);
          r.linhas.push_back(std::move(linha));
        }
      }
      r.afetadas = q->numRowsAffected();
      if (motor == Motor::SQLite && escrita) r.ultimoId = q->lastInsertId();
      q->finish();
      if (escrita) escreveu();
      return r;
    }
    erro = q->lastError();
    q->finish();
    preparados.erase(sql);
  }
  if (transacao && porComando && motor == Motor::PostgreSQL) {
    try {
      Direto(QStringLiteral("ROLLBACK TO SAVEPOINT korvane"));
    } catch (...) {
    }
  }
  LancarErroDoBanco(erro, motor);
}

ResultadoSql Conexao::Impl::RodarLocal(const SqlTraduzido& sql, const std::vector<Valor>& valores) {
  if (valores.size() != sql.parametros.size())
    throw nfe::Erro("O comando SQL tem " + std::to_string(sql.parametros.size()) + " parâmetros e recebeu " +
                    std::to_string(valores.size()) + ".");
  std::shared_ptr<const EstruturaTabela> alvo;
  if (!sql.tabelaAlvo.empty()) {
    for (const auto& c : sql.colunaAlvo)
      if (!c.empty()) {
        alvo = EstruturaSeExistir(sql.tabelaAlvo);
        break;
      }
  }
  std::vector<QVariant> brutos;
  brutos.reserve(valores.size());
  for (std::size_t i = 0; i < valores.size(); ++i) {
    int coluna = -1;
    if (alvo) {
      const std::string& c = sql.colunaAlvo[i];
      if (!c.empty() && c[0] == '#') {
        coluna = std::stoi(c.substr(1));
        if (coluna >= static_cast<int>(alvo->colunas.size())) coluna = -1;
      } else if (!c.empty()) {
        coluna = alvo->Coluna(c);
      }
    }
    if (coluna >= 0) {
      const ColunaInfo& ci = alvo->colunas[static_cast<std::size_t>(coluna)];
      brutos.push_back(ParaBruto(ConverterValor(valores[i], ci.tipo, localidade), ci.tipo, ci.tamanho));
    } else {
      brutos.push_back(BrutoNatural(valores[i]));
    }
  }
  auto r = Rodar(QString::fromStdString(sql.texto), brutos, sql.tipo != TipoComando::Select);
  if (sql.tipo == TipoComando::Ddl) EsquecerEstruturas();
  return r;
}

void Conexao::Impl::EsquecerEstruturas() {
  estruturas.clear();
  preparados.clear();
}

}  // namespace app
