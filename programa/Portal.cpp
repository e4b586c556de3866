#include "programa/Portal.h"

#include "portal/ui/ModuloPortal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <unistd.h>

#include <cstdlib>

#include "ui/Caixas.h"

namespace programa {

std::optional<std::string> NavegadorImpedido(bool root, const char* semSandbox, const char* opcoesChromium) {
  if (!root) return std::nullopt;
  if (semSandbox && *semSandbox) return std::nullopt;
  if (opcoesChromium && std::string(opcoesChromium).find("--no-sandbox") != std::string::npos) return std::nullopt;
  return "O navegador embutido não pode abrir o portal: o programa está rodando como root e o navegador só "
         "inicia assim com QTWEBENGINE_DISABLE_SANDBOX=1. Abra o programa por scripts/run (que já a define) ou "
         "defina essa variável; a importação de arquivos XML continua disponível.";
}

std::variant<portal::ui::FuncaoAbrirPortal, std::string> CarregarPortal(const std::vector<QString>& candidatos) {
  QStringList erros;
  for (const QString& arquivo : candidatos) {
    if (!QFileInfo::exists(arquivo)) continue;
    // Kept loaded for the rest of the process: the browser cannot be unloaded.
    QLibrary biblioteca(arquivo);
    biblioteca.setLoadHints(QLibrary::PreventUnloadHint);
    if (auto f = reinterpret_cast<portal::ui::FuncaoAbrirPortal>(biblioteca.resolve(portal::ui::kFuncaoAbrirPortal)))
      return f;
    erros << arquivo + QStringLiteral(": ") + biblioteca.errorString();
  }
  std::string r = "A janela do portal não pôde ser carregada: a biblioteca dela (lib" +
                  std::string(portal::ui::kBibliotecaPortal) +
                  ".so) falta ou está danificada. Reinstale o programa; a importação de arquivos XML continua disponível.";
  if (!erros.isEmpty()) r += " (" + erros.join(QStringLiteral("; ")).toStdString() + ")";
  return r;
}

std::vector<QString> LocaisDoPortal() {
  const QString nome = QStringLiteral("lib") + QString::fromLatin1(portal::ui::kBibliotecaPortal) + QStringLiteral(".so");
  std::vector<QString> r;
  if (const char* pasta = std::getenv("KORVANE_BIBLIOTECAS"); pasta && *pasta)
    r.push_back(QDir(QString::fromLocal8Bit(pasta)).filePath(nome));
  // Installed: beside the program's other libraries; built: where the build put it.
  r.push_back(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                   QStringLiteral(KORVANE_PORTAL_INSTALADO))
                  .filePath(nome));
  r.push_back(QStringLiteral(KORVANE_PORTAL_COMPILADO));
  return r;
}

importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao) {
  // As root without its switch, Chromium would end the whole program the
  // moment the browser starts; the operator gets the reason instead.
  if (const auto impedido = NavegadorImpedido(::geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                              std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))) {
    ::ui::CaixaErro(dono, *impedido);
    return {};
  }
  static const auto carregado = CarregarPortal(LocaisDoPortal());
  if (const auto* erro = std::get_if<std::string>(&carregado)) {
    ::ui::CaixaErro(dono, *erro);
    return {};
  }
  portal::ui::EntregaPortal entrega;
  std::get<portal::ui::FuncaoAbrirPortal>(carregado)(dono, configuracao, &entrega);
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  r.gerou = entrega.gerou;
  r.caminho = std::move(entrega.caminho);
  r.gerado = std::move(entrega.gerado);
  return r;
}

}  // namespace programa
