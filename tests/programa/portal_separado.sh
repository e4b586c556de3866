#!/usr/bin/env bash
# Checks that the desktop program does not load the embedded browser at
# start-up and finds the portal window's library where it looks for it:
#   - neither the program's own needed libraries (readelf NEEDED) nor all it
#     loads at start-up (ldd, every library it pulls in) include Qt WebEngine,
#     and every one of them is found;
#   - the portal window's library sits in LIBS (relative to the program's
#     folder), exports the entry point the program looks up, and is the one
#     that needs the browser.
# Usage: portal_separado.sh PROGRAM LIBS   (LIBS e.g. ../lib/x86_64-linux-gnu/korvane)
# Prints "ok: ..." / "FALHOU: ..." lines; the status is the number of failures.
set -uo pipefail

programa="$1"
portal="$(dirname "$programa")/$2/libkorvane_portal_ui.so"
falhou=0
ok() { echo "ok: $*"; }
falha() { falhou=$((falhou + 1)); echo "FALHOU: $*"; }

necessarias="$(readelf -d "$programa" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
if [ -z "$necessarias" ]; then
  falha "readelf não leu as bibliotecas de $programa"
elif grep -q WebEngine <<<"$necessarias"; then
  falha "$programa precisa do navegador: $(grep WebEngine <<<"$necessarias" | tr '\n' ' ')"
else
  ok "$(basename "$programa") não precisa do navegador (NEEDED: $(tr '\n' ' ' <<<"$necessarias"))"
fi

carregadas="$(ldd "$programa" 2>&1)"
if grep -q "not found" <<<"$carregadas"; then
  falha "bibliotecas não encontradas: $(grep 'not found' <<<"$carregadas" | tr '\n' ' ')"
else
  ok "todas as bibliotecas de $(basename "$programa") são encontradas"
fi
if grep -q WebEngine <<<"$carregadas"; then
  falha "$programa carrega o navegador ao iniciar: $(grep WebEngine <<<"$carregadas" | tr '\n' ' ')"
else
  ok "$(basename "$programa") não carrega o navegador ao iniciar"
fi

if [ ! -f "$portal" ]; then
  falha "a biblioteca do portal não está em $portal"
else
  # Read whole before grep: grep -q stops early, and pipefail would count
  # the reader's broken pipe as a failure.
  simbolos="$(readelf --dyn-syms -W "$portal")"
  if grep -qE ' FUNC +GLOBAL +DEFAULT +[0-9]+ korvane_abrir_portal$' <<<"$simbolos"; then
    ok "a biblioteca do portal exporta korvane_abrir_portal"
  else
    falha "$portal não exporta korvane_abrir_portal"
  fi
  if grep -q 'NEEDED.*libQt6WebEngineWidgets' <<<"$(readelf -d "$portal")"; then
    ok "o navegador é carregado com a biblioteca do portal"
  else
    falha "$portal não precisa do navegador"
  fi
fi
exit "$falhou"
