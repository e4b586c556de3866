/*
 * Sends the commands' output to stdout, keeps the first write error in one shared variable and
 * builds the messages that name a file or a document. Imprimir can be called any number of times,
 * but Concluir must come last, since it closes stdout and turns a remembered error into status 2.
 * The text functions return strings and print nothing themselves.
 */
#include "cli/Saida.h"

#include <cerrno>
#include <cstdio>

#include "nfe/ArquivoAtomico.h"
#include "nfe/Consistencia.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Utf8.h"

namespace cli {
namespace {

int erroDaSaida = 0;  // the errno of the first failed write to stdout

// An errno of 0 becomes EIO, because 0 in erroDaSaida means that nothing has failed.
void Registrar(int erro) {
  if (erroDaSaida == 0) erroDaSaida = erro != 0 ? erro : EIO;
}

}  // namespace

void Imprimir(std::string_view texto) {
  if (texto.empty()) return;
  errno = 0;
  if (std::fwrite(texto.data(), 1, texto.size(), stdout) != texto.size()) Registrar(errno);
}

int Concluir(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0) Registrar(errno);
  // Catches a stream whose error flag was set earlier although this flush succeeded; Registrar
  // keeps the older cause if there is one.
  if (std::ferror(stdout)) Registrar(errno);
  errno = 0;
  if (std::fclose(stdout) != 0) Registrar(errno);
  if (erroDaSaida == 0) return status;
  std::fprintf(stderr, "nfe: Erro ao gravar a saída padrão: %s\n", nfe::MotivoDoSistema(erroDaSaida).c_str());
  return 2;
}

std::string NomeDoDocumento(const std::string& arquivo, int i, const nfe::NotaFiscal& nota) {
  std::string nome = arquivo + " [documento " + std::to_string(i + 1);
  const std::string chave = nfe::ChaveLimpa(nota.NFe.infNFe.ID);
  if (!chave.empty()) nome += ", chave " + nfe::utf8::Resumo(chave);
  return nome + "]";
}

std::string ComErro(const std::string& arquivo, const nfe::TNotasFiscais& notas, const std::exception& e) {
  return ComErro(arquivo, notas.Count() - 1, notas, e);
}

std::string ComErro(const std::string& arquivo, int posicao, const nfe::TNotasFiscais& notas,
                    const std::exception& e) {
  // Our errors carry a Portuguese text; anything else (the standard library's
  // English) goes in parentheses after ours.
  const std::string texto = dynamic_cast<const nfe::Erro*>(&e) != nullptr
                                ? std::string(e.what())
                                : "Falha inesperada ao ler o arquivo " + arquivo + " (" + e.what() + ")";
  // With no document loaded yet there is nothing to name, and the index Count() - 1 would be -1.
  if (notas.Count() == 0) return texto;
  return NomeDoDocumento(arquivo, posicao, notas[notas.Count() - 1]) + ": " + texto;
}

std::string SemNFe(const std::string& arquivo) { return "O arquivo não contém uma NF-e: " + arquivo; }

std::string Divergencia(const nfe::NotaFiscal& nota) {
  const auto d = nfe::VerificarTotais(nota.NFe, nota.XMLOriginal());
  return d ? d->Mensagem() : std::string();
}

}  // namespace cli
