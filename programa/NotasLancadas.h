#pragma once
// What the program joins around every booking: the invoice's own signature
// checked before it is staged, its XML kept inside the booking's
// transaction, and "Notas Lançadas" (every invoice booked, with its DF-e
// state when the distribution knows it) opened from the import window and
// from the DF-e inbox. The import, the kept invoices and the DF-e tables do
// not know each other; they meet here.

#include <optional>
#include <string>
#include <string_view>

#include "import/ResumoLancamento.h"
#include "import/Verificacao.h"

class QWidget;

namespace app {
class Conexao;
}
namespace importacao {
class JanelaImportacao;
namespace ui {
class TFrmImportaXML;
}
}  // namespace importacao

namespace programa {

// Why the signature of `documento` (one decoded NF-e, as the import reads
// it) does not hold, for the import's question; nothing when it holds. An
// invoice rebuilt from the portal's page is not checked: the page never
// shows the signature, so such a file can never carry one (its protocol is
// asked about as usual).
std::optional<importacao::FalhaAssinatura> ConferirAssinatura(std::string_view documento, std::string_view origem);

// The hook that keeps the booked invoice's bytes (lancadas::Guardar).
importacao::GanchoLancamento GanchoGuardarXml();

// Sets all of the above on `janela` over `conexao` (which must outlive it):
// brings the kept invoices' table to this program's version first (outside
// any transaction; a failure is told when a booking needs the table, which
// it then refuses), checks signatures, keeps every booking's XML, and makes
// "Notas Lançadas" open from the window.
void LigarNotasLancadas(importacao::ui::TFrmImportaXML& janela, app::Conexao& conexao);

// "Notas Lançadas" over `dono`, modal, with the DF-e state read from the
// distribution's tables.
void AbrirNotasLancadas(QWidget* dono, app::Conexao& conexao);

}  // namespace programa
