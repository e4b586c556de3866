#pragma once
// What one booking stored, as a value: the booking returns it, the hooks the
// program gives the import receive it inside the booking's transaction, and
// the window shows it afterwards.

#include <functional>
#include <string>
#include <vector>

#include "nfe/DataHora.h"
#include "nfe/Localidade.h"
#include "nfe/Moeda.h"

namespace app {
class Conexao;
}

namespace importacao {

struct ResumoLancamento {
  std::string numero;             // the purchase's NRO_NOTA (6 characters)
  std::string serie;              // its SER_NOTA ("NFE")
  std::string nNF;                // the invoice's own number, as staged
  std::string emitente;           // the issuer's name on the invoice (xNome)
  std::string fornecedorCodigo;   // Fornecedores.CODIGO
  std::string fornecedorNome;     // its NOME
  bool fornecedorNovo = false;    // registered by this booking
  int itens = 0;                  // purchase items (Compitem rows)
  nfe::Moeda totalNota;           // TOT_NOTA, the invoice's vNF
  nfe::Moeda totalItens;          // D_TOTNT, the items with freight and taxes
  int parcelas = 0;               // payables (Ctapagar rows)
  nfe::Moeda totalParcelas;       // their sum
  std::vector<std::string> produtosNovos;  // codes registered by this booking, in item order
  std::vector<std::string> chaves;         // access keys stored in NFE_IMPORTADA
  // The invoice as received: the file's bytes when it held this invoice
  // alone, else the invoice's own element ("<nfeProc" ... "</nfeProc>") as
  // the file holds it. Empty for documents handed over in memory.
  std::string xmlOriginal;
  std::string arquivo;            // the file it came from
  std::string origem;             // importacao::kOrigemArquivo, kOrigemPortal, ...
  std::string usuario;            // the operator
  nfe::DataHora quando;           // the clock at the booking

  // The text the window shows once it is booked: number, supplier, items,
  // total, instalments and new products.
  std::string Texto(const nfe::Localidade& loc) const;
};

// Work that must commit with the booking or not at all (the DF-e state, an
// outbox of events, the kept XML). Runs on the booking's connection, inside
// its transaction, after every row of the booking is written and before the
// commit; whatever it raises rolls the whole booking back, and its text is
// what the operator reads. It must open no window and wait on no network.
using GanchoLancamento = std::function<void(app::Conexao& conexao, const ResumoLancamento& resumo)>;

}  // namespace importacao
