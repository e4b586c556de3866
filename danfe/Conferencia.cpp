/*
 * Lays out and draws a counting sheet with one table row per invoice item. Paginar measures the
 * row heights and fixes which items go on which sheet; DesenharFolha then draws one sheet from
 * those stored values. Paginar must therefore run first, and both must use the same font size and
 * text widths, or the text would not match its row. The last sheet also carries the signature
 * lines.
 */
#include "danfe/Conferencia.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <vector>

#include "danfe/Formatos.h"
#include "danfe/Pintor.h"
#include "nfe/Funcoes.h"

namespace danfe {
namespace {

// Millimetres: the table spans x from 10 to 200, and rows may reach y = 285.
constexpr double kX = 10, kW = 190, kTopo = 10, kFundo = 285;
constexpr double kCabecalho = 34;  // title and invoice identification
constexpr double kCabecalhoTabela = 7;
constexpr double kRodape = 18;  // who counted, on the last sheet

struct Coluna {
  const char* titulo;
  double largura;
  Alinhamento alinhamento;
};
// The widths add up to kW: 9 + 24 + 70 + 11 + 22 + 20 + 34 = 190. Paginar and DesenharFolha
// address code and description as columns 1 and 2, so a reordering must change those indexes as
// well.
constexpr std::array<Coluna, 7> kColunas = {{
    {"ITEM", 9, Alinhamento::Centro},
    {"CÓDIGO", 24, Alinhamento::Esquerda},
    {"DESCRIÇÃO", 70, Alinhamento::Esquerda},
    {"UN", 11, Alinhamento::Centro},
    {"QTD. NA NOTA", 22, Alinhamento::Direita},
    {"CONTADO", 20, Alinhamento::Centro},
    {"OBSERVAÇÃO", 34, Alinhamento::Esquerda},
}};

class Folha : public Impresso {
 public:
  explicit Folha(const nfe::TNFe& nota) : n_(nota) {}

  std::string Titulo() const override { return "Conferência de recebimento NF-e " + NumeroNota(n_.Ide.nNF); }

  int Paginar(Pintor& p) override {
    alturas_.clear();
    inicio_.clear();
    const QFont f = p.Fonte(8);
    const double minima = 7;  // room to write a count by hand
    for (const auto& d : n_.Det) {
      const double h = std::max(p.AlturaTexto(kColunas[2].largura - 1.5, d.Prod.xProd, f),
                                p.AlturaTexto(kColunas[1].largura - 1.5, d.Prod.cProd, f));
      alturas_.push_back(std::max(minima, h + 1.5));
    }
    std::size_t i = 0;
    do {
      inicio_.push_back(i);
      const double topo = kTopo + kCabecalho + kCabecalhoTabela;
      // Rows start at 10 + 34 + 7 = 51, which leaves 234 mm, or 33 rows of the minimum 7 mm. A row
      // taller than that is still taken when it comes first on a sheet, so the outer loop always
      // advances.
      double y = topo;
      while (i < alturas_.size() && (y + alturas_[i] <= kFundo || y == topo)) y += alturas_[i++];
    } while (i < alturas_.size());
    // The signature lines go below the last row, on a sheet of their own if need be.
    double yFim = kTopo + kCabecalho + kCabecalhoTabela;
    for (std::size_t k = inicio_.back(); k < alturas_.size(); ++k) yFim += alturas_[k];
    // With 31 rows of 7 mm the table ends at 268, and 268 + 18 = 286 fits under 290. With 32 it
    // ends at 275, 293 is too much, and inicio_ becomes {0, 32, 32}: a second sheet without rows.
    if (yFim + kRodape > kFundo + 5) inicio_.push_back(alturas_.size());
    inicio_.push_back(alturas_.size());
    return static_cast<int>(inicio_.size() - 1);
  }

