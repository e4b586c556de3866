/*
 * Builds the printable DANFE of a model 55 invoice on A4 sheets. Danfe checks the model and the
 * access key and returns a DanfeNFe holding its own copy of the note. Paginar turns the items and
 * the overflowing additional information into rows in linhas_, measures them and splits them into
 * sheets; DesenharFolha draws one sheet from that state, so it must run after Paginar. The Altura
 * functions and TopoItensPrimeira predict the heights that the drawing methods use up, and the two
 * sides must change together.
 */
#include "danfe/Danfe.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <vector>

#include "danfe/Formatos.h"
#include "danfe/Pintor.h"
#include "nfe/Conversao.h"
#include "nfe/Erro.h"
#include "nfe/Funcoes.h"

namespace danfe {
namespace {

using nfe::Moeda;

// Sheet geometry in millimetres: A4 with a 5 mm margin all round.
constexpr double kX = 5, kW = 200, kTopo = 5, kFundo = 292;
constexpr double kCampo = 7;     // height of a field box
constexpr double kTitulo = 3.6;  // height of a block title
constexpr double kCabecalhoTabela = 6;
constexpr double kFonteItem = 5.5;
// The additional information box on the first sheet grows with its text up
// to this height; what does not fit continues after the items.
constexpr double kInfoMinima = 22, kInfoMaxima = 55;

struct Coluna {
  const char* titulo;
  double largura;
  Alinhamento alinhamento;
};

// The items table: code, description, NCM, CST/CSOSN, CFOP, unit, quantity,
// unit price, total, ICMS base, ICMS, IPI, ICMS and IPI rates (200 mm).
constexpr std::array<Coluna, 14> kColunas = {{
    {"CÓDIGO", 15, Alinhamento::Esquerda},
    {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 53, Alinhamento::Esquerda},
    {"NCM/SH", 11, Alinhamento::Centro},
    {"CST/ CSOSN", 8, Alinhamento::Centro},
    {"CFOP", 7, Alinhamento::Centro},
    {"UN", 8, Alinhamento::Centro},
    {"QUANT.", 14, Alinhamento::Direita},
    {"VALOR UNIT.", 15, Alinhamento::Direita},
    {"VALOR TOTAL", 15, Alinhamento::Direita},
    {"B.CÁLC. ICMS", 14, Alinhamento::Direita},
    {"VALOR ICMS", 12, Alinhamento::Direita},
    {"VALOR IPI", 12, Alinhamento::Direita},
    {"ALÍQ. ICMS", 8, Alinhamento::Direita},
    {"ALÍQ. IPI", 8, Alinhamento::Direita},
}};
constexpr std::size_t kDescricao = 1;

constexpr const char* kSemValorFiscal = "SEM VALOR FISCAL - NF-e EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO";

// Joins the parts that are not empty, so no separator is left dangling: {"A", "", "B"} with " - "
// gives "A - B", and parts that are all empty give an empty string. Calls are nested to use one
// separator inside another.
std::string Junta(std::initializer_list<std::string> partes, const char* sep) {
  std::string r;
  for (const auto& p : partes) {
    if (p.empty()) continue;
    if (!r.empty()) r += sep;
    r += p;
  }
  return r;
}

// The origin code comes first, followed by the CSOSN when the item has one and by the CST
// otherwise: origin "0" with CSOSN "102" prints "0102".
std::string CstDoItem(const nfe::TICMS& icms) {
  const std::string origem = nfe::EnumeradoParaCodigo(icms.orig);
  if (icms.CSOSN != nfe::TCSOSNIcms::csosnVazio) return origem + nfe::EnumeradoParaCodigo(icms.CSOSN);
  return origem + nfe::EnumeradoParaCodigo(icms.CST);
}

std::string ModalidadeFrete(nfe::TModalidadeFrete m) {
  switch (m) {
    case nfe::TModalidadeFrete::mfContaEmitente: return "0 - Por conta do Emitente";
    case nfe::TModalidadeFrete::mfContaDestinatario: return "1 - Por conta do Destinatário";
    case nfe::TModalidadeFrete::mfContaTerceiros: return "2 - Por conta de Terceiros";
    case nfe::TModalidadeFrete::mfSemFrete: return "9 - Sem Ocorrência de Transporte";
  }
  return {};
}

// One row of the items table, or one paragraph of the additional
// information continued after the items.
struct Linha {
  std::array<std::string, kColunas.size()> celulas;  // items
  std::string paragrafo;                              // continuation text
  // Marks the heading row that goes before the continued paragraphs. A row with this false and
  // paragrafo empty is treated as an item.
  bool tituloContinuacao = false;
  double altura = 0;
};

class DanfeNFe : public Impresso {
 public:
  explicit DanfeNFe(const nfe::TNFe& nota) : n_(nota) {}

  std::string Titulo() const override { return "DANFE NF-e " + NumeroNota(n_.Ide.nNF); }

  int Paginar(Pintor& p) override;
  void DesenharFolha(Pintor& p, int folha) override;

