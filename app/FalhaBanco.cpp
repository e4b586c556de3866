/*
 * Turns an exception from the database into a sentence for the operator. ClassificarFalha picks a
 * FalhaBanco, first by exception type and then by searching the engine's text, TextoDa supplies
 * the fact and the advice for it, and MensagemFalhaBanco joins these with the caller's words and
 * the engine's own text. MensagemFalhaLancamento sits on top for postings and also words errors
 * that are no known database failure. Nothing is stored between calls, apart from constant tables
 * and texts.
 */
#include "app/FalhaBanco.h"

#include "app/Conexao.h"
#include "nfe/Texto.h"

namespace app {

namespace {

struct Sinal {
  // The search runs over a lower-cased copy of the message, so a capital letter here would keep
  // the entry from ever matching.
  const char* trecho;  // lower case
  FalhaBanco falha;
};

// Order matters: "could not write block ...: No space left on device" is a
// full disk before it is a disk error; "not a database" before "unable to open".
constexpr Sinal kSinais[] = {
    // SQLite
    {"database or disk is full", FalhaBanco::DiscoCheio},
    {"no space left on device", FalhaBanco::DiscoCheio},
    {"disk quota exceeded", FalhaBanco::DiscoCheio},
    {"could not extend file", FalhaBanco::DiscoCheio},
    {"disk i/o error", FalhaBanco::ErroDeDisco},
    {"input/output error", FalhaBanco::ErroDeDisco},
    {"could not read block", FalhaBanco::ErroDeDisco},
    {"could not write block", FalhaBanco::ErroDeDisco},
    {"could not fsync", FalhaBanco::ErroDeDisco},
    {"database disk image is malformed", FalhaBanco::Danificado},
    {"file is not a database", FalhaBanco::Danificado},
    {"invalid page in block", FalhaBanco::Danificado},
    {"could not access status of transaction", FalhaBanco::Danificado},
    {"contains unexpected zero page", FalhaBanco::Danificado},
    {"database is locked", FalhaBanco::Ocupado},
    {"database table is locked", FalhaBanco::Ocupado},
    {"database schema is locked", FalhaBanco::Ocupado},
    {"could not obtain lock", FalhaBanco::Ocupado},
    {"lock timeout", FalhaBanco::Ocupado},
    {"deadlock detected", FalhaBanco::Ocupado},
    {"could not serialize access", FalhaBanco::Ocupado},
    {"server closed the connection", FalhaBanco::ConexaoPerdida},
    {"terminating connection", FalhaBanco::ConexaoPerdida},
    {"no connection to the server", FalhaBanco::ConexaoPerdida},
    {"connection to server was lost", FalhaBanco::ConexaoPerdida},
    {"could not send data to server", FalhaBanco::ConexaoPerdida},
    {"could not receive data from server", FalhaBanco::ConexaoPerdida},
    {"ssl syscall error", FalhaBanco::ConexaoPerdida},
    {"the database system is shutting down", FalhaBanco::ConexaoPerdida},
    {"the database system is in recovery mode", FalhaBanco::ConexaoPerdida},
    {"attempt to write a readonly database", FalhaBanco::SemPermissao},
    {"read-only transaction", FalhaBanco::SemPermissao},
    {"access permission denied", FalhaBanco::SemPermissao},
    {"permission denied", FalhaBanco::SemPermissao},
    {"must be owner of", FalhaBanco::SemPermissao},
    {"unable to open database file", FalhaBanco::SemPermissao},
};

// What happened and what to do about it, for each failure.
struct Texto {
  const char* fato;
  // An empty string is a third case, distinct from nullptr: there is no advice of its own, and the
  // caller's next step follows the fact directly.
  const char* acao;  // nullptr: nothing the operator can do but the backup
};

Texto TextoDa(FalhaBanco falha) {
  switch (falha) {
    case FalhaBanco::DiscoCheio:
      return {"O disco do banco de dados está cheio", "libere espaço"};
    case FalhaBanco::ErroDeDisco:
      return {"O disco do banco de dados falhou ao ler ou gravar (erro de entrada e saída)",
              "confira o disco com quem cuida do computador"};
    case FalhaBanco::Ocupado:
      return {"O banco de dados ficou ocupado por outra estação por tempo demais", "espere a outra estação terminar"};
    case FalhaBanco::ConexaoPerdida:
      return {"A conexão com o servidor do banco de dados caiu", "confira se o servidor e a rede estão no ar"};
    case FalhaBanco::SemPermissao:
      return {"Sem permissão para gravar no banco de dados",
              "peça acesso de gravação ao banco (o arquivo e a pasta dele, ou o usuário do servidor)"};
    case FalhaBanco::Danificado:
      return {"O banco de dados está danificado", nullptr};
    case FalhaBanco::RegistroAlterado:
      return {"Outra estação alterou, ao mesmo tempo, um registro que esta operação também altera", ""};
    case FalhaBanco::ChaveDuplicada:
      return {"Outra estação gravou, ao mesmo tempo, um registro que esta operação também grava", ""};
    // Leaves the switch for the null pair below; a null fato is how MensagemFalhaBanco learns that
    // it has nothing to say.
    case FalhaBanco::Outra:
      break;
  }
  return {nullptr, nullptr};
}

}  // namespace

// The first entry of kSinais found anywhere in the text wins, so a new entry that overlaps another
// must go above it to take precedence. Empty or unknown text gives Outra.
FalhaBanco ClassificarTextoDoMotor(std::string_view texto) {
  const std::string m = nfe::texto::Minusculas(texto);
  for (const auto& s : kSinais)
    if (m.find(s.trecho) != std::string::npos) return s.falha;
  return FalhaBanco::Outra;
}

// The store's own exception types decide before the wording does, so their messages can change
// without altering the result.
FalhaBanco ClassificarFalha(const std::exception& e) {
  if (dynamic_cast<const ErroRegistroAlterado*>(&e)) return FalhaBanco::RegistroAlterado;
  if (dynamic_cast<const ErroChaveDuplicada*>(&e)) return FalhaBanco::ChaveDuplicada;
  if (dynamic_cast<const ErroBancoOcupado*>(&e)) return FalhaBanco::Ocupado;
  return ClassificarTextoDoMotor(e.what());
}

std::string TextoNumaLinha(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (const char c : texto) {
    const char t = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    // Skips a blank at the start or after another blank, so "a\r\n\tb" becomes "a b"; the empty
    // test also keeps back() off an empty string.
    if (t == ' ' && (r.empty() || r.back() == ' ')) continue;
    r += t;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Returns nullopt for Outra, leaving the wording to the caller. With a full disk, `depois` "tente
// de novo" and `resultado` "Nada foi salvo." it gives "O disco do banco de dados está cheio:
// libere espaço e tente de novo. Nada foi salvo. (...)", the engine's text in the parentheses.
std::optional<std::string> MensagemFalhaBanco(const std::exception& e, std::string_view depois,
                                              std::string_view resultado) {
  const FalhaBanco falha = ClassificarFalha(e);
  const Texto t = TextoDa(falha);
  if (!t.fato) return std::nullopt;
  std::string m = t.fato;
  // The null test must come before *t.acao is read. `depois` is left out on this path, while
  // `resultado` and the engine's text are still added.
  if (!t.acao) {
    // Trying again cannot help a damaged file.
    m += ": restaure a última cópia de segurança antes de continuar.";
  } else if (*t.acao) {
    m += ": " + std::string(t.acao);
    if (!depois.empty()) m += " e " + std::string(depois);
    m += '.';
  } else {
    m += depois.empty() ? "." : ": " + std::string(depois) + ".";
  }
  if (!resultado.empty()) m += " " + std::string(resultado);
  const std::string motor = TextoNumaLinha(e.what());
  if (!motor.empty()) m += " (" + motor + ")";
  return m;
}

std::string MensagemFalhaLancamento(const std::exception& e) {
  static constexpr std::string_view kNada = "Nada foi lançado.";
  if (auto m = MensagemFalhaBanco(e, "pressione Importar de novo", kNada)) return *m;
  std::string texto = e.what();
  // Searched without its first letter so that "Nada" and "nada" both match; such a text already
  // states the outcome and is returned unchanged.
  if (texto.find("ada foi lançado") != std::string::npos) return texto;
  // Closes the sentence before another is added: "Falha X" becomes "Falha X. Nada foi lançado.",
  // and an empty text yields kNada alone.
  if (!texto.empty() && texto.back() != '.' && texto.back() != '!' && texto.back() != '?') texto += '.';
  return texto.empty() ? std::string(kNada) : texto + " " + std::string(kNada);
}

}  // namespace app