  void DesenharFolha(Pintor& p, int folha) override {
    const int folhas = static_cast<int>(inicio_.size() - 1);
    double y = kTopo;
    p.Texto(kX, y, kW, 7, "CONFERÊNCIA DE RECEBIMENTO", p.Fonte(14, true));
    p.Texto(kX, y, kW, 7, "Folha " + std::to_string(folha + 1) + "/" + std::to_string(folhas), p.Fonte(9),
            Alinhamento::Direita);
    y += 9;
    const std::string emitente = n_.Emit.xNome + " - " + CNPJCPF(n_.Emit.CNPJCPF);
    p.Campo(kX, y, 120, 8, "FORNECEDOR (EMITENTE)", emitente, Alinhamento::Esquerda, 9, true);
    p.Campo(kX + 120, y, 40, 8, "NF-e Nº / SÉRIE", NumeroNota(n_.Ide.nNF) + " / " + Serie(n_.Ide.serie),
            Alinhamento::Centro, 9, true);
    p.Campo(kX + 160, y, 30, 8, "EMISSÃO", Data(n_.Ide.dEmi), Alinhamento::Centro, 9);
    y += 8;
    p.Campo(kX, y, 120, 8, "CHAVE DE ACESSO", ChaveEmGrupos(nfe::ChaveLimpa(n_.infNFe.ID)), Alinhamento::Esquerda, 8);
    p.Campo(kX + 120, y, 40, 8, "ITENS", std::to_string(n_.Det.Count()), Alinhamento::Centro, 9);
    p.Campo(kX + 160, y, 30, 8, "VALOR TOTAL", "R$ " + Valor(n_.Total.ICMSTot.vNF), Alinhamento::Direita, 9);
    y += 8;
    p.Campo(kX, y, 95, 7, "RECEBIDO EM", "____/____/________   ____:____");
    p.Campo(kX + 95, y, 95, 7, "TRANSPORTADORA", n_.Transp.Transporta.xNome);
    y = kTopo + kCabecalho;

    const std::size_t de = inicio_[static_cast<std::size_t>(folha)];
    const std::size_t ate = inicio_[static_cast<std::size_t>(folha) + 1];
    const QFont ft = p.Fonte(7, true);
    const QFont f = p.Fonte(8);
    // A sheet for the signatures alone gets no table header; the first sheet has one even when the
    // note has no items.
    if (de < ate || folha == 0) {
      double x = kX;
      p.Preencher(kX, y, kW, kCabecalhoTabela, QColor(225, 225, 225));
      for (const auto& c : kColunas) {
        p.Retangulo(x, y, c.largura, kCabecalhoTabela);
        p.Texto(x + 0.5, y, c.largura - 1, kCabecalhoTabela, c.titulo, ft, Alinhamento::Centro);
        x += c.largura;
      }
      y += kCabecalhoTabela;
    }
    for (std::size_t i = de; i < ate; ++i) {
      const auto& d = n_.Det[static_cast<int>(i)];
      const double h = alturas_[i];
      const std::array<std::string, 7> celulas = {std::to_string(i + 1), d.Prod.cProd, d.Prod.xProd, d.Prod.uCom,
                                                  Quantidade(d.Prod.qCom), "", ""};
      double x = kX;
      for (std::size_t c = 0; c < kColunas.size(); ++c) {
        const double w = kColunas[c].largura;
        p.Retangulo(x, y, w, h);
        if (c == 1 || c == 2) {
          // Centred in the row like the single-line cells beside it.
          const double ht = std::min(h - 1, p.AlturaTexto(w - 1.5, celulas[c], f));
          p.TextoQuebrado(x + 0.75, y + (h - ht) / 2, w - 1.5, ht + 0.5, celulas[c], f, kColunas[c].alinhamento);
        }
        else
          p.Texto(x + 0.75, y, w - 1.5, h, celulas[c], f, kColunas[c].alinhamento);
        x += w;
      }
      y += h;
    }
    if (folha == folhas - 1) {
      y += 6;
      p.Linha(kX, y + 8, kX + 85, y + 8);
      p.Linha(kX + 105, y + 8, kX + kW, y + 8);
      p.Texto(kX, y + 8.5, 85, 4, "Conferido por (nome e assinatura)", p.Fonte(7), Alinhamento::Centro);
      p.Texto(kX + 105, y + 8.5, 85, 4, "Data e hora da conferência", p.Fonte(7), Alinhamento::Centro);
    }
  }

 private:
  // A copy, so the sheet can be drawn after the caller's note is gone.
  const nfe::TNFe n_;
  std::vector<double> alturas_;
  // First row of each sheet, closed by the row count, so sheet k holds the rows from inicio_[k] up
  // to but not including inicio_[k + 1].
  std::vector<std::size_t> inicio_;
};

}  // namespace

std::unique_ptr<Impresso> ConferenciaRecebimento(const nfe::TNFe& nota) { return std::make_unique<Folha>(nota); }

}  // namespace danfe
