// Any bytes given as an NF-e file: loading ends normally or with nfe::Erro,
// never with a crash, a hang, another exception or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  try {
    componente.NotasFiscais.CarregarDeTexto(std::string_view(reinterpret_cast<const char*>(dados), tamanho),
                                            "fuzz.xml");
  } catch (const nfe::Erro&) {
  }
  return 0;
}
