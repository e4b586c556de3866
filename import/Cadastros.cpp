// The booking's writes apart from the purchase itself: the log row, the
// supplier, the products read into memory, the access keys, the duplicate
// check, and the datasets put right after a rollback.
#include "import/Lancamento.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Conexao.h"
#include "app/ConversaoValor.h"
#include "app/Lote.h"
#include "import/CamposConjunto.h"
#include "import/CodigoSequencial.h"
#include "import/Custos.h"
#include "import/Dialogos.h"
#include "import/Formatos.h"
#include "import/MemoriaLancamento.h"
#include "import/NotasImportadas.h"
#include "nfe/Erro.h"

namespace importacao {
namespace {

using app::ConjuntoDados;
using app::EstadoConjunto;
using app::Valor;
using campos::Copiar;
using campos::Descartar;
using campos::F;
using campos::M;
using campos::Pendente;
using campos::Preencher;
using campos::S;

}  // namespace

// The number is the last SEQUENCIA plus one: the index order puts the greatest on the last row,
// and Refresh brings in rows logged elsewhere since the last read. After 41 comes 42; an empty log
// starts at 1.
void LancamentoNota::GeraLog(std::string_view usuario, std::string_view acao, std::string_view registro) {
  auto& log = dm_.Log;
  log.SetIndexFieldNames("SEQUENCIA");
  log.Refresh();
  log.Last();
  const double sequencia = log.IsEmpty() ? 1 : F(log, "SEQUENCIA") + 1;
  // Read once, so that DATA and HORA belong to the same instant even around midnight.
  const nfe::DataHora agora = entrada_.relogio();
  log.Append();
  log.FieldByName("SEQUENCIA").SetAsFloat(sequencia);
  log.FieldByName("DATA").SetAsDateTime(agora.SoData());
  log.FieldByName("HORA").SetAsString(nfe::HoraLonga(agora, dm_.conexao().Localidade()));
  log.FieldByName("USUARIO").SetAsString(usuario);
  log.FieldByName("ACAO").SetAsString(acao);
  log.FieldByName("REGISTRO").SetAsString(registro);
  log.Post();
}

// A supplier already stored under this CNPJ is left as it is; a missing one is inserted from the
// first staged row. Either way the dataset ends on the supplier's row, whose code and name are
// kept for the later steps, so this runs before CadastrarProdutos and RegistrarChaves, which write
// that code.
void LancamentoNota::CadastrarFornecedor() {
  auto& r = dm_.ResultadoXML;
  auto& forn = dm_.Fornecedores;
  r.First();
  // The search and the CGC stored below use the same formatted text, so the next invoice of this
  // supplier finds the row.
  const std::string cnpj = FormatarCNPJ(S(r, "varCNPJCPF"));
  if (!forn.Locate("CGC", Valor(cnpj))) {
    // Taken before Append, because Procura_codigo changes the index of forn and searches it, which
    // must not happen with a new row pending.
    const std::string codigo = Procura_codigo("FOR", dm_.TabelaMestre, forn, 6);
    forn.Append();
    forn.FieldByName("CODIGO").SetAsString(codigo);
    Copiar(forn, "NOME", r, "varXnome");
    Copiar(forn, "RAZAO_SOCIAL", r, "varxFantasia");
    forn.FieldByName("ENDERECO").SetAsString(S(r, "varxLgr") + " " + S(r, "varNro"));
    Copiar(forn, "BAIRRO", r, "varBairro");
    Copiar(forn, "CIDADE", r, "varxMun");
    Copiar(forn, "UF", r, "varUF");
    forn.FieldByName("CEP").SetAsString(FormatarCEP(S(r, "varCEP")));
    Copiar(forn, "FONE", r, "varFone");
    forn.FieldByName("CGC").SetAsString(cnpj);
    Copiar(forn, "INSCRICAO", r, "varIE");
    forn.Post();
  }
  fornecedorCodigo_ = S(forn, "CODIGO");
  fornecedorNome_ = S(forn, "NOME");
}

// Defined here, where MemoriaLancamento.h is included, so that destroying memoria_ sees the
// complete type.
LancamentoNota::~LancamentoNota() = default;

void LancamentoNota::Aplicar(app::Lote& l, app::Registro& r, const Alteracoes& a) {
  for (const auto& [campo, valor] : a) l.Definir(r, campo, Aplicado(campo, valor));
}

// Works in memory first: reads the staged items, loads their products together, replaces foreseen
// codes that were taken, then creates or updates the product rows in memory_. Only the counter and
// the new tax rows are stored here; changed products stay in memoria_ for the steps that follow.
void LancamentoNota::CadastrarProdutos() {
  memoria_ = std::make_unique<Memoria>(dm_.conexao(), dm_.conexao().Localidade());
  auto& m = *memoria_;
  // Every origin field passed to the local Copiar below must be listed here, since its lookup in
  // texto is used without a test.
  static const char* const kCopiados[] = {"varxProd",       "varCProd",        "varUCom",      "varNCM",
                                          "FatorConversao", "varCEAN",         "varICMS_pICMS", "varICMS_vICMS",
                                          "varIPI_pIPI",    "varIPI_vIPI",     "varICMS_vBCST", "varICMS_vICMSST",
                                          "varPIS_vBC",     "varPIS_vPIS",     "varCofins_vBC", "varCofins_vCofins"};
  std::vector<std::string> codigos;
  for (const NotaEncenada::Item& item : nota_.Itens()) {
    Memoria::LinhaNota& l = m.linhas.emplace_back();
    l.destino = item.S("ProdDestino");
    l.novo = item.S("ProdutoNovo");
    l.cfop = item.S("varCFOP");
    for (const char* c : kCopiados) l.texto.emplace(c, item.S(c));
    l.fator = item.F("FatorConversao");
    l.qCom = item.M("varQCom");
    l.vUnCom = item.F("varVunCom");
    l.vProd = item.M("varVProd");
    l.vIPI = item.M("varIPI_vIPI");
    l.vFCPST = item.M("varICMS_vFCPST");
    l.ipiVBC = item.M("varIPI_VBC");
    codigos.push_back(l.destino);
  }
  m.CarregarComLigadosETrib(codigos);
  // A foreseen code another workstation took meanwhile: the counter's next
  // free one, skipping the codes this invoice uses.
  std::set<std::string> emUso;
  // Holds every destination of the invoice, so a replacement code cannot collide with another
  // item's.
  for (const auto& l : m.linhas) emUso.insert(l.destino);
  std::set<std::string> tomados;
  for (const auto& l : m.linhas)
    if (ProdutoNovo(l.novo) && entrada_.codigosPrevistos.count(l.destino) && m.Produto(l.destino))
      tomados.insert(l.destino);
  // Created only when a code has to be replaced: its first Proximo writes the counter row and so
  // holds it until the transaction ends.
  std::optional<SequenciaDeCodigos> sequencia;
  for (const std::string& codigo : tomados) {
    if (!sequencia) sequencia.emplace("PRD", dm_.TabelaMestre, dm_.Produtos, 6);
    // Example: items foreseen as 000120 and 000121, and another workstation stored 000120. The
    // counter gives 000121, which this invoice uses, so the loop goes on to 000122. All lines that
    // shared 000120 move to it together.
    std::string outro = sequencia->Proximo();
    while (emUso.count(outro)) outro = sequencia->Proximo();
    // Does nothing when the code was the sequence's first, because Procura_codigo has already
    // stored the counter for that one.
    sequencia->Gravar();
    emUso.insert(outro);
    for (auto& l : m.linhas)
      if (l.destino == codigo) l.destino = outro;
  }
  // Registering a product that another workstation registered meanwhile
  // would overwrite it with this invoice's item.
  for (const std::string& codigo : novosAusentes_) {
    // Foreseen codes are exempt: their items were moved to a free code just above.
    if (m.Produto(codigo) && !entrada_.codigosPrevistos.count(codigo))
      throw ProdutoTomado("O produto " + codigo +
                          " foi cadastrado por outra estação enquanto esta nota era conferida. Nada foi lançado: "
                          "escolha outro código de destino para o item (ou processe o arquivo de novo) e pressione "
                          "Importar.");
  }

  const std::string uf = S(dm_.Parametros, "UF");
  std::vector<std::string> codigosNovos;
  for (std::size_t linha = 0; linha < m.linhas.size(); ++linha) {
    const auto& l = m.linhas[linha];
    // Hides campos::Copiar inside the loop: the source is the line's text in memory, not the
    // staging dataset.
    const auto Copiar = [&](app::Lote& lote, app::Registro& reg, std::string_view campo, const char* origem) {
      lote.Definir(reg, campo, Valor(l.texto.find(origem)->second));
    };
    app::Registro* p = m.Produto(l.destino);
    // Stays null unless this line creates the product, so the tax answers below never reach the
    // tax row of a product that already existed.
    app::Registro* t = nullptr;
    if (ProdutoNovo(l.novo) && !p) {
      p = &m.prod.emplace_back(m.produtos.Novo());
      m.porCodigo[l.destino] = p;
      codigosNovos.push_back(l.destino);
      m.produtos.Definir(*p, "CODIGO", Valor(l.destino));
      Copiar(m.produtos, *p, "NOME", "varxProd");
      m.produtos.Definir(*p, "ATIVO", Valor(std::string("Ativo")));
      Copiar(m.produtos, *p, "COD_FORN", "varCProd");
      t = &m.tribNovos.emplace_back(m.trib.Novo());
      m.trib.Definir(*t, "UF", Valor(uf));
      m.trib.Definir(*t, "COD_PROD", Valor(l.destino));
      m.trib.Definir(*t, "PERC_ICM", Valor(0.0));
      m.trib.Definir(*t, "PERC_ICM1", Valor(0.0));
      m.trib.Definir(*t, "TRIBUTO", Valor(std::string("Subst. Tributária")));
      m.trib.Definir(*t, "COD_STRIB", Valor(std::string("060")));
    } else if (!p) {
      // Marked as existing but not stored: there is nothing to update. ValidarItens refuses such
      // an item earlier, though the product may have gone since.
      continue;
    }
    // From here on, new and existing products are treated alike, so an existing one has these
    // fields replaced by the invoice's. When two lines share a destination, the later line wins.
    Copiar(m.produtos, *p, "REFERENCIA", "varCProd");
    Copiar(m.produtos, *p, "UNIDADE", "varUCom");
    Copiar(m.produtos, *p, "NCM", "varNCM");
    Copiar(m.produtos, *p, "FC", "FatorConversao");
    Copiar(m.produtos, *p, "EAN", "varCEAN");
    m.produtos.Definir(*p, "FORNECEDOR", Valor(fornecedorCodigo_));
    // Answers are matched to lines by position, and a line beyond the end of respostas_ keeps the
    // invoice's values. They are applied last so that they override what was copied above.
    if (linha < respostas_.size()) {
      Aplicar(m.produtos, *p, respostas_[linha].produto);
      if (t) Aplicar(m.trib, *t, respostas_[linha].trib);
    }
  }

  // The staging showed the new products' codes as the counter would give
  // them; they are taken here, under the booking lock.
  if (S(dm_.Parametros, "CODF_PROD") == "Sequenc") AvancarContador("PRD", dm_.TabelaMestre, codigosNovos, 6);

  // The new tax rows go in now: the costs below read them. One the store
  // refuses is dropped and the booking goes on.
  std::vector<const app::Registro*> gravados;
  // The addresses are gathered after the loop, when tribNovos no longer grows.
  std::vector<const app::Registro*> todos;
  for (const auto& t : m.tribNovos) todos.push_back(&t);
  try {
    m.trib.Incluir(todos);
    gravados = todos;
  } catch (const std::exception&) {
    // The single call failed, so each row is tried alone and only those accepted reach gravados.
    for (const auto* t : todos) {
      try {
        m.trib.Incluir({t});
        gravados.push_back(t);
      } catch (const std::exception&) {
      }
    }
  }
  // Only rows the store accepted supply a rate; a refused one adds none.
  for (const auto* t : gravados) m.percIcm.emplace(m.S(m.trib, *t, "COD_PROD"), m.F(m.trib, *t, "PERC_ICM"));
}

// Two tests, both read-only: first the access keys, then number, series and supplier among the
// purchases, which also finds a purchase that has no key recorded. The second test looks at the
// first staged row only.
bool LancamentoNota::JaLancada(app::TDm& dm, const std::vector<std::string>& chaves) {
  for (const std::string& chave : chaves) {
    if (NotaImportada(dm.conexao(), chave)) return true;
  }
  auto& r = dm.ResultadoXML;
  r.First();
  // Null when no supplier has this CNPJ; the purchases are then not searched and the answer is
  // false.
  const Valor fornecedor = dm.Fornecedores.Lookup("CGC", {Valor(FormatarCNPJ(S(r, "varCNPJCPF")))}, "CODIGO");
  return !fornecedor.Nulo() &&
         !dm.Compras
              .Lookup("NRO_NOTA;SER_NOTA;COD_FORNEC",
                      {Valor(NumeroNotaCompra(S(r, "varnNF"))), Valor("NFE"), fornecedor}, "NRO_NOTA")
              .Nulo();
}

// False means a key was already recorded. Keys stored earlier in the loop are not removed here, so
// the caller must roll back, as Importar does by not confirming. Any other store error passes
// through.
bool LancamentoNota::RegistrarChaves(const std::string& numero) {
  const nfe::DataHora agora = entrada_.relogio();
  for (const std::string& chave : entrada_.chaves) {
    // An invoice without an access key has nothing to record here; JaLancada can still find it by
    // its number.
    if (chave.empty()) continue;
    try {
      RegistrarNotaImportada(dm_.conexao(), {chave, numero, "NFE", fornecedorCodigo_, agora, entrada_.usuario});
    } catch (const app::ErroChaveDuplicada&) {
      // Another workstation that books without the lock got there first.
      return false;
    }
  }
  return true;
}

// Called after the rollback. Pending rows are dropped first, so that no half-filled row is left
// when the second pass reads the tables again and clears out rows the rollback undid.
void LancamentoNota::RecomporAposFalha() {
  for (ConjuntoDados* d :
       {static_cast<ConjuntoDados*>(&dm_.Log), static_cast<ConjuntoDados*>(&dm_.Fornecedores),
        static_cast<ConjuntoDados*>(&dm_.Compras), static_cast<ConjuntoDados*>(&dm_.ComprasItem),
        static_cast<ConjuntoDados*>(&dm_.Trib), static_cast<ConjuntoDados*>(&dm_.MvtoProduto),
        static_cast<ConjuntoDados*>(&dm_.Produtos), static_cast<ConjuntoDados*>(&dm_.ContasPagar)})
    Descartar(*d);
  // TabelaMestre appears only in this pass, as the counter functions cancel their own failed
  // posts.
  for (app::Tabela* t : {&dm_.Log, &dm_.Fornecedores, &dm_.TabelaMestre, &dm_.Trib, &dm_.Compras, &dm_.ComprasItem,
                         &dm_.Produtos, &dm_.MvtoProduto, &dm_.ContasPagar}) {
    // Caught per table, so one that cannot be read does not keep the others from being refreshed.
    try {
      if (t->Active()) t->Refresh();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace importacao
