#pragma once
// What every subcommand shares: writing to standard output without losing a
// failure, naming a document in messages, and the checks on what was loaded.

#include <exception>
#include <string>
#include <string_view>

#include "nfe/NFeNotasFiscais.h"

namespace cli {

// Writes to standard output. A failed write (full disk, closed output) is
// remembered and reported by Concluir; the command goes on, as nothing it
// prints later can repair the loss.
void Imprimir(std::string_view texto);

// Flushes and closes standard output. When that or any earlier write failed,
// prints "nfe: Erro ao gravar a saída padrão: <motivo>" on standard error and
// returns 2; otherwise returns `status`.
int Concluir(int status);

// "arquivo [documento 2, chave 3515...]": how messages name a document (i
// counts from 0; the key is left out while the reader has not read it).
std::string NomeDoDocumento(const std::string& arquivo, int i, const nfe::NotaFiscal& nota);

// The message of an error raised while loading `arquivo` into `notas`: a
// document's error with the document's name in front (the reader does not
// know the file); an error about the file itself names the file already.
std::string ComErro(const std::string& arquivo, const nfe::TNotasFiscais& notas, const std::exception& e);
// The same when the documents were handed over one at a time: the failing
// one is `notas`' last item and the file's document number `posicao` + 1.
std::string ComErro(const std::string& arquivo, int posicao, const nfe::TNotasFiscais& notas,
                    const std::exception& e);

// The message for a file in which no NF-e document was found.
std::string SemNFe(const std::string& arquivo);

// The disagreement between the items and the total of a loaded document
// (nfe::VerificarTotais over its own text), or "" when they agree.
std::string Divergencia(const nfe::NotaFiscal& nota);

}  // namespace cli
