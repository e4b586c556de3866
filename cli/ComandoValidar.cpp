// nfe validar: validates every document of each file against the official
// schema of its layout, and checks that its items add up to its total.
// By default the document's own text is validated, as the file holds it;
// with --regenerado, the XML the writer makes of it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "cli/Comandos.h"
#include "cli/Saida.h"
#include "cli/ValidacaoEsquema.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/Utf8.h"

namespace cli {
namespace {

// The layout version of a document ("3.10") and whether it is an nfeProc
// envelope: its schema is <pasta>/<package>/nfe_v<versão>.xsd for a bare NFe,
// procNFe_v<versão>.xsd for an envelope. Layout 4.00 has several packages
// (before and after the tax reform); a document is valid when one of them
// accepts it.
std::string VersaoDo(const nfe::NotaFiscal& nota) {
  const std::string versaoStr = nota.NFe.infNFe.VersaoStr();  // versao="3.10"
  return versaoStr.size() >= 12 ? versaoStr.substr(8, 4) : "2.00";
}

void ImprimirAlertas(const std::string& alertas) {
  std::size_t inicio = 0;
  while (inicio < alertas.size()) {
    std::size_t fim = alertas.find('\n', inicio);
    if (fim == std::string::npos) fim = alertas.size();
    std::string linha = alertas.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty()) Imprimir("  alerta: " + linha + "\n");
    inicio = fim + 1;
  }
}

}  // namespace

int ComandoValidar(const Argumentos& args) {
  std::string pasta;
  bool regenerado = false;
  Argumentos arquivos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--esquemas") {
      if (i + 1 >= args.size()) {
        std::fputs("nfe validar: --esquemas pede a pasta dos esquemas\n", stderr);
        return 2;
      }
      pasta = args[++i];
    } else if (args[i] == "--regenerado") {
      regenerado = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      std::fprintf(stderr, "nfe validar: opção desconhecida: %s\n", nfe::utf8::Resumo(args[i]).c_str());
      return 2;
    } else {
      arquivos.push_back(args[i]);
    }
  }
  if (pasta.empty()) {
    if (const char* env = std::getenv("NFE_ESQUEMAS")) pasta = env;
  }
  if (arquivos.empty() || pasta.empty()) {
    std::fputs("Uso: nfe validar [--esquemas PASTA] [--regenerado] ARQUIVO...\n"
               "A pasta dos esquemas vem de --esquemas ou da variável NFE_ESQUEMAS.\n",
               stderr);
    return 2;
  }

  ValidadorDeEsquemas validador;
  int status = 0;
  const auto piorar = [&status](int s) {
    if (s > status) status = s;
  };
  for (const auto& arquivo : arquivos) {
    nfe::TComponenteNFe componente;
    nfe::TNotasFiscais& notas = componente.NotasFiscais;
    int lidas = 0;
    try {
      notas.CarregarDeArquivo(arquivo, regenerado);
      lidas = notas.Count();
      if (lidas == 0) {
        std::fprintf(stderr, "%s\n", SemNFe(arquivo).c_str());
        piorar(2);
      }
    } catch (const std::exception& e) {
      // The documents before the failing one are still validated.
      piorar(2);
      lidas = notas.Count() > 0 ? notas.Count() - 1 : 0;
      std::fprintf(stderr, "%s\n", ComErro(arquivo, notas, e).c_str());
    }
    for (int i = 0; i < lidas; ++i) {
      const auto& nota = notas[i];
      const std::string_view xml = regenerado ? std::string_view(nota.XML) : nota.XMLOriginal();
      const std::string versao = VersaoDo(nota);
      const bool envelope = xml.starts_with("<?xml") || xml.starts_with("<nfeProc");
      const std::string nome = NomeDoDocumento(arquivo, i, nota);
      std::vector<ErroEsquema> erros;
      std::string esquema;
      try {
        ResultadoPacotes r = ValidarNosPacotes(validador, xml, pasta, versao, envelope);
        erros = std::move(r.erros);
        // Which package, where a layout has several.
        esquema = PacotesDoLeiaute(versao).size() > 1 ? r.pacote + "/" + std::filesystem::path(r.esquema).filename().string()
                                                      : std::filesystem::path(r.esquema).filename().string();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", nome.c_str(), e.what());
        piorar(2);
        continue;
      }
      const std::string divergencia = Divergencia(nota);
      const bool valido = erros.empty() && divergencia.empty();
      Imprimir(nome + ": " + (valido ? "válido" : "inválido") + " (" + esquema + ")\n");
      for (const auto& e : erros) {
        Imprimir("  linha " + std::to_string(e.linha) + ": " + e.elemento + (e.elemento.empty() ? "" : ": ") +
                 nfe::utf8::Resumo(e.mensagem, 400) + "\n");
      }
      if (!divergencia.empty()) Imprimir("  totais: " + divergencia + "\n");
      ImprimirAlertas(nota.Alertas);
      if (!valido) piorar(1);
    }
  }
  return status;
}

}  // namespace cli
