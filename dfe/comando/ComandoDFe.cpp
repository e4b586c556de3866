/*
 * Performs one unattended run: reads the arguments, opens the shop's database and the certificate,
 * queries by key or by cycle, sends the queued events and reports deadlines and cancelled
 * invoices. Checks that need nothing opened come first, so a mistyped option or key costs no
 * connection. Inside the main block a failure is thrown and ends in a single handler that returns
 * 2. The steps after the query share one exit code, which later steps may raise but never lower.
 */
#include "dfe/comando/ComandoDFe.h"

#include <cstdio>

#include <openssl/crypto.h>

#include <QString>
#include <QSysInfo>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/Conexao.h"
#include "app/VerificacaoBanco.h"
#include "dfe/CicloConsulta.h"
#include "dfe/ConsultaChave.h"
#include "dfe/FilaEventos.h"
#include "dfe/Pendencias.h"
#include "dfe/Transporte.h"

namespace dfe {
namespace {

// Scheduled tasks depend on the options and exit codes listed here, so a change to the parsing or
// to `saida` below has to be repeated in this text.
const char* kAjuda =
    "korvane-dfe - busca as NF-e emitidas contra o CNPJ da loja na distribuição nacional de DF-e\n"
    "\n"
    "Uso: korvane-dfe [--db=BANCO] [--manifestar-ciencia] [--chave=CHAVE] [--dfe-OPCAO=VALOR...]\n"
    "\n"
    "Faz um ciclo de consulta: continua do último NSU recebido, guarda o que chegou nas tabelas\n"
    "DFE_DOCUMENTO e DFE_CONTROLE e respeita os intervalos da SEFAZ (uma hora após \"nenhum documento\",\n"
    "após alcançar o último NSU e após bloqueio por consumo indevido). Com --manifestar-ciencia,\n"
    "registra \"Ciência da Operação\" para os resumos novos, para que a nota completa chegue depois.\n"
    "Com --chave=CHAVE, busca só a nota dessa chave (consChNFe; até 20 por hora para o CNPJ).\n"
    "Toda execução envia os eventos da fila (a Confirmação da Operação das notas lançadas), informa\n"
    "as notas cuja manifestação conclusiva vence em menos de 30 dias e as canceladas após o lançamento.\n"
    "\n"
    "  --db=BANCO                 banco da loja, já existente: arquivo SQLite ou conexão PostgreSQL\n"
    "                             (padrão: KORVANE_DB ou korvane.db)\n"
    "  --dfe-certificado=ARQUIVO  certificado A1 da loja (.pfx)          KORVANE_DFE_CERTIFICADO\n"
    "  --dfe-ambiente=AMBIENTE    homologacao (padrão) ou producao        KORVANE_DFE_AMBIENTE\n"
    "  --dfe-uf=UF                UF da loja (SP ou 35)                   KORVANE_DFE_UF\n"
    "  --dfe-cnpj=CNPJ            CNPJ consultado (padrão: o do certificado) KORVANE_DFE_CNPJ\n"
    "  --dfe-url-distribuicao=URL, --dfe-url-evento=URL   endereços dos serviços (padrão: nacionais)\n"
    "  --dfe-ca=ARQUIVO           autoridades certificadoras (PEM) dos servidores KORVANE_DFE_CA\n"
    "  --dfe-tempo-limite=SEG     tempo limite da consulta inteira e de cada chamada (padrão 60)\n"
    "  --dfe-confirmar-ao-lancar=sim|nao  Confirmação da Operação ao lançar (padrão sim)\n"
    "\n"
    "A senha do certificado vem da variável KORVANE_DFE_SENHA; nunca é gravada nem mostrada.\n"
    "Saída: 0 consulta feita; 1 nenhuma consulta devida agora (aguardando o horário permitido ou\n"
    "outra estação consultando), manifestação conclusiva vencida ou nota cancelada após o lançamento;\n"
    "2 erro (certificado, senha, rede, recusa ou bloqueio da SEFAZ, chave inválida).\n";

}  // namespace

int ComandoDFe(const std::vector<std::string>& argumentos, const std::function<const char*(const char*)>& ambiente) {
  std::optional<std::string> banco;
  bool manifestar = false;
  std::optional<std::string> chave;
  // The arguments are read twice: this loop takes the command's own options and lets anything
  // starting with --dfe- through, and LerConfiguracao receives the same list later. When --db or
  // --chave is repeated, the last one counts.
  for (const auto& a : argumentos) {
    if (a == "--help" || a == "-h") {
      std::fputs(kAjuda, stdout);
      return 0;
    }
    if (a == "--manifestar-ciencia") manifestar = true;
    else if (a.rfind("--db=", 0) == 0) banco = a.substr(5);
    else if (a.rfind("--chave=", 0) == 0) chave = a.substr(8);
    else if (a.rfind("--dfe-", 0) != 0) {
      std::fprintf(stderr, "korvane-dfe: opção desconhecida: %s (veja korvane-dfe --help)\n", a.c_str());
      return 2;
    }
  }
  // An empty --db= is an error and does not fall back to the default, so a script whose variable
  // came out empty cannot end up working on another database.
  if (banco && banco->empty()) {
    std::fputs("korvane-dfe: --db= sem valor: informe o banco da loja (arquivo SQLite ou conexão PostgreSQL).\n", stderr);
    return 2;
  }
  // A key is checked before anything is opened or asked of the service.
  if (chave) {
    // Has its own handler because it runs before the main block. From here on `chave` holds what
    // ChaveDigitada returned, not the text as typed.
    try {
      chave = ChaveDigitada(*chave);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvane-dfe: %s\n", e.what());
      return 2;
    }
  }
  // The order is --db, then KORVANE_DB, then korvane.db in the current directory. A variable that
  // is set but empty counts as not set.
  if (!banco) banco = ambiente("KORVANE_DB") && *ambiente("KORVANE_DB") ? ambiente("KORVANE_DB") : "korvane.db";
  // The password is copied once into this buffer and wiped when the
  // certificate is open, whatever happens.
  std::string senha;
  // Declared after `senha`, so it is destroyed before it, while the bytes still exist. It also
  // stands outside the try block and therefore covers both the normal return and the exceptions.
  struct Apagar {
    std::string& s;
    ~Apagar() { OPENSSL_cleanse(s.data(), s.size()); }
  } apagar{senha};
  try {
    const Configuracao cfg = LerConfiguracao(argumentos, ambiente);
    // Only the shop's own database: a typo must not create an empty file, nor
    // another program's database receive the DF-e tables.
    if (auto falha = app::VerificarBancoSQLite(*banco)) throw nfe::Erro(*falha);
    std::unique_ptr<app::Conexao> conexao;
    // Only a failure to open is reworded here, with the database's name at hand; other errors
    // reach the outer handler as they are.
    try {
      conexao = std::make_unique<app::Conexao>(*banco, app::kAlias, nfe::Localidade::Brasileira());
    } catch (const nfe::Erro& e) {
      throw nfe::Erro(app::MensagemErroBanco(*banco, e.what()));
    }
    // This check needs an open connection, whereas the one above had to run before opening, the
    // step that could create a file.
    if (auto falha = app::VerificarBancoDaLoja(*conexao, *banco)) throw nfe::Erro(*falha);
    // Only a missing variable is refused. One that is set but empty goes on as an empty password,
    // and opening the certificate decides.
    const char* daTarefa = ambiente(kVariavelSenha);
    if (!daTarefa)
      throw nfe::Erro(std::string("Senha do certificado não informada: defina a variável ") + kVariavelSenha +
                      " no ambiente da tarefa agendada.");
    senha = daTarefa;
    const Certificado cert = Certificado::Abrir(cfg.certificado, senha);
    // Overwrites the bytes but keeps the length, so the second wipe on leaving covers the same
    // bytes and does no harm. Wiping here keeps the password out of memory during the network
    // calls.
    OPENSSL_cleanse(senha.data(), senha.size());
    // A configured CNPJ wins over the certificate's.
    const std::string cnpj = cfg.cnpj.empty() ? cert.Cnpj() : cfg.cnpj;
    if (cnpj.empty())
      throw nfe::Erro("O certificado não traz o CNPJ da loja; informe-o com --dfe-cnpj.");
    // Created before the client that is given a reference to it, and so destroyed after it.
    auto transporte = CriarTransporteTls(cert, cfg.ca, cfg.tempoLimiteSegundos);
    ClienteDFe cliente(cfg, cnpj, cert, *transporte);
    int saida = 0;
    // One reading of the clock serves the search by key, the queue and the deadlines, so they all
    // judge by the same moment.
    const std::int64_t agora = AgoraUtc();
    if (chave) {
      const ResultadoChave r = BuscarPelaChave(*conexao, cliente, *chave, agora,
                                              QSysInfo::machineHostName().toStdString() + " korvane-dfe");
      const std::string linha = "CNPJ " + cnpj + ", chave " + *chave + ": " + r.mensagem + "\n";
      saida = r.ok ? 0 : 2;
      std::fputs(linha.c_str(), saida == 2 ? stderr : stdout);
    } else {
      const ResultadoCiclo r = ExecutarCiclo(*conexao, cliente, manifestar);
      const std::string linha = "CNPJ " + cnpj + ": " + r.Resumo() + "\n";
      // Waiting and busy are normal outcomes and give 1. Any other state but Consultado gives 2,
      // and so does Consultado with an error text, when the query was made but something in it
      // failed.
      if (r.estado == EstadoCiclo::Aguardando || r.estado == EstadoCiclo::Ocupado) saida = 1;
      else if (r.estado != EstadoCiclo::Consultado || !r.erro.empty()) saida = 2;
      std::fputs(linha.c_str(), saida == 2 ? stderr : stdout);
    }
    // The outbox goes on every run, whether a query was due or not.
    const ResultadoFila fila = EnviarFila(*conexao, cliente, agora);
    // A run with nothing queued and no error prints nothing here.
    if (!fila.Vazio() || !fila.erros.empty()) {
      const std::string linha = fila.Resumo() + "\n";
      std::fputs(linha.c_str(), fila.erros.empty() ? stdout : stderr);
      // Refused or postponed events give 2 even when the summary went to stdout, and this replaces
      // a 1 left by a cycle that was only waiting.
      if (fila.recusados || fila.adiados || !fila.erros.empty()) saida = 2;
    }
    // Read after the queue has gone out, so that whatever sending changed in the database is
    // already counted.
    const auto linhas = LinhasDaCaixa(*conexao, cnpj, agora);
    const Prazos prazos = ContarPrazos(linhas);
    // A deadline that is only approaching is announced without touching the exit code.
    if (prazos.vencendo) {
      const std::string linha = std::to_string(prazos.vencendo) +
                                " nota(s) com a manifestação conclusiva vencendo em menos de 30 dias: confirme, "
                                "desconheça ou informe a operação não realizada em Notas Recebidas.\n";
      std::fputs(linha.c_str(), stdout);
    }
    if (prazos.vencidas) {
      const std::string linha = std::to_string(prazos.vencidas) +
                                " nota(s) passaram dos 180 dias sem manifestação conclusiva nos últimos 30 dias; veja o "
                                "prazo em Notas Recebidas.\n";
      std::fputs(linha.c_str(), stdout);
      // Raises 0 to 1 and leaves the rest: after a refused event `saida` is 2 and stays 2, so a
      // warning cannot hide an error.
      if (saida == 0) saida = 1;
    }
    // Prints one line for each cancelled invoice, so the operator gets the key and the purchase to
    // look up; the exit code follows the same rule as above.
    for (const auto& c : CanceladasAposLancamento(*conexao, cnpj, true)) {
      const std::string linha = "A nota " + c.numero + " de " + c.emitente + " (chave " + c.chave +
                                ") foi cancelada pelo emitente após o lançamento (compra " + c.compra +
                                "): confira o estoque e as contas a pagar.\n";
      std::fputs(linha.c_str(), stdout);
      if (saida == 0) saida = 1;
    }
    return saida;
  } catch (const std::exception& e) {
    // Whatever was printed or stored before the exception stays; only the exit code of the steps
    // already done is dropped in favour of 2.
    std::fprintf(stderr, "korvane-dfe: %s\n", e.what());
    return 2;
  }
}

}  // namespace dfe
