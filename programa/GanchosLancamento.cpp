// The checks and hooks of every booking that need no window: the desktop
// program and korvane-importar both wire them (programa/NotasLancadas.h).
#include "assinatura/AssinaturaNFe.h"
#include "import/LeituraNotas.h"
#include "lancadas/NotasLancadas.h"
#include "programa/NotasLancadas.h"

namespace programa {

std::optional<importacao::FalhaAssinatura> ConferirAssinatura(std::string_view documento, std::string_view origem) {
  if (origem == importacao::kOrigemPortal) return std::nullopt;
  const auto r = assinatura::VerificarAssinaturaNFe(documento);
  if (r.Valida()) return std::nullopt;
  return importacao::FalhaAssinatura{r.detalhe.empty() ? r.mensagem : r.mensagem + " (" + r.detalhe + ")",
                                     r.situacao == assinatura::SituacaoAssinatura::SemAssinatura};
}

importacao::GanchoLancamento GanchoGuardarXml() {
  return [](app::Conexao& conexao, const importacao::ResumoLancamento& r) {
    lancadas::Guardar(conexao, {r.xmlOriginal, r.numero, r.fornecedorCodigo, r.fornecedorNome, r.usuario, r.quando,
                                r.origem, r.arquivo});
  };
}

}  // namespace programa
