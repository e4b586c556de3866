// Two receiving desks on one database: two connections and two import
// windows in two threads, released together, each scenario many times, the
// stored rows checked after every round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "AmbienteImportacao.h"
#include "import/Embalagens.h"
#include "import/NotasImportadas.h"
#include "nfe/Funcoes.h"
#include "nfe/TextoXML.h"

namespace importacao::teste {
namespace {

constexpr int kRodadas = 20;
// Square Enix's CNPJ as the booking lays it out.
constexpr const char* kCgcSquareEnix = "12.323.434/3222-22";

// The fixture `nome` as another invoice of the same supplier: number
// `numero` and the access key that goes with it (check digit worked out
// again), written into `pasta`.
std::string Variante(const std::string& nome, int numero, const std::filesystem::path& pasta) {
  std::string xml = nfe::LerBytes(Fixture(nome));
  const auto id = xml.find("Id=\"NFe") + 7;
  const std::string antiga = xml.substr(id, 44);
  char nNF[16];
  std::snprintf(nNF, sizeof nNF, "%09d", numero);
  std::string nova = antiga.substr(0, 43);
  nova.replace(25, 9, nNF);
  nova += std::to_string(*nfe::DigitoModulo11(nova));
  for (auto p = xml.find(antiga); p != std::string::npos; p = xml.find(antiga, p)) xml.replace(p, 44, nova);
  xml = std::regex_replace(xml, std::regex("<nNF>[0-9]+</nNF>"), "<nNF>" + std::to_string(numero) + "</nNF>",
                           std::regex_constants::format_first_only);
  const auto arquivo = pasta / (std::to_string(numero) + "-" + nome);
  std::ofstream(arquivo, std::ios::binary) << xml;
  return arquivo.string();
}

// One desk's turn: what it was given and what came of it.
struct Mesa {
  std::string nome;
  std::string arquivo;
  int numero = 0;
  std::string cfop;  // typed over the proposed one when not empty
  std::function<void(DialogoConfirmaPreco&)> aoConfirmarPreco;

  bool fechada = false;
  std::vector<std::string> avisos, erros;
  std::vector<std::string> codigosNovos;  // destinations of the rows marked new
  std::string falha;                      // an exception that escaped
};

Mesa NovaMesa(std::string nome, std::string arquivo, int numero, std::string cfop = {}) {
  Mesa m;
  m.nome = std::move(nome);
  m.arquivo = std::move(arquivo);
  m.numero = numero;
  m.cfop = std::move(cfop);
  return m;
}

class DuasMesas : public BancoDemo {
 protected:
  void SetUp() override {
    BancoDemo::SetUp();
    if (IsSkipped()) return;
    conexao().Executar("UPDATE Parametr SET CGC = ''");
    pasta_ = std::filesystem::temp_directory_path() /
             ("korvane-mesas-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(pasta_);
  }
  void TearDown() override {
    BancoDemo::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }

  // A desk working in its own thread on its own connection: opens the
  // window, waits for the other desk, picks its file, waits again, presses
  // "Importar".
  static void Atender(const ::teste::BancoDeTeste& banco, Mesa& m, std::barrier<>& juntas) {
    try {
      auto conexao = banco.Conectar(m.nome);
      app::TDm dm(*conexao);
      OperadorRoteiro operador;
      const std::string n = std::to_string(m.numero);
      operador.aceitas = {"A nota " + n + " foi emitida em ambiente de homologação", "As 7 parcelas da nota " + n};
      operador.aoConfirmarPreco = m.aoConfirmarPreco;
      JanelaImportacao janela(dm, operador, m.nome);
      janela.relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
      janela.AoMostrar();
      juntas.arrive_and_wait();
      janela.Escolher(m.arquivo);
      if (!m.cfop.empty()) janela.cfop = m.cfop;
      auto& r = dm.ResultadoXML;
      for (r.First(); !r.Eof(); r.Next()) {
        if (r.FieldByName("ProdutoNovo").AsString() == "S") m.codigosNovos.push_back(r.FieldByName("ProdDestino").AsString());
      }
      juntas.arrive_and_wait();
      janela.Importar();
      m.fechada = janela.Fechada();
      m.avisos = operador.Textos("aviso");
      m.erros = operador.Textos("erro");
    } catch (const std::exception& e) {
      m.falha = e.what();
    }
  }

  void Juntas(Mesa& a, Mesa& b) {
    std::barrier<> juntas(2);
    std::thread ta([&] { Atender(*banco_, a, juntas); });
    std::thread tb([&] { Atender(*banco_, b, juntas); });
    ta.join();
    tb.join();
    ASSERT_EQ(a.falha, "");
    ASSERT_EQ(b.falha, "");
  }

  // The existing products the Plotag invoice's items go to.
  std::vector<std::string> ProdutosConhecidosDaPlotag() {
    OperadorRoteiro operador;
    JanelaImportacao janela(*dm, operador, "leitura");
    janela.AoMostrar();
    janela.Escolher(Fixture(kPlotag));
    std::vector<std::string> r;
    auto& t = dm->ResultadoXML;
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName("ProdutoNovo").AsString() == "N") r.push_back(t.FieldByName("ProdDestino").AsString());
    }
    return r;
  }

