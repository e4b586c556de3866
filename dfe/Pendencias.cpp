#include "dfe/Pendencias.h"

#include <map>

#include "app/Consulta.h"

namespace dfe {
namespace {

// Purchase number of each booked key (the import's own table; none before
// the first booking). A key whose purchase was deleted is not booked.
std::map<std::string, std::string> Compras(app::Conexao& conexao) {
  std::map<std::string, std::string> r;
  if (!conexao.ExisteTabela("NFE_IMPORTADA")) return r;
  app::Consulta q(conexao);
  q.SetSQL("SELECT n.CHAVE, n.NRO_NOTA FROM NFE_IMPORTADA n WHERE EXISTS (SELECT 1 FROM LCOMPRAS c WHERE "
           "c.NRO_NOTA = n.NRO_NOTA AND c.SER_NOTA = n.SER_NOTA AND c.COD_FORNEC = n.COD_FORNEC)");
  q.Open();
  for (; !q.Eof(); q.Next()) r[q.FieldByName("CHAVE").AsString()] = q.FieldByName("NRO_NOTA").AsString();
  return r;
}

}  // namespace

std::vector<LinhaCaixa> LinhasDaCaixa(app::Conexao& conexao, const std::string& cnpj, std::int64_t agora) {
  GarantirTabelasManifestacao(conexao);
  Repositorio repo(conexao);
  repo.GarantirTabelas();
  const auto compras = Compras(conexao);
  std::vector<LinhaCaixa> r;
  for (auto& d : repo.Documentos(cnpj)) {
    LinhaCaixa l;
    l.manifestacao = LerManifestacao(conexao, cnpj, d.chave);
    if (const auto c = compras.find(d.chave); c != compras.end()) l.compra = c->second;
    l.canceladaAposLancamento = d.situacao == Situacao::Cancelada && !l.compra.empty();
    // The complete invoice reaches the recipient only after a manifestation.
    l.ciencia = l.manifestacao.estado == EstadoManifestacao::Ciencia || d.situacao == Situacao::Manifestada ||
                d.situacao == Situacao::Completa || d.situacao == Situacao::Lancada;
    if (l.ciencia && l.manifestacao.estado == EstadoManifestacao::Nenhuma) l.manifestacao.estado = EstadoManifestacao::Ciencia;
    const bool concluida = l.manifestacao.conclusivos > 0;
    if (!concluida && d.situacao != Situacao::Cancelada) l.prazo = DiasRestantes(AutorizacaoDoXml(d.xml), agora);
    l.documento = std::move(d);
    r.push_back(std::move(l));
  }
  return r;
}

std::string TextoEstado(const LinhaCaixa& l) {
  if (l.canceladaAposLancamento) return "Cancelada após o lançamento (compra " + l.compra + ")";
  std::string t = NomeEstado(l.manifestacao.estado);
  if (l.manifestacao.recusadoNaFila) t += " — confirmação recusada pela SEFAZ";
  else if (l.manifestacao.naFila) t += " — confirmação na fila";
  return t;
}

Prazos ContarPrazos(const std::vector<LinhaCaixa>& linhas) {
  Prazos p;
  for (const auto& l : linhas) {
    // Only a ciência makes the conclusive event a duty.
    if (!l.prazo || !l.ciencia) continue;
    // Past due is told for a month: after that the duty can no longer be
    // met here and the list still shows it.
    if (*l.prazo < 0) p.vencidas += *l.prazo >= -kDiasAviso;
    else if (*l.prazo < kDiasAviso) ++p.vencendo;
  }
  return p;
}

std::vector<CanceladaAposLancamento> CanceladasAposLancamento(app::Conexao& conexao, const std::string& cnpj,
                                                              bool soNaoVistas) {
  GarantirTabelasManifestacao(conexao);
  Repositorio repo(conexao);
  repo.GarantirTabelas();
  const auto compras = Compras(conexao);
  std::vector<CanceladaAposLancamento> r;
  if (compras.empty()) return r;
  for (const auto& d : repo.Documentos(cnpj, Situacao::Cancelada)) {
    const auto c = compras.find(d.chave);
    if (c == compras.end()) continue;
    if (soNaoVistas &&
        !conexao.ValorUnico("SELECT CHAVE FROM DFE_AVISO_CANCELADA WHERE CNPJ = ? AND CHAVE = ?", {cnpj, d.chave}).Nulo())
      continue;
    r.push_back({d.chave, d.numero, d.nomeEmitente.empty() ? d.cnpjEmitente : d.nomeEmitente, c->second});
  }
  return r;
}

void MarcarCancelamentoVisto(app::Conexao& conexao, const std::string& cnpj, const std::string& chave,
                             const std::string& usuario, std::int64_t agora) {
  GarantirTabelasManifestacao(conexao);
  if (!conexao.ValorUnico("SELECT CHAVE FROM DFE_AVISO_CANCELADA WHERE CNPJ = ? AND CHAVE = ?", {cnpj, chave}).Nulo())
    return;
  try {
    conexao.Executar("INSERT INTO DFE_AVISO_CANCELADA (CNPJ, CHAVE, VISTO_EM, USUARIO) VALUES (?, ?, ?, ?)",
                     {cnpj, chave, TextoUtc(agora), usuario});
  } catch (const app::ErroChaveDuplicada&) {
    // Another desk marked it in the meantime.
  }
}

}  // namespace dfe
