#include "programa/NotasRecebidas.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>

#include "dfe/NotasRecebidas.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "nfe/Erro.h"
#include "nfe/TextoXML.h"
#include "ui/Caixas.h"

namespace programa {
namespace {

struct Ligacao {
  app::Conexao& conexao;
  std::shared_ptr<const dfe::Configuracao> configuracao;
  std::string pasta;
  std::unique_ptr<dfe::NotasRecebidas> logica;
  QWidget* dono = nullptr;
  // The invoice handed over last (its key is matched against what a booking
  // stored).
  std::optional<dfe::NotasRecebidas::Entrega> entregue;
};

const char* LerVariavel(const char* nome) { return std::getenv(nome); }

bool Preparar(Ligacao& l, QWidget* dono) {
  l.dono = dono;
  if (l.logica) return true;
  if (!l.configuracao) {
    std::vector<std::string> argumentos;
    for (const QString& a : QApplication::arguments()) argumentos.push_back(a.toStdString());
    try {
      l.configuracao = std::make_shared<const dfe::Configuracao>(dfe::LerConfiguracao(argumentos, &LerVariavel));
    } catch (const std::exception& e) {
      ui::CaixaErro(dono, std::string("Configuração das notas recebidas inválida: ") + e.what());
      return false;
    }
  }
  l.logica = std::make_unique<dfe::NotasRecebidas>(
      l.conexao, *l.configuracao, l.pasta.empty() ? std::string("XML Compras") : l.pasta,
      // Over the window that needs it (the DF-e window, when open).
      [&l] {
        QWidget* pai = QApplication::activeModalWidget();
        return dfe::ui::PedirSenhaCertificado(pai ? pai : l.dono);
      },
      &LerVariavel);
  return true;
}

}  // namespace

void LigarNotasRecebidas(importacao::ui::TFrmImportaXML& janela, app::Conexao& conexao,
                         std::shared_ptr<const dfe::Configuracao> configuracao, std::string pasta) {
  auto ligacao = std::make_shared<Ligacao>(Ligacao{conexao, std::move(configuracao), std::move(pasta), nullptr, nullptr, {}});
  janela.DefinirNotasRecebidas([ligacao](QWidget* dono) {
    importacao::ui::TFrmImportaXML::ResultadoPortal r;
    if (!Preparar(*ligacao, dono)) return r;
    ligacao->entregue = dfe::ui::AbrirNotasRecebidas(dono, *ligacao->logica);
    if (!ligacao->entregue) return r;
    // The text goes to the import as it is; the file stays as the archive copy.
    try {
      r.texto = nfe::LerBytes(ligacao->entregue->caminho);
    } catch (const std::exception& e) {
      ui::CaixaErro(dono, std::string("A nota foi gravada, mas não pôde ser lida de volta: ") + e.what());
      ligacao->entregue.reset();
      return r;
    }
    r.gerou = true;
    r.caminho = ligacao->entregue->caminho;
    r.origem = std::string(importacao::kOrigemNotasRecebidas);
    return r;
  });
  // The invoice handed over is marked booked in the DF-e tables inside the
  // booking's transaction: both commit, or neither.
  janela.Logica().AdicionarGancho([ligacao](app::Conexao&, const importacao::ResumoLancamento& resumo) {
    const auto& entregue = ligacao->entregue;
    if (!entregue || !ligacao->logica) return;
    if (std::find(resumo.chaves.begin(), resumo.chaves.end(), entregue->chave) == resumo.chaves.end()) return;
    try {
      ligacao->logica->MarcarLancada(entregue->chave);
    } catch (const std::exception& e) {
      throw nfe::Erro(std::string("Não foi possível marcar a nota como lançada nas notas recebidas; nada foi "
                                  "lançado. Pressione Importar de novo (") +
                      e.what() + ").");
    }
  });
}

}  // namespace programa
