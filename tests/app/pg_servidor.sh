#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on 127.0.0.1 in a temporary
# cluster (trust authentication, a free port).
#   pg_servidor.sh iniciar ESTADO   starts it; ESTADO receives the connection text
#   pg_servidor.sh parar ESTADO     stops it and removes the cluster
set -euo pipefail
acao="$1"
estado="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -n "$bin" ] || { echo "PostgreSQL não instalado (scripts/setup)" >&2; exit 1; }

# The server refuses to run as root: as root it runs as the postgres user.
como_postgres() {
  if [ "$(id -u)" = 0 ]; then su postgres -s /bin/sh -c "$1"; else sh -c "$1"; fi
}

case "$acao" in
  iniciar)
    if [ -f "$estado.pasta" ]; then "$0" parar "$estado" || true; fi
    pasta="$(mktemp -d /tmp/korvane-pg.XXXXXX)"
    chmod 755 "$pasta"
    mkdir -p "$pasta/data" "$pasta/sock"
    chmod 700 "$pasta/data" "$pasta/sock"
    if [ "$(id -u)" = 0 ]; then chown -R postgres:postgres "$pasta"; fi
    echo "$pasta" > "$estado.pasta"
    como_postgres "'$bin/initdb' -D '$pasta/data' -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >'$pasta/initdb.log' 2>&1" ||
      { cat "$pasta/initdb.log" >&2; exit 1; }
    for tentativa in 1 2 3 4 5 6 7 8; do
      porta=$(( 20000 + RANDOM % 40000 ))
      if (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null; then continue; fi  # taken
      if como_postgres "'$bin/pg_ctl' -D '$pasta/data' -l '$pasta/log' -w -t 30 -o \"-c listen_addresses=127.0.0.1 -p $porta -k '$pasta/sock' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300\" start >/dev/null"; then
        echo "host=127.0.0.1 port=$porta user=postgres dbname=postgres" > "$estado"
        exit 0
      fi
    done
    cat "$pasta/log" >&2 || true
    exit 1
    ;;
  parar)
    [ -f "$estado.pasta" ] || exit 0
    pasta="$(cat "$estado.pasta")"
    como_postgres "'$bin/pg_ctl' -D '$pasta/data' -m immediate -w stop >/dev/null 2>&1" || true
    rm -rf "$pasta" "$estado" "$estado.pasta"
    ;;
  *)
    echo "uso: $0 iniciar|parar ESTADO" >&2
    exit 2
    ;;
esac
