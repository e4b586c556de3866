#pragma once
// What the "Notas Recebidas" window does, without widgets: the invoices the
// DF-e distribution brought to the shop's CNPJ, one query cycle on demand,
// ciência for several summaries at once, and the complete invoice written
// to a file for the import window.
//
// The certificate is opened only when it is first needed (a query, a
// manifestation, or the CNPJ when no setting names it). Its password comes
// from KORVANE_DFE_SENHA when set, else from `pedirSenha` (the window asks);
// it is handed to the certificate and wiped, never kept, logged or shown.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "dfe/CicloConsulta.h"
#include "dfe/Configuracao.h"
#include "dfe/Repositorio.h"

namespace dfe {

class NotasRecebidas {
 public:
  // Returns the password typed, or nothing when the operator gave up.
  using PedirSenha = std::function<std::optional<std::string>()>;
  using LerAmbiente = std::function<const char*(const char*)>;

  // `pasta` is where Importar writes the invoices it hands over (created
  // when missing). `conexao` must outlive the object.
  NotasRecebidas(app::Conexao& conexao, Configuracao configuracao, std::string pasta, PedirSenha pedirSenha,
                 LerAmbiente ambiente, Relogio relogio = AgoraUtc);
  ~NotasRecebidas();
  NotasRecebidas(const NotasRecebidas&) = delete;
  NotasRecebidas& operator=(const NotasRecebidas&) = delete;

  // The CNPJ whose invoices are shown: the setting, or the certificate's
  // (which opens it). "" when the operator gave up the password. Raises
  // nfe::Erro as AbrirCertificado does.
  std::string Cnpj();

  // Opens the certificate when it is not open yet. Returns false when the
  // operator gave up the password; raises nfe::Erro (Portuguese, without the
  // password) for a missing file, a wrong password or a certificate without
  // the shop's CNPJ. After a failure the next call asks again.
  bool AbrirCertificado();

  // The CNPJ when known without asking: the setting, or the certificate's
  // once it is open; "" otherwise.
  std::string CnpjConhecido() const;

  // The invoices of CnpjConhecido(), newest first; with `filtro`, only that
  // situation. Empty while the CNPJ is unknown (the password is never asked
  // here). Raises the store's errors.
  std::vector<Documento> Documentos(std::optional<Situacao> filtro = std::nullopt);

  struct Resposta {
    bool ok = false;
    std::string mensagem;  // for the operator
  };

  // One query cycle. While the next query is not yet allowed it says until
  // when, with no request and without asking for the password.
  Resposta ConsultarAgora();

  // "Ciência da Operação" for those of `chaves` still waiting as summaries
  // (the others are skipped and said so).
  Resposta ManifestarCiencia(const std::vector<std::string>& chaves);

  struct Entrega {
    std::string chave;
    std::string caminho;  // the invoice's file in `pasta`
  };
  // Writes the complete invoice `chave` to "<pasta>/<chave>-nfe.xml" (whole
  // or not at all). Raises nfe::Erro when it is only a summary, was
  // cancelled, is unknown, or the file cannot be written.
  Entrega Importar(const std::string& chave);

  // The import booked the invoice.
  void MarcarLancada(const std::string& chave);

  const Configuracao& Config() const { return configuracao_; }
  const Relogio& RelogioUsado() const { return relogio_; }
  app::Conexao& Conexao() { return conexao_; }
  // The client of the open certificate (opened when needed); null when the
  // operator gave up the password. Raises as AbrirCertificado does.
  ClienteDFe* Cliente();

 private:
  struct Sessao;
  app::Conexao& conexao_;
  Configuracao configuracao_;
  std::string pasta_;
  PedirSenha pedirSenha_;
  LerAmbiente ambiente_;
  Relogio relogio_;
  std::unique_ptr<Sessao> sessao_;
};

}  // namespace dfe
