#!/usr/bin/env bash
# Checks a built Debian package as a shop's machine would receive it:
#   - its list of files (dpkg-deb -c): programs, the project's libraries in
#     their private folder, manual pages, menu entry, icons, systemd units,
#     documents, all root's, nothing else;
#   - its dependencies (read from the programs, plus those loaded by name);
#   - lintian reports no error;
#   - extracted into a temporary root: each command's --help works there
#     without a display, a database or any setting, and names in its
#     manual page every option its --help names; the programs find their
#     libraries there (run path relative to themselves), the desktop
#     program does not load the embedded browser, whose library the portal
#     window's loads (tests/programa/portal_separado.sh);
#   - man -l renders each page without a warning, with the sections a
#     reader looks for;
#   - systemd-analyze verify accepts the units;
#   - the menu entry passes desktop-file-validate; the icons have their sizes;
#   - korvane-dfe-configurar writes a configuration systemd and sh read back
#     exactly, root's only, and never overwrites it.
# Usage: verificar_pacote.sh PACOTE.deb   Prints "N passed, N failed".
set -uo pipefail

deb="$(realpath "$1")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
raiz="$tmp/raiz"
triplet="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
bibliotecas="/usr/lib/$triplet/korvane"
passou=0
falhou=0

ok() { passou=$((passou + 1)); echo "ok: $*"; }
falha() { falhou=$((falhou + 1)); echo "FALHOU: $*"; }
verificar() {  # descrição comando...
  local d="$1"; shift
  if "$@"; then ok "$d"; else falha "$d"; return 1; fi
}

# --- contents -------------------------------------------------------------
dpkg-deb -c "$deb" >"$tmp/conteudo" || { echo "dpkg-deb -c falhou em $deb"; exit 1; }
awk '{print $6}' "$tmp/conteudo" | sed 's#^\./#/#; s#/$##' >"$tmp/caminhos"
esperados=(
  /usr/bin/korvane /usr/bin/nfe /usr/bin/korvane-dfe /usr/sbin/korvane-dfe-configurar
  /usr/share/man/man1/korvane.1.gz /usr/share/man/man1/nfe.1.gz /usr/share/man/man1/korvane-dfe.1.gz
  /usr/share/man/man8/korvane-dfe-configurar.8.gz
  /usr/share/applications/korvane.desktop
  /usr/share/icons/hicolor/scalable/apps/korvane.svg
  /usr/share/icons/hicolor/16x16/apps/korvane.png /usr/share/icons/hicolor/48x48/apps/korvane.png
  /usr/share/icons/hicolor/256x256/apps/korvane.png
  "/lib/systemd/system/korvane-dfe@.service" "/lib/systemd/system/korvane-dfe@.timer"
  /usr/share/doc/korvane/copyright /usr/share/doc/korvane/changelog.gz
  "$bibliotecas"/libkorvane_{nfe,app,ui,portal_conv,portal_consulta,portal_ui}.so
)
for e in "${esperados[@]}"; do
  verificar "o pacote contém $e" grep -qxF "$e" "$tmp/caminhos"
done
# Every command has its manual page (the batch import's too, when packed).
for c in $(grep -E '^/usr/s?bin/.' "$tmp/caminhos"); do
  nome="$(basename "$c")"
  verificar "$nome tem página de manual" grep -qE "^/usr/share/man/man[18]/$nome\.[18]\.gz$" "$tmp/caminhos"
done
verificar "tudo pertence a root/root" awk '$2 != "root/root" {exit 1}' "$tmp/conteudo"
# Each path is one of these folders, one of their parents, or inside one.
verificar "nada fora de /usr/bin, /usr/sbin, /usr/share, $bibliotecas e /lib/systemd/system" \
  awk -v raizes="usr/bin usr/sbin usr/share ${bibliotecas#/} lib/systemd/system" '
    BEGIN { n = split(raizes, r, " ") }
    { p = $6; sub(/^\.\/?/, "", p); sub(/\/$/, "", p); bom = (p == "")
      for (i = 1; i <= n && !bom; i++) bom = index(r[i] "/", p "/") == 1 || index(p "/", r[i] "/") == 1
      if (!bom) { print "  fora: " $6; ruim = 1 } }
    END { exit ruim }' "$tmp/conteudo"
verificar "programas com modo 0755" awk '$6 ~ /^\.\/usr\/s?bin\/./ && $1 != "-rwxr-xr-x" {print "  " $0; bad=1} END {exit bad}' "$tmp/conteudo"
verificar "bibliotecas com modo 0644" \
  awk -v b="./${bibliotecas#/}/" 'index($6, b) == 1 && $6 != b && $1 != "-rw-r--r--" {print "  " $0; bad=1} END {exit bad}' "$tmp/conteudo"

# --- control ----------------------------------------------------------------
depende="$(dpkg-deb -f "$deb" Depends)"
for d in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libxml2 libssl3 \
         libqt6sql6-sqlite libqt6sql6-psql libqt6webenginecore6-bin adduser; do
  verificar "Depends inclui $d" grep -qE "(^|, )${d//+/\\+}( |,|$)" <<<"$depende"
