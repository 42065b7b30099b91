#!/usr/bin/env bash
# Two builds of Orvello held to the same output on real pages: every page of
# the corpus, big.html, both slices, and prefixes of slice1.html (1 to 600
# bytes, every 331st length to 300,001, and 40 either side of each block
# boundary), each converted by both executables, each with the Orvello.INI
# beside it; the texts and the messages compared with cmp. For a change that
# must not change one byte: copy the build before, with its Orvello.INI, into
# a folder of its own first. Writes only under /dev/shm, removed at the end.
#   bash bench/same-output.sh OLD NEW CORPUS      (CORPUS: made by bench/make-corpus.sh)
set -uo pipefail
old=$1 new=$2 corpus=$3
tmp=$(mktemp -d /dev/shm/same.XXXXXX); trap 'rm -rf "$tmp"' EXIT
bad=0
check() { # FILE
  "$old" "$1" "$tmp/a" </dev/null 2>"$tmp/ea"; "$new" "$1" "$tmp/b" </dev/null 2>"$tmp/eb"
  if ! cmp -s "$tmp/a" "$tmp/b" || ! cmp -s "$tmp/ea" "$tmp/eb"; then echo "DIFFERS: $1"; bad=$((bad+1)); fi
}
n=0
while IFS= read -r f; do check "$corpus/pages/$f"; n=$((n+1)); done < "$corpus/pages.list"
for f in big slice10 slice1; do check "$corpus/$f.html"; n=$((n+1)); done
lens=$( (seq 1 600; seq 601 331 300001; for k in 1 2; do seq $((126976*k-40)) $((126976*k+40)); done) | sort -n | uniq)
for l in $lens; do head -c "$l" "$corpus/slice1.html" > "$tmp/p.html"; check "$tmp/p.html"; n=$((n+1)); done
echo "$n inputs, $bad differ"
[ "$bad" -eq 0 ]
