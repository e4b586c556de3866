// The groups after the items: totals, transport, billing, payment, additional
// information, export, purchase and sugar cane.
#include "nfe/Funcoes.h"
#include "nfe/NFeW.h"
#include "nfe/Texto.h"
#include "nfe/Utf8.h"

namespace nfe {

using enum TTipoValor;

namespace {

using texto::Aparar;

}  // namespace

// Copies the totals already held in NFe.Total into the document; nothing is added up here, so they
// must be computed before the writer runs. ICMSTot is always written, ISSQNtot and retTrib only
// when they hold a positive value, and GerarTotaisReforma adds its part last, before total is
// closed.
void TNFeW::GerarTotal() {
  const auto& t = NFe.Total.ICMSTot;
  Gerador.EscreverGrupo("total", "W01");
  Gerador.EscreverGrupo("ICMSTot", "W02");
  // Fixes the format shared by the money fields: two decimals and 1 to 15 positions. The
  // occurrence defaults to 1, so a call without a last argument passes the total as required, zero
  // included; a trailing 0 marks the optional ones.
  auto valor = [&](std::string_view id, std::string_view tag, Moeda v, std::string_view descricao, int oc = 1) {
    Campo(vtDec2, id, tag, 1, 15, oc, v, descricao);
  };
  valor("W03", "vBC", t.vBC, "Valor da BC do ICMS");
  valor("W04", "vICMS", t.vICMS, "Valor do ICMS");
  if (ApartirDe(3.10)) valor("W04a", "vICMSDeson", t.vICMSDeson, "Valor do ICMS Desoneração");
  const bool v4 = ApartirDe(4.00);
  // These fields sit between vICMSDeson and vBCST, and the second v4 block comes after vST. They
  // cannot be merged into one block without changing the order of the elements.
  if (v4) {
    valor("W04c", "vFCPUFDest", t.vFCPUFDest, "Valor total do FCP da UF de destino", 0);
    valor("W04e", "vICMSUFDest", t.vICMSUFDest, "Valor total do ICMS de partilha para a UF do destinatário", 0);
    valor("W04g", "vICMSUFRemet", t.vICMSUFRemet, "Valor total do ICMS de partilha para a UF do remetente", 0);
    valor("W04h", "vFCP", t.vFCP, "Valor Total do FCP (Fundo de Combate à Pobreza)");
  }
  valor("W05", "vBCST", t.vBCST, "Valor da BC do ICMS ST");
  valor("W06", "vST", t.vST, "Valor TOTAL Icms substituição Tributária");
  if (v4) {
    valor("W06a", "vFCPST", t.vFCPST, "Valor Total do FCP retido por substituição tributária");
    valor("W06b", "vFCPSTRet", t.vFCPSTRet, "Valor Total do FCP retido anteriormente por Substituição Tributária");
    // The quantities of the single-phase ICMS go through the same helper as the money values and
    // so are also written with two decimals.
    valor("W06c", "qBCMono", t.qBCMono, "Quantidade tributada do ICMS monofásico próprio", 0);
    valor("W06d", "vICMSMono", t.vICMSMono, "Valor total do ICMS monofásico próprio", 0);
    valor("W06e", "qBCMonoReten", t.qBCMonoReten, "Quantidade tributada do ICMS monofásico sujeito a retenção", 0);
    valor("W06f", "vICMSMonoReten", t.vICMSMonoReten, "Valor total do ICMS monofásico sujeito a retenção", 0);
    valor("W06g", "qBCMonoRet", t.qBCMonoRet, "Quantidade tributada do ICMS monofásico retido anteriormente", 0);
    valor("W06h", "vICMSMonoRet", t.vICMSMonoRet, "Valor do ICMS monofásico retido anteriormente", 0);
  }
  valor("W07", "vProd", t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
  valor("W08", "vFrete", t.vFrete, "Valor Total do Frete");
  valor("W09", "vSeg", t.vSeg, "Valor Total do Seguro");
  valor("W10", "vDesc", t.vDesc, "Valor do desconto");
  valor("W11", "vII", t.vII, "Valor do Imposto de Importação");
  valor("W12", "vIPI", t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
  if (v4) valor("W12a", "vIPIDevol", t.vIPIDevol, "Valor Total do IPI devolvido");
  valor("W13", "vPIS", t.vPIS, "Valor do PIS");
  valor("W14", "vCOFINS", t.vCOFINS, "Valor do COFINS");
  valor("W15", "vOutro", t.vOutro, "Outras Despesas Acessórias");
  valor("W16", "vNF", t.vNF, "Valor Total da NF-e");
  valor("W16a", "vTotTrib", t.vTotTrib, "Valor Aproximado Total de Tributos", 0);
  Gerador.EscreverGrupo("/ICMSTot");

  const auto& iss = NFe.Total.ISSQNtot;
  // Five main values decide whether the service totals appear. Deductions, discounts or withheld
  // ISS alone do not open the group; they are written only alongside one of these.
  if (Positivo(iss.vServ) || Positivo(iss.vBC) || Positivo(iss.vISS) || Positivo(iss.vPIS) ||
      Positivo(iss.vCOFINS)) {
    Gerador.EscreverGrupo("ISSQNtot", "W17");
    valor("W18", "vServ", iss.vServ,
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço", 0);
    valor("W19", "vBC", iss.vBC, "Valor da BC do ICMS", 0);
    valor("W20", "vISS", iss.vISS, "Valor do Imposto sobre Serviço", 0);
    valor("W21", "vPIS", iss.vPIS, "Valor do PIS", 0);
    valor("W22", "vCOFINS", iss.vCOFINS, "Valor do COFINS", 0);
    if (ApartirDe(3.10)) {
      // Required whenever the group is written from layout 3.10 on, unlike the amounts around it.
      // A note with services therefore needs its date of service filled in.
      Campo(vtData, "W22a", "dCompet", 10, 10, 1, iss.dCompet, "Data da Prestação do Serviço");
      valor("W22b", "vDeducao", iss.vDeducao, "Valor da Dedução", 0);
      valor("W22c", "vOutro", iss.vOutro, "Valor Outras Deduções", 0);
      valor("W22d", "vDescIncond", iss.vDescIncond, "Valor Desconto Incondicionado", 0);
      valor("W22e", "vDescCond", iss.vDescCond, "Valor Desconto Condicionado", 0);
      valor("W22f", "vISSRet", iss.vISSRet, "Valor Retenção ISS", 0);
      Campo(vtTexto, "W22g", "cRegTrib", 1, 1, 0, EnumeradoParaCodigo(iss.cRegTrib),
            "Código do Regime Especial de Tributação");
    }
    Gerador.EscreverGrupo("/ISSQNtot");
  }

  const auto& r = NFe.Total.retTrib;
  // Here each of the seven values written inside the group is also part of the test, so a single
  // positive withholding opens it and none is dropped for lack of another.
  if (Positivo(r.vRetPIS) || Positivo(r.vRetCOFINS) || Positivo(r.vRetCSLL) || Positivo(r.vBCIRRF) ||
      Positivo(r.vIRRF) || Positivo(r.vBCRetPrev) || Positivo(r.vRetPrev)) {
    Gerador.EscreverGrupo("retTrib", "W23");
    valor("W24", "vRetPIS", r.vRetPIS, "Valor Retido do PIS", 0);
    valor("W25", "vRetCOFINS", r.vRetCOFINS, "Valor Retido do COFINS", 0);
    valor("W26", "vRetCSLL", r.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO", 0);
    valor("W27", "vBCIRRF", r.vBCIRRF, "Base de Cálculo do IRRF", 0);
    valor("W28", "vIRRF", r.vIRRF, "Valor do Imposto de Renda Retido na Fonte", 0);
    valor("W29", "vBCRetPrev", r.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social", 0);
    valor("W30", "vRetPrev", r.vRetPrev, "Valor da Retenção da Previdência Social", 0);
    Gerador.EscreverGrupo("/retTrib");
  }
  // Must run before the closing tag below, since its output belongs inside total, after the
  // withheld taxes.
  if (v4) GerarTotaisReforma();
  Gerador.EscreverGrupo("/total");
}

// The transp group and modFrete are always written, even when there is no carrier. The carrier,
// the withheld ICMS and the vehicle each open their own group only when some field is filled,
// while trailers and volumes get one group per list entry.
void TNFeW::GerarTransp() {
  const auto& t = NFe.Transp;
  Gerador.EscreverGrupo("transp", "X01");
  Campo(vtTexto, "X02", "modFrete", 1, 1, 1, EnumeradoParaCodigo(t.modFrete), "Modalidade do Frete");

  const auto& tr = t.Transporta;
  // A value made only of blanks counts as not filled, so stray spaces do not open a group.
  auto preenchido = [](const std::string& s) { return !Aparar(s).empty(); };
  if (preenchido(tr.CNPJCPF) || preenchido(tr.xNome) || preenchido(tr.IE) || preenchido(tr.xEnder) ||
      preenchido(tr.xMun) || preenchido(tr.UF)) {
    Gerador.EscreverGrupo("transporta", "X03");
    // The document number is optional for the carrier, so the call is skipped when it is blank; a
    // name or an address alone is enough for the group.
    if (preenchido(tr.CNPJCPF)) Gerador.EscreverDocumento("X04", "X05", tr.CNPJCPF, 1058);
    Campo(vtTexto, "X06", "xNome", 1, 60, 0, tr.xNome, "Razão Social ou Nome");
    // The word ISENTO must go out as it is, because keeping only the digits would leave it empty.
    // Other values lose their punctuation: "12.345-6" becomes "123456".
    Campo(vtTexto, "X07", "IE", 2, 14, 0, Aparar(tr.IE) == "ISENTO" ? tr.IE : ApenasDigitos(tr.IE),
          "Inscrição Estadual");
    Campo(vtTexto, "X08", "xEnder", 1, 60, 0, tr.xEnder, "Endereço Completo");
    Campo(vtTexto, "X09", "xMun", 1, 60, 0, tr.xMun, "Nome do Município");
    // The state check sits inside the blank test so that a carrier without a state raises no
    // alert. The vehicle and the trailers below have no such test, as their state is passed as
    // required.
    if (preenchido(tr.UF)) {
      Campo(vtTexto, "X10", "UF", 1, 2, 0, tr.UF, "Sigla da UF");
      if (!UFSiglaValida(tr.UF)) Gerador.RegistrarAlerta("X10", "UF", "Sigla da UF", kMsgConteudoInvalido);
    }
    Gerador.EscreverGrupo("/transporta");
  }

  const auto& ret = t.retTransp;
  // Any one of the six fields opens the group, and after that all of them are written as required.
  // A CFOP alone, for instance, also brings out the zero amounts and the municipality.
  if (Positivo(ret.vServ) || Positivo(ret.vBCRet) || Positivo(ret.pICMSRet) || Positivo(ret.vICMSRet) ||
      preenchido(ret.CFOP) || ret.cMunFG > 0) {
    Gerador.EscreverGrupo("retTransp", "X11");
    Campo(vtDec2, "X12", "vServ", 1, 15, 1, ret.vServ,
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    Campo(vtDec2, "X13", "vBCRet", 1, 15, 1, ret.vBCRet, "BC da Retenção do ICMS");
    // Layout 4.00 allows the rate four places, as its other rates.
    if (ApartirDe(4.00)) {
      Taxa("X14", "pICMSRet", 1, ret.pICMSRet, "Alíquota da Retenção");
    } else {
      Campo(vtDec2, "X14", "pICMSRet", 1, 5, 1, ret.pICMSRet, "Alíquota da Retenção");
    }
    Campo(vtDec2, "X15", "vICMSRet", 1, 15, 1, ret.vICMSRet, "Valor do ICMS Retido");
    Campo(vtDigitos, "X16", "CFOP", 4, 4, 1, ApenasDigitos(ret.CFOP), "CFOP");
    // From 4.00 a positive code is padded on the left to seven digits, so 12345 becomes "0012345".
    // Zero is not padded and stays "0", and earlier layouts write the plain number.
    Campo(vtTexto, "X17", "cMunFG", 7, 7, 1,
          ApartirDe(4.00) && ret.cMunFG > 0 ? PreencherComZeros(7, ret.cMunFG) : std::to_string(ret.cMunFG),
          "Código do Município FG");
    if (!MunicipioValido(ret.cMunFG)) {
      Gerador.RegistrarAlerta("X17", "cMunFG", "Código do Município FG", kMsgConteudoInvalido);
    }
    Gerador.EscreverGrupo("/retTransp");
  }

  const auto& v = t.veicTransp;
  // A plate, a state or an RNTC is enough to open the group, and then plate and state are both
  // required.
  if (preenchido(v.placa) || preenchido(v.UF) || preenchido(v.RNTC)) {
    Gerador.EscreverGrupo("veicTransp", "X18");
    Campo(vtTexto, "X19", "placa", 6, 7, 1, v.placa, "Placa do Veículo");
    Campo(vtTexto, "X20", "UF", 2, 2, 1, v.UF, "Sigla da UF");
    if (!UFSiglaValida(v.UF)) Gerador.RegistrarAlerta("X20", "UF", "Sigla da UF", kMsgConteudoInvalido);
    Campo(vtTexto, "X21", "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    Gerador.EscreverGrupo("/veicTransp");
  }

  // The count is given before the loop here, while other lists do it afterwards. It does not limit
  // what follows: a sixth trailer is still written.
  Ocorrencias(t.Reboque.Count(), 5, "X22", "reboque", "Reboque");
  for (const auto& r : t.Reboque) {
    Gerador.EscreverGrupo("reboque", "X22");
    Campo(vtTexto, "X23", "placa", 6, 7, 1, r.placa, "Placa do Veículo");
    Campo(vtTexto, "X24", "UF", 2, 2, 1, r.UF, "Sigla da UF");
    if (!UFSiglaValida(r.UF)) Gerador.RegistrarAlerta("X24", "UF", "Sigla da UF", kMsgConteudoInvalido);
    Campo(vtTexto, "X25", "RNTC", 1, 20, 0, r.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    Gerador.EscreverGrupo("/reboque");
  }
  Campo(vtTexto, "X25a", "vagao", 1, 20, 0, t.vagao, "Identificação do vagão");
  Campo(vtTexto, "X25b", "balsa", 1, 20, 0, t.balsa, "Identificação da balsa");

  // Each volume entry is one group, and only the quantity is required in it. Seals are nested
  // inside their own volume, each in a separate lacres group, so a seal cannot be written without
  // a volume.
  for (const auto& vol : t.Vol) {
    Gerador.EscreverGrupo("vol", "X26");
    Campo(vtInteiro, "X27", "qVol", 1, 15, 1, vol.qVol, "Quantidade de volumes transportados");
    Campo(vtTexto, "X28", "esp", 1, 60, 0, vol.esp, "Espécie dos volumes transportados");
    Campo(vtTexto, "X29", "marca", 1, 60, 0, vol.marca, "Marca dos volumes transportados");
    Campo(vtTexto, "X30", "nVol", 1, 60, 0, vol.nVol, "Numeração dos volumes transportados");
    Campo(vtDec3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)");
    Campo(vtDec3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)");
    for (const auto& lacre : vol.Lacres) {
      Gerador.EscreverGrupo("lacres", "X33");
      Campo(vtTexto, "X34", "nLacre", 1, 60, 1, lacre.nLacre, "Número dos Lacres");
      Gerador.EscreverGrupo("/lacres");
    }
    Gerador.EscreverGrupo("/vol");
  }
  Gerador.EscreverGrupo("/transp");
}

// Invoice and instalments are independent: either one opens cobr, and with neither the method
// returns before writing a tag. The instalments are written as they stand and are not compared
// with the invoice amounts.
void TNFeW::GerarCobr() {
  const auto& fat = NFe.Cobr.Fat;
  // Kept in a variable because it is needed twice: to decide on cobr, and again to leave out fat
  // when there are only instalments.
  const bool comFatura = !Aparar(fat.nFat).empty() || Positivo(fat.vOrig) || Positivo(fat.vDesc) ||
                         Positivo(fat.vLiq);
  const auto& dups = NFe.Cobr.Dup;
  if (!comFatura && dups.Count() == 0) return;
  Gerador.EscreverGrupo("cobr", "Y01");
  if (comFatura) {
    Gerador.EscreverGrupo("fat", "Y02");
    Campo(vtTexto, "Y03", "nFat", 1, 60, 0, fat.nFat, "Número da fatura");
    Campo(vtDec2, "Y04", "vOrig", 1, 15, 0, fat.vOrig, "Valor Original da Fatura");
    Campo(vtDec2, "Y05", "vDesc", 1, 15, 0, fat.vDesc, "Valor do desconto");
    Campo(vtDec2, "Y06", "vLiq", 1, 15, 0, fat.vLiq, "Valor Líquido da Fatura");
    Gerador.EscreverGrupo("/fat");
  }
  for (const auto& dup : dups) {
    Gerador.EscreverGrupo("dup", "Y07");
    Campo(vtTexto, "Y08", "nDup", 1, 60, 0, dup.nDup, "Número da duplicata");
    Campo(vtData, "Y09", "dVenc", 10, 10, 0, dup.dVenc, "Data de vencimento");
    Campo(vtDec2, "Y10", "vDup", 1, 15, 1, dup.vDup, "Valor da duplicata");
    Gerador.EscreverGrupo("/dup");
  }
  Ocorrencias(dups.Count(), 120, "Y07", "dup", "Numero do item");
  Gerador.EscreverGrupo("/cobr");
}

// Writes one complete pag group per payment, so a sale paid partly in cash and partly by card
// gives two groups, each with its own form and amount. With no payments nothing is written.
void TNFeW::GerarPag() {
  for (const auto& p : NFe.pag) {
    Gerador.EscreverGrupo("pag", "YA01");
    Campo(vtTexto, "YA02", "tPag", 2, 2, 1, EnumeradoParaCodigo(p.tPag), "Forma de Pagamento");
    Campo(vtDec2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
    // The CNPJ in the payment decides on the card data: a brand or an authorisation number without
    // it is left out. Once the group is open, all three fields are required.
    if (!p.CNPJ.empty()) {
      Gerador.EscreverGrupo("card", "YA04");
      Campo(vtTexto, "YA05", "CNPJ", 14, 14, 1, p.CNPJ, "CNPJ(MF)");
      Campo(vtTexto, "YA06", "tBand", 2, 2, 1, EnumeradoParaCodigo(p.tBand), "Bandeira da Operadora de Cartão");
      Campo(vtTexto, "YA07", "cAut", 1, 20, 1, p.cAut, "Número da Autorização");
      Gerador.EscreverGrupo("/card");
    }
    Gerador.EscreverGrupo("/pag");
  }
  Ocorrencias(NFe.pag.Count(), 100, "YA01", "pag", "");
}

// Returns early unless one of the two texts has content or one of the three lists has an entry, so
// infAdic is not written empty. The texts come first, then the taxpayer's remarks, the tax
// office's remarks and the referenced processes.
void TNFeW::GerarInfAdic() {
  const auto& inf = NFe.InfAdic;
  if (Aparar(inf.infAdFisco).empty() && Aparar(inf.infCpl).empty() && inf.obsCont.Count() == 0 &&
      inf.obsFisco.Count() == 0 && inf.procRef.Count() == 0) {
    return;
  }
  Gerador.EscreverGrupo("infAdic", "Z01");
  Campo(vtTexto, "Z02", "infAdFisco", 1, 2000, 0, inf.infAdFisco, "Informações adicionais de interesse do Fisco");
  Campo(vtTexto, "Z03", "infCpl", 1, 5000, 0, inf.infCpl, "Informações complementares de interesse do contribuinte");

  // A generic lambda, because the two remark lists may be of different types; it needs only Count,
  // iteration and entries with xCampo and xTexto. Ids and descriptions come in as arguments, so
  // the alerts name the right list.
  auto observacoes = [&](const auto& lista, std::string_view grupo, std::string_view idGrupo,
                         std::string_view idCampo, std::string_view idTexto, std::string_view descricao) {
    Ocorrencias(lista.Count(), 10, idGrupo, grupo, descricao);
    for (const auto& obs : lista) {
      // The name is written as an attribute, so Campo does not check its length. The tests that
      // follow take over that job and raise the alerts under idCampo.
      Gerador.EscreverGrupo(std::string(grupo) + " xCampo=\"" + Atributo(obs.xCampo) + "\"", idGrupo);
      const std::string campo(Aparar(obs.xCampo));
      // Counts characters, not bytes, so accents do not use up the limit: "Observação" is 10
      // characters but 12 bytes in UTF-8. A name of 20 passes and one of 21 raises the alert.
      // Surrounding blanks are not counted, as campo is the trimmed text.
      if (utf8::Contar(campo) > 20) {
        Gerador.RegistrarAlerta(idCampo, "xCampo", "Identificação do Campo", kMsgTamanhoMaior);
      } else if (campo.empty()) {
        Gerador.RegistrarAlerta(idCampo, "xCampo", "Identificação do Campo", kMsgNenhumValor);
      }
      Campo(vtTexto, idTexto, "xTexto", 1, 60, 1, obs.xTexto, "Conteúdo do Campo");
      Gerador.EscreverGrupo("/" + std::string(grupo));
    }
  };
  // The order of these two calls is the order of the groups in the document: the taxpayer's
  // remarks come before those of the tax office.
  observacoes(inf.obsCont, "obsCont", "Z04", "ZO5", "Z06", "Observações de interesse do contribuite");
  observacoes(inf.obsFisco, "obsFisco", "Z07", "ZO8", "Z09", "Observações de interesse do fisco");

  for (const auto& proc : inf.procRef) {
    Gerador.EscreverGrupo("procRef", "Z10");
    Campo(vtTexto, "Z11", "nProc", 1, 60, 1, proc.nProc, "Identificador do processo ou ato concessório");
    Campo(vtTexto, "Z12", "indProc", 1, 1, 1, EnumeradoParaCodigo(proc.indProc), "Indicador da origem do processo");
    if (ApartirDe(4.00)) Campo(vtTexto, "Z13", "tpAto", 2, 2, 0, proc.tpAto, "Tipo do ato concessório");
    Gerador.EscreverGrupo("/procRef");
  }
  Gerador.EscreverGrupo("/infAdic");
}

// The layout picks both the source fields and the tags: before 3.10 it reads UFembarq and
// xLocEmbarq, from 3.10 on UFSaidaPais and xLocExporta. The ids ZA02 and ZA03 are shared, so an
// alert is told apart by its tag. A model filled for the other layout writes nothing.
void TNFeW::GerarExporta() {
  const auto& e = NFe.exporta;
  constexpr std::string_view descUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
  constexpr std::string_view descLocal = "Local onde ocorrerá o embarque dos produtos";
  if (!ApartirDe(3.10)) {
    if (Aparar(e.UFembarq).empty()) return;
    Gerador.EscreverGrupo("exporta", "ZA01");
    Campo(vtTexto, "ZA02", "UFEmbarq", 2, 2, 1, e.UFembarq, descUF);
    if (!UFSiglaValida(e.UFembarq)) Gerador.RegistrarAlerta("ZA02", "UFEmbarq", descUF, kMsgConteudoInvalido);
    Campo(vtTexto, "ZA03", "xLocEmbarq", 1, 60, 1, e.xLocEmbarq, descLocal);
  } else {
    // The state decides on the whole group; a place without a state is not written. Both branches
    // return before opening the group, so the closing tag at the end always has its match.
    if (Aparar(e.UFSaidaPais).empty()) return;
    Gerador.EscreverGrupo("exporta", "ZA01");
    Campo(vtTexto, "ZA02", "UFSaidaPais", 2, 2, 1, e.UFSaidaPais, descUF);
    if (!UFSiglaValida(e.UFSaidaPais)) Gerador.RegistrarAlerta("ZA02", "UFSaidaPais", descUF, kMsgConteudoInvalido);
    Campo(vtTexto, "ZA03", "xLocExporta", 1, 60, 1, e.xLocExporta, descLocal);
    Campo(vtTexto, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Local de Despacho");
  }
  Gerador.EscreverGrupo("/exporta");
}

void TNFeW::GerarCompra() {
  const auto& c = NFe.compra;
  // Any one of the three references opens the group, and since each is optional, only the filled
  // ones need to be there.
  if (Aparar(c.xNEmp).empty() && Aparar(c.xPed).empty() && Aparar(c.xCont).empty()) return;
  Gerador.EscreverGrupo("compra", "ZB01");
  Campo(vtTexto, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
  Campo(vtTexto, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
  Campo(vtTexto, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
  Gerador.EscreverGrupo("/compra");
}

// Opened by the harvest, the reference month, a daily supply or a deduction. The totals are not
// part of the test, so totals alone write nothing, but once the group is open they are required,
// even at zero.
void TNFeW::GerarCana() {
  const auto& c = NFe.cana;
  if (Aparar(c.safra).empty() && Aparar(c.ref).empty() && c.fordia.Count() == 0 && c.deduc.Count() == 0) return;
  Gerador.EscreverGrupo("cana", "ZC01");
  Campo(vtTexto, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
  Campo(vtTexto, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
  Ocorrencias(c.fordia.Count(), 31, "ZC04", "forDia", "Grupo de Fornecimento diário de cana");
  // The day of the month is an attribute of the opening tag and is taken from the entry itself.
  // The entries are neither sorted nor checked for repeated days, so their order in the list is
  // the order in the document.
  for (const auto& dia : c.fordia) {
    Gerador.EscreverGrupo("forDia dia=\"" + std::to_string(dia.dia) + "\"", "ZC04");
    Campo(vtDec10, "ZC06", "qtde", 11, 21, 1, dia.qtde, "Quantidade");
    Gerador.EscreverGrupo("/forDia");
  }
  // The three totals are copied from the model, not summed from the daily entries above. A change
  // to the entries must come with new totals; the same holds for vTotDed and vLiqFor further down.
  Campo(vtDec10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês");
  Campo(vtDec10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior");
  Campo(vtDec10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral");
  // The deductions come between the quantity totals and the money totals, so this loop cannot be
  // joined with the daily one above.
  Ocorrencias(c.deduc.Count(), 10, "ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições");
  for (const auto& d : c.deduc) {
    Gerador.EscreverGrupo("deduc", "ZC10");
    Campo(vtTexto, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução");
    Campo(vtDec2, "ZC12", "vDed", 1, 15, 1, d.vDed, "Valor da Dedução");
    Gerador.EscreverGrupo("/deduc");
  }
  Campo(vtDec2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos");
  Campo(vtDec2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução");
  Campo(vtDec2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor Líquido dos Fornecimentos");
  Gerador.EscreverGrupo("/cana");
}

}  // namespace nfe