done

# --- lintian ----------------------------------------------------------------
lintian --tag-display-limit 0 --display-info "$deb" >"$tmp/lintian" 2>&1
status=$?
sed 's/^/  lintian: /' "$tmp/lintian"
verificar "lintian não aponta erro" test "$status" -eq 0 -a -z "$(grep '^E:' "$tmp/lintian")"

# --- extracted: --help --------------------------------------------------------
dpkg-deb -x "$deb" "$raiz"
vazio="$tmp/vazio"
mkdir "$vazio"
# No display, no database, no setting: only what a fresh shell has.
limpo=(env -i PATH=/usr/bin:/bin HOME="$vazio" LANG=C.UTF-8 XDG_RUNTIME_DIR="$vazio")
for c in "$raiz"/usr/bin/* "$raiz"/usr/sbin/*; do
  nome="$(basename "$c")"
  (cd "$vazio" && "${limpo[@]}" "$c" --help >"$tmp/$nome.ajuda" 2>"$tmp/$nome.erros")
  s=$?
  verificar "$nome --help termina com 0 (terminou com $s: $(head -c 300 "$tmp/$nome.erros"))" test "$s" -eq 0
  verificar "$nome --help mostra o uso" grep -qi "uso" "$tmp/$nome.ajuda"
  verificar "$nome --help não deixa arquivo na pasta" test -z "$(ls -A "$vazio")"
  rm -rf "${vazio:?}"/* "$vazio"/.[!.]* 2>/dev/null
done

# --- libraries -----------------------------------------------------------------
# The programs and libraries look for the project's libraries relative to
# themselves only: never in the folder the package was built in.
for elf in "$raiz"/usr/bin/* "$raiz$bibliotecas"/*.so; do
  file -b "$elf" | grep -q '^ELF' || continue
  caminho="$(readelf -d "$elf" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')"
  verificar "$(basename "$elf") procura bibliotecas só junto a si ($caminho)" \
    test -z "$(tr ':' '\n' <<<"$caminho" | grep -v '^\$ORIGIN')"
done
tests_programa="$(dirname "$0")/../programa"
"$tests_programa/portal_separado.sh" "$raiz/usr/bin/korvane" "../lib/$triplet/korvane" >"$tmp/separado"
status=$?
sed 's/^/  /' "$tmp/separado"
verificar "o korvane extraído não carrega o navegador e acha a biblioteca do portal" test "$status" -eq 0
# The desktop program from the extracted root: a demo database, then up to
# its first painted window (offscreen) and out.
(cd "$vazio" && "${limpo[@]}" "$raiz/usr/bin/korvane" --criar-banco demo --db "$tmp/demo.db") >"$tmp/demo" 2>&1
verificar "o korvane extraído cria um banco de demonstração" test -s "$tmp/demo.db" || sed 's/^/  /' "$tmp/demo"
(cd "$vazio" && "${limpo[@]}" QT_QPA_PLATFORM=offscreen KORVANE_SAIR_APOS_PINTAR=1 \
   "$raiz/usr/bin/korvane" --db "$tmp/demo.db" Maria) >"$tmp/partida" 2>&1
status=$?
verificar "o korvane extraído abre a janela principal (terminou com $status)" test "$status" -eq 0 || sed 's/^/  /' "$tmp/partida"
rm -rf "${vazio:?}"/* "$vazio"/.[!.]* 2>/dev/null

# --- manual pages --------------------------------------------------------------
for p in "$raiz"/usr/share/man/man*/*.gz; do
  nome="$(basename "$p" .gz)"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p" >"$tmp/$nome.txt" 2>"$tmp/$nome.avisos"
  verificar "man -l $nome renderiza" test -s "$tmp/$nome.txt"
  verificar "man -l $nome sem aviso ($(head -c 300 "$tmp/$nome.avisos"))" test ! -s "$tmp/$nome.avisos"
  for secao in NOME SINOPSE DESCRIÇÃO AMBIENTE "CÓDIGO DE SAÍDA" ARQUIVOS EXEMPLOS; do
    verificar "$nome tem a seção $secao" grep -qx "$secao" "$tmp/$nome.txt"
  done
  verificar "$nome tem OPÇÕES ou COMANDOS" grep -qxE "OPÇÕES|COMANDOS" "$tmp/$nome.txt"
  comando="${nome%.[18]}"
  if [ -f "$tmp/$comando.ajuda" ]; then
    LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$p" 2>/dev/null >"$tmp/$nome.largo"
    for opcao in $(grep -oE -- '--[a-z][a-z-]*[a-z]' "$tmp/$comando.ajuda" | sort -u); do
      verificar "$nome documenta $opcao" grep -qF -- "$opcao" "$tmp/$nome.largo"
    done
  fi
done

