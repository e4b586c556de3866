#include "portal/ConversaoPortal.h"

#include <stdexcept>

#include "nfe/Conversao.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"
#include "portal/ItensPortal.h"
#include "portal/PaginaPortal.h"

namespace portal {
namespace {

using std::string_view;

std::string Valor(string_view secao, string_view rotulo, int comprimento = 0) {
  return ValorDoRotulo(secao, rotulo, comprimento);
}

nfe::Moeda Numero(string_view secao, string_view rotulo) {
  return nfe::Moeda(NumeroDaPagina(ValorDoRotulo(secao, rotulo)));
}

std::string Digitos(string_view secao, string_view rotulo) { return nfe::ApenasDigitos(ValorDoRotulo(secao, rotulo)); }

// A CNPJ without its separators; its letters (an alphanumeric CNPJ) stay.
std::string CNPJ(string_view secao) { return nfe::ApenasLetrasEDigitos(ValorDoRotulo(secao, "CNPJ")); }

template <class E>
E Codigo(string_view secao, string_view rotulo) {
  return nfe::CodigoParaEnumerado<E>(ValorDoRotulo(secao, rotulo, 1));
}

// The page keeps the HTML entity of "&" in names.
std::string SemEntidadeE(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  std::size_t de = 0;
  for (std::size_t p = s.find("&amp;"); p != std::string_view::npos; p = s.find("&amp;", de)) {
    r.append(s.substr(de, p - de));
    r += '&';
    de = p + 5;
  }
  r.append(s.substr(de));
  return r;
}

// The page's key must be a whole one: a key of 40 or 45 digits would give a
// file whose Id does not match its chNFe.
void ConferirChave(const std::string& chave) {
  const std::string mostrada = "\"" + nfe::utf8::Resumo(chave) + "\"";
  if (chave.empty()) {
    throw nfe::ErroConversao(
        "Chave de acesso não encontrada na página: confira se o texto é o da página de resultado da consulta");
  }
  if (chave.size() != 44) {
    throw nfe::ErroConversao("Chave de acesso inválida na página (" + mostrada + "): tem " + std::to_string(chave.size()) +
                             " caracteres e uma chave de acesso tem 44 dígitos; confira a chave no texto da página");
  }
  if (std::string porque = nfe::CaractereInvalidoNaChave(chave, "Chave de acesso"); !porque.empty())
    throw nfe::ErroConversao("Chave de acesso inválida na página: " + porque);
  for (std::size_t i = 0; i < chave.size(); ++i) {
    const bool letraPermitida = i >= 6 && i < 18 && chave[i] >= 'A' && chave[i] <= 'Z';
    if (!nfe::texto::Digito(chave[i]) && !letraPermitida)
      throw nfe::ErroConversao("Chave de acesso inválida na página (" + mostrada + "): o caractere da posição " +
                               std::to_string(i + 1) + " não é um dígito");
  }
}

void LerCabecalho(string_view t, nfe::TNFe& nfe, std::string& versao) {
  nfe.infNFe.ID = nfe::ChaveLimpa(Valor(t, "Chave de acesso"));
  ConferirChave(nfe.infNFe.ID);
  nfe.procNFe.chNFe = nfe.infNFe.ID;
  nfe.Ide.nNF = ComoInteiro(Digitos(t, "Número"));
  versao = Valor(t, "Versão XML");
  try {
    nfe.Ide.cNF = nfe::CodigoNumericoDaChave(nfe.infNFe.ID, nfe.infNFe.Versao());
  } catch (const nfe::ErroConversao&) {
    nfe.Ide.cNF = 0;
  }
}

void LerDadosDaNFe(string_view t, nfe::TNFe& nfe) {
  auto& ide = nfe.Ide;
  ide.dEmi = DataDeEmissao(Valor(t, "Data de emissão"));
  ide.nNF = ComoInteiro(Digitos(t, "Número"));
  nfe.Total.ICMSTot.vNF = Numero(t, "ValorTotaldaNotaFiscal");
  // Model and series come from the key; a text without a key is not a
  // result page, and these strict reads stop the conversion there.
  try {
    ide.modelo = InteiroEstrito(Caracteres(nfe.infNFe.ID, 21, 2));
    ide.serie = InteiroEstrito(Caracteres(nfe.infNFe.ID, 23, 3));
  } catch (const nfe::ErroConversao& e) {
    throw nfe::ErroConversao("Chave de acesso incompleta na página (\"" + nfe::utf8::Resumo(nfe.infNFe.ID) +
                             "\"): " + e.what());
  }
  ide.procEmi = Codigo<nfe::TProcessoEmissao>(t, "Processo");
  ide.verProc = Valor(t, "Versão do Processo");
  ide.tpEmis = Codigo<nfe::TTipoEmissao>(t, "Tipo de Emissão");
  ide.finNFe = Codigo<nfe::TFinalidadeNFe>(t, "Finalidade");
  ide.natOp = Valor(t, "Natureza da Operação");
  ide.tpNF = Codigo<nfe::TTipoNFe>(t, "Tipo da Operação");
  ide.indPag = Codigo<nfe::TIndicadorPagamento>(t, "Forma de Pagamento");
  nfe.procNFe.digVal = Valor(t, "Digest Value da NF-e");

  // The authorisation event's row: its label cell, the protocol number, the
  // authorisation date and time.
  constexpr string_view kAutorizacao = "(Cód.: 110100) |&|";
  nfe.procNFe.nProt = Valor(t, kAutorizacao);
  if (const std::size_t p = Procurar(t, kAutorizacao); p != string_view::npos) {
    string_view resto = t.substr(p + kAutorizacao.size());
    ProximaCelula(resto);
    nfe.procNFe.dhRecbto = DataHoraDaPagina(ProximaCelula(resto));
  }
}

template <class Ender>
void LerEndereco(string_view t, Ender& e) {
  e.UF = Valor(t, "UF");
  e.CEP = ComoInteiro(Digitos(t, "CEP"));
  e.cMun = ComoInteiro(Valor(t, "Município", 7));
  e.xMun = std::string(Caracteres(Valor(t, "Município"), 10, 60));
  auto [xLgr, nro] = DividirEndereco(Valor(t, "Endereço"));
  e.xLgr = std::move(xLgr);
  e.nro = std::move(nro);
  e.xBairro = Valor(t, "Bairro / Distrito");
  e.fone = nfe::ApenasLetrasEDigitos(Valor(t, "Telefone"));
  const std::string pais = Valor(t, "País", 4);
  e.cPais = LerInteiro(pais).value_or(1058);
  e.xPais = std::string(Caracteres(Valor(t, "País"), 8, 60));
}

void LerEmitente(string_view t, nfe::TNFe& nfe) {
  auto& emit = nfe.Emit;
  emit.CNPJCPF = CNPJ(t);
  emit.xNome = SemEntidadeE(Valor(t, "Nome / Razão Social"));
  emit.xFant = SemEntidadeE(Valor(t, "Nome Fantasia"));
  emit.IE = nfe::ApenasLetrasEDigitos(Valor(t, "Inscrição Estadual"));
  LerEndereco(t, emit.EnderEmit);
  nfe.Ide.cUF = ComoInteiro(Valor(t, "Município", 2));
  nfe.Ide.cMunFG = ComoInteiro(Valor(t, "Município da Ocorrência do Fato Gerador do ICMS"));
}

void LerDestinatario(string_view t, nfe::TNFe& nfe) {
  auto& dest = nfe.Dest;
  dest.CNPJCPF = ValorOuAlternativa(Digitos(t, "CPF"), CNPJ(t));
  dest.xNome = SemEntidadeE(Valor(t, "Nome / Razão Social"));
  dest.IE = nfe::ApenasLetrasEDigitos(Valor(t, "Inscrição Estadual"));
  LerEndereco(t, dest.EnderDest);
}

void LerTotais(string_view t, string_view versao, nfe::TNFe& nfe) {
  const bool atual = versao == "2.00" || versao == "3.10";
  auto& tot = nfe.Total.ICMSTot;
  tot.vBC = Numero(t, "Base de Cálculo ICMS");
  tot.vICMS = Numero(t, "Valor do ICMS");
  tot.vBCST = Numero(t, "Base de Cálculo ICMS ST");
  tot.vST = Numero(t, "Valor ICMS Substituição");
  tot.vProd = Numero(t, atual ? "Valor Total dos Produtos" : "Valor dos Produtos");
  tot.vFrete = Numero(t, "Valor do Frete");
  tot.vSeg = Numero(t, "Valor do Seguro");
  tot.vOutro = Numero(t, "Outras Despesas Acessórias");
  tot.vIPI = Numero(t, "Valor Total do IPI");
  tot.vNF = Numero(t, "Valor Total da NFe");
  tot.vDesc = Numero(t, atual ? "Valor Total dos Descontos" : "Valor dos Descontos");
  tot.vII = Numero(t, "Valor do II");
  tot.vPIS = Numero(t, "Valor do PIS");
  tot.vCOFINS = Numero(t, "Valor da COFINS");
}

void LerTransporte(string_view t, nfe::TNFe& nfe) {
  auto& transp = nfe.Transp;
  transp.modFrete = Codigo<nfe::TModalidadeFrete>(t, "Modalidade do Frete");
  transp.Transporta.CNPJCPF = CNPJ(t);
  transp.Transporta.xNome = Valor(t, "Razão Social / Nome");
  transp.Transporta.IE = Valor(t, "Inscrição Estadual");
  transp.Transporta.xEnder = Valor(t, "Endereço Completo");
  transp.Transporta.xMun = Valor(t, "Município");
  transp.Transporta.UF = Valor(t, "UF");
  transp.veicTransp.placa = Valor(t, "Placa");
  transp.veicTransp.UF = Valor(t, "UF");
  auto& vol = transp.Vol.Add();
  if (!Contem(t, "VOLUMES")) return;
  vol.qVol = ComoInteiro(Valor(t, "Quantidade"));
  vol.esp = Valor(t, "Espécie");
  vol.marca = Valor(t, "Marca dos Volumes");
  vol.nVol = Valor(t, "Numeração");
  vol.pesoL = Numero(t, "Peso Líquido");
  vol.pesoB = Numero(t, "Peso Bruto");
}

// True when more than n characters remain.
bool MaisQue(string_view t, std::size_t n) { return SemOsPrimeiros(t, n).size() > 0; }

// The rows of a table that follows `titulo`: past the title and the
// separator after it, then past the header cell `ultimaColuna` and the four
// characters after it (a blank and the separator). Empty when either is
// missing.
string_view LinhasDaTabela(string_view t, string_view titulo, string_view ultimaColuna) {
  const std::size_t p = Procurar(t, titulo);
  if (p == string_view::npos) return {};
  string_view r = SemOsPrimeiros(t.substr(p + nfe::texto::Aparar(titulo).size()), 3);
  const std::size_t q = Procurar(r, ultimaColuna);
  if (q == string_view::npos) return {};
  return SemOsPrimeiros(r.substr(q + ultimaColuna.size()), 4);
}

void LerCobranca(string_view t, nfe::TNFe& nfe) {
  auto& fat = nfe.Cobr.Fat;
  fat.nFat = Valor(t, "Número");
  fat.vOrig = Numero(t, "Valor Original");
  fat.vDesc = Numero(t, "Valor Desconto");
  fat.vLiq = Numero(t, "Valor Líquido");
  // Checked before each row, so a heading without rows adds no empty one.
  for (string_view r = LinhasDaTabela(t, "DUPLICATAS", "VALOR"); MaisQue(r, 4);) {
    auto& dup = nfe.Cobr.Dup.Add();
    dup.nDup = std::string(ProximaCelula(r));
    dup.dVenc = DataDaPagina(ProximaCelula(r)).value_or(nfe::DataHora());
    dup.vDup = nfe::Moeda(NumeroDaPagina(ProximaCelula(r)));
  }
}

void LerInformacoesAdicionais(string_view t, nfe::TNFe& nfe) {
  if (t.find("Interesse do Fisco") != string_view::npos) nfe.InfAdic.infAdFisco = Valor(t, "Fisco|&|Descrição");
  if (t.find("Interesse do Contribuinte") != string_view::npos)
    nfe.InfAdic.infCpl = Valor(t, "Contribuinte|&|Descrição|&|");
}

void LerObservacoes(string_view t, nfe::TNFe& nfe) {
  for (string_view r = LinhasDaTabela(t, "OBSERVAÇÕES DO CONTRIBUINTE", "TEXTO"); MaisQue(r, 4);) {
    auto& obs = nfe.InfAdic.obsCont.Add();
    obs.xCampo = std::string(ProximaCelula(r));
    obs.xTexto = std::string(ProximaCelula(r));
  }
}

}  // namespace

static nfe::TNFe Converter(string_view pagina) {
  nfe::TNFe nfe;
  const std::string texto = TextoEmCelulas(DecodificarPagina(pagina));
  string_view resto = texto;
  string_view secao;
  std::string versao;

  CortarSecao("Dados da NF-e", resto, resto, secao);
  LerCabecalho(secao, nfe, versao);
  CortarSecao("Dados do Emitente", resto, resto, secao);
  LerDadosDaNFe(secao, nfe);
  CortarSecao("Dados do Destinatário", resto, resto, secao);
  LerEmitente(secao, nfe);
  CortarSecao("Totais", resto, resto, secao);
  LerDestinatario(secao, nfe);

  // Transport is read from "Totais" on, so the rest stays there.
  string_view descartado;
  CortarSecao("Dados do Transporte", resto, descartado, secao);
  LerTotais(secao, versao, nfe);

  string_view transporte;
  if (!CortarSecao("Dados de Cobrança", resto, resto, transporte)) {
    // Without that heading the transport runs on to the next one found; an
    // empty text here would lose carrier and volumes that the page shows.
    transporte = resto;
    for (string_view titulo : {"Informações Adicionais", "Dados dos Produtos e Serviços", "Dados de Nota Fiscal Avulsa"})
      if (string_view antes; CortarSecao(titulo, transporte, descartado, antes)) {
        transporte = antes;
        break;
      }
  }
  LerTransporte(transporte, nfe);
  // Billing and additional information both start at "Dados de Cobrança"
  // (at "Totais" without it), so the rest stays there too.
  string_view cobranca;
  CortarSecao("Informações Adicionais", resto, descartado, cobranca);
  if (!nfe::texto::Aparar(cobranca).empty()) LerCobranca(cobranca, nfe);

  CortarSecao("Dados dos Produtos e Serviços", resto, resto, secao);
  LerInformacoesAdicionais(secao, nfe);
  CortarSecao("Dados de Nota Fiscal Avulsa", resto, resto, secao);
  LerObservacoes(secao, nfe);

  LerItens(resto, versao, nfe);
  return nfe;
}

nfe::TNFe LerPagina(string_view pagina) {
  try {
    return Converter(pagina);
  } catch (const std::range_error&) {
    // A page value too large for the currency (a damaged or edited page).
    throw nfe::Erro("A página traz um valor fora do limite aceito (acima de 90 trilhões); confira se o arquivo "
                    "da página está íntegro");
  }
}

}  // namespace portal
