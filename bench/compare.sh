#!/usr/bin/env bash
# Orvello beside cat and links, in one run:
#   1. per page: PAGES pages of the corpus, one process per page, converted with
#      the default Orvello.INI, with an Orvello.INI of one header line, and
#      copied by cat (cat PAGE > OUT);
#   2. slice10.html (10 MB) through links -dump and through Orvello, each into
#      a fresh output file, and Orvello again replacing the output of the run
#      before (which costs the file system the freeing of its blocks);
#   3. big.html (100 MB) through cat and through Orvello, into a fresh output
#      file each run: throughput;
#   then every page of the corpus through xargs, as many processes at a time
#   as there are processors (the README's "Converting many files"), and the
#   peak memory of each on big.html.
# The runs alternate round by round so that all of them see the same machine
# (the per-page wall times take turns page by page), and the best round of
# each counts. Prints figures, asserts nothing.
#
#   bash bench/compare.sh [ORVELLO] [CORPUS]
#     ORVELLO  the executable, with its Orvello.INI beside it (default build/bin/Orvello)
#     CORPUS   a folder made by bench/make-corpus.sh (default corpus/)
#   ROUNDS=n   rounds of each (default 5)    PAGES=n  pages for the per-page figure (default 300)
# Installs links (Debian package "links") when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
orv=$(realpath "${1:-$root/build/bin/Orvello}")
corpus=${2:-$root/corpus}
rounds=${ROUNDS:-5}
npages=${PAGES:-300}
[ -x "$orv" ] || { echo "no executable $orv: build it first" >&2; exit 2; }
for f in pages.list slice10.html big.html; do
  [ -f "$corpus/$f" ] || { echo "no $corpus/$f: run bench/make-corpus.sh $corpus" >&2; exit 2; }
done
command -v links > /dev/null || bash "$root/scripts/install-missing.sh" --no-install-recommends links
# The command-line face; boxes would go to standard error anyway.
unset DISPLAY WAYLAND_DISPLAY

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The same program beside a configuration of one header line: the cost of the
# start and the conversion without the tables.
mkdir "$out/bare"
cp "$orv" "$out/bare/Orvello"
printf '[TAGS]\r\n' > "$out/bare/Orvello.INI"
bare=$out/bare/Orvello

