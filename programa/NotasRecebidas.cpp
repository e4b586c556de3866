#include "programa/NotasRecebidas.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QSysInfo>
#include <QTimer>

#include "app/Consulta.h"
#include "dfe/EventosConclusivos.h"
#include "dfe/FilaEventos.h"
#include "dfe/NotasRecebidas.h"
#include "dfe/Pendencias.h"
#include "dfe/ui/TFrmConfiguracaoDFe.h"
#include "dfe/ui/TFrmNotasRecebidas.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "lote/ImportacaoProntas.h"
#include "nfe/Erro.h"
#include "nfe/TextoXML.h"
#include "programa/Confirmacao.h"
#include "programa/NotasLancadas.h"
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

// The environment, then this workstation's stored settings.
const std::function<const char*(const char*)>& Ambiente() {
  static const auto ambiente = dfe::ui::AmbienteComPreferencias(&LerVariavel);
  return ambiente;
}

// The settings without a window: null when they are wrong (the window
// says why when it opens).
const dfe::Configuracao* Config(Ligacao& l) {
  if (l.logica) return &l.logica->Config();
  if (!l.configuracao) {
    std::vector<std::string> argumentos;
    for (const QString& a : QApplication::arguments()) argumentos.push_back(a.toStdString());
    try {
      l.configuracao = std::make_shared<const dfe::Configuracao>(dfe::LerConfiguracao(argumentos, Ambiente()));
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return l.configuracao.get();
}

bool Preparar(Ligacao& l, QWidget* dono) {
  l.dono = dono;
  if (l.logica) return true;
  if (!l.configuracao) {
    std::vector<std::string> argumentos;
    for (const QString& a : QApplication::arguments()) argumentos.push_back(a.toStdString());
    try {
      l.configuracao = std::make_shared<const dfe::Configuracao>(dfe::LerConfiguracao(argumentos, Ambiente()));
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
      Ambiente());
  return true;
}

// The invoice written by Importar, read back for the import window.
importacao::ui::TFrmImportaXML::ResultadoPortal Entregar(Ligacao& l, QWidget* dono) {
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  if (!l.entregue) return r;
  try {
    r.texto = nfe::LerBytes(l.entregue->caminho);
  } catch (const std::exception& e) {
    ui::CaixaErro(dono, std::string("A nota foi gravada, mas não pôde ser lida de volta: ") + e.what());
    l.entregue.reset();
    return r;
  }
  r.gerou = true;
  r.caminho = l.entregue->caminho;
  r.origem = std::string(importacao::kOrigemNotasRecebidas);
  return r;
}

// "Recuperar XML" with the certificate: the key asked, checked, fetched
// with consChNFe, and a complete invoice handed to the import.
importacao::ui::TFrmImportaXML::ResultadoPortal RecuperarPelaChave(Ligacao& l, QWidget* dono) {
  importacao::ui::TFrmImportaXML::ResultadoPortal r;
  if (!Preparar(l, dono)) return r;
  const auto digitada = dfe::ui::PedirChave(dono);
  if (!digitada) return r;
  dfe::EventosConclusivos conclusivos(*l.logica);
  dfe::EventosConclusivos::RespostaChave busca;
  try {
    busca = conclusivos.BuscarChave(*digitada, QSysInfo::machineHostName().toStdString());
  } catch (const std::exception& e) {
    ui::CaixaErro(dono, std::string("Consulta pela chave não feita. ") + e.what());
    return r;
  }
  if (!busca.completa) {
    (busca.resposta.ok ? ui::CaixaAviso : ui::CaixaErro)(dono, busca.resposta.mensagem);
    return r;
  }
  try {
    l.entregue = l.logica->Importar(busca.chave);
  } catch (const std::exception& e) {
    ui::CaixaAviso(dono, e.what());
    return r;
  }
  return Entregar(l, dono);
}

// Cancellations after booking nobody marked as seen yet, told over the
// import window as it opens.
void AvisarCanceladas(Ligacao& l, QWidget* janela) {
  const dfe::Configuracao* cfg = Config(l);
  std::vector<std::string> cnpjs;
  try {
    if (cfg && !cfg->cnpj.empty()) cnpjs.push_back(cfg->cnpj);
    else if (l.conexao.ExisteTabela("DFE_DOCUMENTO")) {
      app::Consulta q(l.conexao);
      q.SetSQL("SELECT DISTINCT CNPJ FROM DFE_DOCUMENTO");
      q.Open();
      for (; !q.Eof(); q.Next()) cnpjs.push_back(q.FieldByName("CNPJ").AsString());
    }
    for (const auto& cnpj : cnpjs)
      for (const auto& c : dfe::CanceladasAposLancamento(l.conexao, cnpj, true)) {
        const std::string texto = "A nota " + c.numero + " de " + c.emitente +
                                  " foi cancelada pelo emitente depois de lançada (compra " + c.compra +
                                  "). O estoque e as contas a pagar da compra não foram alterados: confira-os.\n\n"
                                  "Marcar este aviso como visto? (Não: ele aparece de novo na próxima abertura.)";
        if (ui::CaixaPergunta(janela, texto))
          dfe::MarcarCancelamentoVisto(l.conexao, cnpj, c.chave, qEnvironmentVariable("USER").toStdString(),
                                       dfe::AgoraUtc());
      }
  } catch (const std::exception& e) {
    ui::CaixaErro(janela, std::string("Não foi possível ler os avisos de notas canceladas após o lançamento (") +
                              e.what() + ").");
  }
}

// "Importar prontas": every complete invoice of the inbox through the
// unattended road, with the hooks of a booking from this window. The
// import window's staging is the connection's, so the window starts over
// empty afterwards.
std::string ImportarProntas(Ligacao& l, importacao::ui::TFrmImportaXML& janela) {
  const dfe::Configuracao* cfg = Config(l);
  const bool confirmar = !cfg || cfg->confirmarAoLancar;
  std::string texto;
  lote::Totais totais;
  {
    app::TDm dm(l.conexao);
    lote::ImportadorProntas importador(dm, janela.Logica().Usuario());
    importador.DefinirConferenciaAssinatura(janela.Logica().conferirAssinatura);
    importador.AdicionarGancho(GanchoGuardarXml());
    importador.AdicionarGancho(lote::GanchoNotasRecebidas());
    importador.AdicionarGancho(GanchoConfirmacao([confirmar] { return confirmar; }));
    for (auto& n : lote::NotasCompletasDaCaixa(l.conexao))
      for (const auto& p :
           importador.ImportarTexto(std::move(n.xml), n.chave, std::string(importacao::kOrigemNotasRecebidas))) {
        totais.Somar(p);
        texto += p.Linha(l.conexao.Localidade()) + "\n";
      }
  }
  janela.Logica().AoMostrar();
  janela.Logica().Escolher(std::nullopt);
  texto += totais.Texto();
  if (totais.lancadas && cfg && !cfg->certificado.empty() && confirmar && Preparar(l, l.dono)) {
    const std::string m = EnviarConfirmacoes(l.conexao, [&l]() -> dfe::ClienteDFe* { return l.logica->Cliente(); });
    if (!m.empty()) texto += "\n" + m;
  }
  return texto;
}

}  // namespace

void LigarNotasRecebidas(importacao::ui::TFrmImportaXML& janela, app::Conexao& conexao,
                         std::shared_ptr<const dfe::Configuracao> configuracao, std::string pasta) {
  auto ligacao = std::make_shared<Ligacao>(Ligacao{conexao, std::move(configuracao), std::move(pasta), nullptr, nullptr, {}});
  janela.DefinirNotasRecebidas([ligacao, &janela](QWidget* dono) {
    importacao::ui::TFrmImportaXML::ResultadoPortal r;
    if (!Preparar(*ligacao, dono)) return r;
    app::Conexao& conexao = ligacao->conexao;
    ligacao->entregue = dfe::ui::AbrirNotasRecebidas(
        dono, *ligacao->logica, [&conexao](QWidget* pai) { AbrirNotasLancadas(pai, conexao); },
        [ligacao, &janela] { return ImportarProntas(*ligacao, janela); });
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
  // With a certificate, "Recuperar XML" fetches by key; the portal window
  // stays the way without one.
  if (const dfe::Configuracao* cfg = Config(*ligacao); cfg && !cfg->certificado.empty())
    janela.DefinirPortal([ligacao](QWidget* dono) { return RecuperarPelaChave(*ligacao, dono); });
  QTimer::singleShot(0, &janela, [ligacao, &janela] { AvisarCanceladas(*ligacao, &janela); });
  // Confirmação da Operação: queued with the booking, sent once it committed
  // (a booking rolled back left nothing in the queue to send).
  try {
    dfe::GarantirTabelasManifestacao(conexao);
  } catch (const std::exception&) {
    // The hook then fails with its own message and books nothing.
  }
  janela.Logica().AdicionarGancho(GanchoConfirmacao([ligacao] {
    const dfe::Configuracao* cfg = Config(*ligacao);
    return !cfg || cfg->confirmarAoLancar;
  }));
  janela.Logica().AdicionarGancho([ligacao](app::Conexao&, const importacao::ResumoLancamento&) {
    const dfe::Configuracao* cfg = Config(*ligacao);
    if (!cfg || cfg->certificado.empty() || !cfg->confirmarAoLancar) return;
    // After the commit, over whichever window is then shown (the booking's
    // may have closed).
    QTimer::singleShot(0, qApp, [ligacao] {
      if (!Preparar(*ligacao, QApplication::activeWindow())) return;
      const std::string m = EnviarConfirmacoes(ligacao->conexao, [ligacao]() -> dfe::ClienteDFe* {
        return ligacao->logica->Cliente();
      });
      // Only what needs the operator: a refusal or a failure.
      if (!m.empty() && m.find('\n') != std::string::npos)
        ui::CaixaAviso(QApplication::activeWindow(), m);
    });
  });
}

}  // namespace programa
