// Any bytes given as an NF-e file and loaded with regeneration: the writer
// runs over whatever the reader made of them. Loading ends normally or with
// nfe::Erro, never with a crash, a hang, another exception or a sanitizer
// report; every document it loaded has its regenerated XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nfe/Erro.h"
#include "nfe/NFeNotasFiscais.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  nfe::TNotasFiscais& notas = componente.NotasFiscais;
  bool completo = true;
  try {
    notas.CarregarDeTexto(std::string_view(reinterpret_cast<const char*>(dados), tamanho), "fuzz.xml", true);
  } catch (const nfe::Erro&) {
    completo = false;  // the failing document's item is left as read
  }
  const int regenerados = completo ? notas.Count() : notas.Count() - 1;
  for (int i = 0; i < regenerados; ++i) {
    if (notas[i].XML.empty()) std::abort();
  }
  return 0;
}
