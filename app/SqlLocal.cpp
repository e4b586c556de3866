/*
 * Turns one SQL statement with Paradox-style table names and column types into text for PostgreSQL
 * or SQLite, and reports its kind, its parameters and, where it can tell, the table and columns
 * they are stored in. The text is cut into tokens, the token list is edited in place, and the
 * result is joined back. Spaces and comments remain as tokens, so whatever is not translated comes
 * out as it was written. Syntax is examined through a list of positions of the significant tokens,
 * which has to be rebuilt after tokens are erased. Malformed text raises nfe::Erro.
 */
#include "app/SqlLocal.h"

#include "nfe/Erro.h"
#include "nfe/Texto.h"

namespace app {
namespace {

// Literals, quoted names and comments are whole tokens, so a ";", "?" or ":x" inside them is never
// taken for syntax.
enum class Tk { Espaco, Comentario, Palavra, IdentAspas, Texto, Numero, Parametro, Interrogacao, Simbolo };

struct Token {
  Tk tipo;
  std::string texto;  // as written; for IdentAspas and Parametro the bare name
};

// Bytes from 0x80 up count as letters, which keeps accented UTF-8 names in one word.
bool Letra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
using nfe::texto::Digito;
using nfe::texto::Minusculas;

// Each branch consumes at least one byte, so the loop ends. The order of the tests matters:
// comments come before single symbols, and "::" before ":name". "x=:Cod" gives Palavra "x",
// Simbolo "=" and Parametro "Cod".
std::vector<Token> Separar(std::string_view s) {
  std::vector<Token> r;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t ini = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
      r.push_back({Tk::Espaco, std::string(s.substr(ini, i - ini))});
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      r.push_back({Tk::Comentario, std::string(s.substr(ini, i - ini))});
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const auto fim = s.find("*/", i + 2);
      if (fim == std::string_view::npos) throw nfe::Erro("Texto SQL inválido: comentário sem fechamento.");
      i = fim + 2;
      r.push_back({Tk::Comentario, std::string(s.substr(ini, i - ini))});
    } else if (c == '\'') {
      ++i;
      while (true) {
        if (i >= s.size()) throw nfe::Erro("Texto SQL inválido: aspas sem fechamento.");
        if (s[i] == '\'') {
          // A doubled quote is part of the text: 'D''Ávila' is one token and keeps both quotes for
          // the output.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      r.push_back({Tk::Texto, std::string(s.substr(ini, i - ini))});
    } else if (c == '"') {
      std::string nome;
      ++i;
      while (true) {
        if (i >= s.size()) throw nfe::Erro("Texto SQL inválido: aspas sem fechamento.");
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            // Here the doubled quote is reduced to one, since the token holds the bare name;
            // IdentificadorSql doubles it again on output.
            nome += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        nome += s[i++];
      }
      r.push_back({Tk::IdentAspas, nome});
    } else if (Letra(c)) {
      while (i < s.size() && (Letra(static_cast<unsigned char>(s[i])) || Digito(s[i]) ||
                              s[i] == '$'))
        ++i;
      r.push_back({Tk::Palavra, std::string(s.substr(ini, i - ini))});
    } else if (Digito(s[i])) {
      // Letters are taken too, so 1e5 is one token.
      while (i < s.size() && (Letra(static_cast<unsigned char>(s[i])) || Digito(s[i]) ||
                              s[i] == '.'))
        ++i;
      r.push_back({Tk::Numero, std::string(s.substr(ini, i - ini))});
    } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      // The PostgreSQL cast is read whole; otherwise "x::text" would yield a parameter named
      // "text".
      i += 2;
      r.push_back({Tk::Simbolo, "::"});
    } else if (c == ':' && i + 1 < s.size() && Letra(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      while (i < s.size() && (Letra(static_cast<unsigned char>(s[i])) || Digito(s[i])))
        ++i;
      r.push_back({Tk::Parametro, std::string(s.substr(ini + 1, i - ini - 1))});
    } else if (c == '?') {
      ++i;
      r.push_back({Tk::Interrogacao, "?"});
    } else {
      ++i;
      // Operators such as ">=" become two tokens, which join back unchanged because no space is
      // added between tokens.
      r.push_back({Tk::Simbolo, std::string(1, static_cast<char>(c))});
    }
  }
  return r;
}

bool Significativo(const Token& t) { return t.tipo != Tk::Espaco && t.tipo != Tk::Comentario; }
// `palavra` must be given in lower case. A quoted identifier never matches, so a column named
// "select" is not taken for the keyword.
bool Eh(const Token& t, std::string_view palavra) { return t.tipo == Tk::Palavra && Minusculas(t.texto) == palavra; }
bool EhSimbolo(const Token& t, std::string_view s) { return t.tipo == Tk::Simbolo && t.texto == s; }
bool EhNome(const Token& t) { return t.tipo == Tk::Palavra || t.tipo == Tk::IdentAspas; }

bool TerminaEmDb(const std::string& nome) {
  // The size test keeps a bare ".db" from being cut down to an empty name.
  return nome.size() > 3 && Minusculas(nome.substr(nome.size() - 3)) == ".db";
}

// Positions of the significant tokens.
std::vector<std::size_t> Indices(const std::vector<Token>& t) {
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (Significativo(t[i])) r.push_back(i);
  return r;
}

// Splits the significant tokens between positions [ini, fim) of `idx` at
// commas of depth zero.
std::vector<std::pair<std::size_t, std::size_t>> PartesPorVirgula(const std::vector<Token>& t,
                                                                  const std::vector<std::size_t>& idx,
                                                                  std::size_t ini, std::size_t fim) {
  std::vector<std::pair<std::size_t, std::size_t>> r;
  int prof = 0;
  std::size_t comeco = ini;
  for (std::size_t k = ini; k < fim; ++k) {
    const Token& tk = t[idx[k]];
    // Commas inside parentheses do not split: "a NUMERIC(8,2), b INTEGER" gives two parts, not
    // three.
    if (EhSimbolo(tk, "(")) ++prof;
    else if (EhSimbolo(tk, ")")) --prof;
    else if (EhSimbolo(tk, ",") && prof == 0) {
      r.emplace_back(comeco, k);
      comeco = k + 1;
    }
  }
  // The last part is added even when empty, so an empty range gives one part of length zero;
  // callers check the length before reading tokens.
  r.emplace_back(comeco, fim);
  return r;
}

// Position in `idx` of the ")" closing the "(" at position `abre`.
std::size_t Fecha(const std::vector<Token>& t, const std::vector<std::size_t>& idx, std::size_t abre) {
  // `abre` must be the position of a "(", which brings the depth to 1; the match is where it
  // returns to 0.
  int prof = 0;
  for (std::size_t k = abre; k < idx.size(); ++k) {
    if (EhSimbolo(t[idx[k]], "(")) ++prof;
    if (EhSimbolo(t[idx[k]], ")") && --prof == 0) return k;
  }
  throw nfe::Erro("Texto SQL inválido: parêntese sem fechamento.");
}

std::string NomeDoToken(const Token& t) { return t.tipo == Tk::IdentAspas ? t.texto : t.texto; }

// Column types of CREATE TABLE in the engine's words.
void TraduzirCreateTable(std::vector<Token>& t, Motor motor) {
  // Types are replaced by changing a token's text, even when the new type has several words, so
  // the positions in `idx` and `partes` stay valid until the erasing at the end.
  auto idx = Indices(t);
  std::size_t k = 0;
  while (k < idx.size() && !EhSimbolo(t[idx[k]], "(")) ++k;
  if (k == idx.size()) return;
  const std::size_t fim = Fecha(t, idx, k);
  const auto partes = PartesPorVirgula(t, idx, k + 1, fim);
  std::string colunaAuto;
  std::vector<std::pair<std::size_t, std::size_t>> remover;  // token ranges (inclusive of the comma before)
  for (std::size_t p = 0; p < partes.size(); ++p) {
    const auto [a, b] = partes[p];
    if (b - a < 2 || !EhNome(t[idx[a]])) continue;
    const Token& primeiro = t[idx[a]];
    // In these parts the second token is not a column type, so they are left alone.
    if (Eh(primeiro, "primary") || Eh(primeiro, "constraint") || Eh(primeiro, "unique") || Eh(primeiro, "foreign") ||
        Eh(primeiro, "check"))
      continue;
    Token& tipo = t[idx[a + 1]];
    if (tipo.tipo != Tk::Palavra) continue;
    const std::string m = Minusculas(tipo.texto);
    const bool pg = motor == Motor::PostgreSQL;
    if (m == "autoinc") {
      colunaAuto = Minusculas(primeiro.texto);
      // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column, so the key is declared
      // here. BY DEFAULT lets PostgreSQL accept an explicit value for the column.
      tipo.texto = pg ? "INTEGER GENERATED BY DEFAULT AS IDENTITY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    } else if (m == "memo" || m == "fmtmemo") {
      tipo.texto = "TEXT";
    } else if (m == "blob" || m == "graphic" || m == "binary" || m == "bytes") {
      tipo.texto = pg ? "BYTEA" : "BLOB";
    } else if (m == "logical" || m == "bool") {
      tipo.texto = "BOOLEAN";
    } else if (m == "money") {
      tipo.texto = "NUMERIC(18,4)";
    } else if (m == "bcd") {
      tipo.texto = "NUMERIC";
    } else if (m == "char" && pg && a + 2 < b && EhSimbolo(t[idx[a + 2]], "(")) {
      tipo.texto = "VARCHAR";  // Postgres pads char(n) with blanks
    }
  }
  // On SQLite the autoinc column carries the key itself; a table key naming
  // only that column goes.
  if (!colunaAuto.empty() && motor == Motor::SQLite) {
    for (std::size_t p = 0; p < partes.size(); ++p) {
      const auto [a, b] = partes[p];
      // Exactly five significant tokens: PRIMARY, KEY, "(", the column, ")". A key over several
      // columns is longer and does not match.
      if (b - a == 5 && Eh(t[idx[a]], "primary") && Eh(t[idx[a + 1]], "key") && EhSimbolo(t[idx[a + 2]], "(") &&
          EhNome(t[idx[a + 3]]) && Minusculas(t[idx[a + 3]].texto) == colunaAuto && EhSimbolo(t[idx[a + 4]], ")")) {
        const std::size_t de = p > 0 ? idx[a - 1] : idx[a];  // the comma before
        remover.emplace_back(de, idx[b - 1]);
      }
    }
    // Erasing from the last range to the first keeps the earlier positions valid.
    for (auto it = remover.rbegin(); it != remover.rend(); ++it)
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(it->first), t.begin() + static_cast<std::ptrdiff_t>(it->second) + 1);
  }
}

}  // namespace

