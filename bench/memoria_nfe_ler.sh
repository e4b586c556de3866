#!/usr/bin/env bash
# Peak memory of `nfe ler` on a 60 MB invoice and on a file of 2,000
# documents, against the file's size (goal: at most 8 times). The inputs are
# written to a temporary folder and removed afterwards.
# Usage: bench/memoria_nfe_ler.sh BUILD_DIR   (a Release build with benchmarks)
set -euo pipefail

build=${1:?Uso: memoria_nfe_ler.sh PASTA_DO_BUILD}
nfe="$build/cli/nfe"
gerador="$build/bench/arquivos_grandes"
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT

"$gerador" "$pasta"
for arquivo in "$pasta/nota_60mb.xml" "$pasta/2000_documentos.xml"; do
  tamanho=$(stat -c %s "$arquivo")
  /usr/bin/time -v "$nfe" ler "$arquivo" > /dev/null 2> "$pasta/tempo"
  pico_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$pasta/tempo")
  segundos=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$pasta/tempo")
  awk -v nome="$(basename "$arquivo")" -v t="$tamanho" -v p="$pico_kb" -v s="$segundos" 'BEGIN {
    printf "%-22s arquivo %7.1f MB  pico %7.1f MB  %.2fx  (%s)\n", nome, t / 1048576, p / 1024, p * 1024 / t, s
  }'
done