  // What the booking keeps of a product, as text.
  std::string Retrato(app::Conexao& c, const std::string& produto) {
    app::Consulta q(c);
    q.SetSQL("select SALDO_ATU, PRECO_CUST, CUSTO_REAL, CUSTO_MEDIO, CUSTO_MINI from Acadprod where CODIGO = :c");
    q.ParamByName("c").SetAsString(produto);
    q.Open();
    std::string r;
    for (int i = 0; i < q.FieldCount(); ++i) r += q.Fields(i).AsString() + "|";
    q.Close();
    q.SetSQL("select * from Mvtoprod where PRODUTO = :c order by DATA");
    q.ParamByName("c").SetAsString(produto);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      for (int i = 0; i < q.FieldCount(); ++i) r += q.Fields(i).AsString() + "|";
    }
    return r;
  }

  std::filesystem::path pasta_;
};

bool JaImportada(const Mesa& m) {
  return m.avisos.size() == 1 && m.avisos[0].rfind("Nota Fiscal Já Importada!", 0) == 0 && m.erros.empty() &&
         !m.fechada;
}

TEST_P(DuasMesas, MesmaNotaAoMesmoTempoLancadaUmaVez) {
  const auto conhecidos = ProdutosConhecidosDaPlotag();
  ASSERT_FALSE(conhecidos.empty());
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    SCOPED_TRACE("rodada " + std::to_string(rodada));
    // A supplier the shop knows (Plotag) and one it does not (Square Enix,
    // removed again after each round so that it is new every time).
    const int numero = 500000 + rodada;
    const bool novo = rodada % 2 == 1;
    const std::string arquivo = Variante(novo ? kSquareEnix : kPlotag, numero, pasta_);
    const double saldo = Numero("select SALDO_ATU from Acadprod where CODIGO = ?", {conhecidos[0]});
    const auto logs = Contar("Log");
    Mesa a = NovaMesa("MESA_A", arquivo, numero, novo ? "2102" : "");
    Mesa b = NovaMesa("MESA_B", arquivo, numero, novo ? "2102" : "");
    ASSERT_NO_FATAL_FAILURE(Juntas(a, b));

    EXPECT_NE(a.fechada, b.fechada) << (a.erros.empty() ? "" : a.erros[0]) << (b.erros.empty() ? "" : b.erros[0]);
    const Mesa& perdeu = a.fechada ? b : a;
    EXPECT_TRUE(JaImportada(perdeu)) << (perdeu.avisos.empty() ? (perdeu.erros.empty() ? "" : perdeu.erros[0])
                                                                : perdeu.avisos[0]);
    const std::string nro = std::to_string(numero).substr(0, 6);
    EXPECT_EQ(Contar("LCOMPRAS where NRO_NOTA = '" + nro + "'"), 1);
    EXPECT_EQ(Contar("Compitem where NRO_NOTA = '" + nro + "'"), novo ? 3 : 5);
    EXPECT_EQ(Contar("Ctapagar where NRO_NOTA = '" + nro + "'"), novo ? 1 : 7);
    EXPECT_EQ(Contar("NFE_IMPORTADA where NRO_NOTA = '" + nro + "'"), 1);
    EXPECT_EQ(Contar("Log"), logs + 1);
    if (novo) {
      EXPECT_EQ(Contar("Acadforn where CGC = '" + std::string(kCgcSquareEnix) + "'"), 1);
      conexao().Executar("DELETE FROM Acadforn WHERE CGC = ?", {kCgcSquareEnix});
    } else {
      EXPECT_EQ(Contar("Acadforn where CODIGO = '000001'"), 1);
      EXPECT_GT(Numero("select SALDO_ATU from Acadprod where CODIGO = ?", {conhecidos[0]}), saldo);
    }
  }
}

