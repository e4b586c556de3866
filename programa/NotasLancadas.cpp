/*
 * Wires the import window to the signature check, the XML keeping and the booked invoices' list. A
 * failed table preparation does not stop the wiring: its message travels into the booking hook.
 */
#include "programa/NotasLancadas.h"

#include <memory>

#include "app/Conexao.h"
#include "app/VersaoTabelas.h"
#include "dfe/Repositorio.h"
#include "import/JanelaImportacao.h"
#include "import/LeituraNotas.h"
#include "import/ui/TFrmImportaXML.h"
#include "lancadas/JanelaNotasLancadas.h"
#include "lancadas/NotasLancadas.h"
#include "lancadas/ui/TFrmNotasLancadas.h"
#include "nfe/Erro.h"

namespace programa {

void LigarNotasLancadas(importacao::ui::TFrmImportaXML& janela, app::Conexao& conexao) {
  std::string falha;
  try {
    app::AtualizarTabelas(conexao, lancadas::GrupoNotasLancadas());
  } catch (const std::exception& e) {
    // Kept as text because the hook runs long after this handler; empty means the table is ready.
    falha = e.what();
  }
  janela.Logica().conferirAssinatura = &ConferirAssinatura;
  janela.Logica().AdicionarGancho([falha, guardar = GanchoGuardarXml()](app::Conexao& c,
                                                                     const importacao::ResumoLancamento& r) {
    if (!falha.empty())
      throw nfe::Erro("A tabela das notas lançadas não pôde ser preparada, e sem ela nenhuma nota é lançada (" +
                      falha + ").");
    guardar(c, r);
  });
  janela.DefinirNotasLancadas([&conexao](QWidget* dono) { AbrirNotasLancadas(dono, conexao); });
}

void AbrirNotasLancadas(QWidget* dono, app::Conexao& conexao) {
  lancadas::JanelaNotasLancadas logica(conexao, [&conexao](const std::vector<std::string>& chaves) {
    std::map<std::string, std::string> r;
    // Any state but Cancelada becomes "Confirmada". A key Situacoes does not return gets no entry:
    // three asked and two returned leave two in the map.
    for (const auto& [chave, s] : dfe::Repositorio(conexao).Situacoes(chaves))
      r[chave] = s == dfe::Situacao::Cancelada ? "Cancelada" : "Confirmada";
    return r;
  });
  lancadas::ui::AbrirNotasLancadas(dono, logica);
}

}  // namespace programa
