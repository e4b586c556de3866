// nfe danfe: the DANFE (or, with --conferencia, the receiving sheet) of every
// document of a file, in one PDF. Built only with the Qt parts.
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "cli/Comandos.h"
#include "cli/Saida.h"
#include "danfe/Conferencia.h"
#include "danfe/Danfe.h"
#include "danfe/Impresso.h"
#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"

namespace cli {
namespace {

const char* kUso = "Uso: nfe danfe [--conferencia] ARQUIVO -o SAIDA.pdf\n";

// Qt's own notes (a runtime folder it would like, what the offscreen
// platform cannot do) are not the operator's business; only its serious
// errors are shown, after a text of ours.
void MensagemDoQt(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  if (tipo == QtDebugMsg || tipo == QtInfoMsg || tipo == QtWarningMsg) return;
  std::fprintf(stderr, "nfe: erro na biblioteca gráfica (%s)\n", texto.toUtf8().constData());
}

// Qt's fonts need an application object; a command run from a script or a
// server has no display, so without a platform chosen by the caller it draws
// offscreen.
std::optional<QGuiApplication> AplicacaoGrafica() {
  if (QGuiApplication::instance() != nullptr) return std::nullopt;
  qInstallMessageHandler(&MensagemDoQt);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char nome[] = "nfe";
  static char* argv[] = {nome, nullptr};
  return std::optional<QGuiApplication>(std::in_place, argc, argv);
}

}  // namespace

int ComandoDanfe(const Argumentos& args) {
  std::string arquivo, saida;
  bool conferencia = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      saida = args[++i];
    } else if (args[i] == "--conferencia") {
      conferencia = true;
    } else if (arquivo.empty() && !args[i].empty() && args[i][0] != '-') {
      arquivo = args[i];
    } else {
      std::fputs(kUso, stderr);
      return 2;
    }
  }
  if (arquivo.empty() || saida.empty()) {
    std::fputs(kUso, stderr);
    return 2;
  }

  nfe::TComponenteNFe componente;
  nfe::TNotasFiscais& notas = componente.NotasFiscais;
  try {
    notas.CarregarDeArquivo(arquivo);
  } catch (const std::exception& e) {
    // A PDF without one of the file's documents would pass for the whole file.
    std::fprintf(stderr, "%s\nNenhum PDF foi gravado.\n", ComErro(arquivo, notas, e).c_str());
    return 2;
  }
  if (notas.Count() == 0) {
    std::fprintf(stderr, "%s\n", SemNFe(arquivo).c_str());
    return 2;
  }

  auto app = AplicacaoGrafica();
  danfe::Impressos documentos;
  int status = 0;
  for (int i = 0; i < notas.Count(); ++i) {
    try {
      documentos.push_back(conferencia ? danfe::ConferenciaRecebimento(notas[i].NFe) : danfe::Danfe(notas[i].NFe));
    } catch (const nfe::Erro& e) {
      std::fprintf(stderr, "%s: %s\n", NomeDoDocumento(arquivo, i, notas[i]).c_str(), e.what());
      status = 2;
    }
  }
  if (status != 0) {
    std::fputs("Nenhum PDF foi gravado.\n", stderr);
    return status;
  }
  try {
    danfe::GravarPdf(documentos, saida);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}

}  // namespace cli