TEST_P(DuasMesas, DuasNotasDoMesmoFornecedorComoEmSerie) {
  const auto conhecidos = ProdutosConhecidosDaPlotag();
  ASSERT_FALSE(conhecidos.empty());
  // The same two invoices booked one after the other on a database of its
  // own: the figures any serial order gives (the two invoices hold the same
  // items, so both orders give the same).
  ::teste::BancoDeTeste serie(GetParam());
  auto conexaoSerie = serie.Conectar("SERIE");
  app::CriarBancoDemo(*conexaoSerie);
  conexaoSerie->Executar("UPDATE Parametr SET CGC = ''");
  app::TDm dmSerie(*conexaoSerie);
  const auto prox = [&] { return Numero("select MST_PROX from Acadmest where MST_CADS = 'PRD'"); };

  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    SCOPED_TRACE("rodada " + std::to_string(rodada));
    const int na = 600000 + 2 * rodada, nb = na + 1;
    const std::string fa = Variante(kPlotag, na, pasta_), fb = Variante(kPlotag, nb, pasta_);
    const double proxAntes = prox();
    const auto produtosAntes = Contar("Acadprod");
    const auto logs = Contar("Log");
    Mesa a = NovaMesa("MESA_A", fa, na), b = NovaMesa("MESA_B", fb, nb);
    ASSERT_NO_FATAL_FAILURE(Juntas(a, b));
    ASSERT_TRUE(a.fechada) << (a.erros.empty() ? "" : a.erros[0]);
    ASSERT_TRUE(b.fechada) << (b.erros.empty() ? "" : b.erros[0]);

    // Both desks were shown the same foreseen codes; the second booking took
    // the counter's next ones: every new item a product of its own, the
    // counter advanced by their number.
    const auto novos = a.codigosNovos.size() + b.codigosNovos.size();
    EXPECT_EQ(Contar("Acadprod"), produtosAntes + static_cast<std::int64_t>(novos));
    EXPECT_EQ(prox(), proxAntes + static_cast<double>(novos));
    for (const auto& c : a.codigosNovos) EXPECT_EQ(Contar("Acadprod where CODIGO = '" + c + "'"), 1) << c;
    // Log sequences distinct.
    EXPECT_EQ(Contar("Log"), logs + 2);
    EXPECT_EQ(Numero("select count(distinct SEQUENCIA) from Log"), static_cast<double>(logs + 2));

    for (int n : {na, nb}) {
      OperadorRoteiro operador;
      operador.aceitas = {"A nota " + std::to_string(n) + " foi emitida", "As 7 parcelas da nota " + std::to_string(n)};
      JanelaImportacao janela(dmSerie, operador, "serie");
      janela.relogio = [] { return *nfe::DataHora::DePartes(2016, 2, 26, 10, 20, 30); };
      janela.AoMostrar();
      janela.Escolher(Variante(kPlotag, n, pasta_));
      janela.Importar();
      ASSERT_TRUE(janela.Fechada()) << (operador.Textos("erro").empty() ? "" : operador.Textos("erro")[0]);
    }
    // Each product's stock rose by both quantities, its costs as in series.
    for (const auto& p : conhecidos) EXPECT_EQ(Retrato(conexao(), p), Retrato(*conexaoSerie, p)) << p;
  }
}

