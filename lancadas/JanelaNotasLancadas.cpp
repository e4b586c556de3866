/*
 * Holds the search fields and the rows of the booked invoices for a window to show. Procurar turns
 * the typed fields into a Busca, asks the store, then adds the DF-e state to each row found. The
 * rows it leaves in linhas_ are what Xml, SalvarXml and NomeSugerido index, so an index is good
 * only until the next search that reaches the store.
 */
#include "lancadas/JanelaNotasLancadas.h"

#include "nfe/ArquivoAtomico.h"
#include "nfe/Erro.h"
#include "nfe/Localidade.h"
#include "nfe/Texto.h"

namespace lancadas {

JanelaNotasLancadas::JanelaNotasLancadas(app::Conexao& conexao, EstadoDfe estadoDfe)
    : conexao_(conexao), estadoDfe_(std::move(estadoDfe)) {}

std::string JanelaNotasLancadas::Procurar() {
  Busca b;
  b.chave = chave;
  b.numero = numero;
  b.fornecedor = fornecedor;
  b.periodoPorLancamento = periodoPorLancamento;
  const nfe::Localidade& loc = conexao_.Localidade();
  // A blank date leaves its bound unset, so that side of the period stays open.
  for (auto [texto, destino, nome] : {std::tuple{&de, &b.de, "inicial"}, std::tuple{&ate, &b.ate, "final"}}) {
    if (nfe::texto::Aparar(*texto).empty()) continue;
    *destino = nfe::LerDataCurta(nfe::texto::Aparar(*texto), loc);
    if (!*destino)
      return std::string("A data ") + nome + " do período não é uma data (" + *texto + "); escreva-a como " +
             loc.formatoDataCurta + ".";
  }
  // Equal dates pass: 05/03 to 05/03 searches that one day.
  if (b.de && b.ate && *b.ate < *b.de) return "O período termina antes de começar: confira as datas.";
  std::vector<NotaLancada> notas;
  try {
    notas = lancadas::Procurar(conexao_, b, kLimite);
  } catch (const std::exception& e) {
    return std::string("Não foi possível procurar as notas lançadas. ") + e.what();
  }
  // The old rows go only once the store has answered; the returns above keep them.
  linhas_.clear();
  std::vector<std::string> chaves;
  for (auto& n : notas) {
    // The key is copied before the next line moves the invoice away.
    chaves.push_back(n.chave);
    linhas_.push_back({std::move(n), {}});
  }
  if (estadoDfe_ && !chaves.empty()) {
    try {
      const auto estados = estadoDfe_(chaves);
      for (auto& l : linhas_)
        if (const auto it = estados.find(l.nota.chave); it != estados.end()) l.dfe = it->second;
    } catch (const std::exception& e) {
      // The list stands without the state; the operator is told why it is missing.
      return std::string("A situação na distribuição de DF-e não pôde ser lida (") + e.what() + ").";
    }
  }
  return {};
}

std::string JanelaNotasLancadas::Xml(std::size_t i) {
  if (i >= linhas_.size()) throw nfe::Erro("Escolha uma nota da lista.");
  // Read from the store again on each call, as the list holds no XML.
  auto xml = XmlGuardado(conexao_, linhas_[i].nota.chave);
  if (!xml) throw nfe::Erro("O XML da nota " + linhas_[i].nota.chave + " não está mais guardado.");
  return std::move(*xml);
}

void JanelaNotasLancadas::SalvarXml(std::size_t i, const std::string& caminho) {
  const std::string xml = Xml(i);
  try {
    nfe::GravarArquivoAtomico(caminho, xml);
  } catch (const std::exception& e) {
    throw nfe::Erro("O XML não foi gravado em " + caminho + " (" + e.what() + ").");
  }
}

std::string JanelaNotasLancadas::NomeSugerido(std::size_t i) const {
  return i < linhas_.size() ? linhas_[i].nota.chave + "-nfe.xml" : std::string("nota-nfe.xml");
}

}  // namespace lancadas
