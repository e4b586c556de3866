/*
 * Computes purchase costs from plain numbers, without touching a dataset. Both formulas take the
 * item's percentage share of the invoice total, spread the header's freight and IPI amounts by it,
 * and combine the parts as fixed values. Results pass through TresCasas, except where an existing
 * cost is carried over. Divisors that may be zero are checked first, and a value that is not
 * finite raises nfe::Erro.
 */
#include "import/Custos.h"

#include <cmath>

#include "import/Formatos.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

using nfe::Moeda;

// A fixed value assigned from a floating expression.
Moeda Fixo(double valor) {
  if (!std::isfinite(valor)) throw nfe::Erro("Valor inválido no cálculo do custo.");
  return Moeda(valor);
}

double D(Moeda m) { return m.ParaDouble(); }

// Needed because a floating division by zero raises nothing by itself; it would yield infinity or
// NaN.
void ExigirDivisor(double valor, const char* oque) {
  if (valor == 0) throw nfe::Erro(std::string("Divisão por zero no cálculo do custo: ") + oque + " igual a 0.");
}

}  // namespace

// Writes and reads with the same "." mark, so the round trip does not depend on the shop's locale.
// Text that cannot be read gives 0.
double TresCasas(double valor) {
  nfe::Localidade ponto;
  ponto.separadorDecimal = '.';
  return LerDecimal(FormatarCasas(valor, 3, ponto), ponto).value_or(0);
}

CustoEntrada CalcularCustoEntrada(const DadosCustoEntrada& d, const std::function<bool()>& aplicarDiferenca) {
  ExigirDivisor(d.totNota, "total da nota");
  ExigirDivisor(d.quantidade, "quantidade");
  const double U = d.vlUnitario;
  const double Q = d.quantidade;
  // The item's share in percent. With U 10, Q 5 and T 200 it is 25, so a freight of 40 gives the
  // item 10, or 2 per unit.
  const Moeda participacao = Fixo(U * Q * 100 / d.totNota);
  const Moeda freteParte = Fixo(d.vlrFrete * D(participacao) / 100);
  const Moeda fretePorUnidade = Fixo(D(freteParte) / Q);
  const Moeda unitario = Fixo(U);
  const Moeda desconto = Fixo(d.percDesc * D(unitario) / 100);
  const Moeda acrescimo = Fixo(d.percAcre * D(unitario) / 100);
  const Moeda ipiPorUnidade = Fixo(d.vlIpi / Q);
  Moeda ipiIsento;
  if (d.ipiIsent > 0) ipiIsento = Fixo(D(Fixo(d.ipiIsent)) * D(participacao) / 100 / Q);
  Moeda ipiOutro;
  if (d.ipiOutra > 0) {
    ExigirDivisor(d.totNota + d.ipiOutra, "total da nota com outros IPI");
    // This share is taken of the total plus IPI_OUTRA: 50 of 200 + 50 is 20 %, not 25 %. The
    // result is subtracted from the cost.
    const Moeda participacao2 = Fixo(U * Q * 100 / (d.totNota + d.ipiOutra));
    ipiOutro = Fixo(D(Fixo(d.ipiOutra)) * D(participacao2) / 100 / Q);
  }
  Moeda diferenca;
  if (d.percIcms == 12 && d.percIcmTrib == 17) diferenca = Fixo(U * 5 / 100);
  // The question comes only for a positive difference, so a unit price whose 5 % rounds to zero
  // asks nothing.
  if (diferenca > Moeda() && !aplicarDiferenca()) diferenca = Moeda();
  // IBS, CBS and IS are not added: in 2026 they are recoverable credits,
  // charged outside the price, and do not burden the goods.
  const double stPorUnidade = (d.valorSt + d.valorFcpSt) / Q;

  const Moeda custo = acrescimo - desconto + ipiPorUnidade + fretePorUnidade + ipiIsento + diferenca - ipiOutro;
  const Moeda credito = Fixo(U * d.percIcms / 100);
  // Unlike the cost price, the real cost takes off the ICMS credit and leaves out the rate
  // difference and both header IPI parts.
  const Moeda real = acrescimo - desconto + ipiPorUnidade + fretePorUnidade - credito;
  return {TresCasas(U + stPorUnidade + D(custo)), TresCasas(U + stPorUnidade + D(real))};
}

std::optional<CustoMedio> CalcularCustoMedio(const DadosCustoMedio& d) {
  const double S = d.saldoAtu;
  if (S <= 0) return std::nullopt;
  ExigirDivisor(d.totNota, "total da nota");
  // The stock already includes this entry. With S 15, quantity 5 and CUSTO_MINI 2.00, the earlier
  // 10 units are worth 20.00; an entry of 40.00 makes the average 60.00 / 15 = 4.000.
  const Moeda qtdAnterior = Fixo(S - d.quantidade);
  const Moeda valorAnterior = Fixo(d.custoMini * D(qtdAnterior));

  const Moeda participacao = Fixo(d.vlUnitario * d.quantidade * 100 / d.totNota);
  const Moeda total = Fixo(d.vlTotal);
  Moeda frete, desconto, acrescimo;
  // Without a supplier, freight, discount and surcharge stay zero in both averages.
  if (d.fornecedorEncontrado) {
    frete = Fixo(d.vlrFrete * D(participacao) / 100);
    desconto = Fixo(d.percDesc * D(total) / 100);
    acrescimo = Fixo(d.percAcre * D(total) / 100);
  }
  Moeda ipiIsento, ipiOutro;
  if (d.ipiIsent > 0) ipiIsento = Fixo(d.ipiIsent * D(participacao) / 100);
  if (d.ipiOutra > 0) {
    ExigirDivisor(d.totNota + d.ipiOutra, "total da nota com outros IPI");
    const Moeda participacao2 = Fixo(d.vlUnitario * d.quantidade * 100 / (d.totNota + d.ipiOutra));
    ipiOutro = Fixo(d.ipiOutra * D(participacao2) / 100);
  }
  Moeda diferenca;
  if (!d.inscMunicipalTrue && d.percIcms == 12 && d.percIcmTrib == 17) diferenca = Fixo(d.vlTotal * 5 / 100);

  const Moeda entrada =
      Fixo(d.vlTotal + d.valorSt + d.valorFcpSt + D(acrescimo - desconto + frete + ipiIsento + diferenca - ipiOutro));
  const Moeda media = Fixo(D(entrada + valorAnterior) / S);
  CustoMedio r;
  r.custoReal = d.custoReal;
  // An average of zero is not stored; the product's cost price takes its place.
  r.custoMini = media.Zero() ? d.precoCust : TresCasas(D(media));

  const Moeda credito = Fixo(d.vlTotal * d.percIcms / 100);
  const Moeda realAnterior = Fixo(d.custoMedio * D(qtdAnterior));
  // The earlier stock is valued at CUSTO_MEDIO here, not CUSTO_MINI, and the ICMS credit comes
  // off.
  const Moeda valorReal = total - desconto + acrescimo + frete - credito + realAnterior;
  const Moeda mediaReal = Fixo(D(valorReal) / S);
  r.custoMedio = mediaReal.Zero() ? d.custoReal : TresCasas(D(mediaReal));
  // Runs last because it replaces the real average with the other one and sets CUSTO_REAL to the
  // cost price.
  if (d.inscMunicipalTrue) {
    r.custoMedio = r.custoMini;
    r.custoReal = d.precoCust;
  }
  return r;
}

std::string PerguntaDiferencaAliquota(std::string_view nome) {
  return "Aplicar Difença de Aliquota ao Preço de Custo? \r" + std::string(nome);
}

}  // namespace importacao
