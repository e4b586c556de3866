#pragma once
// Invoices of known suppliers for the unattended booking, made at run time
// from the trial invoice of Plotag (supplier 000001 of the demo shop) by the
// project's reader and writer: each with its own number and access key, its
// items going to the shop's products B17025056 and B17040056.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nfe/Conversao.h"
#include "tests/lote/AssinaturaTeste.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/NFeNotasFiscais.h"
#include "nfe/TextoXML.h"

namespace lote::teste {

inline constexpr const char* kModelo = "v310_m55_proc_sn101_5items_7dup.xml";
// The trial invoice's recipient, set as the shop's CNPJ.
inline constexpr const char* kCnpjDestinatario = "99.999.999/0001-91";

struct Ajuste {
  int numero = 0;
  int itens = 5;                 // the trial invoice's 5, or copies of its first item
  bool itensDesconhecidos = false;  // keep the trial invoice's own codes (two the shop lacks)
  std::string destinatario;      // another recipient's CNPJ ("" keeps the shop's)
};

// The trial invoice's text with its first item repeated `itens` times
// (products total adjusted), or as it is for 5.
inline std::string TextoModelo(int itens) {
  std::string xml = nfe::LerBytes(std::string(KORVANE_FIXTURES) + "/" + kModelo);
  if (itens == 5) return xml;
  const auto inicio = xml.find("<det nItem=");
  const auto fimPrimeiro = xml.find("</det>") + 6;
  const auto fimUltimo = xml.rfind("</det>") + 6;
  const std::string modelo = xml.substr(inicio, fimPrimeiro - inicio);
  std::string dets;
  for (int i = 0; i < itens; ++i) {
    std::string d = modelo;
    d.replace(d.find("nItem=\"1\""), 9, "nItem=\"" + std::to_string(i + 1) + "\"");
    dets += d;
  }
  const auto v = modelo.find("<vProd>") + 7;
  const std::string item = modelo.substr(v, modelo.find("</vProd>", v) - v);
  const auto ponto = item.find('.');
  const long long centavos = (std::stoll(item.substr(0, ponto)) * 100 + std::stoll(item.substr(ponto + 1))) * itens;
  std::string resto = xml.substr(fimUltimo);
  const auto t = resto.find("<vProd>", resto.find("<ICMSTot>")) + 7;
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld.%02lld", centavos / 100, centavos % 100);
  resto.replace(t, resto.find("</vProd>", t) - t, texto);
  return xml.substr(0, inicio) + dets + resto;
}

// The invoice `a` as NF-e XML by the writer.
inline std::string GerarNota(const std::string& modelo, const Ajuste& a) {
  nfe::TComponenteNFe componente(nfe::Localidade::Brasileira());
  componente.NotasFiscais.CarregarDeTexto(modelo, kModelo);
  auto& nota = componente.NotasFiscais[0];
  nfe::TNFe& n = nota.NFe;
  n.Ide.nNF = a.numero;
  // Issued for real: a test-environment invoice asks before it is booked.
  n.Ide.tpAmb = nfe::TTipoAmbiente::taProducao;
  n.procNFe.tpAmb = nfe::TTipoAmbiente::taProducao;
  if (!a.itensDesconhecidos) {
    static const char* conhecidos[] = {"B17025056", "B17040056"};
    for (int i = 0; i < n.Det.Count(); ++i) n.Det[i].Prod.cProd = conhecidos[i % 2];
  }
  if (!a.destinatario.empty()) n.Dest.CNPJCPF = a.destinatario;
  // The trial invoice bills its whole amount in each of its 7 instalments;
  // these split it, the last taking the rest.
  const int parcelas = n.Cobr.Dup.Count();
  if (parcelas > 0) {
    const long long centavos = std::llround(n.Cobr.Fat.vLiq.ParaDouble() * 100);
    for (int k = 0; k < parcelas; ++k) {
      const long long c = k + 1 < parcelas ? centavos / parcelas : centavos - (centavos / parcelas) * (parcelas - 1);
      n.Cobr.Dup.Items(k).vDup = nfe::Moeda(static_cast<double>(c) / 100);
    }
  }
  const auto chave = nfe::MontarChaveNFe(n.Ide.cUF, -1, n.Ide.modelo, n.Ide.serie, n.Ide.nNF,
                                         std::stoi(nfe::EnumeradoParaCodigo(n.Ide.tpEmis)), n.Ide.dEmi,
                                         n.Emit.CNPJCPF);
  if (!chave) throw nfe::Erro("chave não montada");
  n.infNFe.ID = "NFe" + *chave;
  n.Ide.cNF = nfe::CodigoNumericoDoNumero(a.numero);
  n.procNFe.chNFe = *chave;
  return AssinarNota(componente.NotasFiscais.GerarXMLDaNota(nota).xml);
}

// Writes each of `ajustes` to `pasta` ("nota-<numero>.xml"); returns the paths.
inline std::vector<std::string> GravarNotas(const std::filesystem::path& pasta, const std::vector<Ajuste>& ajustes) {
  std::filesystem::create_directories(pasta);
  std::vector<std::string> r;
  std::string modelo;
  int itensDoModelo = -1;
  for (const Ajuste& a : ajustes) {
    if (a.itens != itensDoModelo) {
      modelo = TextoModelo(a.itens);
      itensDoModelo = a.itens;
    }
    const auto caminho = pasta / ("nota-" + std::to_string(a.numero) + ".xml");
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    if (!f) throw nfe::Erro("não gravou " + caminho.string());
    const std::string xml = GerarNota(modelo, a);
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
    r.push_back(caminho.string());
  }
  return r;
}

}  // namespace lote::teste
