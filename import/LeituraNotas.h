#pragma once
// The first steps of an import, each handing the next a value:
//
//   ArquivoNFe   the file (or the text the portal or the DF-e inbox handed
//                over) read once: its bytes as received and where they came
//                from;
//   NotaLida, per document: parsed once into the NF-e component, checked
//                (well-formed, items adding up, use not denied), completed
//                (CompletarNota) and described by its FatosNota, with its
//                own bytes as the file holds them.
//
// Nothing here writes to the database. The decoded text, the cancellation
// search and the staging all use what LerNotas parsed; no step reads the file
// or parses a document again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/Verificacao.h"
#include "nfe/NFeNotasFiscais.h"

namespace importacao {

// Where an invoice came from, for the summary of its booking.
inline constexpr std::string_view kOrigemArquivo = "arquivo";
inline constexpr std::string_view kOrigemPortal = "portal";
inline constexpr std::string_view kOrigemNotasRecebidas = "notas recebidas";

struct ArquivoNFe {
  std::string nome;    // the path (or name) messages show
  std::string origem;  // kOrigemArquivo, kOrigemPortal, kOrigemNotasRecebidas
  std::string bytes;   // as received, undecoded
};

// Reads `caminho` once. Raises nfe::Erro as nfe::LerBytes does (missing,
// unreadable, not a regular file, more than `limite` bytes).
ArquivoNFe LerArquivoNFe(const std::string& caminho, std::uintmax_t limite);

// How often the steps ran, for the tests that prove each runs once.
struct ContagemLeitura {
  int arquivos = 0;      // files read from disk (LerArquivoNFe)
  int documentos = 0;    // documents parsed by the reader
  int conferencias = 0;  // well-formedness checks (libxml2), one per document
};

// One document of the file, ready to stage.
struct NotaLida {
  int indice = 0;         // in the component's NotasFiscais
  FatosNota fatos;        // what the checks before booking need
  std::string original;   // the invoice's bytes as received: the whole file
                          // when it holds one document, else the document's
                          // own element ("<nfeProc" or "<NFe" to its end tag)
};

// Parses every document of `arquivo` into `componente` (cleared first) and
// returns them in file order. Raises Recusa, leaving the component cleared,
// with the operator's text for: a file with no NF-e ("O arquivo não contém
// uma NF-e: <file>"), a document that is not well-formed or whose items do
// not add up to its products total, and one whose protocol denies its use
// ("Uso denegado: ..."); nfe::Erro for a file that does not decode or a
// document the reader refuses. A document that comes with a registered
// cancellation (its own, or one in the file naming its key) is marked
// fatos.cancelada; the refusal is the booking's.
std::vector<NotaLida> LerNotas(const ArquivoNFe& arquivo, nfe::TComponenteNFe& componente,
                                    ContagemLeitura& contagem);

// The documents' own slices of `bytes`, cut as the loader cuts the decoded
// text (each up to its "</nfeProc>" or "</NFe>", from its "<nfeProc" or last
// "<NFe"): the single-byte encodings and UTF-8 hold the tags as the same
// bytes, so the n-th slice is the n-th document as received. Views into
// `bytes`.
std::vector<std::string_view> FatiasDosDocumentos(std::string_view bytes);

// What the writer derives while it writes, done on the model without
// writing: the access key completed (the Id with its "NFe" prefix, rebuilt
// from the fields when it is not a valid key; cDV and cNF taken from it), an
// empty IPI cEnq of a written IPI group as "999", the ICMS situations the
// layout writes in groups of their own, and the recipient's IE indicator of
// layouts before 3.10. The staging reads the model after this exactly as it
// read it after a regeneration.
void CompletarNota(nfe::TNFe& nfe);

}  // namespace importacao
