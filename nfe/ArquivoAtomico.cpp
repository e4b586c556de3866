/*
 * Replaces a file by filling a temporary one beside it, flushing, closing and then renaming it
 * over the destination. Temporario owns the descriptor and the temporary name throughout, so the
 * exception Falhar throws at a failed step still closes and unlinks on the way out. The errno of
 * that step reaches the operator through MotivoDoSistema.
 */
#include "nfe/ArquivoAtomico.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "nfe/Erro.h"

namespace nfe {
namespace {

// Closes the descriptor and removes the temporary file unless the rename
// took it over.
struct Temporario {
  std::string caminho;
  int fd = -1;
  bool renomeado = false;
  ~Temporario() {
    if (fd >= 0) ::close(fd);
    if (!renomeado && !caminho.empty()) ::unlink(caminho.c_str());
  }
};

[[noreturn]] void Falhar(const std::string& caminho, int erro) {
  throw Erro("Erro ao gravar o arquivo " + caminho + ": " + MotivoDoSistema(erro));
}

}  // namespace

std::string MotivoDoSistema(int erro) {
  const char* nosso = nullptr;
  switch (erro) {
    case ENOSPC: nosso = "disco cheio"; break;
    case EDQUOT: nosso = "cota de disco esgotada"; break;
    case ENOENT: nosso = "arquivo ou pasta inexistente"; break;
    case EACCES:
    case EPERM: nosso = "sem permissão"; break;
    case EROFS: nosso = "sistema de arquivos somente leitura"; break;
    case EISDIR: nosso = "é uma pasta"; break;
    case ENOTDIR: nosso = "parte do caminho não é uma pasta"; break;
    case EIO: nosso = "erro de entrada e saída do dispositivo"; break;
    case EPIPE: nosso = "a saída foi fechada"; break;
    case EBADF: nosso = "a saída não está aberta"; break;
    case EFBIG: nosso = "arquivo grande demais"; break;
    case ENAMETOOLONG: nosso = "nome longo demais"; break;
    default: nosso = "falha do sistema"; break;
  }
  return std::string(nosso) + " (" + std::strerror(erro) + ")";
}

void GravarArquivoAtomico(const std::string& caminho, std::string_view conteudo) {
  namespace fs = std::filesystem;
  const fs::path destino(caminho);
  // Same folder as the destination, so the rename stays on one file system.
  std::random_device aleatorio;
  Temporario tmp;
  for (int tentativa = 0; tmp.fd < 0; ++tentativa) {
    tmp.caminho = (destino.parent_path() / ("." + destino.filename().string() + "." +
                                            std::to_string(aleatorio() % 1000000) + ".tmp"))
                      .string();
    tmp.fd = ::open(tmp.caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (tmp.fd < 0) {
      const int erro = errno;
      // O_EXCL refuses a name already in use, so only EEXIST earns another random name; tentativa
      // counts from 0, so the 21st collision gives up.
      if (erro != EEXIST || tentativa >= 20) {
        tmp.caminho.clear();  // not ours: nothing to remove
        Falhar(caminho, erro);
      }
    }
  }
  const char* p = conteudo.data();
  std::size_t falta = conteudo.size();
  while (falta > 0) {
    // A write may take fewer bytes than asked, so p and falta advance by n until nothing is left.
    // Empty content skips the loop and produces an empty file.
    const ssize_t n = ::write(tmp.fd, p, falta);
    if (n < 0) {
      if (errno == EINTR) continue;
      Falhar(caminho, errno);
    }
    p += n;
    falta -= static_cast<std::size_t>(n);
  }
  if (::fsync(tmp.fd) != 0) Falhar(caminho, errno);
  const int fd = tmp.fd;
  // Cleared before the close so that the destructor does not close the same descriptor number
  // again when close reports an error.
  tmp.fd = -1;
  if (::close(fd) != 0) Falhar(caminho, errno);
  // Must follow the fsync: the destination name moves only to content already flushed.
  if (::rename(tmp.caminho.c_str(), caminho.c_str()) != 0) Falhar(caminho, errno);
  tmp.renomeado = true;
}

}  // namespace nfe
