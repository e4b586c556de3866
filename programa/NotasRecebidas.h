#pragma once
// "Notas Recebidas" of the import window: the DF-e window, its chosen
// invoice handed to the import as the portal's is, and the invoice marked
// booked in the DF-e tables inside the booking's own transaction, with its
// Confirmação da Operação queued there too (programa/Confirmacao.h) and sent
// after the commit. With a certificate configured, "Recuperar XML" fetches
// an invoice by its key instead of opening the portal; and invoices
// cancelled after their booking are told as the window opens until someone
// marks them as seen. The two windows do not know each other; the program
// joins them here.

#include <memory>
#include <string>

#include "dfe/Configuracao.h"
#include "import/ui/TFrmImportaXML.h"

namespace app {
class Conexao;
}

namespace programa {

// Sets the import window's "Notas Recebidas" over `conexao` (both must
// outlive the window's use of it). Without `configuracao` the DF-e settings
// come from the program's arguments and environment when the window first
// opens (a bad setting is shown in an error box and the window does not
// open). The invoices go to `pasta` ("" = "XML Compras" in the working
// folder). The certificate, once opened, stays open for the session, so the
// password is asked once.
void LigarNotasRecebidas(importacao::ui::TFrmImportaXML& janela, app::Conexao& conexao,
                         std::shared_ptr<const dfe::Configuracao> configuracao = nullptr, std::string pasta = {});

}  // namespace programa
