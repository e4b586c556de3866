#pragma once
// Inside of the store: the connection's engine side (Qt SQL), the structure
// of tables as the database reports it, and raw values as the engine binds
// and returns them. Only the store's own .cpp files include this.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Conexao.h"
#include "app/SqlLocal.h"

namespace app {

struct ColunaInfo {
  std::string nome;  // as the database holds it
  TipoCampo tipo = TipoCampo::Texto;
  int tamanho = 0;   // characters of a text column
  bool anulavel = true;
};

struct EstruturaTabela {
  std::string nome;  // as the database holds it
  bool temporaria = false;  // this connection's own table, gone with it
  std::vector<ColunaInfo> colunas;
  std::vector<int> chavePrimaria;
  std::unordered_map<std::string, int> porNome;  // lower-case name -> column

  int Coluna(std::string_view nome) const;  // -1 when absent
};

struct ResultadoSql {
  std::vector<std::vector<QVariant>> linhas;
  std::vector<std::string> nomes;     // column names of the result
  std::vector<int> tiposBanco;        // engine type id per column (PostgreSQL OIDs)
  std::vector<int> tiposQt;           // QMetaType id per column
  int afetadas = 0;
  QVariant ultimoId;
};

struct Conexao::Impl {
  std::string nome;
  std::string descricao;
  QString nomeQt;
  Motor motor = Motor::SQLite;
  nfe::Localidade localidade;
  std::uint64_t geracao = 1;
  std::uint64_t comandos = 0;
  bool transacao = false;
  bool pontoSujo = false;  // a write since the last savepoint (PostgreSQL transactions)
  bool porComando = true;  // statements undone alone inside the transaction (savepoints)
  std::uint64_t serialTransacao = 0;  // numbers the transactions begun
  // Writes per table made through table datasets, and the other writes
  // (queries, schema), whose table is not known.
  std::unordered_map<std::string, std::uint64_t> escritasPorTabela;
  std::uint64_t escritasAlheias = 0;
  std::function<bool(std::string_view)> falha;
  std::unordered_map<QString, std::unique_ptr<QSqlQuery>> preparados;
  std::unordered_map<std::string, std::shared_ptr<const EstruturaTabela>> estruturas;
  std::unordered_map<std::string, std::shared_ptr<const SqlTraduzido>> traducoes;

  QSqlDatabase Banco() const { return QSqlDatabase::database(nomeQt, false); }

  // Double-quoted name exactly as given (names read from the database).
  static QString Aspas(std::string_view nome);
  // The translation of a local SQL text, cached.
  std::shared_ptr<const SqlTraduzido> Traduzir(std::string_view sql);

  // Runs engine SQL with positional raw parameters. `escrita` marks
  // statements that change data (it advances the generation). Raises nfe::Erro
  // with the engine's message.
  // `tabela`: the table a write goes to (its EstruturaTabela::nome), when
  // the caller knows it.
  ResultadoSql Rodar(const QString& sql, const std::vector<QVariant>& parametros, bool escrita,
                     const std::string* tabela = nullptr);
  // Grows with every write that may have touched `tabela` (EstruturaTabela::nome).
  std::uint64_t MarcaDaTabela(const std::string& tabela) const;
  // Runs a statement without preparing it (transaction control, savepoints).
  void Direto(const QString& sql);

  // Runs local SQL with values by placeholder; texts bound to INSERT/UPDATE
  // columns are converted to the column's kind and cut to its width.
  ResultadoSql RodarLocal(const SqlTraduzido& sql, const std::vector<Valor>& valores);

  // nullptr when the table does not exist.
  std::shared_ptr<const EstruturaTabela> EstruturaSeExistir(std::string_view tabela);
  // Raises nfe::Erro "Tabela não encontrada: X" when missing.
  std::shared_ptr<const EstruturaTabela> Estrutura(std::string_view tabela);
  // After DDL: every cached structure and statement may be stale.
  void EsquecerEstruturas();

  // A typed value (ConverterValor) as the engine binds it; texts cut to `largura`.
  QVariant ParaBruto(const Valor& tipado, TipoCampo tipo, int largura = 0) const;
  // Any value bound where no column kind is known (WHERE of a query).
  QVariant BrutoNatural(const Valor& valor) const;
  // A raw value read from the engine in the representation of `tipo`.
  Valor DeBruto(const QVariant& bruto, TipoCampo tipo) const;
};

// The table name without the suite's ".DB".
std::string SemExtensao(std::string_view tabela);
// The field names of a list such as "CODIGO;NOME" (blanks around names dropped).
std::vector<std::string> SepararCampos(std::string_view campos);

}  // namespace app
