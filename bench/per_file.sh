#!/usr/bin/env bash
# Orvello's cost per page: the corpus converted one process per page, beside
# cat copying the same pages one process per page in the same run; then the
# whole-file throughput of one large file through the executable and through
# cat. Prints figures, asserts nothing.
#
#   bash bench/per_file.sh [ORVELLO] [CORPUS]
#     ORVELLO  the executable, with its Orvello.INI beside it (default build/bin/Orvello)
#     CORPUS   made by sh bench/make-corpus.sh CORPUS (default corpus/)
#   ROUNDS=n   rounds of each (default 3); the best round counts
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
orv=$(realpath "${1:-$root/build/bin/Orvello}")
corpus=${2:-$root/corpus}
rounds=${ROUNDS:-3}
[ -x "$orv" ] || { echo "no executable $orv: build it first" >&2; exit 2; }
[ -f "$corpus/pages.list" ] || {
  echo "no corpus in $corpus: run sh bench/make-corpus.sh $corpus" >&2; exit 2; }
# The command-line face; boxes would go to standard error anyway.
unset DISPLAY WAYLAND_DISPLAY

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pages=()
while IFS= read -r f; do pages+=("$corpus/pages/$f"); done < "$corpus/pages.list"
n=${#pages[@]}
bytes=$(cat "${pages[@]}" | wc -c)

run_cat() { for f in "${pages[@]}"; do cat "$f" > "$out/page.txt"; done; }
run_orv() { for f in "${pages[@]}"; do "$orv" "$f" "$out/page.txt"; done; }

# "wall user+sys" seconds of a command, children included.
measure() {
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" 2>/dev/null; } 2>&1 )
  awk '{ printf "%.6f %.6f\n", $1, $2 + $3 }' <<< "$t"
}

# Both warm the page cache first, then alternate so that both see the same machine.
run_cat; run_orv
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
cw=; cc=; ow=; oc=
for ((r = 1; r <= rounds; r++)); do
  read -r w c < <(measure run_cat); cw=$(best "$cw" "$w"); cc=$(best "$cc" "$c")
  read -r w c < <(measure run_orv); ow=$(best "$ow" "$w"); oc=$(best "$oc" "$c")
done
echo "per page: $n pages, $bytes bytes, one process per page, best of $rounds rounds"
awk -v n="$n" -v cw="$cw" -v cc="$cc" -v ow="$ow" -v oc="$oc" 'BEGIN {
  printf "  cat      %6.2f ms/page wall  %6.2f ms/page cpu\n", cw * 1000 / n, cc * 1000 / n
  printf "  Orvello  %6.2f ms/page wall  %6.2f ms/page cpu\n", ow * 1000 / n, oc * 1000 / n
  printf "  Orvello / cat: %.2fx wall, %.2fx cpu\n", ow / cw, oc / cc }'

big=$corpus/big.html
if [ -f "$big" ]; then
  size=$(stat -c %s "$big")
  cat "$big" > /dev/null
  bc=; bo=
  for ((r = 1; r <= rounds; r++)); do
    read -r w c < <(measure sh -c 'cat "$1" > "$2"' sh "$big" "$out/big.txt"); bc=$(best "$bc" "$w")
    read -r w c < <(measure "$orv" "$big" "$out/big.txt"); bo=$(best "$bo" "$w")
  done
  echo "whole file: $(basename "$big"), $size bytes, best of $rounds rounds"
  awk -v s="$size" -v bc="$bc" -v bo="$bo" 'BEGIN {
    printf "  cat      %8.1f MB/s (%.3f s)\n", s / bc / 1e6, bc
    printf "  Orvello  %8.1f MB/s (%.3f s)\n", s / bo / 1e6, bo }'
fi
