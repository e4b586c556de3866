#include "programa/Inicio.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/Conexao.h"
#include "app/Dm.h"
#include "app/Esquema.h"
#include "nfe/Erro.h"
#include "nfe/Localidade.h"
#include "programa/ErrosBanco.h"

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
    "(distribuição de DF-e), as mesmas opções do korvane-dfe (veja korvane-dfe --help).\n"
    "Datas e valores seguem o formato brasileiro; KORVANE_LOCALIDADE=sistema segue o do\n"
    "computador.\n";

bool TemTela() {
  if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p) return true;
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* d = std::getenv(v); d && *d) return true;
  return false;
}

// Without a screen to look at (offscreen, minimal) nobody could close a
// modal box: the program would wait forever.
bool TelaInvisivel() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

void MostrarNaCaixa(const std::string& texto) {
  if (TelaInvisivel()) return;
  QMessageBox caixa(QMessageBox::Critical, QString::fromUtf8(kTituloAplicacao), QString::fromStdString(texto),
                    QMessageBox::Ok);
  caixa.exec();
}

// Brazilian formats and Qt's own dialogs (file picker, message boxes'
// standard buttons) in Portuguese, unless KORVANE_LOCALIDADE asks for
// another locale. The translators live as long as the application.
void ConfigurarIdioma(QApplication& programa, std::vector<std::unique_ptr<QTranslator>>& tradutores) {
  const char* configuracao = std::getenv("KORVANE_LOCALIDADE");
  QLocale idioma(QLocale::Portuguese, QLocale::Brazil);
  if (nfe::Localidade::SegueOutraLocalidade(configuracao)) {
    const QString nome = QString::fromLocal8Bit(configuracao);
    idioma = nome.compare(QLatin1String("sistema"), Qt::CaseInsensitive) == 0 ? QLocale::system() : QLocale(nome);
  }
  QLocale::setDefault(idioma);
  const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* modulo : {"qtbase", "qtwebengine"}) {
    auto t = std::make_unique<QTranslator>();
    if (t->load(idioma, QString::fromLatin1(modulo), QStringLiteral("_"), pasta)) {
      programa.installTranslator(t.get());
      tradutores.push_back(std::move(t));
    }
  }
}

// What was booked, over the fresh window that follows it; it does not hold
// the operator up (the box is not modal to the program).
void MostrarResumo(QWidget& janela, const QString& resumo) {
  auto* caixa = new QMessageBox(QMessageBox::Information, QStringLiteral("Nota fiscal lançada"), resumo,
                                QMessageBox::Ok, &janela);
  caixa->setObjectName(QStringLiteral("caixaResumo"));
  caixa->setAttribute(Qt::WA_DeleteOnClose);
  caixa->open();
}

// With KORVANE_SAIR_APOS_PINTAR=1 the program ends (status 0) right after
// the main window's first paint: the start-up benchmark measures the whole
// process up to its first painted window.
class SairAposPintar : public QObject {
 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Paint)
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return QObject::eventFilter(objeto, evento);
  }
};

bool SairAposPrimeiraPintura() {
  const char* v = std::getenv("KORVANE_SAIR_APOS_PINTAR");
  return v && std::string_view(v) == "1";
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
    }
    return 0;
  } catch (const nfe::Erro& e) {
    std::cerr << MensagemErroBanco(a.banco, e.what()) << '\n';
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
    else if (eh(arg, "--criar-banco")) {
      a.criarBanco = valor(i, arg, "--criar-banco");
      // Checked here, before anything is opened: a wrong word must not leave a new file behind.
      if (a.criarBanco != "vazio" && a.criarBanco != "demo")
        throw nfe::Erro("--criar-banco espera vazio ou demo (recebeu \"" + a.criarBanco + "\").");
    }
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
             const std::function<void(const std::string&)>& mostrarErro,
             const std::function<void(app::Conexao&)>& prepararBanco) {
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

  // The embedded browser, loaded only when the portal window first opens,
  // shares its OpenGL contexts with the application's; that must be asked
  // for before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication programa(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kTituloAplicacao));
  std::vector<std::unique_ptr<QTranslator>> tradutores;
  ConfigurarIdioma(programa, tradutores);
  // Qt takes its own options (-platform, -style) out of argv; the operator
  // name is read from what is left.
  std::vector<std::string> restantes;
  for (const QString& s : QCoreApplication::arguments().mid(1)) restantes.push_back(s.toStdString());
  try {
    a = LerArgumentos(restantes, std::getenv("KORVANE_DB"));
  } catch (const nfe::Erro&) {
  }
  // A start-up failure goes to stderr (a terminal, a log) and to the screen.
  auto falhar = [&](const std::string& mensagem) {
    std::cerr << mensagem << '\n';
    if (mostrarErro) mostrarErro(mensagem);
    else MostrarNaCaixa(mensagem);
    return 1;
  };

  if (auto falha = VerificarBancoSQLite(a.banco)) return falhar(*falha);
  std::unique_ptr<app::Conexao> conexao;
  std::unique_ptr<app::TDm> dm;
  try {
    conexao = std::make_unique<app::Conexao>(a.banco);
    dm = std::make_unique<app::TDm>(*conexao);
  } catch (const nfe::Erro& e) {
    dm.reset();
    conexao.reset();
    return falhar(MensagemErroBanco(a.banco, e.what()));
  }
  if (prepararBanco) {
    try {
      prepararBanco(*conexao);
    } catch (const std::exception& e) {
      dm.reset();
      conexao.reset();
      return falhar(e.what());
    }
  }
  int codigo = 0;
  // One import window per invoice: after a booking a fresh, empty one takes
  // its place with the summary of what was booked; "Sair" or the close box
  // end the program.
  QString resumo;
  SairAposPintar sair;
  for (;;) {
    std::unique_ptr<QWidget> janela = fabrica(*dm, a);
    if (janela->windowTitle().isEmpty()) janela->setWindowTitle(QString::fromUtf8(kTituloAplicacao));
    if (SairAposPrimeiraPintura()) janela->installEventFilter(&sair);
    janela->show();
    if (!resumo.isEmpty()) MostrarResumo(*janela, resumo);
    codigo = QApplication::exec();
    resumo = janela->property(kPropriedadeResumo).toString();
    if (codigo != 0 || resumo.isEmpty()) break;
  }
  dm.reset();
  conexao.reset();
  return codigo;
}

}  // namespace programa
