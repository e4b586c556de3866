// nfe ler: every document of each file as JSON, field by field as the
// document model names them. Other programs read this output; its form is a
// contract:
//   [{"arquivo": path, "nfe": {...}}, ...]   one element per document, in order
// "nfe" holds every field the model visits, under the model's names: child
// groups as objects, collections as arrays, enumerations by their value name
// ("tnSaida"), integers and doubles as numbers, currency as a number of at
// most four decimals, date-times as "YYYY-MM-DDTHH:MM:SS" ("" when not
// given). With --regenerar each element also has "alertas" (an array of
// lines) and "xml" (the regenerated XML, in the document's own layout: a 4.00
// document is written as 4.00).
// Layout 4.00 fields appear under their tag names like every other field:
// "pag" holds the "detPag" groups (indPag, tPag, xPag, vPag, dPag, CNPJPag,
// UFPag and the card's tpIntegra, CNPJ, tBand, cAut, CNPJReceb, idTermPag) and
// "vTroco", "infIntermed" and "infRespTec" sit beside it; each item has "vItem",
// its product "cBarra", "cBarraTrib", "indEscala", "CNPJFab", "cBenef", "gCred",
// "rastro" and, in "med", "cProdANVISA"/"xMotivoIsencao"; its ICMS the FCP
// fields (vBCFCP ... vFCPSTRet, pFCPDif, vFCPDif, vFCPEfet), the effective and
// monophasic fields, "vICMSSTDeson", "motDesICMSST" and "indDeduzDeson"; its
// taxes "IS" and "IBSCBS" (gIBSCBS with gIBSUF/gIBSMun/gCBS and their
// gDif/gDevTrib/gRed, gTribRegular, gTribCompraGov; gIBSCBSMono, gTransfCred,
// gAjusteCompet, gEstornoCred, gCredPresOper); "Total" has "ISTot",
// "IBSCBSTot" and "vNFTot", "ICMSTot" the FCP, monophasic and vIPIDevol totals;
// "Ide" has "dPrevEntrega", "cMunFGIBS" and "indIntermed". Optional layout 4.00
// indicators not given in the document read as their "...NaoInformado" value.
#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "cli/Comandos.h"
#include "cli/Saida.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/Utf8.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// "YYYY-MM-DDTHH:MM:SS", or "" for the zero date (not given).
std::string DataHoraJson(nfe::DataHora d) {
  if (d.Vazia()) return "";
  const nfe::PartesDataHora p = d.Partes();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
  return buf;
}

template <class T>
Json ParaJson(const T& valor);

// Fills a JSON object with the fields a model class visits.
struct Campos {
  Json& objeto;
  template <class T>
  void operator()(std::string_view nome, const T& campo) {
    objeto[std::string(nome)] = ParaJson(campo);
  }
};

template <class T>
Json ParaJson(const T& valor) {
  if constexpr (nfe::ClasseDoModelo<T>) {
    Json o = Json::object();
    valor.Visitar(Campos{o});
    return o;
  } else if constexpr (nfe::EhColecao<T>) {
    Json a = Json::array();
    for (const auto& item : valor) a.push_back(ParaJson(item));
    return a;
  } else if constexpr (std::is_enum_v<T>) {
    return std::string(nfe::NomeDoValor(valor));
  } else if constexpr (std::is_same_v<T, nfe::Moeda>) {
    // The nearest double to a value of four decimals prints back as it.
    return static_cast<double>(valor.Bruto()) / static_cast<double>(nfe::Moeda::kEscala);
  } else if constexpr (std::is_same_v<T, nfe::DataHora>) {
    return DataHoraJson(valor);
  } else {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int> || std::is_same_v<T, double>,
                  "tipo de campo sem forma JSON");
    return valor;
  }
}

Json Linhas(const std::string& texto) {
  Json a = Json::array();
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t f = texto.find_first_of("\r\n", i);
    if (f == std::string::npos) f = texto.size();
    if (f > i) a.push_back(texto.substr(i, f - i));
    i = f + 1;
  }
  return a;
}

// The output array written as it goes, document by document (a large
// invoice item by item), in exactly the form nlohmann's dump with an indent
// of 2 gives the whole array at once: a file of thousands of documents, or
// one of tens of thousands of items, never sits in memory as JSON.
class SaidaEmPartes {
 public:
  // One element: {"arquivo": ..., "nfe": {...}[, "alertas": [...], "xml": ...]}.
  void Elemento(const std::string& arquivo, const nfe::NotaFiscal& nota, bool regenerar) {
    Imprimir(algum_ ? ",\n" : "[\n");
    algum_ = true;
    Imprimir(Recuo(1));
    Imprimir("{\n");
    Campo(2, "arquivo", Json(arquivo));
    Imprimir(",\n");
    Chave(2, "nfe");
    Documento(nota.NFe, 2);
    if (regenerar) {
      Imprimir(",\n");
      Campo(2, "alertas", Linhas(nota.Alertas));
      Imprimir(",\n");
      Campo(2, "xml", Json(nota.XML));
    }
    Imprimir("\n");
    Imprimir(Recuo(1));
    Imprimir("}");
  }