TEST_P(DuasMesas, OperadorNoDialogoDePrecoNaoSeguraAOutraMesa) {
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    SCOPED_TRACE("rodada " + std::to_string(rodada));
    const int na = 700000 + 2 * rodada, nb = na + 1;
    // Desk A stops in its first price dialog until desk B has opened its
    // window, picked its file and booked it; if B had to wait for A, A's
    // wait runs out instead.
    std::promise<void> aNoDialogo, bLancou;
    auto bPronta = bLancou.get_future().share();
    bool bDentroDoPrazo = false;
    Mesa a = NovaMesa("MESA_A", Variante(kPlotag, na, pasta_), na);
    Mesa b = NovaMesa("MESA_B", Variante(kPlotag, nb, pasta_), nb);
    bool primeiro = true;
    a.aoConfirmarPreco = [&](DialogoConfirmaPreco& d) {
      if (primeiro) {
        primeiro = false;
        aNoDialogo.set_value();
        bDentroDoPrazo = bPronta.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
      }
      d.Continuar();
    };
    std::barrier<> sozinhaA(1), sozinhaB(1);
    std::thread ta([&] { Atender(*banco_, a, sozinhaA); });
    aNoDialogo.get_future().wait();
    std::thread tb([&] {
      Atender(*banco_, b, sozinhaB);
      bLancou.set_value();
    });
    tb.join();
    ta.join();
    ASSERT_EQ(a.falha, "");
    ASSERT_EQ(b.falha, "");
    EXPECT_TRUE(bDentroDoPrazo);
    EXPECT_TRUE(b.fechada) << (b.erros.empty() ? "" : b.erros[0]);
    EXPECT_TRUE(a.fechada) << (a.erros.empty() ? "" : a.erros[0]);
  }
}

TEST_P(DuasMesas, JanelaAbreEnquantoOutraMesaLanca) {
  // A booking transaction of this connection stays open (the lock taken, a
  // row written) while another desk opens its window: the opening touches
  // only that desk's own staging and does not wait for the booking.
  // The first window ever opened on the database has created its tables of
  // imported keys and of the suppliers' packaging.
  GarantirNotasImportadas(conexao());
  GarantirEmbalagens(conexao());
  app::Transacao lancamento(conexao(), app::Conexao::ModoTransacao::TudoOuNada);
  conexao().BloquearAteOFimDaTransacao(1);
  conexao().Executar("UPDATE Acadprod SET SALDO_ATU = SALDO_ATU + 1 WHERE CODIGO = '000002'");
  std::promise<std::string> aberta;
  std::thread outra([&] {
    try {
      auto c = banco_->Conectar("MESA_B");
      app::TDm dmB(*c);
      OperadorRoteiro operador;
      JanelaImportacao janela(dmB, operador, "MESA_B");
      janela.AoMostrar();
      aberta.set_value(c->TabelaTemporaria("IMPORTA_XML") ? "" : "sem staging");
    } catch (const std::exception& e) {
      aberta.set_value(e.what());
    }
  });
  auto futuro = aberta.get_future();
  // Well below the engines' own waits for a lock (SQLite's busy time is 10 s,
  // the booking's PostgreSQL lock wait 20 s), well above an opening's time.
  const bool aTempo = futuro.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  lancamento.Confirmar();
  outra.join();
  EXPECT_TRUE(aTempo);
  EXPECT_EQ(futuro.get(), "");
}

KORVANE_NOS_MOTORES(DuasMesas);

}  // namespace
}  // namespace importacao::teste
