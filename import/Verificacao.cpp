/*
 * Judges an invoice in steps that share no state: the raw text is tested for well-formedness and
 * searched for a registered cancellation, the parsed invoice is reduced to plain facts, and the
 * facts are weighed into refusals and questions. The results go back as texts or values; asking
 * the operator is left to the caller. The reduction leaves the cancellation and signature facts at
 * their defaults, so they must be set before the weighing, or neither is raised.
 */
#include "import/Verificacao.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <memory>

#include "import/Formatos.h"
#include "nfe/FormatoNumero.h"

namespace importacao {
namespace {

// The reasons an invoice's XML is usually broken, said in Portuguese; the
// library's own text follows in parentheses.
std::string_view Razao(int codigo) {
  switch (codigo) {
    case XML_ERR_DOCUMENT_EMPTY: return "o documento está vazio";
    case XML_ERR_DOCUMENT_END: return "há conteúdo depois do fim do documento";
    case XML_ERR_TAG_NAME_MISMATCH: return "uma tag foi fechada com outro nome do que o da aberta (falta um fechamento)";
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED: return "o documento termina antes de fechar suas tags (arquivo cortado)";
    case XML_ERR_GT_REQUIRED: return "falta o '>' que fecha uma tag";
    case XML_ERR_NAME_REQUIRED: return "falta o nome de uma tag ou atributo";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY: return "há uma entidade não declarada";
    case XML_ERR_ENTITYREF_SEMICOL_MISSING: return "há um '&' sem o ';' que fecha a entidade";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING: return "há um caractere inválido";
    case XML_ERR_LT_IN_ATTRIBUTE: return "há um '<' dentro do valor de um atributo";
    case XML_ERR_ATTRIBUTE_REDEFINED: return "um atributo aparece duas vezes na mesma tag";
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE: return "um atributo está sem valor entre aspas";
    // Also reached with code 0, when the parse failed but left no error record.
    default: return "o texto não segue a sintaxe do XML";
  }
}

// Brings formatted and bare registrations to one form for comparing; letters are kept as well as
// digits, so "12.aBc/3" becomes "12ABC3".
std::string SoAlfanumericos(std::string_view s) {
  std::string r;
  for (const char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return r;
}

// The locale is fixed, so amounts in the messages read the same on every machine.
std::string Valor(nfe::Moeda v) { return nfe::FormatarNumero(v, "#,##0.00", nfe::Localidade::Brasileira()); }

}  // namespace

std::optional<std::string> ErroDeFormacao(std::string_view texto) {
  struct Libera {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
  };
  // Declared before the document, so it is freed after it; the error record read below belongs to
  // this context and must outlive the building of the message.
  const std::unique_ptr<xmlParserCtxt, Libera> ctx(xmlNewParserCtxt());
  // Raised rather than returned: running out of memory says nothing about the file.
  if (!ctx) throw nfe::Erro("Sem memória para conferir o XML da nota.");
  // The text is UTF-8 already, whatever its declaration says; nothing is
  // fetched, no DTD is read and no entity is expanded.
  const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  const std::unique_ptr<xmlDoc, Libera> doc(
      xmlCtxtReadMemory(ctx.get(), texto.data(), static_cast<int>(texto.size()), "nota.xml", "UTF-8", opcoes));
  const xmlError* e = xmlCtxtGetLastError(ctx.get());
  // A namespace error, such as an undeclared prefix, can leave a document built and wellFormed
  // set, so the error's level is tested too. Warnings alone do not refuse the file.
  const bool falhou = !doc || ctx->wellFormed == 0 || (e != nullptr && e->level >= XML_ERR_ERROR);
  if (!falhou) return std::nullopt;
  // libxml2 ends its messages with a line break, which would otherwise fall before the closing
  // parenthesis.
  std::string original = (e != nullptr && e->message != nullptr) ? e->message : "";
  while (!original.empty() && std::isspace(static_cast<unsigned char>(original.back()))) original.pop_back();
  const int linha = e != nullptr ? e->line : 0;
  // For parser errors libxml2 keeps the column in int2.
  const int coluna = e != nullptr ? e->int2 : 0;
  std::string msg = "O XML da nota está corrompido (linha " + std::to_string(linha) + ", coluna " +
                    std::to_string(coluna) + "): " + std::string(Razao(e != nullptr ? e->code : 0));
  if (!original.empty()) msg += " (" + original + ")";
  msg += ". Nada foi importado; obtenha o arquivo de novo junto ao fornecedor ou ao portal.";
  return msg;
}

// Searches the text directly and judges each infEvento alone: type, key and accepted status must
// all be met within the same element, so a request and another event's answer never add up to a
// cancellation.
bool TemCancelamentoRegistrado(std::string_view texto, std::string_view chave) {
  // Left without its '>' so that a start tag with attributes is found too.
  constexpr std::string_view kAbre = "<infEvento";
  constexpr std::string_view kFecha = "</infEvento>";
  for (std::size_t i = texto.find(kAbre); i != std::string_view::npos; i = texto.find(kAbre, i + 1)) {
    const std::size_t fim = texto.find(kFecha, i);
    // An element that is never closed is taken up to the end of the text.
    const std::string_view evento = texto.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i);
    if (evento.find("<tpEvento>110111</tpEvento>") == std::string_view::npos) continue;
    // In a file of several invoices an event cancels only the one it names.
    if (!chave.empty()) {
      // The key starts 7 characters on, the length of "<chNFe>". An event without that tag is not
      // skipped.
      const std::size_t ch = evento.find("<chNFe>");
      if (ch != std::string_view::npos && evento.substr(ch + 7, chave.size()) != chave) continue;
    }
    // The request carries no cStat; the authorities' answer does.
    for (const std::string_view aceito : {"<cStat>135</cStat>", "<cStat>136</cStat>", "<cStat>155</cStat>"}) {
      if (evento.find(aceito) != std::string_view::npos) return true;
    }
  }
  return false;
}

FatosNota FatosNota::De(const nfe::TNFe& nfe) {
  FatosNota f;
  f.chave = nfe.infNFe.ID;
  // Only a leading "NFe" is removed; an ID without the prefix is kept whole.
  if (f.chave.rfind("NFe", 0) == 0) f.chave.erase(0, 3);
  f.nNF = nfe.Ide.nNF;
  f.finNFe = nfe.Ide.finNFe;
  f.homologacao = nfe.Ide.tpAmb == nfe::TTipoAmbiente::taHomologacao;
  f.cStat = nfe.procNFe.cStat;
  f.xMotivo = nfe.procNFe.xMotivo;
  // A protocol number alone proves nothing: a denied use carries one too.
  f.autorizada = !nfe.procNFe.nProt.empty() && (f.cStat == 100 || f.cStat == 150);
  f.cnpjDestinatario = nfe.Dest.CNPJCPF;
  const nfe::Moeda vLiq = nfe.Cobr.Fat.vLiq;
  // A net value of zero counts as no billing group. With vLiq 90,00 and vNF 100,00 the charged
  // value is 90,00; with vLiq zero it is 100,00.
  f.temFatura = vLiq > nfe::Moeda();
  f.valorCobrado = f.temFatura ? vLiq : nfe.Total.ICMSTot.vNF;
  for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) f.somaParcelas += nfe.Cobr.Dup.Items(i).vDup;
  f.parcelas = nfe.Cobr.Dup.Count();
  return f;
}

