#pragma once
// Writing a whole file so that a reader never sees half of it: the bytes go
// to a temporary file in the same folder, which is flushed to the disk and
// then renamed over the destination. A write that fails (full disk, no
// permission, a folder that does not exist) leaves the old file as it was, or
// no file when there was none, and never leaves the temporary file behind.

#include <string>
#include <string_view>

namespace nfe {

// Writes `conteudo` to `caminho`, replacing the file there. Raises Erro
// "Erro ao gravar o arquivo <caminho>: <motivo>" when any step fails.
void GravarArquivoAtomico(const std::string& caminho, std::string_view conteudo);

// A system error number as the operator reads it: our Portuguese text with
// the system's own (English) text in parentheses, "disco cheio (No space left
// on device)".
std::string MotivoDoSistema(int erro);

}  // namespace nfe
