/*
 * Converts a captured result page into an NF-e XML file and returns the path it was written to.
 */
#include <filesystem>

#include "nfe/NFeW.h"
#include "nfe/Utf8.h"
#include "portal/ConversaoPortal.h"
#include "portal/PaginaPortal.h"

namespace portal {

std::string GerarXMLDaPagina(std::string_view pagina, const std::string& pasta) {
  nfe::TNFe nfe = LerPagina(pagina);
  nfe::TNFeW escritor(nfe);
  escritor.MontarXml();
  const std::string& id = nfe.infNFe.ID;
  const std::size_t n = nfe::utf8::Contar(id);
  // Keeps the last 44 characters: 47 would skip 3. Shorter ids skip none, so the unsigned
  // subtraction cannot wrap.
  const std::string nome = std::string(SemOsPrimeiros(id, n > 44 ? n - 44 : 0)) + "-nfe.xml";
  const std::string caminho = pasta.empty() ? nome : (std::filesystem::path(pasta) / nome).string();
  escritor.Gerador.GravarEmArquivo(caminho);
  return caminho;
}

}  // namespace portal
