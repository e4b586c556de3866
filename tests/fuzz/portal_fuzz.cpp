// Any bytes given as the text of a portal result page: the conversion and
// the writer over its document end normally or with nfe::Erro, never with a
// crash, a hang, another exception or a sanitizer report. Nothing is
// written to the disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nfe/Erro.h"
#include "nfe/NFeW.h"
#include "portal/ConversaoPortal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  try {
    nfe::TNFe nfe = portal::LerPagina(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
    nfe::TNFeW escritor(nfe);
    escritor.MontarXml();
  } catch (const nfe::Erro&) {
  }
  return 0;
}
