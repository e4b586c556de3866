/*
 * Sends the recipient's event for a list of keys of any length and notes the accepted ones in the
 * database. The keys go out in batches through the client, and each answer is matched back to its
 * keys. A key ends up either in the returned count or as a line in erros, and a failed batch does
 * not keep the next ones from being sent.
 */
#include "dfe/CicloConsulta.h"

#include "nfe/Erro.h"

namespace dfe {

int ManifestarEMarcar(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                      TipoManifestacao tipo, std::vector<std::string>& erros, const std::string& justificativa) {
  Repositorio repo(conexao);
  int registradas = 0;
  // Steps by 20 because MontarEnvEvento refuses a larger batch: 45 keys go as 20, 20 and 5.
  for (std::size_t i = 0; i < chaves.size(); i += 20) {
    const std::vector<std::string> lote(chaves.begin() + static_cast<std::ptrdiff_t>(i),
                                        chaves.begin() + static_cast<std::ptrdiff_t>(std::min(chaves.size(), i + 20)));
    RetornoLoteEvento ret;
    try {
      ret = cliente.Manifestar(lote, tipo, justificativa);
    } catch (const nfe::Erro& e) {
      // The failure concerns the whole batch, so each of its keys gets a line; one malformed key
      // is enough to stop all 20.
      for (const auto& c : lote) erros.push_back(c + ": " + e.what());
      continue;
    }
    if (ret.cStat != 128) {
      for (const auto& c : lote)
        erros.push_back(c + ": a SEFAZ recusou o lote (" + std::to_string(ret.cStat) + ": " + ret.xMotivo + ").");
      continue;
    }
    for (const auto& c : lote) {
      const RetornoEvento* ev = nullptr;
      // Results are paired by key, not by position, so the order of the answer does not matter.
      for (const auto& e : ret.eventos)
        if (e.chave == c) ev = &e;
      if (!ev) {
        erros.push_back(c + ": a SEFAZ não devolveu o resultado deste evento.");
      } else if (!ev->Registrado()) {
        erros.push_back(c + ": " + std::to_string(ev->cStat) + " " + ev->xMotivo);
      } else {
        // Only the summaries wait for the complete invoice; other events change nothing here.
        try {
          if (tipo != TipoManifestacao::Desconhecimento && tipo != TipoManifestacao::NaoRealizada)
            repo.MarcarManifestada(cliente.Cnpj(), c);
          // Reached only after the mark is stored: an event registered by the service but not
          // noted in the database goes to erros and is not counted.
          ++registradas;
        } catch (const std::exception& e) {
          erros.push_back(c + ": registrada na SEFAZ, mas não anotada no banco (" + std::string(e.what()) + ").");
        }
      }
    }
  }
  return registradas;
}

}  // namespace dfe
