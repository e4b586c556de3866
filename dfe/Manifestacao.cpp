#include "dfe/CicloConsulta.h"

#include "nfe/Erro.h"

namespace dfe {

int ManifestarEMarcar(app::Conexao& conexao, ClienteDFe& cliente, const std::vector<std::string>& chaves,
                      TipoManifestacao tipo, std::vector<std::string>& erros, const std::string& justificativa) {
  Repositorio repo(conexao);
  // A bad key is reported alone: the lot it would spoil goes without it.
  std::vector<std::string> boas;
  for (const auto& c : chaves) {
    if (const std::string p = ProblemaNaChave(c); !p.empty()) erros.push_back("nota não manifestada: " + p + ".");
    else boas.push_back(c);
  }
  int registradas = 0;
  for (std::size_t i = 0; i < boas.size(); i += 20) {
    const std::vector<std::string> lote(boas.begin() + static_cast<std::ptrdiff_t>(i),
                                        boas.begin() + static_cast<std::ptrdiff_t>(std::min(boas.size(), i + 20)));
    RetornoLoteEvento ret;
    try {
      ret = cliente.Manifestar(lote, tipo, justificativa);
    } catch (const nfe::Erro& e) {
      // Nothing reached the service: the next run tries these again.
      for (const auto& c : lote) erros.push_back(c + ": " + e.what());
      continue;
    }
    if (ret.cStat != 128) {
      // A refused lot is a refusal of each of its events, which the same lot
      // would earn again; a service out of order (108, 109) refuses nothing.
      const bool foraDoAr = ret.cStat == 108 || ret.cStat == 109;
      for (const auto& c : lote) {
        erros.push_back(c + ": a SEFAZ recusou o lote (" + std::to_string(ret.cStat) + ": " + ret.xMotivo + ").");
        if (foraDoAr || tipo != TipoManifestacao::Ciencia) continue;
        try {
          repo.AnotarRecusaCiencia(cliente.Cnpj(), c, ret.cStat, ret.xMotivo);
        } catch (const std::exception& e) {
          erros.push_back(c + ": recusa da SEFAZ não anotada no banco (" + std::string(e.what()) + ").");
        }
      }
      continue;
    }
    for (const auto& c : lote) {
      const RetornoEvento* ev = nullptr;
      for (const auto& e : ret.eventos)
        if (e.chave == c) ev = &e;
      try {
        if (!ev) {
          erros.push_back(c + ": a SEFAZ não devolveu o resultado deste evento.");
        } else if (!ev->Registrado()) {
          erros.push_back(c + ": " + std::to_string(ev->cStat) + " " + ev->xMotivo);
          // Sent again it would earn the same refusal (and, repeated, the
          // service's block): noted so that later runs leave it.
          if (tipo == TipoManifestacao::Ciencia) repo.AnotarRecusaCiencia(cliente.Cnpj(), c, ev->cStat, ev->xMotivo);
        } else {
          // Only the summaries wait for the complete invoice; other events change nothing here.
          if (tipo != TipoManifestacao::Desconhecimento && tipo != TipoManifestacao::NaoRealizada)
            repo.MarcarManifestada(cliente.Cnpj(), c);
          ++registradas;
        }
      } catch (const std::exception& e) {
        erros.push_back(c + ": resultado da SEFAZ não anotado no banco (" + std::string(e.what()) + ").");
      }
    }
  }
  return registradas;
}

}  // namespace dfe