# --- systemd units -----------------------------------------------------------
# Verified as packed, with ExecStart pointing at the extracted program (the
# package is not installed here); any complaint fails.
unidades="$tmp/unidades"
mkdir "$unidades"
cp "$raiz"/lib/systemd/system/korvane-dfe@.* "$unidades/"
sed -i "s#^ExecStart=/usr/bin/#ExecStart=$raiz/usr/bin/#" "$unidades/korvane-dfe@.service"
(cd "$unidades" && systemd-analyze verify --man=no ./korvane-dfe@loja1.service ./korvane-dfe@loja1.timer) \
  >"$tmp/verify" 2>&1
status=$?
sed 's/^/  systemd-analyze: /' "$tmp/verify"
verificar "systemd-analyze verify aceita as unidades" test "$status" -eq 0 -a ! -s "$tmp/verify"
for u in "$raiz"/lib/systemd/system/korvane-dfe@.*; do
  for m in $(grep -oE 'man:[a-z.@-]+\([0-9]\)' "$u" | sed -E 's/man:([^()]+)\(([0-9])\)/\1.\2/'); do
    verificar "$(basename "$u") aponta para a página $m, que está no pacote" test -f "$raiz/usr/share/man/man${m##*.}/$m.gz"
  done
done

# --- menu entry and icons ----------------------------------------------------
verificar "desktop-file-validate aceita o atalho" desktop-file-validate "$raiz/usr/share/applications/korvane.desktop"
verificar "o atalho abre /usr/bin/korvane" grep -qx 'Exec=korvane' "$raiz/usr/share/applications/korvane.desktop"
for png in "$raiz"/usr/share/icons/hicolor/*x*/apps/korvane.png; do
  lado="$(basename "$(dirname "$(dirname "$png")")")"
  verificar "ícone $lado é PNG ${lado/x/ x }" grep -q "PNG image data, ${lado/x/ x }" <<<"$(file "$png")"
done

# --- korvane-dfe-configurar ----------------------------------------------------
configurar="$raiz/usr/sbin/korvane-dfe-configurar"
etc="$tmp/etc-korvane"
printf 'certificado' >"$tmp/loja.pfx"
senha='a"b\c$d`e'"'"'f g#h'
printf '%s\n' "$senha" | KORVANE_CONFIGURACAO_PASTA="$etc" "$configurar" loja1 "$tmp/loja.pfx" >"$tmp/configurar" 2>&1
verificar "korvane-dfe-configurar cria a configuração" test -f "$etc/dfe-loja1.conf" || sed 's/^/  /' "$tmp/configurar"
verificar "configuração e certificado com modo 0600" \
  test "$(stat -c %a "$etc/dfe-loja1.conf") $(stat -c %a "$etc/dfe-loja1.pfx")" = "600 600"
verificar "o certificado é a cópia do dado" cmp -s "$tmp/loja.pfx" "$etc/dfe-loja1.pfx"
# shellcheck disable=SC1090
lida="$(set -a; . "$etc/dfe-loja1.conf"; printf '%s' "$KORVANE_DFE_SENHA")"
# systemd's EnvironmentFile= reads a double-quoted value as sh does
# (systemd.exec(5)): backslash escapes exactly \ " ` $ there.
verificar "a senha lida de volta pelo sh é a digitada" test "$lida" = "$senha"
grep -v '^KORVANE_DFE_SENHA=' "$etc/dfe-loja1.conf" | grep -E '^[A-Z_]+=' | cut -d= -f1 | sort >"$tmp/variaveis"
verificar "a configuração traz banco, UF, ambiente, CA e opções" \
  test "$(tr '\n' ' ' <"$tmp/variaveis")" = "KORVANE_DB KORVANE_DFE_AMBIENTE KORVANE_DFE_CA KORVANE_DFE_OPCOES KORVANE_DFE_UF "
echo "# alterada" >>"$etc/dfe-loja1.conf"
antes="$(cat "$etc/dfe-loja1.conf")"
printf 'outra\n' | KORVANE_CONFIGURACAO_PASTA="$etc" "$configurar" loja1 >/dev/null 2>&1
verificar "uma configuração existente não é alterada" test "$(cat "$etc/dfe-loja1.conf")" = "$antes"
for ruim in "../x" "a b" "-x" "loja/1" "lojá"; do
  KORVANE_CONFIGURACAO_PASTA="$etc" "$configurar" "$ruim" </dev/null >/dev/null 2>&1
  s=$?
  verificar "instância \"$ruim\" recusada com 2" test "$s" -eq 2
done
verificar "nada criado para instâncias recusadas" test "$(ls "$etc" | tr '\n' ' ')" = "dfe-loja1.conf dfe-loja1.pfx "
KORVANE_CONFIGURACAO_PASTA="$etc" "$configurar" loja2 "$tmp/nao-existe.pfx" </dev/null >/dev/null 2>&1
s=$?
verificar "certificado ilegível recusado com 2, sem criar a configuração" test "$s" -eq 2 -a ! -e "$etc/dfe-loja2.conf"

echo
echo "$passou passed, $falhou failed"
[ "$falhou" -eq 0 ]
