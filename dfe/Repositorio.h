#pragma once
// The tables the DF-e client keeps in the shop's database, on either engine:
//
//   DFE_CONTROLE   one row per CNPJ queried: the last NSU received, when
//                  the next query is allowed (UTC, "AAAA-MM-DDThh:mm:ssZ"),
//                  and the lease of the cycle running now (DONO, who holds
//                  it; ARRENDADO_ATE, until when: a lease past its time is
//                  free, so a cycle that died does not block the CNPJ)
//   DFE_DOCUMENTO  one row per invoice received (CNPJ + key): the latest
//                  NSU that brought news of it, the emitter, number, issue
//                  date, total, situation and the XML (the summary until the
//                  complete invoice arrives); CIENCIA_CSTAT/CIENCIA_MOTIVO,
//                  the service's last refusal of its ciência (0: none)
//   DFE_ILEGIVEL   one row per document that could not be taken in (CNPJ +
//                  NSU): its schema and why, for the operator to look at
//
// The tables are created on first use, like the import's staging tables;
// a table of an older version gets the columns it lacks.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "dfe/Mensagens.h"

namespace dfe {

enum class Situacao { Resumo, Completa, Cancelada, Manifestada, Lancada };

std::string CodigoSituacao(Situacao s);             // as stored: "resumo", "completa", ...
std::optional<Situacao> SituacaoDoCodigo(const std::string& codigo);
std::string NomeSituacao(Situacao s);               // for the operator: "Resumo", "Completa", ...

struct Controle {
  std::string cnpj;
  std::string ultNSU = std::string(15, '0');
  std::int64_t proximaConsulta = 0;  // seconds since 1970 UTC; 0 = now
  int ultimoCStat = 0;
  std::string ultimoMotivo;
};

struct Documento {
  std::string cnpj;
  std::string chave;
  std::string nsu;
  std::string esquema;
  std::string cnpjEmitente;
  std::string nomeEmitente;
  std::string numero;
  std::optional<nfe::DataHora> emissao;
  std::optional<nfe::Moeda> total;
  Situacao situacao = Situacao::Resumo;
  std::string xml;
};

// Seconds since 1970 as stored ("2026-05-01T14:00:00Z") and back; 0 <-> "".
std::string TextoUtc(std::int64_t segundos);
std::int64_t SegundosUtc(const std::string& texto);

class Repositorio {
 public:
  explicit Repositorio(app::Conexao& conexao) : conexao_(conexao) {}

  // Brings the DF-e tables to this program's version (group "dfe" of
  // app/VersaoTabelas.h): creates them, or upgrades an older database in one
  // transaction. Raises app::ErroVersaoTabelas for a newer database and
  // nfe::Erro when they cannot be made; either way nothing is changed.
  void GarantirTabelas();

  std::optional<Controle> LerControle(const std::string& cnpj);

  // Takes the control row of `cnpj` (created, NSU zero and no wait, when
  // missing) for `dono` until `ate`: false when another owner's lease has not
  // yet passed `agora` (seconds since 1970 UTC). Each statement commits on
  // its own: nothing stays locked.
  bool TomarControle(const std::string& cnpj, const std::string& dono, std::int64_t agora, std::int64_t ate);
  // Gives `dono`'s lease back (nothing when it is no longer `dono`'s).
  void LiberarControle(const std::string& cnpj, const std::string& dono);
  // Writes the NSU, the wait and the last answer of `c` while `dono` holds
  // the lease; false (nothing written) when the lease went to another.
  bool GravarControle(const Controle& c, const std::string& dono);

  // A document that could not be taken in: kept with its NSU and why (once
  // per NSU).
  void RegistrarIlegivel(const std::string& cnpj, const DocZip& doc, const std::string& motivo);
  struct Ilegivel {
    std::string nsu, esquema, motivo;
  };
  std::vector<Ilegivel> Ilegiveis(const std::string& cnpj);

  // Keys of the summaries still waiting for ciência (situation Resumo),
  // oldest NSU first; without `recusadas`, not those the service already
  // refused (sent again, they would earn the same refusal).
  std::vector<std::string> ResumosSemCiencia(const std::string& cnpj, bool recusadas = false);
  // The service refused the ciência of `chave` with `cStat`.
  void AnotarRecusaCiencia(const std::string& cnpj, const std::string& chave, int cStat, const std::string& motivo);

  // Merges what a received document says into its invoice's row. Returns
  // true when the row is new or changed situation. Documents that are not
  // invoices nor cancellations change nothing.
  bool Registrar(const std::string& cnpj, const DocZip& doc, const DadosDocumento& dados);
  // A summary whose ciência was registered waits for the complete invoice.
  void MarcarManifestada(const std::string& cnpj, const std::string& chave);
  // The invoice was booked by the import.
  void MarcarLancada(const std::string& cnpj, const std::string& chave);

  // Every invoice of `cnpj`, newest issue first; with `situacao`, only those.
  std::vector<Documento> Documentos(const std::string& cnpj, std::optional<Situacao> situacao = std::nullopt);
  std::optional<Documento> Buscar(const std::string& cnpj, const std::string& chave);
  // The situation of each of `chaves` the distribution brought, whatever
  // CNPJ it came for (a key names one invoice); unknown keys are left out,
  // and so is everything while the tables do not exist yet.
  std::map<std::string, Situacao> Situacoes(const std::vector<std::string>& chaves);

 private:
  app::Conexao& conexao_;
};

}  // namespace dfe
