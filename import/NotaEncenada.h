#pragma once
// The staged invoice read once into memory: every row of the staging table
// (ResultadoXML) with all its columns, in the table's order. The checks, the
// confirmation list, the questions and the booking read this value instead
// of walking the table again each; the staging tables stay, as the window's
// grid edits them, and a reader after an edit reads them anew with Ler.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConjuntoDados.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace importacao {

class NotaEncenada {
 public:
  // One staged row. Its values convert as the dataset's fields do (the
  // connection's locale); a column the staging table does not have raises
  // nfe::Erro naming it.
  class Item {
   public:
    std::string S(std::string_view campo) const;
    double F(std::string_view campo) const;
    nfe::Moeda M(std::string_view campo) const;
    bool Nulo(std::string_view campo) const;

   private:
    friend class NotaEncenada;
    struct Colunas {
      std::map<std::string, std::size_t, std::less<>> indice;
      nfe::Localidade loc;
    };
    const app::Valor& Valor(std::string_view campo) const;
    std::shared_ptr<const Colunas> colunas_;
    std::vector<app::Valor> valores_;
  };

  // Reads every row of `r`, which is left on its first row. Raises the
  // store's errors.
  static NotaEncenada Ler(app::ConjuntoDados& r);

  const std::vector<Item>& Itens() const { return itens_; }
  bool Vazia() const { return itens_.empty(); }

 private:
  std::vector<Item> itens_;
};

}  // namespace importacao