std::string IdentificadorSql(std::string_view nome, Motor motor) {
  // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so the name is
  // folded before it is quoted.
  std::string n = motor == Motor::PostgreSQL ? Minusculas(nome) : std::string(nome);
  std::string r = "\"";
  for (char c : n) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

// On PostgreSQL, UPDATE "Cli.DB" SET Nome = :N WHERE Id = ? becomes UPDATE "cli" SET Nome = ?
// WHERE Id = ?, with parametros {"n", ""}, tabelaAlvo "cli" and colunaAlvo {"Nome", ""}.
SqlTraduzido TraduzirSql(std::string_view sql, Motor motor) {
  std::vector<Token> t = Separar(sql);
  // One statement: a trailing ";" goes, any other is refused (SQLite would
  // silently run only the first).
  while (!t.empty() && (!Significativo(t.back()) || EhSimbolo(t.back(), ";"))) t.pop_back();
  for (const Token& tk : t)
    if (EhSimbolo(tk, ";")) throw nfe::Erro("Texto SQL inválido: apenas um comando por vez.");

  // Table names keep no file extension: "Acadforn.DB", Acadforn.DB.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].tipo == Tk::IdentAspas && TerminaEmDb(t[i].texto)) t[i].texto.resize(t[i].texto.size() - 3);
    if (EhNome(t[i]) && i + 2 < t.size() && EhSimbolo(t[i + 1], ".") && Eh(t[i + 2], "db") &&
        (i + 3 >= t.size() || !(t[i + 3].tipo == Tk::Palavra || t[i + 3].tipo == Tk::Numero))) {
      // An unquoted name with its extension is three adjacent tokens; the "." and the "db" go and
      // the name stays at `i`.
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
  }
  if (motor == Motor::PostgreSQL)
    for (Token& tk : t)
      if (tk.tipo == Tk::IdentAspas) tk.texto = Minusculas(tk.texto);

  SqlTraduzido r;
  auto idx = Indices(t);
  if (!idx.empty()) {
    const std::string primeira = Minusculas(t[idx[0]].texto);
    if (primeira == "select" || primeira == "with" || primeira == "values") r.tipo = TipoComando::Select;
    else if (primeira == "insert") r.tipo = TipoComando::Insert;
    else if (primeira == "update") r.tipo = TipoComando::Update;
    else if (primeira == "delete") r.tipo = TipoComando::Delete;
    else if (primeira == "create" || primeira == "drop" || primeira == "alter") r.tipo = TipoComando::Ddl;
  }
  // CREATE [TEMPORARY | TEMP] TABLE
  const bool criaTabela =
      r.tipo == TipoComando::Ddl && idx.size() > 2 && Eh(t[idx[0]], "create") &&
      (Eh(t[idx[1]], "table") || ((Eh(t[idx[1]], "temporary") || Eh(t[idx[1]], "temp")) && Eh(t[idx[2]], "table")));
  if (criaTabela) {
    TraduzirCreateTable(t, motor);
    // The translation may have erased tokens, so the old positions can no longer be used.
    idx = Indices(t);
  }

  // Placeholders in order.
  std::vector<int> numero(t.size(), -1);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].tipo == Tk::Parametro || t[i].tipo == Tk::Interrogacao) {
      // Numbered after the last erasure, so each number matches the placeholder's place in the
      // final text. A name used twice gets two entries, one for each "?".
      numero[i] = static_cast<int>(r.parametros.size());
      r.parametros.push_back(t[i].tipo == Tk::Parametro ? Minusculas(t[i].texto) : std::string());
    }
  }
  r.colunaAlvo.assign(r.parametros.size(), std::string());

  auto valorSimples = [&](std::size_t a, std::size_t b) -> int {
    // Only a placeholder standing alone counts as a column's value; "? + 1" gives -1 and its
    // target stays empty.
    return b - a == 1 ? numero[idx[a]] : -1;
  };
  if (r.tipo == TipoComando::Insert) {
    std::size_t k = 0;
    while (k < idx.size() && !Eh(t[idx[k]], "into")) ++k;
    if (k + 1 < idx.size() && EhNome(t[idx[k + 1]])) {
      r.tabelaAlvo = NomeDoToken(t[idx[k + 1]]);
      std::size_t j = k + 2;
      std::vector<std::string> colunas;
      if (j < idx.size() && EhSimbolo(t[idx[j]], "(")) {
        const std::size_t fim = Fecha(t, idx, j);
        for (auto [a, b] : PartesPorVirgula(t, idx, j + 1, fim))
          colunas.push_back(b - a == 1 && EhNome(t[idx[a]]) ? NomeDoToken(t[idx[a]]) : std::string());
        j = fim + 1;
      }
      if (j + 1 < idx.size() && Eh(t[idx[j]], "values") && EhSimbolo(t[idx[j + 1]], "(")) {
        const std::size_t fim = Fecha(t, idx, j + 1);
        std::size_t n = 0;
        for (auto [a, b] : PartesPorVirgula(t, idx, j + 2, fim)) {
          const int p = valorSimples(a, b);
          if (p >= 0) {
            // Without a column list the target is the position counted from 0: INSERT INTO t
            // VALUES (1, ?) gives "#1".
            if (colunas.empty()) r.colunaAlvo[static_cast<std::size_t>(p)] = "#" + std::to_string(n);
            else if (n < colunas.size()) r.colunaAlvo[static_cast<std::size_t>(p)] = colunas[n];
          }
          // Literals and expressions count too, which keeps `n` in step with the column list.
          ++n;
        }
      }
    }
  } else if (r.tipo == TipoComando::Update && idx.size() > 2 && EhNome(t[idx[1]])) {
    r.tabelaAlvo = NomeDoToken(t[idx[1]]);
    std::size_t k = 2;
    if (Eh(t[idx[k]], "set")) {
      std::size_t fim = k + 1;
      while (fim < idx.size() && !Eh(t[idx[fim]], "where")) ++fim;
      for (auto [a, b] : PartesPorVirgula(t, idx, k + 1, fim)) {
        // Only "column = placeholder" passes; in "Total = Total + ?" the part has five tokens and
        // the parameter gets no target.
        if (b - a == 3 && EhNome(t[idx[a]]) && EhSimbolo(t[idx[a + 1]], "=")) {
          const int p = numero[idx[a + 2]];
          if (p >= 0) r.colunaAlvo[static_cast<std::size_t>(p)] = NomeDoToken(t[idx[a]]);
        }
      }
    }
  }
  if (r.tipo == TipoComando::Select) {
    int prof = 0;
    for (std::size_t k : idx) {
      // Depth is tracked so that a LIMIT inside a subquery does not set the flag for the whole
      // statement.
      if (EhSimbolo(t[k], "(")) ++prof;
      else if (EhSimbolo(t[k], ")")) --prof;
      else if (prof == 0 && (Eh(t[k], "limit") || Eh(t[k], "offset") || Eh(t[k], "fetch") || Eh(t[k], "for")))
        r.limiteNoTopo = true;
    }
  }

  for (std::size_t i = 0; i < t.size(); ++i) {
    switch (t[i].tipo) {
      case Tk::Parametro:
      // Named parameters are written as "?" as well; the names remain in `parametros`, in the same
      // order.
      case Tk::Interrogacao: r.texto += '?'; break;
      case Tk::IdentAspas: r.texto += IdentificadorSql(t[i].texto, Motor::SQLite); break;  // already folded
      default: r.texto += t[i].texto; break;
    }
  }
  return r;
}

}  // namespace app
