#pragma once
// "Notas Lançadas" without its drawing: the search fields as typed, the rows
// found with the DF-e state of each invoice when the program knows one, and
// what a row offers (its kept XML, saved to a file). The Qt window shows this
// state and forwards the operator's actions.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "lancadas/NotasLancadas.h"

namespace lancadas {

class JanelaNotasLancadas {
 public:
  // The DF-e state of each key the distribution knows ("Confirmada",
  // "Cancelada depois do lançamento"); keys it does not know are left out.
  using EstadoDfe = std::function<std::map<std::string, std::string>(const std::vector<std::string>& chaves)>;

  struct Linha {
    NotaLancada nota;
    std::string dfe;  // "" when unknown
  };

  // `conexao` must outlive the object.
  explicit JanelaNotasLancadas(app::Conexao& conexao, EstadoDfe estadoDfe = {});

  // The search fields as the operator typed them; dates in the locale's
  // short form, empty for no bound.
  std::string chave, numero, fornecedor, de, ate;
  bool periodoPorLancamento = false;

  // Searches with the fields. Returns "" when it ran, else what is wrong
  // with a field (the rows stay as they were). The store's errors and the
  // DF-e state's are returned too, in the operator's words.
  std::string Procurar();
  const std::vector<Linha>& Linhas() const { return linhas_; }
  // At most this many rows are listed (the newest bookings).
  static constexpr std::size_t kLimite = 500;

  // The kept bytes of row `i`; raises nfe::Erro when the row is gone.
  std::string Xml(std::size_t i);
  // Writes them to `caminho` whole or not at all; raises nfe::Erro with the reason.
  void SalvarXml(std::size_t i, const std::string& caminho);
  // A name to offer for the file: "<chave>-nfe.xml".
  std::string NomeSugerido(std::size_t i) const;

 private:
  app::Conexao& conexao_;
  EstadoDfe estadoDfe_;
  std::vector<Linha> linhas_;
};

}  // namespace lancadas
