#include "programa/Inicio.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "nfe/Erro.h"

namespace programa {
namespace {

constexpr const char* kUso =
    "Uso: korvane [--db BANCO] [OPERADOR]\n"
    "     korvane --criar-banco vazio|demo [--db BANCO]\n"
    "\n"
    "BANCO é o caminho de um arquivo SQLite (padrão: korvane.db na pasta atual, ou a\n"
    "variável KORVANE_DB) ou um endereço PostgreSQL (postgresql://usuario@host/banco ou\n"
    "\"host=... dbname=...\"; a senha vem de PGPASSWORD ou ~/.pgpass).\n"
    "OPERADOR é o nome de quem usa o programa (o último argumento).\n"
    "--criar-banco vazio cria as tabelas do sistema; demo cria também uma loja de\n"
    "demonstração (o banco precisa estar vazio).\n"
    "--portal-host=, --portal-conteudo=, --portal-http=, --portal-https=, --portal-pasta=\n"
    "indicam o portal da NF-e e a pasta dos arquivos baixados dele (veja o README).\n"
    "--dfe-certificado=, --dfe-uf=, --dfe-ambiente=, ... configuram as Notas Recebidas\n"
    "(distribuição de DF-e), as mesmas opções do korvane-dfe (veja korvane-dfe --help).\n";

bool TemTela() {
  if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p) return true;
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* d = std::getenv(v); d && *d) return true;
  return false;
}

void MostrarNaCaixa(const std::string& texto) {
  // A plain message box, as the suite shows the store's errors.
  QMessageBox caixa(QMessageBox::NoIcon, QString::fromUtf8(kTituloAplicacao), QString::fromStdString(texto),
                    QMessageBox::Ok);
  caixa.exec();
}

int CriarBanco(const Argumentos& a) {
  try {
    app::Conexao conexao(a.banco);
    if (a.criarBanco == "vazio") {
      app::CriarBancoVazio(conexao);
      std::cerr << "Tabelas do sistema criadas em " << conexao.Descricao() << ".\n";
    } else if (a.criarBanco == "demo") {
      app::CriarBancoDemo(conexao);
      std::cerr << "Banco de demonstração criado em " << conexao.Descricao() << ".\n";
    } else {
      std::cerr << "--criar-banco espera vazio ou demo.\n";
      return 2;
    }
    return 0;
  } catch (const nfe::Erro& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}

}  // namespace

Argumentos LerArgumentos(const std::vector<std::string>& argumentos, const char* korvaneDb) {
  Argumentos a;
  a.banco = korvaneDb && *korvaneDb ? korvaneDb : "korvane.db";
  auto valor = [&](std::size_t& i, const std::string& arg, const std::string& opcao) {
    if (arg.size() > opcao.size() && arg[opcao.size()] == '=') return arg.substr(opcao.size() + 1);
    if (i + 1 >= argumentos.size()) throw nfe::Erro("A opção " + opcao + " precisa de um valor.");
    return argumentos[++i];
  };
  auto eh = [](const std::string& arg, const std::string& opcao) {
    return arg == opcao || arg.rfind(opcao + "=", 0) == 0;
  };
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& arg = argumentos[i];
    if (eh(arg, "--db")) a.banco = valor(i, arg, "--db");
    else if (eh(arg, "--criar-banco")) a.criarBanco = valor(i, arg, "--criar-banco");
    else if (arg == "--help" || arg == "-h") a.ajuda = true;
    else if (arg.rfind("--portal-", 0) == 0) continue;  // the portal window reads these (portal/ConfiguracaoPortal.h)
    else if (arg.rfind("--dfe-", 0) == 0) continue;     // and "Notas Recebidas" these (dfe/Configuracao.h)
    else if (arg.rfind("--", 0) == 0) throw nfe::Erro("Opção desconhecida: " + arg);
    else a.operador = arg;
  }
  if (a.banco.empty()) throw nfe::Erro("O local do banco de dados está vazio.");
  return a;
}

int Executar(int& argc, char** argv, const FabricaJanela& fabrica,
             const std::function<void(const std::string&)>& mostrarErro) {
  std::vector<std::string> brutos(argv + 1, argv + argc);
  Argumentos a;
  try {
    a = LerArgumentos(brutos, std::getenv("KORVANE_DB"));
  } catch (const nfe::Erro& e) {
    std::cerr << e.what() << "\n\n" << kUso;
    return 2;
  }
  if (a.ajuda) {
    std::cout << kUso;
    return 0;
  }
  if (!a.criarBanco.empty()) {
    QCoreApplication nucleo(argc, argv);
    return CriarBanco(a);
  }
  if (!TemTela()) {
    std::cerr << "Não há tela disponível (DISPLAY não definido). Rode o programa com xvfb-run -a, "
                 "ou com QT_QPA_PLATFORM=offscreen para uma janela invisível.\n";
    return 3;
  }

  QApplication programa(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kTituloAplicacao));
  // Qt takes its own options (-platform, -style) out of argv; the operator
  // name is read from what is left.
  std::vector<std::string> restantes;
  for (const QString& s : QCoreApplication::arguments().mid(1)) restantes.push_back(s.toStdString());
  try {
    a = LerArgumentos(restantes, std::getenv("KORVANE_DB"));
  } catch (const nfe::Erro&) {
  }
  const auto mostrar = mostrarErro ? mostrarErro : MostrarNaCaixa;

  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;
  try {
    conexao = std::make_unique<app::Conexao>(a.banco);
    dm = std::make_unique<app::TDm>(*conexao);
  } catch (const nfe::Erro& e) {
    mostrar(e.what());
    return 1;
  }
  int codigo = 0;
  {
    std::unique_ptr<QWidget> janela = fabrica(*dm, a);
    if (janela->windowTitle().isEmpty()) janela->setWindowTitle(QString::fromUtf8(kTituloAplicacao));
    janela->show();
    codigo = QApplication::exec();
  }
  dm.reset();
  conexao.reset();
  return codigo;
}

}  // namespace programa
