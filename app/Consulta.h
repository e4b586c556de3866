#pragma once
// A query dataset: SQL text as a list of lines, named parameters, ExecSQL
// for statements and Open for row sets. An open SELECT reads its rows a few
// at a time as the cursor moves (Open reads only the first ones) and keeps
// the rows read in memory; a query is read-only.
//
// The SQL is the suite's local SQL, run on SQLite or PostgreSQL alike:
// CREATE [TEMPORARY] TABLE with varchar(n), float, integer, date, boolean, memo, blob and
// autoinc (an integer key numbered upwards by the database) columns and a
// primary key; DROP TABLE; DELETE; INSERT with or without a column list;
// UPDATE; SELECT with WHERE, LIKE, ORDER BY. Table names may carry ".DB".
// Parameters are written ":name" and always bound, never pasted into the
// text; one statement per text (a trailing ";" is allowed).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConjuntoDados.h"

namespace app {

class Consulta;

// A named parameter of a query, as ParamByName returns it.
class Parametro {
 public:
  Parametro(Consulta& consulta, std::string nome) : consulta_(&consulta), nome_(std::move(nome)) {}
  const std::string& Name() const { return nome_; }
  void SetAsString(std::string_view texto);
  void SetAsFloat(double valor);
  void SetAsInteger(std::int64_t valor);
  void SetAsDateTime(nfe::DataHora valor);
  void SetAsMoeda(nfe::Moeda valor);
  void SetAsBoolean(bool valor);
  void SetValor(const Valor& valor);
  void Clear();
  Valor AsValor() const;

 private:
  Consulta* consulta_;
  std::string nome_;
};

class Consulta : public ConjuntoDados {
 public:
  explicit Consulta(Conexao& conexao, std::string nome = {});
  ~Consulta() override;

  // The text, one line per element; lines are joined with line breaks.
  std::vector<std::string>& SQL() { return sql_; }
  const std::vector<std::string>& SQL() const { return sql_; }
  void SetSQL(std::string_view texto);  // replaces the lines with `texto`
  std::string Texto() const;

  // Raises nfe::Erro "Parâmetro 'x' não encontrado." when the text has no
  // such parameter (names are case-insensitive). Values stay set until
  // changed, also across changes of the text.
  Parametro ParamByName(std::string_view nome);
  // Takes every parameter value `outra` holds (a second cursor over the same
  // text reads the same rows).
  void CopiarParametrosDe(const Consulta& outra) { parametros_ = outra.parametros_; }

  // Runs the statement; returns the number of rows it changed.
  int ExecSQL();

 protected:
  void AbrirCursor() override;
  void FecharCursor() override;
  void IrPrimeiro() override;
  void IrUltimo() override;
  bool IrProximo() override;
  bool IrAnterior() override;
  bool LocalizarLinha(const std::vector<int>& colunas, const std::vector<QVariant>& valores) override;
  std::optional<QVariant> BuscarValor(const std::vector<int>& colunas, const std::vector<QVariant>& valores,
                                      int colunaResultado) override;
  void Recarregar() override;
  std::int64_t Contar() override;
  void PrepararEdicao() override;
  void GravarAlteracao(const Linha& original, const Linha& nova, const std::vector<bool>& alterados) override;
  void GravarInclusao(const Linha& nova, const std::vector<bool>& alterados) override;
  void ExcluirLinha() override;
  bool SomenteLeitura() const override { return true; }

 private:
  std::optional<std::size_t> Procurar(const std::vector<int>& colunas, const std::vector<QVariant>& valores);
  friend class Parametro;
  std::vector<Valor> ValoresDosParametros(const std::vector<std::string>& nomes) const;
  void MostrarLinha(std::size_t posicao);

  std::vector<std::string> sql_;
  std::map<std::string, Valor> parametros_;  // by lower-case name
  bool CarregarMais();

  std::vector<Linha> linhas_;  // rows read so far, from the first
  bool completa_ = false;      // every row has been read
  bool paginada_ = false;      // more rows are read with LIMIT/OFFSET
  std::string textoAberto_;    // engine SQL of the open query
  std::vector<QVariant> brutosAbertos_;
  std::size_t posicao_ = 0;
};

}  // namespace app