bool UsoDenegado(int cStat) { return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303; }

// Kept apart from the full weighing, which calls it too, so both give the same text.
std::optional<std::string> RecusaDeUsoDenegado(const FatosNota& f) {
  if (!UsoDenegado(f.cStat)) return std::nullopt;
  std::string motivo = f.xMotivo.empty() ? std::string() : ": " + f.xMotivo;
  return "Uso denegado: a SEFAZ registrou a nota " + std::to_string(f.nNF) + " com a situação " +
         std::to_string(f.cStat) + motivo +
         ". Uma nota de uso denegado não vale como compra e não pode ser importada. Nada foi importado.";
}

// Does not stop at the first finding: a refused invoice still collects its questions, so the
// caller must look at the refusals first.
Pendencias Avaliar(const FatosNota& f, std::string_view cnpjLoja) {
  Pendencias p;
  const std::string nota = "A nota " + std::to_string(f.nNF);
  using F = nfe::TFinalidadeNFe;
  if (f.finNFe == F::fnNotaCredito || f.finNFe == F::fnNotaDebito) {
    p.recusas.push_back(nota + " é uma nota de " + (f.finNFe == F::fnNotaCredito ? "crédito" : "débito") +
                        " (finalidade " + (f.finNFe == F::fnNotaCredito ? "5" : "6") +
                        "), não uma compra: não pode ser importada como entrada de mercadorias.");
  }
  if (f.cancelada) {
    p.recusas.push_back(nota +
                        " foi cancelada pelo emitente (o arquivo traz o evento de cancelamento registrado): "
                        "não pode ser importada.");
  }
  const std::string loja = SoAlfanumericos(cnpjLoja);
  // A shop registration with no letter or digit skips this check. A missing recipient differs from
  // the shop's and is therefore asked about.
  if (!loja.empty() && SoAlfanumericos(f.cnpjDestinatario) != loja) {
    const std::string destino = f.cnpjDestinatario.empty()
                                    ? "não identifica o destinatário"
                                    : "foi emitida para outro destinatário (CNPJ/CPF " + f.cnpjDestinatario + ")";
    p.perguntas.push_back(nota + " " + destino + ", não para esta loja (CNPJ " + std::string(cnpjLoja) +
                          ").\rImportar assim mesmo?");
  }
  if (f.homologacao) {
    p.perguntas.push_back(nota +
                          " foi emitida em ambiente de homologação (teste) e não tem valor fiscal.\r"
                          "Importar assim mesmo?");
  }
  // An unsigned invoice joins the ordinary questions; a signature that fails goes to the list
  // whose default answer is No.
  if (f.assinatura) {
    (f.assinatura->ausente ? p.perguntas : p.perguntasPadraoNao)
        .push_back(nota + ": " + f.assinatura->motivo + "\rImportar assim mesmo?");
  }
  // One outcome at most comes from this chain, and a denied use is tested first so that it is
  // refused instead of merely asked about.
  if (const auto denegada = RecusaDeUsoDenegado(f)) {
    p.recusas.push_back(*denegada);
  } else if (!f.autorizada && f.cStat == 0) {
    p.perguntas.push_back(nota +
                          " não traz o protocolo de autorização da SEFAZ: nada prova que foi autorizada.\r"
                          "Importar assim mesmo?");
  } else if (!f.autorizada) {
    // Status 100 without a protocol number also ends here, since authorization needs both.
    p.perguntas.push_back(nota + " traz um protocolo da SEFAZ que não autoriza o seu uso (situação " +
                          std::to_string(f.cStat) + (f.xMotivo.empty() ? "" : ": " + f.xMotivo) +
                          ").\rImportar assim mesmo?");
  }
  if (f.finNFe == F::fnDevolucao) {
    p.perguntas.push_back(nota + " é uma devolução de mercadoria (finalidade 4), não uma compra.\r"
                                 "Importar assim mesmo?");
  }
  // The comparison has no tolerance: three instalments of 33,33 make 99,99 and are asked about
  // against 100,00. An invoice without instalments raises nothing.
  if (f.parcelas > 0 && f.somaParcelas != f.valorCobrado) {
    const std::string parcelas = f.parcelas == 1 ? "A única parcela da nota " + std::to_string(f.nNF) + " soma "
                                                 : "As " + std::to_string(f.parcelas) + " parcelas da nota " +
                                                       std::to_string(f.nNF) + " somam ";
    p.parcelas = parcelas + Valor(f.somaParcelas) + ", mas " +
                 (f.temFatura ? "o valor líquido da fatura" : "o total da nota") + " é " + Valor(f.valorCobrado) +
                 ".\rComo lançar as contas a pagar?";
    // Filled only together with the question; otherwise it keeps its default and must not be read
    // as the charged amount.
    p.valorCobrado = f.valorCobrado;
  }
  return p;
}

}  // namespace importacao