 private:
  // The boxes take 18 mm and the line across the sheet lies at 19.2, so the header starts just
  // below it.
  double AlturaCanhoto() const { return 20; }
  double AlturaCabecalho() const { return 32 + 2 * kCampo; }
  double AlturaFatura() const;
  bool TemISSQN() const;
  // Depends on alturaInfo_, which Paginar sets, so it is right only after that. At the minimum box
  // height and without the ISSQN block it is 3.6 + 22 = 25.6 mm.
  double AlturaRodape() const { return (TemISSQN() ? kTitulo + kCampo : 0) + kTitulo + alturaInfo_; }
  double TopoItensPrimeira() const;

  void Canhoto(Pintor& p, double y);
  void Cabecalho(Pintor& p, double y, int folha);
  double Destinatario(Pintor& p, double y);
  double Fatura(Pintor& p, double y);
  double Impostos(Pintor& p, double y);
  double Transporte(Pintor& p, double y);
  void Itens(Pintor& p, double y, double fim, int folha);
  void Rodape(Pintor& p, double y);
  void SemValorFiscal(Pintor& p);

  const nfe::TNFe n_;
  std::string chave_;
  std::vector<Linha> linhas_;
  std::vector<std::string> paragrafosInfo_;  // those that fit the first sheet's box
  double alturaInfo_ = kInfoMinima;
  // First row of each sheet in linhas_, plus the end.
  std::vector<std::size_t> inicioFolha_;
};

// Sums up the tax reform totals in one paragraph. The result is empty for a layout below 4.0, and
// when the IBS/CBS base, the IBS and CBS totals and both monofásico amounts are zero; the optional
// parts are then added each on its own condition.
std::string ParagrafosIBSCBS(const nfe::TNFe& n) {
  const auto& t = n.Total.IBSCBSTot;
  if (n.infNFe.Versao() < 4.0) return {};
  const bool tem = !t.vBCIBSCBS.Zero() || !t.gIBS.vIBS.Zero() || !t.gCBS.vCBS.Zero() || !t.gMono.vIBSMono.Zero() ||
                   !t.gMono.vCBSMono.Zero();
  if (!tem) return {};
  std::string s = "IBS/CBS (reforma tributária): Base de cálculo R$ " + Valor(t.vBCIBSCBS) + "; IBS UF R$ " +
                  Valor(t.gIBS.gIBSUF.vIBSUF) + "; IBS Municipal R$ " + Valor(t.gIBS.gIBSMun.vIBSMun) +
                  "; Total do IBS R$ " + Valor(t.gIBS.vIBS) + "; Total da CBS R$ " + Valor(t.gCBS.vCBS);
  if (!t.gMono.vIBSMono.Zero() || !t.gMono.vCBSMono.Zero())
    s += "; IBS monofásico R$ " + Valor(t.gMono.vIBSMono) + "; CBS monofásica R$ " + Valor(t.gMono.vCBSMono);
  if (!n.Total.ISTot.vIS.Zero()) s += "; Imposto Seletivo R$ " + Valor(n.Total.ISTot.vIS);
  if (Positivo(n.Total.vNFTot)) s += "; Valor total da NF-e com IBS/CBS/IS R$ " + Valor(n.Total.vNFTot);
  return s + ".";
}

// The order here is the printing order. Paginar and InformacoesComplementares both take this list,
// so the sheets and the plain text start from the same paragraphs.
std::vector<std::string> Paragrafos(const nfe::TNFe& n) {
  std::vector<std::string> ps;
  if (!n.InfAdic.infAdFisco.empty()) ps.push_back("Inf. ao Fisco: " + n.InfAdic.infAdFisco);
  if (!n.InfAdic.infCpl.empty()) ps.push_back(n.InfAdic.infCpl);
  for (const auto& o : n.InfAdic.obsCont) ps.push_back(Junta({o.xCampo, o.xTexto}, ": "));
  for (const auto& o : n.InfAdic.obsFisco) ps.push_back(Junta({o.xCampo, o.xTexto}, ": "));
  if (const std::string r = ParagrafosIBSCBS(n); !r.empty()) ps.push_back(r);
  return ps;
}

// One place for the font, because Paginar measures with it and Itens and Rodape draw with it; a
// different size in one of them would make text and reserved height disagree.
QFont FonteInfo(const Pintor& p) { return p.Fonte(6.5); }

double DanfeNFe::AlturaFatura() const {
  // Six instalments fit side by side, and adding 5 before dividing rounds up: 7 instalments give
  // 12 / 6 = 2 rows, so 3.6 + 2 * 8.5 = 20.6 mm.
  if (n_.Cobr.Dup.Count() > 0) return kTitulo + ((n_.Cobr.Dup.Count() + 5) / 6) * 8.5;
  if (!n_.Cobr.Fat.nFat.empty() || Positivo(n_.Cobr.Fat.vLiq)) return kTitulo + kCampo;
  return 0;
}

// AlturaRodape and Rodape both go by this answer, so the block has space reserved exactly when it
// is drawn. A municipal registration alone is enough, even with the three values at zero.
bool DanfeNFe::TemISSQN() const {
  const auto& t = n_.Total.ISSQNtot;
  return Positivo(t.vServ) || Positivo(t.vBC) || Positivo(t.vISS) || !n_.Emit.IM.empty();
}

// Sum of the parts above the first item in drawing order: canhoto, header, recipient, invoice,
// taxes, transport, then the table's title and header. Without an invoice block it is 147.4 mm. A
// change in the height of any of these blocks has to be repeated here.
double DanfeNFe::TopoItensPrimeira() const {
  return kTopo + AlturaCanhoto() + AlturaCabecalho() + 3 * kCampo + kTitulo + AlturaFatura() + kTitulo + 2 * kCampo +
         kTitulo + 3 * kCampo + kTitulo + kCabecalhoTabela;
}

int DanfeNFe::Paginar(Pintor& p) {
  // The key does not depend on the Pintor and is kept; the lists below are emptied, so the layout
  // can be run again with another Pintor.
  if (chave_.empty()) chave_ = nfe::ChaveLimpa(n_.infNFe.ID);
  linhas_.clear();
  paragrafosInfo_.clear();
  inicioFolha_.clear();

  const QFont fi = p.Fonte(kFonteItem);
  const double linha = p.AlturaLinha(fi);
  for (const auto& d : n_.Det) {
    const auto& pr = d.Prod;
    const auto& ic = d.Imposto.ICMS;
    const auto& ipi = d.Imposto.IPI;
    Linha l;
    // The order must match kColunas, as Itens picks width and alignment by the same index. The
    // item's own additional text goes under the description on a new line and so adds to the row's
    // height.
    l.celulas = {pr.cProd,
                 d.infAdProd.empty() ? pr.xProd : pr.xProd + "\n" + d.infAdProd,
                 pr.NCM,
                 CstDoItem(ic),
                 pr.CFOP,
                 pr.uCom,
                 Quantidade(pr.qCom),
                 PrecoUnitario(pr.vUnCom),
                 Valor(pr.vProd),
                 Valor(ic.vBC),
                 Valor(ic.vICMS),
                 Valor(ipi.vIPI),
                 Valor(ic.pICMS),
                 Valor(ipi.pIPI)};
    double h = linha;
    for (std::size_t c = 0; c < kColunas.size(); ++c) {
      // Only the description wraps; a code too long for its column wraps too
      // rather than lose characters.
      if (c == kDescricao || c == 0) h = std::max(h, p.AlturaTexto(kColunas[c].largura - 1, l.celulas[c], fi));
    }
    l.altura = h + 0.8;
    linhas_.push_back(std::move(l));
  }

  // The first sheet's box takes the paragraphs that fit; the rest follows the items.
  const QFont fonteInfo = FonteInfo(p);
  // The box is 140 mm wide and Rodape indents the text by 0.8 mm at each side, which leaves 138.4
  // mm.
  const double larguraInfo = 140 - 1.6;
  double usado = p.AlturaLinha(p.Fonte(5)) + 0.5;
  bool transbordou = false;
  std::vector<std::string> resto;
  for (const auto& par : Paragrafos(n_)) {
    const double h = p.AlturaTexto(larguraInfo, par, fonteInfo);
    // After the first paragraph that does not fit, later ones go to resto too, even short ones, so
    // the reading order is kept.
    if (!transbordou && usado + h <= kInfoMaxima) {
      paragrafosInfo_.push_back(par);
      usado += h;
    } else {
      transbordou = true;
      resto.push_back(par);
    }
  }
  // Must be set before the capacities below, because AlturaRodape reads it. With usado at 30 the
  // box is 31 mm high; with 10 it is 22.
  alturaInfo_ = std::clamp(usado + 1, kInfoMinima, kInfoMaxima);
  if (!resto.empty()) {
    paragrafosInfo_.push_back("(continua após os itens, na folha seguinte ou na última folha)");
    Linha t;
    t.tituloContinuacao = true;
    t.altura = kTitulo + 1;
    linhas_.push_back(std::move(t));
    for (auto& par : resto) {
      Linha l;
      // Measured over the full sheet width instead of the box's, and before the text is moved out
      // of par.
      l.altura = p.AlturaTexto(kW - 2, par, fonteInfo) + 1;
      l.paragrafo = std::move(par);
      linhas_.push_back(std::move(l));
    }
  }

  // Fill the sheets in order; a row never splits across two.
  const double capacidadePrimeira = (kFundo - AlturaRodape()) - TopoItensPrimeira();
  // Later sheets have no canhoto, recipient, tax or footer blocks: 292 - (5 + 46 + 3.6 + 6) =
  // 231.4 mm. The first sheet has 292 - 25.6 - 147.4 = 119 mm when it has no invoice or ISSQN
  // block and the information box is at its minimum.
  const double capacidadeOutras = kFundo - (kTopo + AlturaCabecalho() + kTitulo + kCabecalhoTabela);
  std::size_t i = 0;
  double capacidade = capacidadePrimeira;
  // Runs at least once, so a note without rows still gets one sheet. The first sheet may stay
  // without rows when the first one is too tall for the space there; inicioFolha_ then begins 0,
  // 0.
  do {
    inicioFolha_.push_back(i);
    double usadoFolha = 0;
    // Every sheet after the first takes at least one row, so a row taller
    // than a sheet cannot stall the layout (it is clipped instead).
    while (i < linhas_.size() &&
           (usadoFolha + linhas_[i].altura <= capacidade || (usadoFolha == 0 && inicioFolha_.size() > 1))) {
      usadoFolha += linhas_[i].altura;
      ++i;
    }
    capacidade = capacidadeOutras;
  } while (i < linhas_.size());
  inicioFolha_.push_back(linhas_.size());
  return static_cast<int>(inicioFolha_.size() - 1);
}

void DanfeNFe::Canhoto(Pintor& p, double y) {
  const auto& d = n_.Dest;
  const std::string texto =
      "RECEBEMOS DE " + n_.Emit.xNome +
      " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA AO LADO. EMISSÃO: " +
      Data(n_.Ide.dEmi) + "  VALOR TOTAL: R$ " + Valor(n_.Total.ICMSTot.vNF) + "  DESTINATÁRIO: " +
      Junta({d.xNome, Junta({d.EnderDest.xLgr, d.EnderDest.nro}, ", "), d.EnderDest.xBairro,
             Junta({d.EnderDest.xMun, d.EnderDest.UF}, "/")},
            " - ");
  p.Retangulo(kX, y, 160, 9);
  p.TextoQuebrado(kX + 0.8, y + 0.6, 158.4, 8.2, texto, p.Fonte(6));
  p.Campo(kX, y + 9, 40, 9, "DATA DE RECEBIMENTO", "");
  p.Campo(kX + 40, y + 9, 120, 9, "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "");
  p.Retangulo(kX + 160, y, 40, 18);
  p.Texto(kX + 160, y + 1, 40, 6, "NF-e", p.Fonte(12, true), Alinhamento::Centro);
  p.Texto(kX + 160, y + 7, 40, 5, "Nº " + NumeroNota(n_.Ide.nNF), p.Fonte(9, true), Alinhamento::Centro);
  p.Texto(kX + 160, y + 12, 40, 5, "SÉRIE " + Serie(n_.Ide.serie), p.Fonte(9, true), Alinhamento::Centro);
  p.Linha(kX, y + 19.2, kX + kW, y + 19.2, 0.2, true);
}

void DanfeNFe::Cabecalho(Pintor& p, double y, int folha) {
  const auto& e = n_.Emit;
  const auto& en = e.EnderEmit;
  // Issuer.
  p.Retangulo(kX, y, 82, 32);
  p.Texto(kX + 0.6, y + 0.3, 80, 2.5, "IDENTIFICAÇÃO DO EMITENTE", p.Fonte(5));
  const QFont nome = p.Fonte(9.5, true);
  // A long name is held to 12 mm; the address starts below it and gets 32 - 5 - 12 = 15 mm, so the
  // space for both stays inside the 32 mm box.
  const double hNome = std::min(p.AlturaTexto(80, e.xNome, nome), 12.0);
  p.TextoQuebrado(kX + 1, y + 3.5, 80, hNome, e.xNome, nome, Alinhamento::Centro);
  const std::string endereco =
      Junta({Junta({en.xLgr, en.nro}, ", "), en.xCpl}, " - ") + "\n" +
      Junta({en.xBairro, en.CEP > 0 ? "CEP " + CEP(en.CEP) : std::string()}, " - ") + "\n" +
      Junta({en.xMun, en.UF}, " - ") + (en.fone.empty() ? std::string() : "\nFone: " + Telefone(en.fone));
  p.TextoQuebrado(kX + 1, y + 4.5 + hNome, 80, 32 - 5 - hNome, endereco, p.Fonte(7), Alinhamento::Centro);

  // DANFE.
  const double xd = kX + 82;
  p.Retangulo(xd, y, 34, 32);
  p.Texto(xd, y + 0.8, 34, 5, "DANFE", p.Fonte(12, true), Alinhamento::Centro);
  p.TextoQuebrado(xd + 1, y + 5.8, 32, 6, "Documento Auxiliar da Nota Fiscal Eletrônica", p.Fonte(6.5),
                  Alinhamento::Centro);
  p.Texto(xd + 3, y + 12.5, 20, 3, "0 - ENTRADA", p.Fonte(6.5));
  p.Texto(xd + 3, y + 15.5, 20, 3, "1 - SAÍDA", p.Fonte(6.5));
  p.Retangulo(xd + 23, y + 12.5, 7, 6);
  p.Texto(xd + 23, y + 12.5, 7, 6, nfe::EnumeradoParaCodigo(n_.Ide.tpNF), p.Fonte(12, true), Alinhamento::Centro);
  p.Texto(xd, y + 19.5, 34, 4, "Nº " + NumeroNota(n_.Ide.nNF), p.Fonte(8.5, true), Alinhamento::Centro);
  p.Texto(xd, y + 23.3, 34, 4, "SÉRIE " + Serie(n_.Ide.serie), p.Fonte(8.5, true), Alinhamento::Centro);
  p.Texto(xd, y + 27.3, 34, 4,
          "FOLHA " + std::to_string(folha + 1) + "/" + std::to_string(inicioFolha_.size() - 1), p.Fonte(8),
          Alinhamento::Centro);

  // Barcode, key, where to check it.
  const double xc = xd + 34, wc = kW - 82 - 34;
  p.Retangulo(xc, y, wc, 13);
  // The box leaves 84 - 6 = 78 mm for the bars. A key of 44 digits makes 22 pairs in subset C;
  // with the start, check and stop patterns that is 24 * 11 + 13 = 277 modules.
  p.CodigoDeBarras(xc + 3, y + 1.5, wc - 6, 10, chave_);
  p.Campo(xc, y + 13, wc, 8, "CHAVE DE ACESSO", ChaveEmGrupos(chave_), Alinhamento::Centro, 8.5, true);
  p.Retangulo(xc, y + 21, wc, 11);
  p.TextoQuebrado(xc + 2, y + 22.5, wc - 4, 9,
                  "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal ou no site "
                  "da Sefaz Autorizadora",
                  p.Fonte(7.5), Alinhamento::Centro);

  // Operation, protocol, registrations.
  const double y2 = y + 32;
  p.Campo(kX, y2, 116, kCampo, "NATUREZA DA OPERAÇÃO", n_.Ide.natOp);
  const auto& pr = n_.procNFe;
  const std::string protocolo = pr.nProt.empty()
                                    ? std::string("SEM PROTOCOLO DE AUTORIZAÇÃO")
                                    : Junta({pr.nProt, Junta({Data(pr.dhRecbto), Hora(pr.dhRecbto)}, " ")}, " - ");
  p.Campo(xc, y2, wc, kCampo, "PROTOCOLO DE AUTORIZAÇÃO DE USO", protocolo, Alinhamento::Centro, 8, true);
  const double y3 = y2 + kCampo;
  p.Campo(kX, y3, 67, kCampo, "INSCRIÇÃO ESTADUAL", e.IE);
  p.Campo(kX + 67, y3, 67, kCampo, "INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO", e.IEST);
  // Eleven characters mean a CPF; any other length, an empty one included, is labelled CNPJ.
  p.Campo(kX + 134, y3, 66, kCampo, e.CNPJCPF.size() == 11 ? "CPF" : "CNPJ", CNPJCPF(e.CNPJCPF));
}

// Returns the y just below its block, as do Fatura, Impostos and Transporte, so that DesenharFolha
// can chain them. This block is 3.6 + 3 * 7 = 24.6 mm high.
double DanfeNFe::Destinatario(Pintor& p, double y) {
  const auto& d = n_.Dest;
  const auto& en = d.EnderDest;
  p.TituloBloco(kX, y, "DESTINATÁRIO / REMETENTE");
  y += kTitulo;
  p.Campo(kX, y, 120, kCampo, "NOME / RAZÃO SOCIAL", d.xNome);
  p.Campo(kX + 120, y, 45, kCampo, "CNPJ / CPF", CNPJCPF(d.CNPJCPF.empty() ? d.idEstrangeiro : d.CNPJCPF),
          Alinhamento::Centro);
  p.Campo(kX + 165, y, 35, kCampo, "DATA DA EMISSÃO", Data(n_.Ide.dEmi), Alinhamento::Centro);
  y += kCampo;
  p.Campo(kX, y, 90, kCampo, "ENDEREÇO", Junta({Junta({en.xLgr, en.nro}, ", "), en.xCpl}, " - "));
  p.Campo(kX + 90, y, 50, kCampo, "BAIRRO / DISTRITO", en.xBairro);
  p.Campo(kX + 140, y, 25, kCampo, "CEP", CEP(en.CEP), Alinhamento::Centro);
  p.Campo(kX + 165, y, 35, kCampo, "DATA DA SAÍDA/ENTRADA", Data(n_.Ide.dSaiEnt), Alinhamento::Centro);
  y += kCampo;
  // The separate time field wins; without it the time is taken from the date field, and if both
  // are empty the box stays blank.
  const nfe::DataHora hora = !n_.Ide.hSaiEnt.Vazia() ? n_.Ide.hSaiEnt : n_.Ide.dSaiEnt;
  p.Campo(kX, y, 75, kCampo, "MUNICÍPIO", en.xMun);
  p.Campo(kX + 75, y, 35, kCampo, "FONE / FAX", Telefone(en.fone));
  p.Campo(kX + 110, y, 10, kCampo, "UF", en.UF, Alinhamento::Centro);
  p.Campo(kX + 120, y, 45, kCampo, "INSCRIÇÃO ESTADUAL", d.IE, Alinhamento::Centro);
  p.Campo(kX + 165, y, 35, kCampo, "HORA DA SAÍDA/ENTRADA", hora.Vazia() ? "" : Hora(hora), Alinhamento::Centro);
  return y + kCampo;
}

double DanfeNFe::Fatura(Pintor& p, double y) {
  if (AlturaFatura() == 0) return y;
  p.TituloBloco(kX, y, "FATURA / DUPLICATAS");
  y += kTitulo;
  const auto& dups = n_.Cobr.Dup;
  // The summary is drawn just when there are no instalments, the same order of choice as in
  // AlturaFatura.
  if (dups.Count() == 0) {
    const auto& f = n_.Cobr.Fat;
    p.Campo(kX, y, kW, kCampo, "FATURA",
            Junta({f.nFat.empty() ? "" : "Número: " + f.nFat, "Valor original: R$ " + Valor(f.vOrig),
                   "Desconto: R$ " + Valor(f.vDesc), "Valor líquido: R$ " + Valor(f.vLiq)},
                  "   "));
    return y + kCampo;
  }
  const double w = kW / 6, h = 8.5;
  const QFont f = p.Fonte(6.5);
  for (int i = 0; i < dups.Count(); ++i) {
    // Fills row by row: i = 7 goes to column 1 of row 1, at x = 5 + 33.3 and 8.5 mm below the
    // first row.
    const double x = kX + (i % 6) * w, yy = y + (i / 6) * h;
    const auto& d = dups[i];
    p.Retangulo(x, yy, w, h);
    p.Texto(x + 1, yy + 0.4, w - 2, 2.6, "Num.: " + d.nDup, f);
    p.Texto(x + 1, yy + 3.0, w - 2, 2.6, "Venc.: " + Data(d.dVenc), f);
    p.Texto(x + 1, yy + 5.6, w - 2, 2.6, "Valor: R$ " + Valor(d.vDup), f);
  }
  return y + ((dups.Count() + 5) / 6) * h;
}

double DanfeNFe::Impostos(Pintor& p, double y) {
  const auto& t = n_.Total.ICMSTot;
  p.TituloBloco(kX, y, "CÁLCULO DO IMPOSTO");
  y += kTitulo;
  const double w = kW / 8;
  const std::array<std::pair<const char*, std::string>, 8> l1 = {{
      {"BASE DE CÁLC. DO ICMS", Valor(t.vBC)},
      {"VALOR DO ICMS", Valor(t.vICMS)},
      {"BASE DE CÁLC. ICMS S.T.", Valor(t.vBCST)},
      {"VALOR DO ICMS SUBST.", Valor(t.vST)},
      {"V. IMP. IMPORTAÇÃO", Valor(t.vII)},
      {"V. ICMS UF REMET.", Valor(t.vICMSUFRemet)},
      {"V. FCP UF DEST.", Valor(t.vFCPUFDest)},
      {"V. TOTAL PRODUTOS", Valor(t.vProd)},
  }};
  const std::array<std::pair<const char*, std::string>, 8> l2 = {{
      {"VALOR DO FRETE", Valor(t.vFrete)},
      {"VALOR DO SEGURO", Valor(t.vSeg)},
      {"DESCONTO", Valor(t.vDesc)},
      {"OUTRAS DESPESAS", Valor(t.vOutro)},
      {"VALOR TOTAL IPI", Valor(t.vIPI)},
      {"V. ICMS UF DEST.", Valor(t.vICMSUFDest)},
      {"V. TOT. TRIB.", Valor(t.vTotTrib)},
      {"V. TOTAL DA NOTA", Valor(t.vNF)},
  }};
  // The test i == 7 sets apart the last box of each row, the products total and the note total.
  for (std::size_t i = 0; i < 8; ++i)
    p.Campo(kX + i * w, y, w, kCampo, l1[i].first, l1[i].second, Alinhamento::Direita, 8, i == 7);
  for (std::size_t i = 0; i < 8; ++i)
    p.Campo(kX + i * w, y + kCampo, w, kCampo, l2[i].first, l2[i].second, Alinhamento::Direita, 8, i == 7);
  return y + 2 * kCampo;
}

double DanfeNFe::Transporte(Pintor& p, double y) {
  const auto& tr = n_.Transp;
  const auto& t = tr.Transporta;
  p.TituloBloco(kX, y, "TRANSPORTADOR / VOLUMES TRANSPORTADOS");
  y += kTitulo;
  p.Campo(kX, y, 62, kCampo, "NOME / RAZÃO SOCIAL", t.xNome);
  p.Campo(kX + 62, y, 40, kCampo, "FRETE POR CONTA", ModalidadeFrete(tr.modFrete), Alinhamento::Esquerda, 7);
  p.Campo(kX + 102, y, 22, kCampo, "CÓDIGO ANTT", tr.veicTransp.RNTC, Alinhamento::Centro);
  p.Campo(kX + 124, y, 22, kCampo, "PLACA DO VEÍCULO", tr.veicTransp.placa, Alinhamento::Centro);
  p.Campo(kX + 146, y, 10, kCampo, "UF", tr.veicTransp.UF, Alinhamento::Centro);
  p.Campo(kX + 156, y, 44, kCampo, "CNPJ / CPF", CNPJCPF(t.CNPJCPF), Alinhamento::Centro);
  y += kCampo;
  p.Campo(kX, y, 90, kCampo, "ENDEREÇO", t.xEnder);
  p.Campo(kX + 90, y, 66, kCampo, "MUNICÍPIO", t.xMun);
  p.Campo(kX + 156, y, 10, kCampo, "UF", t.UF, Alinhamento::Centro);
  p.Campo(kX + 166, y, 34, kCampo, "INSCRIÇÃO ESTADUAL", t.IE, Alinhamento::Centro);
  y += kCampo;
  // Several volume groups add up; their kind and marks are those of the first.
  long quantidade = 0;
  Moeda bruto, liquido;
  for (const auto& v : tr.Vol) {
    quantidade += v.qVol;
    bruto += v.pesoB;
    liquido += v.pesoL;
  }
  // Without volume groups the boxes stay blank rather than showing a zero, and v0 is null, so its
  // uses below are guarded.
  const bool temVol = tr.Vol.Count() > 0;
  const auto* v0 = temVol ? &tr.Vol[0] : nullptr;
  p.Campo(kX, y, 25, kCampo, "QUANTIDADE", temVol ? std::to_string(quantidade) : "", Alinhamento::Direita);
  p.Campo(kX + 25, y, 35, kCampo, "ESPÉCIE", v0 ? v0->esp : "");
  p.Campo(kX + 60, y, 35, kCampo, "MARCA", v0 ? v0->marca : "");
  p.Campo(kX + 95, y, 35, kCampo, "NUMERAÇÃO", v0 ? v0->nVol : "");
  p.Campo(kX + 130, y, 35, kCampo, "PESO BRUTO", temVol ? Valor(bruto, 3) : "", Alinhamento::Direita);
  p.Campo(kX + 165, y, 35, kCampo, "PESO LÍQUIDO", temVol ? Valor(liquido, 3) : "", Alinhamento::Direita);
  return y + kCampo;
}

// The parameter fim is the lowest y the table may use: the top of the footer on the first sheet
// and kFundo on the others.
void DanfeNFe::Itens(Pintor& p, double y, double fim, int folha) {
  p.TituloBloco(kX, y, "DADOS DOS PRODUTOS / SERVIÇOS");
  // Besides the mark across the sheet, a line that reads straight (and that
  // text extraction and screen readers find).
  if (n_.Ide.tpAmb == nfe::TTipoAmbiente::taHomologacao)
    p.Texto(kX + 80, y, kW - 80, kTitulo, kSemValorFiscal, p.Fonte(6.5, true), Alinhamento::Direita);
  y += kTitulo;
  const QFont ft = p.Fonte(5, true);
  const QFont fi = p.Fonte(kFonteItem);
  const QFont fonteInfo = FonteInfo(p);

  const std::size_t de = inicioFolha_[static_cast<std::size_t>(folha)];
  const std::size_t ate = inicioFolha_[static_cast<std::size_t>(folha) + 1];
  // Where the items end on this sheet: the continued information, if any,
  // takes the full width below them.
  double yFimItens = fim;
  {
    // Adds up the heights until the first continuation row. If there is none, the frame goes down
    // to fim even when the rows end higher.
    double yy = y + kCabecalhoTabela;
    for (std::size_t i = de; i < ate; ++i) {
      if (linhas_[i].tituloContinuacao || !linhas_[i].paragrafo.empty()) {
        yFimItens = yy;
        break;
      }
      yy += linhas_[i].altura;
    }
  }
  // A sheet holding just continued text gets no table frame. When de is 0 the frame is drawn even
  // without items, so the first sheet keeps its table.
  const bool temItens = yFimItens > y + kCabecalhoTabela || de == 0 ||
                        (de < linhas_.size() && !linhas_[de].tituloContinuacao && linhas_[de].paragrafo.empty());
  if (temItens) {
    p.Retangulo(kX, y, kW, yFimItens - y);
    p.Linha(kX, y + kCabecalhoTabela, kX + kW, y + kCabecalhoTabela);
    double x = kX;
    for (std::size_t c = 0; c < kColunas.size(); ++c) {
      p.TextoQuebrado(x + 0.3, y + 0.6, kColunas[c].largura - 0.6, kCabecalhoTabela - 0.6, kColunas[c].titulo, ft,
                      Alinhamento::Centro);
      x += kColunas[c].largura;
      if (c + 1 < kColunas.size()) p.Linha(x, y, x, yFimItens, 0.15);
    }
  }
  double yy = y + kCabecalhoTabela;
  for (std::size_t i = de; i < ate; ++i) {
    const Linha& l = linhas_[i];
    if (l.tituloContinuacao) {
      p.TituloBloco(kX, yy + 1, "DADOS ADICIONAIS (CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES)");
    } else if (!l.paragrafo.empty()) {
      p.TextoQuebrado(kX + 1, yy, kW - 2, l.altura, l.paragrafo, fonteInfo);
    } else {
      double x = kX;
      for (std::size_t c = 0; c < kColunas.size(); ++c) {
        const double w = kColunas[c].largura;
        // The same two columns and the same width, w - 1, as in Paginar; otherwise the text could
        // wrap into more lines than the row allows for.
        if (c == kDescricao || c == 0)
          p.TextoQuebrado(x + 0.5, yy + 0.4, w - 1, l.altura - 0.4, l.celulas[c], fi, kColunas[c].alinhamento);
        else
          p.Texto(x + 0.4, yy + 0.4, w - 0.8, p.AlturaLinha(fi), l.celulas[c], fi, kColunas[c].alinhamento);
        x += w;
      }
      // A thin line separates two items; none follows the last row of the sheet or precedes the
      // continued text.
      if (i + 1 < ate && linhas_[i + 1].paragrafo.empty() && !linhas_[i + 1].tituloContinuacao) {
        p.Linha(kX, yy + l.altura, kX + kW, yy + l.altura, 0.05);
      }
    }
    yy += l.altura;
  }
}

void DanfeNFe::Rodape(Pintor& p, double y) {
  if (TemISSQN()) {
    const auto& t = n_.Total.ISSQNtot;
    p.TituloBloco(kX, y, "CÁLCULO DO ISSQN");
    y += kTitulo;
    p.Campo(kX, y, 50, kCampo, "INSCRIÇÃO MUNICIPAL", n_.Emit.IM);
    p.Campo(kX + 50, y, 50, kCampo, "VALOR TOTAL DOS SERVIÇOS", Valor(t.vServ), Alinhamento::Direita);
    p.Campo(kX + 100, y, 50, kCampo, "BASE DE CÁLCULO DO ISSQN", Valor(t.vBC), Alinhamento::Direita);
    p.Campo(kX + 150, y, 50, kCampo, "VALOR DO ISSQN", Valor(t.vISS), Alinhamento::Direita);
    y += kCampo;
  }
  p.TituloBloco(kX, y, "DADOS ADICIONAIS");
  y += kTitulo;
  p.Retangulo(kX, y, 140, alturaInfo_);
  p.Retangulo(kX + 140, y, 60, alturaInfo_);
  const QFont fc = p.Fonte(5);
  const double hc = p.AlturaLinha(fc);
  p.Texto(kX + 0.6, y + 0.3, 130, hc, "INFORMAÇÕES COMPLEMENTARES", fc);
  p.Texto(kX + 140.6, y + 0.3, 58, hc, "RESERVADO AO FISCO", fc);
  double yy = y + hc + 0.5;
  const QFont f = FonteInfo(p);
  for (const auto& par : paragrafosInfo_) {
    const double h = p.AlturaTexto(140 - 1.6, par, f);
    // Each paragraph may use what is left of the box; max keeps that from going below zero once yy
    // has passed the bottom.
    p.TextoQuebrado(kX + 0.8, yy, 140 - 1.6, std::max(0.0, y + alturaInfo_ - yy), par, f);
    yy += h;
  }
}

// Paints the mark with QPainter directly, in device units. The save and restore calls bracket the
// changes to the coordinate system, pen and font; without them the rest of the sheet would come
// out shifted and turned.
void DanfeNFe::SemValorFiscal(Pintor& p) {
  QPainter& pt = p.painter();
  pt.save();
  // Device units per millimetre: at 254 dpi this is 10, so 300 * escala is 3000 units.
  const double escala = pt.device()->logicalDpiX() / 25.4;
  // The origin moves to the middle of the sheet before the turn, so the text turns about that
  // point. A negative angle is counter-clockwise in Qt, which makes the text rise to the right.
  pt.translate(p.Largura() / 2 * escala, p.Altura() / 2 * escala);
  pt.rotate(-55);
  QFont f = p.Fonte(56, true);
  pt.setFont(f);
  pt.setPen(QColor(190, 190, 190));
  const QRectF r(-150 * escala, -40 * escala, 300 * escala, 50 * escala);
  pt.drawText(r, Qt::AlignCenter, QStringLiteral("SEM VALOR FISCAL"));
  pt.setFont(p.Fonte(16, true));
  pt.drawText(QRectF(-150 * escala, 8 * escala, 300 * escala, 15 * escala), Qt::AlignCenter,
              QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO"));
  pt.restore();
}

void DanfeNFe::DesenharFolha(Pintor& p, int folha) {
  // Drawn first, so that the sheet's contents are painted over the grey text.
  if (n_.Ide.tpAmb == nfe::TTipoAmbiente::taHomologacao) SemValorFiscal(p);
  double y = kTopo;
  if (folha == 0) {
    Canhoto(p, y);
    y += AlturaCanhoto();
  }
  Cabecalho(p, y, folha);
  y += AlturaCabecalho();
  if (folha == 0) {
    y = Destinatario(p, y);
    y = Fatura(p, y);
    y = Impostos(p, y);
    y = Transporte(p, y);
    // The footer is placed from the bottom up, and its top is where the items must stop. Paginar
    // used the same AlturaRodape for the first sheet's capacity, so the rows chosen for it end
    // above this line.
    const double rodape = kFundo - AlturaRodape();
    Itens(p, y, rodape, folha);
    Rodape(p, rodape);
  } else {
    Itens(p, y, kFundo, folha);
  }
}

}  // namespace

// Gives the whole text in one string, one paragraph after another with a line break between them,
// where the sheets may split it between the box and the continuation.
std::string InformacoesComplementares(const nfe::TNFe& nota) {
  std::string r;
  for (const auto& p : Paragrafos(nota)) r += (r.empty() ? "" : "\n") + p;
  return r;
}

std::unique_ptr<Impresso> Danfe(const nfe::TNFe& nota) {
  // The model is checked before the key, so an NFC-e gets this message even if its key is unusable
  // too.
  if (nota.Ide.modelo != 55)
    throw nfe::Erro("O documento é de modelo " + std::to_string(nota.Ide.modelo) +
                    " (NFC-e ou outro): o DANFE gerado aqui é só o da NF-e, modelo 55.");
  const std::string chave = nfe::ChaveLimpa(nota.infNFe.ID);
  // A key of the right length still fails when it holds something other than letters and digits,
  // as the filtered copy then differs from it.
  if (chave.size() != 44 || nfe::ApenasLetrasEDigitos(chave) != chave)
    throw nfe::Erro("A nota não tem uma chave de acesso de 44 caracteres (Id \"" + nota.infNFe.ID +
                    "\"): sem ela não há código de barras para o DANFE.");
  return std::make_unique<DanfeNFe>(nota);
}

}  // namespace danfe
