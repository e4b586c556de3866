#include "import/Staging.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/Lote.h"

#include "import/Embalagens.h"
#include "import/LeiauteStaging.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

// The type declared in the layout decides the binding, not the type the row happens to hold. A
// value that is missing or of the other type is bound as 0.0 or as an empty text, so every
// parameter is set on each call and none keeps the value of the row before.
void DefinirParametros(app::Consulta& q, const LinhaStaging& linha, std::span<const app::CampoLeiaute> colunas) {
  for (const auto& c : colunas) {
    auto p = q.ParamByName(c.nome);
    const ValorColuna* v = linha.Valor(c.nome);
    if (c.tipo == app::TipoCampo::Float) {
      const double* d = v ? std::get_if<double>(v) : nullptr;
      p.SetAsFloat(d ? *d : 0.0);
    } else {
      const std::string* t = v ? std::get_if<std::string>(v) : nullptr;
      p.SetAsString(t ? *t : std::string());
    }
  }
}

// Stores `linhas` in `tabela` (whose columns are `colunas`, bound as
// DefinirParametros binds them) in multi-row inserts. Returns the positions
// of the rows not stored when the store refused a statement (empty when all
// went in).
std::vector<std::size_t> InserirJuntas(app::Conexao& conexao, std::string_view tabela,
                                       const std::vector<LinhaStaging>& linhas,
                                       std::span<const app::CampoLeiaute> colunas) {
  // A deque, because growing it at the end leaves the earlier elements where they are: the
  // addresses kept in `ponteiros` and compared in the handler stay valid, which a growing vector
  // would not ensure. Both containers stand outside the try so that the handler can still read
  // them.
  std::deque<app::Registro> registros;
  std::vector<const app::Registro*> gravadas;
  try {
    app::Lote lote(conexao, tabela);
    std::vector<int> posicoes;
    for (const auto& c : colunas) posicoes.push_back(lote.Coluna(c.nome));
    std::vector<const app::Registro*> ponteiros;
    for (const auto& linha : linhas) {
      app::Registro& r = registros.emplace_back(lote.Novo());
      for (std::size_t i = 0; i < colunas.size(); ++i) {
        const ValorColuna* v = linha.Valor(colunas[i].nome);
        if (colunas[i].tipo == app::TipoCampo::Float) {
          const double* d = v ? std::get_if<double>(v) : nullptr;
          lote.Definir(r, posicoes[i], app::Valor(d ? *d : 0.0));
        } else {
          const std::string* texto = v ? std::get_if<std::string>(v) : nullptr;
          lote.Definir(r, posicoes[i], app::Valor(texto ? *texto : std::string()));
        }
      }
      ponteiros.push_back(&r);
    }
    lote.Incluir(ponteiros, &gravadas);
    return {};
  } catch (const std::exception&) {
    // A row counts as stored only if its record's address is in `gravadas`. With three rows of
    // which the first two are listed there, the result is {2}. When the failure comes before
    // Incluir, `gravadas` is empty and all positions are returned, including rows that never got a
    // record.
    std::vector<std::size_t> faltam;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      const bool gravada = i < registros.size() &&
                           std::find(gravadas.begin(), gravadas.end(), &registros[i]) != gravadas.end();
      if (!gravada) faltam.push_back(i);
    }
    return faltam;
  }
}

}  // namespace

void TabelasStaging::InserirItens(const std::vector<LinhaStaging>& linhas) {
  // The returned positions index `linhas`. The result of InserirItem can be dropped because it has
  // already shown the error to the operator.
  for (std::size_t i : InserirJuntas(dm_.conexao(), kImportaXML, linhas, ColunasImportaXML())) InserirItem(linhas[i]);
}

void TabelasStaging::InserirParcelas(const std::vector<LinhaStaging>& linhas) {
  for (std::size_t i : InserirJuntas(dm_.conexao(), kParcelaXML, linhas, ColunasParcelaXML()))
    InserirParcela(linhas[i]);
}

void TabelasStaging::Executar(std::string_view sql) {
  auto& q = dm_.qryAbreXML;
  q.Close();
  q.SQL().clear();
  q.SetSQL(sql);
  q.ExecSQL();
}

void TabelasStaging::Criar() {
  // Tables left by an earlier window on this connection go; only temporary
  // ones: an unqualified DROP would reach a permanent table of the name.
  dm_.ResultadoXML.Close();
  auto& conexao = dm_.conexao();
  for (std::string_view tabela : {kImportaXML, kParcelaXML}) {
    try {
      if (conexao.TabelaTemporaria(tabela)) Executar("DROP TABLE " + std::string(tabela));
    } catch (const std::exception&) {
    }
  }
  try {
    Executar(SqlCriarParcelaXML());
  } catch (const std::exception&) {
  }
  try {
    Executar(SqlCriarImportaXML());
  } catch (const std::exception& e) {
    operador_.Mensagem(e.what());
  }
  try {
    GarantirNotasImportadas(conexao);
  } catch (const std::exception&) {
  }
  // The packaging the bookings learn; without it (a database that refused
  // the table) bookings go on and learn nothing.
  try {
    GarantirEmbalagens(conexao);
  } catch (const std::exception&) {
  }
}

void TabelasStaging::Esvaziar() {
  for (std::string_view sql : {"delete from IMPORTA_XML", "delete from PARCELA_XML"}) {
    try {
      Executar(sql);
    } catch (const std::exception&) {
    }
  }
}

bool TabelasStaging::InserirItem(const LinhaStaging& linha) {
  auto& q = dm_.qryXML;
  try {
    q.Close();
    // The text stays the same from row to row; setting it once lets the store
    // keep the prepared statement.
    static const std::string kSql = SqlInserirItem();
    if (q.Texto() != kSql) q.SetSQL(kSql);
    DefinirParametros(q, linha, ColunasImportaXML());
    q.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    operador_.Erro(std::string("Erro durante a inserção do Registro!\r") + e.what());
    return false;
  }
}

void TabelasStaging::InserirParcela(const LinhaStaging& linha) {
  auto& q = dm_.qryDuplicata;
  try {
    q.Close();
    static const std::string kSql = SqlInserirParcela();
    if (q.Texto() != kSql) q.SetSQL(kSql);
    DefinirParametros(q, linha, ColunasParcelaXML());
    q.ExecSQL();
  } catch (const std::exception&) {
  }
}

// Executar leaves its own statement in qryAbreXML, so the select is set again on each reopening,
// after closing the query.
void TabelasStaging::ReabrirConsulta() {
  auto& q = dm_.qryAbreXML;
  try {
    q.Close();
    q.SetSQL("select * from IMPORTA_XML");
    q.Open();
  } catch (const std::exception&) {
  }
}

}  // namespace importacao
