// nfe validar: regenerates every document and validates the XML against the
// official schema of its layout.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "cli/Comandos.h"
#include "cli/ValidacaoEsquema.h"
#include "nfe/NFeNotasFiscais.h"

namespace cli {
namespace {

// The schema of a regenerated document: <pasta>/<pasta da versão>/nfe_v<versão>.xsd
// for a bare NFe, procNFe_v<versão>.xsd for an nfeProc envelope. Layout 4.00 is
// checked against the tax reform package (4.00-PL_010), which accepts every 4.00
// document and also the reform groups.
std::string EsquemaDo(const nfe::NotaFiscal& nota, const std::string& pasta) {
  const std::string versaoStr = nota.NFe.infNFe.VersaoStr();  // versao="3.10"
  const std::string versao = versaoStr.size() >= 12 ? versaoStr.substr(8, 4) : "2.00";
  const std::string subpasta = versao == "4.00" ? "4.00-PL_010" : versao;
  const bool envelope = nota.XML.rfind("<?xml", 0) == 0 || nota.XML.rfind("<nfeProc", 0) == 0;
  return (std::filesystem::path(pasta) / subpasta / ((envelope ? "procNFe_v" : "nfe_v") + versao + ".xsd")).string();
}

}  // namespace

int ComandoValidar(const Argumentos& args) {
  std::string pasta;
  Argumentos arquivos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--esquemas") {
      if (i + 1 >= args.size()) {
        std::fputs("nfe validar: --esquemas pede a pasta dos esquemas\n", stderr);
        return 2;
      }
      pasta = args[++i];
    } else {
      arquivos.push_back(args[i]);
    }
  }
  if (pasta.empty()) {
    if (const char* env = std::getenv("NFE_ESQUEMAS")) pasta = env;
  }
  if (arquivos.empty() || pasta.empty()) {
    std::fputs("Uso: nfe validar [--esquemas PASTA] ARQUIVO...\n"
               "A pasta dos esquemas vem de --esquemas ou da variável NFE_ESQUEMAS.\n",
               stderr);
    return 2;
  }

  ValidadorDeEsquemas validador;
  int status = 0;
  for (const auto& arquivo : arquivos) {
    nfe::TComponenteNFe componente;
    try {
      componente.NotasFiscais.CarregarDeArquivo(arquivo, true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", arquivo.c_str(), e.what());
      status = 2;
      continue;
    }
    const int total = componente.NotasFiscais.Count();
    for (int i = 0; i < total; ++i) {
      const auto& nota = componente.NotasFiscais[i];
      const std::string esquema = EsquemaDo(nota, pasta);
      std::string nome = arquivo;
      if (total > 1) nome += " [documento " + std::to_string(i + 1) + "]";
      std::vector<ErroEsquema> erros;
      try {
        erros = validador.Validar(nota.XML, esquema);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", nome.c_str(), e.what());
        status = 2;
        continue;
      }
      std::printf("%s: %s (%s)\n", nome.c_str(), erros.empty() ? "válido" : "inválido",
                  std::filesystem::path(esquema).filename().c_str());
      for (const auto& e : erros) {
        std::printf("  linha %d: %s%s%s\n", e.linha, e.elemento.c_str(), e.elemento.empty() ? "" : ": ",
                    e.mensagem.c_str());
      }
      std::size_t inicio = 0;
      while (inicio < nota.Alertas.size()) {
        std::size_t fim = nota.Alertas.find('\n', inicio);
        if (fim == std::string::npos) fim = nota.Alertas.size();
        std::string linha = nota.Alertas.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) std::printf("  alerta: %s\n", linha.c_str());
        inicio = fim + 1;
      }
      if (!erros.empty() && status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace cli
