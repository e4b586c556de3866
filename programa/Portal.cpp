#include "programa/Portal.h"

#include "portal/ui/RecuperarXML.h"

#include <unistd.h>

#include <cstdlib>

#include "import/LeituraNotas.h"
#include "nfe/TextoXML.h"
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

importacao::ui::TFrmImportaXML::ResultadoPortal AbrirPortal(QWidget* dono,
                                                            const portal::ConfiguracaoPortal* configuracao) {
  // As root without its switch, Chromium would end the whole program the
  // moment the browser starts; the operator gets the reason instead.
  if (const auto impedido = NavegadorImpedido(::geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                              std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))) {
    ::ui::CaixaErro(dono, *impedido);
    return {};
  }
  portal::ui::EntregaPortal entrega = portal::ui::AbrirPortal(dono, configuracao);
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