  void Concluir() { Imprimir(algum_ ? "\n]\n" : "[]\n"); }

 private:
  static std::string Recuo(int nivel) { return std::string(static_cast<std::size_t>(2 * nivel), ' '); }

  // The value as dump gives it at depth `nivel` (its inner lines indented to
  // it; a JSON text holds no raw line break but those of the layout).
  static void Valor(const Json& valor, int nivel) {
    const std::string texto = valor.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string recuo = "\n" + Recuo(nivel);
    std::size_t de = 0;
    for (std::size_t p; (p = texto.find('\n', de)) != std::string::npos; de = p + 1) {
      Imprimir(std::string_view(texto).substr(de, p - de));
      Imprimir(recuo);
    }
    Imprimir(std::string_view(texto).substr(de));
  }

  static void Chave(int nivel, std::string_view nome) {
    Imprimir(Recuo(nivel));
    Imprimir(Json(std::string(nome)).dump(-1, ' ', false, Json::error_handler_t::replace));
    Imprimir(": ");
  }

  static void Campo(int nivel, std::string_view nome, const Json& valor) {
    Chave(nivel, nome);
    Valor(valor, nivel);
  }

  // The document's groups one by one, and its collections item by item.
  static void Documento(const nfe::TNFe& nfe, int nivel) {
    Imprimir("{\n");
    bool primeiro = true;
    nfe.Visitar([&](std::string_view nome, const auto& campo) {
      using T = std::remove_cvref_t<decltype(campo)>;
      if (!primeiro) Imprimir(",\n");
      primeiro = false;
      if constexpr (nfe::EhColecao<T>) {
        Chave(nivel + 1, nome);
        if (campo.Count() == 0) {
          Imprimir("[]");
          return;
        }
        Imprimir("[\n");
        bool primeiroItem = true;
        for (const auto& item : campo) {
          if (!primeiroItem) Imprimir(",\n");
          primeiroItem = false;
          Imprimir(Recuo(nivel + 2));
          Valor(ParaJson(item), nivel + 2);
        }
        Imprimir("\n");
        Imprimir(Recuo(nivel + 1));
        Imprimir("]");
      } else {
        Campo(nivel + 1, nome, ParaJson(campo));
      }
    });
    Imprimir("\n");
    Imprimir(Recuo(nivel));
    Imprimir("}");
  }

  bool algum_ = false;
};

}  // namespace

// Each file is loaded by a component of its own, as the import loads a file
// right after start-up. An error stops at that file: the documents read
// before it are printed, the failing one is not. A document whose items and
// total disagree is printed with a warning on standard error: reading is not
// judging, `nfe validar` does that.
int ComandoLer(const Argumentos& args) {
  bool regenerar = false;
  std::vector<std::string> arquivos;
  for (const std::string& a : args) {
    if (a == "--regenerar") {
      regenerar = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "nfe ler: opção desconhecida: %s\n", nfe::utf8::Resumo(a).c_str());
      return 2;
    } else {
      arquivos.push_back(a);
    }
  }
  if (arquivos.empty()) {
    std::fputs("nfe ler: informe ao menos um arquivo XML\n", stderr);
    return 2;
  }

  SaidaEmPartes saida;
  int status = 0;
  for (const std::string& arquivo : arquivos) {
    nfe::TComponenteNFe componente;
    nfe::TNotasFiscais& notas = componente.NotasFiscais;
    int lidas = 0;
    // Each document is printed as soon as it is read, then dropped.
    const auto imprimir = [&](const nfe::NotaFiscal& nota, int i) {
      if (const std::string d = Divergencia(nota); !d.empty()) {
        std::fprintf(stderr, "nfe ler: %s: aviso: %s\n", NomeDoDocumento(arquivo, i, nota).c_str(), d.c_str());
      }
      saida.Elemento(arquivo, nota, regenerar);
      lidas = i + 1;
    };
    try {
      if (regenerar) {
        // Every document is regenerated with the configuration the file's
        // last one leaves: the whole file is read before any is printed.
        notas.CarregarDeArquivo(arquivo, true);
        for (int i = 0; i < notas.Count(); ++i) imprimir(notas[i], i);
      } else {
        notas.PercorrerArquivo(arquivo, imprimir);
      }
      if (lidas == 0) {
        std::fprintf(stderr, "nfe ler: %s\n", SemNFe(arquivo).c_str());
        status = 2;
      }
    } catch (const std::exception& e) {
      status = 2;
      const int falhou = regenerar ? notas.Count() - 1 : lidas;
      std::fprintf(stderr, "nfe ler: %s\n", ComErro(arquivo, falhou, notas, e).c_str());
      // The failing document's item is the last; the ones before it are printed.
      for (int i = 0; regenerar && i + 1 < notas.Count(); ++i) imprimir(notas[i], i);
    }
    if (status != 0) break;
  }
  saida.Concluir();
  return status;
}

}  // namespace cli
