// The writer's groups that only layout 4.00 has: batches (rastro), the tax
// reform groups of an item and of the totals, payments (pag/detPag), the
// intermediary and the technical party. A group is written when it holds a
// value: the tax reform groups when their CST is given, the totals when the
// document or one of its items has them.
#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"
#include "nfe/Texto.h"

namespace nfe {

using enum TTipoValor;

namespace {

using texto::Aparar;

}  // namespace

// Keeps the limits of a reform rate in one place. The width of 8 is three integer digits, the
// point and four decimals, so 100.0000 just fits. The caller still chooses the occurrence: 1 for a
// rate its group must carry, 0 for one that may be left out.
void TNFeW::TaxaReforma(std::string_view id, std::string_view tag, int ocorrencia, Moeda valor,
                        std::string_view descricao) {
  Campo(vtDec4, id, tag, 1, 8, ocorrencia, valor, descricao);
}

// Writes one rastro group per batch of the product, in list order. A product without batches gets
// no group, since the loop body does not run.
void TNFeW::GerarRastro(const TProd& prod) {
  for (const auto& r : prod.rastro) {
    // EscreverGrupo opens a group by its name and closes it by the same name with a leading slash.
    // The two calls must stay paired on each path, or the XML nests wrongly.
    Gerador.EscreverGrupo("rastro", "I80");
    Campo(vtTexto, "I81", "nLote", 1, 20, 1, r.nLote, "Número do Lote do produto");
    Campo(vtDec3, "I82", "qLote", 1, 12, 1, r.qLote, "Quantidade de produto no Lote");
    Campo(vtData, "I83", "dFab", 10, 10, 1, r.dFab, "Data de fabricação/produção");
    Campo(vtData, "I84", "dVal", 10, 10, 1, r.dVal, "Data de validade");
    Campo(vtTexto, "I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de Agregação");
    Gerador.EscreverGrupo("/rastro");
  }
  // The count is checked after the loop, so a 501st batch is still in the XML when its excess is
  // reported.
  Ocorrencias(prod.rastro.Count(), 500, "I80", "rastro", "Rastreabilidade do produto");
}

// The CST alone decides whether the group exists: with a blank CSTIS, amounts held in the other
// fields are not written. The return comes before the group is opened, so nothing is left to
// close.
void TNFeW::GerarIS(const TIS& is) {
  if (Aparar(is.CSTIS).empty()) return;
  Gerador.EscreverGrupo("IS", "UB01");
  Campo(vtTexto, "UB02", "CSTIS", 3, 3, 1, is.CSTIS, "Código de Situação Tributária do Imposto Seletivo");
  Campo(vtTexto, "UB03", "cClassTribIS", 6, 6, 1, is.cClassTribIS, "Código de Classificação Tributária do IS");
  // An item may carry just the two codes. One positive figure among base, rate and value brings in
  // the whole block, and the three are then passed as required, zeros included.
  if (Positivo(is.vBCIS) || Positivo(is.pIS) || Positivo(is.vIS)) {
    Campo(vtDec2, "UB05", "vBCIS", 1, 15, 1, is.vBCIS, "Valor do BC do Imposto Seletivo");
    TaxaReforma("UB06", "pIS", 1, is.pIS, "Alíquota do Imposto Seletivo");
    TaxaReforma("UB07", "pISEspec", 0, is.pISEspec, "Alíquota específica por unidade de medida");
    TaxaReforma("UB07", "adRemIS", 0, is.adRemIS, "Alíquota ad rem do Imposto Seletivo");
    // Unit and quantity go together and the unit decides: a qTrib without uTrib is left out, while
    // a uTrib makes qTrib required.
    if (!Aparar(is.uTrib).empty()) {
      Campo(vtTexto, "UB09", "uTrib", 1, 6, 1, is.uTrib, "Unidade de Medida Tributável");
      Campo(vtDec4, "UB10", "qTrib", 1, 16, 1, is.qTrib, "Quantidade Tributável");
    }
    Campo(vtDec2, "UB11", "vIS", 1, 15, 1, is.vIS, "Valor do Imposto Seletivo");
  }
  Gerador.EscreverGrupo("/IS");
}

namespace {

// What a gIBSUF, gIBSMun or gCBS group needs from the writer.
struct TributoIBSCBS {
  // The group name and the two tags that differ between the taxes, for example gIBSUF with pIBSUF
  // and vIBSUF. They are views, so they must point at text that outlives the call; the callers
  // pass literals.
  std::string_view grupo, tagAliquota, tagValor;
  Moeda aliquota, valor;
  // References into the item being written, not copies. An instance is meant to live for one call
  // of the lambda in GerarIBSCBS and must not be kept after the item is gone.
  const TgDif& dif;
  const TgDevTrib& devTrib;
  const TgRed& red;
  // Stays null for the two IBS groups, whose initialisers stop at the reduction, so this must
  // remain the last member.
  const TgALCZFMCBS* alc = nullptr;  // gCBS only
};

}  // namespace

// Writes the codes, then at most one of four alternative bodies (gIBSCBS, gIBSCBSMono,
// gTransfCred, gAjusteCompet), then up to three groups that do not depend on that choice. A blank
// CST suppresses everything, whatever amounts the item holds. GerarTotaisReforma applies the same
// CST test, so the two must change together.
void TNFeW::GerarIBSCBS(const TIBSCBS& t) {
  if (Aparar(t.CST).empty()) return;
  Gerador.EscreverGrupo("IBSCBS", "UB12");
  Campo(vtTexto, "UB13", "CST", 3, 3, 1, t.CST, "Código de Situação Tributária do IBS e CBS");
  Campo(vtTexto, "UB14", "cClassTrib", 6, 6, 1, t.cClassTrib, "Código de Classificação Tributária do IBS e CBS");
  Campo(vtTexto, "UB14a", "indDoacao", 1, 1, 0, t.indDoacao, "Indicador de doação");

  // Writes one tax of the item: rate, optional subgroups, then value. The state, municipal and CBS
  // groups share this shape and also these ids, so in an alert it is the tag or the path, not the
  // id, that tells them apart.
  auto tributo = [&](const TributoIBSCBS& x) {
    Gerador.EscreverGrupo(std::string(x.grupo), "UB17");
    TaxaReforma("UB18", x.tagAliquota, 1, x.aliquota, "Alíquota");
    // Either figure opens the deferral, and both are then passed as required. A deferral of 100
    // percent with vDif still at zero therefore appears with its zero value.
    if (Positivo(x.dif.pDif) || Positivo(x.dif.vDif)) {
      Gerador.EscreverGrupo("gDif", "UB21");
      TaxaReforma("UB22", "pDif", 1, x.dif.pDif, "Percentual do diferimento");
      Campo(vtDec2, "UB23", "vDif", 1, 15, 1, x.dif.vDif, "Valor do Diferimento");
      Gerador.EscreverGrupo("/gDif");
    }
    // The percentage is optional here, unlike in gDif: a returned amount can stand without it,
    // while a percentage alone still makes vDevTrib required.
    if (Positivo(x.devTrib.vDevTrib) || Positivo(x.devTrib.pDevTrib)) {
      Gerador.EscreverGrupo("gDevTrib", "UB24");
      TaxaReforma("UB24a", "pDevTrib", 0, x.devTrib.pDevTrib, "Percentual do tributo devolvido");
      Campo(vtDec2, "UB25", "vDevTrib", 1, 15, 1, x.devTrib.vDevTrib, "Valor do tributo devolvido");
      Gerador.EscreverGrupo("/gDevTrib");
    }
    // Testing both fields matters for a full reduction: with pRedAliq 100 and pAliqEfet 0 the
    // first opens the group and the effective rate of zero is still passed on.
    if (Positivo(x.red.pRedAliq) || Positivo(x.red.pAliqEfet)) {
      Gerador.EscreverGrupo("gRed", "UB26");
      TaxaReforma("UB27", "pRedAliq", 1, x.red.pRedAliq, "Percentual da redução de alíquota");
      TaxaReforma("UB28", "pAliqEfet", 1, x.red.pAliqEfet, "Alíquota Efetiva que será aplicada");
      Gerador.EscreverGrupo("/gRed");
    }
    // The null test must come first, because the IBS calls carry no such group and the second half
    // would dereference the pointer.
    if (x.alc != nullptr && !Aparar(x.alc->tpALCZFMCBS).empty()) {
      Gerador.EscreverGrupo("gALCZFMCBS", "UB28a");
      Campo(vtTexto, "UB28b", "tpALCZFMCBS", 1, 1, 1, x.alc->tpALCZFMCBS, "Tipo de operação nas áreas de livre comércio");
      Campo(vtTexto, "UB28c", "nProcSuframa", 1, 20, 1, x.alc->nProcSuframa, "Número do processo na SUFRAMA");
      TaxaReforma("UB28d", "pAliqEfetRegCBS", 1, x.alc->pAliqEfetRegCBS, "Alíquota efetiva regular da CBS");
      Campo(vtDec2, "UB28e", "vTribRegCBS", 1, 15, 1, x.alc->vTribRegCBS, "Valor regular da CBS");
      Gerador.EscreverGrupo("/gALCZFMCBS");
    }
    // The tax value follows the optional subgroups rather than the rate, because the layout fixes
    // the order of the elements.
    Campo(vtDec2, "UB35", x.tagValor, 1, 15, 1, x.valor, "Valor do tributo");
    // The name is turned into a std::string first, since a string_view cannot be joined to a
    // literal with +.
    Gerador.EscreverGrupo("/" + std::string(x.grupo));
  };

  const TgIBSCBS& g = t.gIBSCBS;
  const TgIBSCBSMono& m = t.gIBSCBSMono;
  // One positive figure is enough, so an item with a base of 100.00 and zero rates still gets the
  // full group, while one whose tested figures are all zero moves on to the alternatives below.
  const bool temIBSCBS = Positivo(g.vBC) || Positivo(g.vIBS) || Positivo(g.gCBS.vCBS) ||
                         Positivo(g.gIBSUF.pIBSUF) || Positivo(g.gCBS.pCBS);
  // Monophase items are recognised by their item totals or by a figure of one of the four
  // subgroups. This is consulted only when temIBSCBS is false.
  const bool temMono = Positivo(m.vTotIBSMonoItem) || Positivo(m.vTotCBSMonoItem) ||
                       Positivo(m.gMonoPadrao.qBCMono) || Positivo(m.gMonoReten.qBCMonoReten) ||
                       Positivo(m.gMonoRet.qBCMonoRet) || Positivo(m.gMonoDif.pDifIBS);
  // The order of this chain is a priority. An item with vBC 100.00 and vTotIBSMonoItem 5.00 gets
  // gIBSCBS, and its monophase figures are dropped without an alert from here. When no branch
  // applies, the IBSCBS group goes on with its codes alone.
  if (temIBSCBS) {
    Gerador.EscreverGrupo("gIBSCBS", "UB15");
    Campo(vtDec2, "UB16", "vBC", 1, 15, 1, g.vBC, "Base de cálculo do IBS e CBS");
    tributo({"gIBSUF", "pIBSUF", "vIBSUF", g.gIBSUF.pIBSUF, g.gIBSUF.vIBSUF, g.gIBSUF.gDif, g.gIBSUF.gDevTrib,
             g.gIBSUF.gRed});
    tributo({"gIBSMun", "pIBSMun", "vIBSMun", g.gIBSMun.pIBSMun, g.gIBSMun.vIBSMun, g.gIBSMun.gDif,
             g.gIBSMun.gDevTrib, g.gIBSMun.gRed});
    // The IBS total belongs after its state and municipal parts and before gCBS. It is taken from
    // the item as given; it is not added up from the two parts.
    Campo(vtDec2, "UB54", "vIBS", 1, 15, 1, g.vIBS, "Valor do IBS");
    tributo({"gCBS", "pCBS", "vCBS", g.gCBS.pCBS, g.gCBS.vCBS, g.gCBS.gDif, g.gCBS.gDevTrib, g.gCBS.gRed,
             &g.gCBS.gALCZFMCBS});
    const TgTribRegular& r = g.gTribRegular;
    // The regular taxation is keyed on its code, not on amounts: with CSTReg given, the three
    // rates and three values are all required, even where they are zero.
    if (!Aparar(r.CSTReg).empty()) {
      Gerador.EscreverGrupo("gTribRegular", "UB68");
      Campo(vtTexto, "UB69", "CSTReg", 3, 3, 1, r.CSTReg, "Código de Situação Tributária regular");
      Campo(vtTexto, "UB70", "cClassTribReg", 6, 6, 1, r.cClassTribReg, "Código de Classificação Tributária regular");
      TaxaReforma("UB71", "pAliqEfetRegIBSUF", 1, r.pAliqEfetRegIBSUF, "Alíquota efetiva regular do IBS estadual");
      Campo(vtDec2, "UB72", "vTribRegIBSUF", 1, 15, 1, r.vTribRegIBSUF, "Valor regular do IBS estadual");
      TaxaReforma("UB73", "pAliqEfetRegIBSMun", 1, r.pAliqEfetRegIBSMun, "Alíquota efetiva regular do IBS municipal");
      Campo(vtDec2, "UB74", "vTribRegIBSMun", 1, 15, 1, r.vTribRegIBSMun, "Valor regular do IBS municipal");
      TaxaReforma("UB75", "pAliqEfetRegCBS", 1, r.pAliqEfetRegCBS, "Alíquota efetiva regular da CBS");
      Campo(vtDec2, "UB76", "vTribRegCBS", 1, 15, 1, r.vTribRegCBS, "Valor regular da CBS");
      Gerador.EscreverGrupo("/gTribRegular");
    }
    const TgTribCompraGov& c = g.gTribCompraGov;
    // The rates decide here. Values without a single positive rate do not bring the group out, and
    // one positive rate makes the six fields required.
    if (Positivo(c.pAliqIBSUF) || Positivo(c.pAliqIBSMun) || Positivo(c.pAliqCBS)) {
      Gerador.EscreverGrupo("gTribCompraGov", "UB82a");
      TaxaReforma("UB82b", "pAliqIBSUF", 1, c.pAliqIBSUF, "Alíquota do IBS estadual na compra governamental");
      Campo(vtDec2, "UB82c", "vTribIBSUF", 1, 15, 1, c.vTribIBSUF, "Valor do IBS estadual na compra governamental");
      TaxaReforma("UB82d", "pAliqIBSMun", 1, c.pAliqIBSMun, "Alíquota do IBS municipal na compra governamental");
      Campo(vtDec2, "UB82e", "vTribIBSMun", 1, 15, 1, c.vTribIBSMun, "Valor do IBS municipal na compra governamental");
      TaxaReforma("UB82f", "pAliqCBS", 1, c.pAliqCBS, "Alíquota da CBS na compra governamental");
      Campo(vtDec2, "UB82g", "vTribCBS", 1, 15, 1, c.vTribCBS, "Valor da CBS na compra governamental");
      Gerador.EscreverGrupo("/gTribCompraGov");
    }
    Gerador.EscreverGrupo("/gIBSCBS");
  } else if (temMono) {
    Gerador.EscreverGrupo("gIBSCBSMono", "UB84");
    // These two helpers give the monophase subgroups one id and one description per kind of field,
    // so the tag identifies the field in an alert. By the same count as in TaxaReforma, a width of
    // 16 leaves eleven integer digits before the point and four decimals.
    auto quantidade = [&](std::string_view tag, Moeda v) { Campo(vtDec4, "UB85", tag, 1, 16, 1, v, "Quantidade tributada"); };
    auto valor = [&](std::string_view tag, Moeda v) { Campo(vtDec2, "UB86", tag, 1, 15, 1, v, "Valor"); };
    // From here on the four subgroups are independent tests, not alternatives: an item may carry
    // several, and they come out in this fixed order.
    if (Positivo(m.gMonoPadrao.qBCMono) || Positivo(m.gMonoPadrao.vIBSMono) || Positivo(m.gMonoPadrao.vCBSMono)) {
      Gerador.EscreverGrupo("gMonoPadrao", "UB84a");
      quantidade("qBCMono", m.gMonoPadrao.qBCMono);
      TaxaReforma("UB85a", "adRemIBS", 1, m.gMonoPadrao.adRemIBS, "Alíquota ad rem do IBS");
      TaxaReforma("UB85b", "adRemCBS", 1, m.gMonoPadrao.adRemCBS, "Alíquota ad rem da CBS");
      valor("vIBSMono", m.gMonoPadrao.vIBSMono);
      valor("vCBSMono", m.gMonoPadrao.vCBSMono);
      Gerador.EscreverGrupo("/gMonoPadrao");
    }
    if (Positivo(m.gMonoReten.qBCMonoReten) || Positivo(m.gMonoReten.vIBSMonoReten)) {
      Gerador.EscreverGrupo("gMonoReten", "UB90");
      quantidade("qBCMonoReten", m.gMonoReten.qBCMonoReten);
      TaxaReforma("UB91", "adRemIBSReten", 1, m.gMonoReten.adRemIBSReten, "Alíquota ad rem do IBS retido");
      valor("vIBSMonoReten", m.gMonoReten.vIBSMonoReten);
      TaxaReforma("UB93", "adRemCBSReten", 1, m.gMonoReten.adRemCBSReten, "Alíquota ad rem da CBS retida");
      valor("vCBSMonoReten", m.gMonoReten.vCBSMonoReten);
      Gerador.EscreverGrupo("/gMonoReten");
    }
    if (Positivo(m.gMonoRet.qBCMonoRet) || Positivo(m.gMonoRet.vIBSMonoRet)) {
      Gerador.EscreverGrupo("gMonoRet", "UB94");
      quantidade("qBCMonoRet", m.gMonoRet.qBCMonoRet);
      TaxaReforma("UB95", "adRemIBSRet", 1, m.gMonoRet.adRemIBSRet, "Alíquota ad rem do IBS retido anteriormente");
      valor("vIBSMonoRet", m.gMonoRet.vIBSMonoRet);
      TaxaReforma("UB97", "adRemCBSRet", 1, m.gMonoRet.adRemCBSRet, "Alíquota ad rem da CBS retida anteriormente");
      valor("vCBSMonoRet", m.gMonoRet.vCBSMonoRet);
      Gerador.EscreverGrupo("/gMonoRet");
    }
    // The percentages open the deferral. Deferred values given without a percentage are not
    // written.
    if (Positivo(m.gMonoDif.pDifIBS) || Positivo(m.gMonoDif.pDifCBS)) {
      Gerador.EscreverGrupo("gMonoDif", "UB98");
      TaxaReforma("UB99", "pDifIBS", 1, m.gMonoDif.pDifIBS, "Percentual do diferimento do IBS monofásico");
      valor("vIBSMonoDif", m.gMonoDif.vIBSMonoDif);
      TaxaReforma("UB101", "pDifCBS", 1, m.gMonoDif.pDifCBS, "Percentual do diferimento da CBS monofásica");
      valor("vCBSMonoDif", m.gMonoDif.vCBSMonoDif);
      Gerador.EscreverGrupo("/gMonoDif");
    }
    // The item totals stand outside the subgroup tests, so they close the group whichever
    // subgroups were written, even when one of the two is zero.
    valor("vTotIBSMonoItem", m.vTotIBSMonoItem);
    valor("vTotCBSMonoItem", m.vTotCBSMonoItem);
    Gerador.EscreverGrupo("/gIBSCBSMono");
  } else if (Positivo(t.gTransfCred.vIBS) || Positivo(t.gTransfCred.vCBS)) {
    // Reached only when the item has neither regular nor monophase figures. One positive amount
    // opens the group and the other is then passed as required.
    Gerador.EscreverGrupo("gTransfCred", "UB106");
    Campo(vtDec2, "UB107", "vIBS", 1, 15, 1, t.gTransfCred.vIBS, "Valor do IBS a ser transferido");
    Campo(vtDec2, "UB108", "vCBS", 1, 15, 1, t.gTransfCred.vCBS, "Valor da CBS a ser transferida");
    Gerador.EscreverGrupo("/gTransfCred");
  } else if (!Aparar(t.gAjusteCompet.competApur).empty()) {
    Gerador.EscreverGrupo("gAjusteCompet", "UB112a");
    // The reference period both triggers the group and is its first field. It takes exactly seven
    // characters, as in 2026-01.
    Campo(vtTexto, "UB112b", "competApur", 7, 7, 1, t.gAjusteCompet.competApur, "Ano e mês de referência");
    Campo(vtDec2, "UB112c", "vIBS", 1, 15, 1, t.gAjusteCompet.vIBS, "Valor do IBS");
    Campo(vtDec2, "UB112d", "vCBS", 1, 15, 1, t.gAjusteCompet.vCBS, "Valor da CBS");
    Gerador.EscreverGrupo("/gAjusteCompet");
  }
  // A new test, not a link of the chain above: a credit reversal can accompany whichever body was
  // chosen, or stand with the codes alone.
  if (Positivo(t.gEstornoCred.vIBSEstCred) || Positivo(t.gEstornoCred.vCBSEstCred)) {
    Gerador.EscreverGrupo("gEstornoCred", "UB112e");
    Campo(vtDec2, "UB112f", "vIBSEstCred", 1, 15, 1, t.gEstornoCred.vIBSEstCred, "Valor do IBS a ser estornado");
    Campo(vtDec2, "UB112g", "vCBSEstCred", 1, 15, 1, t.gEstornoCred.vCBSEstCred, "Valor da CBS a ser estornada");
    Gerador.EscreverGrupo("/gEstornoCred");
  }
  const TgCredPresOper& c = t.gCredPresOper;
  // Keyed on the classification code, so a base or credit amount without cCredPres is left out.
  if (!Aparar(c.cCredPres).empty()) {
    Gerador.EscreverGrupo("gCredPresOper", "UB120");
    Campo(vtDec2, "UB121", "vBCCredPres", 1, 15, 1, c.vBCCredPres, "Base de cálculo do crédito presumido");
    Campo(vtTexto, "UB122", "cCredPres", 2, 2, 1, c.cCredPres, "Código de classificação do crédito presumido");
    // Runs the same steps for IBS and then CBS. The pairs hold pointers so that the credit groups
    // are not copied, and g in this loop hides the outer g of gIBSCBS.
    for (auto [tag, g] : {std::pair<std::string_view, const TgCredPres*>{"gIBSCredPres", &c.gIBSCredPres},
                          std::pair<std::string_view, const TgCredPres*>{"gCBSCredPres", &c.gCBSCredPres}}) {
      // A tax without any credit figure is skipped. If both are skipped, gCredPresOper holds just
      // the base and the code.
      if (!Positivo(g->pCredPres) && !Positivo(g->vCredPres) && !Positivo(g->vCredPresCondSus)) continue;
      Gerador.EscreverGrupo(std::string(tag), "UB123");
      TaxaReforma("UB124", "pCredPres", 1, g->pCredPres, "Percentual do crédito presumido");
      // One value or the other, with the suspended one taking precedence: vCredPres 10.00 with
      // vCredPresCondSus 4.00 writes only the 4.00. With just a percentage given, the else branch
      // passes vCredPres at zero.
      if (Positivo(g->vCredPresCondSus)) {
        Campo(vtDec2, "UB126", "vCredPresCondSus", 1, 15, 1, g->vCredPresCondSus,
              "Valor do crédito presumido em condição suspensiva");
      } else {
        Campo(vtDec2, "UB125", "vCredPres", 1, 15, 1, g->vCredPres, "Valor do crédito presumido");
      }
      Gerador.EscreverGrupo("/" + std::string(tag));
    }
    Gerador.EscreverGrupo("/gCredPresOper");
  }
  const TgCredPresIBSZFM& z = t.gCredPresIBSZFM;
  // The assessment period decides, not the amount. This competApur is a separate field from the
  // one in gAjusteCompet, and filling one does not bring out the other.
  if (!Aparar(z.competApur).empty()) {
    Gerador.EscreverGrupo("gCredPresIBSZFM", "UB126a");
    Campo(vtTexto, "UB126b", "competApur", 7, 7, 1, z.competApur, "Ano e mês de referência do período de apuração");
    Campo(vtTexto, "UB126c", "tpCredPresIBSZFM", 1, 1, 1, z.tpCredPresIBSZFM, "Tipo de classificação do crédito presumido");
    Campo(vtDec2, "UB126d", "vCredPresIBSZFM", 1, 15, 1, z.vCredPresIBSZFM, "Valor do crédito presumido");
    Gerador.EscreverGrupo("/gCredPresIBSZFM");
  }
  Gerador.EscreverGrupo("/IBSCBS");
}

// Writes the document totals as they stand in NFe.Total; nothing is summed from the items. The
// items are read only to decide which groups must appear.
void TNFeW::GerarTotaisReforma() {
  const TTotal& total = NFe.Total;
  // The flags start from the totals and are then widened by the items. An item with a CST but no
  // tax leaves vBCIBSCBS at zero, yet its IBSCBS group was written, so the total group must be
  // written too, with zeros.
  bool comIS = Positivo(total.ISTot.vIS);
  bool comIBSCBS = Positivo(total.IBSCBSTot.vBCIBSCBS);
  for (const auto& det : NFe.Det) {
    comIS = comIS || !Aparar(det.Imposto.IS.CSTIS).empty();
    comIBSCBS = comIBSCBS || !Aparar(det.Imposto.IBSCBS.CST).empty();
  }
  // Every total passed through this helper is required, with two decimals. Tags such as vDif and
  // vDevTrib repeat in the state, municipal and CBS parts, so here each use gets its own id.
  auto valor = [&](std::string_view id, std::string_view tag, Moeda v, std::string_view descricao) {
    Campo(vtDec2, id, tag, 1, 15, 1, v, descricao);
  };
  if (comIS) {
    Gerador.EscreverGrupo("ISTot", "W33");
    valor("W34", "vIS", total.ISTot.vIS, "Valor total do Imposto Seletivo");
    Gerador.EscreverGrupo("/ISTot");
  }
  if (comIBSCBS) {
    const TIBSCBSTot& t = total.IBSCBSTot;
    Gerador.EscreverGrupo("IBSCBSTot", "W34a");
    valor("W35", "vBCIBSCBS", t.vBCIBSCBS, "Valor total da BC do IBS e da CBS");
    Gerador.EscreverGrupo("gIBS", "W36");
    Gerador.EscreverGrupo("gIBSUF", "W37");
    valor("W38", "vDif", t.gIBS.gIBSUF.vDif, "Valor total do diferimento");
    valor("W39", "vDevTrib", t.gIBS.gIBSUF.vDevTrib, "Valor total de devoluções de tributos");
    valor("W40", "vIBSUF", t.gIBS.gIBSUF.vIBSUF, "Valor total do IBS da UF");
    Gerador.EscreverGrupo("/gIBSUF");
    Gerador.EscreverGrupo("gIBSMun", "W41");
    valor("W42", "vDif", t.gIBS.gIBSMun.vDif, "Valor total do diferimento");
    valor("W43", "vDevTrib", t.gIBS.gIBSMun.vDevTrib, "Valor total de devoluções de tributos");
    valor("W44", "vIBSMun", t.gIBS.gIBSMun.vIBSMun, "Valor total do IBS do Município");
    Gerador.EscreverGrupo("/gIBSMun");
    valor("W45", "vIBS", t.gIBS.vIBS, "Valor total do IBS");
    valor("W46", "vCredPres", t.gIBS.vCredPres, "Valor total do crédito presumido");
    valor("W47", "vCredPresCondSus", t.gIBS.vCredPresCondSus, "Valor total do crédito presumido em condição suspensiva");
    Gerador.EscreverGrupo("/gIBS");
    Gerador.EscreverGrupo("gCBS", "W50");
    valor("W51", "vDif", t.gCBS.vDif, "Valor total do diferimento");
    valor("W52", "vDevTrib", t.gCBS.vDevTrib, "Valor total de devoluções de tributos");
    valor("W53", "vCBS", t.gCBS.vCBS, "Valor total da CBS");
    valor("W54", "vCredPres", t.gCBS.vCredPres, "Valor total do crédito presumido");
    valor("W55", "vCredPresCondSus", t.gCBS.vCredPresCondSus, "Valor total do crédito presumido em condição suspensiva");
    Gerador.EscreverGrupo("/gCBS");
    const TgMonoTot& m = t.gMono;
    // Inside the required totals, monophase is optional: one positive figure among the six opens
    // it, and the six are then written together.
    if (Positivo(m.vIBSMono) || Positivo(m.vCBSMono) || Positivo(m.vIBSMonoReten) || Positivo(m.vCBSMonoReten) ||
        Positivo(m.vIBSMonoRet) || Positivo(m.vCBSMonoRet)) {
      Gerador.EscreverGrupo("gMono", "W57");
      valor("W58", "vIBSMono", m.vIBSMono, "Valor total do IBS monofásico");
      valor("W59", "vCBSMono", m.vCBSMono, "Valor total da CBS monofásica");
      valor("W59a", "vIBSMonoReten", m.vIBSMonoReten, "Valor total do IBS monofásico sujeito a retenção");
      valor("W59b", "vCBSMonoReten", m.vCBSMonoReten, "Valor total da CBS monofásica sujeita a retenção");
      valor("W59c", "vIBSMonoRet", m.vIBSMonoRet, "Valor do IBS monofásico retido anteriormente");
      valor("W59d", "vCBSMonoRet", m.vCBSMonoRet, "Valor da CBS monofásica retida anteriormente");
      Gerador.EscreverGrupo("/gMono");
    }
    if (Positivo(t.gEstornoCred.vIBSEstCred) || Positivo(t.gEstornoCred.vCBSEstCred)) {
      Gerador.EscreverGrupo("gEstornoCred", "W59e");
      valor("W59f", "vIBSEstCred", t.gEstornoCred.vIBSEstCred, "Valor total do IBS estornado");
      valor("W59g", "vCBSEstCred", t.gEstornoCred.vCBSEstCred, "Valor total da CBS estornada");
      Gerador.EscreverGrupo("/gEstornoCred");
    }
    Gerador.EscreverGrupo("/IBSCBSTot");
  }
  // Stands outside both tests and is optional, so it is offered even when neither total group was
  // written.
  Campo(vtDec2, "W60", "vNFTot", 1, 15, 0, total.vNFTot, "Valor total da NF-e com IBS / CBS / IS");
}

// Writes the payments of the document and, after them, the change.
void TNFeW::GerarPag40() {
  // The group is required in layout 4.00, for NF-e and NFC-e alike.
  if (NFe.pag.Count() == 0) {
    // Returning before pag is opened keeps the XML balanced. The change is skipped as well, and
    // the alert makes MontarXml return false.
    Gerador.RegistrarAlerta("YA01a", "detPag", "Grupo Detalhamento do Pagamento", kMsgNenhumValor);
    return;
  }
  Gerador.EscreverGrupo("pag", "YA01");
  for (const auto& p : NFe.pag) {
    Gerador.EscreverGrupo("detPag", "YA01a");
    Campo(vtTexto, "YA01b", "indPag", 1, 1, 0, EnumeradoParaCodigo(p.indPag), "Indicador da Forma de Pagamento");
    // A code given as text takes precedence over the enumerated value: with tPagCodigo "17" the
    // tag holds 17 whatever tPag says. The card brand below follows the same rule.
    Campo(vtTexto, "YA02", "tPag", 2, 2, 1, p.tPagCodigo.empty() ? EnumeradoParaCodigo(p.tPag) : p.tPagCodigo,
          "Forma de Pagamento");
    Campo(vtTexto, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição do Meio de Pagamento");
    Campo(vtDec2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
    Campo(vtData, "YA03a", "dPag", 10, 10, 0, p.dPag, "Data do Pagamento");
    // The state goes with the CNPJ: it becomes required once CNPJPag is given, and a UFPag by
    // itself is not written.
    if (!Aparar(p.CNPJPag).empty()) {
      Campo(vtTexto, "YA03b", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ transacional do pagamento");
      Campo(vtTexto, "YA03c", "UFPag", 2, 2, 1, p.UFPag, "UF do CNPJ do estabelecimento onde o pagamento foi processado");
    }
    // The acquirer's CNPJ or the integration type opens the card group. An authorisation number,
    // receiver or terminal alone does not.
    if (!p.CNPJ.empty() || p.tpIntegra != TtpIntegra::tiNaoInformado) {
      Gerador.EscreverGrupo("card", "YA04");
      Campo(vtTexto, "YA04a", "tpIntegra", 1, 1, 1, EnumeradoParaCodigo(p.tpIntegra),
            "Tipo de Integração para pagamento");
      Campo(vtTexto, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
      // When the card group exists only because of tpIntegra, the brand is left out even if tBand
      // holds a value.
      if (!p.CNPJ.empty() || !p.cAut.empty()) {
        Campo(vtTexto, "YA06", "tBand", 2, 2, 0, p.tBandCodigo.empty() ? EnumeradoParaCodigo(p.tBand) : p.tBandCodigo,
              "Bandeira da Operadora de Cartão");
      }
      Campo(vtTexto, "YA07", "cAut", 1, 128, 0, p.cAut, "Número da Autorização");
      Campo(vtTexto, "YA07a", "CNPJReceb", 14, 14, 0, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
      Campo(vtTexto, "YA07b", "idTermPag", 1, 40, 0, p.idTermPag, "Identificador do terminal de pagamento");
      Gerador.EscreverGrupo("/card");
    }
    Gerador.EscreverGrupo("/detPag");
  }
  // Like the batches, the payments are counted once they are written, so those beyond the
  // hundredth remain in the XML.
  Ocorrencias(NFe.pag.Count(), 100, "YA01a", "detPag", "Grupo Detalhamento do Pagamento");
  Campo(vtDec2, "YA09", "vTroco", 1, 15, 0, NFe.vTroco, "Valor do troco");
  Gerador.EscreverGrupo("/pag");
}

// Either field opens the group and both are then required, so a half-filled intermediary reaches
// the field checks instead of vanishing silently.
void TNFeW::GerarInfIntermed() {
  const TinfIntermed& i = NFe.infIntermed;
  if (Aparar(i.CNPJ).empty() && Aparar(i.idCadIntTran).empty()) return;
  Gerador.EscreverGrupo("infIntermed", "YB01");
  Campo(vtTexto, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do Intermediador da Transação");
  Campo(vtTexto, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran, "Identificador cadastrado no intermediador");
  Gerador.EscreverGrupo("/infIntermed");
}

// The CNPJ or the contact name opens the group; an e-mail or telephone alone does not. Once open,
// the four contact fields are required.
void TNFeW::GerarInfRespTec() {
  const TinfRespTec& r = NFe.infRespTec;
  if (Aparar(r.CNPJ).empty() && Aparar(r.xContato).empty()) return;
  Gerador.EscreverGrupo("infRespTec", "ZD01");
  Campo(vtTexto, "ZD02", "CNPJ", 14, 14, 1, r.CNPJ, "CNPJ da pessoa jurídica responsável pelo sistema");
  Campo(vtTexto, "ZD04", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada");
  Campo(vtTexto, "ZD05", "email", 6, 60, 1, r.email, "E-mail da pessoa jurídica a ser contatada");
  // The limits of 6 to 14 apply to the digits that remain: (00) 00000-0000 has 15 characters as
  // typed but 11 digits.
  Campo(vtTexto, "ZD06", "fone", 6, 14, 1, ApenasDigitos(r.fone), "Telefone da pessoa jurídica a ser contatada");
  // The hash decides for the pair: an idCSRT without it is not written, and a hash makes the
  // identifier required.
  if (!Aparar(r.hashCSRT).empty()) {
    Campo(vtTexto, "ZD08", "idCSRT", 2, 2, 1, r.idCSRT, "Identificador do CSRT");
    Campo(vtTexto, "ZD09", "hashCSRT", 28, 28, 1, r.hashCSRT, "Hash do CSRT");
  }
  Gerador.EscreverGrupo("/infRespTec");
}

// Three independent groups in a fixed order, each keyed on its own field and left out when that
// field is blank.
void TNFeW::GerarFinalDoInfNFe40() {
  if (!Aparar(NFe.infSolicNFF.xSolic).empty()) {
    Gerador.EscreverGrupo("infSolicNFF", "ZE01");
    Campo(vtTexto, "ZE02", "xSolic", 2, 5000, 1, NFe.infSolicNFF.xSolic, "Solicitação do pedido de emissão da NFF");
    Gerador.EscreverGrupo("/infSolicNFF");
  }
  const Tagropecuario& a = NFe.agropecuario;
  const bool guia = !Aparar(a.guiaTransito.tpGuia).empty();
  // Tested before the wrapper is opened, so an empty agropecuario group is not produced.
  if (a.defensivo.Count() > 0 || guia) {
    Gerador.EscreverGrupo("agropecuario", "ZF01");
    // One or the other: prescriptions, else the permit.
    if (a.defensivo.Count() > 0) {
      // Prescriptions win when both are filled: two of them plus a tpGuia give two defensivo
      // groups, and the permit is dropped without an alert from here.
      for (const auto& d : a.defensivo) {
        Gerador.EscreverGrupo("defensivo", "ZF02");
        Campo(vtTexto, "ZF03", "nReceituario", 1, 30, 1, d.nReceituario, "Número da receita ou receituário");
        Campo(vtTexto, "ZF04", "CPFRespTec", 11, 11, 1, d.CPFRespTec, "CPF do responsável técnico");
        Gerador.EscreverGrupo("/defensivo");
      }
      Ocorrencias(a.defensivo.Count(), 20, "ZF02", "defensivo", "Defensivo agrícola");
    } else {
      const TguiaTransito& g = a.guiaTransito;
      Gerador.EscreverGrupo("guiaTransito", "ZF05");
      Campo(vtTexto, "ZF06", "tpGuia", 1, 1, 1, g.tpGuia, "Tipo da guia");
      Campo(vtTexto, "ZF07", "UFGuia", 2, 2, 1, g.UFGuia, "UF de emissão da guia");
      Campo(vtTexto, "ZF08", "serieGuia", 1, 9, 0, g.serieGuia, "Série da guia");
      Campo(vtTexto, "ZF09", "nGuia", 1, 9, 1, g.nGuia, "Número da guia");
      Gerador.EscreverGrupo("/guiaTransito");
    }
    Gerador.EscreverGrupo("/agropecuario");
  }
  const TinfPAA& p = NFe.infPAA;
  // The provider's CNPJ decides. Signature and key fields without it are ignored; with it, the
  // signature value and both key parts are required.
  if (!Aparar(p.CNPJPAA).empty()) {
    Gerador.EscreverGrupo("infPAA", "ZG01");
    Campo(vtTexto, "ZG02", "CNPJPAA", 14, 14, 1, p.CNPJPAA, "CNPJ do provedor de assinatura e autorização");
    // The signature value and the key share this wrapper, with the key one level deeper, so the
    // closing calls must run in reverse order. The values are taken from the document; no
    // signature is computed here.
    Gerador.EscreverGrupo("PAASignature", "ZG03");
    Campo(vtTexto, "ZG04", "SignatureValue", 1, 10000, 1, p.SignatureValue, "Assinatura do provedor");
    Gerador.EscreverGrupo("RSAKeyValue", "ZG05");
    Campo(vtTexto, "ZG06", "Modulus", 1, 10000, 1, p.Modulus, "Módulo da chave pública");
    Campo(vtTexto, "ZG07", "Exponent", 1, 100, 1, p.Exponent, "Expoente da chave pública");
    Gerador.EscreverGrupo("/RSAKeyValue");
    Gerador.EscreverGrupo("/PAASignature");
    Gerador.EscreverGrupo("/infPAA");
  }
}

}  // namespace nfe
