#include "programa/NotasRecebidas.h"

#include <cstdlib>

#include <QApplication>
#include <QPushButton>

#include "dfe/NotasRecebidas.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "import/JanelaImportacao.h"
#include "ui/Caixas.h"

namespace programa {
namespace {

struct Ligacao {
  app::Conexao& conexao;
  std::shared_ptr<const dfe::Configuracao> configuracao;
  std::string pasta;
  std::unique_ptr<dfe::NotasRecebidas> logica;
  QWidget* dono = nullptr;
  // The invoice handed over last, until the import books it or another file
  // takes its place.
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
    if (ligacao->entregue) {
      r.gerou = true;
      r.caminho = ligacao->entregue->caminho;
    }
    return r;
  });
  // Runs after the window's own "Importar": the logic closes the window only
  // when it booked the invoice, and the file field tells which one it was.
  QObject::connect(janela.cxButton3(), &QPushButton::clicked, &janela, [ligacao, &janela] {
    auto& entregue = ligacao->entregue;
    if (!entregue || !ligacao->logica || !janela.Logica().Fechada()) return;
    if (janela.Logica().arquivo == entregue->caminho) {
      try {
        ligacao->logica->MarcarLancada(entregue->chave);
      } catch (const std::exception& e) {
        ui::CaixaAviso(&janela, std::string("A nota foi importada, mas não foi possível marcá-la como lançada nas "
                                            "notas recebidas (") + e.what() + ").");
      }
    }
    entregue.reset();
  });
}

}  // namespace programa