# PAGES pages spread evenly over the list.
mapfile -t all < "$corpus/pages.list"
pages=()
step=$(( ${#all[@]} > npages ? ${#all[@]} / npages : 1 ))
for ((i = 0; i < ${#all[@]} && ${#pages[@]} < npages; i += step)); do pages+=("$corpus/pages/${all[i]}"); done
n=${#pages[@]}
bytes=$(cat "${pages[@]}" | wc -c)

run_cat() { for f in "${pages[@]}"; do cat "$f" > "$out/page.txt"; done; }
run_orv() { for f in "${pages[@]}"; do "$orv" "$f" "$out/page.txt"; done; }
run_bare() { for f in "${pages[@]}"; do "$bare" "$f" "$out/page.txt"; done; }

# Wall, user and system seconds of a command (children included).
times_of() {
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" > /dev/null 2>&1; } 2>&1 )
  echo "$t"
}
# Wall seconds to the microsecond (time's %R gives milliseconds: a tenth of
# a run of slice10.html).
seconds() {
  local t0 t1
  t0=${EPOCHREALTIME//[!0-9]/}
  "$@" > /dev/null 2>&1
  t1=${EPOCHREALTIME//[!0-9]/}
  awk -v t="$((t1 - t0))" 'BEGIN { printf "%.6f\n", t / 1e6 }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# Per page, wall time: the three take turns page by page, in an order that
# turns from page to page, so that a change in the machine's pace (which
# moves these figures by a tenth from one second to the next on a shared
# host) meets all three alike. Microseconds, summed over the pages.
interleaved() {
  local c=0 o=0 b=0 t0 t1 i=0 k f
  for f in "${pages[@]}"; do
    for k in 0 1 2; do
      t0=${EPOCHREALTIME//[!0-9]/}
      case $(((i + k) % 3)) in
        0) cat "$f" > "$out/page.txt"; t1=${EPOCHREALTIME//[!0-9]/}; c=$((c + t1 - t0)) ;;
        1) "$orv" "$f" "$out/page.txt"; t1=${EPOCHREALTIME//[!0-9]/}; o=$((o + t1 - t0)) ;;
        2) "$bare" "$f" "$out/page.txt"; t1=${EPOCHREALTIME//[!0-9]/}; b=$((b + t1 - t0)) ;;
      esac
    done
    i=$((i + 1))
  done
  echo "$c $o $b"
}

# Per page, processor time (what the system counts for each loop's children).
# Each warms the page cache first.
run_cat; run_orv; run_bare
pc=; po=; pb=; cc=; co=; cb=
for ((r = 1; r <= rounds; r++)); do
  read -r c o b < <(interleaved)
  pc=$(min "$pc" "$(awk -v t="$c" 'BEGIN { print t / 1e6 }')")
  po=$(min "$po" "$(awk -v t="$o" 'BEGIN { print t / 1e6 }')")
  pb=$(min "$pb" "$(awk -v t="$b" 'BEGIN { print t / 1e6 }')")
  read -r w u s < <(times_of run_cat); cc=$(min "$cc" "$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')")
  read -r w u s < <(times_of run_orv); co=$(min "$co" "$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')")
  read -r w u s < <(times_of run_bare); cb=$(min "$cb" "$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')")
done

# 10 MB against links.
slice=$corpus/slice10.html
ssize=$(stat -c %s "$slice")
links -dump "$slice" > /dev/null; "$orv" "$slice" "$out/slice.txt"
sl=; so=; sr=
for ((r = 1; r <= rounds; r++)); do
  rm -f "$out/slice.links"
  sl=$(min "$sl" "$(seconds sh -c 'links -dump "$1" > "$2"' sh "$slice" "$out/slice.links")")
  rm -f "$out/slice.txt"
  so=$(min "$so" "$(seconds "$orv" "$slice" "$out/slice.txt")")
  # Replacing the output of the run just before: emptying it costs the file
  # system more, the more of it has already gone to the disk.
  sr=$(min "$sr" "$(seconds "$orv" "$slice" "$out/slice.txt")")
done

# 100 MB against cat.
big=$corpus/big.html
size=$(stat -c %s "$big")
cat "$big" > /dev/null
bc=; bo=
for ((r = 1; r <= rounds; r++)); do
  rm -f "$out/big.txt"
  bc=$(min "$bc" "$(seconds sh -c 'cat "$1" > "$2"' sh "$big" "$out/big.txt")")
  rm -f "$out/big.txt"
  bo=$(min "$bo" "$(seconds "$orv" "$big" "$out/big.txt")")
done
rm -f "$out/big.txt" "$out/slice.links"

# Every page of the corpus, a process per page, as many at a time as there
# are processors (the README's "Converting many files").
mkdir "$out/many"
many() {
  find "$corpus/pages" -name '*.html' -print0 |
    xargs -0 -n 64 -P "$(nproc)" sh -c 'o=$1; shift; for f; do "$0" "$f" "$o/${f##*/}.txt"; done' "$orv" "$out/many"
}
many
all_pages=$(find "$corpus/pages" -name '*.html' | wc -l)
xm=
for ((r = 1; r <= rounds; r++)); do xm=$(min "$xm" "$(seconds many)"); done
rm -rf "$out/many"

# Peak memory (maximum resident set, kB) on the 100 MB file.
peak() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1; }
mc=$(peak sh -c 'exec cat "$1"' sh "$big")
mo=$(peak "$orv" "$big" "$out/big.txt")
rm -f "$out/big.txt"

echo "Orvello: $orv"
echo "corpus: $corpus ($(head -c 200 "$corpus/SOURCES" 2>/dev/null | tr '\n' ' '))"
echo "best of $rounds rounds, runs alternating"
echo
awk -v n="$n" -v bytes="$bytes" -v pc="$pc" -v po="$po" -v pb="$pb" \
    -v cc="$cc" -v co="$co" -v cb="$cb" -v all="$all_pages" -v xm="$xm" -v cpus="$(nproc)" \
    -v sl="$sl" -v so="$so" -v sr="$sr" -v ssize="$ssize" -v size="$size" -v bc="$bc" -v bo="$bo" -v mc="$mc" -v mo="$mo" 'BEGIN {
  printf "%-58s %12s %12s %12s\n", "what", "peer", "Orvello", "ratio"
  printf "%-58s %9.2f ms %9.2f ms %10.2fx  (Orvello / cat)\n", \
    sprintf("per page, %d pages (%d bytes), a process each, cat", n, bytes), pc * 1000 / n, po * 1000 / n, po / pc
  printf "%-58s %9.2f ms %9.2f ms %10.2fx  (Orvello / cat)\n", \
    "  the same, Orvello.INI of one header line", pc * 1000 / n, pb * 1000 / n, pb / pc
  printf "%-58s %9.2f ms %9.2f ms %10.2fx  (Orvello / cat)\n", \
    "  processor time (user + system), default Orvello.INI", cc * 1000 / n, co * 1000 / n, co / cc
  printf "%-58s %9.2f ms %9.2f ms %10.2fx  (Orvello / cat)\n", \
    "  processor time, Orvello.INI of one header line", cc * 1000 / n, cb * 1000 / n, cb / cc
  printf "%-58s %9.3f s  %9.3f s  %10.1fx  (links / Orvello)\n", \
    sprintf("slice10.html (%d bytes), links -dump", ssize), sl, so, sl / so
  printf "%-58s %9.3f s  %9.3f s  %10.1fx  (links / Orvello)\n", \
    "  the same, Orvello replacing the output of its run before", sl, sr, sl / sr
  printf "%-58s %7.0f MB/s %7.0f MB/s %9.0f%%   (of cat)\n", \
    sprintf("big.html (%d bytes), cat big.html > out", size), size / bc / 1e6, size / bo / 1e6, 100 * bc / bo
  printf "%-58s %9.1f MB %9.1f MB %+10.1f MB (Orvello - cat)\n", \
    "peak memory on big.html", mc / 1024, mo / 1024, (mo - mc) / 1024
  printf "%-58s %12s %7.0f pages/s\n", \
    sprintf("all %d pages, xargs -n 64 -P %d", all, cpus), "", all / xm
}'
