#include "programa/Confirmacao.h"

#include "app/Conexao.h"
#include "dfe/CicloConsulta.h"
#include "dfe/FilaEventos.h"
#include "nfe/Erro.h"

namespace programa {

importacao::GanchoLancamento GanchoConfirmacao(std::function<bool()> ligada) {
  return [ligada = std::move(ligada)](app::Conexao& conexao, const importacao::ResumoLancamento& resumo) {
    if (ligada && !ligada()) return;
    try {
      for (const auto& chave : resumo.chaves)
        dfe::EnfileirarEvento(conexao, chave, dfe::TipoManifestacao::Confirmacao, resumo.numero);
    } catch (const std::exception& e) {
      throw nfe::Erro(std::string("Não foi possível guardar a Confirmação da Operação da nota para envio; nada foi "
                                  "lançado. Pressione Importar de novo (") + e.what() + ").");
    }
  };
}

std::string EnviarConfirmacoes(app::Conexao& conexao, const std::function<dfe::ClienteDFe*()>& cliente) {
  try {
    dfe::GarantirTabelasManifestacao(conexao);
    bool pendente = false;
    for (const auto& e : dfe::EventosNaFila(conexao)) pendente = pendente || !e.recusado;
    if (!pendente) return {};
    dfe::ClienteDFe* c = cliente ? cliente() : nullptr;
    if (!c) return "A Confirmação da Operação ficou na fila: será enviada quando a senha do certificado for informada.";
    const dfe::ResultadoFila r = dfe::EnviarFila(conexao, *c, dfe::AgoraUtc());
    return r.Vazio() ? std::string() : r.Resumo();
  } catch (const std::exception& e) {
    return std::string("A Confirmação da Operação ficou na fila e será enviada depois (") + e.what() + ").";
  }
}

}  // namespace programa
