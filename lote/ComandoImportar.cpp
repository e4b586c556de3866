/*
 * Turns the command line into a run of ImportadorProntas: the arguments give the database and the
 * source of the invoices, the database is checked and opened, the tool's tables are prepared, and
 * then each file or inbox invoice goes through the importer. Each result is added to the totals
 * and printed, and the totals decide the exit code. Argument errors return before the database is
 * touched. A later exception ends the run with one line on stderr and code 2.
 */
#include "lote/ComandoImportar.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/VerificacaoBanco.h"
#include "dfe/Configuracao.h"
#include "import/LeituraNotas.h"
#include "lote/ImportacaoProntas.h"
#include "nfe/Erro.h"
#include "programa/Confirmacao.h"
#include "programa/NotasLancadas.h"
#include "programa/Tabelas.h"

namespace lote {
namespace {

const char* kAjuda =
    "korvane-importar - lança sozinho as NF-e que não precisam de ninguém\n"
    "\n"
    "Uso: korvane-importar [--db=BANCO] ARQUIVO...\n"
    "     korvane-importar [--db=BANCO] --notas-recebidas\n"
    "\n"
    "Lança, uma a uma, as notas dos arquivos dados (ou, com --notas-recebidas, cada nota completa da\n"
    "caixa de notas recebidas pela distribuição de DF-e) cujos itens correspondem todos a produtos da\n"
    "loja com a embalagem do fornecedor já conhecida, que passam por todas as conferências e não\n"
    "levantam nenhuma pergunta: o mesmo lançamento do korvane, na mesma transação, com os preços de\n"
    "venda mantidos. As outras ficam para a mesa, com o motivo. Uma nota já lançada é dita \"já\n"
    "importada\". Imprime uma linha por nota e um resumo.\n"
    "\n"
    "  --db=BANCO          banco da loja, já existente: arquivo SQLite ou conexão PostgreSQL\n"
    "                      (padrão: KORVANE_DB ou korvane.db)\n"
    "  --notas-recebidas   as notas completas da caixa de notas recebidas, em vez de arquivos\n"
    "  -h, --help          mostra esta ajuda\n"
    "\n"
    "A Confirmação da Operação de cada nota lançada fica na fila e é enviada pelo korvane-dfe.\n"
    "Saída: 0 cada nota foi lançada, já estava lançada ou ficou para a mesa com o motivo;\n"
    "2 erro (linha de comando, banco de dados, nota que não pôde ser lida nem lançada).\n";

// Flushed line by line, so that stdout and stderr lines keep their order when both go to the same
// log.
void Imprimir(std::FILE* f, const std::string& linha) {
  std::fputs((linha + "\n").c_str(), f);
  std::fflush(f);
}

}  // namespace

int ComandoImportar(const std::vector<std::string>& argumentos, const std::function<const char*(const char*)>& ambiente) {
  std::optional<std::string> banco;
  bool caixa = false;
  std::vector<std::string> arquivos;
  bool soArquivos = false;
  for (const auto& a : argumentos) {
    // Acts at once, so arguments after it are not looked at. After "--" the same text is a file
    // name.
    if (!soArquivos && (a == "--help" || a == "-h")) {
      std::fputs(kAjuda, stdout);
      return 0;
    }
    // An empty argument counts as a file. A lone "-" matches no option below and is refused as
    // unknown, while after "--" a name such as "-nota.xml" is taken as a file.
    if (soArquivos || a.empty() || a[0] != '-') arquivos.push_back(a);
    else if (a == "--") soArquivos = true;
    else if (a == "--notas-recebidas") caixa = true;
    else if (a.rfind("--db=", 0) == 0) banco = a.substr(5);
    else {
      Imprimir(stderr, "korvane-importar: opção desconhecida: " + a + " (veja korvane-importar --help)");
      return 2;
    }
  }
  if (banco && banco->empty()) {
    Imprimir(stderr, "korvane-importar: --db= sem valor: informe o banco da loja (arquivo SQLite ou conexão PostgreSQL).");
    return 2;
  }
  // True in the two bad cases: both sources given (true == true) or neither (false == false).
  if (caixa == !arquivos.empty()) {
    Imprimir(stderr, caixa ? "korvane-importar: dê arquivos ou --notas-recebidas, não os dois."
                           : "korvane-importar: nenhuma nota dada: informe os arquivos XML ou --notas-recebidas "
                             "(veja korvane-importar --help).");
    return 2;
  }
  // --db= wins, then KORVANE_DB if set and not empty, then korvane.db. The null test comes before
  // the dereference because an unset variable has no text to look at.
  if (!banco) banco = ambiente("KORVANE_DB") && *ambiente("KORVANE_DB") ? ambiente("KORVANE_DB") : "korvane.db";
  try {
    // Only the shop's own database: a typo must not create an empty file.
    if (auto falha = app::VerificarBancoSQLite(*banco)) throw nfe::Erro(*falha);
    std::unique_ptr<app::Conexao> conexao;
    try {
      conexao = std::make_unique<app::Conexao>(*banco, app::kAlias, nfe::Localidade::Brasileira());
    } catch (const nfe::Erro& e) {
      throw nfe::Erro(app::MensagemErroBanco(*banco, e.what()));
    }
    if (auto falha = app::VerificarBancoDaLoja(*conexao, *banco)) throw nfe::Erro(*falha);
    // The tool's own tables at this program's versions, as the desktop
    // program brings them before its first window.
    programa::PrepararTabelasDaFerramenta(*conexao);
    // dm and the importer below work on this connection, so they are declared after it and
    // destroyed before it.
    app::TDm dm(*conexao);
    bool confirmar = true;
    try {
      confirmar = dfe::LerConfiguracao({}, ambiente).confirmarAoLancar;
    } catch (const std::exception&) {
      // A bad DF-e setting is korvane-dfe's to report; the queue stays on.
    }
    ImportadorProntas importador(dm, "korvane-importar");
    // The same checks and hooks as a booking from the program's window.
    importador.DefinirConferenciaAssinatura(&programa::ConferirAssinatura);
    importador.AdicionarGancho(programa::GanchoGuardarXml());
    importador.AdicionarGancho(GanchoNotasRecebidas());
    importador.AdicionarGancho(programa::GanchoConfirmacao([confirmar] { return confirmar; }));

    Totais totais;
    const nfe::Localidade& loc = conexao->Localidade();
    // Runs once per file or inbox invoice, so the lines of a file with several invoices come out
    // together when that file is done.
    const auto Mostrar = [&](const std::vector<NotaProcessada>& notas) {
      for (const auto& n : notas) {
        totais.Somar(n);
        Imprimir(n.desfecho == Desfecho::Erro ? stderr : stdout, n.Linha(loc));
      }
    };
    if (caixa) {
      // The whole inbox is read before the first booking, so the marks made by the bookings do not
      // change the list being walked. The key stands as the name in the printed line.
      for (auto& n : NotasCompletasDaCaixa(*conexao))
        Mostrar(importador.ImportarTexto(std::move(n.xml), n.chave, std::string(importacao::kOrigemNotasRecebidas)));
    } else {
      for (const auto& a : arquivos) Mostrar(importador.ImportarArquivo(a));
    }
    Imprimir(stdout, totais.Texto());
    // An invoice left for the desk is not a failure: 18 booked and 2 left give 0, while a single
    // error gives 2.
    return totais.erros ? 2 : 0;
  } catch (const std::exception& e) {
    // Result lines already printed stand, but the summary is skipped.
    Imprimir(stderr, std::string("korvane-importar: ") + e.what());
    return 2;
  }
}

}  // namespace lote
