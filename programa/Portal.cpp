#include "programa/Portal.h"

#include "portal/ui/ModuloPortal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "import/LeituraNotas.h"
#include "nfe/TextoXML.h"
#include "ui/Caixas.h"

namespace programa {
namespace {

// The length a 64-bit ELF file's own headers say it has (its program
// headers' contents and its section header table), or 0 when it is not
// one: the loader then refuses it by itself.
std::uint64_t TamanhoDeclaradoElf(QFile& f) {
  Elf64_Ehdr cabecalho;
  if (f.read(reinterpret_cast<char*>(&cabecalho), sizeof cabecalho) != sizeof cabecalho) return 0;
  if (std::memcmp(cabecalho.e_ident, ELFMAG, SELFMAG) != 0 || cabecalho.e_ident[EI_CLASS] != ELFCLASS64) return 0;
  std::uint64_t r = std::max<std::uint64_t>(
      cabecalho.e_shoff + std::uint64_t{cabecalho.e_shnum} * cabecalho.e_shentsize,
      cabecalho.e_phoff + std::uint64_t{cabecalho.e_phnum} * cabecalho.e_phentsize);
  if (cabecalho.e_phentsize != sizeof(Elf64_Phdr) || !f.seek(static_cast<qint64>(cabecalho.e_phoff))) return r;
  for (int i = 0; i < cabecalho.e_phnum; ++i) {
    Elf64_Phdr segmento;
    if (f.read(reinterpret_cast<char*>(&segmento), sizeof segmento) != sizeof segmento) break;
    r = std::max<std::uint64_t>(r, segmento.p_offset + segmento.p_filesz);
  }
  return r;
}

}  // namespace

// Decides from its arguments alone, so the caller reads the user id and the environment. Null and
// empty text both count as unset; a non-empty semSandbox lets root through whatever it says, even
// "0".
std::optional<std::string> NavegadorImpedido(bool root, const char* semSandbox, const char* opcoesChromium) {
  if (!root) return std::nullopt;
  if (semSandbox && *semSandbox) return std::nullopt;
  if (opcoesChromium && std::string(opcoesChromium).find("--no-sandbox") != std::string::npos) return std::nullopt;
  return "O navegador embutido não pode abrir o portal: o programa está rodando como root e o navegador só "
         "inicia assim com QTWEBENGINE_DISABLE_SANDBOX=1. Abra o programa por scripts/run (que já a define) ou "
         "defina essa variável; a importação de arquivos XML continua disponível.";
}

std::variant<portal::ui::FuncaoAbrirPortal, std::string> CarregarPortal(const QString& arquivo) {
  const std::string aviso = "A janela do portal não pôde ser aberta: a biblioteca dela (" + arquivo.toStdString() +
                            ") falta ou está danificada. Reinstale o programa; a importação de arquivos XML "
                            "continua disponível.";
  if (!QFileInfo(arquivo).isFile()) return aviso;
  // A library cut short (a full disk, an interrupted copy) is mapped past
  // its end by the loader, and the first read there ends the whole program
  // (SIGBUS): its length is checked against its headers first.
  if (QFile f(arquivo); f.open(QIODevice::ReadOnly)) {
    const std::uint64_t declarado = TamanhoDeclaradoElf(f);
    if (declarado > static_cast<std::uint64_t>(f.size()))
      return aviso + " (arquivo incompleto: " + std::to_string(f.size()) + " de " + std::to_string(declarado) +
             " bytes)";
  }
  // Kept loaded for the rest of the process: the browser cannot be unloaded.
  QLibrary biblioteca(arquivo);
  biblioteca.setLoadHints(QLibrary::PreventUnloadHint);
  if (!biblioteca.load()) return aviso + " (" + biblioteca.errorString().toStdString() + ")";
  if (auto f = reinterpret_cast<portal::ui::FuncaoAbrirPortal>(biblioteca.resolve(portal::ui::kFuncaoAbrirPortal)))
    return f;
  return aviso + " (a função " + portal::ui::kFuncaoAbrirPortal + " não está nela)";
}

QString ArquivoDoPortal() {
  const QString nome = QStringLiteral(KORVANE_ARQUIVO_PORTAL);
  if (const char* pasta = std::getenv("KORVANE_BIBLIOTECAS"); pasta && *pasta)
    return QDir(QString::fromLocal8Bit(pasta)).filePath(nome);
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../" KORVANE_PASTA_BIBLIOTECAS "/") +
                         nome);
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
  // Loaded once; a failure is tried again next time (the library may have
  // been reinstalled meanwhile).
  static portal::ui::FuncaoAbrirPortal abrir = nullptr;
  if (!abrir) {
    auto carregado = CarregarPortal(ArquivoDoPortal());
    if (const auto* erro = std::get_if<std::string>(&carregado)) {
      ::ui::CaixaErro(dono, *erro);
      return {};
    }
    abrir = std::get<portal::ui::FuncaoAbrirPortal>(carregado);
  }
  portal::ui::EntregaPortal entrega;
  abrir(dono, configuracao, &entrega);
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  r.caminho = std::move(entrega.caminho);
  r.gerado = std::move(entrega.gerado);
  if (!entrega.gerou || !r.caminho) return r;
  // The import takes the invoice's text as the portal wrote it; the copy in
  // "XML Compras" stays as the archive.
  try {
    r.texto = nfe::LerBytes(*r.caminho);
  } catch (const std::exception& e) {
    ::ui::CaixaErro(dono, std::string("A nota do portal foi gravada, mas não pôde ser lida de volta: ") + e.what());
    return r;
  }
  r.gerou = true;
  r.origem = std::string(importacao::kOrigemPortal);
  return r;
}

}  // namespace programa
